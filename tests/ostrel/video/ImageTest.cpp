// Software images: pixel access, conversions, blits and scaling.
#include "ostrel/video/BlockDecoding.h"
#include "ostrel/video/CColorConverter.h"
#include "ostrel/video/CCompressedImage.h"
#include "ostrel/video/CImage.h"
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace ostrel;
using namespace ostrel::video;
using core::dimension2d;
using core::position2d;
using core::rect;

namespace
{
// Owns one CImage reference, dropped at scope end. bytes() hands out the locked pixel memory so
// tests can write stored bytes directly.
struct Img
{
    CImage* p;
    Img(ECOLOR_FORMAT f, s32 w, s32 h) : p(new CImage(f, dimension2d<s32>(w, h))) {}
    explicit Img(CImage* i) : p(i) {}
    ~Img() { p->drop(); }
    CImage* operator->() { return p; }
    u8* bytes() { return static_cast<u8*>(p->lock()); }
};

// Little-endian store, low byte first, matching the in-memory layout these tests expect for 16-bit
// pixels: 0xFC00 becomes bytes 00 FC.
void put16(u8* p, u16 v)
{
    p[0] = u8(v);
    p[1] = u8(v >> 8);
}
// The inverse of put16.
u16 get16(const u8* p)
{
    return u16(p[0] | (p[1] << 8));
}
} // namespace

TEST(SColorTest, ByteOrderAndNumber)
{
    SColor c(0x80, 0x11, 0x22, 0x33);
    // In memory the bytes are R, G, B, A, so a block of SColor values is already R8G8B8A8 data.
    u8 mem[4];
    std::memcpy(mem, &c, 4);
    EXPECT_EQ(mem[0], 0x11);
    EXPECT_EQ(mem[1], 0x22);
    EXPECT_EQ(mem[2], 0x33);
    EXPECT_EQ(mem[3], 0x80);
    EXPECT_EQ(c.toA8R8G8B8(), 0x80112233u);
    EXPECT_EQ(SColor(0x80112233u), c);
    // The word form round-trips back to the same colour.
    EXPECT_EQ(SColor::fromR8G8B8A8Word(c.toR8G8B8A8Word()), c);
    // Float colours: x 255 toward zero, low 8 bits kept, negatives 0.
    EXPECT_EQ(SColorf(1.5f, 0.5f, -0.5f, 1.0f).toSColor(), SColor(255, 126, 127, 0));
    // In the check above, 1.5 * 255 = 382.5 truncates to 382, whose low byte is 126; 0.5 gives 127
    // and -0.5 gives 0. An SColorf built from an SColor scales each byte by 1/255, so 255 maps to
    // exactly 1.0.
    const SColorf f(SColor(255, 255, 0, 51));
    EXPECT_FLOAT_EQ(f.r, 1.0f);
    EXPECT_FLOAT_EQ(f.b, 51 * (1.0f / 255.0f));
}

TEST(ImageTest, PixelAccessByFormat)
{
    // Each case stores raw bytes at pixel (2, 1) and expects this colour back. A1R5G5B5 widens 5
    // bits by replication, (v << 3) | (v >> 2), so 31 gives 255. R5G6B5 only shifts, so 31 gives
    // 248 and 63 gives 252. The 16-bit bytes are little-endian: {0x21, 0x84} is 0x8421, with one
    // in each field.
    struct Case
    {
        ECOLOR_FORMAT format;
        std::vector<u8> stored;
        SColor expected;
    } cases[] = {
        {ECF_A1R5G5B5, {0x00, 0x80}, SColor(255, 0, 0, 0)},
        {ECF_A1R5G5B5, {0xFF, 0x7F}, SColor(0, 255, 255, 255)},
        {ECF_A1R5G5B5, {0x21, 0x84}, SColor(255, 8, 8, 8)}, // 1 in every field: (1 << 3) | (1 >> 2)
        {ECF_R5G6B5, {0xFF, 0xFF}, SColor(255, 248, 252, 248)},
        {ECF_R5G6B5, {0x1F, 0x00}, SColor(255, 0, 0, 248)},
        {ECF_R8G8B8, {1, 2, 3}, SColor(255, 1, 2, 3)},
        {ECF_A8R8G8B8, {3, 2, 1, 9}, SColor(9, 1, 2, 3)},
        {ECF_R8G8B8A8, {1, 2, 3, 9}, SColor(9, 1, 2, 3)},
        {ECF_A8, {77}, SColor(77, 0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        Img img(c.format, 3, 2);
        // Rows have no padding here. For R8G8B8 at width 3 the pitch is 9, so pixel (2, 1) starts
        // at byte 9 + 2 * 3 = 15.
        u8* px = img.bytes() + img->getPitch() + img->getBytesPerPixel() * 2; // (2, 1)
        std::memcpy(px, c.stored.data(), c.stored.size());
        EXPECT_EQ(img->getPixel(2, 1), c.expected) << "format " << c.format;
        // x = 3 equals the width, so the pixel is outside and reads as zero, as does a negative x.
        EXPECT_EQ(img->getPixel(3, 1), SColor(0, 0, 0, 0));
        EXPECT_EQ(img->getPixel(-1, 0), SColor(0, 0, 0, 0));
        // setPixel of what getPixel gave writes the stored bytes back (the widening is exact).
        std::memset(px, 0, c.stored.size());
        // Narrowing reverses the widening: 255 >> 3 and 248 >> 3 are both 31, so the original
        // bytes come back.
        img->setPixel(2, 1, c.expected);
        EXPECT_EQ(std::vector<u8>(px, px + c.stored.size()), c.stored) << "format " << c.format;
        img->setPixel(5, 5, SColor(255, 255, 255, 255)); // outside: nothing
    }
}

TEST(ImageTest, MasksAndLayout)
{
    Img a(ECF_A1R5G5B5, 5, 3), b(ECF_R8G8B8A8, 5, 3), c(ECF_R8G8B8, 5, 3);
    // The masks apply to the pixel read as one integer. A1R5G5B5 has red in bits 10-14 and alpha
    // in bit 15; R8G8B8A8 has red in the top byte and alpha in the lowest.
    EXPECT_EQ(a->getRedMask(), 0x7C00u);
    EXPECT_EQ(a->getAlphaMask(), 0x8000u);
    EXPECT_EQ(b->getRedMask(), 0xFF000000u);
    EXPECT_EQ(b->getAlphaMask(), 0xFFu);
    // Width 5 times 3 bytes with no row padding; 3 rows make 45 bytes and 15 pixels.
    EXPECT_EQ(c->getPitch(), 15);
    EXPECT_EQ(c->getImageDataSizeInBytes(), 45);
    EXPECT_EQ(c->getImageDataSizeInPixels(), 15);
}

TEST(ColorConverterTest, ViaFormatTable)
{
    // A1R5G5B5 0xFFFF becomes R5G6B5 0xFFDF, because green 11111 becomes 111110. From 8 bits, each
    // field keeps its top bits: R 255, G 128, B 7 give 0xFE00 in A1R5G5B5 (1 11111 10000 00000)
    // and 0xFC00 in R5G6B5. A8R8G8B8 bytes are B, G, R, A; alpha 0x80 sets bit 15 and 0x7F clears
    // it. A8 becomes white with that alpha.
    struct Case
    {
        ECOLOR_FORMAT from;
        std::vector<u8> in;
        ECOLOR_FORMAT to;
        std::vector<u8> out;
    } cases[] = {
        // 16 <-> 16
        {ECF_A1R5G5B5, {0xFF, 0xFF}, ECF_R5G6B5, {0xDF, 0xFF}}, // green's new low bit is 0
        {ECF_R5G6B5, {0xFF, 0xFF}, ECF_A1R5G5B5, {0xFF, 0xFF}},
        {ECF_R5G6B5, {0x00, 0x00}, ECF_A1R5G5B5, {0x00, 0x80}}, // alpha bit always set
        // 16 -> 24 / 32
        {ECF_A1R5G5B5, {0xFF, 0x7F}, ECF_R8G8B8, {248, 248, 248}},
        {ECF_A1R5G5B5, {0xFF, 0x7F}, ECF_A8R8G8B8, {255, 255, 255, 0}},
        {ECF_A1R5G5B5, {0x00, 0xFC}, ECF_R8G8B8A8, {255, 0, 0, 255}},
        {ECF_R5G6B5, {0xFF, 0xFF}, ECF_R8G8B8, {248, 252, 248}},
        {ECF_R5G6B5, {0xE0, 0x07}, ECF_A8R8G8B8, {0, 252, 0, 255}},
        {ECF_R5G6B5, {0x00, 0xF8}, ECF_R8G8B8A8, {248, 0, 0, 255}},
        // 24 / 32 -> 16
        {ECF_R8G8B8, {255, 128, 7}, ECF_A1R5G5B5, {0x00, 0xFE}},
        {ECF_R8G8B8, {255, 128, 7}, ECF_R5G6B5, {0x00, 0xFC}},
        {ECF_A8R8G8B8, {7, 128, 255, 0x80}, ECF_A1R5G5B5, {0x00, 0xFE}},
        {ECF_A8R8G8B8, {7, 128, 255, 0x7F}, ECF_A1R5G5B5, {0x00, 0x7E}},
        {ECF_R8G8B8A8, {255, 128, 7, 0xFF}, ECF_R5G6B5, {0x00, 0xFC}},
        {ECF_R8G8B8A8, {255, 128, 7, 0x00}, ECF_A1R5G5B5, {0x00, 0x7E}},
        // 24 / 32 among themselves
        {ECF_R8G8B8, {1, 2, 3}, ECF_A8R8G8B8, {3, 2, 1, 255}},
        {ECF_R8G8B8, {1, 2, 3}, ECF_R8G8B8A8, {1, 2, 3, 255}},
        {ECF_A8R8G8B8, {3, 2, 1, 9}, ECF_R8G8B8, {1, 2, 3}},
        {ECF_A8R8G8B8, {3, 2, 1, 9}, ECF_R8G8B8A8, {1, 2, 3, 9}},
        {ECF_R8G8B8A8, {1, 2, 3, 9}, ECF_A8R8G8B8, {3, 2, 1, 9}},
        {ECF_R8G8B8A8, {1, 2, 3, 9}, ECF_R8G8B8, {1, 2, 3}},
        {ECF_A8, {77}, ECF_R8G8B8A8, {255, 255, 255, 77}},
    };
    for (const Case& c : cases)
    {
        // Prefilled with 0xEE, so any byte the converter fails to write shows up as a mismatch.
        std::vector<u8> out(c.out.size(), 0xEE);
        EXPECT_TRUE(CColorConverter::convert_viaFormat(c.in.data(), c.from, 1, out.data(), c.to));
        EXPECT_EQ(out, c.out) << c.from << " -> " << c.to;
    }
    u8 in[4] = {1, 2, 3, 4}, out[4] = {9, 9, 9, 9};
    // Pairs with no conversion return false: A8 to R5G6B5, and a compressed source.
    EXPECT_FALSE(CColorConverter::convert_viaFormat(in, ECF_A8, 1, out, ECF_R5G6B5));
    EXPECT_FALSE(CColorConverter::convert_viaFormat(in, ECF_DXT1, 1, out, ECF_R8G8B8A8));
    // A refused conversion leaves the output untouched.
    EXPECT_EQ(out[0], 9);
}

TEST(ColorConverterTest, RowConvertersFlipAndSwap)
{
    const u8 bgr[] = {1, 2, 3, 4, 5, 6}; // two rows of one pixel
    u8 out[8];
    // With both trailing flags set, rows come out in reverse order, each pixel's first and third
    // bytes swap, and alpha 255 is added: {1,2,3},{4,5,6} become {6,5,4,255},{3,2,1,255}.
    CColorConverter::convert_R8G8B8toR8G8B8A8(bgr, out, 1, 2, 0, true, true);
    const u8 expected[] = {6, 5, 4, 255, 3, 2, 1, 255};
    EXPECT_EQ(0, std::memcmp(out, expected, 8));

    const u8 words[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Memory order B, G, R, A becomes R, G, B, A: {1,2,3,4} gives {3,2,1,4}.
    CColorConverter::convert_A8R8G8B8toR8G8B8A8(words, out, 2, 1, 0, false);
    const u8 rgba[] = {3, 2, 1, 4, 7, 6, 5, 8};
    EXPECT_EQ(0, std::memcmp(out, rgba, 8));

    const u8 rows16[] = {1, 2, 3, 4, 5, 6}; // rows of one pixel with a 3-byte gap rounded to 2
    u8 out16[4];
    // The row gap of 3 is taken as 2 bytes, so row 1 starts at byte 2 + 2 = 4 and yields {5, 6}.
    CColorConverter::convert16BitTo16Bit(rows16, out16, 1, 2, 3, false);
    const u8 expected16[] = {1, 2, 5, 6};
    EXPECT_EQ(0, std::memcmp(out16, expected16, 4));
}

TEST(ImageTest, ConvertingConstructorFillsRGBAFromEveryPixelFormat)
{
    struct Case
    {
        ECOLOR_FORMAT format;
        std::vector<u8> pixel;
        std::vector<u8> rgba;
    } cases[] = {
        {ECF_A8R8G8B8, {3, 2, 1, 9}, {1, 2, 3, 9}},    {ECF_A1R5G5B5, {0xFF, 0xFF}, {255, 255, 255, 255}},
        {ECF_R8G8B8, {10, 20, 30}, {10, 20, 30, 255}}, {ECF_R5G6B5, {0xFF, 0xFF}, {248, 252, 248, 255}},
        {ECF_A8, {40}, {255, 255, 255, 40}},           {ECF_R8G8B8A8, {1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        Img src(c.format, 3, 3); // odd sizes: no row happens to line up
        for (s32 i = 0; i < 9; ++i)
            std::memcpy(src.bytes() + i * c.pixel.size(), c.pixel.data(), c.pixel.size());
        // The converting constructor takes the source's size and rewrites every pixel in the
        // target format.
        Img dst(new CImage(ECF_R8G8B8A8, src.p));
        ASSERT_EQ(dst->getDimension(), dimension2d<s32>(3, 3));
        for (s32 i = 0; i < 9; ++i)
            EXPECT_EQ(std::vector<u8>(dst.bytes() + 4 * i, dst.bytes() + 4 * i + 4), c.rgba)
                << "format " << c.format;
    }
    // A null source gives a 0 x 0 image whose lock() returns null.
    Img empty(new CImage(ECF_R8G8B8A8, static_cast<IImage*>(nullptr)));
    EXPECT_EQ(empty->getDimension(), dimension2d<s32>(0, 0));
    EXPECT_EQ(empty->lock(), nullptr);
}

TEST(ImageTest, BlitTextureCopy16To32And32To16)
{
    Img src(ECF_A8R8G8B8, 2, 1);
    const u8 px[] = {0x00, 0x00, 0xFF, 0x80, 0xFF, 0xFF, 0xFF, 0x7F}; // red at alpha 128, white at 127
    std::memcpy(src.bytes(), px, 8);
    Img dst(ECF_A1R5G5B5, 2, 1);
    src->copyTo(dst.p);
    // f = 129: 255 * 129 / 256 = 128 -> 5 bits 16; alpha >= 128 sets bit 15.
    EXPECT_EQ(get16(dst.bytes()), 0x8000 | (16 << 10));
    // f = 127: 255 * 127 / 256 = 126 -> 15 in every field, no alpha bit.
    EXPECT_EQ(get16(dst.bytes() + 2), (15 << 10) | (15 << 5) | 15);

    Img src16(ECF_A1R5G5B5, 1, 1);
    // Alpha bit set and full red: red 31 widens to 255, so the 32-bit target reads as opaque red.
    put16(src16.bytes(), 0xFC00);
    Img dst32(ECF_A8R8G8B8, 1, 1);
    src16->copyTo(dst32.p);
    EXPECT_EQ(dst32->getPixel(0, 0), SColor(255, 255, 0, 0));
    Img dst24(ECF_A1R5G5B5, 1, 1);
    Img src24(ECF_R8G8B8, 1, 1);
    // R8G8B8 byte 0 is red; at 16 bits that is full red with the alpha bit set, 0xFC00.
    src24.bytes()[0] = 255;
    src24->copyTo(dst24.p);
    EXPECT_EQ(get16(dst24.bytes()), 0xFC00);
}

TEST(ImageTest, BlitClipsToTargetAndSource)
{
    Img src(ECF_R8G8B8A8, 4, 4);
    // Source pixel (x, y) has red x and green y, so every copied pixel shows where it came from.
    for (s32 y = 0; y < 4; ++y)
        for (s32 x = 0; x < 4; ++x)
            src->setPixel(x, y, SColor(255, u32(x), u32(y), 0));
    // Negative position: only the part inside the target, from the matching source offset.
    {
        Img dst(ECF_R8G8B8A8, 3, 3);
        src->copyTo(dst.p, position2d<s32>(-1, -2));
        // Target (0, 0) takes source (1, 2), and (2, 1) takes (3, 3). Target (0, 2) would need
        // source row 4, which does not exist, so it stays zero.
        EXPECT_EQ(dst->getPixel(0, 0), SColor(255, 1, 2, 0));
        EXPECT_EQ(dst->getPixel(2, 1), SColor(255, 3, 3, 0));
        EXPECT_EQ(dst->getPixel(0, 2), SColor(0, 0, 0, 0));
    }
    // A clip rectangle larger than the target and a source rectangle larger than the source
    // stay inside both images; bytes around the target are checked by a guard image layout.
    {
        // 64 guard bytes, then the 16 bytes of a 2 x 2 RGBA image, then 64 more, all 0xAB.
        std::vector<u8> guarded(4 * 4 + 64 * 2, 0xAB);
        // The image is built over the middle 16 bytes of the guarded buffer.
        Img dst(new CImage(ECF_R8G8B8A8, dimension2d<s32>(2, 2), guarded.data() + 64, true, false));
        const rect<s32> hugeClip(-100, -100, 100, 100);
        src->copyTo(dst.p, position2d<s32>(-1, -1), rect<s32>(-5, -5, 50, 50), &hugeClip);
        for (size_t i = 0; i < 64; ++i)
        {
            EXPECT_EQ(guarded[i], 0xAB);
            EXPECT_EQ(guarded[64 + 16 + i], 0xAB);
        }
        // Source rectangle (-5,-5)-(50,50) at (-1,-1): source pixel (0,0) lands at (4,4), off the target.
        EXPECT_EQ(dst->getPixel(0, 0), SColor(0xAB, 0xAB, 0xAB, 0xAB));
        // With source rectangle (0,0)-(4,4) at (-1, -1), target (x, y) takes source (x + 1, y +
        // 1).
        src->copyTo(dst.p, position2d<s32>(-1, -1), rect<s32>(0, 0, 4, 4), &hugeClip);
        EXPECT_EQ(dst->getPixel(0, 0), SColor(255, 1, 1, 0));
        EXPECT_EQ(dst->getPixel(1, 1), SColor(255, 2, 2, 0));
    }
    // Pairs without a worker change nothing.
    {
        // R8G8B8A8 into R5G6B5 has no copy routine, so the new image's zero bytes remain.
        Img dst(ECF_R5G6B5, 2, 2);
        src->copyTo(dst.p);
        EXPECT_EQ(get16(dst.bytes()), 0);
    }
}

TEST(ImageTest, CopyToWithAlpha)
{
    // Opaque white: opaque source pixels copied, transparent ones skipped, the rest mixed.
    Img src(ECF_A8R8G8B8, 3, 1);
    // Opaque, fully transparent and half-transparent source pixels over an opaque green target.
    src->setPixel(0, 0, SColor(255, 200, 100, 50));
    src->setPixel(1, 0, SColor(0, 200, 100, 50));
    src->setPixel(2, 0, SColor(128, 200, 0, 0));
    Img dst(ECF_A8R8G8B8, 3, 1);
    dst->fill(SColor(255, 0, 100, 0));
    src->copyToWithAlpha(dst.p, position2d<s32>(0, 0), rect<s32>(0, 0, 3, 1), SColor(255, 255, 255, 255));
    EXPECT_EQ(dst->getPixel(0, 0), SColor(255, 200, 100, 50));
    // Alpha 0 is skipped, so the target keeps its green.
    EXPECT_EQ(dst->getPixel(1, 0), SColor(255, 0, 100, 0));
    // f = 129: red 0 + 200 * 129 / 256 = 100, green 100 - 100 * 129 / 256 = 50; alpha byte 0.
    EXPECT_EQ(dst->getPixel(2, 0), SColor(0, 100, 50, 0));

    // Another colour modulates the source first: 200 * 128 / 256 = 100 at full alpha.
    Img dst2(ECF_R8G8B8A8, 1, 1);
    src->copyToWithAlpha(dst2.p, position2d<s32>(0, 0), rect<s32>(0, 0, 1, 1), SColor(255, 128, 255, 255));
    // Formats differ (A8R8G8B8 into R8G8B8A8): no worker, nothing written.
    EXPECT_EQ(dst2->getPixel(0, 0), SColor(0, 0, 0, 0));
    Img dst3(ECF_A8R8G8B8, 1, 1);
    // The same call into a matching format, so this time the blend does happen.
    src->copyToWithAlpha(dst3.p, position2d<s32>(0, 0), rect<s32>(0, 0, 1, 1), SColor(255, 128, 255, 255));
    // t = (254, 100, 99, 49) by the colour bytes / 256; then blended at alpha 254 over black.
    EXPECT_EQ(dst3->getPixel(0, 0), SColor(0, 99, 98, 48));

    // 16-bit: bit 15 of the source picks which target bits survive.
    Img s16(ECF_A1R5G5B5, 1, 1), d16(ECF_A1R5G5B5, 1, 1);
    // Source: alpha bit set, blue 31. Target: red 31, alpha bit clear.
    put16(s16.bytes(), 0x8000 | 0x001F);
    put16(d16.bytes(), 0x7C00);
    s16->copyToWithAlpha(d16.p, position2d<s32>(0, 0), rect<s32>(0, 0, 1, 1), SColor(255, 255, 255, 255));
    // With a white colour, the source's set alpha bit makes it replace the target entirely:
    // 0x801F.
    EXPECT_EQ(get16(d16.bytes()), 0x801F);
    put16(d16.bytes(), 0x7C00);
    // Colour alpha 0x80 halves the source's blue; the result keeps bit 15 and has no red.
    s16->copyToWithAlpha(d16.p, position2d<s32>(0, 0), rect<s32>(0, 0, 1, 1), SColor(255, 255, 255, 0x80));
    EXPECT_EQ(get16(d16.bytes()), 0x8000 | 0x000F); // blue 31 * 16 / 32
}

TEST(ImageTest, FillEveryPixelOfEveryFormat)
{
    // Opaque red: A1R5G5B5 0xFC00 and R5G6B5 0xF800, both stored little-endian; A8R8G8B8 as B, G,
    // R, A bytes; A8 as just the alpha 255.
    const SColor c(255, 255, 0, 0);
    struct Case
    {
        ECOLOR_FORMAT format;
        std::vector<u8> pixel;
    } cases[] = {
        {ECF_A1R5G5B5, {0x00, 0xFC}},     {ECF_R5G6B5, {0x00, 0xF8}},       {ECF_R8G8B8, {255, 0, 0}},
        {ECF_A8R8G8B8, {0, 0, 255, 255}}, {ECF_R8G8B8A8, {255, 0, 0, 255}}, {ECF_A8, {255}},
    };
    for (const Case& k : cases)
    {
        Img img(k.format, 3, 3); // 9 pixels: the 16-bit forms end in half a 32-bit word
        img->fill(c);
        for (s32 i = 0; i < 9; ++i)
            EXPECT_EQ(
                std::vector<u8>(img.bytes() + i * k.pixel.size(), img.bytes() + (i + 1) * k.pixel.size()),
                k.pixel)
                << "format " << k.format << " pixel " << i;
    }
}

TEST(ImageTest, ScalingIntoMemory)
{
    // Same format and size, larger pitch: bytes after each row's pixels become 0.
    Img src(ECF_R8G8B8, 2, 2);
    src->fill(SColor(255, 1, 2, 3));
    std::vector<u8> out(2 * 8, 0xEE);
    // The target pitch is 8 against 6 bytes of pixels per row. The last two bytes of each row are
    // written as 0, not left at 0xEE.
    src->copyToScaling(out.data(), 2, 2, ECF_R8G8B8, 8);
    const std::vector<u8> row = {1, 2, 3, 1, 2, 3, 0, 0};
    EXPECT_EQ(std::vector<u8>(out.begin(), out.begin() + 8), row);
    EXPECT_EQ(std::vector<u8>(out.begin() + 8, out.end()), row);

    // 4 x 2 to 2 x 1: each target pixel the average of a 2 x 2 box.
    Img big(ECF_R8G8B8A8, 4, 2);
    // Red per column is 0, 10, 100, 255; green is 0 in row 0 and 40 in row 1. The left box gives
    // red (0+10+0+10)/4 = 5 and green (0+0+40+40)/4 = 20. The right box gives red (100+255)*2/4 =
    // 177.5, truncated to 177.
    const u8 vals[4] = {0, 10, 100, 255};
    for (s32 y = 0; y < 2; ++y)
        for (s32 x = 0; x < 4; ++x)
            big->setPixel(x, y, SColor(255, vals[x], u32(y * 40), 0));
    u8 small[8];
    big->copyToScaling(small, 2, 1, ECF_R8G8B8A8);
    const u8 expected[] = {5, 20, 0, 255, 177, 20, 0, 255};
    EXPECT_EQ(0, std::memcmp(small, expected, 8));

    // 16-bit sources take the single nearest pixel.
    Img s16(ECF_R5G6B5, 2, 2);
    // Only pixel (1, 0) is red; the rest are zero.
    put16(s16.bytes() + 2, 0xF800);
    u8 one[4];
    s16->copyToScaling(one, 1, 1, ECF_A8R8G8B8);
    // Byte 2 of an A8R8G8B8 pixel is red. A value of 0 means pixel (0, 0) was taken, not its red
    // neighbour.
    EXPECT_EQ(one[2], 0); // pixel (0, 0) only
    Img dst(ECF_A8R8G8B8, 1, 2);
    // 2 x 2 into 1 x 2: row 0 again takes (0, 0), which is black with alpha 255 added by the
    // format change.
    s16->copyToScaling(dst.p);
    EXPECT_EQ(dst->getPixel(0, 0), SColor(255, 0, 0, 0));
}

TEST(ImageTest, BoxFilterDividesByPowerOfTwo)
{
    Img src8(ECF_R8G8B8A8, 8, 8);
    for (s32 y = 0; y < 8; ++y)
        for (s32 x = 0; x < 8; ++x)
            src8->setPixel(x, y, SColor(255, u32((x + y) * 10), 0, 0));
    Img dst4(ECF_R8G8B8A8, 4, 4);
    src8->copyToScalingBoxFilter(dst4.p);
    // Box at (2, 0): values 20, 30, 30, 40 -> 120 / 4.
    EXPECT_EQ(dst4->getPixel(1, 0), SColor(255, 30, 0, 0));

    Img src9(ECF_R8G8B8A8, 9, 9);
    src9->fill(SColor(100, 10, 0, 0));
    Img dst3(ECF_R8G8B8A8, 3, 3);
    // 3 x 3 boxes of 9 pixels are divided by 8: alpha 900 / 8 = 112, red 90 / 8 = 11.
    src9->copyToScalingBoxFilter(dst3.p);
    // Nine pixels summed and divided by 8: brighter than the source.
    EXPECT_EQ(dst3->getPixel(1, 1), SColor(112, 11, 0, 0));
    Img white(ECF_R8G8B8A8, 9, 9);
    white->fill(SColor(255, 255, 255, 255));
    white->copyToScalingBoxFilter(dst3.p);
    EXPECT_EQ(dst3->getPixel(2, 2), SColor(255, 255, 255, 255)); // 2295 / 8 clamped
    // The bias of -20 is applied after the division: alpha 112 - 20 = 92, and red 11 - 20 clamps
    // to 0.
    src9->copyToScalingBoxFilter(dst3.p, -20);
    EXPECT_EQ(dst3->getPixel(0, 0), SColor(92, 0, 0, 0));
}

TEST(ImageTest, RegionConstructorAndCustomMipMaps)
{
    Img src(ECF_R8G8B8A8, 4, 4);
    src->setPixel(2, 3, SColor(1, 2, 3, 4));
    // A 2 x 2 copy of the source starting at (1, 2), so its (1, 1) is source (2, 3).
    Img part(new CImage(src.p, position2d<s32>(1, 2), dimension2d<s32>(2, 2)));
    EXPECT_EQ(part->getColorFormat(), ECF_R8G8B8A8);
    EXPECT_EQ(part->getPixel(1, 1), SColor(1, 2, 3, 4));
    // A region copy carries no custom mip maps.
    EXPECT_EQ(part->getCustomMipMapCount(), 0);
    EXPECT_EQ(part->lockCustomLod(), nullptr);
}

TEST(CompressedImageTest, LayoutAndNoOps)
{
    std::vector<u8> blocks(8, 0);
    // Made over 8 bytes of zeros. It reports that byte count as its data size, 0 bits per pixel
    // for the block format, and a zero colour from getPixel.
    CCompressedImage* six =
        new CCompressedImage(ECF_DXT1, dimension2d<s32>(6, 6), blocks.data(), 8, 0, false, true);
    EXPECT_EQ(six->getPitch(), 8);
    EXPECT_EQ(six->getBytesPerBlock(), 8);
    EXPECT_EQ(six->getImageDataSizeInBytes(), 8);
    EXPECT_EQ(six->getBitsPerPixel(), 0);
    EXPECT_EQ(six->getPixel(0, 0), SColor(0, 0, 0, 0));
    // The blit finds no worker: the target is unchanged.
    Img dst(ECF_R8G8B8A8, 6, 6);
    dst->fill(SColor(1, 2, 3, 4));
    six->copyTo(dst.p);
    EXPECT_EQ(dst->getPixel(0, 0), SColor(1, 2, 3, 4));
    six->drop();
    // With no data and size 0 the pitch is 0, while bytes per block still follow from DXT5.
    CCompressedImage* two =
        new CCompressedImage(ECF_DXT5, dimension2d<s32>(2, 2), nullptr, 0, 0, false, true);
    EXPECT_EQ(two->getPitch(), 0);
    EXPECT_EQ(two->getBytesPerBlock(), 16);
    two->drop();
}

TEST(BlockDecodingTest, DecodesHandMadeBlocks)
{
    // DXT1, four-colour mode: colour 0 pure red, colour 1 pure blue, indices 0,1,2,3 in row 0.
    const u8 dxt1[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0};
    u8 out[4 * 4 * 4];
    // c0 = 0xF800 (red) is greater than c1 = 0x001F (blue), which selects four-colour mode. 0xE4
    // is 11 10 01 00; read two bits at a time from the low end, it gives indices 0, 1, 2, 3. Index
    // 2 is (2 * c0 + c1) / 3 = (170, 0, 85), and index 3 is (c0 + 2 * c1) / 3 = (85, 0, 170).
    ASSERT_TRUE(decodeCompressedBlocks(ECF_DXT1, dxt1, 8, 4, 4, out));
    const u8 row0[16] = {255, 0, 0, 255, 0, 0, 255, 255, 170, 0, 85, 255, 85, 0, 170, 255};
    EXPECT_EQ(0, std::memcmp(out, row0, 16));
    // Three-colour mode (colour 0 <= colour 1): index 3 is transparent black.
    const u8 dxt1t[8] = {0x1F, 0x00, 0x00, 0xF8, 0xFF, 0, 0, 0};
    // A 1 x 1 target decodes only pixel 0, whose index is 3.
    ASSERT_TRUE(decodeCompressedBlocks(ECF_DXT1, dxt1t, 8, 1, 1, out));
    EXPECT_EQ(out[3], 0);
    // DXT5 alpha: a0 = 255, a1 = 0, first pixel index 2 -> (6 * 255 + 0 + 3) / 7 = 219.
    u8 dxt5[16] = {255, 0, 2, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    // a0 > a1 selects the eight-value alpha mode. Both colour endpoints are 0xFFFF with index 0,
    // so the pixel is white.
    ASSERT_TRUE(decodeCompressedBlocks(ECF_DXT5, dxt5, 16, 1, 1, out));
    EXPECT_EQ(out[3], 219);
    EXPECT_EQ(out[0], 255);
    // Too little data for the level: refused, target untouched.
    out[0] = 7;
    // DXT3 needs 16 bytes per 4 x 4 block. 8 x 4 pixels is 2 blocks, or 32 bytes, but only 16 are
    // given.
    EXPECT_FALSE(decodeCompressedBlocks(ECF_DXT3, dxt5, 16, 8, 4, out));
    EXPECT_EQ(out[0], 7);
    // Even a 0 x 0 level counts as one 8-byte DXT1 block.
    EXPECT_EQ(getCompressedLevelSize(ECF_DXT1, 0, 0), 8u);
}
