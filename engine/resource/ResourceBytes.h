#pragma once
// Checked little-endian reads and plain appends for the binary forms of the
// material data: a read either takes all its bytes or reports false, so a
// damaged form is refused instead of read past its end.

#include "core/base/ByteStream.h"
#include "core/base/DynArray.h"

#include <cstdint>
#include <type_traits>

namespace ResourceBytes
{
template <class T>
bool Read(IByteSource& source, T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return source.Read(&value, sizeof(T)) == sizeof(T);
}

// Reads count bytes into bytes (resized to count); false, before allocating,
// when the source holds fewer.
template <class TArray>
bool ReadBlock(IByteSource& source, uint32_t count, TArray& bytes)
{
    if (source.GetBytesLeft() < count)
        return false;
    bytes.Resize(count);
    return count == 0 || source.Read(bytes.Data(), count) == count;
}

template <class TArray>
void Append(TArray& bytes, const void* data, uint32_t count)
{
    const auto* source = static_cast<const unsigned char*>(data);
    for (uint32_t i = 0; i < count; ++i)
        bytes.PushBack(source[i]);
}

template <class TArray, class T>
void Append(TArray& bytes, const T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    Append(bytes, &value, sizeof(T));
}
} // namespace ResourceBytes
