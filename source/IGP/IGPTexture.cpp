/*
 * Turns an encoded picture into a square OpenGL texture and draws it as a cover with
 * fixed-function calls. The constructor decodes the picture, premultiplies it, stretches it to a
 * power-of-two square and may pack it to RGB or 5-5-5-1. It then uploads the result and adds its
 * byte size to the static totalUsedMemory, which the destructor takes back off. paint() draws the
 * cover and its reflection, then records the cover's screen corners while its transform is still
 * pushed. pointInRect() tests points against those corners, so a texture answers touches only
 * after it has been painted.
 */
#include "IGPTexture.h"

#include "IGPUtil.h"
#include "ostrel/video/GLCalls.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gl = ostrel::video::gl;

int IGPTexture::totalUsedMemory = 0;

namespace
{
// Shared by every texture: when it is off, pointInRect answers false for all of them.
bool g_hitTesting = true;

// Samples the picture stretched over side x side pixels (bilinear), premultiplied as a drawing context
// with premultiplied alpha keeps it.
std::vector<uint8_t> stretchToSquare(const platform::Image& img, int side)
{
    std::vector<uint8_t> out(static_cast<size_t>(side) * side * 4);
    const float sx = static_cast<float>(img.width) / side;
    const float sy = static_cast<float>(img.height) / side;
    for (int y = 0; y < side; ++y)
    {
        // Sample centres are mapped back into the source and clamped to its last row and column.
        // For a 100-pixel width stretched to 128, x = 127 gives fx of about 99.11, with x0 and x1
        // both 99.
        const float fy = std::max(0.0f, (y + 0.5f) * sy - 0.5f);
        const int y0 = std::min(static_cast<int>(fy), img.height - 1);
        const int y1 = std::min(y0 + 1, img.height - 1);
        const float ty = fy - y0;
        for (int x = 0; x < side; ++x)
        {
            const float fx = std::max(0.0f, (x + 0.5f) * sx - 0.5f);
            const int x0 = std::min(static_cast<int>(fx), img.width - 1);
            const int x1 = std::min(x0 + 1, img.width - 1);
            const float tx = fx - x0;
            float acc[4] = {0, 0, 0, 0};
            const int xs[2] = {x0, x1};
            const int ys[2] = {y0, y1};
            const float wx[2] = {1 - tx, tx};
            const float wy[2] = {1 - ty, ty};
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i)
                {
                    const uint8_t* p = img.pixel(xs[i], ys[j]);
                    const float w = wx[i] * wy[j];
                    // Each sample's colour is weighted by its own alpha before blending, so
                    // transparent neighbours add no colour; alpha itself is blended plainly.
                    const float a = p[3] / 255.0f;
                    acc[0] += p[0] * a * w;
                    acc[1] += p[1] * a * w;
                    acc[2] += p[2] * a * w;
                    acc[3] += p[3] * w;
                }
            uint8_t* o = &out[(static_cast<size_t>(y) * side + x) * 4];
            for (int c = 0; c < 4; ++c)
                o[c] = static_cast<uint8_t>(std::lround(std::min(255.0f, acc[c])));
        }
    }
    return out;
}

void multiply(const float m[16])
{
    gl::MultMatrixf(m);
}

void transform(const float m[16], const float v[4], float out[4])
{
    for (int r = 0; r < 4; ++r)
        out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
}
} // namespace

void IGPTextureSetHitTesting(bool enabled)
{
    g_hitTesting = enabled;
}

IGPTexture::IGPTexture(const char* data, int length, bool landscape, int format) : m_landscape(landscape)
{
    std::unique_ptr<platform::Image> img = imageFromBuffer(data, length);
    if (!img || img->empty()) return;
    m_width = static_cast<float>(img->width);
    m_height = static_cast<float>(img->height);
    // Doubles from 64 until both dimensions fit, so a 300 x 200 picture gets 512 and is stretched
    // rather than padded; m_width and m_height keep the real size for drawing.
    int side = 64;
    // The engine's loaders refuse pictures beyond their limit, so the side stays well below overflow.
    while (side < img->width || side < img->height)
        side *= 2;
    std::vector<uint8_t> pixels = stretchToSquare(*img, side);
    int bytes = 4;
    GLenum glFormat = GL_RGBA;
    GLenum type = GL_UNSIGNED_BYTE;
    std::vector<uint8_t> converted;
    const size_t count = static_cast<size_t>(side) * side;
    if (format == 2)
    {
        bytes = 3;
        glFormat = GL_RGB;
        converted.resize(count * 3);
        for (size_t i = 0; i < count; ++i)
            std::copy_n(&pixels[i * 4], 3, &converted[i * 3]);
    }
    else if (format == 3)
    {
        bytes = 2;
        type = GL_UNSIGNED_SHORT_5_5_5_1;
        converted.resize(count * 2);
        for (size_t i = 0; i < count; ++i)
        {
            const uint8_t* p = &pixels[i * 4];
            // Puts the top five bits of each colour at bits 11, 6 and 1 and sets bit 0 for any
            // non-zero alpha. {255, 128, 0, 1} packs to 31<<11 | 16<<6 | 1 = 64513, stored low
            // byte first.
            const uint16_t v = static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 3) << 6) |
                                                     ((p[2] >> 3) << 1) | (p[3] ? 1 : 0));
            converted[i * 2] = static_cast<uint8_t>(v);
            converted[i * 2 + 1] = static_cast<uint8_t>(v >> 8);
        }
    }
    GLuint name = 0;
    gl::GenTextures(1, &name);
    gl::BindTexture(GL_TEXTURE_2D, name);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Rows are read without padding, matching the tightly packed buffers. Any format other than 2
    // or 3 uploads the RGBA buffer unchanged.
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, glFormat, side, side, 0, glFormat, type,
                   converted.empty() ? pixels.data() : converted.data());
    m_textureName = name;
    m_side = side;
    m_byteSize = side * side * bytes;
    // Counted in bytes; the trace below shows the total in KiB.
    totalUsedMemory += m_byteSize;
    trace(2, "Loaded tex:%d\n", m_textureName);
    trace(2, "Total tex memory:%d\n", totalUsedMemory / 1024);
}

IGPTexture::~IGPTexture()
{
    // A picture that failed to decode never got a name or a byte size, so nothing is deleted or
    // subtracted.
    if (!m_textureName) return;
    GLuint name = m_textureName;
    gl::DeleteTextures(1, &name);
    totalUsedMemory -= m_byteSize;
    trace(2, "Released tex:%d\n", m_textureName);
    trace(2, "Total tex memory:%d\n", totalUsedMemory / 1024);
}

void IGPTexture::paint(float x, float y, float z, float scale, float angle, float alpha, float grey,
                       bool reflection, float stretch)
{
    if (!m_textureName) return;
    // stretch runs from 0 to 1 and morphs the cover toward the other orientation's shape. At 1 a
    // landscape cover is 161/255 as wide and 255/161 as tall, and a portrait cover the reverse. A
    // 255-wide landscape cover at stretch 0.5 is 208 wide.
    const float k = 255.0f / 161.0f;
    const float w = m_landscape ? lineal(stretch, 1, m_width, m_width * 161.0f / 255.0f)
                                : lineal(stretch, 1, m_width, m_width * k);
    const float h =
        m_landscape ? lineal(stretch, 1, m_height, m_height * k) : lineal(stretch, 1, m_height, m_height / k);
    // Keeps the quad's edge at yOff + h/2 fixed at m_height/2 for any stretch, so the cover grows
    // or shrinks away from the edge its reflection hangs from.
    const float yOff = (m_height - h) / 2;
    const GLfloat quad[16] = {-w / 2, yOff - h / 2, 0, 1, w / 2, yOff - h / 2, 0, 1,
                              -w / 2, yOff + h / 2, 0, 1, w / 2, yOff + h / 2, 0, 1};
    // The reflection reuses the quad's texture coordinates on vertices in the opposite order, so
    // the picture is flipped. It runs from 2 units inside the fixed edge out to yOff + h. It fades
    // from half-grey and opaque at that edge to transparent at the far end.
    const GLfloat mirror[16] = {-w / 2, yOff + h,         0, 1, w / 2, yOff + h,         0, 1,
                                -w / 2, yOff + h / 2 - 2, 0, 1, w / 2, yOff + h / 2 - 2, 0, 1};
    static const GLshort uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    const GLfloat colours[16] = {grey, grey, grey, alpha, grey, grey, grey, alpha,
                                 grey, grey, grey, alpha, grey, grey, grey, alpha};
    static const GLfloat mirrorColours[16] = {0,    0,    0,    0, 0,    0,    0,    0,
                                              0.5f, 0.5f, 0.5f, 1, 0.5f, 0.5f, 0.5f, 1};

    gl::MatrixMode(GL_MODELVIEW);
    gl::PushMatrix();
    // Vertices are turned about y first, then scaled, then moved, with the whole cover pushed 510
    // units along -z.
    IGPTranslate(x, y, z - 510);
    IGPScale(scale, scale, scale);
    IGPRotateY(angle);
    gl::EnableClientState(GL_VERTEX_ARRAY);
    gl::EnableClientState(GL_TEXTURE_COORD_ARRAY);
    gl::EnableClientState(GL_COLOR_ARRAY);
    gl::Enable(GL_TEXTURE_2D);
    gl::BindTexture(GL_TEXTURE_2D, m_textureName);
    gl::TexCoordPointer(2, GL_SHORT, 0, uv);
    gl::VertexPointer(4, GL_FLOAT, 0, quad);
    gl::ColorPointer(4, GL_FLOAT, 0, colours);
    gl::DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (reflection)
    {
        gl::VertexPointer(4, GL_FLOAT, 0, mirror);
        gl::ColorPointer(4, GL_FLOAT, 0, mirrorColours);
        gl::DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    gl::Disable(GL_TEXTURE_2D);
    gl::DisableClientState(GL_VERTEX_ARRAY);
    gl::DisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl::DisableClientState(GL_COLOR_ARRAY);
    // Must run before PopMatrix, because the box is projected with the model-view that still holds
    // this cover's transform.
    calcCollisionBox();
    gl::PopMatrix();
}

void IGPTexture::calcCollisionBox()
{
    float xMin, xMax, yMin, yMax;
    if (m_landscape)
    {
        // The hit box is a fixed 254 x 160 (landscape) or 160 x 254 (portrait) rectangle. It is
        // shifted along y by half the amount the picture's width exceeds 161 or 255.
        const int o = static_cast<int>((m_width - 161) / 2);
        xMin = -127, xMax = 127, yMin = static_cast<float>(o - 80), yMax = static_cast<float>(o + 80);
    }
    else
    {
        const int o = static_cast<int>((m_width - 255) / 2);
        xMin = -80, xMax = 80, yMin = static_cast<float>(o - 127), yMax = static_cast<float>(o + 127);
    }
    float modelView[16], projection[16];
    GLint viewport[4];
    gl::GetFloatv(GL_MODELVIEW_MATRIX, modelView);
    gl::GetFloatv(GL_PROJECTION_MATRIX, projection);
    gl::GetIntegerv(GL_VIEWPORT, viewport);
    const float xs[4] = {xMin, xMax, xMin, xMax};
    const float ys[4] = {yMin, yMin, yMax, yMax};
    for (int i = 0; i < 4; ++i)
    {
        float wx = 0, wy = 0, wz = 0;
        // When gluProject fails, the outputs keep their zeros and that corner lands at (0, 480).
        gluProject(xs[i], ys[i], 0, modelView, projection, viewport, &wx, &wy, &wz);
        // GL window y grows upward; 480 - wy measures it from the top of a 480-pixel-high screen
        // instead.
        m_corner[i] = {wx, 480 - wy, wz, 1};
    }
}

bool IGPTexture::pointInRect(float x, float y) const
{
    // Corners 0 to 3 run min/min, max/min, min/max, max/max, so triangles 0-1-2 and 1-2-3 cover
    // the whole box.
    if (!m_textureName || !g_hitTesting) return false;
    const Corner* c = m_corner;
    return pointInTriangle(x, y, c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y) ||
           pointInTriangle(x, y, c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y);
}

bool gluProject(float objX, float objY, float objZ, const float modelView[16], const float projection[16],
                const int viewport[4], float* winX, float* winY, float* winZ)
{
    const float in[4] = {objX, objY, objZ, 1};
    float eye[4], clip[4];
    // Matrices are column-major as GL keeps them: transform adds column c times component c.
    transform(modelView, in, eye);
    transform(projection, eye, clip);
    // A w of zero leaves the outputs unwritten and reports failure.
    if (clip[3] == 0) return false;
    const float nx = clip[0] / clip[3], ny = clip[1] / clip[3], nz = clip[2] / clip[3];
    *winX = viewport[0] + viewport[2] * (nx * 0.5f + 0.5f);
    *winY = viewport[1] + viewport[3] * (ny * 0.5f + 0.5f);
    *winZ = nz * 0.5f + 0.5f;
    return true;
}

float lineal(float t, float T, float a, float b)
{
    // t is clamped to 0..T, so the result stays between a and b. lineal(0.5, 1, 100, 200) is 150,
    // and any t past 1 gives 200.
    return a + (b - a) * std::clamp(t, 0.0f, T) / T;
}

float parabolic(float t, float T, float a, float b)
{
    if (t < 0) t = 0;
    // Eases out: b is reached at t = T with zero slope. At T/2 three quarters of the way is
    // covered, so parabolic(0.5, 1, 0, 100) is 75.
    if (t < T) return a + (b - a) * t * (2 * T - t) / (T * T);
    return b;
}

float blendDif(float a, float b)
{
    // A third of the difference, capped to ±100: (400 - 0) / 3 = 133 becomes 100.
    return std::clamp((a - b) / 3, -100.0f, 100.0f);
}

namespace
{
float area(float ax, float ay, float bx, float by, float cx, float cy)
{
    // Half the absolute cross product of AB and AC.
    return std::fabs((bx - ax) * (cy - ay) - (cx - ax) * (by - ay)) / 2;
}
} // namespace

bool pointInTriangle(float px, float py, float ax, float ay, float bx, float by, float cx, float cy)
{
    const float sum =
        area(px, py, ax, ay, bx, by) + area(px, py, bx, by, cx, cy) + area(px, py, ax, ay, cx, cy);
    // A point inside or on an edge makes three sub-triangles that add up to the whole; outside
    // they add up to more, and the tolerance is 0.1 square units. For (0,0), (10,0), (0,10), of
    // area 50, the edge point (5,5) gives 25 + 0 + 25 = 50 and counts as inside.
    return 10 * sum - 10 * area(ax, ay, bx, by, cx, cy) < 1;
}

void IGPFrustum(float l, float r, float b, float t, float n, float f)
{
    // The glFrustum perspective matrix in column-major order, multiplied onto the current matrix
    // rather than replacing it.
    const float m[16] = {2 * n / (r - l),
                         0,
                         0,
                         0,
                         0,
                         2 * n / (t - b),
                         0,
                         0,
                         (r + l) / (r - l),
                         (t + b) / (t - b),
                         -(f + n) / (f - n),
                         -1,
                         0,
                         0,
                         -2 * f * n / (f - n),
                         0};
    multiply(m);
}

void IGPOrtho(float l, float r, float b, float t, float n, float f)
{
    // The glOrtho matrix in column-major order, likewise multiplied on.
    const float m[16] = {2 / (r - l),
                         0,
                         0,
                         0,
                         0,
                         2 / (t - b),
                         0,
                         0,
                         0,
                         0,
                         -2 / (f - n),
                         0,
                         -(r + l) / (r - l),
                         -(t + b) / (t - b),
                         -(f + n) / (f - n),
                         1};
    multiply(m);
}

void IGPTranslate(float x, float y, float z)
{
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    multiply(m);
}

void IGPScale(float x, float y, float z)
{
    const float m[16] = {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1};
    multiply(m);
}

void IGPRotateY(float degrees)
{
    // Degrees to radians; the matrix is the one glRotatef(degrees, 0, 1, 0) builds.
    const float a = degrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    const float m[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
    multiply(m);
}
