/*
 * Checks the reference-counting base through a subclass that logs its onDelete hook and destructor
 * into a shared event list. The first two tests count references by hand with grab and drop, then
 * through boost::intrusive_ptr. The last test checks that the log printer drops messages until a
 * logger is installed.
 */
#include "ostrel/IReferenceCounted.h"
#include "ostrel/os/Printer.h"
#include "TestSupport.h"
#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Persists across tests in the binary, so each test that reads it clears it first.
std::vector<std::string> g_events;

struct Tracked : ostrel::IReferenceCounted
{
    Tracked() = default;
    explicit Tracked(int start) : IReferenceCounted(start) {}
    ~Tracked() override { g_events.push_back("dtor"); }
    // Reads alive inside the hook; the recorded "alive" shows onDelete runs while the object is
    // still whole, before the destructor.
    void onDelete() override { g_events.push_back(alive ? "onDelete(alive)" : "onDelete(dead)"); }
    bool alive = true;
};
} // namespace

TEST(ReferenceCounted, DropCallsOnDeleteBeforeDestructorOnLastReference)
{
    g_events.clear();
    Tracked* t = new Tracked;
    t->grab();
    EXPECT_FALSE(t->drop());
    EXPECT_EQ(t->getReferenceCount(), 1);
    EXPECT_TRUE(g_events.empty());
    EXPECT_TRUE(t->drop());
    EXPECT_EQ(g_events, (std::vector<std::string>{"onDelete(alive)", "dtor"}));
}

TEST(ReferenceCounted, IntrusivePointerFromZeroCountOwnsTheObject)
{
    g_events.clear();
    {
        // Starts the count at 0 so that the intrusive_ptr's own reference brings it to 1, and the
        // last release at scope end deletes the object.
        boost::intrusive_ptr<Tracked> p(new Tracked(0));
        EXPECT_EQ(p->getReferenceCount(), 1);
        boost::intrusive_ptr<Tracked> q = p;
        EXPECT_EQ(p->getReferenceCount(), 2);
    }
    EXPECT_EQ(g_events, (std::vector<std::string>{"onDelete(alive)", "dtor"}));
}

TEST(Printer, WithoutLoggerMessagesAreDroppedAndLevelIsNone)
{
    ASSERT_EQ(ostrel::os::Printer::Logger, nullptr);
    EXPECT_EQ(ostrel::os::Printer::getLogLevel(), ostrel::ELL_NONE);
    ostrel::os::Printer::log("nobody hears this", ostrel::ELL_ERROR);
    tessim_test::RecordingLogger logger;
    ostrel::os::Printer::log("heard", "file.txt", ostrel::ELL_WARNING);
    ASSERT_EQ(logger.messages.size(), 1u);
    EXPECT_EQ(logger.messages[0].hint, "file.txt");
    EXPECT_EQ(logger.messages[0].level, ostrel::ELL_WARNING);
}
