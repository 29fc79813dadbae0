#pragma once
// Reads a tool's input file and writes its output file in one go.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Reads the whole file at path into bytes; false when it cannot be opened or
// read whole.
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes);
bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes);

// Writes size bytes to path, replacing the file; false when it cannot be
// written whole.
bool WriteWholeFile(const char* path, const void* data, size_t size);
