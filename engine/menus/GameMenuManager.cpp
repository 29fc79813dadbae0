// The menu manager's object and its menu stack: construction, the push rules
// (the queue before Init, the "ingame" rules, the hide-then-push switch),
// Start, the settings for the next windows, the draw-menu level and
// shutdown. The stack is the script's: Top, Bottom and Size ask it.
#include "engine/menus/GameMenuManager.h"

#include "core/localisation/LocStringTable.h"
#include "core/log/Assert.h"
#include "core/messaging/EventManager.h"
#include "engine/input/Client.h"
#include "engine/input/GamepadInput.h"
#include "engine/menus/GameMenuOptionsBase.h"
#include "engine/movement/MoveAgent.h"
#include "engine/render/Render.h"
#include "engine/render/RenderVars.h"
#include "engine/save/SaveSystem.h"
#include "engine/ui/UIWindow.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "engine/world/WorldManagers.h"
#include "game/GlobalNames.h"
#include "game/GlobalVars.h"
#include "platform/steam/UsersSteam.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"

#include <cwctype>
#include <string>

namespace
{
// What the world calls of the manager.
class CWorldMenuManager final : public IWorldMenuManager
{
public:
    int GetLoadingState() override { return GGameMenuManager.GetLoadingState(); }
    void RequestMapStateChange(bool gatherOnce, int value) override
    {
        GGameMenuManager.RequestMapStateChange(gatherOnce, value);
    }
    void SendEvents() override { GGameMenuManager.SendEvents(); }
    int DrawLevel() const override { return GGameMenuManager.GetDrawMenuLevel(); }
    int Video() const override { return GGameMenuManager.m_videoMode; }
};
// Constant-initialised, so it is ready before any constructor of a global runs, including the
// manager's own, which installs it.
constinit CWorldMenuManager GWorldView;

// A method of the script stack object, run at once; null without one.
CScriptObject CallStack(const CScriptObject& stack, const CScriptString& method)
{
    // Lets callers chain GetBool or GetInt without testing the stack themselves; Top and Bottom
    // test the result and turn null into an empty id.
    if (stack.IsNull())
        return CScriptObject();
    return CScriptCallObject(stack).CallMethod(method).ReturnValue();
}

bool IsOneOf(const String& id, std::initializer_list<const String*> ids)
{
    // The list holds pointers to the global ids, so no String is copied for a comparison.
    for (const String* candidate : ids)
    {
        if (id == *candidate)
            return true;
    }
    return false;
}

// The ids that are shown without the hide and show animations.
bool SkipsAnimations(const String& id)
{
    // Used at both ends: PushToScript sends these ids straight to the script, and Start calls
    // ShowAnimReady for them at once. An id added here changes both.
    return IsOneOf(id, {&GMenuGameIdCreditsVideo, &GMenuGameIdRestartLevel, &GMenuGameIdResumeGame, &GMenuGameIdExit,
                        &GMenuGameIdReturnToMainMenu});
}

// The ids whose show animation is asked for with the flag 0.
bool ShowsWithFlagZero(const String& id)
{
    return IsOneOf(id, {&GMenuGameIdLevelSelect, &GMenuGameIdNewGame, &GMenuGameIdNewCampaign, &GMenuGameIdNewSurvival,
                        &GMenuGameIdNewGamePlus, &GMenuGameIdInGame, &GMenuGameIdOptions, &GMenuGameIdExtras,
                        &GMenuGameIdCheats, &GMenuGameIdMovies, &GMenuGameIdMain, &GMenuGameIdChangeProfile});
}
} // namespace

bool CGameMenuManager::AreaLoaded()
{
    // Tested first because the call below needs a world object. A world that returns no area
    // counts as not loaded.
    if (GSquirrel.m_world.IsNull())
        return false;
    return !CScriptCallObject(GSquirrel.m_world).CallMethod(GSQStr_GetArea).ReturnValue().IsNull();
}

// A global, so its constructor runs during static initialisation. The event manager, the observed
// variable and the two install points it uses must be usable by then.
CGameMenuManager GGameMenuManager;

CGameMenuManager::CGameMenuManager()
{
    GEventManager.RegisterListener(GEventViewportResized, this);
    FillKeyCodes();
    VUIFontVerticalShift.Observe(OnMenuManagerVarChanged);
    m_mapStateValue = -1;
    GGameMenuState.Install(*this);
    GWorldMenuManager.Install(GWorldView);
}

CGameMenuManager::~CGameMenuManager()
{
    // Undoes the constructor's two Install calls in reverse order.
    GWorldMenuManager.Uninstall(GWorldView);
    GGameMenuState.Uninstall(*this);
}

// --- The stack ---

bool CGameMenuManager::PushRefused() const
{
    // Reset makes the leaving window read-only but also drops m_currentWindow, so the push that
    // HideAnimReady makes later is not refused because of it.
    return CUIDialogs::m_dialogsActive != 0 || (m_currentWindow && m_currentWindow->m_readOnly);
}

bool CGameMenuManager::Push(String id, int param)
{
    // Comes before the queue, so a refused id is not kept for Init either.
    if (PushRefused())
        return false;
    {
        // Init drains the queue under this lock before it publishes
        // m_initialized, so no queued id is left behind or overtaken.
        CMutex::CScopedLock lock(&m_pendingLock);
        if (!m_initialized.load(std::memory_order_acquire))
        {
            // Asks for room for 2, then 6, then 14 ids. The + 2 matters at capacity 0, where
            // doubling alone would stay at 0.
            if (m_pendingPushes.Count() == m_pendingPushes.Capacity())
                m_pendingPushes.Reserve(m_pendingPushes.Count() * 2 + 2);
            m_pendingPushes.PushBack(id);
            // True means the id was queued, not that its menu is open.
            return true;
        }
        IRONVALE_ASSERT(m_pendingPushes.Count() == 0);
    }
    // Called after the lock's scope has closed. PushInGame can call Push again for the exit
    // question, and that call takes m_pendingLock itself.
    return PushToScript(id, param);
}

bool CGameMenuManager::PushToScript(String id, int param)
{
    if (id == GMenuGameIdInGame)
    {
        bool accepted = false;
        // True means the in-game rules settled the request and accepted holds the answer; false
        // sends the id on through the ordinary push below.
        if (PushInGame(param, accepted))
            return accepted;
    }
    const bool hidden = CallStack(m_scriptMenuManager, GSQStr_IsAnimHidden).GetBool();
    if (SkipsAnimations(id) || (id == GMenuGameIdNewGame && param != 0) || hidden)
    {
        if (m_scriptMenuManager.IsNull())
            return false;
        return CScriptCallObject(m_scriptMenuManager)
            .CallMethod(GSQStr_Push)
            .Argument(id.c_str())
            .Argument(param)
            .ReturnValue()
            .GetBool();
    }
    // A menu is shown: hide it first; HideAnimReady pushes the id.
    m_pendingMenu = id;
    m_pendingMenuParam = param;
    // The pending id and parameter must be stored before this call, since it starts the hide
    // animation and HideAnimReady reads them. There is one slot: another push before the hide ends
    // replaces the first.
    Reset(false, true);
    return true;
}

bool CGameMenuManager::PushInGame(int param, bool& accepted)
{
    accepted = false;
    // While the script reports that it is playing, the request is swallowed: settled, with
    // accepted still false.
    if (CallStack(m_scriptMenuManager, GSQStr_IsPlaying).GetBool())
        return true;
    if (!m_currentWindow && !AreaLoaded())
        return true;
    const String bottom = Bottom();
    const int size = Size();
    // Must stand before the closes test, which also names the in-game menu. Alone on the stack it
    // takes the ordinary push; with something above it, it takes the closing path.
    if (bottom == GMenuGameIdInGame && size == 1)
        return false;
    // These two menus may not be left this way: the request counts as accepted, yet the stack
    // stays as it is.
    if (bottom == GMenuGameIdDeath || bottom == GMenuGameIdLevelCompleted)
    {
        accepted = true;
        return true;
    }
    // Size decides for some menus. PDA with another menu above it closes that one here; PDA alone
    // fails this test and reaches the toggle below; Upgrades alone matches neither and is pushed
    // over as usual.
    const bool closes = bottom == GMenuGameIdMain || bottom == GMenuGameIdInGame ||
                        ((bottom == GMenuGameIdUpgrades || bottom == GMenuGameIdObjectives) && size >= 2) ||
                        (bottom == GMenuGameIdPDA && size >= 2);
    if (closes)
    {
        if (bottom == GMenuGameIdMain && size == 1)
        {
            // On the bare title menu the request opens the exit question instead. It goes through
            // Push, so the refusal test applies again.
            accepted = Push(GMenuGameIdExit, 0);
            return true;
        }
        const String top = Top();
        // With main below options, options is popped. With the exit or return question on top
        // nothing is popped, but the request still counts as accepted.
        if (top != GMenuGameIdExit && top != GMenuGameIdReturnToMainMenu && size >= 2)
            Pop(false);
        accepted = true;
        return true;
    }
    if (size == 1 &&
        IsOneOf(bottom, {&GMenuGameIdHints, &GMenuGameIdAchievements, &GMenuGameIdObjectives, &GMenuGameIdPDA}))
    {
        // The key that opened the menu closes it: the script pushes the open id.
        accepted = !m_scriptMenuManager.IsNull() && CScriptCallObject(m_scriptMenuManager)
                                                        .CallMethod(GSQStr_Push)
                                                        .Argument(bottom.c_str())
                                                        .Argument(param)
                                                        .ReturnValue()
                                                        .GetBool();
        return true;
    }
    // An example is an empty stack with an area loaded: bottom is empty and size is 0, so no rule
    // above applies and the caller pushes the menu.
    return false;
}

void CGameMenuManager::Pop(bool)
{
    // The window of the menu that leaves hears it first; a question shown
    // over it (exit, return to the main menu) leaves alone.
    if (auto* window = dynamic_cast<IMenuWindow*>(m_currentWindow.Get()); window && Top() == m_currentMenu)
        window->Deactivate();
    // Taken before the script pops, because SetCurrentMenu overwrites m_currentMenu when another
    // menu becomes current.
    m_focusReturnMenu = m_currentMenu;
    CallStack(m_scriptMenuManager, GSQStr_Pop);
}

String CGameMenuManager::Top() const
{
    const CScriptObject top = CallStack(m_scriptMenuManager, GSQStr_Top);
    return top.IsNull() ? String() : String(top.GetString());
}

String CGameMenuManager::Bottom() const
{
    const CScriptObject bottom = CallStack(m_scriptMenuManager, GSQStr_Bottom);
    return bottom.IsNull() ? String() : String(bottom.GetString());
}

int CGameMenuManager::Size() const { return CallStack(m_scriptMenuManager, GSQStr_Size).GetInt(); }

void CGameMenuManager::Clear(bool flag)
{
    if (!m_scriptMenuManager.IsNull())
        CScriptCallObject(m_scriptMenuManager).CallMethod(GSQStr_Clear).Argument(false).Argument(flag);
}

void CGameMenuManager::Reset(bool immediate, bool cancelOptions)
{
    if (m_currentWindow)
    {
        if (immediate)
        {
            // The closing flags are set before DestroyLater below, so the window already carries
            // them when it is torn down.
            m_currentWindow->m_vuriviruFadeOut = 0.0f;
            m_currentWindow->m_animateClose = false;
            m_currentWindow->m_playSounds = false;
        }
        else
            m_currentWindow->m_animateClose = true;
        // An options page has to settle its changes while it is still the live window: Cancel on
        // the path from PushToScript, Ok when cancelOptions is false.
        if (auto* page = dynamic_cast<CGameMenuOptionsBase*>(m_currentWindow.Get()))
        {
            if (cancelOptions)
                page->Cancel();
            else
                page->Ok();
        }
        m_currentWindow->SetReadOnly(true);
        m_focusReturnMenu = m_currentMenu;
        m_currentWindow->DestroyLater();
        // Dropping the pointer here, not when the window is finally gone, is what lets a following
        // Push get past PushRefused.
        m_currentWindow = Ptr<CUIWindow>();
    }
    // Runs even without a window. Clearing comes before StartHideAnim so that it cannot remove
    // anything that call may queue.
    CallStack(m_scriptMenuManager, GSQStr_ClearQueuedEvents);
    if (!m_scriptMenuManager.IsNull())
        CScriptCallObject(m_scriptMenuManager).CallMethod(GSQStr_StartHideAnim).Argument(true);
}

bool CGameMenuManager::Start(String id, int param)
{
    // Without a bound stack nothing is recorded and no animation starts, yet the caller still gets
    // true.
    if (!m_stackBound.load(std::memory_order_acquire))
        return true;
    // Stored first because ShowAnimReady takes no arguments and may be called directly below.
    m_startingMenu = id;
    m_startingMenuParam = param;
    if (SkipsAnimations(id))
        ShowAnimReady();
    else if (id == GMenuGameIdPlayVideo)
        return true;
    else if (!m_scriptMenuManager.IsNull())
        CScriptCallObject(m_scriptMenuManager)
            .CallMethod(GSQStr_StartShowAnim)
            .Argument(id.c_str())
            .Argument(ShowsWithFlagZero(id) ? 0 : 1);
    // False for the resume id alone, and only after ShowAnimReady has run for it.
    return id != GMenuGameIdResumeGame;
}

bool CGameMenuManager::HideAnimReady()
{
    // An empty slot means a plain hide with no menu to follow, so the script is only told that
    // playing has ended.
    if (m_pendingMenu.IsEmpty())
    {
        if (!m_scriptMenuManager.IsNull())
            CScriptCallObject(m_scriptMenuManager).CallMethod(GSQStr_SetPlaying).Argument(false);
        return true;
    }
    const String id = m_pendingMenu;
    const int param = m_pendingMenuParam;
    // Emptied before Push so that the assert below means something: a filled slot afterwards would
    // show that Push had taken the hide path again.
    m_pendingMenu = String();
    Push(id, param);
    // The menus are hidden: the id went to the script, or was refused.
    IRONVALE_ASSERT(m_pendingMenu.IsEmpty());
    return true;
}

void CGameMenuManager::SetCurrentMenu(String id, Ptr<CUIWindow> window)
{
    // A window needs an id, but an id may come without a window, and both may be empty to clear
    // the current menu.
    IRONVALE_ASSERT(!window || !id.IsEmpty());
    m_currentMenu = id;
    m_currentWindow = window;
}

void CGameMenuManager::SetCurrentMenuWindowPosition(float x, float y)
{
    if (!m_currentWindow || m_currentWindow->m_vuriviruId == -1)
        return;
    const float width = static_cast<float>(GRender.m_renderWidth);
    const float height = static_cast<float>(GRender.m_renderHeight);
    // The position is passed as a fraction of the render size: x 960 at width 1920 gives 0.5. The
    // size test keeps a zero width or height out of the division.
    if (width > 0.0f && height > 0.0f)
        GVuriviruManager.SetPosition(m_currentWindow->m_vuriviruId, x / width, y / height);
}

int CGameMenuManager::GetDrawMenuLevel() const
{
    const int forced = VDebugDrawMenuLevel.GetInt();
    // 0 means not forced, so the variable can override the level with any value but 0.
    return forced != 0 ? forced : m_drawMenuLevel;
}

bool CGameMenuManager::AnyKeyDown() const { return GClient.m_heldKeys.Count() != 0 || GGamepadInput.m_anyButtonDown; }

void CGameMenuManager::SendEvents()
{
    // Count is read on every pass, so an event appended while the loop runs goes out in the same
    // call.
    for (uint32_t i = 0; i < m_queuedScriptEvents.Count(); ++i)
    {
        const SQueuedScriptEvent& queued = m_queuedScriptEvents[i];
        CMoveAgent::ScriptEvent(queued.m_agentId, queued.m_event).Argument(queued.m_argument.c_str());
    }
    m_queuedScriptEvents.Clear();
}

void CGameMenuManager::Shutdown()
{
    // Releases these references now instead of leaving them to the global's destructor at exit.
    // Afterwards CallStack returns null objects, and Top and Bottom give empty ids.
    m_skin = Ptr<CUIWindowSkin>();
    m_currentWindow = Ptr<CUIWindow>();
    m_scriptMenuManager = CScriptObject();
}
