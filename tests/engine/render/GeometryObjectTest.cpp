// Dynamic geometry objects on the CPU side: reserving vertices in the back
// array, giving unused ones back, the frame swap, and writers on several
// threads.
#include "engine/render/GeometryObject.h"

#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace
{
// A dynamic object of capacity vertices of stride bytes, as the renderer
// makes one.
struct SDynamicGeometry
{
    SDynamicGeometry(unsigned capacity, unsigned stride)
    {
        object.m_stride = stride;
        object.m_capacityBytes = capacity * stride;
        object.m_dynamic = 1;
        object.CreateDynamicData();
    }
    CGeometryObject object;
};

TEST(GeometryObject, ReservationsFollowOneAnotherUpToTheCapacity)
{
    SDynamicGeometry geometry(100, 8);
    CGeometryObject& object = geometry.object;
    struct SStep
    {
        unsigned lock;   // vertices asked for
        unsigned unused; // given back at unlock
        bool granted;
        unsigned first;  // first vertex when granted
        unsigned length; // back array bytes afterwards
    };
    const SStep steps[] = {
        {60, 10, true, 0, 50 * 8},
        {50, 0, true, 50, 100 * 8},
        {1, 0, false, 0, 100 * 8},
    };
    for (const SStep& step : steps)
    {
        unsigned first = 12345;
        uint8_t* data = object.TryLockBuf(step.lock, &first);
        ASSERT_EQ(data != nullptr, step.granted) << step.lock;
        if (data)
        {
            EXPECT_EQ(first, step.first);
            EXPECT_TRUE(object.m_locked);
            EXPECT_EQ(data, object.m_backData->Data() + first * 8);
            object.UnlockBuf(step.unused);
            EXPECT_FALSE(object.m_locked);
        }
        EXPECT_EQ(object.m_backData->Count(), step.length) << step.lock;
    }
}

TEST(GeometryObject, GrowingTheBackArrayKeepsWhatWasWritten)
{
    // Reserved at a quarter of the capacity: the second write must grow it.
    SDynamicGeometry geometry(64, 4);
    CGeometryObject& object = geometry.object;
    EXPECT_EQ(object.m_backData->Capacity(), 64u);
    unsigned first = 0;
    std::memset(object.TryLockBuf(10, &first), 0xAB, 40);
    object.UnlockBuf(0);
    uint8_t* second = object.TryLockBuf(20, &first);
    ASSERT_NE(second, nullptr);
    std::memset(second, 0xCD, 80);
    object.UnlockBuf(0);
    EXPECT_EQ(object.m_backData->Capacity(), 30u * 11 / 8 * 4);
    const uint8_t* bytes = object.m_backData->Data();
    for (unsigned i = 0; i < 120; ++i)
        ASSERT_EQ(bytes[i], i < 40 ? 0xAB : 0xCD) << i;
}

TEST(GeometryObject, AHugeCountIsRefusedInsteadOfWrapping)
{
    // 0x40000000 vertices of 4 bytes wrap to 0 in 32 bits.
    SDynamicGeometry geometry(16, 4);
    unsigned first = 0;
    EXPECT_EQ(geometry.object.TryLockBuf(0x40000000u, &first), nullptr);
    EXPECT_FALSE(geometry.object.m_locked);
}

TEST(GeometryObject, PreRenderSwapsTheArraysAndEmptiesTheNewBack)
{
    SDynamicGeometry geometry(32, 4);
    CGeometryObject& object = geometry.object;
    unsigned first = 0;
    std::memset(object.TryLockBuf(5, &first), 1, 20);
    object.UnlockBuf(0);
    CGeometryObject::ByteArray* written = object.m_backData;
    CGeometryObject::ByteArray* previous = object.m_frontData;

    object.PreRender();
    EXPECT_EQ(object.m_frontData, written);
    EXPECT_EQ(object.m_frontData->Count(), 20u);
    EXPECT_EQ(object.m_backData, previous);
    EXPECT_TRUE(object.m_backData->Empty());

    object.TryLockBuf(3, &first);
    object.UnlockBuf(0);
    EXPECT_EQ(first, 0u) << "a new frame starts at vertex 0";
    object.Restart();
    EXPECT_TRUE(object.m_backData->Empty());
}

TEST(GeometryObject, UploadWithNothingWrittenLeavesTheBufferAlone)
{
    SDynamicGeometry geometry(32, 4);
    geometry.object.PreRender();
    geometry.object.UploadGPUData();
    EXPECT_EQ(geometry.object.m_vertexBuffer.GetCurrentBufferIndex(), 0u);
    EXPECT_EQ(geometry.object.m_vertexBuffer.GetLastWriteFrame(), -1);
}

TEST(GeometryObject, DiscardCPUDataFreesTheArraysAndTheMutex)
{
    SDynamicGeometry geometry(32, 4);
    CGeometryObject& object = geometry.object;
    object.m_indexData = new unsigned short[6];
    object.m_vertexData = new uint8_t[128];
    object.DiscardCPUData();
    EXPECT_EQ(object.m_frontData, nullptr);
    EXPECT_EQ(object.m_backData, nullptr);
    EXPECT_EQ(object.m_mutex, nullptr);
    EXPECT_EQ(object.m_indexData, nullptr);
    EXPECT_EQ(object.m_vertexData, nullptr);

    object.m_releaseRequested = 1;
    object.Discard();
    EXPECT_FALSE(object.m_flags.IsInUse());
    EXPECT_FALSE(object.m_flags.IsLive());
    EXPECT_EQ(object.m_releaseRequested, 0) << "a free slot has no release pending";
}

// Writers on several threads: Threads of them each write Writes ranges of
// Vertices 4-byte marks (the write's number) into what write(Vertices)
// hands out.
constexpr unsigned Threads = 4;
constexpr unsigned Writes = 200;
constexpr unsigned Vertices = 3;
constexpr unsigned Marks = Threads * Writes;

template <class FWrite>
void WriteMarksOnThreads(FWrite write)
{
    std::vector<std::thread> writers;
    for (unsigned t = 0; t < Threads; ++t)
        writers.emplace_back(
            [&write, t]
            {
                for (unsigned i = 0; i < Writes; ++i)
                {
                    const uint32_t mark = t * Writes + i;
                    write(Vertices,
                          [mark](uint8_t* data)
                          {
                              for (unsigned v = 0; v < Vertices; ++v)
                                  std::memcpy(data + v * 4, &mark, 4);
                          });
                }
            });
    for (std::thread& writer : writers)
        writer.join();
}

// Every mark found once, whole, in the back array.
void ExpectEachMarkOnceWhole(const CGeometryObject& object)
{
    ASSERT_EQ(object.m_backData->Count(), Marks * Vertices * 4);
    std::vector<unsigned> seen(Marks, 0);
    const uint32_t* marks = reinterpret_cast<const uint32_t*>(object.m_backData->Data());
    for (unsigned v = 0; v < Marks * Vertices; v += Vertices)
    {
        ASSERT_LT(marks[v], Marks);
        for (unsigned k = 1; k < Vertices; ++k)
            ASSERT_EQ(marks[v + k], marks[v]);
        ++seen[marks[v]];
    }
    for (unsigned count : seen)
        ASSERT_EQ(count, 1u);
}

// Writers on several threads each get a range of their own.
TEST(GeometryObject, WritersOnSeveralThreadsGetSeparateRanges)
{
    SDynamicGeometry geometry(Marks * Vertices, 4);
    CGeometryObject& object = geometry.object;
    WriteMarksOnThreads(
        [&object](unsigned count, auto fill)
        {
            unsigned first = 0;
            fill(object.TryLockBuf(count, &first));
            object.UnlockBuf(0);
        });
    ExpectEachMarkOnceWhole(object);
}

// A stream reserved whole hands out ranges that writers on several threads
// fill after the mutex is given back: the array never moves under them and
// a range past the capacity is refused. An emptying starts a new
// generation; a stream not reserved whole refuses.
TEST(GeometryObject, AWholeStreamHandsOutRangesThatStayInPlace)
{
    SDynamicGeometry geometry(Marks * Vertices, 4);
    CGeometryObject& object = geometry.object;
    unsigned first = 0;
    {
        CWarningLog log(LOG_ERROR);
        EXPECT_EQ(object.TryTakeRange(1, &first), nullptr);
        EXPECT_TRUE(log.Has("ASSERT!"));
    }
    object.ReserveWhole();
    const uint8_t* base = object.m_backData->Data();
    WriteMarksOnThreads(
        [&object](unsigned count, auto fill)
        {
            unsigned at = 0;
            fill(object.TryTakeRange(count, &at));
        });
    EXPECT_EQ(object.m_backData->Data(), base);
    EXPECT_FALSE(object.m_locked);
    ExpectEachMarkOnceWhole(object);

    EXPECT_EQ(object.TryTakeRange(1, &first), nullptr);
    const uint32_t generation = object.m_generation;
    object.Restart();
    EXPECT_EQ(object.m_generation, generation + 1);
    EXPECT_EQ(object.TryTakeRange(1, &first), base);
    EXPECT_EQ(first, 0u);
    object.PreRender();
    EXPECT_EQ(object.m_generation, generation + 2);
    EXPECT_EQ(object.m_backData->Capacity(), Marks * Vertices * 4) << "both arrays are whole";
}
} // namespace
