#pragma once
// CMemLog: a log output keeping the most recent lines in a ring of fixed-width
// slots, for showing the last messages on screen. Only the text is kept
// (no head, channel or priority). A line longer than the width continues in
// the next slots; an empty line takes a slot of its own.

#include "core/log/LogOutput.h"

#include <cstddef>
#include <cstdint>

class CMemLog : public CLog
{
public:
    // lineCount slots of lineWidth characters each, all empty. A ring without
    // slots or of width 0 keeps nothing.
    CMemLog(unsigned mask, unsigned lineCount, unsigned lineWidth);
    ~CMemLog() override;

    void Write(const char* channel, eLogSystemPriority priority, const char* text, const char* prefix) override;

    // The line written back lines before the last (0 is the last one); slots
    // never written, and back of the slot count or more, read as "".
    const char* GetLastLine(unsigned back) const;

private:
    char* Slot(uint32_t index) const { return m_lines + static_cast<size_t>(index) * m_lineStride; }

    uint32_t m_lastLine = 0; // the slot written last
    char* m_lines = nullptr;
    uint32_t m_lineCount;
    uint32_t m_lineStride; // bytes per slot: the width and the terminator
};
