/*
 * Checks the number-list attributes. It covers how they read numbers out of free text, how they
 * print their elements joined by a comma and a space, and how they convert between vectors,
 * rectangles, matrices, quaternions, colours, planes, triangles and plain int or float lists. Each
 * attribute is created with new and wrapped in Held before use. The elements helper turns an
 * attribute's values into a std::vector so that a whole list compares in one expectation.
 */
#include "ostrel/io/CNumbersAttribute.h"
#include "Held.h"
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

using namespace ostrel;
using namespace ostrel::io;
using tessim_test::Held;

namespace
{
std::vector<float> elements(const CNumbersAttribute& a)
{
    // getFloatArray gives every element as a float whatever the attribute stores, and copying it
    // into a std::vector lets gtest compare and print it against a braced list.
    const core::vector<f32> v = a.getFloatArray();
    return std::vector<float>(v.begin(), v.end());
}

TEST(NumbersAttribute, ReadsNumbersFromAnySeparators)
{
    const struct
    {
        const char* text;
        std::vector<float> vector3;
    } cases[] = {
        {"1, -2.5, 3e2", {1, -2.5f, 3}}, // 3e2 reads 3 (no decimal point), the 2 is beyond the count
        {"(1;2) [3]", {1, 2, 3}},
        {"1 2", {1, 2, 0}}, // elements the text does not reach stay 0
        {"1.2.3", {1.2f, 3, 0}},
        {"abc", {0, 0, 0}},
        {"", {0, 0, 0}},
        {"- 4", {-0.0f, 4, 0}},
        {"1.5e2, 7", {150, 7, 0}},
        {"0.000000000000000000000000001, 2", {0, 2, 0}}, // long fractions stop at the table's end
    };
    for (const auto& c : cases)
    {
        // Each case starts from 9, 9, 9, yet every unreached element reads 0, so setString clears
        // all elements before reading. A second dot ends a number, so 1.2.3 reads 1.2 and 3. A
        // minus followed by a space reads as -0, and 1.5e2, having a decimal point, reads 150.
        Held<CVector3DAttribute> v(new CVector3DAttribute("v", core::vector3df(9, 9, 9), false));
        v->setString(c.text);
        EXPECT_EQ(elements(*v.a), c.vector3) << c.text;
    }

    Held<CRectAttribute> r(new CRectAttribute("r", core::recti(), false));
    // Rectangle elements are integers, so 10.9 and -3.9 are cut toward zero to 10 and -3, and
    // printing shows the cut values.
    r->setString("10.9, -3.9, 20, 30");
    EXPECT_EQ(r->getRect(), core::recti(10, -3, 20, 30));
    EXPECT_EQ(r->getString(), "10, -3, 20, 30");

    Held<CMatrixAttribute> m(new CMatrixAttribute("m", core::matrix4(), false));
    // A wide string is accepted too; twelve numbers fill elements 0 to 11 of the sixteen.
    m->setString(L"1 2 3 4 5 6 7 8 9 10 11 12");
    const core::matrix4 mm = m->getMatrix();
    EXPECT_EQ(mm[11], 12.0f);
    for (u32 i = 12; i < 16; ++i)
        EXPECT_EQ(mm[i], 0.0f) << i; // every element was cleared first
}

TEST(NumbersAttribute, WritesElementsSeparatedByCommas)
{
    Held<CRectAttribute> r(new CRectAttribute("r", core::recti(0, 0, 320, 480), false));
    EXPECT_EQ(r->getString(), "0, 0, 320, 480");
    EXPECT_EQ(r->getStringW(), L"0, 0, 320, 480");
    Held<CMatrixAttribute> m(new CMatrixAttribute("m", core::matrix4(), false));
    // An identity matrix prints its sixteen elements in storage order.
    EXPECT_EQ(m->getString(), "1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1");
    // With third argument true and a count of zero, the list prints as empty, reads 0 as an int
    // and reads false as a bool.
    Held<CNumbersAttribute> empty(new CNumbersAttribute("e", 0, true, false));
    EXPECT_EQ(empty->getString(), "");
    EXPECT_EQ(empty->getInt(), 0);
    EXPECT_FALSE(empty->getBool());
}

TEST(NumbersAttribute, CrossTypeReads)
{
    Held<CPosition2DAttribute> pos(new CPosition2DAttribute("p", core::position2di(3, -4), false));
    // A 2D position widens to a vector with Z at 0, and to a rectangle whose two corners are both
    // the point.
    EXPECT_EQ(pos->getVector3d(), core::vector3df(3, -4, 0));
    EXPECT_EQ(pos->getRect(), core::recti(3, -4, 3, -4));
    // As a matrix, the position's two numbers replace elements 0 and 1 of an identity matrix and
    // the rest stays identity, but the matrix is not flagged as definitely identity.
    const core::matrix4 pm = pos->getMatrix();
    EXPECT_FALSE(pm.getDefinitelyIdentityMatrix());
    EXPECT_EQ(pm[0], 3.0f);
    EXPECT_EQ(pm[1], -4.0f);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (u32 i = 2; i < 16; ++i)
        EXPECT_EQ(pm[i], identity[i]) << i;

    Held<CVector3DAttribute> v(new CVector3DAttribute("v", core::vector3df(0.5f, 1.0f, 2.0f), false));
    // A three-element vector fills the first three fields of a quaternion or float colour, leaving
    // the fourth at 0.
    EXPECT_EQ(v->getQuaternion().W, 0.0f);
    EXPECT_EQ(v->getColorf().a, 0.0f);
    EXPECT_EQ(v->getColor(), video::SColor(0, 127, 255, 254)); // 2.0 x 255 = 510, low 8 bits 254
    // 0.5 and 1.0 are cut toward zero to 0 and 1.
    EXPECT_EQ(v->getPosition(), core::position2di(0, 1));
    EXPECT_EQ(v->getInt(), 0);
    // getInt gives 0 from the first element 0.5, yet getBool is true, so getBool does not simply
    // follow getInt.
    EXPECT_TRUE(v->getBool());
    EXPECT_EQ(v->getPlane().D, 0.0f);
    const core::matrix4 vm = v->getMatrix(); // a translation
    EXPECT_EQ(vm[12], 0.5f);
    EXPECT_EQ(vm[14], 2.0f);
    EXPECT_EQ(vm[0], 1.0f);

    // A vector3d set into a position keeps X and Y; a position set into a vector3d gives Z 0.
    pos->setVector3d(core::vector3df(7.9f, -8.9f, 9));
    // 7.9 and -8.9 are cut toward zero to 7 and -8, and Z is dropped.
    EXPECT_EQ(pos->getPosition(), core::position2di(7, -8));
    v->setPosition(core::position2di(5, 6));
    EXPECT_EQ(v->getVector3d(), core::vector3df(5, 6, 0));

    Held<CVector4DAttribute> v4(new CVector4DAttribute("v4", core::vector4df(1, 2, 3, 4), false));
    // The last of four elements lands at matrix index 15. As a line the values are start X, start
    // Y, end X, end Y, and as a box they fill the first four coordinates with the other two at 0.
    EXPECT_EQ(v4->getMatrix()[15], 4.0f);
    EXPECT_EQ(v4->getLine2d(), core::line2df(1, 2, 3, 4));
    EXPECT_EQ(v4->getBBox(), core::aabbox3df(1, 2, 3, 4, 0, 0));
}

TEST(NumbersAttribute, IntegerAndFloatListsConvertElements)
{
    Held<CNumbersAttribute> ints(new CNumbersAttribute("i", 4, false, false));
    // Third argument false gives an int list with the intlist type name.
    EXPECT_EQ(ints->getType(), EAT_INTARRAY);
    EXPECT_STREQ(ints->getTypeString(), L"intlist");
    // Each colour channel is multiplied by 255 and cut toward zero with no clamping, so 0.5 gives
    // 127, 2.0 gives 510, and -0.9 gives -229.5, cut to -229.
    ints->setColor(video::SColorf(1.0f, 0.5f, 2.0f, -0.9f));
    EXPECT_EQ(ints->getIntArray(), (core::vector<s32>{255, 127, 510, -229}));
    const video::SColorf cf = ints->getColorf();
    // getColorf divides by 255 again, so the cut 127 comes back as 127/255, not 0.5.
    EXPECT_FLOAT_EQ(cf.g, 127 / 255.0f);
    ints->setFloat(-2.9f);
    // setFloat writes the cut value, -2, into every element.
    EXPECT_EQ(ints->getIntArray(), (core::vector<s32>{-2, -2, -2, -2}));
    ints->setFloatArray(core::vector<f32>{1.5f, 2.5f});
    // A shorter list fills the leading elements with 1.5 and 2.5 cut to 1 and 2, and clears the
    // rest to 0.
    EXPECT_EQ(ints->getIntArray(), (core::vector<s32>{1, 2, 0, 0}));
    ints->setBool(true);
    EXPECT_EQ(ints->getIntArray(), (core::vector<s32>{1, 1, 1, 1}));

    Held<CNumbersAttribute> floats(new CNumbersAttribute("f", 2, true, false));
    EXPECT_STREQ(floats->getTypeString(), L"floatlist");
    // A longer list is cut to the attribute's two elements.
    floats->setIntArray(core::vector<s32>{4, 5, 6});
    EXPECT_EQ(floats->getFloatArray(), (core::vector<f32>{4, 5}));
    floats->setColor(video::SColor(255, 51, 0, 0));
    // SColor takes alpha first, so red is 51, and 51/255 gives the 0.2 that getFloat reads from
    // the first element.
    EXPECT_FLOAT_EQ(floats->getFloat(), 0.2f);
}

TEST(NumbersAttribute, QuaternionMatrixAndTriangleConversions)
{
    Held<CQuaternionAttribute> q(new CQuaternionAttribute("q", core::quaternion(0, 0, 0, 1), false));
    const core::matrix4 qm = q->getMatrix();
    EXPECT_FALSE(qm.getDefinitelyIdentityMatrix());
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The identity quaternion gives exactly identity values even though the matrix is not flagged
    // as identity, so all sixteen elements are compared.
    for (u32 i = 0; i < 16; ++i)
        EXPECT_EQ(qm[i], identity[i]) << i;

    Held<CMatrixAttribute> m(new CMatrixAttribute("m", core::matrix4(), false));
    // An identity matrix gives the quaternion 0, 0, 0, 1.
    const core::quaternion mq = m->getQuaternion();
    EXPECT_EQ(mq.X, 0.0f);
    EXPECT_EQ(mq.Y, 0.0f);
    EXPECT_EQ(mq.Z, 0.0f);
    EXPECT_EQ(mq.W, 1.0f);

    // A rotation about Z by 90 degrees goes there and back.
    const float h = std::sqrt(0.5f);
    // h is both the sine and the cosine of 45 degrees, so (0, 0, h, h) is a quarter turn about Z.
    q->setQuaternion(core::quaternion(0, 0, h, h));
    m->setMatrix(q->getMatrix());
    const core::quaternion back = m->getQuaternion();
    EXPECT_NEAR(back.Z, h, 1e-6);
    EXPECT_NEAR(back.W, h, 1e-6);
    // Traces at or below zero take the other branches: 180 degrees about X, Y and Z.
    const core::quaternion halfTurns[] = {core::quaternion(1, 0, 0, 0), core::quaternion(0, 1, 0, 0),
                                          core::quaternion(0, 0, 1, 0)};
    for (const core::quaternion& turn : halfTurns)
    {
        q->setQuaternion(turn);
        m->setMatrix(q->getMatrix());
        const core::quaternion r = m->getQuaternion();
        // A quaternion and its negative give the same rotation, so either sign of each axis is
        // accepted.
        EXPECT_NEAR(std::fabs(r.X), turn.X, 1e-6);
        EXPECT_NEAR(std::fabs(r.Y), turn.Y, 1e-6);
        EXPECT_NEAR(std::fabs(r.Z), turn.Z, 1e-6);
        EXPECT_NEAR(r.W, 0.0f, 1e-6);
    }

    const core::triangle3df tri(core::vector3df(0, 0, 0), core::vector3df(1, 0, 0), core::vector3df(0, 1, 0));
    Held<CTriangleAttribute> t(new CTriangleAttribute("t", tri, false));
    const core::plane3df p = t->getPlane();
    // The points (0,0,0), (1,0,0), (0,1,0) in this order give the normal (0,0,-1). D is the
    // negative of normal dot point, here -0, which compares equal to 0, so signbit checks the
    // sign.
    EXPECT_EQ(p.Normal, core::vector3df(0, 0, -1));
    EXPECT_EQ(p.D, 0.0f);
    EXPECT_TRUE(std::signbit(p.D));
    // The nine elements are the three points in order.
    EXPECT_EQ(elements(*t.a), (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
    const core::triangle3df flat(core::vector3df(0, 0, 0), core::vector3df(1, 1, 1),
                                 core::vector3df(2, 2, 2));
    t->setTriangle(flat);
    // Three points on one line give a zero normal.
    EXPECT_EQ(t->getPlane().Normal, core::vector3df(0, 0, 0));
    Held<CTriangleAttribute> lifted(new CTriangleAttribute(
        "l", core::triangle3df(core::vector3df(0, 0, 2), core::vector3df(0, 3, 2), core::vector3df(3, 0, 2)),
        false));
    // Points at height 2 wound the other way give the normal (0,0,1), and D = -(1 x 2) = -2.
    EXPECT_EQ(lifted->getPlane().Normal, core::vector3df(0, 0, 1));
    EXPECT_EQ(lifted->getPlane().D, -2.0f);

    Held<CBBoxAttribute> box(new CBBoxAttribute("b", core::aabbox3df(-1, -2, -3, 4, 5, 6), false));
    EXPECT_EQ(box->getBBox(), core::aabbox3df(-1, -2, -3, 4, 5, 6));
    Held<CLine3dAttribute> line(new CLine3dAttribute("l", core::line3df(1, 2, 3, 4, 5, 6), false));
    EXPECT_EQ(line->getLine3d(), core::line3df(1, 2, 3, 4, 5, 6));
    Held<CPlaneAttribute> plane(new CPlaneAttribute("p", core::plane3df(0, 0, 1, -5), false));
    EXPECT_EQ(plane->getPlane().D, -5.0f);
    // A plane prints its normal then D.
    EXPECT_EQ(plane->getString(), "0, 0, 1, -5");
}

TEST(NumbersAttribute, ColourAsNumberAndHexText)
{
    Held<CColorAttribute> c(new CColorAttribute("c", video::SColor(0, 0, 0, 0), false));
    // As A8R8G8B8, 0x80FF0000 has alpha 0x80 = 128 and red 0xFF = 255. getColorf multiplies each
    // byte by 0.003921569, so the expectations use that same factor for exact equality.
    c->setInt(static_cast<s32>(0x80FF0000u));
    const video::SColorf f = c->getColorf();
    EXPECT_EQ(f.r, 255 * 0.003921569f);
    EXPECT_EQ(f.g, 0.0f);
    EXPECT_EQ(f.a, 128 * 0.003921569f);
    EXPECT_EQ(c->getStringW(), L"80ff0000");
    // getString prints the float channels in the order r, g, b, a, so alpha 128 shows as 0.501961,
    // while getStringW gives eight hex digits.
    EXPECT_EQ(c->getString(), "1, 0, 0, 0.501961");
    EXPECT_EQ(static_cast<u32>(c->getInt()), 0x80FF0000u);
    // getFloat is the packed value read as unsigned and converted to float.
    EXPECT_EQ(c->getFloat(), static_cast<f32>(0x80FF0000u));

    c->setColor(video::SColorf(1.5f, 0, 0, 1));
    EXPECT_EQ(c->getColor().getRed(), 126u); // 382 cut to 8 bits

    c->setString("ffff0000");
    EXPECT_EQ(c->getString(), "1, 0, 0, 1");
    c->setString("nothex");
    EXPECT_EQ(c->getStringW(), L"ffff0000"); // unchanged
    c->setString(L"12345678");
    // Hex text packs alpha first, so 12345678 sets alpha 0x12, red 0x34, green 0x56 and blue 0x78.
    EXPECT_EQ(c->getColor(), video::SColor(0x12, 0x34, 0x56, 0x78));

    // Every byte value survives the hex text, however the colour was set.
    for (u32 b = 0; b < 256; ++b)
    {
        // Alpha and blue take b, red takes 255 - b, and green takes b XOR 0x5A, so red and green
        // differ from the others across the loop.
        const video::SColor colour(b, 255 - b, b ^ 0x5A, b);
        c->setColor(colour);
        Held<CColorAttribute> back(new CColorAttribute("b", video::SColor(0, 0, 0, 0), false));
        back->setString(c->getStringW().c_str());
        EXPECT_EQ(back->getColor(), colour) << b;
        c->setInt(static_cast<s32>(colour.toA8R8G8B8()));
        EXPECT_EQ(c->getColor(), colour) << b;
    }

    Held<CColorfAttribute> cf(new CColorfAttribute("cf", video::SColorf(0.25f, 0.5f, 0.75f, 1.0f), false));
    EXPECT_EQ(cf->getString(), "0.25, 0.5, 0.75, 1");
    // 0.25 x 255 = 63.75 gives 0x3F, 127.5 gives 0x7F, 191.25 gives 0xBF, and alpha 1 gives 0xFF.
    // They are packed as alpha, red, green, blue.
    EXPECT_EQ(static_cast<u32>(cf->getInt()), 0xFF3F7FBFu);
    // 0xFF000000 has alpha 255 and zero colour channels, which read back as 0, 0, 0, 1.
    cf->setInt(static_cast<s32>(0xFF000000u));
    EXPECT_EQ(cf->getString(), "0, 0, 0, 1");
}
} // namespace
