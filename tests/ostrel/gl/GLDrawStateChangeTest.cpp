// Draws that change textures one after the other on Mesa's software renderer: each change makes the renderer keep
// a copy of its fragment state in the frame's memory, freed once the frame is drawn. Frames after the first must
// reuse that memory rather than have the system hand it out afresh (a page fault for every 4 KB of it), which
// cost several times the drawing itself.
#include "GLDriverFixture.h"
#include "ostrel/video/C2DDriver.h"
#include "ostrel/video/CImage.h"
#include <GLES/gl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace ostrel;
using namespace ostrel::video;

namespace
{
long minorFaults()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}
} // namespace

class GLDrawStateChange : public tessim_test::GLDriverFixture
{
};

TEST_F(GLDrawStateChange, FramesThatSwitchTexturesEveryDrawReuseTheirMemory)
{
    boost::intrusive_ptr<ITexture> sheets[2];
    for (int s = 0; s < 2; ++s)
    {
        CImage* image = new CImage(ECF_R8G8B8A8, core::dimension2d<s32>(16, 16));
        image->fill(SColor(255, 100 * s, 50, 200));
        sheets[s] = driver->getTextureManager().addTexture(s ? "sheet1" : "sheet0", image, false);
        image->drop();
        ASSERT_TRUE(sheets[s]);
    }
    C2DDriver* d2 = device->get2DDriver();
    const int draws = 200, warmFrames = 3, frames = 5;
    long before = 0;
    for (int f = 0; f < warmFrames + frames; ++f)
    {
        if (f == warmFrames) before = minorFaults();
        driver->beginScene();
        driver->beginScene2D();
        for (int i = 0; i < draws; ++i)
            d2->draw2DImage(sheets[i % 2], core::position2d<s32>((i * 7) % 300, (i * 13) % 460),
                            core::rect<s32>(0, 0, 16, 16));
        driver->endScene2D();
        driver->endScene();
        glFinish();
    }
    // Each switch keeps about 33 KB, 9 pages: without reuse some 1,800 faults a frame.
    EXPECT_LT((minorFaults() - before) / frames, 100) << "page faults per frame";
}
