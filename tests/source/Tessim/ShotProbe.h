#pragma once
// Pixel probes of a frame captured from the headless screen.
#include "Common/Root.h"
#include "ostrel/video/CTextureManager.h"
#include "ostrel/video/IImage.h"
#include "ostrel/video/IVideoDriver.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tessim_test
{
// Captures the last frame shown into file (a PNG) and reads it back; the caller drops it.
inline ostrel::video::IImage* CaptureShot(platform::Platform& screen, const std::string& file)
{
    std::string error;
    EXPECT_TRUE(screen.captureFrame(file, &error)) << error;
    return Root::Get()->m_pVideoDriver->getTextureManager().createImageFromFile(file.c_str());
}

// The pixels of image in (x0, y0) to (x1, y1), ends excluded, for which is(pixel) holds.
inline int CountPixels(ostrel::video::IImage* image, int x0, int y0, int x1, int y1,
                       const std::function<bool(const ostrel::video::SColor&)>& is)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += is(image->getPixel(x, y));
    return n;
}

// The song list's back control in the bottom-right corner: the secondary button's blue-grey, or the white of
// its mark.
inline bool BackControlFace(const ostrel::video::SColor& p)
{
    const bool button =
        p.r >= 50 && p.r <= 125 && p.g >= 60 && p.g <= 135 && p.b >= 95 && p.b <= 175 && p.b >= p.r + 25;
    const bool mark = p.r > 215 && p.g > 215 && p.b > 215;
    return button || mark;
}

// How much of the song list's back tab, where a tap closes the list ((290, 450) to the screen's corner),
// shows the back control's face, in tenths.
inline int BackControlTenths(ostrel::video::IImage* shot)
{
    return CountPixels(shot, 290, 450, 320, 480, BackControlFace) * 10 / (30 * 30);
}
} // namespace tessim_test
