#pragma once
// The one door through which the engine calls OpenGL ES. Every call of the GL driver and of the
// GL texture and buffer code goes through a wrapper here (gl::Enable for glEnable, and so on),
// so that a test can watch or count the calls the driver really makes. The wrappers are inline
// and cost one well-predicted branch when nobody watches.
#include "ostrel/ostrelTypes.h"
#include <GLES/gl.h>
#include <GLES/glext.h>

namespace ostrel
{
namespace video
{
namespace gl
{
// Receives the name of each GL function before it is called ("glEnable"), with a pointer to its
// first argument's value when it has one that fits in 32 bits (enum or integer), else null.
typedef void (*CallObserver)(const char* name, const u32* firstArgument, void* user);

// Total number of GL calls made through this layer since the program started.
extern u32 CallCount;
extern CallObserver Observer;
extern void* ObserverUser;

// Installs an observer (null removes it); returns the previous one.
CallObserver setCallObserver(CallObserver observer, void* user);

namespace detail
{
inline void note(const char* name) noexcept
{
    ++CallCount;
    if (Observer) Observer(name, nullptr, ObserverUser);
}
inline void note(const char* name, u32 first) noexcept
{
    ++CallCount;
    if (Observer) Observer(name, &first, ObserverUser);
}
} // namespace detail

// Calls without arguments, or whose first argument is not a 32-bit enum or integer.
#define OSTREL_GL_PLAIN(ret, name, params, args)                                                             \
    inline ret name params                                                                                   \
    {                                                                                                        \
        detail::note("gl" #name);                                                                            \
        return ::gl##name args;                                                                              \
    }
// Calls whose first argument is an enum or an integer the observer may want to see.
#define OSTREL_GL_FIRST(ret, name, params, args, first)                                                      \
    inline ret name params                                                                                   \
    {                                                                                                        \
        detail::note("gl" #name, static_cast<u32>(first));                                                   \
        return ::gl##name args;                                                                              \
    }

// State.
OSTREL_GL_FIRST(void, Enable, (GLenum cap), (cap), cap)
OSTREL_GL_FIRST(void, Disable, (GLenum cap), (cap), cap)
OSTREL_GL_FIRST(GLboolean, IsEnabled, (GLenum cap), (cap), cap)
OSTREL_GL_FIRST(void, EnableClientState, (GLenum array), (array), array)
OSTREL_GL_FIRST(void, DisableClientState, (GLenum array), (array), array)
OSTREL_GL_FIRST(void, BlendFunc, (GLenum s, GLenum d), (s, d), s)
OSTREL_GL_PLAIN(void, ColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))
OSTREL_GL_PLAIN(void, ClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))
OSTREL_GL_FIRST(void, CullFace, (GLenum mode), (mode), mode)
OSTREL_GL_FIRST(void, FrontFace, (GLenum mode), (mode), mode)
OSTREL_GL_FIRST(void, DepthFunc, (GLenum func), (func), func)
OSTREL_GL_FIRST(void, DepthMask, (GLboolean flag), (flag), flag)
OSTREL_GL_PLAIN(void, ClearDepthf, (GLfloat d), (d))
OSTREL_GL_PLAIN(void, DepthRangef, (GLfloat n, GLfloat f), (n, f))
OSTREL_GL_PLAIN(void, LineWidth, (GLfloat w), (w))
OSTREL_GL_PLAIN(void, PointSize, (GLfloat s), (s))
OSTREL_GL_PLAIN(void, PolygonOffset, (GLfloat factor, GLfloat units), (factor, units))
OSTREL_GL_PLAIN(void, SampleCoverage, (GLfloat value, GLboolean invert), (value, invert))
OSTREL_GL_FIRST(void, Scissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h), x)
OSTREL_GL_FIRST(void, StencilMask, (GLuint mask), (mask), mask)
OSTREL_GL_FIRST(void, ClearStencil, (GLint s), (s), s)
OSTREL_GL_FIRST(void, StencilFunc, (GLenum func, GLint ref, GLuint mask), (func, ref, mask), func)
OSTREL_GL_FIRST(void, StencilOp, (GLenum fail, GLenum zfail, GLenum zpass), (fail, zfail, zpass), fail)
OSTREL_GL_FIRST(void, AlphaFunc, (GLenum func, GLfloat ref), (func, ref), func)
OSTREL_GL_FIRST(void, ShadeModel, (GLenum mode), (mode), mode)
OSTREL_GL_FIRST(void, Hint, (GLenum target, GLenum mode), (target, mode), target)
OSTREL_GL_FIRST(void, PixelStorei, (GLenum pname, GLint param), (pname, param), pname)
OSTREL_GL_FIRST(void, Viewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h), x)
OSTREL_GL_FIRST(void, Clear, (GLbitfield mask), (mask), mask)
OSTREL_GL_PLAIN(void, Flush, (), ())
OSTREL_GL_PLAIN(void, Finish, (), ())
OSTREL_GL_PLAIN(GLenum, GetError, (), ())
OSTREL_GL_FIRST(const GLubyte*, GetString, (GLenum name), (name), name)
OSTREL_GL_FIRST(void, GetIntegerv, (GLenum pname, GLint* v), (pname, v), pname)
OSTREL_GL_FIRST(void, GetFloatv, (GLenum pname, GLfloat* v), (pname, v), pname)
OSTREL_GL_FIRST(void, GetBooleanv, (GLenum pname, GLboolean* v), (pname, v), pname)
OSTREL_GL_FIRST(void, ReadPixels, (GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum t, void* p),
                (x, y, w, h, f, t, p), x)

// Matrices.
OSTREL_GL_FIRST(void, MatrixMode, (GLenum mode), (mode), mode)
OSTREL_GL_PLAIN(void, LoadMatrixf, (const GLfloat* m), (m))
OSTREL_GL_PLAIN(void, MultMatrixf, (const GLfloat* m), (m))
OSTREL_GL_PLAIN(void, LoadIdentity, (), ())
OSTREL_GL_PLAIN(void, PushMatrix, (), ())
OSTREL_GL_PLAIN(void, PopMatrix, (), ())

// Lights, material colours, fog, points, clip planes.
OSTREL_GL_FIRST(void, Lightf, (GLenum light, GLenum pname, GLfloat v), (light, pname, v), light)
OSTREL_GL_FIRST(void, Lightfv, (GLenum light, GLenum pname, const GLfloat* v), (light, pname, v), light)
OSTREL_GL_FIRST(void, LightModelf, (GLenum pname, GLfloat v), (pname, v), pname)
OSTREL_GL_FIRST(void, LightModelfv, (GLenum pname, const GLfloat* v), (pname, v), pname)
OSTREL_GL_FIRST(void, Materialf, (GLenum face, GLenum pname, GLfloat v), (face, pname, v), face)
OSTREL_GL_FIRST(void, Materialfv, (GLenum face, GLenum pname, const GLfloat* v), (face, pname, v), face)
OSTREL_GL_FIRST(void, Fogf, (GLenum pname, GLfloat v), (pname, v), pname)
OSTREL_GL_FIRST(void, Fogfv, (GLenum pname, const GLfloat* v), (pname, v), pname)
OSTREL_GL_FIRST(void, PointParameterf, (GLenum pname, GLfloat v), (pname, v), pname)
OSTREL_GL_FIRST(void, ClipPlanef, (GLenum plane, const GLfloat* eq), (plane, eq), plane)

// Texture units and environment.
OSTREL_GL_FIRST(void, ActiveTexture, (GLenum unit), (unit), unit)
OSTREL_GL_FIRST(void, ClientActiveTexture, (GLenum unit), (unit), unit)
OSTREL_GL_FIRST(void, TexEnvi, (GLenum target, GLenum pname, GLint v), (target, pname, v), target)
OSTREL_GL_FIRST(void, TexEnvf, (GLenum target, GLenum pname, GLfloat v), (target, pname, v), target)
OSTREL_GL_FIRST(void, TexEnvfv, (GLenum target, GLenum pname, const GLfloat* v), (target, pname, v), target)

// Texture objects (used by the texture code through the same layer).
OSTREL_GL_FIRST(void, GenTextures, (GLsizei n, GLuint* t), (n, t), n)
OSTREL_GL_FIRST(void, DeleteTextures, (GLsizei n, const GLuint* t), (n, t), n)
OSTREL_GL_FIRST(void, BindTexture, (GLenum target, GLuint t), (target, t), target)
OSTREL_GL_FIRST(void, TexParameteri, (GLenum target, GLenum pname, GLint v), (target, pname, v), target)
OSTREL_GL_FIRST(void, TexParameterf, (GLenum target, GLenum pname, GLfloat v), (target, pname, v), target)
OSTREL_GL_FIRST(void, TexImage2D,
                (GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border,
                 GLenum format, GLenum type, const void* pixels),
                (target, level, internal, w, h, border, format, type, pixels), target)
OSTREL_GL_FIRST(void, TexSubImage2D,
                (GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format,
                 GLenum type, const void* pixels),
                (target, level, x, y, w, h, format, type, pixels), target)
OSTREL_GL_FIRST(void, CompressedTexImage2D,
                (GLenum target, GLint level, GLenum internal, GLsizei w, GLsizei h, GLint border,
                 GLsizei size, const void* data),
                (target, level, internal, w, h, border, size, data), target)
OSTREL_GL_FIRST(void, CopyTexImage2D,
                (GLenum target, GLint level, GLenum internal, GLint x, GLint y, GLsizei w, GLsizei h,
                 GLint border),
                (target, level, internal, x, y, w, h, border), target)
OSTREL_GL_FIRST(void, CopyTexSubImage2D,
                (GLenum target, GLint level, GLint xo, GLint yo, GLint x, GLint y, GLsizei w, GLsizei h),
                (target, level, xo, yo, x, y, w, h), target)

// Buffer objects.
OSTREL_GL_FIRST(void, GenBuffers, (GLsizei n, GLuint* b), (n, b), n)
OSTREL_GL_FIRST(void, DeleteBuffers, (GLsizei n, const GLuint* b), (n, b), n)
OSTREL_GL_FIRST(void, BindBuffer, (GLenum target, GLuint b), (target, b), target)
OSTREL_GL_FIRST(void, BufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage),
                (target, size, data, usage), target)
OSTREL_GL_FIRST(void, BufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data),
                (target, offset, size, data), target)

// Vertex arrays and drawing.
OSTREL_GL_FIRST(void, VertexPointer, (GLint size, GLenum type, GLsizei stride, const void* p),
                (size, type, stride, p), size)
OSTREL_GL_FIRST(void, NormalPointer, (GLenum type, GLsizei stride, const void* p), (type, stride, p), type)
OSTREL_GL_FIRST(void, TexCoordPointer, (GLint size, GLenum type, GLsizei stride, const void* p),
                (size, type, stride, p), size)
OSTREL_GL_FIRST(void, ColorPointer, (GLint size, GLenum type, GLsizei stride, const void* p),
                (size, type, stride, p), size)
OSTREL_GL_PLAIN(void, Normal3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
OSTREL_GL_PLAIN(void, Color4ub, (GLubyte r, GLubyte g, GLubyte b, GLubyte a), (r, g, b, a))
OSTREL_GL_PLAIN(void, Color4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))
OSTREL_GL_FIRST(void, DrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count), mode)
OSTREL_GL_FIRST(void, DrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices),
                (mode, count, type, indices), mode)

#undef OSTREL_GL_PLAIN
#undef OSTREL_GL_FIRST

// Counts the GL calls made while it lives, by total and by function name; observers installed
// before it are called as well. Meant for tests and benchmarks.
class CCallRecorder
{
public:
    CCallRecorder();
    ~CCallRecorder();
    CCallRecorder(const CCallRecorder&) = delete;
    CCallRecorder& operator=(const CCallRecorder&) = delete;

    u32 total() const { return Total; }
    // Calls of one function ("glEnable"), optionally only those whose first argument is `first`.
    u32 count(const char* name) const;
    u32 count(const char* name, u32 first) const;
    void reset();

private:
    static void record(const char* name, const u32* first, void* user);
    struct SEntry
    {
        const char* Name;
        u32 First;
        bool HasFirst;
    };
    SEntry* Entries;
    u32 Used;
    u32 Capacity;
    u32 Total;
    CallObserver Previous;
    void* PreviousUser;
};
} // namespace gl
} // namespace video
} // namespace ostrel
