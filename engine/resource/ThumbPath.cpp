/*
 * Builds a thumbnail path from the data folder and the bare name of a texture, measuring the
 * result before writing any of it.
 */
#include "engine/resource/ThumbPath.h"

#include "core/files/FileSystem.h"

#include <cstring>

bool RUtils::GetThumbPath(char* out, unsigned size, const char* path)
{
    const char* dot = std::strrchr(path, '.');
    // A '/' counts as separator only in a path without any '\\'.
    const char* separator = std::strrchr(path, '\\');
    if (!separator)
        separator = std::strrchr(path, '/');
    if (!dot || !separator)
        return false;

    const char* name = separator + 1;
    // A dot before the separator belongs to a folder: "v1.2\\wall" keeps the whole name "wall".
    const size_t nameLength = dot > separator ? static_cast<size_t>(dot - name) : std::strlen(name);
    static constexpr char folder[] = "\\thumbs\\";
    static constexpr char extension[] = ".thumb";
    const String& dataFolder = GFileSystem.GetDataFolder();
    const size_t dataLength = static_cast<size_t>(dataFolder.Length());
    const size_t length = dataLength + sizeof(folder) - 1 + nameLength + sizeof(extension) - 1;
    // Equality fails too, since the terminator needs one byte more: 30 characters take a size of
    // 31.
    if (length >= size)
        return false;

    char* end = out;
    std::memcpy(end, dataFolder.c_str(), dataLength);
    end += dataLength;
    std::memcpy(end, folder, sizeof(folder) - 1);
    end += sizeof(folder) - 1;
    std::memcpy(end, name, nameLength);
    end += nameLength;
    std::memcpy(end, extension, sizeof(extension)); // with the terminator
    return true;
}
