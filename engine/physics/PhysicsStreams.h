#pragma once
// The kit's byte streams over the engine's files and log: CPhysicsStreamReader
// reads a kit file from a reader container (its preloaded block or its open
// file), CPhysicsStreamWriter writes one through a writer container, and
// CPhysicsStreamWriterToLog turns what the kit prints into log messages.
//
// The readers and writers keep the address of the caller's Ptr, not a copy:
// the caller keeps the file open for the stream's lifetime.
//
// Failure: read, peek and write return the bytes actually moved (fewer at the
// end of the data or on a failed write); a writer's seek from the end is refused (HK_FAILURE, nothing
// moves); isOk is the file's IsValid.
// Threads: one thread at a time per stream, as for its file.

#include "core/base/Ptr.h"
#include "core/files/FileReaderContainer.h"
#include "core/files/FileWriterContainer.h"
#include "platform/havok/KitStream.h"

class CPhysicsStreamReader : public hkStreamReader
{
public:
    // Starts at the container's current position, without a mark.
    explicit CPhysicsStreamReader(Ptr<CFileReaderContainer>& file);

    hkBool isOk() const override;
    // Up to numBytes; the bytes copied.
    int read(void* buffer, int numBytes) override;
    // Passes over numBytes (a preloaded block: up to its end); answers
    // numBytes.
    int skip(int numBytes) override;
    // As read, then back to where it started.
    int peek(void* buffer, int numBytes) override;

    // Remembers the current position; the limit is not read.
    hkResult setMark(int limit);
    // Back to the mark, when there is one.
    hkResult rewindToMark();

private:
    bool IsPreloaded() const { return (*m_file)->IsPreloaded(); }
    int32_t GetPosition() const;

    Ptr<CFileReaderContainer>* m_file;
    int m_position;  // bytes read since the start, from the starting position
    int m_mark = -1; // a container or file position; -1 when none
};

class CPhysicsStreamWriter : public hkStreamWriter
{
public:
    // Starts counting from the file's current position.
    explicit CPhysicsStreamWriter(Ptr<CFileWriterContainer>& file);

    hkBool isOk() const override { return true; }
    // Writes numBytes to the file; answers the bytes written.
    int write(const void* buffer, int numBytes) override;
    void flush() override {}
    hkBool seekTellSupported() const override { return true; }
    // From the start or the current position; from the end: HK_FAILURE.
    hkResult seek(int offset, SeekWhence whence) override;
    int tell() const override { return m_position; }

private:
    Ptr<CFileWriterContainer>* m_file;
    int m_position;
};

// Each write becomes one information message of exactly the bytes given.
class CPhysicsStreamWriterToLog : public hkStreamWriter
{
public:
    hkBool isOk() const override { return true; }
    int write(const void* buffer, int numBytes) override;
    void flush() override {}
    hkBool seekTellSupported() const override { return false; }
    hkResult seek(int, SeekWhence) override { return HK_FAILURE; }
};
