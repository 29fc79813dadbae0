// Fuzz target of the localisation parser: any bytes, read as the main file of
// a language (named files resolve to further in-memory files or to nothing),
// load or fail without crashing, and every load comes to an end.
#include "core/files/FileSystem.h"
#include "core/localisation/LocStringTable.h"
#include "core/localisation/LocStringParser.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const String path = StringUniFilesDirectory + "fuzz.uni";
    GFileSystem.SetVirtualFile(path, reinterpret_cast<const char*>(data), static_cast<uint32_t>(size));
    CLocStringTable table;
    table.ReadFile(String("fuzz"));
    for (const char* key : {"UI_letters_lowercase", "A", "K"})
        table.GetString(String(key));
    GFileSystem.RemoveVirtualFile(path);
    return 0;
}
