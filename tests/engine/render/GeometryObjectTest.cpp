// Dynamic geometry objects on the CPU side: reserving vertices in the back
// array, giving unused ones back and the frame swap.
#include "engine/render/GeometryObject.h"
#include "tests/engine/render/DynamicGeometry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The steps share one object, so each row starts from what the earlier rows left. Reserving 60 and
// giving back 10 leaves 50 vertices, 400 bytes, so the next 50 start at vertex 50 and fill all
// 100. A single vertex more is then refused.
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
        // No step expects 12345, so a granted reservation that left this unwritten would fail the
        // comparison below.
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
        // Checked after a refusal too, which must leave the 800 bytes as they were.
        EXPECT_EQ(object.m_backData->Count(), step.length) << step.lock;
    }
}

TEST(GeometryObject, GrowingTheBackArrayKeepsWhatWasWritten)
{
    // Reserved at a quarter of the capacity: the second write must grow it.
    SDynamicGeometry geometry(64, 4);
    CGeometryObject& object = geometry.object;
    // 64 vertices of 4 bytes are 256 bytes, and a quarter of that is 64 bytes or 16 vertices. The
    // first 10 vertices fit in 40 bytes, while 20 more need 120.
    EXPECT_EQ(object.m_backData->Capacity(), 64u);
    unsigned first = 0;
    std::memset(object.TryLockBuf(10, &first), 0xAB, 40);
    object.UnlockBuf(0);
    uint8_t* second = object.TryLockBuf(20, &first);
    ASSERT_NE(second, nullptr);
    std::memset(second, 0xCD, 80);
    object.UnlockBuf(0);
    // Integer arithmetic from left to right: 330 / 8 gives 41 vertices, then 164 bytes. Dividing
    // before the multiplication by 4 keeps the capacity a whole number of vertices.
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
    // A null result has no matching UnlockBuf, so a refusal must not leave the object locked.
    EXPECT_FALSE(geometry.object.m_locked);
}

TEST(GeometryObject, PreRenderSwapsTheArraysAndEmptiesTheNewBack)
{
    SDynamicGeometry geometry(32, 4);
    CGeometryObject& object = geometry.object;
    unsigned first = 0;
    std::memset(object.TryLockBuf(5, &first), 1, 20);
    object.UnlockBuf(0);
    // Both pointers are kept from before the swap, so the checks prove that the arrays themselves
    // changed places.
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
    // The three vertices just reserved put 12 bytes in the back array, so Restart has something to
    // empty.
    object.Restart();
    EXPECT_TRUE(object.m_backData->Empty());
}

TEST(GeometryObject, UploadWithNothingWrittenLeavesTheBufferAlone)
{
    SDynamicGeometry geometry(32, 4);
    // Nothing was reserved, so the array that comes to the front is empty and the upload has no
    // bytes to send.
    geometry.object.PreRender();
    geometry.object.UploadGPUData();
    EXPECT_EQ(geometry.object.m_vertexBuffer.GetCurrentBufferIndex(), 0u);
    EXPECT_EQ(geometry.object.m_vertexBuffer.GetLastWriteFrame(), -1);
}

TEST(GeometryObject, DiscardCPUDataFreesTheArraysAndTheMutex)
{
    SDynamicGeometry geometry(32, 4);
    CGeometryObject& object = geometry.object;
    // The test never deletes these two arrays itself; DiscardCPUData has to deal with them and
    // leave both pointers null.
    object.m_indexData = new unsigned short[6];
    object.m_vertexData = new uint8_t[128];
    object.DiscardCPUData();
    EXPECT_EQ(object.m_frontData, nullptr);
    EXPECT_EQ(object.m_backData, nullptr);
    EXPECT_EQ(object.m_mutex, nullptr);
    EXPECT_EQ(object.m_indexData, nullptr);
    EXPECT_EQ(object.m_vertexData, nullptr);

    // Set by hand so that the zero expected after Discard shows a request being cleared.
    object.m_releaseRequested = 1;
    object.Discard();
    EXPECT_FALSE(object.m_flags.IsInUse());
    EXPECT_FALSE(object.m_flags.IsLive());
    EXPECT_EQ(object.m_releaseRequested, 0) << "a free slot has no release pending";
}
} // namespace
