/*
 * Turns the name in a play request into the list of video files to open. GetVideoFiles takes the
 * name itself or, for a playlist, has AppendPlaylist read the entries and drop those that
 * LeavesTheGameFolders refuses. Slashes in playlist entries become backslashes before that check,
 * which looks for backslashes alone. A last pass then normalises the whole list, whichever way it
 * was filled.
 */
#include "engine/video/VideoPlaylist.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"

#include <cstring>
#include <string>

namespace
{
bool Contains(const String& text, const char* part)
{
    return text.GetBuffer().Find(part, static_cast<int>(std::strlen(part)), 0) >= 0;
}

// A listed name that starts at a root or a drive, or that climbs with a
// ".." component, would play a file outside the game's folders.
bool LeavesTheGameFolders(const String& entry)
{
    const std::string text(entry.c_str());
    const size_t first = text.find_first_not_of(' ');
    // For a one-character name, first + 1 equals the length, which compare accepts as an empty
    // range, so the test is simply false.
    if (first != std::string::npos && (text[first] == '\\' || text.compare(first + 1, 1, ":") == 0))
        return true;
    for (size_t start = 0; start <= text.size();)
    {
        const size_t end = text.find('\\', start);
        const size_t stop = end == std::string::npos ? text.size() : end;
        const std::string part = text.substr(start, stop - start);
        const size_t from = part.find_first_not_of(' ');
        const size_t to = part.find_last_not_of(' ');
        if (from != std::string::npos && part.compare(from, to + 1 - from, "..") == 0)
            return true;
        start = stop + 1;
    }
    return false;
}

void AppendPlaylist(const String& name, TDynArray<String>& files)
{
    CKeyValueSections sections;
    if (!GFileSystem.LoadData(name, sections))
        return;
    const String main("Main");
    const String key("Files");
    for (const auto& section : sections)
    {
        if (section.first != main)
            continue;
        const auto* entry = section.second.Find(key);
        if (!entry)
            continue;
        // The first and the last character are the quotes, unchecked.
        const String& value = entry->second;
        // A value shorter than two characters counts as an empty list; "a.bik,b/c.bik" in its
        // quotes gives a.bik and b\c.bik.
        const String inner = value.Length() >= 2 ? value.SubString(1, value.Length() - 2) : StringEmpty;
        TDynArray<String> listed;
        inner.ReplaceF(StringSlash, StringBackSlash, 0).Split(StringComma, listed);
        for (const String& entry : listed)
        {
            if (LeavesTheGameFolders(entry))
                GLogSystem.PrintF(nullptr, LOG_WARNING,
                                  "Video playlist %s: '%s' refused (outside the game's folders)\n", name.c_str(),
                                  entry.c_str());
            else
                files.PushBack(entry);
        }
    }
}
} // namespace

void GetVideoFiles(String name, TDynArray<String>& files, bool singleFile)
{
    if (singleFile || !Contains(name, ".lst"))
        files.PushBack(name);
    else
        AppendPlaylist(name, files);
    const String bik(".bik");
    const String ogv(".ogv");
    for (String& file : files)
    {
        // Leaves a name such as "x.ogv.bik" as it is.
        if (!Contains(file, ".ogv"))
            file = file.ReplaceF(bik, ogv, 0);
        file = file.ReplaceF(StringSlash, StringBackSlash, 0);
    }
}
