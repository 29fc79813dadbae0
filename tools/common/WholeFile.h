#pragma once
// Writes a tool's output file in one go.

#include <cstddef>

// Writes size bytes to path, replacing the file; false when it cannot be
// written whole.
bool WriteWholeFile(const char* path, const void* data, size_t size);
