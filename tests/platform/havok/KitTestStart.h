#pragma once
// Starts the physics kit for a test over a counting allocator and stops it
// again: every block the kit or Bullet takes is counted with its size, so a
// test sees what is still held and whether each block came back with the size
// it was taken with. Reports of the kit's own error handler are kept.
//
// CKitTest is the fixture: the kit runs for the whole test, and at its end
// every block must be back and no free may have named a wrong size.

#include "platform/havok/KitBaseSystem.h"
#include "platform/havok/KitMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CKitCountingAllocator final : public hkMemoryAllocator
{
public:
    void* blockAlloc(int numBytes) override
    {
        const size_t size = (static_cast<size_t>(numBytes > 0 ? numBytes : 1) + 15) & ~size_t(15);
        void* block = std::aligned_alloc(16, size);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_live[block] = numBytes;
        ++m_allocations;
        return block;
    }
    void blockFree(void* block, int numBytes) override
    {
        if (!block)
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto found = m_live.find(block);
            if (found == m_live.end() || found->second != numBytes)
            {
                ++m_wrongFrees; // an unknown block, or the wrong size: keep it, it is the test's evidence
                return;
            }
            m_live.erase(found);
        }
        std::free(block);
    }
    void getMemoryStatistics(MemoryStatistics&) override {}
    int getAllocatedSize(const void*, int numBytes) override { return numBytes; }

    int LiveBlocks() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(m_live.size());
    }
    int Allocations() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_allocations;
    }
    int WrongFrees() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_wrongFrees;
    }

private:
    mutable std::mutex m_mutex;
    std::map<void*, int> m_live; // block -> size asked for
    int m_allocations = 0;
    int m_wrongFrees = 0;
};

// The kit started over its own counting allocator while Start has succeeded
// and Stop has not run.
class CKitTestStart
{
public:
    ~CKitTestStart()
    {
        if (m_started)
            Stop();
    }

    bool Start()
    {
        hkMemoryRouter* router = hkMemoryInitUtil::initFreeListLargeBlock(
            &m_allocator, hkMemorySystem::FrameInfo(0x10000), nullptr, hkMemorySystem::FLAG_ALL);
        if (!router)
            return false;
        if (hkBaseSystem::init(router, &CKitTestStart::Report, this) != HK_SUCCESS)
        {
            hkMemoryInitUtil::quit();
            return false;
        }
        m_started = true;
        return true;
    }
    bool Stop()
    {
        m_started = false;
        const bool baseQuit = hkBaseSystem::quit() == HK_SUCCESS;
        return hkMemoryInitUtil::quit() == HK_SUCCESS && baseQuit;
    }

    CKitCountingAllocator& Allocator() { return m_allocator; }
    const std::vector<std::string>& Reports() const { return m_reports; }

private:
    static void Report(const char* text, void* context)
    {
        static_cast<CKitTestStart*>(context)->m_reports.push_back(text);
    }

    CKitCountingAllocator m_allocator;
    std::vector<std::string> m_reports;
    bool m_started = false;
};

class CKitTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_kit.Start()); }
    void TearDown() override
    {
        ASSERT_TRUE(m_kit.Stop());
        EXPECT_EQ(m_kit.Allocator().LiveBlocks(), 0) << "kit blocks still held after the kit stopped";
        EXPECT_EQ(m_kit.Allocator().WrongFrees(), 0) << "blocks returned with another size than they were taken with";
    }

    CKitTestStart m_kit;
};
