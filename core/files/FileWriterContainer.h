#pragma once
// CFileWriterContainer: a reference-counted file opened for writing, with the
// typed Put operations from which every binary file format of the engine is
// written (the byte encoding is told in FileReaderContainer.h). The file
// system makes it (CFileSystem::OpenFileForWrite), also when the open failed:
// callers ask GetFile()->IsValid() before writing.
//
// There is no buffer of its own: every Put and Printf goes straight to the
// file. One thread uses a container at a time; it is also the byte sink
// through which core types such as CBitSet write their file forms.

#include "core/base/ByteStream.h"
#include "core/base/Path.h"
#include "core/base/RefCounted.h"
#include "core/base/String.h"
#include "core/files/File.h"

#include <cstdint>
#include <type_traits>

class CFileWriterContainer final : public CRefCountedObject, public IByteSink
{
public:
    // The most characters that one Printf writes.
    static constexpr int MaxPrintfLength = 16383;
    // The most components of a CPath, and the most bytes of one component.
    static constexpr uint32_t MaxPathComponents = 255;
    static constexpr int MaxPathComponentLength = 255;

    // Takes ownership of file (never null).
    explicit CFileWriterContainer(IFile* file)
        : m_file(file)
    {
    }
    // Closes and deletes the file.
    ~CFileWriterContainer() override;
    CFileWriterContainer(const CFileWriterContainer&) = delete;
    CFileWriterContainer& operator=(const CFileWriterContainer&) = delete;

    const char* GetClassName() const override { return "CFileWriterContainer"; }

    IFile* GetFile() const { return m_file; }

    // --- Typed writes; each returns the number of bytes written ---
    template <class T>
    uint32_t Put(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>, "plain values only");
        return m_file->Write(&value, sizeof(T));
    }

    // Formats with printf conventions (bounded) and writes the characters
    // without a terminator, at most MaxPrintfLength of them (a longer text is
    // cut). False on a format error or a short write.
    bool Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // --- IByteSink ---
    bool IsValid() const override { return m_file->IsValid(); }
    uint32_t Write(const void* bytes, uint32_t count) override { return m_file->Write(bytes, count); }

private:
    IFile* m_file;
};

// Writes the length, then the bytes; returns the number of text bytes written
// (0 for the empty text), or 0 when the length could not be written whole.
template <>
uint32_t CFileWriterContainer::Put<String>(const String& value);

// Writes the component count, then per component its length and bytes;
// returns the sum of the write counts. A path that the encoding cannot hold
// (more than MaxPathComponents components, or a component longer than
// MaxPathComponentLength) is refused: nothing is written and the result is 0.
template <>
uint32_t CFileWriterContainer::Put<CPath>(const CPath& value);
