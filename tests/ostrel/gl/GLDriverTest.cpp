// The OpenGL ES driver on Mesa's software renderer (headless EGL): start state, render-state
// cache, draws checked by their pixels.
#include "GLDriverFixture.h"
#include "TestSupport.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/CFixedGLShader.h"
#include "ostrel/video/CLight.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/CMaterialRenderer.h"
#include "ostrel/video/COpenGLESDriver.h"
#include "ostrel/video/GLCalls.h"
#include <gtest/gtest.h>
#include <memory>

using namespace ostrel;
using namespace ostrel::video;

namespace
{
// Adds pixel readback and a clear-and-enter-2D helper to the GL driver fixture; tests call
// beginPixels before a draw and endPixels after it, then read pixels.
class GLDriver : public tessim_test::GLDriverFixture
{
protected:
    // Colour of the pixel at (x, y), counted from the top left like the 2D mode.
    SColor pixel(s32 x, s32 y)
    {
        // Each call grabs a whole new screen shot, so a test that reads several pixels copies the
        // screen once per pixel; the shot is dropped before returning, so the caller holds no
        // reference.
        IImage* shot = driver->createScreenShot();
        EXPECT_NE(shot, nullptr);
        // The EXPECT above has already recorded the failure; returning colour 0 lets the caller's
        // colour check fail as well instead of reading through a null image.
        if (!shot) return SColor(0);
        const SColor c = shot->getPixel(x, y);
        shot->drop();
        return c;
    }

    // Ends the scene opened by beginPixels; every test calls it before reading pixels with
    // pixel().
    void endPixels() { driver->endScene(); }

    // Clears to opaque black and enters 2D mode (pixel coordinates, origin top left).
    void begin2D()
    {
        // The clear colour goes through the state cache, so GL sees a call only if it differs from
        // the cached colour.
        driver->setClearColorImpl(SColor(255, 0, 0, 0));
        // 3 combines the flags used alone further down: 1 clears colour, 2 clears depth.
        driver->clearBuffers(3);
        driver->beginScene();
        driver->beginScene2D();
    }

    // Collects log lines so tests can search them; StartsWithTheStateItsCacheHolds looks for the
    // driver's start-up messages here.
    tessim_test::RecordingLogger log;
};

// Float positions and byte colours, as the 2D code hands them over.
struct SMesh
{
    // Position, colour and normal sit in one struct, so every attribute array set up by arrays()
    // shares the stride sizeof(SVertex).
    struct SVertex
    {
        f32 X, Y, Z;
        SColor C;
        f32 NX, NY, NZ;
    };
    core::vector<SVertex> Vertices;
    S3DVertexComponentArrays Arrays;

    // Normals always face +Z (0, 0, 1); z defaults to 0, and the fog test passes -0.5.
    void add(f32 x, f32 y, SColor c, f32 z = 0.f) { Vertices.push_back({x, y, z, c, 0.f, 0.f, 1.f}); }
    // Returns the member Arrays, so the result lives as long as the mesh and is overwritten by the
    // next call; colours and normals can be left out to test passes that ask for missing
    // attributes.
    const S3DVertexComponentArrays* arrays(bool colours = true, bool normals = false)
    {
        // Resetting first keeps an earlier call's colour or normal array from lingering when this
        // call leaves it out.
        Arrays = S3DVertexComponentArrays();
        // The pointers are taken from the first vertex at call time, so vertices must be added
        // before arrays() is called.
        Arrays.Position.set(EVAT_FLOAT, &Vertices[0].X, sizeof(SVertex));
        // The colour array reads the SColor's bytes as unsigned bytes.
        if (colours) Arrays.Color.set(EVAT_UBYTE, &Vertices[0].C, sizeof(SVertex));
        if (normals) Arrays.Normal.set(EVAT_FLOAT, &Vertices[0].NX, sizeof(SVertex));
        return &Arrays;
    }
};

// Compares red, green and blue only; alpha is ignored. Example: (250, 3, 0) against (255, 0, 0)
// with tolerance 12 gives differences 5, 3 and 0, so it matches.
bool near(SColor c, u32 r, u32 g, u32 b, u32 tolerance = 12)
{
    // Subtracts the smaller from the larger so the unsigned difference never wraps.
    const auto d = [](u32 a, u32 e) { return a > e ? a - e : e - a; };
    return d(c.getRed(), r) <= tolerance && d(c.getGreen(), g) <= tolerance && d(c.getBlue(), b) <= tolerance;
}

::testing::AssertionResult isColour(SColor c, u32 r, u32 g, u32 b, u32 tolerance = 12)
{
    // Wraps near in an AssertionResult so a failure prints the actual and expected colours.
    if (near(c, r, g, b, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << c.getRed() << ", " << c.getGreen() << ", " << c.getBlue() << "), expected (" << r
           << ", " << g << ", " << b << ")";
}

// SColor takes alpha first, then red, green, blue, as the blue clear colour SColor(255, 0, 0, 255)
// read back as (0, 0, 255) in ClearsViewportScissorAndScreenShot confirms.
const SColor Red(255, 255, 0, 0);
} // namespace

TEST_F(GLDriver, StartsWithTheStateItsCacheHolds)
{
    // The start-up messages are checked through the recording logger.
    EXPECT_TRUE(log.contains("Driver informations:"));
    EXPECT_TRUE(log.contains("OpenGL|ES driver version is 1.1 or better."));
    EXPECT_EQ(driver->getDriverType(), 2u);
    // The driver's name must begin with "OpenGL ", not merely contain it.
    EXPECT_EQ(driver->getName().find("OpenGL "), 0u);
    EXPECT_EQ(driver->getRenderMode(), 2u);

    // The cache's starting values, through the getters.
    EXPECT_EQ(driver->getDepthFunc(), ECF_LEQUAL);
    // Stencil function ALWAYS with reference 255, function mask 0 and write mask 255 are the
    // cache's starting stencil values.
    EXPECT_EQ(driver->getStencilFunc(), ECF_ALWAYS);
    EXPECT_EQ(driver->getStencilFuncRef(), 255);
    EXPECT_EQ(driver->getStencilFuncMask(), 0);
    EXPECT_EQ(driver->getStencilMask(), 255);
    EXPECT_TRUE(driver->getClearColor() == SColor(255, 0, 0, 0));
    // Polygon offset and depth range are both read as pairs and must start at (0, 1).
    f32 a, b;
    driver->getPolygonOffset(a, b);
    EXPECT_EQ(a, 0.f);
    EXPECT_EQ(b, 1.f);
    driver->getDepthRange(a, b);
    EXPECT_EQ(a, 0.f);
    EXPECT_EQ(b, 1.f);

    // And GL agrees, state by state.
    const struct
    {
        // Each capability with the on or off state GL must report at start.
        GLenum Cap;
        bool On;
    } caps[] = {{GL_DEPTH_TEST, true},    {GL_BLEND, false},         {GL_CULL_FACE, false},
                {GL_DITHER, false},       {GL_SCISSOR_TEST, false},  {GL_LIGHTING, false},
                {GL_LIGHT0, false},       {GL_FOG, false},           {GL_ALPHA_TEST, false},
                {GL_CLIP_PLANE0, false},  {GL_TEXTURE_2D, false},    {GL_VERTEX_ARRAY, true},
                {GL_NORMAL_ARRAY, false}, {GL_COLOR_ARRAY, false},   {GL_POLYGON_OFFSET_FILL, false},
                {GL_NORMALIZE, false},    {GL_COLOR_MATERIAL, false}};
    // glIsEnabled asks GL directly, bypassing the cache, so any gap between the cache's starting
    // values and GL's real state shows here; only depth test and the vertex array start on.
    for (const auto& c : caps)
        EXPECT_EQ(glIsEnabled(c.Cap) == GL_TRUE, c.On) << std::hex << c.Cap;
    const struct
    {
        GLenum Name;
        GLint Value;
    } ints[] = {{GL_DEPTH_FUNC, GL_LEQUAL},
                {GL_BLEND_SRC, GL_ONE},
                {GL_BLEND_DST, GL_ZERO},
                {GL_CULL_FACE_MODE, GL_BACK},
                {GL_FRONT_FACE, GL_CCW},
                {GL_SHADE_MODEL, GL_SMOOTH},
                {GL_UNPACK_ALIGNMENT, 1},
                {GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST},
                {GL_MATRIX_MODE, GL_MODELVIEW},
                {GL_ARRAY_BUFFER_BINDING, 0},
                {GL_ELEMENT_ARRAY_BUFFER_BINDING, 0}};
    for (const auto& i : ints)
    {
        // Starts at -1 so a query that writes nothing does not pass by chance.
        GLint v = -1;
        glGetIntegerv(i.Name, &v);
        EXPECT_EQ(v, i.Value) << std::hex << i.Name;
    }
    // The texture environment must start in modulate mode.
    GLint env = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    EXPECT_EQ(env, GL_MODULATE);
    GLboolean mask[4] = {0, 0, 0, 0}, depthMask = GL_FALSE;
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    // All four colour channels and depth must be writable at start.
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
    EXPECT_TRUE(depthMask);
    // Filled with -1 so a query that leaves the array untouched fails the checks.
    GLfloat f[4] = {-1, -1, -1, -1};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, f);
    EXPECT_EQ(f[0], 0.f);
    // Only red and alpha of the clear colour are checked: black, opaque.
    EXPECT_EQ(f[3], 1.f);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, f);
    EXPECT_EQ(f[0], 1.f);
    glGetFloatv(GL_DEPTH_RANGE, f);
    EXPECT_EQ(f[0], 0.f);
    EXPECT_EQ(f[1], 1.f);
    glGetFloatv(GL_LINE_WIDTH, f);
    EXPECT_EQ(f[0], 1.f);
    glGetFloatv(GL_POINT_SIZE, f);
    EXPECT_EQ(f[0], 1.f);
    glGetFloatv(GL_POINT_FADE_THRESHOLD_SIZE, f);
    EXPECT_EQ(f[0], 60.f);
    // Both the first and the alpha component of the light model's ambient colour must be 0.
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, f);
    EXPECT_EQ(f[0], 0.f);
    EXPECT_EQ(f[3], 0.f);
    GLint viewport[4];
    // The viewport covers the 320 x 480 screen that the other tests' pixel coordinates assume.
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 480);
    // None of the queries above, nor the driver's start-up, may leave a GL error behind.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLDriver, StateCacheCallsGLOncePerChange)
{
    // Records GL calls made while it lives; reset() empties it, total() and count() read it back.
    gl::CCallRecorder calls;
    // Each setter twice with a new value, once with the cached one: one GL call in all.
    const struct
    {
        // The GL function each setter is expected to call.
        const char* Call;
        // k == 2 sets the starting value the cache already holds; k == 1 sets a different one.
        void (*Set)(COpenGLESDriver*, int);
    } setters[] = {
        {"glEnable", [](COpenGLESDriver* d, int k) { d->setBlendEnableImpl(k != 2); }},
        {"glBlendFunc",
         [](COpenGLESDriver* d, int k) {
             d->setBlendFuncImpl(k == 2 ? EBF_ONE : EBF_SRC_ALPHA,
                                 k == 2 ? EBF_ZERO : EBF_ONE_MINUS_SRC_ALPHA);
         }},
        {"glColorMask", [](COpenGLESDriver* d, int k) { d->setColorMaskImpl(true, k == 2, true, true); }},
        {"glClearColor",
         [](COpenGLESDriver* d, int k) { d->setClearColorImpl(k == 2 ? SColor(255, 0, 0, 0) : Red); }},
        {"glCullFace", [](COpenGLESDriver* d, int k) { d->setCullFaceImpl(k == 2 ? EFS_BACK : EFS_FRONT); }},
        {"glFrontFace", [](COpenGLESDriver* d, int k) { d->setFrontFaceImpl(k == 2 ? EFW_CCW : EFW_CW); }},
        {"glDepthFunc",
         [](COpenGLESDriver* d, int k) { d->setDepthFuncImpl(k == 2 ? ECF_LEQUAL : ECF_LESS); }},
        {"glDepthMask", [](COpenGLESDriver* d, int k) { d->setDepthMaskImpl(k == 2); }},
        {"glClearDepthf", [](COpenGLESDriver* d, int k) { d->setClearDepthImpl(k == 2 ? 1.f : 0.5f); }},
        {"glDepthRangef", [](COpenGLESDriver* d, int k) { d->setDepthRangeImpl(0.f, k == 2 ? 1.f : 0.5f); }},
        {"glLineWidth", [](COpenGLESDriver* d, int k) { d->setLineWidthImpl(k == 2 ? 1.f : 3.f); }},
        {"glPointSize", [](COpenGLESDriver* d, int k) { d->setPointSizeImpl(k == 2 ? 1.f : 4.f); }},
        {"glPolygonOffset",
         [](COpenGLESDriver* d, int k) { d->setPolygonOffsetImpl(k == 2 ? 0.f : 1.f, 1.f); }},
        {"glSampleCoverage",
         [](COpenGLESDriver* d, int k) { d->setSampleCoverageValueImpl(k == 2 ? 1.f : .5f); }},
        {"glScissor", [](COpenGLESDriver* d, int k)
         { d->setScissorImpl(k == 2 ? core::rect<s32>(0, 0, 0, 0) : core::rect<s32>(0, 0, 9, 9)); }},
        {"glStencilMask", [](COpenGLESDriver* d, int k) { d->setStencilMaskImpl(k == 2 ? 255 : 15); }},
        {"glClearStencil", [](COpenGLESDriver* d, int k) { d->setClearStencilImpl(k == 2 ? 0 : 3); }},
    };
    // Each setter runs from the starting state and returns to it, so the next setter starts from a
    // cache that agrees with GL.
    for (const auto& s : setters)
    {
        calls.reset();
        s.Set(driver, 2); // the cached value: nothing
        EXPECT_EQ(calls.total(), 0u) << s.Call;
        // The first call changes the value and reaches GL; the second repeats it and must be
        // stopped by the cache.
        s.Set(driver, 1);
        s.Set(driver, 1);
        EXPECT_EQ(calls.total(), 1u) << s.Call;
        // The one call must be the expected GL function, not some other entry point.
        EXPECT_EQ(calls.count(s.Call), 1u) << s.Call;
        s.Set(driver, 2); // back, so GL and cache agree with the start
    }

    // Cached-only states and the stencil setters never reach GL; the stencil ones not even the cache.
    calls.reset();
    // Polygon mode and blend equation are kept in the cache only; OpenGL ES 1 has no glPolygonMode
    // to send the first to.
    driver->setPolygonModeFrontImpl(EPM_LINE);
    driver->setBlendEquationImpl(EBE_SUBTRACT);
    // These leave the stencil function and reference at their starting ALWAYS and 255, as the
    // getters below show.
    driver->setStencilFuncImpl(ECF_NEVER);
    driver->setStencilFuncRefImpl(1);
    EXPECT_EQ(calls.total(), 0u);
    EXPECT_EQ(driver->getPolygonModeFront(), EPM_LINE);
    EXPECT_EQ(driver->getStencilFunc(), ECF_ALWAYS);
    EXPECT_EQ(driver->getStencilFuncRef(), 255);

    // The whole-record form: a red clear colour reaches GL as (1, 0, 0, 1); word 0's top bits stay.
    detail::driver::SRenderState state;
    // Starting with every bit set shows which bits getRenderState writes and which it leaves
    // alone.
    state.Flags = 0xffffffffu;
    driver->getRenderState(state);
    // The top ten bits of Flags keep the caller's ones; getRenderState writes only the low 22
    // bits.
    EXPECT_EQ(state.Flags & 0xffc00000u, 0xffc00000u);
    EXPECT_EQ(state.Flags & 0x003fffffu, 0x000f00ffu); // all colour writes, stencil mask 255
    // Only the clear colour differs from the cached state, packed as one R8G8B8A8 word.
    state.ClearColor = Red.toR8G8B8A8Word();
    calls.reset();
    // Comparing the whole record against the cache leaves a single GL call, the one for the
    // changed clear colour.
    driver->setRenderState(state);
    EXPECT_EQ(calls.total(), 1u);
    GLfloat f[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, f);
    EXPECT_EQ(f[0], 1.f);
    EXPECT_EQ(f[1], 0.f);
    EXPECT_EQ(f[3], 1.f);
    // The cache reads the word back as Red, so the packed form round-trips.
    EXPECT_TRUE(driver->getClearColor() == Red);
}

TEST_F(GLDriver, ClearsViewportScissorAndScreenShot)
{
    // Depth cleared while depth writes are off; they stay off.
    driver->setDepthMaskImpl(false);
    // glClear honours the depth write mask; after the clear the mask GL reports must still be the
    // off the cache holds.
    driver->clearBuffers(2);
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_FALSE(depthMask);
    // Depth writes back on so the later draws in this test behave normally.
    driver->setDepthMaskImpl(true);

    // A viewport larger than the screen is stored clipped; an empty one reaches no GL call.
    driver->setViewport(core::rect<s32>(-10, -10, 1000, 1000));
    // The rectangle is clipped to the 320 x 480 screen before it is stored.
    EXPECT_TRUE(driver->getViewPort() == core::rect<s32>(0, 0, 320, 480));
    {
        gl::CCallRecorder calls;
        // Zero width (x from 50 to 50) makes the viewport empty: it is stored as given but sent to
        // GL with no call.
        driver->setViewport(core::rect<s32>(50, 50, 50, 80));
        EXPECT_EQ(calls.count("glViewport"), 0u);
        EXPECT_TRUE(driver->getViewPort() == core::rect<s32>(50, 50, 50, 80));
    }
    // Back to the full screen so the scissor and screen shot checks below use whole-screen
    // coordinates.
    driver->setViewport(core::rect<s32>(0, 0, 320, 480));

    s32 x, y, w, h;
    // Turns a top-left rectangle into GL's bottom-left origin: y = 480 - 70 = 410, width = 110 -
    // 10 = 100, height = 70 - 20 = 50.
    driver->fixUpScissor(core::rect<s32>(10, 20, 110, 70), x, y, w, h);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 410);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);

    // The screen shot has the top row first: a scissored clear of the top band shows there.
    driver->setClearColorImpl(SColor(255, 0, 0, 255));
    driver->clearBuffers(1);
    driver->setScissorEnableImpl(true);
    // The scissor is given in top-left coordinates: rows 0 to 9 across the full width.
    driver->setScissorImpl(core::rect<s32>(0, 0, 320, 10));
    driver->setClearColorImpl(SColor(255, 0, 255, 0));
    driver->clearBuffers(1);
    // Scissor off before the shot so reading the frame is not limited to the band.
    driver->setScissorEnableImpl(false);
    IImage* shot = driver->createScreenShot();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->getDimension().Width, 320);
    // Tolerance 0: rows 5 and 9 must be exactly green, rows 10 and 479 exactly blue, proving the
    // shot's first row is the screen's top row.
    EXPECT_TRUE(isColour(shot->getPixel(5, 5), 0, 255, 0, 0));
    EXPECT_TRUE(isColour(shot->getPixel(5, 9), 0, 255, 0, 0));
    EXPECT_TRUE(isColour(shot->getPixel(5, 10), 0, 0, 255, 0));
    EXPECT_TRUE(isColour(shot->getPixel(5, 479), 0, 0, 255, 0));
    shot->drop();
}

// One red shape per primitive type in fill, line and point mode. Fill covers the shape's inside;
// line and point leave the inside black and colour the outline or the corners.
TEST_F(GLDriver, EveryPrimitiveTypeInFillLineAndPointMode)
{
    // One primitive type with its index list and how many primitives that list holds.
    struct SCase
    {
        E_PRIMITIVE_TYPE Type;
        core::vector<u16> Indices;
        // Counts primitives, not indices: four strip indices make two triangles, four quad-strip
        // indices one quad, and the loop over 0, 1, 3 three lines because it closes back to 0.
        u32 Primitives;
        bool Surface; // has an inside that fill mode covers
    };
    // Vertices: 0 (40, 40), 1 (200, 40), 2 (40, 200), 3 (200, 200).
    const SCase cases[] = {
        {EPT_POINTS, {0, 1, 2, 3}, 4, false},      {EPT_POINT_SPRITES, {0, 1, 2, 3}, 4, false},
        {EPT_LINE_STRIP, {0, 1, 3}, 2, false},     {EPT_LINE_LOOP, {0, 1, 3}, 3, false},
        {EPT_LINES, {0, 1, 1, 3}, 2, false},       {EPT_TRIANGLE_STRIP, {0, 1, 2, 3}, 2, true},
        {EPT_TRIANGLE_FAN, {0, 1, 3, 2}, 2, true}, {EPT_TRIANGLES, {0, 1, 2, 2, 1, 3}, 2, true},
        {EPT_QUAD_STRIP, {0, 1, 2, 3}, 1, true},   {EPT_QUADS, {0, 1, 3, 2}, 1, true},
    };
    // A red square's four corners, in the numbering given above the cases.
    SMesh mesh;
    mesh.add(40.f, 40.f, Red);
    mesh.add(200.f, 40.f, Red);
    mesh.add(40.f, 200.f, Red);
    mesh.add(200.f, 200.f, Red);
    // Points of 5 pixels and lines of 3 so the sampled pixels on corners and edges are covered
    // despite rasterisation rounding; the checks allow a tolerance of 40.
    driver->setPointSizeImpl(5.f);
    driver->setLineWidthImpl(3.f);
    for (const SCase& c : cases)
        for (E_POLYGON_MODE mode : {EPM_FILL, EPM_LINE, EPM_POINT})
        {
            SCOPED_TRACE(testing::Message() << "type " << c.Type << " mode " << mode);
            // The mode lives only in the cache (see StateCacheCallsGLOncePerChange), so it is the
            // draw itself that must honour it.
            driver->setPolygonModeFrontImpl(mode);
            beginPixels();
            driver->drawVertexPrimitiveList(mesh.arrays(), c.Indices.data(), 0, 4, c.Primitives,
                                            EVT_COMPONENT_ARRAYS, c.Type, EIT_16BIT, nullptr);
            endPixels();
            // Relies on EPT_POINTS and EPT_POINT_SPRITES being the only types at or below
            // EPT_POINT_SPRITES; surfaces in point mode also draw only their corners.
            const bool points = c.Type <= EPT_POINT_SPRITES || (c.Surface && mode == EPM_POINT);
            const bool lines = !points && (!c.Surface || mode == EPM_LINE);
            // The top edge (0 to 1) belongs to every shape here; the corner (40, 40) to all.
            EXPECT_TRUE(isColour(pixel(40, 40), 255, 0, 0, 40));
            // (120, 40) lies midway along the top edge between vertices 0 and 1: lines and fills
            // colour it, points leave it black.
            EXPECT_TRUE(isColour(pixel(120, 40), points ? 0 : 255, 0, 0, 40));
            // The inside near the lower left: covered only by filled surfaces (the fan's
            // line form also fills).
            const bool filled =
                c.Surface && (mode == EPM_FILL || (mode == EPM_LINE && c.Type == EPT_TRIANGLE_FAN));
            // (80, 150) lies inside triangle 0-1-2, since 80 + 150 = 230 is below 240 on the line
            // x + y = 240 from (200, 40) to (40, 200), and inside the fan's triangle 0-3-2, since
            // y > x; no outline passes through it.
            EXPECT_TRUE(isColour(pixel(80, 150), filled ? 255 : 0, 0, 0, 40));
            (void)lines;
        }
    // No combination of type and mode may leave a GL error.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLDriver, TriangleListIsOneDrawPerPassAndEmptyRangesDrawNothing)
{
    // One triangle; the six indices repeat it, so two primitives are drawn over the same pixels.
    SMesh mesh;
    mesh.add(10.f, 10.f, Red);
    mesh.add(100.f, 10.f, Red);
    mesh.add(10.f, 100.f, Red);
    const u16 indices[6] = {0, 1, 2, 0, 1, 2};
    beginPixels();
    gl::CCallRecorder calls;
    // Arguments 0, 3 and 2: the range starts at 0, spans the mesh's 3 vertices, and asks for 2
    // primitives.
    driver->drawVertexPrimitiveList(mesh.arrays(), indices, 0, 3, 2, EVT_COMPONENT_ARRAYS, EPT_TRIANGLES,
                                    EIT_16BIT, nullptr);
    // Outside 2D mode batching is off: the draw reaches GL at once.
    EXPECT_EQ(calls.count("glDrawElements"), 1u);
    // The one draw uses the GL_TRIANGLES mode.
    EXPECT_EQ(calls.count("glDrawElements", GL_TRIANGLES), 1u);
    // Counter 0 matches the 2 primitives asked for.
    EXPECT_EQ(driver->getFrameCounter(0), 2u);
    EXPECT_EQ(driver->getFrameCounter(1), 1u); // a 3D draw call
    calls.reset();
    // Neither this call, starting at 3 with a count of 3, nor the next one, asking for zero
    // primitives, may make any GL call.
    driver->drawVertexPrimitiveList(mesh.arrays(), indices, 3, 3, 2, EVT_COMPONENT_ARRAYS, EPT_TRIANGLES,
                                    EIT_16BIT, nullptr);
    driver->drawVertexPrimitiveList(mesh.arrays(), indices, 0, 3, 0, EVT_COMPONENT_ARRAYS, EPT_TRIANGLES,
                                    EIT_16BIT, nullptr);
    EXPECT_EQ(calls.total(), 0u);
    endPixels();
}

// A pass that asks for colours of vertices without colours draws with its constant colour.
TEST_F(GLDriver, TwoPassMaterialDrawsTwiceWithEachPassState)
{
    SFixedGLPass passes[2];
    // The pass asks for vertex colours, but the mesh below is handed over without them, so each
    // pass uses its constant Diffuse instead.
    passes[0].AttributeMask = EVAM_POSITION | EVAM_COLOR;
    passes[0].Has = SFixedGLPass::HasDiffuse;
    passes[0].Diffuse = SColor(255, 200, 0, 0);
    // The second pass copies the first and then changes only blending and colour.
    passes[1] = passes[0];
    passes[1].StateA = 0x18000011u; // blend one, one
    passes[1].StateB |= 1u << 16;   // blending on
    // Adding (0, 0, 200) onto the first pass's (200, 0, 0) gives the (200, 0, 200) checked below.
    passes[1].Diffuse = SColor(255, 0, 0, 200);
    SMesh mesh;
    mesh.add(20.f, 20.f, Red);
    mesh.add(200.f, 20.f, Red);
    mesh.add(20.f, 200.f, Red);
    const u16 indices[3] = {0, 1, 2};
    beginPixels();
    // With two passes set, every draw runs once per pass until the passes are cleared.
    driver->setFixedPasses(passes, 2);
    gl::CCallRecorder calls;
    driver->drawVertexPrimitiveList(mesh.arrays(false), indices, 0, 3, 1, EVT_COMPONENT_ARRAYS, EPT_TRIANGLES,
                                    EIT_16BIT, nullptr);
    EXPECT_EQ(calls.count("glDrawElements"), 2u);
    // The mesh has no colour array, so the driver must never enable GL's colour array.
    EXPECT_EQ(calls.count("glEnableClientState", GL_COLOR_ARRAY), 0u);
    // Passes are cleared before the pixels are read so no later draw reuses them.
    driver->setFixedPasses(nullptr, 0);
    endPixels();
    EXPECT_TRUE(isColour(pixel(50, 50), 200, 0, 200));
    // (250, 250) lies outside the triangle (20, 20), (200, 20), (20, 200), where x + y would have
    // to be at most 220, so neither pass reaches it.
    EXPECT_TRUE(isColour(pixel(250, 250), 0, 0, 0));
    EXPECT_TRUE(driver->getBlendEnable()); // the second pass's state stays cached
}

TEST_F(GLDriver, LitTriangleTakesTheLightsColour)
{
    SFixedGLPass pass;
    pass.AttributeMask = EVAM_POSITION | EVAM_NORMAL;
    pass.VertexState = (1u << 2) | (1u << 4); // smooth, one light
    // The Has flags say which of the pass's colour fields are in use.
    pass.Has = SFixedGLPass::HasDiffuse | SFixedGLPass::HasAmbient;
    // White diffuse and black ambient let only the light's diffuse colour through, so a lit pixel
    // takes the light's green: (0, 255, 0).
    pass.Diffuse = SColor(255, 255, 255, 255);
    pass.Ambient = SColor(255, 0, 0, 0);
    SMesh mesh;
    mesh.add(20.f, 20.f, Red);
    mesh.add(300.f, 20.f, Red);
    mesh.add(20.f, 300.f, Red);
    const u16 indices[3] = {0, 1, 2};

    const auto draw = [&](bool withLight)
    {
        // A new light on each call so the two draws share no light state.
        boost::intrusive_ptr<CLight> light = CLight::allocate();
        light->DiffuseColor = SColorf(0.f, 1.f, 0.f, 1.f);
        light->AmbientColor = SColorf(0.f, 0.f, 0.f, 1.f);
        // High above the screen's middle, in the 2D mode's pixel space.
        core::matrix4 place;
        place.setTranslation(core::vector3df(100.f, 100.f, 1000.f));
        *const_cast<core::matrix4*>(light->getTransformation()) = place;
        // Removes the previous call's light so the draw without light really has none.
        driver->deleteAllDynamicLights();
        if (withLight) driver->addDynamicLight(light);
        beginPixels();
        driver->setFixedPasses(&pass, 1);
        driver->drawVertexPrimitiveList(mesh.arrays(false, true), indices, 0, 3, 1, EVT_COMPONENT_ARRAYS,
                                        EPT_TRIANGLES, EIT_16BIT, nullptr);
        driver->setFixedPasses(nullptr, 0);
        endPixels();
        // (60, 60) lies inside the triangle (20, 20), (300, 20), (20, 300); the normals face +Z,
        // towards the light at z 1000.
        return pixel(60, 60);
    };
    EXPECT_TRUE(isColour(draw(true), 0, 255, 0, 20));
    // The lit draw leaves GL lighting and light 0 switched on.
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    // The pass counts a light the scene does not give: it stays dark.
    EXPECT_TRUE(isColour(draw(false), 0, 0, 0, 20));
}

TEST_F(GLDriver, LinearFogBlendsTowardsTheFogColour)
{
    SFixedGLPass pass;
    pass.AttributeMask = EVAM_POSITION | EVAM_COLOR;
    pass.StateB &= ~(1u << 19);                // no depth test
    pass.VertexState = (1u << 2) | (1u << 15); // smooth, linear fog
    pass.Has = SFixedGLPass::HasFog;
    pass.FogColor = SColor(255, 0, 255, 0);
    // Linear fog from distance 0 to 1: at z -0.5 the fog factor is (1 - 0.5) / (1 - 0) = 0.5, so
    // red (255, 0, 0) and the green fog colour mix to about (128, 128, 0).
    pass.FogStart = 0.f;
    pass.FogEnd = 1.f;
    SMesh mesh;
    // Half way into the fog in eye space.
    mesh.add(20.f, 20.f, Red, -0.5f);
    mesh.add(300.f, 20.f, Red, -0.5f);
    mesh.add(20.f, 300.f, Red, -0.5f);
    const u16 indices[3] = {0, 1, 2};
    beginPixels();
    driver->setFixedPasses(&pass, 1);
    driver->drawVertexPrimitiveList(mesh.arrays(), indices, 0, 3, 1, EVT_COMPONENT_ARRAYS, EPT_TRIANGLES,
                                    EIT_16BIT, nullptr);
    driver->setFixedPasses(nullptr, 0);
    endPixels();
    // The fog pass leaves GL fog switched on.
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    EXPECT_TRUE(isColour(pixel(60, 60), 128, 128, 0, 20));
}

TEST_F(GLDriver, OrthoOrientationTurnsThe2DFrame)
{
    // All four corners red, so the rectangle is a plain red fill.
    const SColor corners[4] = {Red, Red, Red, Red};
    const struct
    {
        E_ORTHO_ORIENTATION Orientation;
        s32 X, Y; // where the drawn square's middle (20, 30) lands on the 320 x 480 screen
    } cases[] = {{EOO_0, 20, 30}, {EOO_180, 300, 450}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Orientation);
        driver->setOrthoOrientation(c.Orientation);
        begin2D();
        // An empty source rectangle and no clip rectangle: the rectangle is filled from the corner
        // colours alone.
        driver->draw2DRectangle(core::rect<s32>(10, 20, 30, 40), core::rect<s32>(0, 0, 0, 0), corners,
                                nullptr);
        driver->endScene2D();
        driver->endScene();
        EXPECT_TRUE(isColour(pixel(c.X, c.Y), 255, 0, 0));
        // The mirrored point, where the square would land under the other orientation, must stay
        // black.
        EXPECT_TRUE(isColour(pixel(320 - c.X, 480 - c.Y), 0, 0, 0));
    }
    // Back to the unturned orientation.
    driver->setOrthoOrientation(EOO_0);
}

TEST_F(GLDriver, ProcessBuffers)
{
    S3DVertexComponentArrays arrays;
    const u32 mask = EVAM_POSITION | EVAM_COLOR;
    // An empty range, first equal to last (5 and 5), gets no buffer.
    EXPECT_EQ(driver->getProcessBuffer(5, 5, mask, EPBT_TEMPORARY, arrays, nullptr, true), u32(EPBR_NONE));
    // An attribute mask of 0 asks for no arrays, so it gets no buffer either.
    EXPECT_EQ(driver->getProcessBuffer(0, 4, 0, EPBT_TEMPORARY, arrays, nullptr, true), u32(EPBR_NONE));

    // A temporary buffer: vertex `first` lands on its start.
    ASSERT_EQ(driver->getProcessBuffer(10, 14, mask, EPBT_TEMPORARY, arrays, nullptr, true), u32(EPBR_FILL));
    // Arrays are set so that vertex i sits at Pointer + i * stride; vertex 10 is then at the start
    // of the memory handed out.
    const u32 stride = arrays.Position.Stride;
    unsigned char* start = static_cast<unsigned char*>(arrays.Position.Pointer) + 10 * stride;
    // 14 - 10 = 4 vertices are written, exactly the range asked for.
    std::memset(start, 0, 4 * stride);
    // Released with the same pointer, first vertex and stride it was handed out with.
    driver->releaseProcessBuffer(EPBT_TEMPORARY, arrays.Position.Pointer, 10, stride);

    // A kept buffer: new ones must be filled, as must a reused one; both in the same memory.
    IDriverBinding* binding = nullptr;
    S3DVertexComponentArrays first, second;
    EXPECT_EQ(driver->getProcessBuffer(0, 8, mask, EPBT_KEPT, first, &binding, true), u32(EPBR_FILL));
    ASSERT_NE(binding, nullptr);
    // The same binding and parameters reuse the same memory, but the caller must fill it again.
    EXPECT_EQ(driver->getProcessBuffer(0, 8, mask, EPBT_KEPT, second, &binding, true), u32(EPBR_FILL));
    EXPECT_EQ(first.Position.Pointer, second.Position.Pointer);
    EXPECT_EQ(first.Color.Pointer, second.Color.Pointer);
    // Other parameters without leave to allocate: the kept buffer stays.
    S3DVertexComponentArrays untouched;
    // Different parameters (last 9 instead of 8) with allocation not allowed: the binding keeps
    // its buffer, reports EPBR_KEPT and leaves the arrays untouched.
    EXPECT_EQ(driver->getProcessBuffer(0, 9, mask, EPBT_KEPT, untouched, &binding, false), u32(EPBR_KEPT));
    EXPECT_EQ(untouched.Position.Pointer, nullptr);
    // A temporary buffer for a binding that keeps one is refused.
    EXPECT_EQ(driver->getProcessBuffer(0, 4, mask, EPBT_TEMPORARY, arrays, &binding, true),
              u32(EPBR_REFUSED));
    // After the kept buffer is released, a request that may not allocate is refused.
    driver->releaseProcessBuffer(EPBT_KEPT, binding, 0, 0);
    EXPECT_EQ(driver->getProcessBuffer(0, 8, mask, EPBT_KEPT, untouched, &binding, false), u32(EPBR_REFUSED));
    // A binding that still keeps a buffer frees it when destroyed.
    EXPECT_EQ(driver->getProcessBuffer(0, 8, mask, EPBT_KEPT, first, &binding, true), u32(EPBR_FILL));
    // Deleting the binding while it still holds a kept buffer frees that buffer.
    delete binding;
}

// A sprite: a textured rectangle through the pass's first texture, modulated by white corners.
TEST_F(GLDriver, TexturedRectangleSamplesThePassTexture)
{
    // A 4 x 4 blue image; it is dropped right after the texture is made, so the texture does not
    // depend on it staying alive.
    CImage* image = new CImage(ECF_A8R8G8B8, core::dimension2d<s32>(4, 4));
    image->fill(SColor(255, 0, 0, 255));
    boost::intrusive_ptr<ITexture> texture = driver->createTexture(image, "blue");
    image->drop();
    ASSERT_TRUE(texture);
    SFixedGLPass pass;
    pass.AttributeMask = EVAM_POSITION | EVAM_COLOR | EVAM_TEXCOORD0;
    pass.FragmentState = 1u << 4; // one stage
    pass.Has = SFixedGLPass::HasTextures;
    pass.Textures[0] = texture.get();
    const SColor white(255, 255, 255, 255);
    // White corners modulate the texture without changing it, so the drawn colour is the texture's
    // blue.
    const SColor corners[4] = {white, white, white, white};
    begin2D();
    driver->setFixedPasses(&pass, 1);
    const core::rect<s32> clip(0, 0, 100, 100);
    // The rectangle spans (50, 50) to (150, 150) and samples the whole 4 x 4 image, but the clip
    // keeps only the part up to (100, 100).
    driver->draw2DRectangle(core::rect<s32>(50, 50, 150, 150), core::rect<s32>(0, 0, 4, 4), corners, &clip);
    driver->setFixedPasses(nullptr, 0);
    driver->endScene2D();
    driver->endScene();
    // (75, 75) lies inside both the rectangle and the clip.
    EXPECT_TRUE(isColour(pixel(75, 75), 0, 0, 255));
    EXPECT_TRUE(isColour(pixel(120, 120), 0, 0, 0)); // clipped away
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    // Counter 3 counts texture binds: the one pass with one stage binds once.
    EXPECT_EQ(driver->getFrameCounter(3), 1u); // one texture bind
}

// A material of the material system with two passes, the second adding onto the first.
TEST_F(GLDriver, TwoPassMaterialOfTheMaterialSystem)
{
    // The shader manager is cast to the fixed-function kind so fixed-function states can be handed
    // to createShader.
    CFixedGLShaderManager* shaders = static_cast<CFixedGLShaderManager*>(driver->getShaderManager());
    SFixedGLShaderVertexState vertex;
    vertex.setShadeModel(1);
    SFixedGLShaderFragmentState fragment;
    boost::intrusive_ptr<const IShader> shader = shaders->createShader("", vertex, fragment);
    ASSERT_TRUE(shader);
    CMaterialRendererManager& m = driver->getMaterialRendererManager();
    ASSERT_TRUE(m.beginMaterialRenderer("TwoPasses", true));
    ASSERT_TRUE(m.beginTechnique("T", true));
    // The two states differ as in TwoPassMaterialDrawsTwiceWithEachPassState: word A 0x18000011
    // instead of 0x18000010 sets blend one, one, and bit 16 of word B turns blending on, so the
    // second pass adds onto the first.
    const detail::renderpass::SRenderState first(0x18000010u, 0x00180000u, 0, 1.f, 1.f, 0.f, 1.f, 1.f);
    const detail::renderpass::SRenderState adding(0x18000011u, 0x00190000u, 0, 1.f, 1.f, 0.f, 1.f, 1.f);
    ASSERT_TRUE(m.addRenderPass(shader, 0xffffffffu, first));
    ASSERT_TRUE(m.addRenderPass(shader, 0xffffffffu, adding));
    m.endTechnique(true, 8);
    boost::intrusive_ptr<CMaterialRenderer> renderer = m.get(m.endMaterialRenderer());
    ASSERT_TRUE(renderer);
    boost::intrusive_ptr<CMaterial> material = CMaterial::allocate(renderer);
    ASSERT_TRUE(material);

    SMesh mesh;
    // Red at 120 per pass: the adding second pass doubles it to 240 in the check below.
    const SColor half(255, 120, 0, 0);
    mesh.add(20.f, 20.f, half);
    mesh.add(200.f, 20.f, half);
    mesh.add(20.f, 200.f, half);
    const u16 indices[3] = {0, 1, 2};
    beginPixels();
    // The material's two passes now drive every draw until the material is cleared.
    driver->setMaterial(material);
    gl::CCallRecorder calls;
    driver->drawVertexPrimitiveList(mesh.arrays(), indices, 0, 3, 1, EVT_COMPONENT_ARRAYS, EPT_TRIANGLES,
                                    EIT_16BIT, nullptr);
    // One glDrawElements per render pass.
    EXPECT_EQ(calls.count("glDrawElements"), 2u);
    endPixels();
    EXPECT_TRUE(isColour(pixel(50, 50), 240, 0, 0));
    // Clears the material so no later draw runs its passes.
    driver->setMaterial(nullptr);
}

// A stage in blend mode over a white texture shows the environment colour; the stage after a
// two-stage pass is switched off again.
TEST_F(GLDriver, TextureEnvironmentColourAndStageCount)
{
    CImage* image = new CImage(ECF_A8R8G8B8, core::dimension2d<s32>(4, 4));
    // A white texture makes GL's blend environment, Cf * (1 - Ct) + Cc * Ct with Ct = 1, give the
    // constant colour Cc alone: the red vertices turn into the environment's green.
    image->fill(SColor(255, 255, 255, 255));
    boost::intrusive_ptr<ITexture> texture = driver->createTexture(image, "white");
    image->drop();
    ASSERT_TRUE(texture);
    SFixedGLPass pass;
    pass.AttributeMask = EVAM_POSITION | EVAM_COLOR | EVAM_TEXCOORD0;
    pass.FragmentState = 1u << 4;
    pass.Stages[0].EnvMode = 3;             // blend with the constant colour
    pass.Stages[0].Combiner |= 0x80000000u; // reads the constant colour
    pass.Has = SFixedGLPass::HasTextures | SFixedGLPass::HasEnvColor;
    pass.Textures[0] = texture.get();
    pass.EnvColors[0] = SColor(255, 0, 255, 0);
    // Adds texture coordinates after the colour, so all three arrays share the stride
    // sizeof(SVertex).
    struct SVertex
    {
        f32 X, Y, Z;
        SColor C;
        f32 U, V;
    } vertices[3] = {{20, 20, 0, Red, 0, 0}, {200, 20, 0, Red, 1, 0}, {20, 200, 0, Red, 0, 1}};
    S3DVertexComponentArrays arrays;
    arrays.Position.set(EVAT_FLOAT, &vertices[0].X, sizeof(SVertex));
    arrays.Color.set(EVAT_UBYTE, &vertices[0].C, sizeof(SVertex));
    arrays.TexCoord[0].set(EVAT_FLOAT, &vertices[0].U, sizeof(SVertex));
    const u16 indices[3] = {0, 1, 2};
    beginPixels();
    driver->setFixedPasses(&pass, 1);
    driver->drawVertexPrimitiveList(&arrays, indices, 0, 3, 1, EVT_COMPONENT_ARRAYS, EPT_TRIANGLES, EIT_16BIT,
                                    nullptr);
    endPixels();
    EXPECT_TRUE(isColour(pixel(50, 50), 0, 255, 0));
    GLfloat env[4];
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, env);
    // The green channel of the environment colour GL holds is 1, from the 255 set in EnvColors.
    EXPECT_EQ(env[1], 1.f);

    // Two stages, then one: unit 1 alone is switched off.
    SFixedGLPass two = pass, one = pass;
    two.FragmentState = 2u << 4;
    two.Textures[1] = texture.get();
    one.Stages[0].EnvMode = 0;
    one.Has = SFixedGLPass::HasTextures;
    beginPixels();
    driver->setFixedPasses(&two, 1);
    driver->drawVertexPrimitiveList(&arrays, indices, 0, 3, 1, EVT_COMPONENT_ARRAYS, EPT_TRIANGLES, EIT_16BIT,
                                    nullptr);
    // Recorded only from the switch on, so the calls counted are those needed to go from two
    // stages to one.
    gl::CCallRecorder calls;
    driver->setFixedPasses(&one, 1);
    driver->drawVertexPrimitiveList(&arrays, indices, 0, 3, 1, EVT_COMPONENT_ARRAYS, EPT_TRIANGLES, EIT_16BIT,
                                    nullptr);
    // Unit 1 is switched off once, and unit 0, still in use, is not switched on again.
    EXPECT_EQ(calls.count("glDisable", GL_TEXTURE_2D), 1u);
    EXPECT_EQ(calls.count("glEnable", GL_TEXTURE_2D), 0u);
    endPixels();
    driver->setFixedPasses(nullptr, 0);
    // The driver's shadow state agrees: one texture unit left enabled.
    EXPECT_EQ(driver->getShadowState().EnabledTextureUnits, 1u);
}
