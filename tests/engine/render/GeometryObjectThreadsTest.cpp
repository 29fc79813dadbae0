// Dynamic geometry objects written by writers on several threads at once
// (ThreadSanitizer runs these too).
#include "engine/render/GeometryObject.h"
#include "tests/engine/render/DynamicGeometry.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace
{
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
