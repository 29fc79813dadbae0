#pragma once
// hkOstream: the kit's formatted text output over a stream writer, or over a
// file it opens itself (the path used as given). Each << hands its text to
// the writer in one write.
//
// Failure: a file that cannot be opened leaves the stream not ok; writes to
// it are dropped.
// Threads: one thread at a time per stream.

#include "platform/havok/KitStream.h"

class hkOstream
{
public:
    // Writes through writer, which the stream holds a reference to.
    explicit hkOstream(hkStreamWriter* writer);
    // Opens (creating or emptying) the file for writing.
    explicit hkOstream(const char* fileName);
    ~hkOstream();
    hkOstream(const hkOstream&) = delete;
    hkOstream& operator=(const hkOstream&) = delete;

    hkBool isOk() const { return m_writer && m_writer->isOk(); }
    hkStreamWriter* getStreamWriter() const { return m_writer; }
    void flush();

    hkOstream& operator<<(const char* text);
    hkOstream& operator<<(hkInt64 value);

private:
    hkStreamWriter* m_writer = nullptr;
};
