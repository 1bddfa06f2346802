/*
 * Checks that the null driver answers queries with constants and ignores its setters, while its
 * counters and its shader and texture registries still work. It also checks that an empty video
 * mode list returns zeros. Each test builds its own driver through makeDriver. PlainTexture fills
 * in the abstract parts of ITexture and counts calls to releaseDriverSpecificResources, so a test
 * can see when the driver forwards that call.
 */
#include "VideoTestDoubles.h"
#include "ostrel/video/CNullDriver.h"
#include "ostrel/video/CNullShader.h"
#include "ostrel/video/CNullShaderManager.h"
#include "ostrel/video/CVideoModeList.h"
#include "ostrel/video/ITexture.h"
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::video;

namespace
{
boost::intrusive_ptr<CNullDriver> makeDriver()
{
    // The false argument makes the pointer adopt the reference returned by the factory instead of
    // adding one, which is why the count reads 1 below.
    return boost::intrusive_ptr<CNullDriver>(static_cast<CNullDriver*>(createNullDriver(nullptr)), false);
}
} // namespace

TEST(NullDriver, AnswersEveryQueryWithItsFixedValue)
{
    boost::intrusive_ptr<CNullDriver> d = makeDriver();
    EXPECT_EQ(d->getReferenceCount(), 1);
    EXPECT_EQ(d->getName(), "NullDriver");
    EXPECT_EQ(d->getVendorInfo(), "Not available on this driver.");
    EXPECT_EQ(d->getDriverType(), 0u);
    EXPECT_EQ(d->getColorFormat(), ECF_R5G6B5);
    EXPECT_FALSE(d->queryFeature(EVDF_RENDER_TO_TARGET));
    EXPECT_FALSE(d->checkDriverReset());
    EXPECT_FALSE(d->setRenderTarget(boost::intrusive_ptr<ITexture>(), 0));
    EXPECT_FALSE(d->setClipPlane(0, core::plane3d<f32>(), true));
    EXPECT_EQ(d->getMaxLightCount(), 0u);
    EXPECT_EQ(d->getMaxUserClipPlanes(), 0u);
    EXPECT_EQ(d->getMaxDynamicLightCount(), 0u);
    EXPECT_EQ(d->getMaximalPrimitiveCount(), 0xFFFFFFFFu);
    EXPECT_EQ(d->createScreenShot(), nullptr);
    EXPECT_EQ(d->createBinding(), nullptr);
    EXPECT_FALSE(d->addRenderTargetTexture(core::dimension2d<s32>(8, 8), "rt", ECF_R8G8B8A8));
    EXPECT_FALSE(d->createTexture(nullptr, "t"));
    EXPECT_FALSE(d->createDeviceDependentNativeTextureFromFile(nullptr, "t", false));
    S3DVertexComponentArrays arrays;
    EXPECT_EQ(d->getProcessBuffer(0, 4, 1, EPBT_TEMPORARY, arrays, nullptr, true), 8u);
    EXPECT_TRUE(d->beginScene());
    EXPECT_TRUE(d->beginScene2D());
    EXPECT_TRUE(d->endScene2D());
    EXPECT_TRUE(d->swapBuffers(3));
    EXPECT_TRUE(d->endScene());
    // Every feature reads as enabled, although queryFeature above reports render-to-target as
    // unsupported.
    for (u32 f = 0; f < EVDF_COUNT; ++f)
        EXPECT_TRUE(d->isFeatureEnabled(static_cast<E_VIDEO_DRIVER_FEATURE>(f)));

    // The set values are dropped: the getters below still return the default colour, with r 0 and
    // a 1, and EOO_0 for both orientations.
    d->setAmbientLight(SColorf(1, 1, 1, 1));
    EXPECT_EQ(d->getAmbientLight().r, 0.f);
    EXPECT_EQ(d->getAmbientLight().a, 1.f);
    d->setOrientation3D(EOO_270);
    d->setOrthoOrientation(EOO_90);
    EXPECT_EQ(d->getOrientation3D(), EOO_0);
    EXPECT_EQ(d->getOrthoOrientation(), EOO_0);

    core::CMatrix4<f32> m;
    m.setTranslation(core::vector3d<f32>(1, 2, 3));
    d->setTransform(ETS_WORLD, m);
    // Every transform state stays identity, ETS_WORLD included, although a translation was set on
    // it.
    for (int s = 0; s < ETS_COUNT; ++s)
        EXPECT_TRUE(d->getTransform(static_cast<E_TRANSFORMATION_STATE>(s)).isIdentity());
}

TEST(NullDriver, RenderStateGettersReportTheNullValues)
{
    boost::intrusive_ptr<CNullDriver> d = makeDriver();
    // These setters have no effect; the getters below return the same fixed values whatever was
    // set.
    d->setBlendEnableImpl(true);
    d->setDepthMaskImpl(false);
    d->setStencilMaskImpl(1);
    EXPECT_FALSE(d->getBlendEnable());
    EXPECT_FALSE(d->getCullFaceEnable());
    EXPECT_FALSE(d->getDepthTestEnable());
    EXPECT_FALSE(d->getDitherEnable());
    EXPECT_FALSE(d->getScissorEnable());
    EXPECT_FALSE(d->getStencilTestEnable());
    EXPECT_TRUE(d->getDepthMask());
    EXPECT_EQ(d->getBlendColor().a, 0);
    EXPECT_EQ(d->getClearColor().a, 0);
    E_BLEND_FACTOR src, dst;
    d->getBlendFunc(src, dst);
    EXPECT_EQ(src, EBF_ONE);
    EXPECT_EQ(dst, EBF_ZERO);
    bool r = false, g = false, b = false, a = false;
    d->getColorMask(r, g, b, a);
    EXPECT_TRUE(r && g && b && a);
    EXPECT_EQ(d->getDepthFunc(), ECF_LESS);
    EXPECT_EQ(d->getStencilFunc(), ECF_ALWAYS);
    EXPECT_EQ(d->getClearDepth(), 0.f);
    f32 n = -1, f = -1;
    d->getDepthRange(n, f);
    EXPECT_EQ(n, 0.f);
    EXPECT_EQ(f, 1.f);
    d->getPolygonOffset(n, f);
    EXPECT_EQ(n, 0.f);
    EXPECT_EQ(f, 1.f);
    EXPECT_EQ(d->getLineWidth(), 1.f);
    EXPECT_EQ(d->getPointSize(), 1.f);
    EXPECT_EQ(d->getStencilFuncRef(), 0);
    EXPECT_EQ(d->getStencilFuncMask(), 255);
    EXPECT_EQ(d->getStencilMask(), 255);
    EXPECT_EQ(d->getClearStencil(), 0);

    // The scissor getter reports the viewport rectangle just set.
    d->setViewport(core::rect<s32>(10, 20, 30, 40));
    EXPECT_EQ(d->getScissor(), core::rect<s32>(10, 20, 30, 40));
}

TEST(NullDriver, CountersRunOnAcrossFrames)
{
    boost::intrusive_ptr<CNullDriver> d = makeDriver();
    for (u32 frame = 1; frame <= 2; ++frame)
    {
        d->beginScene();
        d->draw3DLine(core::vector3d<f32>(), core::vector3d<f32>(1, 0, 0), SColor(0xFFFFFFFFu));
        d->endScene();
        // The primitive count keeps growing across frames instead of restarting at beginScene: one
        // line after the first frame, two after the second.
        EXPECT_EQ(d->getFPSCounter().getPrimitive(), frame);
    }
    // Mapping hints do not matter: the null driver makes no links.
    boost::intrusive_ptr<const scene::IMeshBuffer> mb(
        new tessim_test::TestMeshBuffer(EPT_TRIANGLES, 6, scene::EHM_STATIC));
    d->drawMeshBuffer(mb);
    EXPECT_EQ(d->getFrameCounter(0), 4u);
    EXPECT_EQ(d->getHardwareBufferLinkCount(), 0u);
}

TEST(NullShaders, ManagerNamesAndReusesShaders)
{
    boost::intrusive_ptr<CNullDriver> d = makeDriver();
    // The cast relies on the null driver handing out a CNullShaderManager, which points back to
    // that driver through getDriver.
    CNullShaderManager* sm = static_cast<CNullShaderManager*>(d->getShaderManager());
    ASSERT_NE(sm, nullptr);
    EXPECT_EQ(sm->getDriver(), d.get());

    boost::intrusive_ptr<IShader> a = sm->createShader("a");
    // Asking again for a name returns the same shader object. Ids start at 0, and for these
    // shaders the hash value equals the id.
    EXPECT_EQ(sm->createShader("a"), a);
    EXPECT_EQ(a->getId(), 0);
    EXPECT_STREQ(a->getName(), "a");
    EXPECT_EQ(a->getHashValue(), 0u);
    boost::intrusive_ptr<IShader> b = sm->createShader("b");
    EXPECT_EQ(b->getId(), 1);
    EXPECT_EQ(b->getHashValue(), 1u);
    EXPECT_EQ(b->getShaderSize(), 0u);

    // An empty shader is a new object on every call, with no name and id 0, and size() does not
    // count it; size() still counts only a and b.
    boost::intrusive_ptr<IShader> e1 = sm->createEmptyShader("a");
    boost::intrusive_ptr<IShader> e2 = sm->createEmptyShader("a");
    EXPECT_NE(e1, e2);
    EXPECT_NE(e1, a);
    EXPECT_STREQ(e1->getName(), "");
    EXPECT_EQ(e1->getId(), 0);
    EXPECT_EQ(sm->size(), 2);
    // A null name yields no shader.
    EXPECT_FALSE(sm->createShader(nullptr));

    // Only the collection holds b once we let go: it leaves; a is still used and stays.
    b.reset();
    // removeAllShaders removes only the shaders that nothing else holds. 0xffff is what getId
    // returns for an unknown name.
    sm->removeAllShaders();
    EXPECT_EQ(sm->getId("a"), 0);
    EXPECT_EQ(sm->getId("b"), 0xffff);
    // The freed id is given out again.
    EXPECT_EQ(sm->createShader("c")->getId(), 1);
}

TEST(NullShaders, ParameterLookupByTypeAndStage)
{
    boost::intrusive_ptr<CNullShader> s(new CNullShader(3, "s", nullptr), false);
    // allocateParameters returns the stage 0 array, which the test fills in place.
    SShaderParameterDef* p = s->allocateParameters(ESS_STAGE_0, 3);
    p[0].Type = ESPT_TEXTURE;
    p[1].Type = ESPT_COLOR;
    p[2].Type = ESPT_TEXTURE;
    // The third argument picks the n-th parameter of that type within the stage. Texture 0 is
    // index 0 and texture 1 is index 2, because the colour at index 1 is skipped. A missing n,
    // type or stage gives 0xffff.
    EXPECT_EQ(s->getParameterID(ESPT_TEXTURE, ESS_STAGE_0, 0), 0);
    EXPECT_EQ(s->getParameterID(ESPT_TEXTURE, ESS_STAGE_0, 1), 2);
    EXPECT_EQ(s->getParameterID(ESPT_TEXTURE, ESS_STAGE_0, 3), 0xffff);
    EXPECT_EQ(s->getParameterID(ESPT_LIGHT, ESS_STAGE_0, 0), 0xffff);
    EXPECT_EQ(s->getParameterID(ESPT_TEXTURE, ESS_STAGE_1, 0), 0xffff);
}

TEST(VideoModeList, EmptyListAnswersSafely)
{
    CVideoModeList list;
    EXPECT_EQ(list.getVideoModeCount(), 0);
    // Negative and past-the-end indices return a zero size and depth instead of failing.
    for (s32 i : {0, -1, 5})
    {
        EXPECT_EQ(list.getVideoModeResolution(i), core::dimension2d<s32>(0, 0));
        EXPECT_EQ(list.getVideoModeDepth(i), 0);
    }
    EXPECT_EQ(list.getDesktopResolution(), core::dimension2d<s32>(0, 0));
    EXPECT_EQ(list.getDesktopDepth(), 0);
    list.addMode(core::dimension2d<s32>(320, 480), 16);
    EXPECT_EQ(list.getVideoModeCount(), 1);
    EXPECT_EQ(list.getVideoModeResolution(0), core::dimension2d<s32>(320, 480));
    EXPECT_EQ(list.getVideoModeDepth(0), 16);
    // After one mode has been added, index 1 is already out of range.
    EXPECT_EQ(list.getVideoModeDepth(1), 0);
}

namespace
{
// The least texture: a name, the sampler state and a count.
class PlainTexture : public ITexture
{
public:
    explicit PlainTexture(const char* name) : ITexture(name) {}
    void* lock(bool) override { return nullptr; }
    void unlock() override {}
    const core::dimension2d<s32>& getOriginalSize() const override { return Size; }
    const core::dimension2d<s32>& getSize() const override { return Size; }
    u32 getDriverType() const override { return 0; }
    ECOLOR_FORMAT getColorFormat() const override { return ECF_R8G8B8A8; }
    u32 getPitch() const override { return 0; }
    void regenerateMipMapLevels() override {}
    // Counting the calls lets the test see clearImplementationDependentData reach this texture.
    void releaseDriverSpecificResources() override { ++released; }
    core::dimension2d<s32> Size;
    int released = 0;
};
} // namespace

TEST(NullDriver, TexturesRegisterUnderTheirNamesAndCountThroughAttributes)
{
    boost::intrusive_ptr<CNullDriver> d = makeDriver();
    boost::intrusive_ptr<PlainTexture> t(new PlainTexture("sprites.tga"));
    EXPECT_EQ(t->getReferenceCount(), 1);
    // A new texture starts with flags 0xFF. setWrapS changes only its own part, so the flags set
    // just before it survive into 0x104.
    EXPECT_EQ(t->getFlags(), 0xFFu);
    t->setFlags(0x100);
    t->setWrapS(1);
    EXPECT_EQ(t->getFlags(), 0x104u);

    // Registration returns id 0, and the manager keeps its own reference, raising the count to 2.
    EXPECT_EQ(d->addTexture(t), 0);
    EXPECT_EQ(d->getTextureManager().getId("sprites.tga"), 0);
    EXPECT_EQ(t->getReferenceCount(), 2);
    d->clearImplementationDependentData();
    EXPECT_EQ(t->released, 1);

    // Attribute sets reach textures and the registry through the links every texture installs.
    const io::SAttributeVideoLinks* links = io::getAttributeVideoLinks();
    ASSERT_NE(links, nullptr);
    // The links find textures by name in the driver's texture manager. getTexture adds a
    // reference, dropTexture gives it back, and an unknown name gives null.
    EXPECT_STREQ(links->getTextureName(t.get()), "sprites.tga");
    ITexture* found = links->getTexture(d.get(), "sprites.tga");
    EXPECT_EQ(found, t.get());
    EXPECT_EQ(t->getReferenceCount(), 3);
    links->dropTexture(found);
    EXPECT_EQ(links->getTexture(d.get(), "missing.tga"), nullptr);
    // Removing id 0 with true succeeds, and the manager lets go of its reference, leaving t as the
    // only holder.
    EXPECT_TRUE(d->getTextureManager().remove(0, true));
    EXPECT_EQ(t->getReferenceCount(), 1);
}
