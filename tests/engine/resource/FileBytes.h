#pragma once
// Byte builders of the resource tests' file fixtures: values appended in
// their little-endian width, and runs of bytes written as numbers.

#include <initializer_list>
#include <string>

namespace FileBytes
{
template <class T>
void Put(std::string& bytes, T value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

inline std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values)
        bytes.push_back(static_cast<char>(value));
    return bytes;
}
} // namespace FileBytes
