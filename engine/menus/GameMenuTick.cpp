// The menu manager's frame: the loading step while a load runs; otherwise
// the menu video, the menu script's frame, the wandering text shadow and the
// focus pulse of the skin, the gameplay buttons let go when the menus open
// or close, then (unless the game is fully paused) the overlay pause, the
// automatic pause, the script's queued events and the lock of the mouse
// cursor. Main thread only.
#include "core/system/Timer.h"
#include "engine/console/Commands.h"
#include "engine/console/Globals.h"
#include "engine/input/Client.h"
#include "engine/input/Input.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/GameMenuScript.h"
#include "engine/save/SaveSystem.h"
#include "engine/shell/System.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsManager.h"
#include "game/GlobalNames.h"
#include "game/GlobalVars.h"
#include "platform/steam/UsersSteam.h"

#include <cmath>
#include <cstdlib>

namespace
{
// The real time, with the part of this frame since the last timer tick.
float PulseTime()
{
    const uint64_t now = QZSys::GetTSCValue();
    const double since = static_cast<double>(now - GSystem.m_lastCounter) /
                         static_cast<double>(GSystem.m_counterFrequency ? GSystem.m_counterFrequency : 1);
    return GSystem.GetEngineTime() + static_cast<float>(since);
}

// The colour s of the way from base to white, in hue, saturation and
// lightness.
unsigned TowardsWhite(unsigned base, float s)
{
    float h0 = 0.0f, s0 = 0.0f, l0 = 0.0f;
    float h1 = 0.0f, s1 = 0.0f, l1 = 0.0f;
    CUIForms::RGB2HSL(base, h0, s0, l0);
    CUIForms::RGB2HSL(0xFFFFFFFFu, h1, s1, l1);
    return CUIForms::HSL2RGB(h0 + (h1 - h0) * s, s0 + (s1 - s0) * s, l0 + (l1 - l0) * s);
}
} // namespace

float CGameMenuManager::RandomUnit() { return static_cast<float>(std::rand()) * 4.656612873e-10f; }

void CGameMenuManager::Tick()
{
    if (!m_loadingFinalized)
    {
        LoadingStep();
        return;
    }
    const float dt = GSystem.GetEngineDelta();
    if (m_videoMode == 1)
        VideoStep(dt);
    // A save's thread runs the scripts while it writes.
    const bool saving = GSaveSystem.IsSaving();
    if (!m_scriptMenuManager.IsNull() && !saving)
        CScriptCallObject(m_scriptMenuManager).CallMethod("Tick");
    WanderShadow(dt);
    PulseFocus();
    // Asks the scripts' menu stack, which the save's thread may be running.
    if (!saving)
        ReleaseButtonsOnMenuChange();

    if ((GSystem.GetPauseWord() & 0xFFFF0000u) == CSystem::FullPause)
        return;

    const bool noArea = MenuScript::Area().IsNull();
    const bool overlayUp = UsersService().IsExternalInterfaceUp();
    if (overlayUp != m_externalInterfaceUp)
    {
        if (m_videoMode == 0 && Size() == 0 && !noArea)
        {
            if (overlayUp && GSystem.GetPauseWord() == 0)
            {
                GSystem.m_pauseWord = 1;
                GSystem.OnPauseStateUpdated(0);
            }
            else if (!overlayUp && (GSystem.GetPauseWord() & 1u) != 0)
                GSystem.Unpause(1);
        }
        m_externalInterfaceUp = overlayUp;
    }

    const bool cutscene = MenuScript::AskUser(GSquirrel.m_world, "IsCutscenePlaying");
    if (VGameAutoPause.GetInt() != 0 && AutoPauseDue(cutscene, noArea) &&
        (saving || MenuScript::AskUser(MenuScript::World(), "AllowAutoPause")))
    {
        GSystem.m_userActionTime = GSystem.GetEngineTime();
        GSystem.m_inputSeen = true;
        GCommands.Execute(GCommandMenu, CCommands::eCommandCallExecute);
    }

    if (!m_scriptMenuManager.IsNull())
        CScriptCallObject(m_scriptMenuManager).CallMethod("UpdateQueuedEvents");
    LockCursor();
}

void CGameMenuManager::ReleaseButtonsOnMenuChange()
{
    const bool open = Size() != 0;
    if (open == m_menusOpen)
        return;
    m_menusOpen = open;
    GClient.ResetState();
}

bool CGameMenuManager::AutoPauseDue(bool cutscene, bool noArea) const
{
    if (GSystem.GetPauseWord() != 0)
        return false;
    // An inactive or minimised window pauses at once.
    if (GSystem.m_active && !GSystem.m_minimised &&
        (GSystem.GetEngineTime() <= GSystem.m_userActionTime + VGameAutoPauseTime.GetFloat() || cutscene))
        return false;
    return m_videoMode == 0 && Size() == 0 && !noArea && !GSystem.m_inputBlocked && !m_benchmarkMode;
}

void CGameMenuManager::WanderShadow(float dt)
{
    m_shadowTime += dt;
    Vec2 offset;
    if (m_shadowTime > m_shadowInterval)
    {
        m_shadowTime = 0.0f;
        m_shadowInterval = 0.5f - 0.3f * RandomUnit();
        m_shadowFrom = m_shadowTo;
        const float a = m_skin ? m_skin->m_padding : 0.0f;
        const float x = 2.0f * a * RandomUnit() - a;
        const float y = 2.0f * a * RandomUnit() - a;
        m_shadowTo = Vec2(x, y);
        offset = m_shadowFrom;
    }
    else
    {
        const float t = m_shadowTime / m_shadowInterval;
        offset = m_shadowFrom + (m_shadowTo - m_shadowFrom) * t;
    }
    if (m_skin)
        m_skin->m_shadowOffset = offset;
}

void CGameMenuManager::PulseFocus()
{
    if (!m_skin)
        return;
    unsigned& focus = m_skin->m_colors[String("Focus")];
    unsigned& primary = m_skin->m_colors[String("PrimaryFocus")];
    if (m_keyNavigation || m_padNavigation)
    {
        const float s = 0.5f + 0.5f * std::sin(10.0f * PulseTime());
        focus = (focus & 0x00FFFFFFu) | static_cast<unsigned>(static_cast<int>(200.0f * s + 55.0f)) << 24;
        primary = TowardsWhite(m_primaryFocusColor, s);
    }
    else
    {
        focus &= 0x00FFFFFFu;
        primary = m_primaryFocusColor;
    }
}

void CGameMenuManager::LockCursor()
{
    // A window of the forms manager shown in play (a tool's) wants the
    // pointer as a menu does.
    bool lock = Size() == 0 && GUIFormsManager.m_shownWindows.Empty();
    if (!lock && Top() == GMenuGameIdLevelCompleted)
    {
        // The in-game statistics page keeps the game's cursor, also before
        // its window is built. The other views free it, also while their
        // window is rebuilt after a page shown over them: a click then is
        // the menu's, not a shot.
        const auto* completed = dynamic_cast<const CGameMenuLevelCompleted*>(m_currentWindow.Get());
        if (completed)
            lock = completed->m_squirrelId == -2;
        else
            lock = !m_currentWindow && m_startingMenu == GMenuGameIdLevelCompleted && m_startingMenuParam == -2;
    }
    if (!lock)
        GInput.SetCursorLocked(false, false);
    else if (GSystem.GetInitStage() == 5)
        GInput.SetCursorLocked(true, false);
}
