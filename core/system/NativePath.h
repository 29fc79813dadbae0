#pragma once
// CNativePath: a copy of a path in operating-system form, held for the
// duration of one system call. Every '\' and every '/' becomes '/'; nothing
// else changes (no case folding, no removal of doubled separators, "." or
// ".."). A null text gives the empty path.

#include <cstddef>

class CNativePath
{
public:
    explicit CNativePath(const char* path);
    ~CNativePath();
    CNativePath(const CNativePath&) = delete;
    CNativePath& operator=(const CNativePath&) = delete;

    const char* c_str() const { return m_text; }
    size_t Length() const { return m_length; }

private:
    char* m_text;
    size_t m_length;
};

namespace QZSys
{
// Turns each '/' of text into '\', in place: the game form of a folder.
void ConvertToGamePath(char* text);
} // namespace QZSys
