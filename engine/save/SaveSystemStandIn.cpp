/*
 * Collects save bytes in one heap buffer that GSaveSystem owns and frees at exit. DataWrite
 * appends at m_size and may move the buffer, so a pointer from GetData holds only until the next
 * write.
 */
#include "engine/save/SaveSystemStandIn.h"

#include "engine/reflection/BinaryStateSerializer.h"

#include <cstdlib>
#include <cstring>
#include <new>

CSaveSystem GSaveSystem;

namespace
{
const unsigned GROWTH = 1000000;
} // namespace

CSaveSystem::~CSaveSystem() { std::free(m_data); }

bool CSaveSystem::DataWrite(const char* data, unsigned length)
{
    // Subtracting cannot wrap, since m_size never exceeds m_capacity; adding length to m_size
    // could.
    if (m_capacity - m_size < length)
    {
        // Summed in 64 bits so that an oversized total is seen and refused; a first write of 10
        // bytes allocates 1,000,010.
        const uint64_t capacity = uint64_t(m_capacity) + length + GROWTH;
        if (capacity > UINT32_MAX)
            return false;
        char* grown = static_cast<char*>(std::malloc(static_cast<size_t>(capacity)));
        if (!grown)
            return false;
        if (m_size)
            std::memcpy(grown, m_data, m_size);
        // Freed only after the copy, so a failed allocation leaves the old data usable.
        std::free(m_data);
        m_data = grown;
        m_capacity = static_cast<unsigned>(capacity);
    }
    if (length)
        std::memcpy(m_data + m_size, data, length);
    m_size += length;
    return true;
}

bool CSaveSystem::Load(String name, bool)
{
    m_lastLoad = name;
    return false;
}

BinarySerialization::CBinarySerializer* CSaveSystem::GetBinarySerializer()
{
    if (!m_binarySerializer)
        m_binarySerializer = std::make_unique<BinarySerialization::CBinarySerializer>();
    return m_binarySerializer.get();
}

void CSaveSystem::ResetBinarySerializer() { m_binarySerializer.reset(); }

void CSaveSystem::SetBinaryDeserializer(std::unique_ptr<BinarySerialization::CBinaryDeserializer> deserializer)
{
    m_binaryDeserializer = std::move(deserializer);
}
