/*
 * Tests the 2D drawing layer over a recording video driver. Recording2DDriver keeps every material
 * set on it and, for every rectangle draw, the destination, source, four corner colours and
 * whether a clip was given. The fixture makes a device, the recording driver and a C2DDriver over
 * it, and texture() makes blank RGBA textures. The tests check that materials are made on first
 * use and reused, and how positions, source rectangles and colours reach the driver.
 */
#include "TestSupport.h"
#include "TextureTestDoubles.h"
#include "ostrel/video/C2DDriver.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/CMaterial.h"
#include <gtest/gtest.h>
#include <vector>

using namespace ostrel;
using namespace ostrel::video;

namespace
{
// Records what the 2D driver hands to the video driver.
class Recording2DDriver : public tessim_test::SoftwareTextureDriver
{
public:
    explicit Recording2DDriver(IDevice* device) : SoftwareTextureDriver(device) {}
    void setMaterial(const boost::intrusive_ptr<CMaterial>& material) override
    {
        // Only the pointer is kept, so tests compare identity with the 2D driver's materials.
        materials.push_back(material.get());
    }
    void draw2DRectangle(const core::rect<s32>& d, const core::rect<s32>& s, const SColor* c,
                         const core::rect<s32>* clip) override
    {
        // Copies four colours, so c must point to four entries; of the clip, only whether one was
        // given is kept.
        SDraw draw = {d, s, {c[0], c[1], c[2], c[3]}, clip != nullptr};
        draws.push_back(draw);
    }
    struct SDraw
    {
        core::rect<s32> dest, source;
        SColor colours[4];
        bool clipped;
    };
    std::vector<CMaterial*> materials;
    std::vector<SDraw> draws;
};

class Driver2D : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SCreationParameters p;
        p.DriverKind = 0;
        device = createDeviceEx(p);
        ASSERT_NE(device, nullptr);
        driver = new Recording2DDriver(device);
        d2 = new C2DDriver(driver);
    }
    void TearDown() override
    {
        // Each pointer is checked because an ASSERT in SetUp can return before all of them exist.
        if (d2) d2->drop();
        if (driver) driver->drop();
        if (device) device->drop();
    }
    boost::intrusive_ptr<ITexture> texture(s32 w, s32 h)
    {
        CImage* image = new CImage(ECF_R8G8B8A8, core::dimension2d<s32>(w, h));
        boost::intrusive_ptr<ITexture> t = driver->createTexture(image, "img");
        // The fixture drops its own image reference once the texture has been created from it.
        image->drop();
        return t;
    }
    IDevice* device = nullptr;
    Recording2DDriver* driver = nullptr;
    C2DDriver* d2 = nullptr;
};
} // namespace

TEST_F(Driver2D, MaterialsAreMadeOnceAndChosenByWhatIsDrawn)
{
    // Materials are made lazily by the first draw.
    EXPECT_FALSE(d2->isInitialised());
    const SColor red(255, 255, 0, 0);
    d2->draw2DRectangle(red, core::rect<s32>(0, 0, 10, 10));
    ASSERT_TRUE(d2->isInitialised());
    CMaterial* rectangle = d2->getRectangleMaterial().get();
    boost::intrusive_ptr<ITexture> t = texture(64, 32);
    // The alpha flag picks the material: true gives the alpha image material and false the plain
    // image material, as the recorded order below shows.
    d2->draw2DImage(t, core::position2d<s32>(0, 0), core::rect<s32>(0, 0, 64, 32), nullptr, red, true);
    d2->draw2DImage(t, core::position2d<s32>(0, 0), core::rect<s32>(0, 0, 64, 32), nullptr, red, false);
    d2->draw2DRectangle(red, core::rect<s32>(0, 0, 10, 10));
    EXPECT_EQ(d2->getRectangleMaterial().get(), rectangle);
    // One setMaterial per draw; the rectangle material made first is reused by the later rectangle
    // draw.
    ASSERT_EQ(driver->materials.size(), 4u);
    EXPECT_EQ(driver->materials[0], rectangle);
    EXPECT_EQ(driver->materials[1], d2->getAlphaImageMaterial().get());
    EXPECT_EQ(driver->materials[2], d2->getImageMaterial().get());
    EXPECT_EQ(driver->materials[3], rectangle);
}

TEST_F(Driver2D, CornersPositionsAndSourceRectangles)
{
    const SColor c0(255, 1, 0, 0), c1(255, 2, 0, 0), c2(255, 3, 0, 0), c3(255, 4, 0, 0);
    const core::rect<s32> clip(0, 0, 5, 5);
    d2->draw2DRectangle(core::rect<s32>(1, 2, 3, 4), c0, c1, c2, c3, &clip);
    ASSERT_EQ(driver->draws.size(), 1u);
    // Driver corner order: (x0, y0), (x0, y1), (x1, y1), (x1, y0).
    EXPECT_EQ(driver->draws[0].colours[0], c0);
    EXPECT_EQ(driver->draws[0].colours[1], c1);
    // From the driver's corner order, the third and fourth colour arguments land at (x1, y0) and
    // (x1, y1).
    EXPECT_EQ(driver->draws[0].colours[2], c3);
    EXPECT_EQ(driver->draws[0].colours[3], c2);
    // A plain rectangle passes an empty source rectangle.
    EXPECT_EQ(driver->draws[0].source, core::rect<s32>(0, 0, 0, 0));
    EXPECT_TRUE(driver->draws[0].clipped);

    boost::intrusive_ptr<ITexture> t = texture(64, 32);
    // The static form reaches the device's own 2D driver; use the member with the same meaning.
    d2->draw2DImage(t, core::position2d<s32>(10, 20), core::rect<s32>(0, 0, 64, 32));
    // The destination is the position plus the source size: (10,20) + 64×32 gives (10,20,74,52).
    EXPECT_EQ(driver->draws[1].dest, core::rect<s32>(10, 20, 74, 52));
    EXPECT_EQ(driver->draws[1].source, core::rect<s32>(0, 0, 64, 32));
    // With no colour given, every corner is opaque white.
    EXPECT_EQ(driver->draws[1].colours[2], SColor(255, 255, 255, 255));

    // Right to left: a positive width at pos, the source handed on mirrored.
    d2->draw2DImage(t, core::position2d<s32>(5, 5), core::rect<s32>(40, 0, 8, 16));
    // The source runs from x 40 back to 8, a width of −32. The destination gets width 32 and
    // height 16 from (5,5), while the source is passed on unchanged.
    EXPECT_EQ(driver->draws[2].dest, core::rect<s32>(5, 5, 37, 21));
    EXPECT_EQ(driver->draws[2].source, core::rect<s32>(40, 0, 8, 16));

    d2->draw2DImage(t, core::rect<s32>(0, 0, 8, 8), core::rect<s32>(0, 0, 64, 32));
    // The rectangle-destination form also defaults its colours to white.
    EXPECT_EQ(driver->draws[3].colours[0], SColor(255, 255, 255, 255));
}
