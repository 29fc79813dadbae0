#pragma once
// The message layout shared by CPipe and CLockFreePipe: a header of the
// message type and the payload size (unsigned 32-bit each, native order, no
// padding), then the payload. Messages follow each other directly.

#include <cstdint>
#include <cstring>

struct SPipeMessageHeader
{
    uint32_t m_type;
    uint32_t m_size; // payload bytes
};

static_assert(sizeof(SPipeMessageHeader) == 8, "the header is two packed 32-bit fields");

namespace PipeMessage
{
inline constexpr uint32_t HeaderSize = sizeof(SPipeMessageHeader);

inline void WriteHeader(uint8_t* at, uint32_t type, uint32_t size)
{
    const SPipeMessageHeader header{type, size};
    std::memcpy(at, &header, HeaderSize);
}

inline SPipeMessageHeader ReadHeader(const uint8_t* at)
{
    SPipeMessageHeader header;
    std::memcpy(&header, at, HeaderSize);
    return header;
}
} // namespace PipeMessage
