#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/system/Mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
std::atomic<int> GDeletions{0};

class CShared : public CRefCountedObject
{
public:
    ~CShared() override { ++GDeletions; }
    const char* GetClassName() const override { return "CShared"; }
    int m_value = 42;
};

// Holds another object whose last release happens inside this destructor.
class CParent : public CRefCountedObject
{
public:
    CParent()
        : m_child(new CShared)
    {
    }
    const char* GetClassName() const override { return "CParent"; }
    Ptr<CShared> m_child;
};
} // namespace

TEST(PtrThreads, CopiesOnManyThreadsKeepTheCountExact)
{
    GDeletions = 0;
    {
        const Ptr<CShared> shared(new CShared);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
        {
            threads.emplace_back(
                [&shared]
                {
                    TDynArray<Ptr<CShared>> copies;
                    for (int round = 0; round < 2000; ++round)
                    {
                        copies.PushBack(shared);
                        EXPECT_EQ(copies.Back()->m_value, 42);
                        if (copies.Count() == 16)
                            copies.Clear();
                    }
                });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(shared->GetRefCount(), 1);
        EXPECT_EQ(GDeletions.load(), 0);
    }
    EXPECT_EQ(GDeletions.load(), 1);
}

TEST(PtrThreads, LastReleaseOnAnyThreadDeletesOnce)
{
    GDeletions = 0;
    constexpr int Objects = 200;
    for (int i = 0; i < Objects; ++i)
    {
        Ptr<CParent> parent(new CParent);
        std::thread a([copy = parent] { Ptr<CParent> local = copy; });
        std::thread b([copy = parent] { Ptr<CParent> local = copy; });
        parent = nullptr;
        a.join();
        b.join();
    }
    EXPECT_EQ(GDeletions.load(), Objects);
}

// Counted pointers of both guardians take no process-wide lock: another
// thread makes, copies, converts and releases them to their deletion while
// this one holds the reference-count mutex.
TEST(PtrThreads, CountsChangeWhileAnotherThreadHoldsTheReferenceCountMutex)
{
    GDeletions = 0;
    CMutex::CScopedLock lock(&GRefCountedObjectMutex);
    std::thread worker(
        []
        {
            Ptr<CParent> parent(new CParent);
            Ptr<CParent> copy = parent;
            const Ptr<CRefCountedObject> base(copy);
            Ptr<CShared, PtrGuardianMultiThreadsUnsafe> alone(new CShared);
            Ptr<CShared, PtrGuardianMultiThreadsUnsafe> aloneCopy = alone;
            parent = nullptr;
            copy = nullptr;
            aloneCopy = nullptr;
            alone = nullptr;
        });
    worker.join();
    EXPECT_EQ(GDeletions.load(), 2);
}
