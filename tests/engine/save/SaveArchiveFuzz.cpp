// Fuzz target of the save archive readers held in memory: any bytes must be
// read or refused without a crash, a leak or an allocation above the caps.
#include "core/files/FileDataSimpleXMLNode.h"
#include "core/memory/Memory.h"
#include "engine/save/SaveSystem.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size > CSaveSystem::ARCHIVE_BUFFER_SIZE)
        return 0;
    std::vector<char> archive(bytes, bytes + size);
    char* data = nullptr;
    int read = 0;
    CSaveSystem::LoadBinFromBuffer(archive.data(), unsigned(archive.size()), data, read);
    if (data && data[read] != '\0')
        __builtin_trap();
    GFree(data);
    CSaveSystem::LoadMetaFromBuffer(archive.data(), unsigned(archive.size()));
    return 0;
}
