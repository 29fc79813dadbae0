/*
 * Walks every tree of the interned string table and prints the keys to a text file, between two
 * log messages. A file that cannot be opened is passed over silently, so the closing message does
 * not prove that anything was written.
 */
#include "core/log/StringDump.h"

#include "core/base/RefCounted.h"
#include "core/base/String.h"
#include "core/log/Log.h"
#include "core/system/Mutex.h"
#include "core/system/NativePath.h"
#include "core/system/SystemPaths.h"

#include <cstdio>
#include <cstring>

namespace
{
// Opens the program folder's file of that suffix for writing.
FILE* OpenDumpFile(const char* suffix)
{
    char path[1024];
    QZSys::GetAppPath(path, sizeof(path));
    const size_t used = std::strlen(path);
    // The suffix joins the path without a separator, and snprintf cuts it to the room that is
    // left.
    std::snprintf(path + used, sizeof(path) - used, "%s", suffix);
    const CNativePath nativePath(path);
    return std::fopen(nativePath.c_str(), "w");
}
} // namespace

void StringDumpAll()
{
    GLogSystem.PrintF(nullptr, LOG_INFO, "dumping strings...\n");
    if (FILE* file = OpenDumpFile("_dump_strings.txt"))
    {
        // The table's own lock: no text comes or goes during the walk.
        CMutex::CScopedLock lock(&GRefCountedObjectMutex);
        using CTable = String::CStringTable;
        for (uint32_t i = 0; i < CTable::TreeCount; ++i)
        {
            for (CTable::Tree::const_iterator it(String::m_allStrings.GetTree(i)); !it.IsEnd(); ++it)
                std::fprintf(file, "%s\n", it->first.Data());
        }
        std::fclose(file);
    }
    // Opening for writing is enough to create or empty the file.
    if (FILE* file = OpenDumpFile("_dump_strings_persitent.txt"))
        std::fclose(file);
    GLogSystem.PrintF(nullptr, LOG_INFO, "dumping strings...DONE\n");
}
