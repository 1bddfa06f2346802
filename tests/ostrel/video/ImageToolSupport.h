#pragma once
// Shared by the image file tests: pictures made and decoded by ImageMagick, engine loading.
#include "TestSupport.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/IImageLoader.h"
#include <cstdlib>
#include <string>
#include <vector>

namespace image_tools
{
using namespace ostrel;

// Prefix for ImageMagick commands on pictures wider than its default policy allows (16K).
inline std::string widePolicy()
{
    return "MAGICK_CONFIGURE_PATH=" TESSIM_FIXTURES_DIR "/images/wide-policy ";
}

inline bool run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A picture with gradients in every channel and (optionally) varying alpha, as RGBA bytes.
inline std::vector<u8> pattern(s32 w, s32 h, bool alpha)
{
    std::vector<u8> px(size_t(w) * h * 4);
    for (s32 y = 0; y < h; ++y)
        for (s32 x = 0; x < w; ++x)
        {
            u8* p = &px[(size_t(y) * w + x) * 4];
            p[0] = u8(x * 255 / (w > 1 ? w - 1 : 1));
            p[1] = u8(y * 255 / (h > 1 ? h - 1 : 1));
            p[2] = u8((x * 7 + y * 13) & 0xFF);
            p[3] = alpha ? u8(255 - (x + y) * 255 / (w + h)) : 255;
        }
    return px;
}

// Writes RGBA bytes and lets ImageMagick turn them into `out` with the given options.
inline bool makeWithTool(const tessim_test::TempDir& dir, const std::vector<u8>& rgba, s32 w, s32 h,
                         const std::string& options, const std::string& out, const std::string& env = "")
{
    const std::string raw = dir.file("source.rgba");
    if (!tessim_test::writeAll(raw, rgba.data(), rgba.size())) return false;
    return run(env + "convert -size " + std::to_string(w) + "x" + std::to_string(h) +
               " -depth 8 rgba:" + raw + " " + options + " " + out);
}

// ImageMagick's own decoding of a file, as RGBA bytes, rows top first (ImageMagick keeps a
// TGA's rows in stored order and only notes the origin until told to orient).
inline std::vector<u8> decodeWithTool(const tessim_test::TempDir& dir, const std::string& file,
                                      const std::string& readOptions = "", const std::string& env = "")
{
    const std::string raw = dir.file("decoded.rgba");
    if (!run(env + "convert " + readOptions + " " + file + " -auto-orient -depth 8 rgba:" + raw)) return {};
    return tessim_test::readAll(raw);
}

inline video::IImage* loadFile(video::IImageLoader* loader, const std::string& path)
{
    io::IReadFile* file = io::createReadFile(path.c_str());
    if (!file) return nullptr;
    video::IImage* image = loader->loadImage(file);
    file->drop();
    return image;
}

// The 32-bit RGBA copy every texture keeps.
inline std::vector<u8> rgbaOf(video::IImage* image)
{
    video::CImage* copy = new video::CImage(video::ECF_R8G8B8A8, image);
    const u8* p = static_cast<const u8*>(copy->lock());
    std::vector<u8> out(p, p + copy->getImageDataSizeInBytes());
    copy->drop();
    return out;
}

// Largest channel difference; alpha is skipped when compareAlpha is false.
inline int maxDiff(const std::vector<u8>& a, const std::vector<u8>& b, bool compareAlpha = true)
{
    if (a.size() != b.size()) return 1000;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (!compareAlpha && i % 4 == 3) continue;
        const int d = std::abs(int(a[i]) - int(b[i]));
        worst = d > worst ? d : worst;
    }
    return worst;
}

inline double meanDiff(const std::vector<u8>& a, const std::vector<u8>& b)
{
    if (a.size() != b.size() || a.empty()) return 1000;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
}
} // namespace image_tools
