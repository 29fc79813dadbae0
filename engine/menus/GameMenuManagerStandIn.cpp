// The game menu manager, until it is built: the difficulty names, the script
// object, the menu stack and the map-state switch on its loading thread.
#include "engine/menus/GameMenuManagerStandIn.h"

#include "core/localisation/LocStringTable.h"
#include "core/system/Thread.h"
#include "core/system/ThreadAttr.h"
#include "engine/save/SaveSystem.h"
#include "engine/world/World.h"
#include "engine/world/WorldHost.h"
#include "engine/world/WorldManagers.h"
#include "platform/steam/UsersSteam.h"
#include "squirrel/host/ScriptInterface.h"

#include <cwchar>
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
    void SendEvents() override { CGameMenuManager::SendEvents(); }
    int DrawLevel() const override { return GGameMenuManager.m_drawLevel; }
    int Video() const override { return GGameMenuManager.m_video; }
};
constinit CWorldMenuManager GWorldView;
} // namespace

CGameMenuManager GGameMenuManager;

// Hands GWorldView to the world's holder. That object has no fields and forwards to
// GGameMenuManager by name, and constinit has it ready before dynamic initialisers run, so this
// constructor can pass it on during start-up.
CGameMenuManager::CGameMenuManager() { GWorldMenuManager.Install(GWorldView); }

CGameMenuManager::~CGameMenuManager() { GWorldMenuManager.Uninstall(GWorldView); }

class CGameMenuManager::CLoadingThread : public CThread
{
public:
    explicit CLoadingThread(CGameMenuManager& manager)
        : m_manager(manager)
    {
    }

protected:
    // Polls until the load state rises above 1 or a stop is requested, runs the two halves in
    // order, then raises the done flag that Tick waits for. The flag is raised on each way out, so
    // a stopped thread, or one that finds no world, still lets Tick end the switch.
    void ThreadFunction() override
    {
        // The halves run only once the frame loop draws loading frames.
        while (!IsStopRequested())
        {
            {
                // The inner braces release the lock before the sleep. Holding it through the loop
                // would keep out whoever has to raise the state to 2.
                CMutex::CScopedLock lock(&m_manager.m_lock);
                if (m_manager.m_loadState > 1)
                    break;
            }
            Sleep(1);
        }
        // The loop ends for two reasons, a raised state or a stop request, and this second test
        // tells them apart: after a stop neither half runs.
        if (!IsStopRequested() && GWorld)
        {
            GWorld->ChangeMapState_UnloadOld();
            GWorld->ChangeMapState_LoadNew();
        }
        CMutex::CScopedLock lock(&m_manager.m_lock);
        m_manager.m_loadingThreadDone = true;
    }

private:
    CGameMenuManager& m_manager;
};

UniString CGameMenuManager::DifficultyName(int level)
{
    // Level 2 looks up "UI_difficulty_2"; -1 and 5 return an empty string without asking the
    // table.
    if (level < 0 || level > 4)
        return UniString();
    return GLocStringTable.GetString(String::PrintfToString("UI_difficulty_%d", level));
}

void CGameMenuManager::Init() { m_scriptObject = GSquirrel.m_rootTable.GetSubElement("q_menuManager"); }

void CGameMenuManager::Tick()
{
    // These two fields are read without the lock because the loading thread does not touch them;
    // only the done flag below needs it.
    if (m_loadKind != LoadKindMapState || m_loadingFinalized)
        return;
    CMutex::CScopedLock lock(&m_lock);
    if (!m_loadingThreadDone)
        return;
    WorldHost().ClearFullPause();
    if (m_loadingThread)
    {
        // Joining with m_lock held does not deadlock: the thread takes the lock for the last time
        // to set the flag just seen, and releases it as its function ends. The join must come
        // before the delete, as the thread object is still in use until then.
        m_loadingThread->Join();
        delete m_loadingThread;
        m_loadingThread = nullptr;
    }
    MapStateChangeFinalize();
}

void CGameMenuManager::RequestMapStateChange(bool gatherOnce, int value)
{
    // A request made during a switch is dropped, not queued, and its value is lost. m_loadKind
    // returns to 0 in MapStateChangeFinalize, and from then on a new request is taken.
    if (m_loadKind != 0)
        return;
    m_mapStateValue = value;
    m_loadKind = LoadKindMapState;
    m_frameMode = gatherOnce ? 1 : 2;
    WorldHost().SetFullPause();
    WorldHost().Pause(LoadingPauseReason);
    m_loadingFinalized = false;
    // Held to the end of the method, so the new thread cannot get past its first look at the state
    // until the state, the flag and the m_loadingThread pointer are all set.
    CMutex::CScopedLock lock(&m_lock);
    m_loadState = 1;
    m_loadingThreadDone = false;
    m_loadingThread = new CLoadingThread(*this);
    m_loadingThread->Run("Loading", EngineThreadAttr::Loading);
}

void CGameMenuManager::MapStateChangeFinalize()
{
    // Lets one finalise through for each request, so the pause reason is lifted once per switch.
    // The flag starts out true, so a call before the first request does nothing either.
    if (m_loadingFinalized)
        return;
    m_loadingFinalized = true;
    m_keyNavigation = m_padNavigation = false;
    // Written without taking the lock here: Tick calls this while holding m_lock, and another
    // caller has to hold it as well.
    m_loadState = 0;
    m_loadKind = 0;
    m_mapStateValue = -1;
    WorldHost().Unpause(LoadingPauseReason);
}

void CGameMenuManager::Shutdown()
{
    // Lets go of the script object at shutdown instead of leaving it to the destructor of the
    // global manager, which runs only at program exit.
    m_scriptObject = CScriptObject();
    m_menus.Clear();
}

UniString MakeAcceptableProfileName(const UniString& name, bool)
{
    // The table upper-cases its texts for a capital-only font, so the list
    // is compared in lower case too.
    std::wstring allowed(GLocStringTable.GetString(String("UI_profile_allowed_chars")).c_str());
    for (wchar_t& c : allowed)
        c = static_cast<wchar_t>(std::towlower(c));
    std::wstring kept;
    // The limit counts kept characters, not those read: a name of 20 characters with 6 refused
    // ones gives 14. If the allowed list is empty everything is refused, and Push then makes no
    // profile.
    for (const wchar_t* c = name.c_str(); *c && kept.size() < MaxProfileNameLength; ++c)
    {
        if (allowed.find(static_cast<wchar_t>(std::towlower(*c))) != std::wstring::npos)
            kept.push_back(*c);
    }
    return UniString(kept.c_str());
}

void CGameMenuManager::Push(String menuId, int parameter)
{
    m_menus.PushBack(menuId);
    m_lastParameter = parameter;
    // The main menu's first start: a profile from the user's name.
    if (menuId != "main" || !GSaveSystem.m_activeProfile.IsEmpty())
        return;
    const UniString userName = GUsers.GetUserName(-1);
    if (userName.IsEmpty())
        return;
    const String profile = String::FromLocString(MakeAcceptableProfileName(userName, false));
    if (profile.IsEmpty())
        return;
    CSaveSystem::ProfileList profiles;
    GSaveSystem.GetProfiles(profiles, true);
    bool exists = false;
    // Only the user's name is lowered, so "Anna" matches an entry stored as "anna". The entries
    // are compared as they are stored.
    for (uint32_t i = 0; i < profiles.Count() && !exists; ++i)
        exists = profiles[i].m_name == String(profile.GetBuffer().ToLower().Data());
    // An existing profile skips the creation and is simply activated. If the creation fails, no
    // profile becomes active.
    if (exists || GSaveSystem.CreateProfile(profile, false))
        GSaveSystem.SetActiveProfile(profile, false, true);
}

void CGameMenuManager::SetAchievement(const String& name, int tier, bool unlocked)
{
    const int user = GUsers.GetCurrentUserId();
    if (tier < 0)
    {
        GUsers.SetAchievementUnlocked(name.c_str(), unlocked, user);
        return;
    }
    // Tier 1 sets "_tier0" and "_tier1"; tier 5 stops after "_tier3". Each gets the same unlocked
    // value.
    for (int t = 0; t <= tier && t <= 3; ++t)
        GUsers.SetAchievementUnlocked((name + String::PrintfToString("_tier%d", t)).c_str(), unlocked, user);
}

int CGameMenuManager::GetLoadingState()
{
    CMutex::CScopedLock lock(&m_lock);
    // The value is a snapshot: the state can change as soon as the lock is released.
    return m_loadState;
}
