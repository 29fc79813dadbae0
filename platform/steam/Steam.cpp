/*
 * Runs the Steam API from start to stop. StartApi and StopApi do the work for two pairs of entry
 * points: Init and Shutdown record the result in m_apiState, which gates Update and LoadImage,
 * while the Internal pair leaves it alone. The signed-in flag is read once at the start and
 * afterwards follows the connection callbacks, which Update pumps.
 */
#include "platform/steam/Steam.h"

#include "core/log/Log.h"
#include "core/system/SystemThread.h"

#include <cstdio>

namespace
{

// Gives the lookup a callable target from the start, so LookUpAvatarTexture needs no null check.
CTextureRes* NoTextureLookup(const String&) { return nullptr; }
} // namespace

constinit TInstalledService<TSteamTextureLookup> GSteamTextureLookup{NoTextureLookup};

// Among the subsystem singletons of the globals order (game/Globals.cpp).
__attribute__((init_priority(135))) CSteam GSteam;

void SteamAPIDebugTextHook(int severity, const char* text)
{
    // The text goes in as an argument, so percent signs in it are not taken as format codes.
    GLogSystem.PrintF(SteamLogChannel, severity <= 0 ? LOG_ERROR : LOG_INFO, "%s", text);
}

CSteam::CSteam()
    : m_connectedCallback(this, &CSteam::OnSteamServersConnected)
    , m_disconnectedCallback(this, &CSteam::OnSteamServersDisconnected)
    , m_connectFailureCallback(this, &CSteam::OnSteamServerConnectFailure)
    , m_overlayCallback(this, &CSteam::OnGameOverlayActivated)
{
}

// After a Shutdown the state is 0 and the API is not stopped twice. Unlike StopApi, this path does
// not wait for the store.
CSteam::~CSteam()
{
    if (m_apiState == 1)
    {
        m_statistics.StoreStatistics();
        SteamAPI_RunCallbacks();
        SteamAPI_Shutdown();
    }
    m_apiState = 0;
    m_leaderboards.Clear();
}

bool CSteam::StartApi()
{
    // The interfaces used below are available only once this has succeeded.
    if (!SteamAPI_Init())
        return false;
    SteamUtils()->SetOverlayNotificationPosition(1); // top right
    SteamClient()->SetWarningMessageHook(&SteamAPIDebugTextHook);
    m_signedIn = SteamUser()->BLoggedOn();
    GSteamGameID = SteamUtils()->GetAppID() & 0xFFFFFFu;
    return true;
}

bool CSteam::Init()
{
    const bool started = StartApi();
    m_apiState = started ? 1 : 0;
    return started;
}

bool CSteam::InternalInit() { return StartApi(); }

void CSteam::Update()
{
    if (m_apiState != 1)
        return;
    SteamAPI_RunCallbacks();
    // The pump comes before this test because OnSteamServersConnected runs inside it; otherwise a
    // signed-out user could never become signed in.
    if (!m_signedIn)
        return;
    m_statistics.RequestStatistics();
    m_statistics.RestartTimedOutStore();
    m_statistics.StoreStatistics();
    m_leaderboards.Update();
}

void CSteam::StopApi(bool wait)
{
    m_statistics.StoreStatistics();
    SteamAPI_RunCallbacks();
    const CSteamTransmissionStateGuard& store = m_statistics.m_store;
    // Without wait the loop body never runs. With it, the limit is 60 x 50 ms = 3 seconds, and a
    // state that changes in the loop's third pump ends the wait after about 150 ms.
    for (int i = 0; wait && i < ShutdownWaits; ++i)
    {
        if (store.m_attempts > store.m_maxAttempts || store.GetState() != store.StateUnderWay)
            break;
        QZSys::Sleep(ShutdownWaitMilliseconds);
        SteamAPI_RunCallbacks();
    }
    SteamAPI_Shutdown();
}

void CSteam::Shutdown(bool wait)
{
    if (m_apiState == 1)
        StopApi(wait);
    m_apiState = 0;
}

// Does not test m_apiState, so it needs an API that was started.
void CSteam::InternalShutdown(bool wait) { StopApi(wait); }

String CSteam::GetUserName() const { return String(SteamFriends()->GetPersonaName()); }

String CSteam::GetLanguage() const { return String(SteamApps()->GetCurrentGameLanguage()); }

CTextureRes* CSteam::LoadImage(int64_t handle) const
{
    if (m_apiState != 1 || handle == 0)
        return nullptr;
    return LookUpAvatarTexture(handle);
}

CTextureRes* LookUpAvatarTexture(int64_t handle)
{
    char name[256];
    // Handle 7 gives "7.profile".
    std::snprintf(name, sizeof(name), "%lld.profile", static_cast<long long>(handle));
    return GSteamTextureLookup.Get()(String(name));
}

void CSteam::OnSteamServersConnected(SteamServersConnected_t*) { m_signedIn = true; }

void CSteam::OnSteamServersDisconnected(SteamServersDisconnected_t* event)
{
    GLogSystem.PrintF(SteamLogChannel, LOG_ERROR, "Disconnected. Error code: %d\n", event->m_result);
    m_signedIn = false;
}

void CSteam::OnSteamServerConnectFailure(SteamServerConnectFailure_t* event)
{
    GLogSystem.PrintF(SteamLogChannel, LOG_ERROR, "SteamServerConnectFailure_t: %d\n", event->m_result);
}

void CSteam::OnGameOverlayActivated(GameOverlayActivated_t* event) { m_overlayActive = event->m_active != 0; }
