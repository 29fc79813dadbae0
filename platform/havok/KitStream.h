#pragma once
// The physics kit's byte streams: the reader the kit loads its files from and
// the writer it saves and reports through. Both are kit objects; the engine
// implements them over its own files and log.
//
// Failure: a read or write returns the bytes it moved (fewer than asked at the
// end of the data or on an error); isOk tells whether the stream can still
// be used. A seek that a stream cannot do returns HK_FAILURE.
// Threads: one thread at a time per stream.

#include "platform/havok/KitBase.h"

class hkStreamReader : public hkReferencedObject
{
public:
    virtual hkBool isOk() const = 0;
    virtual int read(void* buffer, int numBytes) = 0;
    // Passes over numBytes; the default reads them into scratch space and
    // returns how many there were.
    virtual int skip(int numBytes);
    // Copies the next bytes without consuming them; the default has no look
    // ahead and copies nothing.
    virtual int peek(void* buffer, int numBytes);
    virtual hkBool isSeekTellSupported() const { return false; }
};

class hkStreamWriter : public hkReferencedObject
{
public:
    enum SeekWhence
    {
        STREAM_SET = 0, // from the start
        STREAM_CUR = 1, // from the current position
        STREAM_END = 2  // from the end
    };

    virtual hkBool isOk() const = 0;
    virtual int write(const void* buffer, int numBytes) = 0;
    virtual void flush() {}
    virtual hkBool seekTellSupported() const { return false; }
    virtual hkResult seek(int, SeekWhence) { return HK_FAILURE; }
    // The position; -1 for a stream without one.
    virtual int tell() const { return -1; }
};
