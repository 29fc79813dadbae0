#pragma once
// ReadFileValue / WriteFileValue: one fixed-size value read from or written
// to a file as its bytes in memory (the navigation files are little-endian
// without padding, as the value is in memory). Each returns false when the
// file gives or takes fewer bytes than the value holds; the value read is
// then unusable. Thread-safe as far as the file is.
#include "core/files/File.h"

namespace PathLib
{
template <class T>
bool ReadFileValue(IFile& file, T& value)
{
    return file.Read(&value, sizeof(T)) == sizeof(T);
}

template <class T>
bool WriteFileValue(IFile& file, const T& value)
{
    return file.Write(&value, sizeof(T)) == sizeof(T);
}
} // namespace PathLib
