#pragma once
// CConsole: the in-game console, a panel that slides down from the top edge
// (ctrl + grave accent). The player types a command line, edits it, recalls
// earlier lines and runs it through the command registry; the console echoes
// the line and prints each command's answer or error into a ring of 1000
// output lines. The newest 30 executed lines persist in the variable
// "s_console_commands_history" ({newest}{older}..., "{" written as "\{").
// One object exists, GConsole.
//
// Input: KeyUsable/KeyEvent/CharEvent/MouseMove answer whether the console
// took the event; the input client offers events here before the UI and the
// key bindings. GConsole installs itself as the client's console when it is
// built; every program that links the console links it (the library forces
// it in).
//
// Failure: a failing command stops the rest of its line and its error (or
// "Unknown error") is printed; nothing else is reported.
//
// Thread safety: none; main thread only.

#include "core/base/Set.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "core/messaging/EventListener.h"

class CVar;
class CTextureRes;

class CConsole : public IEventListener
{
public:
    // A line's colour as the font renderer takes it (alpha in the top byte).
    enum EConsoleColor : unsigned
    {
        eConsoleColorNormal = 0xFFFFFFFF,
        eConsoleColorError = 0xFFFFFFFE,
        eConsoleColorCommand = 0xFF99FFFF,
    };

    // One output line; text is null until the slot is first used.
    struct SConsoleLine
    {
        char* m_text = nullptr;
        EConsoleColor m_colour = eConsoleColorNormal;
        char* m_channel = nullptr;
    };

    static constexpr int LineCount = 1000;
    static constexpr int HistorySize = 100;
    static constexpr int HistoryPersisted = 30;
    // The most lines the closed console shows, whatever the variable says.
    static constexpr int MaxLinesAlwaysVisible = 100;

    CConsole();
    ~CConsole() override;
    CConsole(const CConsole&) = delete;
    CConsole& operator=(const CConsole&) = delete;

    // --- Lifetime ---
    void Init();
    void PostRenderInit();
    void Shutdown();
    bool ProcessEvent(String name, void* data, int ticks, float seconds) override;

    // --- Input ---
    bool Frame() const { return m_active; }
    bool KeyUsable(int key) const;
    bool KeyEvent(int key, bool down);
    bool CharEvent(int ch);
    bool MouseMove(const Vec2& position);
    void SetActive(bool active, bool instant);

    // --- Execution ---
    bool Execute(String line, bool saveToHistory);
    bool CallExecute();
    // Runs a trimmed line; a command's handed-back input line goes to
    // newInputLine when there is one.
    bool RunLine(const String& line, String* newInputLine);
    bool CallHelp();
    void SaveCommandToHistory(String line);
    static void ConsoleVarChanged(String name, CVar* var);
    void DisableLog() {}

    // --- Output ---
    void PrintF(const char* channel, EConsoleColor colour, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    void AddNewLine(const char* channel);
    void AddToCurrentLine(EConsoleColor colour, const char* channel, const char* text, int count);
    void AddLine(EConsoleColor colour, const char* channel, const char* text, unsigned count);
    void Render();
    // Rows and wrap width from the screen size and the font.
    void UpdateLayout();

    bool m_active = false;
    float m_slideOffset = 0.0f;
    float m_slideSpeed = 0.0f;
    String m_inputLine;
    bool m_saveToHistory = false;
    String m_savedInputLine;
    int m_lineCount = 0;
    int m_currentLine = -1;
    int m_closeMark = -1;
    int m_scrollOffset = 0;
    int m_visibleLines = 25;
    int m_columns = 80;
    int m_cursor = 0;
    int m_savedCursor = 0;
    SConsoleLine m_lines[LineCount];
    bool m_cursorVisible = false;
    CTextureRes* m_background = nullptr;
    String m_history[HistorySize];
    int m_historyNewest = -1;
    int m_historyBrowse = -1;
    TSet<String> m_shownChannels;
    float m_scrollBarWidth = 0.0f;
    float m_scrollBarMargin = 0.0f;
    float m_trackBottom = 0.0f;
    float m_trackTop = 0.0f;
    float m_dragOffset = 0.0f;
    bool m_dragging = false;

private:
    // The scroll track's length, the thumb's length and the thumb's lower
    // edge, from the geometry the last drawing stored; needs stored lines.
    void ThumbGeometry(float& track, float& thumb, float& thumbBottom) const;
    // A failed command's text, or "Unknown error" when it has none.
    void PrintCommandError(const String& text);
    void BrowseHistory(bool older);
    void ScrollBy(int step);
    bool ScrollBarPress();
    // The scroll offset for a thumb whose lower edge stands at y.
    void ScrollToThumb(float y);
    void InsertText(String text);
    void LoadHistory(const String& text);
    void RenderClosed(float fontHeight);
    void RenderOpen(float fontHeight, float maxWidth);
};

extern CConsole GConsole;

// Kept for callers of the log hook; does nothing.
void GDisableConsoleLog();
