// The console's lifetime, events and opening and closing.
#include "engine/console/ingame/Console.h"

#include "core/memory/Memory.h"
#include "core/messaging/EventManager.h"
#include "engine/console/CVar.h"
#include "engine/console/Globals.h"
#include "engine/input/Input.h"
#include "engine/input/InputConsole.h"
#include "engine/resource/TextureRes.h"
#include "engine/shell/ShellGlobals.h"
#include "engine/sound/SoundEngine.h"
#include "engine/visibility/FontRender.h"

// Right after the blink event's name, which the constructor subscribes to.
__attribute__((init_priority(146))) CConsole GConsole;

namespace
{
constexpr float BlinkDelay = 0.3f;

// GConsole as the input client's console.
class CConsoleInputRoute final : public IInputConsole
{
public:
    bool IsOpen() const override { return GConsole.Frame(); }
    bool KeyUsable(int key) const override { return GConsole.KeyUsable(key); }
    bool KeyEvent(int key, bool down) override { return GConsole.KeyEvent(key, down); }
    bool CharEvent(int character) override { return GConsole.CharEvent(character); }
    bool MouseMove(const Vec2& position) override { return GConsole.MouseMove(position); }
    // The text goes through "%s" so that a percent sign in it is printed as it stands and not read
    // as a format.
    void PrintLine(const char* text) override { GConsole.PrintF(nullptr, CConsole::eConsoleColorNormal, "%s", text); }
};

CConsoleInputRoute GConsoleInputRoute;
} // namespace

void GDisableConsoleLog() {}

CConsole::CConsole()
{
    GEventManager.RegisterListener(GEventIdConsoleCursorBlink, this);
    GInputConsole.Install(GConsoleInputRoute);
}

CConsole::~CConsole()
{
    // Also when Shutdown never ran, so the bus holds no dangling listener.
    GEventManager.UnregisterListener(this);
    GInputConsole.Uninstall(GConsoleInputRoute);
    for (SConsoleLine& line : m_lines)
    {
        GFree(line.m_text);
        GFree(line.m_channel);
    }
}

void CConsole::Init()
{
    // The handler is first run by hand so that values the variables already hold reach the history
    // ring and the channel set; the observers cover later changes.
    ConsoleVarChanged(VConsoleCommandsHistory.GetName(), &VConsoleCommandsHistory);
    ConsoleVarChanged(VConsoleShowCustomLogs.GetName(), &VConsoleShowCustomLogs);
    VConsoleCommandsHistory.Observe(&CConsole::ConsoleVarChanged);
    VConsoleShowCustomLogs.Observe(&CConsole::ConsoleVarChanged);
    GEventManager.RegisterListener(GEventViewportResized, this);
}

void CConsole::Shutdown()
{
    if (m_background)
    {
        // Gives back the texture fetched in PostRenderInit; the null pointer then makes RenderOpen
        // leave out the backdrop.
        m_background->RemoveRef(0);
        m_background = nullptr;
    }
    GEventManager.UnregisterListener(this);
}

bool CConsole::ProcessEvent(String name, void*, int, float)
{
    if (name == GEventViewportResized)
        UpdateLayout();
    else if (name == GEventIdConsoleCursorBlink && m_active)
    {
        // A blink queues the next one, so the caret keeps toggling while the console is open; once
        // m_active is false the event is not queued again and the blinking ends.
        m_cursorVisible = !m_cursorVisible;
        GEventManager.DelayEventByTime(BlinkDelay, GEventIdConsoleCursorBlink, nullptr);
    }
    return true;
}

void CConsole::SetActive(bool active, bool instant)
{
    // Asking for the state already held does nothing: no sound, no second blink event, and the
    // close mark stays put.
    if (active == m_active)
        return;
    m_active = active;
    GSoundEngine->PlayAndForget(active ? "gui/gui/console-in" : "gui/gui/console-out", nullptr, false, false);
    if (active)
    {
        GEventManager.DelayEventByTime(BlinkDelay, GEventIdConsoleCursorBlink, nullptr);
        // At rest means fully closed: start the panel fully hidden.
        if (m_slideSpeed == 0.0f)
            m_slideOffset = static_cast<float>(m_visibleLines) * GFontRender.GetFontHeight(StringGeneric);
        // Negative speed slides the panel in, positive slides it out. Reopening while it is still
        // closing finds a nonzero speed, so m_slideOffset is kept and the panel turns round where
        // it stands.
        m_slideSpeed = instant ? 0.0f : -1.0f;
        GInput.SetCursorLocked(false, false);
    }
    else
    {
        m_slideSpeed = instant ? 0.0f : 1.0f;
        // RenderClosed shows what is stored after this line, so older output does not appear again
        // once the panel has closed.
        m_closeMark = m_currentLine;
        GInput.RestoreCursorLocked(false);
    }
}
