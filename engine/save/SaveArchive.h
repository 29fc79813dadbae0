#pragma once
// Save archives in memory: the memory file that minizip reads and writes
// through (its function table), and the writer that builds one archive in a
// caller's buffer. Profiles and saves are zip archives built whole in the
// save system's work buffer and written to disk in one write; the readers
// (CSaveSystem::LoadBin, LoadMeta and their buffer forms) open an archive
// from a path or a buffer and read one entry whole.
//
// The memory file keeps unsigned 32-bit sizes and offsets; minizip's table
// passes unsigned long offsets, so a seek whose target does not fit 32 bits
// is refused like a target beyond size (result 1, position unchanged).
//
// Only the save system and its tests include this header (it brings in
// minizip's).
//
// Threads: a memory file and a writer belong to the thread that uses them.

#include "core/base/String.h"

#include <minizip/ioapi.h>

#include <cstdint>

// The record behind one memory-backed zip stream; minizip gets its address as
// both the stream and the table's opaque value. The caller owns the record
// and, unless it grew, the buffer; a buffer the record allocated (grow set)
// is the caller's to free with std::free.
struct SMemoryFile
{
    char* base = nullptr;
    uint32_t size = 0;     // the bytes base holds
    uint32_t limit = 0;    // the end of valid data: the furthest written, or size when reading
    uint32_t position = 0; // the current offset
    int grow = 0;          // non-zero: writes may enlarge the buffer
};

// --- The memory file functions, with the signatures of minizip's table ---
// The record given as opaque; with the create bit and grow set, a fresh
// 65,536-byte buffer; limit 0 (create) or size (open); position 0.
voidpf fopen_mem_func(voidpf opaque, const char* fileName, int mode);
// Opening another part of a split archive: never.
voidpf fopendisk_mem_func(voidpf opaque, voidpf stream, uint32_t disk, int mode);
uLong fread_mem_func(voidpf opaque, voidpf stream, void* buffer, uLong count);
// Grows the buffer (by 65,536 bytes, or by count when that is more) or,
// without grow, writes what fits; answers the count written.
uLong fwrite_mem_func(voidpf opaque, voidpf stream, const void* buffer, uLong count);
long ftell_mem_func(voidpf opaque, voidpf stream);
// Origins 0 (start), 1 (position) and 2 (limit); -1 for any other; 1, with
// the position unchanged, for a target beyond size.
long fseek_mem_func(voidpf opaque, voidpf stream, uLong offset, int origin);
int fclose_mem_func(voidpf opaque, voidpf stream);
int ferror_mem_func(voidpf opaque, voidpf stream);
// Fills the table with open, read, write, tell, seek, close and test-error,
// in that order, and the record as its opaque value.
void fill_memory_filefunc(zlib_filefunc_def* table, SMemoryFile* file);

// One archive built in a caller's buffer of fixed size: entries deflated at
// the default level, without dates, attributes, extra fields or comments.
// Every step answers false once any step failed (minizip refused, or the
// buffer was full); the archive is then not to be used.
class CSaveArchiveWriter
{
public:
    CSaveArchiveWriter(char* buffer, uint32_t size);
    // Closes an archive that was not finished; its bytes are not to be used.
    ~CSaveArchiveWriter();
    CSaveArchiveWriter(const CSaveArchiveWriter&) = delete;
    CSaveArchiveWriter& operator=(const CSaveArchiveWriter&) = delete;

    bool OpenEntry(const String& name);
    bool Write(const void* bytes, uint32_t length);
    bool CloseEntry();
    // One whole entry: open, write, close.
    bool AddEntry(const String& name, const void* bytes, uint32_t length);
    // Closes the archive; true when every step succeeded.
    bool Finish();
    // The archive's length: the furthest byte written.
    uint32_t Length() const { return m_file.limit; }

private:
    SMemoryFile m_file;
    void* m_zip = nullptr;
    bool m_ok = false;
};

// One archive opened for reading, from a file or from a caller's buffer
// (which must outlive the reader). Entries are untrusted: a read learns the
// entry's size from the archive and refuses one above its cap before it
// allocates, and a CRC that fails on closing the entry refuses it too (each
// refusal logs one warning).
class CSaveArchiveReader
{
public:
    explicit CSaveArchiveReader(const String& path);
    CSaveArchiveReader(const char* buffer, uint32_t length);
    ~CSaveArchiveReader();
    CSaveArchiveReader(const CSaveArchiveReader&) = delete;
    CSaveArchiveReader& operator=(const CSaveArchiveReader&) = delete;

    // The bytes open as a zip archive.
    bool IsOpen() const { return m_zip != nullptr; }
    // Makes the named entry (exact name) the current one.
    bool Locate(const char* entry);
    // The first and the next entry in stored order; false past the last.
    bool First();
    bool Next();
    // The current entry's name, uncompressed size and the CRC the archive
    // records for it.
    String CurrentName() const;
    uint32_t CurrentSize() const;
    uint32_t CurrentCrc() const;
    // The current entry whole, in a new block of size + 1 bytes (GMallocTagged,
    // the caller frees it with GFree) with a zero after the bytes; null when it
    // is above cap, short, fails its CRC or cannot be opened.
    char* ReadCurrent(uint32_t cap, uint32_t& size);
    // Locate and ReadCurrent.
    char* ReadEntry(const char* entry, uint32_t cap, uint32_t& size);
    // Inflates every entry, none above cap, and checks its size and CRC;
    // false with the first bad entry's name.
    bool CheckEntries(uint32_t cap, String& bad);

private:
    String m_name; // for the warnings
    SMemoryFile m_file;
    void* m_zip = nullptr;
};
