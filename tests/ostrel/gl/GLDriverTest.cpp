// The OpenGL ES driver on Mesa's software renderer (headless EGL): start state, render-state
// cache, draws checked by their pixels.
#include "TestSupport.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/os/OstrelGLView.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/CLight.h"
#include "ostrel/video/COpenGLESDriver.h"
#include "ostrel/video/GLCalls.h"
#include "platform/Platform.h"
#include <gtest/gtest.h>
#include <memory>

using namespace ostrel;
using namespace ostrel::video;

namespace
{
class GLDriver : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::PlatformOptions options;
        options.backend = platform::Backend::Headless;
        options.documentsDir = docs.path();
        std::string error;
        screen = platform::Platform::create(options, &error);
        ASSERT_TRUE(screen) << error;
        view.reset(new OstrelGLView);
        ASSERT_TRUE(view->initWithCoder(*screen));
        SCreationParameters params; // kind 1
        device = createDeviceEx(params);
        ASSERT_NE(device, nullptr);
        driver = static_cast<COpenGLESDriver*>(device->getVideoDriver());
        ASSERT_NE(driver, nullptr);
    }
    void TearDown() override
    {
        if (device)
            device->drop();
        view.reset();
        screen.reset();
    }

    // Colour of the pixel at (x, y), counted from the top left like the 2D mode.
    SColor pixel(s32 x, s32 y)
    {
        IImage* shot = driver->createScreenShot();
        EXPECT_NE(shot, nullptr);
        if (!shot)
            return SColor(0);
        const SColor c = shot->getPixel(x, y);
        shot->drop();
        return c;
    }

    // Clears to opaque black and enters 2D mode (pixel coordinates, origin top left).
    void begin2D()
    {
        driver->setClearColorImpl(SColor(255, 0, 0, 0));
        driver->clearBuffers(3);
        driver->beginScene();
        driver->beginScene2D();
    }

    tessim_test::TempDir docs;
    std::unique_ptr<platform::Platform> screen;
    std::unique_ptr<OstrelGLView> view;
    IDevice* device = nullptr;
    COpenGLESDriver* driver = nullptr;
    tessim_test::RecordingLogger log;
};

// Float positions and byte colours, as the 2D code hands them over.
struct SMesh
{
    struct SVertex
    {
        f32 X, Y, Z;
        SColor C;
        f32 NX, NY, NZ;
    };
    core::vector<SVertex> Vertices;
    S3DVertexComponentArrays Arrays;

    void add(f32 x, f32 y, SColor c, f32 z = 0.f) { Vertices.push_back({x, y, z, c, 0.f, 0.f, 1.f}); }
    const S3DVertexComponentArrays* arrays(bool colours = true, bool normals = false)
    {
        Arrays = S3DVertexComponentArrays();
        Arrays.Position.set(EVAT_FLOAT, &Vertices[0].X, sizeof(SVertex));
        if (colours)
            Arrays.Color.set(EVAT_UBYTE, &Vertices[0].C, sizeof(SVertex));
        if (normals)
            Arrays.Normal.set(EVAT_FLOAT, &Vertices[0].NX, sizeof(SVertex));
        return &Arrays;
    }
};

bool near(SColor c, u32 r, u32 g, u32 b, u32 tolerance = 12)
{
    const auto d = [](u32 a, u32 e) { return a > e ? a - e : e - a; };
    return d(c.getRed(), r) <= tolerance && d(c.getGreen(), g) <= tolerance && d(c.getBlue(), b) <= tolerance;
}

::testing::AssertionResult isColour(SColor c, u32 r, u32 g, u32 b, u32 tolerance = 12)
{
    if (near(c, r, g, b, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << c.getRed() << ", " << c.getGreen() << ", " << c.getBlue()
                                         << "), expected (" << r << ", " << g << ", " << b << ")";
}

const SColor Red(255, 255, 0, 0);
} // namespace

TEST_F(GLDriver, StartsWithTheStateItsCacheHolds)
{
    EXPECT_TRUE(log.contains("Driver informations:"));
    EXPECT_TRUE(log.contains("OpenGL|ES driver version is 1.1 or better."));
    EXPECT_EQ(driver->getDriverType(), 2u);
    EXPECT_EQ(driver->getName().find("OpenGL "), 0u);
    EXPECT_EQ(driver->getRenderMode(), 2u);

    // The cache's starting values, through the getters.
    EXPECT_EQ(driver->getDepthFunc(), ECF_LEQUAL);
    EXPECT_EQ(driver->getStencilFunc(), ECF_ALWAYS);
    EXPECT_EQ(driver->getStencilFuncRef(), 255);
    EXPECT_EQ(driver->getStencilFuncMask(), 0);
    EXPECT_EQ(driver->getStencilMask(), 255);
    EXPECT_TRUE(driver->getClearColor() == SColor(255, 0, 0, 0));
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
        GLenum Cap;
        bool On;
    } caps[] = {{GL_DEPTH_TEST, true},  {GL_BLEND, false},      {GL_CULL_FACE, false},  {GL_DITHER, false},
                {GL_SCISSOR_TEST, false}, {GL_LIGHTING, false}, {GL_LIGHT0, false},     {GL_FOG, false},
                {GL_ALPHA_TEST, false}, {GL_CLIP_PLANE0, false}, {GL_TEXTURE_2D, false}, {GL_VERTEX_ARRAY, true},
                {GL_NORMAL_ARRAY, false}, {GL_COLOR_ARRAY, false}, {GL_POLYGON_OFFSET_FILL, false},
                {GL_NORMALIZE, false},  {GL_COLOR_MATERIAL, false}};
    for (const auto& c : caps)
        EXPECT_EQ(glIsEnabled(c.Cap) == GL_TRUE, c.On) << std::hex << c.Cap;
    const struct
    {
        GLenum Name;
        GLint Value;
    } ints[] = {{GL_DEPTH_FUNC, GL_LEQUAL},       {GL_BLEND_SRC, GL_ONE},
                {GL_BLEND_DST, GL_ZERO},          {GL_CULL_FACE_MODE, GL_BACK},
                {GL_FRONT_FACE, GL_CCW},          {GL_SHADE_MODEL, GL_SMOOTH},
                {GL_UNPACK_ALIGNMENT, 1},         {GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST},
                {GL_MATRIX_MODE, GL_MODELVIEW},   {GL_ARRAY_BUFFER_BINDING, 0},
                {GL_ELEMENT_ARRAY_BUFFER_BINDING, 0}};
    for (const auto& i : ints)
    {
        GLint v = -1;
        glGetIntegerv(i.Name, &v);
        EXPECT_EQ(v, i.Value) << std::hex << i.Name;
    }
    GLint env = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    EXPECT_EQ(env, GL_MODULATE);
    GLboolean mask[4] = {0, 0, 0, 0}, depthMask = GL_FALSE;
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
    EXPECT_TRUE(depthMask);
    GLfloat f[4] = {-1, -1, -1, -1};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, f);
    EXPECT_EQ(f[0], 0.f);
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
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, f);
    EXPECT_EQ(f[0], 0.f);
    EXPECT_EQ(f[3], 0.f);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 480);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLDriver, StateCacheCallsGLOncePerChange)
{
    gl::CCallRecorder calls;
    // Each setter twice with a new value, once with the cached one: one GL call in all.
    const struct
    {
        const char* Call;
        void (*Set)(COpenGLESDriver*, int);
    } setters[] = {
        {"glEnable", [](COpenGLESDriver* d, int k) { d->setBlendEnableImpl(k != 2); }},
        {"glBlendFunc", [](COpenGLESDriver* d, int k) {
             d->setBlendFuncImpl(k == 2 ? EBF_ONE : EBF_SRC_ALPHA, k == 2 ? EBF_ZERO : EBF_ONE_MINUS_SRC_ALPHA);
         }},
        {"glColorMask", [](COpenGLESDriver* d, int k) { d->setColorMaskImpl(true, k == 2, true, true); }},
        {"glClearColor", [](COpenGLESDriver* d, int k) { d->setClearColorImpl(k == 2 ? SColor(255, 0, 0, 0) : Red); }},
        {"glCullFace", [](COpenGLESDriver* d, int k) { d->setCullFaceImpl(k == 2 ? EFS_BACK : EFS_FRONT); }},
        {"glFrontFace", [](COpenGLESDriver* d, int k) { d->setFrontFaceImpl(k == 2 ? EFW_CCW : EFW_CW); }},
        {"glDepthFunc", [](COpenGLESDriver* d, int k) { d->setDepthFuncImpl(k == 2 ? ECF_LEQUAL : ECF_LESS); }},
        {"glDepthMask", [](COpenGLESDriver* d, int k) { d->setDepthMaskImpl(k == 2); }},
        {"glClearDepthf", [](COpenGLESDriver* d, int k) { d->setClearDepthImpl(k == 2 ? 1.f : 0.5f); }},
        {"glDepthRangef", [](COpenGLESDriver* d, int k) { d->setDepthRangeImpl(0.f, k == 2 ? 1.f : 0.5f); }},
        {"glLineWidth", [](COpenGLESDriver* d, int k) { d->setLineWidthImpl(k == 2 ? 1.f : 3.f); }},
        {"glPointSize", [](COpenGLESDriver* d, int k) { d->setPointSizeImpl(k == 2 ? 1.f : 4.f); }},
        {"glPolygonOffset", [](COpenGLESDriver* d, int k) { d->setPolygonOffsetImpl(k == 2 ? 0.f : 1.f, 1.f); }},
        {"glSampleCoverage", [](COpenGLESDriver* d, int k) { d->setSampleCoverageValueImpl(k == 2 ? 1.f : .5f); }},
        {"glScissor", [](COpenGLESDriver* d, int k) { d->setScissorImpl(k == 2 ? core::rect<s32>(0, 0, 0, 0) : core::rect<s32>(0, 0, 9, 9)); }},
        {"glStencilMask", [](COpenGLESDriver* d, int k) { d->setStencilMaskImpl(k == 2 ? 255 : 15); }},
        {"glClearStencil", [](COpenGLESDriver* d, int k) { d->setClearStencilImpl(k == 2 ? 0 : 3); }},
    };
    for (const auto& s : setters)
    {
        calls.reset();
        s.Set(driver, 2); // the cached value: nothing
        EXPECT_EQ(calls.total(), 0u) << s.Call;
        s.Set(driver, 1);
        s.Set(driver, 1);
        EXPECT_EQ(calls.total(), 1u) << s.Call;
        EXPECT_EQ(calls.count(s.Call), 1u) << s.Call;
        s.Set(driver, 2); // back, so GL and cache agree with the start
    }

    // Cached-only states and the stencil setters never reach GL; the stencil ones not even the cache.
    calls.reset();
    driver->setPolygonModeFrontImpl(EPM_LINE);
    driver->setBlendEquationImpl(EBE_SUBTRACT);
    driver->setStencilFuncImpl(ECF_NEVER);
    driver->setStencilFuncRefImpl(1);
    EXPECT_EQ(calls.total(), 0u);
    EXPECT_EQ(driver->getPolygonModeFront(), EPM_LINE);
    EXPECT_EQ(driver->getStencilFunc(), ECF_ALWAYS);
    EXPECT_EQ(driver->getStencilFuncRef(), 255);

    // The whole-record form: a red clear colour reaches GL as (1, 0, 0, 1); word 0's top bits stay.
    detail::driver::SRenderState state;
    state.Flags = 0xffffffffu;
    driver->getRenderState(state);
    EXPECT_EQ(state.Flags & 0xffc00000u, 0xffc00000u);
    EXPECT_EQ(state.Flags & 0x003fffffu, 0x000f00ffu); // all colour writes, stencil mask 255
    state.ClearColor = Red.toR8G8B8A8Word();
    calls.reset();
    driver->setRenderState(state);
    EXPECT_EQ(calls.total(), 1u);
    GLfloat f[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, f);
    EXPECT_EQ(f[0], 1.f);
    EXPECT_EQ(f[1], 0.f);
    EXPECT_EQ(f[3], 1.f);
    EXPECT_TRUE(driver->getClearColor() == Red);
}

TEST_F(GLDriver, ClearsViewportScissorAndScreenShot)
{
    // Depth cleared while depth writes are off; they stay off.
    driver->setDepthMaskImpl(false);
    driver->clearBuffers(2);
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_FALSE(depthMask);
    driver->setDepthMaskImpl(true);

    // A viewport larger than the screen is stored clipped; an empty one reaches no GL call.
    driver->setViewport(core::rect<s32>(-10, -10, 1000, 1000));
    EXPECT_TRUE(driver->getViewPort() == core::rect<s32>(0, 0, 320, 480));
    {
        gl::CCallRecorder calls;
        driver->setViewport(core::rect<s32>(50, 50, 50, 80));
        EXPECT_EQ(calls.count("glViewport"), 0u);
        EXPECT_TRUE(driver->getViewPort() == core::rect<s32>(50, 50, 50, 80));
    }
    driver->setViewport(core::rect<s32>(0, 0, 320, 480));

    s32 x, y, w, h;
    driver->fixUpScissor(core::rect<s32>(10, 20, 110, 70), x, y, w, h);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 410);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);

    // The screen shot has the top row first: a scissored clear of the top band shows there.
    driver->setClearColorImpl(SColor(255, 0, 0, 255));
    driver->clearBuffers(1);
    driver->setScissorEnableImpl(true);
    driver->setScissorImpl(core::rect<s32>(0, 0, 320, 10));
    driver->setClearColorImpl(SColor(255, 0, 255, 0));
    driver->clearBuffers(1);
    driver->setScissorEnableImpl(false);
    IImage* shot = driver->createScreenShot();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->getDimension().Width, 320);
    EXPECT_TRUE(isColour(shot->getPixel(5, 5), 0, 255, 0, 0));
    EXPECT_TRUE(isColour(shot->getPixel(5, 9), 0, 255, 0, 0));
    EXPECT_TRUE(isColour(shot->getPixel(5, 10), 0, 0, 255, 0));
    EXPECT_TRUE(isColour(shot->getPixel(5, 479), 0, 0, 255, 0));
    shot->drop();
}
