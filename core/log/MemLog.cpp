/*
 * Splits each message into lines and pieces of slot width and stores them round a ring, where the
 * newest overwrites the oldest. Reading counts back from the slot written last.
 */
#include "core/log/MemLog.h"

#include "core/memory/Memory.h"

#include <cstring>

CMemLog::CMemLog(unsigned mask, unsigned lineCount, unsigned lineWidth)
    : m_lineCount(lineCount)
    , m_lineStride(lineWidth + 1)
{
    SetMask(mask);
    const size_t bytes = static_cast<size_t>(m_lineCount) * m_lineStride;
    m_lines = static_cast<char*>(GMalloc(bytes));
    if (m_lines)
        std::memset(m_lines, 0, bytes);
    else
        m_lineCount = 0;
}

CMemLog::~CMemLog() { GFree(m_lines); }

void CMemLog::Write(const char*, eLogSystemPriority, const char* text, const char*)
{
    // Without slots the modulo below would divide by zero; with width 0 the loop would never get
    // past an ordinary character.
    if (m_lineCount == 0 || m_lineStride < 2)
        return;
    const uint32_t width = m_lineStride - 1;
    while (*text)
    {
        m_lastLine = (m_lastLine + 1) % m_lineCount;
        char* slot = Slot(m_lastLine);
        uint32_t length = 0;
        // A full slot ends before a character that is not a line end; that
        // character begins the next slot.
        while (*text && *text != '\n' && length < width)
            slot[length++] = *text++;
        // Also eats the line end behind an exactly full slot, so such a line adds no empty one.
        if (*text == '\n')
            ++text;
        slot[length] = 0;
    }
}

const char* CMemLog::GetLastLine(unsigned back) const
{
    if (back >= m_lineCount)
        return "";
    // Adding the count first keeps the unsigned sum from wrapping: 4 slots, last 1, back 3 gives
    // (4 - 3 + 1) % 4 = 2.
    return Slot((m_lineCount - back + m_lastLine) % m_lineCount);
}
