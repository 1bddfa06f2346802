// Reading GL's version and extension texts; the live half runs on Mesa.
#include "TestSupport.h"
#include "ostrel/video/CFixedGLExtensionHandler.h"
#include "platform/Platform.h"
#include <GLES/gl.h>
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::video;

TEST(ExtensionHandler, VersionTexts)
{
    const struct
    {
        const char* Text;
        f32 Value;
        u32 Number;
        bool Warns;
    } cases[] = {
        {"OpenGL ES-CM 1.1 Mesa 22.3.6", 1.1f, 102, false},
        {"OpenGL ES-CM 1.0", 1.0f, 100, true},
        {"2.0", 2.0f, 200, false},
        {"OpenGL ES 10.2", 0.2f, 2, true}, // one digit before the dot takes part
        {"no dot here", 0.f, 0, true},
        {"", 0.f, 0, true},
    };
    // Each case checks the float parser and the handler's version number, plus whether that number
    // draws the 1.1 warning.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Text);
        EXPECT_FLOAT_EQ(parseGLVersionText(c.Text), c.Value);
        // A new logger per case, so each case's warning is counted on its own.
        tessim_test::RecordingLogger log;
        CFixedGLExtensionHandler handler;
        handler.parseVersion(c.Text);
        EXPECT_EQ(handler.Version, c.Number);
        // Warnings come for exactly the cases whose number is below 102: 100, 2 and 0 warn, 102
        // and 200 do not.
        EXPECT_EQ(log.hasLevel(ELL_WARNING), c.Warns);
        EXPECT_EQ(log.contains("Warning : OpenGL|ES driver version is not 1.1 or better."), c.Warns);
    }
    // A lone number without a dot still parses, unlike "no dot here", which gives 0.
    EXPECT_FLOAT_EQ(parseGLVersionText("7"), 7.f);
}

TEST(ExtensionHandler, ExtensionTexts)
{
    // The length is the name's character count: 19 for GL_3DFX_multisample, 39 for the second
    // name.
    EXPECT_EQ(CFixedGLExtensionHandler::findExtension("GL_3DFX_multisample", 19), 0u);
    EXPECT_EQ(CFixedGLExtensionHandler::findExtension("GL_QCOM_performance_monitor_global_mode", 39), 356u);

    CFixedGLExtensionHandler handler;
    // A handler that has parsed no extensions reports no NPOT support.
    EXPECT_FALSE(handler.queryFeature(EVDF_TEXTURE_NPOT));
    handler.parseExtensions("GL_OES_texture_npot GL_IMG_texture_compression_pvrtc");
    EXPECT_TRUE(handler.hasExtension(EGLX_OES_texture_npot));
    EXPECT_TRUE(handler.hasExtension(EGLX_IMG_texture_compression_pvrtc));
    // NPOT support follows from the GL_OES_texture_npot name parsed above.
    EXPECT_TRUE(handler.queryFeature(EVDF_TEXTURE_NPOT));
    EXPECT_FALSE(handler.queryFeature(EVDF_FRAMEBUFFER_OBJECT));
    EXPECT_TRUE(handler.queryFeature(EVDF_MIP_MAP_AUTO_UPDATE));
    EXPECT_FALSE(handler.queryFeature(EVDF_STENCIL_BUFFER));

    CFixedGLExtensionHandler prefix;
    // Only whole names count: spaces around and between names are skipped, and GL_OES_point and
    // GL_OES_point_sprite_x, which differ from GL_OES_point_sprite, match nothing.
    prefix.parseExtensions("  GL_OES_point GL_OES_point_sprite_x  GL_UNKNOWN ");
    // Every feature word stays 0, so neither a prefix, a longer name nor an unknown name sets any
    // bit.
    for (u32 w = 0; w < CFixedGLExtensionHandler::FeatureWords; ++w)
        EXPECT_EQ(prefix.FeatureAvailable[w], 0u);
}

// Mesa's own strings, read from a live context.
TEST(GLExtensionHandler, MesaStrings)
{
    platform::PlatformOptions options;
    options.backend = platform::Backend::Headless;
    tessim_test::TempDir docs;
    options.documentsDir = docs.path();
    std::string error;
    // A headless platform gives a GL context without a window; the error text is printed if
    // creation fails.
    auto screen = platform::Platform::create(options, &error);
    ASSERT_TRUE(screen) << error;
    auto context = screen->createContext(1);
    ASSERT_TRUE(context && context->makeCurrent());
    CFixedGLExtensionHandler handler;
    EXPECT_TRUE(handler.initExtensions(true));
    // 102 is the number a 1.1 version text gives in VersionTexts.
    EXPECT_EQ(handler.Version, 102u) << glGetString(GL_VERSION);
    EXPECT_TRUE(handler.StencilBuffer);
    // Mesa's GLES 1 offers these (and GL_OES_point_sprite, GL_OES_texture_npot).
    EXPECT_TRUE(handler.hasExtension(EGLX_OES_framebuffer_object));
    EXPECT_TRUE(handler.hasExtension(EGLX_OES_point_sprite));
    EXPECT_TRUE(handler.queryFeature(EVDF_FRAMEBUFFER_OBJECT));
    EXPECT_TRUE(handler.queryFeature(EVDF_TEXTURE_NPOT));
    // Each bit set is a name that Mesa's text holds as a whole word.
    const std::string all =
        std::string(" ") + reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)) + " ";
    u32 bits = 0;
    for (u32 i = 0; i < EGLX_COUNT; ++i)
        if (handler.hasExtension(static_cast<E_GL_EXTENSION>(i)))
        {
            ++bits;
            EXPECT_NE(all.find(std::string(" ") + CFixedGLExtensionHandler::OpenGLFeatureStrings[i] + " "),
                      std::string::npos);
        }
    // More than five extensions must be recognised, so parsing of a real extension text is
    // exercised.
    EXPECT_GT(bits, 5u);
    // Unit changes reach GL only when the unit changes.
    handler.setActiveTexture(GL_TEXTURE0);
    // The unit changes from 0 to 1, so GL must report unit 1 afterwards.
    handler.setActiveTexture(GL_TEXTURE1);
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE1);
    // Back to unit 0 so the context is left as it started.
    handler.setActiveTexture(GL_TEXTURE0);
}
