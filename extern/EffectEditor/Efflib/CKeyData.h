/*
 * Keyed animation tracks hold a frame-sorted vector of frame/value keys. addKeyData writes them.
 * getDataAtTime reads them in milliseconds as float, int or vector, and getDataAtFrame reads them
 * in frames as an int. Both reads find the bracketing keys with walk and interpolate linearly
 * between them. Before the first key or past the last, the end value holds. *= multiplies every
 * stored value.
 */
#pragma once
// A key track: keys of a frame number and a value, sorted by frame, at most one per frame,
// sampled by time in milliseconds (or, for int tracks, by frame).
#include "EfflibHooks.h"
#include <algorithm>
#include <vector>

template <class T> class CKeyData
{
public:
    struct _keyData
    {
        int frame;
        T value;
    };

    CKeyData() {}
    explicit CKeyData(const T& value) { m_keys.push_back(_keyData{0, value}); }
    // Copy construction gives an exact copy; only assignment merges.
    CKeyData(const CKeyData& other) = default;

    // Copying merges: the other track's keys are added one by one, so keys of this track at frames
    // the other lacks stay.
    CKeyData& operator=(const CKeyData& other)
    {
        if (this != &other)
            for (const _keyData& k : other.m_keys)
                addKeyData(k);
        return *this;
    }

    void addKeyData(const _keyData& k)
    {
        // A binary search by frame keeps the vector sorted. A key at an existing frame overwrites
        // that value, so each frame stays unique.
        typename std::vector<_keyData>::iterator it =
            std::lower_bound(m_keys.begin(), m_keys.end(), k.frame,
                             [](const _keyData& key, int frame) { return key.frame < frame; });
        if (it != m_keys.end() && it->frame == k.frame)
            it->value = k.value;
        else
            m_keys.insert(it, k);
    }

    // An empty track answers the type's zero.
    T getDataAtTime(int ms) const
    {
        if (m_keys.empty()) return T();
        // One key, or time zero, returns the first key's value without any search.
        if (m_keys.size() == 1 || ms == 0) return m_keys.front().value;
        // At or past the last key's time the last value holds; the comparison is done in float.
        if (static_cast<float>(ms) >= static_cast<float>(m_keys.back().frame) * efflib::kFrameMs)
            return m_keys.back().value;
        // The frame only picks the bracketing keys and is truncated. With keys at frame 0 (value
        // 0) and frame 2 (value 10), ms 50 gives f 1; walk returns frames 0 and 2, tU is 66 and s
        // is 50/66, so the result is about 7.58.
        const int f = efflib::toInt(static_cast<float>(ms) * 0.029999999f);
        const _keyData* lower = nullptr;
        const _keyData* upper = nullptr;
        if (!walk(f, lower, upper)) return lower->value;
        // Before the first key, whose frame lies above f, the first key's value holds.
        if (!lower) return upper->value;
        const int tL = efflib::framesToMs(lower->frame);
        const int tU = efflib::framesToMs(upper->frame);
        // Interpolation runs in whole milliseconds between the two keys' times; equal times give
        // the upper value.
        const float s = tU == tL ? 1.f
                                 : static_cast<float>(static_cast<long long>(ms) - tL) /
                                       static_cast<float>(static_cast<long long>(tU) - tL);
        return interpolate(lower->value, upper->value, s);
    }

    int getDataAtFrame(int f) const
    {
        if (m_keys.empty()) return 0;
        if (m_keys.size() == 1 || f == 0) return toInt(m_keys.front().value);
        if (f >= m_keys.back().frame) return toInt(m_keys.back().value);
        const _keyData* lower = nullptr;
        const _keyData* upper = nullptr;
        if (!walk(f, lower, upper)) return toInt(lower->value);
        if (!lower) return toInt(upper->value);
        // Frame reads interpolate in frames directly. With keys 0 at frame 0 and 8 at frame 4,
        // frame 2 reads 4.
        const float s = static_cast<float>(static_cast<long long>(f) - lower->frame) /
                        static_cast<float>(static_cast<long long>(upper->frame) - lower->frame);
        return interpolate(toInt(lower->value), toInt(upper->value), s);
    }

    CKeyData& operator*=(float f)
    {
        // Each value is multiplied in place; frames stay as they are.
        for (_keyData& k : m_keys)
            k.value = k.value * f;
        return *this;
    }

    const std::vector<_keyData>& keys() const { return m_keys; }
    size_t size() const { return m_keys.size(); }

private:
    // False with `lower` set when a key sits exactly at f; otherwise the keys around f (either may
    // be missing at the ends, never both).
    bool walk(int f, const _keyData*& lower, const _keyData*& upper) const
    {
        for (const _keyData& k : m_keys)
        {
            if (k.frame == f)
            {
                lower = &k;
                return false;
            }
            if (k.frame < f) lower = &k;
            if (k.frame > f)
            {
                upper = &k;
                break;
            }
        }
        if (!upper)
        {
            upper = lower;
            return false;
        }
        return true;
    }

    static float interpolate(float a, float b, float s) { return a + (b - a) * s; }
    static int interpolate(int a, int b, float s)
    {
        // The step is truncated toward zero and the sum held to the int range. For example, a 0, b
        // 3 and s 0.5 give 1.
        const long long r =
            static_cast<long long>(a) + efflib::toInt(static_cast<float>(static_cast<long long>(b) - a) * s);
        return r > 2147483647LL ? 2147483647
                                : (r < -2147483647LL - 1 ? -2147483647 - 1 : static_cast<int>(r));
    }
    static ostrel::core::vector3df interpolate(const ostrel::core::vector3df& a,
                                               const ostrel::core::vector3df& b, float s)
    {
        return ostrel::core::vector3df(a.X + (b.X - a.X) * s, a.Y + (b.Y - a.Y) * s, a.Z + (b.Z - a.Z) * s);
    }
    static int toInt(int v) { return v; }
    static int toInt(float v) { return efflib::toInt(v); }
    // A vector track read as an int uses its X component alone.
    static int toInt(const ostrel::core::vector3df& v) { return efflib::toInt(v.X); }

    std::vector<_keyData> m_keys;
};

typedef CKeyData<float> CKeyDataFloat;
typedef CKeyData<int> CKeyDataInt;
typedef CKeyData<ostrel::core::vector3df> CKeyDataVector;
