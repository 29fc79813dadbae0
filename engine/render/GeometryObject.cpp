/*
 * Keeps the CPU side of a geometry stream in two byte arrays and hands the finished one to the
 * vertex buffer. Writers append to the back array under a spinning mutex, PreRender swaps it to
 * the front, and UploadGPUData sends it on. CreateDynamicData must come before any of these, after
 * stride and capacity are set.
 */
#include "engine/render/GeometryObject.h"

#include "core/log/Assert.h"

#include <algorithm>
#include <thread>
#include <utility>

void CStreamMutex::LockContended()
{
    constexpr int SpinRounds = 64;
    int round = 0;
    // The plain load comes first so that waiters mostly read; the exchange, which writes, is tried
    // once the mutex looks free. It can still lose to another writer, and then the loop goes on.
    while (QZSys::AtomicLoadRelaxed(&m_held) != 0 || QZSys::AtomicExchange32(&m_held, 1) != 0)
    {
        if (round < SpinRounds)
        {
            ++round;
            QZSys::SpinPause();
        }
        else
            std::this_thread::yield();
    }
}

CGeometryObject::~CGeometryObject() { DiscardCPUData(); }

void CGeometryObject::CreateDynamicData()
{
    m_mutex = new CStreamMutex();
    m_frontData = new ByteArray();
    m_backData = new ByteArray();
    m_frontData->Reserve(m_capacityBytes / 4);
    m_backData->Reserve(m_capacityBytes / 4);
}

uint8_t* CGeometryObject::TryLockBuf(unsigned vertexCount, unsigned* firstVertex)
{
    return Lock(vertexCount, firstVertex, true);
}

uint8_t* CGeometryObject::TryLockBufForOverwrite(unsigned vertexCount, unsigned* firstVertex)
{
    return Lock(vertexCount, firstVertex, false);
}

uint8_t* CGeometryObject::Lock(unsigned vertexCount, unsigned* firstVertex, bool cleared)
{
    m_mutex->Lock();
    // In 64 bits: a count near the 32-bit limit must not wrap past the check.
    const uint64_t length = m_backData->Count();
    if (uint64_t(vertexCount) * m_stride + length > m_capacityBytes)
    {
        // A refusal leaves nothing held, so a caller that got null must not call UnlockBuf.
        m_mutex->Unlock();
        return nullptr;
    }
    m_locked = true;
    const unsigned first = static_cast<unsigned>(length / m_stride);
    *firstVertex = first;
    const unsigned need = (vertexCount + first) * m_stride;
    // Grown by 11/8 and kept between frames, so a steady frame allocates nothing.
    if (m_backData->Capacity() < need)
        m_backData->Reserve((vertexCount + first) * 11 / 8 * m_stride);
    if (cleared)
        m_backData->Resize(need);
    else
        m_backData->ResizeForOverwrite(need);
    // The address is taken after the growth, which may have moved the array.
    return m_backData->Data() + first * m_stride;
}

void CGeometryObject::UnlockBuf(unsigned unusedVertices)
{
    // Unused vertices are cut from the tail, which is this writer's own because the mutex is still
    // held. The minimum keeps the count from going below zero.
    const unsigned unusedBytes = std::min(unusedVertices * m_stride, m_backData->Count());
    if (unusedBytes != 0)
        m_backData->Resize(m_backData->Count() - unusedBytes);
    m_locked = false;
    m_mutex->Unlock();
}

void CGeometryObject::ReserveWhole()
{
    m_frontData->Reserve(m_capacityBytes);
    m_backData->Reserve(m_capacityBytes);
}

uint8_t* CGeometryObject::TryTakeRange(unsigned vertexCount, unsigned* firstVertex)
{
    // Whole arrays never grow, so the range stays where the lock found it.
    IRONVALE_VERIFY_OR_RETURN(m_backData->Capacity() >= m_capacityBytes, nullptr);
    uint8_t* range = Lock(vertexCount, firstVertex, false);
    if (range)
        UnlockBuf(0);
    return range;
}

void CGeometryObject::PreRender()
{
    // The old front array was uploaded earlier, so it can be emptied and written again. Raising
    // the generation voids ranges taken before the swap.
    std::swap(m_frontData, m_backData);
    m_backData->Clear();
    ++m_generation;
}

void CGeometryObject::Restart()
{
    m_backData->Clear();
    ++m_generation;
}

void CGeometryObject::UploadGPUData()
{
    if (m_frontData->Empty())
        return;
    // The vertex buffer moves on to its next buffer, so the GPU may still read
    // the ones written in earlier frames.
    m_vertexBuffer.WriteData(m_frontData->Data(), std::min(m_capacityBytes, m_frontData->Count()));
}

void CGeometryObject::DiscardCPUData()
{
    // Each pointer is nulled as it is deleted, so the destructor can run this again after an
    // explicit call.
    delete[] std::exchange(m_indexData, nullptr);
    delete[] std::exchange(m_vertexData, nullptr);
    delete std::exchange(m_frontData, nullptr);
    delete std::exchange(m_backData, nullptr);
    delete std::exchange(m_mutex, nullptr);
}
