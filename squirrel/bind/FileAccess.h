#pragma once
// The scripts' file access: QFileSystem (existence, whole-file text and
// script-value loads and saves, the sub-folder search), QFileList (files
// found by pattern), QFileWriter (a file open for writing) and QBigBuffer (a
// growable byte buffer that texts are appended to cheaply). Every path goes
// through GFileSystem.
//
// Script-value files hold the word 0xBAADF00D, then one value in the 16-bit
// tag format; a file without the word is read in the 32-bit tag format from
// its first byte.
//
// Writes go only where the game keeps its files: a path that is absolute or
// that climbs out with ".." is refused with a warning (the writer is then
// invalid, a save answers false), unless it names an in-memory file or lies in
// the active profile's folder, where the save data goes.
//
// Failure: missing files load as "" or null without a message; a damaged
// script-value file logs "Error reading binary squirrel data from file:
// '%s'\n" and loads as null. Indices outside a list give "", a null buffer
// writes nothing.
// Threads: the thread that runs the VM; m_found is shared by all scripts.

#include "core/base/ByteStream.h"
#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "squirrel/host/ScriptObject.h"

#include <cstdint>

class CFileWriterContainer;

namespace SquirrelBind
{
class SQBigBuffer
{
public:
    // Reserves that many bytes (none for 0).
    explicit SQBigBuffer(int capacity);
    ~SQBigBuffer();
    SQBigBuffer(const SQBigBuffer&) = delete;
    SQBigBuffer& operator=(const SQBigBuffer&) = delete;

    // Appends the text's bytes; a full buffer grows to its length plus the
    // text's plus 1,000,000 bytes.
    void Write(const char* text);

    const char* GetData() const { return m_data; }
    uint32_t GetLength() const { return m_length; }
    uint32_t GetCapacity() const { return m_capacity; }

    static constexpr uint32_t GROWTH = 1000000;

private:
    char* m_data = nullptr;
    uint32_t m_length = 0;
    uint32_t m_capacity = 0;
};

class SQFileWriter
{
public:
    // Opens the path for writing (an invalid writer for a refused path).
    explicit SQFileWriter(const char* path);
    ~SQFileWriter();
    SQFileWriter(const SQFileWriter&) = delete;
    SQFileWriter& operator=(const SQFileWriter&) = delete;

    void Save(const char* text);
    void SaveBuffer(SQBigBuffer* buffer);
    bool IsInvalid();

private:
    Ptr<CFileWriterContainer, PtrGuardianMultiThreadsSafe> m_writer;
};

class CFileList
{
public:
    // Adds the files under the folder (recursively) that match the patterns
    // (separated by ';').
    void FindFiles(const char* folder, const char* patterns);
    int GetSize();
    const char* GetFile(int index);
    // The file-name part of the path at that index.
    CScriptObject GetFileName(int index);

private:
    TDynArray<String> m_files;
};

class CFileSystem
{
public:
    static bool Exist(const char* path);
    static void SaveStringToFile(const char* path, const char* text);
    // The text up to its first zero byte; "" for a missing file.
    static CScriptObject LoadStringFromFile(const char* path);
    static bool SaveToFile(const char* path, CScriptObject value);
    static CScriptObject LoadFromFile(const char* path);
    // Fills m_found with the folder's sub-folders; their count (0 when the
    // folder cannot be opened).
    static int FindDirectories(const char* folder, bool recursive);
    static const char* GetFound(int index);

    // Whether scripts may write to the path; logs the refusal.
    static bool MayWrite(const String& path);

    static TDynArray<String> m_found;
};

// Writes the word 0xBAADF00D, then the value in the 16-bit tag format; the
// value writer's result (false when the word does not go in).
bool WriteScriptValue(IByteSink& sink, const CScriptObject& value);

// Registers QBigBuffer, QFileWriter, QFileList and QFileSystem.
void RegisterFileAccess();
} // namespace SquirrelBind
