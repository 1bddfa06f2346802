/*
 * Exercises the in-memory attribute set through its public calls: adding, finding and converting
 * attributes by name or index, the values returned for absent entries, enumeration literals,
 * nested groups, and copying text into caller buffers. Each test gets a fresh CAttributes from the
 * fixture, and TearDown releases it with drop, so no state carries from one test to the next. Many
 * checks depend on call order. setAttribute by name either converts the first match or appends a
 * new entry, and push and pop move a current group that later lookups search.
 */
#include "ostrel/io/CAttributes.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

using namespace ostrel;
using namespace ostrel::io;

namespace
{
class AttributeSet : public ::testing::Test
{
protected:
    // Balances the new in the member initialiser below, once for each test.
    void TearDown() override { set->drop(); }
    // Built again for every test, since gtest makes a new fixture object for each TEST_F.
    CAttributes* set = new CAttributes();
};

// Adding a name twice keeps both entries. Name lookups stop at the first one, so the second is
// reachable only by index 1.
TEST_F(AttributeSet, DuplicateNamesAppendAndTheFirstIsFound)
{
    set->addInt("a", 1);
    set->addInt("a", 2);
    EXPECT_EQ(set->getAttributeCount(), 2);
    EXPECT_EQ(set->getInt("a"), 1);
    EXPECT_EQ(set->findAttribute("a"), 0);
    EXPECT_EQ(set->getInt(1), 2);
    EXPECT_STREQ(set->getAttributeName(1), "a");

    // Names match by length and bytes: no prefixes, no case folding.
    set->addFloat("Alpha", 1.0f);
    EXPECT_EQ(set->findAttribute("Alph"), -1);
    EXPECT_EQ(set->findAttribute("alpha"), -1);
    EXPECT_EQ(set->findAttribute("Alphas"), -1);
    EXPECT_FALSE(set->existsAttribute("ALPHA"));
    EXPECT_TRUE(set->existsAttribute("Alpha"));
}

// setAttribute by name rewrites an existing attribute through its own type's conversion and keeps
// that type. When the name is absent, it appends a new attribute typed from the argument.
TEST_F(AttributeSet, SetByNameConvertsInPlaceOrAppends)
{
    set->addString("s", "text");
    // The int 5 is stored as text in the string attribute, so the type stays EAT_STRING and the
    // count stays 1.
    set->setAttribute("s", 5);
    EXPECT_EQ(set->getAttributeType("s"), EAT_STRING);
    EXPECT_STREQ(set->getAttributeTypeString("s"), L"string");
    EXPECT_EQ(set->getString("s"), "5");
    EXPECT_EQ(set->getAttributeCount(), 1);

    set->addInt("i", 3);
    set->setAttribute("absent", core::vector3df(1, 2, 3));
    // Index 2 because "s" and "i" come first: a name miss appends at the end.
    EXPECT_EQ(set->findAttribute("absent"), 2);
    EXPECT_EQ(set->getAttributeType(2), EAT_VECTOR3D);
    set->setAttribute("i", core::vector3df(7.5f, 0, 0)); // an int attribute takes no vector
    EXPECT_EQ(set->getInt("i"), 3);
    // 9.9 goes through the int attribute's float conversion, which truncates it to 9.
    set->setAttribute("i", 9.9f);
    EXPECT_EQ(set->getInt("i"), 9);
    set->setAttribute(0, L"wide");
    EXPECT_EQ(set->getStringW(0), L"wide");
    set->setAttribute(99, 4); // no attribute is ever made by index
    // The three entries are s, i and absent.
    EXPECT_EQ(set->getAttributeCount(), 3);
}

// A null text given by name removes the attribute instead of setting it. Only the first match
// goes, so the later "x" becomes the one found.
TEST_F(AttributeSet, NullTextRemovesTheFirstOfThatName)
{
    set->addString("x", "first");
    set->addInt("y", 1);
    set->addString("x", L"second");
    set->setAttribute("x", static_cast<const char*>(nullptr));
    EXPECT_EQ(set->getAttributeCount(), 2);
    EXPECT_EQ(set->getStringW("x"), L"second");
    // Removal shifts later entries down, so y moves from index 1 to 0.
    EXPECT_EQ(set->findAttribute("y"), 0);
    // This wide null removes the remaining "x". The next line's null for an unknown name adds
    // nothing, so only "y" is left.
    set->setAttribute("x", static_cast<const wchar_t*>(nullptr));
    set->setAttribute("nothing", static_cast<const char*>(nullptr));
    EXPECT_EQ(set->getAttributeCount(), 1);
    // By index a null text goes to the attribute.
    set->addString("z", "keep");
    set->setAttribute(1, static_cast<const char*>(nullptr));
    // The null leaves "z" in place with empty text.
    EXPECT_EQ(set->getString("z"), "");
    EXPECT_EQ(set->getAttributeCount(), 2);
}

// Out-of-range indices (-1 and one past the end) and unknown names give each getter's neutral
// value, and set calls on them change nothing.
TEST_F(AttributeSet, AbsentNamesAndIndicesGiveTheFamilyDefaults)
{
    set->addInt("only", 1);
    for (int index : {-1, 1})
    {
        EXPECT_EQ(set->getAttributeName(index), nullptr);
        EXPECT_EQ(set->getAttributeType(index), EAT_UNKNOWN);
        EXPECT_STREQ(set->getAttributeTypeString(index), L"unknown");
        EXPECT_EQ(set->getInt(index), 0);
        EXPECT_EQ(set->getStringW(index), L"");
        // Setting at an invalid index does nothing, which "only" keeping 1 below confirms.
        set->setAttribute(index, 7);
    }
    EXPECT_EQ(set->getInt("only"), 1);

    const core::quaternion q = set->getQuaternion("none");
    EXPECT_EQ(q.Y, 1.0f);
    EXPECT_EQ(q.W, 0.0f);
    const core::plane3df p = set->getPlane3d("none");
    EXPECT_EQ(p.Normal, core::vector3df(0, 1, 0));
    // D is negative zero, and signbit is the only way to tell it from +0.
    EXPECT_TRUE(std::signbit(p.D));
    EXPECT_TRUE(set->getMatrix("none").getDefinitelyIdentityMatrix());
    EXPECT_EQ(set->getColorf("none").a, 1.0f);
    // An absent color is all zeros, while an absent colorf has alpha 1.
    EXPECT_EQ(set->getColor("none"), video::SColor(0, 0, 0, 0));
    // Index 5 is past the end, which covers the index overloads too.
    EXPECT_EQ(set->getBox3d(5), core::aabbox3df(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(set->getLine2d("none"), core::line2df(0, 0, 0, 0));
    EXPECT_EQ(set->getLine3d("none"), core::line3df(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(set->getRect("none"), core::recti(0, 0, 0, 0));
    EXPECT_EQ(set->getEnum("none"), nullptr);
    EXPECT_EQ(set->getUserPointer("none"), nullptr);
    EXPECT_FALSE(set->getTexture("none"));
    EXPECT_TRUE(set->getArray("none").empty());
    // Prefilled with 7 so the check shows that a missing binary leaves the buffer untouched.
    unsigned char out[2] = {7, 7};
    set->getBinaryData("none", out, 2);
    EXPECT_EQ(out[0], 7);

    // The values an attribute starts from before its text is read.
    set->addStringAsQuaternion("q", L"");
    EXPECT_EQ(set->getQuaternion("q").W, 0.0f); // the text clears every element
    // Only three numbers are given, so the max edge keeps its starting zeros.
    set->addStringAsBox3d("b", L"1 2 3");
    EXPECT_EQ(set->getBox3d("b"), core::aabbox3df(1, 2, 3, 0, 0, 0));
    set->addStringAsColor("c", L"zz"); // no hex digits: keeps its start value
    EXPECT_EQ(set->getColor("c"), video::SColor(0, 0, 0, 0));
    // One number fills only the first channel. Alpha keeps the start value 0, unlike the
    // absent-name value of 1 above.
    set->addStringAsColorf("cf", L"0.5");
    EXPECT_EQ(set->getColorf("cf").a, 0.0f);
}

// Each add and get pair stores one value family and reads it back unchanged. Binary also turns
// into lowercase hex text.
TEST_F(AttributeSet, EveryFamilyRoundTripsThroughItsAccessors)
{
    set->addBool("bool", true);
    set->addColor("color", video::SColor(1, 2, 3, 4));
    set->addColorf("colorf", video::SColorf(0.1f, 0.2f, 0.3f, 0.4f));
    set->addVector4d("v4", core::vector4df(1, 2, 3, 4));
    set->addPosition2d("pos", core::position2di(-5, 6));
    set->addRect("rect", core::recti(1, 2, 3, 4));
    core::matrix4 m;
    // Element 13 is set so the matrix differs from identity and the check reads a stored value,
    // not a default.
    m[13] = 8;
    set->addMatrix("matrix", m);
    set->addQuaternion("quat", core::quaternion(0.1f, 0.2f, 0.3f, 0.4f));
    set->addPlane3d("plane", core::plane3df(0, 0, 1, 3));
    set->addTriangle3d("tri", core::triangle3df(core::vector3df(1, 2, 3), core::vector3df(4, 5, 6),
                                                core::vector3df(7, 8, 9)));
    set->addLine2d("l2", core::line2df(1, 2, 3, 4));
    set->addLine3d("l3", core::line3df(1, 2, 3, 4, 5, 6));
    int target = 0;
    set->addUserPointer("ptr", &target);
    unsigned char bytes[3] = {1, 2, 250};
    set->addBinary("bin", bytes, 3);
    set->addArray("arr", SStringWArray{L"x", L"y"});

    EXPECT_TRUE(set->getBool("bool"));
    EXPECT_EQ(set->getColor("color"), video::SColor(1, 2, 3, 4));
    EXPECT_FLOAT_EQ(set->getColorf("colorf").b, 0.3f);
    EXPECT_EQ(set->getVector4d("v4"), core::vector4df(1, 2, 3, 4));
    EXPECT_EQ(set->getPosition2d("pos"), core::position2di(-5, 6));
    EXPECT_EQ(set->getRect("rect"), core::recti(1, 2, 3, 4));
    EXPECT_EQ(set->getMatrix("matrix")[13], 8.0f);
    EXPECT_EQ(set->getQuaternion("quat").Z, 0.3f);
    EXPECT_EQ(set->getPlane3d("plane").D, 3.0f);
    EXPECT_EQ(set->getTriangle3d("tri").pointC, core::vector3df(7, 8, 9));
    EXPECT_EQ(set->getLine2d("l2"), core::line2df(1, 2, 3, 4));
    EXPECT_EQ(set->getLine3d("l3"), core::line3df(1, 2, 3, 4, 5, 6));
    EXPECT_EQ(set->getUserPointer("ptr"), &target);
    unsigned char out[4] = {9, 9, 9, 9};
    // Asking for 4 bytes from a 3-byte value zero-fills the last byte, overwriting the 9.
    set->getBinaryData("bin", out, 4);
    EXPECT_EQ(out[2], 250);
    EXPECT_EQ(out[3], 0);
    // Each byte becomes two lowercase hex digits, so 1, 2, 250 give 01 02 fa.
    EXPECT_EQ(set->getString("bin"), "0102fa");
    EXPECT_EQ(set->getArray("arr"), (SStringWArray{L"x", L"y"}));
    set->setAttribute("arr", SStringWArray{L"z"});
    EXPECT_EQ(set->getArray(set->findAttribute("arr")).size(), 1u);
    // A length of 1 cuts the binary down to its first byte.
    set->setAttribute("bin", bytes, 1);
    EXPECT_EQ(set->getString("bin"), "01");
}

// An enum attribute holds the chosen literal. Its int form is that literal's index in the
// attribute's list, while the overload taking a caller list matches the text exactly.
TEST_F(AttributeSet, Enumerations)
{
    const char* const literals[] = {"Point", "Spot", "Directional", nullptr};
    // Index 2 picks "Directional" from the null-terminated literal list.
    set->addEnum("e", 2, literals);
    EXPECT_STREQ(set->getEnum("e"), "Directional");
    EXPECT_EQ(set->getEnum("e", literals), 2);
    EXPECT_EQ(set->getEnum(0, literals), 2);
    // A null list finds nothing and gives -1.
    EXPECT_EQ(set->getEnum("e", nullptr), -1);
    const char* const other[] = {"directional", nullptr}; // the literal list compares exactly
    EXPECT_EQ(set->getEnum("e", other), -1);
    EXPECT_EQ(set->getInt("e"), 2);

    // Changes only the text; the lookup below uses the caller's list.
    set->setAttribute("e", "Spot", nullptr);
    EXPECT_EQ(set->getEnum("e", literals), 1);
    // An absent name creates an enum attribute whose int is the literal's position, here 1.
    set->setAttribute("made", "Spot", literals);
    EXPECT_EQ(set->getAttributeType("made"), EAT_ENUM);
    EXPECT_EQ(set->getInt("made"), 1);

    SStringArray out;
    // Copies the three stored literals. The list's null terminator is not counted.
    set->getAttributeEnumerationLiteralsOfEnumeration("e", out);
    EXPECT_EQ(out.size(), 3u);
    set->addInt("notEnum", 1);
    // Prefilled so the next two calls show that a non-enum attribute and a bad index leave the
    // output as it was.
    out = SStringArray{"kept"};
    set->getAttributeEnumerationLiteralsOfEnumeration("notEnum", out);
    set->getAttributeEnumerationLiteralsOfEnumeration(99, out);
    EXPECT_EQ(out, SStringArray{"kept"});
}

// push enters, or creates, a named child of the current group, and pop returns to the parent.
// Attribute lookups see only the current group's attributes.
TEST_F(AttributeSet, GroupsNestAndAreFoundByName)
{
    set->addInt("x", 1);
    set->push("x"); // a group and an attribute of one name live side by side
    set->addInt("inner", 2);
    EXPECT_EQ(set->getGroupName(), "x");
    EXPECT_FALSE(set->existsAttribute("x"));
    set->pop();
    EXPECT_EQ(set->getInt("x"), 1);
    EXPECT_FALSE(set->existsAttribute("inner"));
    // Pushing an existing name re-enters that group rather than making a second one, so "inner" is
    // still there.
    set->push("x");
    EXPECT_EQ(set->getInt("inner"), 2);
    set->pop();
    // The two pushes made only one group.
    EXPECT_EQ(set->getGroupsCount(), 1);

    // An integer push names the group "group" followed by the number, including its sign.
    set->push(3);
    EXPECT_EQ(set->getGroupName(), "group3");
    set->pop();
    set->push(-5);
    EXPECT_EQ(set->getGroupName(), "group-5");
    set->pop();
    // A name and a number are joined with no separator.
    set->push("slot", 12);
    EXPECT_EQ(set->getGroupName(), "slot12");
    set->pop();
    set->push("");
    EXPECT_EQ(set->getGroupName(), "");
    EXPECT_EQ(set->getAttributeCount(), 0); // not the root, though named alike
    set->pop();
    // The five groups are x, group3, group-5, slot12 and the empty-named one.
    EXPECT_EQ(set->getGroupsCount(), 5);

    // setGroup enters a child of the current group by index, and 0 is "x".
    set->setGroup(0);
    EXPECT_EQ(set->getGroupName(), "x");
    set->setGroup(7); // out of range: stays
    EXPECT_EQ(set->getGroupName(), "x");
    // Leaves "x" and returns to the root.
    set->pop();

    // A pop too many stays at the root.
    set->pop();
    set->pop();
    EXPECT_EQ(set->getInt("x"), 1);
    EXPECT_EQ(set->getGroupsCount(), 5);

    set->push("a");
    set->push("b");
    // clear drops attributes and groups and returns to the root, even from two levels deep.
    set->clear();
    EXPECT_EQ(set->getGroupsCount(), 0);
    EXPECT_EQ(set->getGroupName(), "");
    EXPECT_EQ(set->getAttributeCount(), 0);
    set->addInt("afterClear", 1);
    set->push("a");
    set->pop();
    // After clear, new groups count from zero again.
    EXPECT_EQ(set->getGroupsCount(), 1);
}

// Text getters with a caller buffer copy the value and a terminator. The sized forms truncate to
// fit and return the full length, not the number of characters copied.
TEST_F(AttributeSet, TextCopiesIntoCallerBuffers)
{
    set->addString("s", "abcdef");
    char target[16];
    std::memset(target, 'x', sizeof(target));
    // For a missing name, the unsized form writes just the terminator.
    set->getString("missing", target);
    EXPECT_EQ(target[0], 0);
    EXPECT_EQ(target[1], 'x'); // a single terminator
    set->getString("s", target);
    EXPECT_STREQ(target, "abcdef");

    char small[4];
    // Returns 6, the full length, though only 3 characters and the terminator fit in the 4-byte
    // buffer.
    EXPECT_EQ(set->getString("s", small, sizeof(small)), 6u);
    EXPECT_STREQ(small, "abc");
    EXPECT_EQ(set->getString("missing", small, sizeof(small)), 0u);
    EXPECT_STREQ(small, "");
    // A size of 0 still reports the full length.
    EXPECT_EQ(set->getString("s", small, 0), 6u);

    wchar_t wide[3];
    // A wide buffer of 3 holds "ab" and the terminator, and the return is again 6.
    EXPECT_EQ(set->getStringW("s", wide, 3), 6u);
    EXPECT_EQ(core::stringw(wide), L"ab");
    wchar_t wideAll[10];
    set->getStringW("s", wideAll);
    EXPECT_EQ(core::stringw(wideAll), L"abcdef");
}
} // namespace
