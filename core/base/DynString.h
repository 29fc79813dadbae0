#pragma once
// CDynString: a small growable character string for assembling long texts
// (command listings) by appending. Storage comes from the string memory
// group; the text is always terminated.

#include <cstdint>

class CDynString
{
public:
    // The empty text, with room for one more character (capacity 2).
    CDynString();
    // Exactly sized: capacity is the text's length plus 1.
    CDynString(const char* text);
    CDynString(const CDynString& other);
    ~CDynString();

    // Reallocates (to exactly the new size) only when the size changes and
    // exceeds the capacity.
    CDynString& operator=(const char* text);
    CDynString& operator=(const CDynString& other);

    // Grows the block to exactly n bytes when it is smaller.
    void Reserve(uint32_t n);

    // Appends; a full block grows to 2 × size + 2 bytes.
    CDynString& operator+=(char c);
    // Appends; when the block is too small it grows to 2 × capacity + 2 ×
    // the appended length.
    CDynString& operator+=(const char* text);

    bool operator==(const CDynString& other) const;
    bool operator==(const char* text) const;
    bool operator!=(const CDynString& other) const { return !(*this == other); }
    bool operator!=(const char* text) const { return !(*this == text); }

    const char* c_str() const { return m_text; }
    // Characters, the terminator excluded.
    uint32_t Length() const { return m_size - 1; }
    uint32_t Capacity() const { return m_capacity; }

private:
    // Moves the text into a block of exactly capacity bytes.
    void Reallocate(uint32_t capacity);
    // The same for a text about to be copied in, which may lie in the old
    // block; returns where that text is now.
    const char* ReallocateKeeping(uint32_t capacity, const char* text);

    char* m_text;        // never null
    uint32_t m_size;     // bytes in use, the terminator included
    uint32_t m_capacity; // bytes allocated
};
