// The console's output: a ring of LineCount lines, each with one colour and
// channel, fed by PrintF and wrapped at m_columns characters. The slot after
// m_currentLine is the next to be reused; until the ring has wrapped, slots
// without text mark the end of the stored lines.
#include "core/memory/Memory.h"
#include "engine/console/ingame/Console.h"
#include "engine/console/Globals.h"
#include "engine/console/CVar.h"
#include "engine/render/Render.h"
#include "engine/visibility/FontRender.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int PrintBufferSize = 32768;

char* CopyText(const char* text, size_t length)
{
    char* copy = static_cast<char*>(GMallocTagged(length + 1, MEMTAG_STRING));
    memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

void SetChannel(CConsole::SConsoleLine& line, const char* channel)
{
    GFree(line.m_channel);
    line.m_channel = channel ? CopyText(channel, strlen(channel)) : nullptr;
}
} // namespace

void CConsole::PrintF(const char* channel, EConsoleColor colour, const char* format, ...)
{
    // A null channel passes straight through; a named one has to be in m_shownChannels.
    if (channel && !m_shownChannels.Contains(String(channel)))
        return;
    char buffer[PrintBufferSize];
    va_list args;
    va_start(args, format);
    // Text longer than the buffer is cut to 32767 characters and still printed, as vsnprintf then
    // returns the full length; a negative result means a formatting error, and nothing is printed.
    const int written = vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (written < 0)
        return;
    if (m_currentLine == -1)
        AddNewLine(channel);
    const char* start = buffer;
    // A newline opens the next line at once, and text after the last one stays open: "a\nb" leaves
    // b in the current line, and the next print goes on right behind it.
    for (const char* feed = strchr(start, '\n'); feed; feed = strchr(start, '\n'))
    {
        if (feed > start)
            AddLine(colour, channel, start, static_cast<unsigned>(feed - start));
        AddNewLine(channel);
        start = feed + 1;
    }
    if (*start)
        AddLine(colour, channel, start, static_cast<unsigned>(strlen(start)));
}

void CConsole::AddNewLine(const char* channel)
{
    // From -1 the first call lands on slot 0, and after slot 999 it comes round to the oldest
    // line, which is overwritten. The line count stops at 1000.
    m_currentLine = (m_currentLine + 1) % LineCount;
    SConsoleLine& line = m_lines[m_currentLine];
    GFree(line.m_text);
    // An empty string, not null: null text tells the drawing code that the stored lines end there.
    line.m_text = CopyText("", 0);
    SetChannel(line, channel);
    if (m_lineCount < LineCount)
        ++m_lineCount;
}

void CConsole::AddToCurrentLine(EConsoleColor colour, const char* channel, const char* text, int count)
{
    if (m_currentLine < 0)
        AddNewLine(channel);
    SConsoleLine& line = m_lines[m_currentLine];
    const size_t available = strlen(text);
    // A negative count takes the whole text, and a count beyond the text's end is cut to its
    // length. The colour and channel of the last addition hold for the whole line.
    const size_t added = count < 0 ? available : std::min(available, static_cast<size_t>(count));
    const size_t oldLength = line.m_text ? strlen(line.m_text) : 0;
    char* joined = static_cast<char*>(GMallocTagged(oldLength + added + 1, MEMTAG_STRING));
    if (oldLength)
        memcpy(joined, line.m_text, oldLength);
    memcpy(joined + oldLength, text, added);
    joined[oldLength + added] = 0;
    GFree(line.m_text);
    line.m_text = joined;
    line.m_colour = colour;
    SetChannel(line, channel);
}

void CConsole::AddLine(EConsoleColor colour, const char* channel, const char* text, unsigned count)
{
    if (m_currentLine < 0)
        AddNewLine(channel);
    const unsigned columns = static_cast<unsigned>(std::max(m_columns, 1));
    const char* current = m_lines[m_currentLine].m_text;
    const unsigned length = current ? static_cast<unsigned>(strlen(current)) : 0;
    if (length + count <= columns)
    {
        AddToCurrentLine(colour, channel, text, static_cast<int>(count));
        return;
    }
    // With 80 columns, 70 characters in the line and 200 to add, 10 fill the line, two new lines
    // take 80 each and a last one takes 30. A line longer than the columns, left from a wider
    // layout, gets nothing added.
    if (length < columns)
    {
        const unsigned fill = columns - length;
        AddToCurrentLine(colour, channel, text, static_cast<int>(fill));
        text += fill;
        count -= fill;
    }
    while (count > columns)
    {
        AddNewLine(channel);
        AddToCurrentLine(colour, channel, text, static_cast<int>(columns));
        text += columns;
        count -= columns;
    }
    if (count == 0)
        return;
    AddNewLine(channel);
    AddToCurrentLine(colour, channel, text, static_cast<int>(count));
}

void CConsole::UpdateLayout()
{
    const float fontHeight = GFontRender.GetFontHeight(StringGeneric);
    const float maxWidth = GFontRender.GetFontMaxWidth(StringGeneric);
    // A font without size gives no layout; keep the one we have.
    if (fontHeight <= 0.0f || maxWidth <= 0.0f)
        return;
    const unsigned width = GRender.m_outputWidth;
    const unsigned height = GRender.m_outputHeight;
    // At least the input row, so the panel height never divides by zero.
    m_visibleLines =
        std::max(1, static_cast<int>(static_cast<float>(height) * VConsoleHeightRatio.GetFloat() / fontHeight));
    // The width is unsigned, so the test keeps a screen of less than 10 pixels from wrapping round
    // to a huge number.
    const float fit = width > 10 ? static_cast<float>(width - 10) / maxWidth : 0.0f;
    // The cap comes before the cast, since converting a float too large for int is undefined.
    // Columns are rounded down to tens, less ten more: 191 glyphs give 180, and 15 give 0, which
    // is raised to 1.
    const int glyphs = static_cast<int>(std::min(fit, static_cast<float>(PrintBufferSize)));
    // At least one column, or wrapping would never end.
    m_columns = std::max(1, glyphs - glyphs % 10 - 10);
}
