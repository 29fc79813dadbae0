#pragma once
// A kit stream over bytes in memory that hands out at most its step per
// read, as a file reader may; m_at tells how far the reader got.

#include "platform/havok/KitStream.h"

#include <cstdint>
#include <cstring>
#include <vector>

class CStepReader : public hkStreamReader
{
public:
    CStepReader(const std::vector<uint8_t>& bytes, int step)
        : m_bytes(bytes)
        , m_step(step)
    {
    }
    hkBool isOk() const override { return true; }
    int read(void* buffer, int numBytes) override
    {
        int count = numBytes < m_step ? numBytes : m_step;
        count = count < int(m_bytes.size() - m_at) ? count : int(m_bytes.size() - m_at);
        if (count > 0)
            std::memcpy(buffer, m_bytes.data() + m_at, size_t(count));
        m_at += size_t(count);
        return count;
    }
    size_t m_at = 0;

private:
    const std::vector<uint8_t>& m_bytes;
    int m_step;
};
