/*
 * Checks the ID'd collection and the unique-name helper. Items are stored under a name and a small
 * id taken from the lowest free slot, and 0xffff signals a missing name or a refused insert.
 * Removal fails while something outside the collection still holds the item, unless forced.
 * Removing the highest ids trims the empty run at the end of the slot vector, while a hole in the
 * middle stays. createUniqueName tries the base first, then letter suffixes, within a length
 * limit. It returns its result in the process buffer, so each test starts and stops the library
 * around it and checks the buffer's heap is empty at the end.
 */
#include "ostrel/IReferenceCounted.h"
#include "ostrel/OstrelInit.h"
#include "ostrel/core/SIDedCollection.h"
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>

using ostrel::core::detail::createUniqueName;
using ostrel::core::detail::SIDedCollection;

namespace
{
// Counts Item destructions, so the tests can tell when the last reference went away.
int g_deleted = 0;
struct Item : ostrel::IReferenceCounted
{
    // The count starts at 0, so the first ItemPtr holds the only reference; the later check for 2
    // means the test and the collection each hold one.
    explicit Item(const char* n) : IReferenceCounted(0), name(n) {}
    ~Item() override { ++g_deleted; }
    std::string name;
};
typedef boost::intrusive_ptr<Item> ItemPtr;

struct SProps
{
    int value = 0;
};
typedef SIDedCollection<Item, unsigned short, SProps> Collection;

// A heap copy made with new[], passed with the ownership argument set to true.
char* ownedCopy(const char* s)
{
    char* c = new char[std::strlen(s) + 1];
    std::strcpy(c, s);
    return c;
}
} // namespace

TEST(IDedCollection, IdsAreReusedFromTheLowestFreeSlot)
{
    g_deleted = 0;
    {
        Collection c;
        ItemPtr a(new Item("a")), b(new Item("b")), d(new Item("d"));
        // With the last argument false, the name is not handed to the collection.
        EXPECT_EQ(c.insert(a->name.c_str(), a, false), 0);
        EXPECT_EQ(c.insert(b->name.c_str(), b, false), 1);
        EXPECT_EQ(c.insert("third", d, false), 2);
        EXPECT_EQ(c.size(), 3);
        b.reset();
        // b was reset first, so the collection held the only reference; removal destroys the item,
        // and the slot count stays 3 because the hole is in the middle.
        EXPECT_TRUE(c.remove(1, false));
        EXPECT_EQ(g_deleted, 1);
        EXPECT_EQ(c.getSlotCount(), 3u);
        EXPECT_EQ(c.getId("b"), 0xffff);

        ItemPtr e(new Item("e"));
        // The freed id 1 is the lowest free slot, so it is reused, and the next free id is 3
        // again.
        EXPECT_EQ(c.insert(ownedCopy("e"), e, true), 1);
        EXPECT_EQ(c.getNextFreeId(), 3);
        EXPECT_EQ(c.getId("e"), 1);
        EXPECT_EQ(c.get(1), e);

        // Removing the highest ids cuts the empty run at the end of the vector.
        d.reset();
        e.reset();
        EXPECT_TRUE(c.remove(1, false));
        EXPECT_EQ(c.getSlotCount(), 3u);
        EXPECT_TRUE(c.remove(2, false));
        // With ids 1 and 2 both empty at the end, the vector is cut back to the single slot for
        // "a".
        EXPECT_EQ(c.getSlotCount(), 1u);
        EXPECT_EQ(c.getNextFreeId(), 1);
        EXPECT_EQ(c.size(), 1);
    }
    // b, d, e and finally a: four destructions.
    EXPECT_EQ(g_deleted, 4); // the collection's destruction dropped "a"
}

TEST(IDedCollection, RemovalOfHeldItemsNeedsForce)
{
    Collection c;
    ItemPtr held(new Item("held"));
    const unsigned short id = c.insert("held", held, false);
    c.getProperties(id)->value = 5;
    // Without force, removal is refused while the test still holds the item; the name, properties
    // and reference count stay as they were.
    EXPECT_FALSE(c.remove(id, false));
    EXPECT_EQ(c.getId("held"), id);
    EXPECT_EQ(c.getProperties(id)->value, 5);
    EXPECT_EQ(held->getReferenceCount(), 2);
    EXPECT_TRUE(c.remove(id, true));
    EXPECT_EQ(held->getReferenceCount(), 1);
    EXPECT_EQ(c.getId("held"), 0xffff);

    // Nothing at id 0 or 500, so even a forced removal returns false.
    EXPECT_FALSE(c.remove(0, true)); // empty vector
    EXPECT_FALSE(c.remove(500, true));
    EXPECT_EQ(c.getProperties(0), nullptr);
}

TEST(IDedCollection, NamesAreCaseSensitiveAndWalkedInOrder)
{
    Collection c;
    ItemPtr x(new Item("x"));
    c.insert("Texture", x, false);
    c.insert("Alpha", x, false);
    c.insert("beta", x, false);
    EXPECT_EQ(c.getId("texture"), 0xffff);
    EXPECT_EQ(c.getId("Texture"), 0);
    EXPECT_EQ(c.getId(""), 0xffff);
    std::string order;
    for (Collection::iterator it = c.begin(); it != c.end(); ++it)
        order += std::string(it->first.Name) + ",";
    // Walked in byte order of the names, so uppercase comes before lowercase.
    EXPECT_EQ(order, "Alpha,Texture,beta,");
    // A second registration of a name is refused instead of corrupting the map.
    EXPECT_EQ(c.insert("Alpha", x, false), 0xffff);
    EXPECT_EQ(c.size(), 3);
}

namespace
{
struct UniqueNames : ::testing::Test
{
    // createUniqueName works in the process buffer, which exists only between init and exit.
    void SetUp() override { ASSERT_TRUE(ostrel::init()); }
    void TearDown() override { ostrel::exit(); }

    std::string make(const char* base, ostrel::u32 maxLength)
    {
        // The predicate reports whether a candidate is already taken; the returned buffer must be
        // released, or the heap checks below fail.
        char* name = createUniqueName(base, maxLength, [this](const char* n) { return taken.count(n) != 0; });
        if (!name) return "<null>";
        std::string result = name;
        ostrel::core::releaseProcessBuffer(name);
        return result;
    }
    std::set<std::string> taken;
};
} // namespace

TEST_F(UniqueNames, LettersCountUpAfterTheBase)
{
    EXPECT_EQ(make("Tex", 1015), "Tex");
    taken.insert("Tex");
    // "Tex" is taken, so the first single-letter suffix is tried.
    EXPECT_EQ(make("Tex", 1015), "TexA");
    for (char ch = 'A'; ch <= 'Z'; ++ch)
        taken.insert(std::string("Tex") + ch);
    // With every one-letter suffix taken, the search moves to two letters.
    EXPECT_EQ(make("Tex", 1015), "TexAA");
    taken.insert("TexAA");
    EXPECT_EQ(make("Tex", 1015), "TexAB");

    // The carry: RAZ is followed by RBAA.
    for (char ch = 'A'; ch <= 'Z'; ++ch)
        taken.insert(std::string("TexA") + ch);
    EXPECT_EQ(make("Tex", 1015), "TexBAA");
    // Every name returned by make was released, so the scratch heap has nothing in use.
    EXPECT_EQ(ostrel::core::detail::getProcessBufferHeapUsedBytes(), 0u);
}

TEST_F(UniqueNames, NoNameBeyondTheLimit)
{
    taken.insert("ab");
    // A limit of 3 leaves room for one letter after "ab".
    EXPECT_EQ(make("ab", 3), "abA");
    for (char ch = 'A'; ch <= 'Z'; ++ch)
        taken.insert(std::string("ab") + ch);
    // Every one-letter suffix is taken, and two letters would exceed the limit, so no name is
    // made.
    EXPECT_EQ(make("ab", 3), "<null>");
    // A taken base that already fills the limit, and a base longer than the limit.
    EXPECT_EQ(make("ab", 2), "<null>");
    EXPECT_EQ(make("abcdef", 3), "<null>");
    EXPECT_EQ(ostrel::core::detail::getProcessBufferHeapUsedBytes(), 0u);
}
