/*
 * Gives scripts a growing text buffer, file writers, file lists and whole-file load and save.
 * Every open or write by path first asks CFileSystem::MayWrite, which keeps writes to relative
 * paths and the active profile's folder. Text collected in a QBigBuffer reaches a file through
 * QFileWriter's SaveBuffer. Script values are saved behind a format header, and loading settles
 * the format before it reads the value. FindDirectories fills one static list that GetFound then
 * reads, so a new search replaces the results of the last.
 */
#include "squirrel/bind/FileAccess.h"

#include "core/files/FileSystem.h"
#include "core/files/FileWriterContainer.h"
#include "core/files/FileReaderContainer.h"
#include "core/log/Log.h"
#include "core/memory/Memory.h"
#include "engine/save/SaveSystem.h"
#include "squirrel/bind/ScriptText.h"
#include "squirrel/host/SqPlusDispatch.h"
#include "squirrel/host/SquirrelSerialization.h"

#include <cstring>

namespace SquirrelBind
{
TDynArray<String> CFileSystem::m_found;

namespace
{
// Returned where there is no result, so callers get a valid pointer and never null.
const char* const EmptyText = "";

// The path with '\' turned into '/', for comparing paths.
std::string Normalised(const char* path)
{
    // The path must not be null, because std::string is built straight from it.
    std::string text(path);
    for (char& c : text)
        if (c == '\\')
            c = '/';
    return text;
}

// Expects '/' separators. True when a whole part of the path is "..": in "a/../b" the second part
// runs from 2 to 4 and matches, while "a..b/c" has no such part.
bool ClimbsOut(const std::string& path)
{
    size_t start = 0;
    // The test includes the end of the path, where the last part can be empty; the step past the
    // end then stops the loop.
    while (start <= path.size())
    {
        const size_t end = path.find('/', start);
        const size_t stop = end == std::string::npos ? path.size() : end;
        if (path.compare(start, stop - start, "..") == 0 && stop - start == 2)
            return true;
        start = stop + 1;
    }
    return false;
}

bool IsAbsolute(const std::string& path)
{
    // Besides a leading slash, a colon in second place counts, so both "c:/x" and "c:x" are
    // absolute.
    return (!path.empty() && path[0] == '/') || (path.size() >= 2 && path[1] == ':');
}

bool InActiveProfile(const std::string& path)
{
    const String folder = GSaveSystem.GetActiveProfileDirectory();
    // Without this exit an empty folder would give the prefix "/", which every path with a leading
    // slash matches.
    if (folder.IsEmpty())
        return false;
    // The added slash ends the folder name, so a folder "save/p1" does not match "save/p10/x".
    const std::string prefix = Normalised(folder.c_str()) + "/";
    return path.compare(0, prefix.size(), prefix) == 0;
}

// The constructors and the release hook of the instance classes.
template <class T>
SQInteger Release(SQUserPointer object, SQInteger)
{
    // T must be the type that Attach stored, as the pointer arrives without a type.
    delete static_cast<T*>(object);
    return 0;
}

template <class T>
SQInteger Attach(HSQUIRRELVM vm, T* object)
{
    // Stack slot 1 is the new script instance. It owns the object from here on, and the release
    // hook deletes it with the instance.
    sq_setinstanceup(vm, 1, object);
    sq_setreleasehook(vm, 1, &Release<T>);
    return 1;
}

SQInteger ConstructBigBuffer(HSQUIRRELVM vm)
{
    // The script's first argument is in slot 2, after the instance.
    const int capacity = SqPlus::Arg<int>::Read(vm, 2);
    return Attach(vm, new SQBigBuffer(capacity));
}

SQInteger ConstructFileWriter(HSQUIRRELVM vm)
{
    const char* path = SqPlus::Arg<const char*>::Read(vm, 2);
    return Attach(vm, new SQFileWriter(path));
}

SQInteger ConstructFileList(HSQUIRRELVM vm) { return Attach(vm, new CFileList()); }

// An empty type that gives the QFileSystem class, which has static rows only, a type of its own.
struct SFileSystemClass
{
};
} // namespace

// --- QBigBuffer ---

SQBigBuffer::SQBigBuffer(int capacity)
{
    // A capacity of zero or less allocates nothing here; the first Write then makes the room.
    if (capacity > 0)
    {
        m_data = static_cast<char*>(GMallocTagged(static_cast<size_t>(capacity), MEMTAG_DYNARRAY));
        m_capacity = m_data ? static_cast<uint32_t>(capacity) : 0;
    }
}

SQBigBuffer::~SQBigBuffer() { GFree(m_data); }

void SQBigBuffer::Write(const char* text)
{
    const uint32_t length = static_cast<uint32_t>(std::strlen(TextOrEmpty(text)));
    if (length == 0)
        return;
    // The sum is made in 64 bits so that it cannot wrap. With 90 bytes held, a capacity of 100 and
    // 20 more to add, 110 exceeds 100 and the new block gets 110 + GROWTH bytes. If that passes
    // UINT32_MAX or the allocation fails, the new text is dropped whole and the old content stays.
    if (uint64_t(m_length) + length > m_capacity)
    {
        const uint64_t capacity = uint64_t(m_length) + length + GROWTH;
        if (capacity > UINT32_MAX)
            return;
        char* grown = static_cast<char*>(GMallocTagged(static_cast<size_t>(capacity), MEMTAG_DYNARRAY));
        if (!grown)
            return;
        if (m_length)
            std::memcpy(grown, m_data, m_length);
        // The old block is freed only after its bytes have been copied.
        GFree(m_data);
        m_data = grown;
        m_capacity = static_cast<uint32_t>(capacity);
    }
    // No closing zero is stored, so readers must go by the length.
    std::memcpy(m_data + m_length, text, length);
    m_length += length;
}

// --- QFileWriter ---

SQFileWriter::SQFileWriter(const char* path)
{
    const String name(TextOrEmpty(path));
    // A refused path leaves the writer unset; IsInvalid then answers true and both save methods do
    // nothing.
    if (CFileSystem::MayWrite(name))
        m_writer = GFileSystem.OpenFileForWrite(name);
}

SQFileWriter::~SQFileWriter() = default;

void SQFileWriter::Save(const char* text)
{
    if (!IsInvalid() && text)
        m_writer->Write(text, static_cast<uint32_t>(std::strlen(text)));
}

void SQFileWriter::SaveBuffer(SQBigBuffer* buffer)
{
    if (!IsInvalid() && buffer && buffer->GetLength())
        m_writer->Write(buffer->GetData(), buffer->GetLength());
}

bool SQFileWriter::IsInvalid() { return !m_writer || !m_writer->IsValid(); }

// --- QFileList ---

void CFileList::FindFiles(const char* folder, const char* patterns)
{
    GFileSystem.FindFiles(String(TextOrEmpty(folder)), String(TextOrEmpty(patterns)), m_files, true);
}

int CFileList::GetSize() { return static_cast<int>(m_files.Count()); }

const char* CFileList::GetFile(int index)
{
    return index >= 0 && index < GetSize() ? m_files[static_cast<uint32_t>(index)].c_str() : EmptyText;
}

CScriptObject CFileList::GetFileName(int index)
{
    // The leading :: picks the engine's CFileSystem, not the script class of the same name in this
    // namespace.
    return CScriptObject(::CFileSystem::FileName(String(GetFile(index))).c_str());
}

// --- QFileSystem ---

bool CFileSystem::MayWrite(const String& path)
{
    const std::string text = Normalised(path.c_str());
    // A ".." part is refused even inside the profile folder, because the prefix test compares text
    // and does not resolve the path.
    if (!ClimbsOut(text) && (!IsAbsolute(text) || InActiveProfile(text)))
        return true;
    GLogSystem.PrintF(nullptr, LOG_WARNING, "Refused to write outside the game's folders: '%s'\n", path.c_str());
    return false;
}

bool CFileSystem::Exist(const char* path) { return GFileSystem.IsFileExisting(String(TextOrEmpty(path))); }

void CFileSystem::SaveStringToFile(const char* path, const char* text)
{
    const String name(TextOrEmpty(path));
    if (MayWrite(name))
        GFileSystem.WriteStringToFile(name, String(TextOrEmpty(text)));
}

CScriptObject CFileSystem::LoadStringFromFile(const char* path)
{
    const String name(TextOrEmpty(path));
    // A missing file and an empty one both give the empty string; scripts can tell them apart with
    // Exist.
    if (!GFileSystem.IsFileExisting(name))
        return CScriptObject(EmptyText);
    const int32_t size = GFileSystem.GetFileSize(name);
    const uint32_t capacity = size > 0 ? static_cast<uint32_t>(size) : 0;
    // One byte more than the file size, for the closing zero. A negative size counts as zero.
    char* buffer = static_cast<char*>(GMallocTagged(size_t(capacity) + 1, MEMTAG_FILESYSTEM));
    if (!buffer)
        return CScriptObject(EmptyText);
    const int32_t read = capacity ? GFileSystem.ReadFileToBuffer(name, buffer, capacity) : 0;
    // A failed read puts the zero at index 0, so the result is empty text.
    buffer[read > 0 ? read : 0] = 0;
    CScriptObject text(buffer);
    GFree(buffer);
    return text;
}

bool CFileSystem::SaveToFile(const char* path, CScriptObject value)
{
    const String name(TextOrEmpty(path));
    if (!MayWrite(name))
        return false;
    auto writer = GFileSystem.OpenFileForWrite(name);
    if (!writer || !writer->IsValid())
        return false;
    return WriteScriptValue(*writer, value);
}

CScriptObject CFileSystem::LoadFromFile(const char* path)
{
    const String name(TextOrEmpty(path));
    auto reader = GFileSystem.OpenFileForRead(name, false);
    if (!reader || !reader->IsValid())
        return CScriptObject();
    uint32_t firstWord = 0;
    bool firstWordRead = false;
    const int format = CSquirrelRead::DecideFormat(*reader, firstWord, firstWordRead);
    CSquirrelRead valueReader(*reader, format);
    // In format 1 the word already read belongs to the value, so it is handed back as the pending
    // tag.
    if (format == 1)
        valueReader.SetPendingTag(firstWord);
    CScriptObject value;
    if (!firstWordRead || !valueReader.Get(value))
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Error reading binary squirrel data from file: '%s'\n", name.c_str());
        return CScriptObject();
    }
    return value;
}

int CFileSystem::FindDirectories(const char* folder, bool recursive)
{
    // Cleared first so that indexes refer to this search alone. Pointers from an earlier GetFound
    // must not be kept past this call.
    m_found.Clear();
    return static_cast<int>(GFileSystem.FindDirectories(String(TextOrEmpty(folder)), m_found, recursive));
}

const char* CFileSystem::GetFound(int index)
{
    return index >= 0 && index < static_cast<int>(m_found.Count()) ? m_found[static_cast<uint32_t>(index)].c_str()
                                                                   : EmptyText;
}

bool WriteScriptValue(IByteSink& sink, const CScriptObject& value)
{
    const uint32_t header = SquirrelSerialization::FORMAT2_HEADER;
    // The header goes first because loading decides the format from it; a short write ends the
    // save before any value is written.
    if (sink.Write(&header, sizeof(header)) != sizeof(header))
        return false;
    CSquirrelWrite writer(sink);
    return writer.Put(value);
}

void RegisterFileAccess()
{
    // The constructors are raw functions because they need the VM to attach the native object to
    // the instance.
    SqPlus::SQClassDefNoConstructor<SQBigBuffer>("QBigBuffer")
        .RawFunc(&ConstructBigBuffer, "constructor", "*")
        .Func(&SQBigBuffer::Write, "Write");
    SqPlus::SQClassDefNoConstructor<SQFileWriter>("QFileWriter")
        .RawFunc(&ConstructFileWriter, "constructor", "*")
        .Func(&SQFileWriter::IsInvalid, "IsInvalid")
        .Func(&SQFileWriter::Save, "Save")
        .Func(&SQFileWriter::SaveBuffer, "SaveBuffer");
    SqPlus::SQClassDefNoConstructor<CFileList>("QFileList")
        .RawFunc(&ConstructFileList, "constructor", "*")
        .Func(&CFileList::FindFiles, "FindFiles")
        .Func(&CFileList::GetSize, "GetSize")
        .Func(&CFileList::GetFileName, "GetFileName")
        .Func(&CFileList::GetFile, "Get");
    // The script names are shorter than the methods, such as LoadFrom for LoadFromFile, and
    // scripts depend on these strings.
    SqPlus::SQClassDefNoConstructor<SFileSystemClass>("QFileSystem")
        .StaticFunc(&CFileSystem::LoadFromFile, "LoadFrom")
        .StaticFunc(&CFileSystem::LoadStringFromFile, "LoadStringFrom")
        .StaticFunc(&CFileSystem::SaveStringToFile, "SaveStringTo")
        .StaticFunc(&CFileSystem::SaveToFile, "SaveTo")
        .StaticFunc(&CFileSystem::FindDirectories, "FindDirectories")
        .StaticFunc(&CFileSystem::GetFound, "GetFound")
        .StaticFunc(&CFileSystem::Exist, "Exist");
}
} // namespace SquirrelBind
