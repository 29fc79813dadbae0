// Save archives: the memory file under minizip, the archive writer and the
// four readers of one entry.
//
// Memory file invariant: position <= size and limit <= size at every return;
// sizes and offsets are unsigned 32-bit, and every sum is formed in 64 bits
// before it is compared, so nothing wraps.
//
// Archive entries are untrusted: a reader learns an entry's uncompressed size
// from the archive and refuses one above its cap before allocating, and it
// consults the CRC check that closing the entry makes. Each refusal logs one
// warning; an archive that is not a zip, a missing entry and a short read
// fail silently, for the callers to report.
#include "engine/save/SaveArchive.h"

#include "core/files/FileDataSimpleXMLNode.h"
#include "core/files/FileDataXML.h"
#include "core/log/Log.h"
#include "core/memory/Memory.h"
#include "core/system/DiskFile.h"
#include "core/system/NativePath.h"
#include "engine/save/SaveSystem.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// The step by which a growing memory file grows for a small write.
const uint32_t MEMORY_FILE_GROWTH = 65536;
// The file-name buffer handed to minizip with an entry's information.
const unsigned ENTRY_NAME_BUFFER = 2048;
// The name the warnings give an archive read from memory.
const char* const MEMORY_ARCHIVE_NAME = "<memory>";

SMemoryFile* Record(voidpf stream) { return static_cast<SMemoryFile*>(stream); }

// Room for count bytes at the position: grows the buffer or cuts count.
uint32_t MakeRoom(SMemoryFile& file, uint32_t count)
{
    const uint32_t room = file.size - file.position;
    if (count <= room)
        return count;
    if (!file.grow)
        return room;
    const uint64_t grown = uint64_t(file.size) + (count < MEMORY_FILE_GROWTH ? MEMORY_FILE_GROWTH : count);
    if (grown > UINT32_MAX)
        return room;
    char* base = static_cast<char*>(std::malloc(static_cast<size_t>(grown)));
    if (!base)
        return room;
    if (file.size)
        std::memcpy(base, file.base, file.size);
    std::free(file.base);
    file.base = base;
    file.size = static_cast<uint32_t>(grown);
    return count;
}

// The current entry of an open archive read whole into a new block of
// size + 1 bytes with a zero after them; null when anything fails (size holds
// the count read after a short read).
char* ReadCurrentEntry(unzFile zip, const char* archive, uint32_t cap, uint32_t& size)
{
    size = 0;
    // The size is checked before the entry is opened: opening compares the
    // local header with the central one, which would hide an announced size
    // that the local header does not repeat.
    unz_file_info info;
    char name[ENTRY_NAME_BUFFER];
    if (unzGetCurrentFileInfo(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK)
        return nullptr;
    if (info.uncompressed_size > cap)
    {
        GLogSystem.PrintF(
            nullptr, LOG_WARNING, "Save archive %s: entry %s refused (%s)\n", archive, name,
            String::PrintfToString("uncompressed size %lu above %u", info.uncompressed_size, cap).c_str());
        return nullptr;
    }
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return nullptr;
    const uint32_t expected = static_cast<uint32_t>(info.uncompressed_size);
    char* data = static_cast<char*>(GMallocTagged(size_t(expected) + 1, MEMTAG_SAVE));
    if (!data)
    {
        unzCloseCurrentFile(zip);
        return nullptr;
    }
    uint32_t read = 0;
    while (read < expected)
    {
        const int count = unzReadCurrentFile(zip, data + read, expected - read);
        if (count <= 0)
            break;
        read += static_cast<uint32_t>(count);
    }
    // A stream that goes on past its announced size is not the entry it says.
    char extra = 0;
    const bool longer = read == expected && unzReadCurrentFile(zip, &extra, 1) > 0;
    const int closed = unzCloseCurrentFile(zip);
    size = read;
    if (read != expected || longer)
    {
        GFree(data);
        return nullptr;
    }
    if (closed == UNZ_CRCERROR)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Save archive %s: entry %s refused (%s)\n", archive, name, "CRC error");
        size = 0;
        GFree(data);
        return nullptr;
    }
    data[expected] = '\0';
    return data;
}

char* ReadEntry(unzFile zip, const char* archive, const char* entry, uint32_t cap, uint32_t& size)
{
    size = 0;
    if (unzLocateFile(zip, entry, 1) != UNZ_OK)
        return nullptr;
    return ReadCurrentEntry(zip, archive, cap, size);
}

// minizip's own disk file, opened through the system layer so that a FIFO
// or a device named as an archive is refused before anything waits on it.
voidpf OpenDiskArchive(voidpf, const void* path, int)
{
    bool notRegular = false;
    QZSys::FileHandle file = QZSys::OpenFile(static_cast<const char*>(path), QZSys::EFileMode::Read, &notRegular);
    if (notRegular)
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Save archive %s refused (not a regular file)\n",
                          static_cast<const char*>(path));
    return file;
}

// The archive at path, or the one in the buffer through a memory file.
unzFile OpenArchive(const String& path)
{
    zlib_filefunc64_def table;
    fill_fopen64_filefunc(&table);
    table.zopen64_file = OpenDiskArchive;
    return unzOpen2_64(CNativePath(path.c_str()).c_str(), &table);
}

unzFile OpenArchive(char* buffer, unsigned length, SMemoryFile& file, zlib_filefunc_def& table)
{
    file.base = buffer;
    file.size = length;
    file.limit = length;
    file.position = 0;
    file.grow = 0;
    fill_memory_filefunc(&table, &file);
    return unzOpen2(MEMORY_ARCHIVE_NAME, &table);
}

bool ReadBin(unzFile zip, const char* archive, char*& data, int& size)
{
    data = nullptr;
    size = 0;
    if (!zip)
        return false;
    uint32_t read = 0;
    data = ReadEntry(zip, archive, "bin", CSaveSystem::MAX_BIN_ENTRY_SIZE, read);
    unzClose(zip);
    if (!data)
        return false;
    size = static_cast<int>(read);
    return size != 0;
}

CFileDataSimpleXMLNodePtr ReadMeta(unzFile zip, const char* archive)
{
    if (!zip)
        return CFileDataSimpleXMLNodePtr();
    uint32_t size = 0;
    char* text = ReadEntry(zip, archive, "meta", CSaveSystem::MAX_META_ENTRY_SIZE, size);
    unzClose(zip);
    CFileDataSimpleXMLNodePtr meta;
    if (text && size != 0)
        meta = CFileDataXML().Parse(String(text));
    GFree(text);
    return meta;
}
} // namespace

voidpf fopen_mem_func(voidpf opaque, const char*, int mode)
{
    SMemoryFile* file = Record(opaque);
    if (!file)
        return nullptr;
    if (mode & ZLIB_FILEFUNC_MODE_CREATE)
    {
        if (file->grow)
        {
            char* base = static_cast<char*>(std::malloc(MEMORY_FILE_GROWTH));
            if (!base)
                return nullptr;
            file->base = base;
            file->size = MEMORY_FILE_GROWTH;
        }
        file->limit = 0;
    }
    else
        file->limit = file->size;
    file->position = 0;
    return file;
}

voidpf fopendisk_mem_func(voidpf, voidpf, uint32_t, int) { return nullptr; }

uLong fread_mem_func(voidpf, voidpf stream, void* buffer, uLong count)
{
    SMemoryFile& file = *Record(stream);
    const uint32_t room = file.size - file.position;
    const uint32_t read = count < room ? static_cast<uint32_t>(count) : room;
    if (read)
        std::memcpy(buffer, file.base + file.position, read);
    file.position += read;
    return read;
}

uLong fwrite_mem_func(voidpf, voidpf stream, const void* buffer, uLong count)
{
    SMemoryFile& file = *Record(stream);
    const uint32_t asked = count > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(count);
    const uint32_t written = MakeRoom(file, asked);
    if (written)
        std::memcpy(file.base + file.position, buffer, written);
    file.position += written;
    if (file.position > file.limit)
        file.limit = file.position;
    return written;
}

long ftell_mem_func(voidpf, voidpf stream) { return static_cast<long>(Record(stream)->position); }

long fseek_mem_func(voidpf, voidpf stream, uLong offset, int origin)
{
    SMemoryFile& file = *Record(stream);
    uint64_t from;
    switch (origin)
    {
        case ZLIB_FILEFUNC_SEEK_SET: from = 0; break;
        case ZLIB_FILEFUNC_SEEK_CUR: from = file.position; break;
        case ZLIB_FILEFUNC_SEEK_END: from = file.limit; break;
        default: return -1;
    }
    if (offset > UINT32_MAX || from + offset > file.size)
        return 1;
    file.position = static_cast<uint32_t>(from + offset);
    return 0;
}

int fclose_mem_func(voidpf, voidpf) { return 0; }

int ferror_mem_func(voidpf, voidpf) { return 0; }

void fill_memory_filefunc(zlib_filefunc_def* table, SMemoryFile* file)
{
    table->zopen_file = fopen_mem_func;
    table->zread_file = fread_mem_func;
    table->zwrite_file = fwrite_mem_func;
    table->ztell_file = ftell_mem_func;
    table->zseek_file = fseek_mem_func;
    table->zclose_file = fclose_mem_func;
    table->zerror_file = ferror_mem_func;
    table->opaque = file;
}

CSaveArchiveWriter::CSaveArchiveWriter(char* buffer, uint32_t size)
{
    m_file.base = buffer;
    m_file.size = size;
    zlib_filefunc_def table;
    fill_memory_filefunc(&table, &m_file);
    m_zip = zipOpen2(MEMORY_ARCHIVE_NAME, APPEND_STATUS_CREATE, nullptr, &table);
    m_ok = m_zip != nullptr;
}

CSaveArchiveWriter::~CSaveArchiveWriter()
{
    if (m_zip)
        zipClose(m_zip, nullptr);
}

bool CSaveArchiveWriter::OpenEntry(const String& name)
{
    m_ok = m_ok && zipOpenNewFileInZip(m_zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       Z_DEFAULT_COMPRESSION) == ZIP_OK;
    return m_ok;
}

bool CSaveArchiveWriter::Write(const void* bytes, uint32_t length)
{
    m_ok = m_ok && zipWriteInFileInZip(m_zip, bytes, length) == ZIP_OK;
    return m_ok;
}

bool CSaveArchiveWriter::CloseEntry()
{
    m_ok = m_ok && zipCloseFileInZip(m_zip) == ZIP_OK;
    return m_ok;
}

bool CSaveArchiveWriter::AddEntry(const String& name, const void* bytes, uint32_t length)
{
    return OpenEntry(name) && Write(bytes, length) && CloseEntry();
}

bool CSaveArchiveWriter::Finish()
{
    if (!m_zip)
        return false;
    const bool closed = zipClose(m_zip, nullptr) == ZIP_OK;
    m_zip = nullptr;
    m_ok = m_ok && closed;
    return m_ok;
}

bool CSaveSystem::LoadBin(String path, char*& data, int& size)
{
    return ReadBin(OpenArchive(path), path.c_str(), data, size);
}

bool CSaveSystem::LoadBinFromBuffer(char* buffer, unsigned length, char*& data, int& size)
{
    SMemoryFile file;
    zlib_filefunc_def table;
    return ReadBin(OpenArchive(buffer, length, file, table), MEMORY_ARCHIVE_NAME, data, size);
}

CFileDataSimpleXMLNodePtr CSaveSystem::LoadMeta(String path) { return ReadMeta(OpenArchive(path), path.c_str()); }

CFileDataSimpleXMLNodePtr CSaveSystem::LoadMetaFromBuffer(char* buffer, unsigned length)
{
    SMemoryFile file;
    zlib_filefunc_def table;
    return ReadMeta(OpenArchive(buffer, length, file, table), MEMORY_ARCHIVE_NAME);
}

bool CSaveSystem::HasEntry(String path, const char* entry, bool& isArchive)
{
    unzFile zip = OpenArchive(path);
    isArchive = zip != nullptr;
    if (!zip)
        return false;
    const bool found = unzLocateFile(zip, entry, 1) == UNZ_OK;
    unzClose(zip);
    return found;
}

CSaveArchiveReader::CSaveArchiveReader(const String& path)
    : m_name(path)
    , m_zip(OpenArchive(path))
{
}

CSaveArchiveReader::CSaveArchiveReader(const char* buffer, uint32_t length)
    : m_name(MEMORY_ARCHIVE_NAME)
{
    // The reader only reads: the memory file never writes through base.
    zlib_filefunc_def table;
    m_zip = OpenArchive(const_cast<char*>(buffer), length, m_file, table);
}

CSaveArchiveReader::~CSaveArchiveReader()
{
    if (m_zip)
        unzClose(m_zip);
}

bool CSaveArchiveReader::Locate(const char* entry) { return m_zip && unzLocateFile(m_zip, entry, 1) == UNZ_OK; }

bool CSaveArchiveReader::First() { return m_zip && unzGoToFirstFile(m_zip) == UNZ_OK; }

bool CSaveArchiveReader::Next() { return m_zip && unzGoToNextFile(m_zip) == UNZ_OK; }

String CSaveArchiveReader::CurrentName() const
{
    unz_file_info info;
    char name[ENTRY_NAME_BUFFER];
    if (!m_zip || unzGetCurrentFileInfo(m_zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK)
        return StringEmpty;
    return String(name);
}

uint32_t CSaveArchiveReader::CurrentSize() const
{
    unz_file_info info;
    if (!m_zip || unzGetCurrentFileInfo(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return 0;
    return info.uncompressed_size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(info.uncompressed_size);
}

uint32_t CSaveArchiveReader::CurrentCrc() const
{
    unz_file_info info;
    if (!m_zip || unzGetCurrentFileInfo(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return 0;
    return static_cast<uint32_t>(info.crc);
}

char* CSaveArchiveReader::ReadCurrent(uint32_t cap, uint32_t& size)
{
    size = 0;
    return m_zip ? ReadCurrentEntry(m_zip, m_name.c_str(), cap, size) : nullptr;
}

char* CSaveArchiveReader::ReadEntry(const char* entry, uint32_t cap, uint32_t& size)
{
    size = 0;
    return m_zip ? ::ReadEntry(m_zip, m_name.c_str(), entry, cap, size) : nullptr;
}

bool CSaveArchiveReader::CheckEntries(uint32_t cap, String& bad)
{
    static const unsigned CHUNK = 65536;
    std::vector<char> chunk(CHUNK);
    for (bool more = First(); more; more = Next())
    {
        bad = CurrentName();
        unz_file_info info;
        if (unzGetCurrentFileInfo(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.uncompressed_size > cap || unzOpenCurrentFile(m_zip) != UNZ_OK)
            return false;
        uint64_t read = 0;
        int count = 0;
        while ((count = unzReadCurrentFile(m_zip, chunk.data(), CHUNK)) > 0 && read <= info.uncompressed_size)
            read += static_cast<uint64_t>(count);
        const int closed = unzCloseCurrentFile(m_zip);
        if (count < 0 || read != info.uncompressed_size || closed != UNZ_OK)
            return false;
    }
    bad = StringEmpty;
    return true;
}
