#include "ostrel/IEventReceiver.h"
#include "ostrel/core/SAllocator.h"
#include "ostrel/io/IAttributeExchangingObject.h"
#include "ostrel/memory/EMemoryHint.h"
#include <boost/intrusive_ptr.hpp>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <malloc.h>
#include <new>

// AddressSanitizer brings its own global operators (resolved before the engine's), so these
// checks of the engine's operators only mean something in normal builds.
#if defined(__SANITIZE_ADDRESS__)
#define SKIP_WITHOUT_ENGINE_NEW() GTEST_SKIP() << "the sanitizer's operator new is in use"
#else
#define SKIP_WITHOUT_ENGINE_NEW() (void)0
#endif

// The hooks are the application's plain C-heap functions, so what global new hands out must be
// a C-heap block of at least the requested size, and blocks cross freely between the hooks and
// the global operators.
TEST(GlobalNew, ReachesTheHooksBothWays)
{
    SKIP_WITHOUT_ENGINE_NEW();
    char* p = new char[1000];
    ASSERT_NE(p, nullptr);
    EXPECT_GE(malloc_usable_size(p), 1000u);
    std::memset(p, 1, 1000);
    OstrelFree(p); // a block of new goes back through the hook

    void* q = OstrelAlloc(64, ostrel::memory::EMH_DEFAULT);
    ASSERT_NE(q, nullptr);
    ::operator delete[](q); // and a hook block through delete

    ::operator delete(nullptr); // null is passed on
    ::operator delete[](nullptr);
}

TEST(GlobalNew, ZeroBytesGiveDistinctBlocks)
{
    SKIP_WITHOUT_ENGINE_NEW();
    void* a = ::operator new(0);
    void* b = ::operator new(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    ::operator delete(a);
    ::operator delete(b);
}

TEST(GlobalNew, EngineContainersAllocateThroughTheHooks)
{
    ostrel::core::vector<std::uint64_t> v(4096, 7);
    EXPECT_GE(malloc_usable_size(v.data()), 4096 * sizeof(std::uint64_t));
    ostrel::core::stringc s(300, 'x');
    EXPECT_GE(malloc_usable_size(&s[0]), 301u);
}

TEST(GlobalNewDeathTest, ExhaustedHeapStopsWithAMessage)
{
    SKIP_WITHOUT_ENGINE_NEW();
    // new must never hand null to code that does not test for it.
    EXPECT_DEATH(
        {
            void* p = ::operator new(static_cast<std::size_t>(1) << 62);
            std::printf("%p\n", p);
        },
        "out of memory");
    void* p = ::operator new(static_cast<std::size_t>(1) << 62, std::nothrow);
    EXPECT_EQ(p, nullptr);
}

namespace
{
int g_exchangerDeleted = 0;
struct Node : ostrel::io::IAttributeExchangingObject, ostrel::IEventReceiver
{
    ~Node() override { ++g_exchangerDeleted; }
    bool onEvent(const ostrel::SEvent&) override { return true; }
};
} // namespace

TEST(ObjectModel, InterfacesShareOneCountThroughTheVirtualBase)
{
    g_exchangerDeleted = 0;
    Node* n = new Node;
    ostrel::io::IAttributeExchangingObject* ex = n;
    ex->serializeAttributes(nullptr, nullptr); // the base does nothing
    {
        boost::intrusive_ptr<ostrel::IReferenceCounted> holder(ex);
        EXPECT_EQ(n->getReferenceCount(), 2);
    }
    EXPECT_EQ(n->getReferenceCount(), 1);
    EXPECT_TRUE(ex->drop());
    EXPECT_EQ(g_exchangerDeleted, 1);
}
