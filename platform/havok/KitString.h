#pragma once
// hkStringPtr: the kit's owned string, a zero-terminated copy in kit memory.
// Names of kit objects (skeletons, bones, float slots, physics systems,
// container entries) are held in it.
//
// An unset string reads as the empty string, never as null. A string holds
// the bytes it was given up to the first zero byte.
//
// Threads: one string belongs to one thread at a time.

#include "platform/havok/KitBase.h"

#include <cstring>
#include <utility>

class hkStringPtr
{
public:
    hkStringPtr() = default;
    hkStringPtr(const char* text) { assign(text, text ? static_cast<int>(std::strlen(text)) : 0); }
    // The first length bytes of text (fewer when a zero byte comes first).
    hkStringPtr(const char* text, int length) { assign(text, length); }
    hkStringPtr(const hkStringPtr& other) { assign(other.m_string, other.m_length); }
    hkStringPtr(hkStringPtr&& other) noexcept
        : m_string(std::exchange(other.m_string, nullptr))
        , m_length(std::exchange(other.m_length, 0))
    {
    }
    hkStringPtr& operator=(const hkStringPtr& other)
    {
        if (this != &other)
            assign(other.m_string, other.m_length);
        return *this;
    }
    hkStringPtr& operator=(hkStringPtr&& other) noexcept
    {
        std::swap(m_string, other.m_string);
        std::swap(m_length, other.m_length);
        return *this;
    }
    hkStringPtr& operator=(const char* text)
    {
        hkStringPtr copy(text);
        return *this = std::move(copy);
    }
    ~hkStringPtr() { release(); }

    const char* cString() const { return m_string ? m_string : ""; }
    operator const char*() const { return cString(); }
    int getLength() const { return m_length; }

    bool operator==(const hkStringPtr& other) const { return std::strcmp(cString(), other.cString()) == 0; }
    bool operator==(const char* text) const { return std::strcmp(cString(), text ? text : "") == 0; }

private:
    void assign(const char* text, int length)
    {
        int used = 0;
        while (used < length && text[used] != 0)
            ++used;
        char* copy = nullptr;
        if (used > 0)
        {
            copy = static_cast<char*>(hkKitBlockAlloc(used + 1));
            std::memcpy(copy, text, used);
            copy[used] = 0;
        }
        release();
        m_string = copy;
        m_length = used;
    }
    void release()
    {
        if (m_string)
            hkKitBlockFree(m_string, m_length + 1);
        m_string = nullptr;
        m_length = 0;
    }

    char* m_string = nullptr;
    int m_length = 0;
};
