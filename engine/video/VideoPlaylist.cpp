#include "engine/video/VideoPlaylist.h"

#include "core/files/FileSystem.h"

#include <cstring>

namespace
{
bool Contains(const String& text, const char* part)
{
    return text.GetBuffer().Find(part, static_cast<int>(std::strlen(part)), 0) >= 0;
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
        const String inner = value.Length() >= 2 ? value.SubString(1, value.Length() - 2) : StringEmpty;
        inner.ReplaceF(StringSlash, StringBackSlash, 0).Split(StringComma, files);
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
        if (!Contains(file, ".ogv"))
            file = file.ReplaceF(bik, ogv, 0);
        file = file.ReplaceF(StringSlash, StringBackSlash, 0);
    }
}
