#include "core/files/FileDataKeyValue.h"

#include "core/files/FileSystem.h"
#include "core/files/FileWriterContainer.h"

#include <cstring>

namespace
{
// A [begin, end) range of the text.
struct SRange
{
    const char* begin;
    const char* end;

    bool Empty() const { return begin == end; }
    String ToString() const { return String(CStringBuffer(begin, static_cast<int>(end - begin))); }
};

bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

SRange Trim(SRange range)
{
    while (range.begin < range.end && IsTrimmed(*range.begin))
        ++range.begin;
    while (range.end > range.begin && IsTrimmed(range.end[-1]))
        --range.end;
    return range;
}

// Calls line(SRange) for every trimmed line that is neither empty nor a
// comment, the piece after the last line feed included.
template <class TFunction>
void ForEachLine(const char* text, TFunction&& line)
{
    const char* end = text + std::strlen(text);
    for (const char* begin = text;;)
    {
        const char* feed = static_cast<const char*>(std::memchr(begin, '\n', static_cast<size_t>(end - begin)));
        const SRange trimmed = Trim({begin, feed ? feed : end});
        if (!trimmed.Empty() && *trimmed.begin != '#')
            line(trimmed);
        if (!feed)
            return;
        begin = feed + 1;
    }
}

// Stores a "key = value" line into data; a line without '=' is skipped.
void StoreEntry(SRange line, TMap<String, String>& data)
{
    const char* equals = static_cast<const char*>(std::memchr(line.begin, '=', line.end - line.begin));
    if (!equals)
        return;
    data.Insert(Trim({line.begin, equals}).ToString(), Trim({equals + 1, line.end}).ToString());
}

// First character '[' and last ']' (so at least two characters).
bool IsSectionHeader(SRange line) { return *line.begin == '[' && line.end[-1] == ']'; }
} // namespace

void ParseKeyValueText(const char* text, CKeyValueData& data)
{
    ForEachLine(text, [&data](SRange line) { StoreEntry(line, data); });
}

void ParseKeyValueSections(const char* text, CKeyValueSections& sections)
{
    // Key lines before the first header of this text have no section: they
    // are skipped, so the sections held before are never touched.
    bool inSection = false;
    ForEachLine(text,
                [&](SRange line)
                {
                    if (IsSectionHeader(line))
                    {
                        sections.PushBack({SRange{line.begin + 1, line.end - 1}.ToString(), TMap<String, String>()});
                        inSection = true;
                    }
                    else if (inSection)
                        StoreEntry(line, sections.Back().second);
                });
}

bool WriteKeyValueData(CFileWriterContainer& writer, const CKeyValueData& data)
{
    bool written = true;
    for (const auto& entry : data)
        written = writer.Printf("%s = %s\n", entry.first.c_str(), entry.second.c_str()) && written;
    return written;
}

bool WriteKeyValueSections(CFileWriterContainer& writer, const CKeyValueSections& sections)
{
    bool written = true;
    for (const auto& section : sections)
    {
        written = writer.Printf("[%s]\n", section.first.c_str()) && written;
        written = WriteKeyValueData(writer, section.second) && written;
    }
    return written;
}

namespace
{
// The whole file in one read; false for a missing or empty file (the
// text ends at its first zero byte).
bool ReadText(CFileSystem& fileSystem, const String& path, CStringBuffer& text)
{
    fileSystem.ReadFileToStringBuffer(path, text);
    return text.c_str()[0] != 0;
}

// Writes through write(CFileWriterContainer&, const T&) beside the file and
// moves it over (CFileSystem::ReplaceFileWith); false, the old file kept,
// when any line or step fails.
template <class T, bool (*TWrite)(CFileWriterContainer&, const T&)>
bool WriteFile(CFileSystem& fileSystem, const String& path, const T& value)
{
    return fileSystem.ReplaceFileWith(
        path,
        [](CFileWriterContainer& writer, const void* context)
        { return TWrite(writer, *static_cast<const T*>(context)); },
        &value);
}
} // namespace

bool LoadKeyValueData(CFileSystem& fileSystem, const String& path, CKeyValueData& data)
{
    CStringBuffer text;
    if (!ReadText(fileSystem, path, text))
        return false;
    ParseKeyValueText(text.c_str(), data);
    return true;
}

bool LoadKeyValueSections(CFileSystem& fileSystem, const String& path, CKeyValueSections& sections)
{
    if (sections.Capacity() < KeyValueReservedSections)
        sections.Reserve(KeyValueReservedSections);
    CStringBuffer text;
    if (!ReadText(fileSystem, path, text))
        return false;
    ParseKeyValueSections(text.c_str(), sections);
    return true;
}

bool SaveKeyValueData(CFileSystem& fileSystem, const String& path, const CKeyValueData& data)
{
    return WriteFile<CKeyValueData, &WriteKeyValueData>(fileSystem, path, data);
}

bool SaveKeyValueSections(CFileSystem& fileSystem, const String& path, const CKeyValueSections& sections)
{
    return WriteFile<CKeyValueSections, &WriteKeyValueSections>(fileSystem, path, sections);
}
