/*
 * Answers a fixed list of file searches from two prepared files instead of listing folders.
 * LoadCache fills m_registered from the table and then calls ReadCache, which loads the header
 * into m_loaded and the data file into one block, m_data. ReadCache checks every record before it
 * succeeds, and FindFiles relies on that when it walks the block without bounds checks of its own.
 * WriteCache produces both files, and its order of fields must stay in step with the order in
 * which ReadCache takes them.
 */
#include "core/files/FileListCache.h"

#include "core/files/FileSearch.h"
#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "core/system/DiskFile.h"

#include <cstring>

const char* cacheHeaderFileName = "data/files_list_header.cache";
const char* cacheDataFileName = "data/files_list_data.cache";

namespace
{
// Texts are read back into a buffer of this many bytes, terminator included.
constexpr uint32_t TextBufferSize = 1024;

struct SRegisteredQuery
{
    const char* folder;
    const char* pattern;
    bool recursive;
};

// The order is part of the format: the header lists the same folders.
constexpr SRegisteredQuery RegisteredQueries[] = {
    {"data\\shaders\\", "*.hlsl", false},
    {"data\\", "*.tga", true},
    {"data\\", "*.jpg", true},
    {"data\\", "*.dds", true},
    {"data\\", "*.png", true},
    {"data\\", "*.gnf", true},
    {"data\\", "*.jpgimage", true},
    {"data\\", "*.xbi", true},
    {"data\\", "*.anim", true},
    {"data\\scripts\\main\\", "*.nut", true},
    {"data\\scripts\\gameplay\\base_templates\\", "*.nut", true},
    {"data\\scripts\\gameplay\\base_templates\\", "*.ai", true},
    {"data\\textures\\ui\\hud\\", "*.tga", true},
    {"data\\textures\\ui\\hud\\", "*.jpg", true},
    {"data\\textures\\ui\\hud\\", "*.dds", true},
    {"data\\textures\\ui\\hud\\", "*.png", true},
    {"data\\textures\\ui\\hud\\", "*.gnf", true},
    {"data\\textures\\ui\\hud\\", "*.jpgimage", true},
    {"data\\textures\\ui\\hud\\", "*.xbi", true},
    {"data\\textures\\ui\\hud\\", "*.anim", true},
};

// Turns a short read into false, so that a header cut off inside a field is refused.
template <class T>
bool GetExact(CFileReaderContainer& reader, T& value)
{
    return reader.Get(value) == sizeof(T);
}

// A length-prefixed text of at most TextBufferSize - 1 bytes.
bool GetText(CFileReaderContainer& reader, String& text)
{
    uint32_t length = 0;
    char buffer[TextBufferSize];
    if (!GetExact(reader, length) || length >= TextBufferSize || reader.Read(buffer, length) != length)
        return false;
    buffer[length] = 0;
    text = String(buffer);
    return true;
}

// Copied byte by byte because records follow texts of any length, so a length field may sit at an
// unaligned address.
uint32_t ReadU32(const unsigned char* at)
{
    uint32_t value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

// Whether the query's records all lie inside the data block.
bool RecordsFit(const CFileListCache::FindFilesQuery& query, const unsigned char* data, uint32_t size)
{
    // 64 bits keep the sums from wrapping when a damaged offset lies near the top of the 32-bit
    // range. With size 10 and offset 0, a record of length 6 just fits (4 + 6), and one of length
    // 7 is refused. A query without files passes with any offset, since nothing is read through
    // it.
    uint64_t at = query.m_dataOffset;
    for (uint32_t i = 0; i < query.m_fileCount; ++i)
    {
        if (at + 4 > size)
            return false;
        const uint32_t length = ReadU32(data + at);
        // The limit on length also guarantees that the text and its terminator fit the stack
        // buffer in FindFiles.
        if (length >= TextBufferSize || at + 4 + length > size)
            return false;
        at += 4 + length;
    }
    return true;
}

// T comes from the argument, so the argument's type fixes the width in the file. That is why
// callers cast the flag and the time explicitly.
template <class T>
uint32_t Put(QZSys::FileHandle file, const T& value)
{
    return QZSys::WriteFile(file, &value, sizeof(T));
}

// The result includes the four bytes of the length: a path of 10 characters counts as 14, which is
// what WriteCache needs for its offsets.
uint32_t PutText(QZSys::FileHandle file, const String& text)
{
    const uint32_t length = static_cast<uint32_t>(text.Length());
    return Put(file, length) + QZSys::WriteFile(file, text.c_str(), length);
}
} // namespace

CFileListCache::~CFileListCache() { Discard(); }

// The queries go together with the block because their offsets point into it. Resetting the
// pointer and the size lets this run again without harm, as the destructor does after a failed
// read.
void CFileListCache::Discard()
{
    m_loaded.Clear();
    delete[] m_data;
    m_data = nullptr;
    m_dataSize = 0;
}

void CFileListCache::LoadCache(CFileSystem& fileSystem)
{
    // The searches must be registered before ReadCache, which compares the header with them. A
    // second call would append them again, and a header that lists them once would then fail the
    // count check.
    for (const SRegisteredQuery& query : RegisteredQueries)
        m_registered.PushBack(FindFilesQuery(String(query.folder), String(query.pattern), query.recursive));
    if (!ReadCache(fileSystem))
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Filesystem cache failed to load!\n");
}

bool CFileListCache::ReadCache(CFileSystem& fileSystem)
{
    Discard();
    {
        auto header = fileSystem.OpenFileForRead(String(cacheHeaderFileName), false);
        if (!header->GetFile()->IsValid())
            return false;
        uint32_t count = 0;
        // Equal counts also keep the index into m_registered valid in the loop below.
        if (!GetExact(*header, count) || count != m_registered.Count())
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            FindFilesQuery query;
            uint8_t recursive = 0;
            // The operands run from left to right and stop at the first failure, so their order is
            // the order of the fields in the file. Of the texts, only the folder is compared with
            // the registered search; the pattern and the flag are taken as stored.
            if (!GetText(*header, query.m_folder) || query.m_folder != m_registered[i].m_folder ||
                !GetText(*header, query.m_pattern) || !GetExact(*header, recursive) ||
                !GetExact(*header, query.m_time) || !GetExact(*header, query.m_fileCount) ||
                !GetExact(*header, query.m_dataOffset))
            {
                // Queries from earlier turns are already in m_loaded and must not outlive the
                // refusal.
                Discard();
                return false;
            }
            query.m_recursive = recursive != 0;
            m_loaded.PushBack(query);
            GLogSystem.PrintF(nullptr, LOG_INFO,
                              "File query loaded: dir[%s] pattern[%s] recursive[%d] filesCount[%d]\n",
                              query.m_folder.c_str(), query.m_pattern.c_str(), int(recursive), int(query.m_fileCount));
        }
    }

    auto data = fileSystem.OpenFileForRead(String(cacheDataFileName), false);
    if (!data->GetFile()->IsValid())
    {
        Discard();
        return false;
    }
    const int32_t size = data->GetFile()->GetSize();
    // A negative size counts as an empty file, which can only serve queries that list no files.
    m_dataSize = size > 0 ? static_cast<uint32_t>(size) : 0;
    m_data = new unsigned char[m_dataSize ? m_dataSize : 1];
    if (data->Read(m_data, m_dataSize) != m_dataSize)
    {
        Discard();
        return false;
    }
    for (const FindFilesQuery& query : m_loaded)
    {
        if (!RecordsFit(query, m_data, m_dataSize))
        {
            Discard();
            return false;
        }
    }
    return true;
}

void CFileListCache::WriteCache() const
{
    QZSys::FileHandle header = QZSys::OpenFile(cacheHeaderFileName, QZSys::EFileMode::Write);
    QZSys::FileHandle data = QZSys::OpenFile(cacheDataFileName, QZSys::EFileMode::Write);
    // Both files must be open before anything is written; if just one opened, it is closed again
    // here.
    if (!header || !data)
    {
        if (header)
            QZSys::CloseFile(header);
        if (data)
            QZSys::CloseFile(data);
        return;
    }
    Put(header, m_registered.Count());
    // Running size of the data file. Each query stores it before its own records are added, so it
    // marks where they start: after two paths of 10 characters, the next query gets offset 28.
    uint32_t offset = 0;
    for (const FindFilesQuery& query : m_registered)
    {
        PutText(header, query.m_folder);
        PutText(header, query.m_pattern);
        Put(header, uint8_t(query.m_recursive ? 1 : 0));

        TDynArray<String> files;
        FindFilesSys(query.m_folder, query.m_pattern, files, nullptr, query.m_recursive);
        Put(header, uint64_t(QZSys::GetFileLastWriteTime(query.m_folder.c_str())));
        Put(header, files.Count());
        Put(header, offset);
        for (const String& path : files)
        {
            // Stored from just after the '\' of the first "\data".
            const int dataAt = path.GetBuffer().Find("\\data", 5, 0);
            const String stored = dataAt >= 0 ? path.SubString(dataAt + 1, -1) : path;
            offset += PutText(data, stored);
        }
    }
    QZSys::CloseFile(header);
    QZSys::CloseFile(data);
}

bool CFileListCache::FindFiles(const String& folder, const String& pattern, bool recursive,
                               TDynArray<String>& files) const
{
    for (const FindFilesQuery& query : m_loaded)
    {
        // Comparing only the end of the folder lets an absolute folder hit:
        // "C:\game\data\shaders\" matches "data\shaders\". The recursive flag must be equal, so a
        // recursive entry never answers a flat search.
        if (query.m_recursive != recursive || query.m_pattern != pattern || !StringEndsWith(folder, query.m_folder))
            continue;
        uint32_t at = query.m_dataOffset;
        for (uint32_t i = 0; i < query.m_fileCount; ++i)
        {
            const uint32_t length = ReadU32(m_data + at);
            char text[TextBufferSize];
            std::memcpy(text, m_data + at + 4, length);
            text[length] = 0;
            files.PushBack(String(text));
            at += 4 + length;
        }
        GLogSystem.PrintF(nullptr, LOG_INFO, "Found [%d] entries in file cache for path[%s], pattern[%s]\n",
                          int(query.m_fileCount), folder.c_str(), pattern.c_str());
        // A query with no files is still a hit: true is returned and nothing is appended.
        return true;
    }
    return false;
}
