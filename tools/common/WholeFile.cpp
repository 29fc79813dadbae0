#include "tools/common/WholeFile.h"

#include <cstdio>

namespace
{
// One read of the file's size: reading byte by byte through a stream costs
// a call per byte, seconds for the sample data's textures in an unoptimised
// tree.
template <class TBytes>
bool ReadInto(const std::filesystem::path& path, TBytes& bytes)
{
    bytes.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bool read = std::fseek(file, 0, SEEK_END) == 0;
    const long size = read ? std::ftell(file) : -1;
    read = size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (read)
    {
        bytes.resize(static_cast<size_t>(size));
        read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    if (!read)
        bytes.clear();
    return read;
}
} // namespace

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes) { return ReadInto(path, bytes); }

bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes) { return ReadInto(path, bytes); }

bool WriteWholeFile(const char* path, const void* data, size_t size)
{
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}
