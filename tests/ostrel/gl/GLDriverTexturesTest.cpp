// The OpenGL ES driver's textures on Mesa, with the engine GL view's own frame buffer as screen.
#include "GLDriverFixture.h"
#include "TestSupport.h"
#include "ostrel/video/CGLTexture.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/COpenGLESDriver.h"
#include "ostrel/video/GLCalls.h"
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

using namespace ostrel;
using namespace ostrel::video;

namespace
{
// The base fixture's driver, on the engine GL view's own frame buffer, is all these tests need.
class GLDriverTextures : public tessim_test::GLDriverFixture
{
protected:
};
} // namespace

TEST_F(GLDriverTextures, FilesBecomeGLTexturesAndTargetsReturnToTheViewsFrameBuffer)
{
    const std::string path = docs.file("t.png");
    // Writes an 8 x 4 red PNG into the fixture's documents directory with the external convert
    // command; the test stops if the command fails.
    ASSERT_EQ(std::system(("convert -size 8x4 xc:red " + path).c_str()), 0);
    gl::CCallRecorder calls;
    boost::intrusive_ptr<ITexture> t = driver->getTextureManager().getTexture(path.c_str());
    ASSERT_TRUE(t);
    EXPECT_NE(static_cast<CGLTexture*>(t.get())->TextureName, 0u);
    // Loading the file uploads its pixels with exactly one glTexImage2D.
    EXPECT_EQ(calls.count("glTexImage2D"), 1u);
    EXPECT_EQ(t->getColorFormat(), ECF_R8G8B8A8);

    // The view's frame buffer, remembered so the check below can show the driver returns to it.
    GLint viewFrameBuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &viewFrameBuffer);
    boost::intrusive_ptr<ITexture> target =
        driver->addRenderTargetTexture(core::dimension2d<s32>(32, 32), "rt", ECF_A8R8G8B8);
    ASSERT_TRUE(target);
    EXPECT_TRUE(driver->setRenderTarget(target, 0));
    EXPECT_EQ(driver->getCurrentRenderTargetSize(), core::dimension2d<s32>(32, 32));
    // A null target switches back to the screen: the view's frame buffer, the 320 x 480 size and a
    // full-screen viewport.
    EXPECT_TRUE(driver->setRenderTarget(nullptr, 0));
    GLint now = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &now);
    EXPECT_EQ(now, viewFrameBuffer);
    EXPECT_EQ(driver->getCurrentRenderTargetSize(), core::dimension2d<s32>(320, 480));
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 480);
}
