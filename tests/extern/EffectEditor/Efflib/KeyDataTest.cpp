/*
 * Pins down keyframe tracks. A value given to the constructor becomes a key at frame 0, keys stay
 * sorted by frame, and lookups by milliseconds or by frame interpolate linearly between
 * neighbouring keys, holding the first key before it and the last key after it. The expected
 * numbers put frame 30 at 999 ms and frame 10 at 333 ms. Integer tracks truncate toward zero, and
 * assignment merges keys instead of replacing the whole track.
 */
#include "Efflib/CKeyData.h"
#include <gtest/gtest.h>

TEST(KeyData, FloatTrackInterpolatesOnTruncatedMilliseconds)
{
    CKeyDataFloat track(0.f);
    track.addKeyData({30, 1.f});
    struct Case
    {
        int ms;
        float value;
    } cases[] = {{0, 0.f}, {500, 500.f / 999.f}, {999, 1.f}, {1000, 1.f}, {5000, 1.f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(track.getDataAtTime(c.ms), c.value) << c.ms;
}

TEST(KeyData, IntTrackTruncatesTowardZero)
{
    CKeyDataInt track(255);
    track.addKeyData({10, 0});
    // 100 of 333 ms gives 255 + trunc(-255 x 100 / 333) = 255 - 76 = 179.
    EXPECT_EQ(track.getDataAtTime(100), 179);
    EXPECT_EQ(track.getDataAtFrame(5), 128); // 255 + trunc(-255 x 0.5)
    EXPECT_EQ(track.getDataAtFrame(0), 255);
    EXPECT_EQ(track.getDataAtFrame(12), 0);
}

TEST(KeyData, SingleKeyAndTimeZeroGiveTheFirstKey)
{
    CKeyDataFloat single(7.f);
    EXPECT_EQ(single.getDataAtTime(123456), 7.f);
    // A default-constructed track has no key at frame 0, so its first added key answers for all
    // earlier times.
    CKeyDataFloat late;
    late.addKeyData({5, 2.f});
    late.addKeyData({9, 4.f});
    EXPECT_EQ(late.getDataAtTime(0), 2.f);
    EXPECT_EQ(late.getDataAtTime(30), 2.f); // before the first key: that key
    CKeyDataVector empty;
    EXPECT_EQ(empty.getDataAtTime(100), ostrel::core::vector3df(0, 0, 0));
}

TEST(KeyData, VectorTrackInterpolatesPerComponent)
{
    CKeyDataVector track(ostrel::core::vector3df(0, 0, 0));
    track.addKeyData({30, ostrel::core::vector3df(2, -4, 8)});
    const ostrel::core::vector3df v = track.getDataAtTime(500);
    EXPECT_FLOAT_EQ(v.X, 2.f * 500.f / 999.f);
    EXPECT_FLOAT_EQ(v.Y, -4.f * 500.f / 999.f);
}

TEST(KeyData, ScaleAddAndMergeOnAssign)
{
    CKeyDataFloat t(1.5f);
    t.addKeyData({10, -2.f});
    t *= 2.f;
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t.keys()[0].value, 3.f);
    EXPECT_EQ(t.keys()[1].value, -4.f);

    CKeyDataFloat defaults(0.f);
    defaults.addKeyData({5, 1.f});
    EXPECT_EQ(defaults.size(), 2u);
    CKeyDataFloat overwritten(0.f);
    overwritten.addKeyData({0, 2.f});
    EXPECT_EQ(overwritten.size(), 1u);
    EXPECT_EQ(overwritten.keys()[0].value, 2.f);
    CKeyDataFloat twice(0.f);
    twice.addKeyData({10, 1.f});
    twice.addKeyData({10, 2.f});
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_EQ(twice.keys()[1].value, 2.f);

    // Assignment merges: keys the source lacks stay.
    CKeyDataFloat target(9.f);
    target.addKeyData({20, 9.f});
    CKeyDataFloat source(1.f);
    source.addKeyData({10, 1.f});
    // Frame 0 takes the source's 1, frame 10 comes from the source, and frame 20 stays from the
    // target.
    target = source;
    ASSERT_EQ(target.size(), 3u);
    EXPECT_EQ(target.keys()[0].value, 1.f);
    EXPECT_EQ(target.keys()[2].frame, 20);

    // Keys added out of order come out sorted.
    CKeyDataInt order;
    for (int f : {7, 3, 5, 1})
        order.addKeyData({f, f});
    EXPECT_EQ(order.keys()[0].frame, 1);
    EXPECT_EQ(order.keys()[3].frame, 7);
}
