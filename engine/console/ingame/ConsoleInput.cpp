// The console's input line, its keys, the scroll bar under the mouse, the
// history ring and the execution of lines. History slots hold executed lines;
// an empty String marks an empty slot; m_historyNewest is -1 when the ring is
// empty and m_historyBrowse -1 when the player is not browsing.
#include "engine/console/Commands.h"
#include "engine/console/ingame/Console.h"
#include "engine/console/CVar.h"
#include "engine/console/Globals.h"
#include "engine/input/Client.h"
#include "engine/render/Render.h"
#include "engine/shell/Clipboard.h"

#include <algorithm>

namespace
{
enum EConsoleKey
{
    eKeyBackspace = 8,
    eKeyTab = 9,
    eKeyEnter = 13,
    eKeyGrave = 96,
    eKeyArrowUp = 132,
    eKeyArrowDown = 133,
    eKeyArrowLeft = 134,
    eKeyArrowRight = 135,
    eKeyCtrl = 137,
    eKeyDel = 141,
    eKeyPageDown = 142,
    eKeyPageUp = 143,
    eKeyHome = 144,
    eKeyEnd = 145,
    eKeyMouseLeft = 164,
    eKeyWheelDown = 170,
    eKeyWheelUp = 171,
};

constexpr int CharPaste = 22;
constexpr int WheelStep = 3;

// C++ keeps the sign of the dividend in %, so stepping back past slot 0 needs the second wrap:
// Ring(-2, 100) goes from -2 to 98.
int Ring(int slot, int size) { return ((slot % size) + size) % size; }

// Tab is taken too, with no effect: the line has no completion, and the key
// must not reach the game's binding (the statistics page) under the panel.
bool IsConsoleKey(int key)
{
    return key == eKeyBackspace || key == eKeyTab || key == eKeyEnter || (key >= 32 && key <= 125) ||
           (key >= eKeyArrowUp && key <= eKeyArrowRight) || (key >= eKeyDel && key <= eKeyEnd) ||
           key == eKeyMouseLeft || key == eKeyWheelDown || key == eKeyWheelUp;
}

String RemoveAt(const String& line, int at) { return line.SubString(0, at) + line.SubString(at + 1, -1); }
} // namespace

bool CConsole::KeyUsable(int key) const
{
    // The toggle is taken even while the console is closed, since that is how it opens; other keys
    // count only when it is open.
    if (key == eKeyGrave && GClient.IsKeyDown(eKeyCtrl))
        return true;
    return m_active && IsConsoleKey(key);
}

bool CConsole::KeyEvent(int key, bool down)
{
    if (key == eKeyGrave && down && GClient.IsKeyDown(eKeyCtrl))
    {
        SetActive(!m_active, false);
        return true;
    }
    if (!m_active)
        return false;
    if (!down)
        return true;
    const int length = m_inputLine.Length();
    switch (key)
    {
        case eKeyArrowLeft:
            if (m_cursor > 0)
                --m_cursor;
            break;
        case eKeyArrowRight:
            if (m_cursor < length)
                ++m_cursor;
            break;
        case eKeyHome: m_cursor = 0; break;
        case eKeyEnd: m_cursor = length; break;
        case eKeyDel:
            if (m_cursor < length)
                m_inputLine = RemoveAt(m_inputLine, m_cursor);
            break;
        case eKeyPageUp: ScrollBy(1); break;
        case eKeyWheelUp: ScrollBy(WheelStep); break;
        case eKeyPageDown: ScrollBy(-1); break;
        case eKeyWheelDown: ScrollBy(-WheelStep); break;
        case eKeyMouseLeft: return ScrollBarPress();
        case eKeyArrowUp: BrowseHistory(true); break;
        case eKeyArrowDown: BrowseHistory(false); break;
        default: break;
    }
    return true;
}

void CConsole::ScrollBy(int step)
{
    // One of the m_visibleLines rows is the input line. With 100 stored lines and 25 visible there
    // are 24 output rows, so the offset stops at 76, where the oldest line stands in the top row.
    // With fewer lines than rows the limit can turn negative, and max brings it back to 0.
    if (step > 0)
        m_scrollOffset = std::max(0, std::min(m_scrollOffset + step, m_lineCount - m_visibleLines + 1));
    else
        m_scrollOffset = std::max(0, m_scrollOffset + step);
}

void CConsole::BrowseHistory(bool older)
{
    if (older)
    {
        // m_historyBrowse counts steps back from the newest entry. The first step sets aside the
        // typed line and its caret, which return when the player steps down past the newest entry.
        // With an empty ring it stays at -1 and the same text is put back at once.
        if (m_historyBrowse == -1)
        {
            m_savedInputLine = m_inputLine;
            m_savedCursor = m_cursor;
            if (m_historyNewest >= 0)
                m_historyBrowse = 0;
        }
        else if (m_historyBrowse < HistorySize - 1 &&
                 !m_history[Ring(m_historyNewest - m_historyBrowse - 1, HistorySize)].IsEmpty())
            ++m_historyBrowse;
    }
    else if (m_historyBrowse >= 0)
        --m_historyBrowse;

    if (m_historyBrowse >= 0)
    {
        // With m_historyNewest 1 and m_historyBrowse 3 the slot is Ring(-2, 100) = 98. An empty
        // slot or the ring's size stops the walk above, so it does not come round to the newest
        // entry again.
        m_inputLine = m_history[Ring(m_historyNewest - m_historyBrowse, HistorySize)];
        m_cursor = m_inputLine.Length();
    }
    else
    {
        m_inputLine = m_savedInputLine;
        m_cursor = m_savedCursor;
    }
}

void CConsole::ThumbGeometry(float& track, float& thumb, float& thumbBottom) const
{
    // The line count is a divisor here, so callers check it first. With 100 lines, 25 visible and
    // a track of 400, the thumb is 24 / 100 * 400 = 96 long; at the largest offset, 76, it starts
    // 304 above the base and so ends exactly at 400.
    const float lines = static_cast<float>(m_lineCount);
    track = m_trackTop - m_trackBottom - 2 * m_scrollBarMargin;
    thumb = static_cast<float>(m_visibleLines - 1) / lines * track;
    thumbBottom = m_trackBottom + m_scrollBarMargin + static_cast<float>(m_scrollOffset) / lines * track;
}

bool CConsole::ScrollBarPress()
{
    const float width = static_cast<float>(GRender.m_outputWidth);
    const Vec2 mouse = GClient.GetCursorPosition();
    const float x = mouse.x;
    // The cursor's y grows downward while the stored track geometry grows upward from the bottom
    // edge, so y is flipped before it is compared.
    const float y = static_cast<float>(GRender.m_outputHeight) - mouse.y;
    const float margin = m_scrollBarMargin;
    if (x < width - 2 * margin - m_scrollBarWidth || x > width - margin)
        return false;
    // With no stored lines there is no thumb to hit or move.
    if (m_lineCount <= 0)
        return y >= m_trackBottom && y <= m_trackTop;
    float track = 0.0f, thumb = 0.0f, thumbBottom = 0.0f;
    ThumbGeometry(track, thumb, thumbBottom);
    if (y >= thumbBottom && y <= thumbBottom + thumb)
    {
        m_dragOffset = y - thumbBottom;
        m_dragging = true;
        return true;
    }
    if (y < m_trackBottom || y > m_trackTop)
        return false;
    // A press on the bare track centres the thumb on the pointer and goes straight on as a drag,
    // with half the thumb as the grab distance.
    m_dragOffset = thumb / 2;
    m_dragging = true;
    ScrollToThumb(y - thumb / 2);
    return true;
}

void CConsole::ScrollToThumb(float y)
{
    float track = 0.0f, thumb = 0.0f, thumbBottom = 0.0f;
    ThumbGeometry(track, thumb, thumbBottom);
    // The thumb can travel the track less its own length. With 100 lines, 25 visible and a travel
    // of 304, a height of 152 gives t = 0.5 and a span of 76, so the offset becomes 38. A thumb
    // that fills the track leaves no travel, and t is then 0 rather than a division by zero.
    const float room = track - thumb;
    float t = room > 0.0f ? (y - m_trackBottom) / room : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const int span = m_lineCount + 1 - m_visibleLines;
    m_scrollOffset = std::max(0, static_cast<int>(static_cast<float>(span) * t));
}

bool CConsole::MouseMove(const Vec2& position)
{
    if (!m_active)
        return false;
    // KeyEvent does nothing with the button's release, so a drag ends here, at the first move that
    // finds the button up.
    if (!GClient.IsKeyDown(eKeyMouseLeft))
    {
        m_dragging = false;
        return false;
    }
    if (!m_dragging || m_lineCount <= 0)
        return false;
    ScrollToThumb(static_cast<float>(GRender.m_outputHeight) - position.y - m_dragOffset);
    return true;
}

void CConsole::InsertText(String text)
{
    // The caret is held to the line's length because CallHelp can swap in a shorter line without
    // moving m_cursor.
    const int at = std::min(m_cursor, m_inputLine.Length());
    m_inputLine = m_inputLine.SubString(0, at) + text + m_inputLine.SubString(at, -1);
    m_cursor = at + text.Length();
}

bool CConsole::CharEvent(int ch)
{
    if (ch == eKeyGrave || !m_active)
        return false;
    // A character taken here ends browsing: a recalled line that is edited becomes the typed line,
    // and the next arrow up saves it and starts again at the newest entry.
    m_historyBrowse = -1;
    if (ch == CharPaste)
    {
        m_scrollOffset = 0;
        UniString text = Clipboard::GetText();
        // Line breaks and tabs become spaces and carriage returns vanish, so pasted text stays one
        // line: "a\r\nb" comes in as "a b".
        text = text.ReplaceF(UniString(L"\n"), UniString(L" "), 0)
                   .ReplaceF(UniString(L"\t"), UniString(L" "), 0)
                   .ReplaceF(UniString(L"\r"), UniString(), 0);
        InsertText(String::FromLocString(text));
    }
    else if (ch >= 32 && ch <= 125)
    {
        m_scrollOffset = 0;
        InsertText(String(static_cast<char>(ch)));
    }
    else if (ch == eKeyEnter)
    {
        m_scrollOffset = 0;
        m_savedInputLine = String();
        m_saveToHistory = true;
        CallExecute();
        m_cursor = m_inputLine.Length();
    }
    else if (ch == eKeyBackspace && m_cursor > 0)
    {
        m_inputLine = RemoveAt(m_inputLine, m_cursor - 1);
        m_cursor = std::min(m_cursor - 1, m_inputLine.Length());
    }
    return true;
}

void CConsole::PrintCommandError(const String& text)
{
    if (text.IsEmpty())
        PrintF(nullptr, eConsoleColorError, "Unknown error\n");
    else
        PrintF(nullptr, eConsoleColorError, "%s\n", text.c_str());
}

// A line from a script or a file: what the player is typing (the input line,
// its caret and the history being browsed) stays as it is.
bool CConsole::Execute(String line, bool saveToHistory)
{
    m_saveToHistory = saveToHistory;
    return RunLine(line.Trim(), nullptr);
}

// The typed line: it is cleared, and a command may hand back the next one.
bool CConsole::CallExecute()
{
    // The line is copied before m_inputLine is cleared, and clearing comes before the run, so a
    // line handed back by a command is not wiped.
    const String line = m_inputLine.Trim();
    m_inputLine = String();
    return RunLine(line, &m_inputLine);
}

bool CConsole::RunLine(const String& line, String* newInputLine)
{
    if (line.IsEmpty())
        return true;
    CCommands::CParsedLine commands;
    CCommands::ParseParameters(line, commands);
    // Saving and echoing come before the run, so a failing line can still be recalled and its
    // output stands below the echo.
    if (m_saveToHistory)
        SaveCommandToHistory(line);
    PrintF(nullptr, eConsoleColorCommand, "> %s\n", line.c_str());
    for (auto it = commands.begin(); it != commands.end(); ++it)
    {
        CCommands::CCommandCallReturn result;
        // The first failure ends the line: if the second of three commands fails, the first has
        // taken effect and the third does not run. When several hand back an input line, the last
        // one stays.
        if (!GCommands.Execute(CCommands::eCommandCallExecute, it->second, result, false))
        {
            PrintCommandError(result.m_text);
            return false;
        }
        if (newInputLine && !result.m_newInputLine.IsEmpty())
            *newInputLine = result.m_newInputLine;
        if (!result.m_text.IsEmpty())
            PrintF(nullptr, eConsoleColorNormal, "%s\n", result.m_text.c_str());
    }
    return true;
}

bool CConsole::CallHelp()
{
    CCommands::CParsedLine commands;
    CCommands::ParseParameters(m_inputLine, commands);
    const int count = static_cast<int>(commands.Count());
    TDynArray<String> target;
    if (count > 0)
    {
        auto it = commands.begin();
        for (int i = 1; i < count && count >= 2; ++i)
            ++it;
        target = it->second;
    }
    if (target.Count() <= 1)
    {
        if (target.Count() == 0)
            target.PushBack(String());
        unsigned found = 0;
        String commonPrefix;
        GCommands.FindCommandsByPrefix(target[0], found, commonPrefix);
    }
    CCommands::CCommandCallReturn result;
    if (!GCommands.Execute(CCommands::eCommandCallHelp, target, result, false))
    {
        PrintF(nullptr, eConsoleColorCommand, "> %s\n", m_inputLine.c_str());
        PrintCommandError(result.m_text);
        return false;
    }
    if (!result.m_newInputLine.IsEmpty())
    {
        const char* text = m_inputLine.c_str();
        const char* lastSemicolon = strrchr(text, ';');
        // With two or more commands, only the part after the last semicolon is replaced: "a 1; he"
        // with "help" handed back becomes "a 1; help".
        if (count >= 2 && lastSemicolon)
            m_inputLine =
                m_inputLine.SubString(0, static_cast<int>(lastSemicolon - text) + 1) + " " + result.m_newInputLine;
        else
            m_inputLine = result.m_newInputLine;
    }
    if (!result.m_text.IsEmpty())
    {
        PrintF(nullptr, eConsoleColorCommand, "> %s\n", m_inputLine.c_str());
        PrintF(nullptr, eConsoleColorNormal, "%s\n", result.m_text.c_str());
    }
    return true;
}

void CConsole::SaveCommandToHistory(String line)
{
    if (m_historyNewest >= 0 && m_history[m_historyNewest] == line)
        return;
    m_historyNewest = Ring(m_historyNewest + 1, HistorySize);
    m_history[m_historyNewest] = line;

    String text;
    for (int back = 0; back < HistoryPersisted; ++back)
    {
        const String& entry = m_history[Ring(m_historyNewest - back, HistorySize)];
        if (entry.IsEmpty())
            break;
        // Entries are written newest first. Escaping "{" keeps the separator "}{" from turning up
        // inside an entry: the line "a}{b" is stored as "{a}\{b}".
        text = text + "{" + entry.ReplaceF(String("{"), String("\\{"), 0) + "}";
    }
    VConsoleCommandsHistory.ForceSet(text);
}

void CConsole::LoadHistory(const String& text)
{
    TDynArray<String> pieces;
    // The outer braces are cut off before splitting, so "{c}{b}{a}" gives the pieces c, b and a.
    if (!text.IsEmpty())
        text.SubString(1, text.Length() - 2).Split(String("}{"), pieces);
    m_historyNewest = -1;
    // Only the newest entries fit the ring; older ones of a longer text are dropped.
    int stored = 0;
    for (int i = static_cast<int>(pieces.Count()) - 1; i >= 0; --i)
        stored += pieces[i].Trim().IsEmpty() ? 0 : 1;
    // The text runs newest first, so the walk from its back meets the oldest entries first and
    // skips those: of 130 entries, 30. Blank pieces do not use up the skip.
    int skip = std::max(0, stored - HistorySize);
    for (int i = static_cast<int>(pieces.Count()) - 1; i >= 0; --i)
    {
        const String piece = pieces[i].Trim();
        if (piece.IsEmpty() || skip-- > 0)
            continue;
        // The oldest entry kept goes into slot 0 and the newest into the highest: for the pieces
        // c, b, a the slots 0 to 2 hold a, b, c and m_historyNewest ends at 2.
        m_historyNewest = m_historyNewest + 1;
        m_history[m_historyNewest] = piece.ReplaceF(String("\\{"), String("{"), 0);
    }
}

void CConsole::ConsoleVarChanged(String name, CVar* var)
{
    if (name == VConsoleCommandsHistory.GetName())
        GConsole.LoadHistory(var->GetValue());
    else if (name == VConsoleShowCustomLogs.GetName())
    {
        GConsole.m_shownChannels.Clear();
        var->GetValue().Split(String(","), GConsole.m_shownChannels);
    }
}
