#pragma once
// The game's connection to the user service for the whole run: it starts
// and stops the service, registers the game's callbacks, pumps them once per
// frame and drives the statistics and leaderboards from there, remembers
// whether the user is signed in and whether the overlay is on screen, and
// answers the user's name, the game language and the avatar textures. The
// one instance is GSteam; only the user service calls it.
//
// Failure: a start that fails leaves the connection stopped, and every
// operation then does nothing or answers null. Disconnection and failed
// connection are logged on channel "STEAM" at error priority with their
// result codes; the service's warnings come through SteamAPIDebugTextHook.
//
// Avatar textures come from the texture system, which lies above this
// library: it plugs its lookup in (GSteamTextureLookup, installed by
// InstallSteamTextures of platform_steam_textures); until then LoadImage
// answers null.
//
// Threads: main thread only, the handlers from inside SteamAPI_RunCallbacks.

#include "platform/steam/SteamLeaderboards.h"
#include "platform/steam/SteamStatistics.h"
#include "platform/userservice/UserServiceCallbacks.h"

#include "core/base/InstalledService.h"
#include "core/base/String.h"

#include <cstdint>

class CTextureRes;

// The texture of a name ("<handle>.profile"); the default answers null.
using TSteamTextureLookup = CTextureRes*(const String& name);
extern constinit TInstalledService<TSteamTextureLookup> GSteamTextureLookup;
// The avatar texture of an image handle through the installed lookup.
CTextureRes* LookUpAvatarTexture(int64_t handle);

class CSteam
{
public:
    // Times and counts of the wait for a store's confirmation at stop.
    static constexpr int ShutdownWaits = 60;
    static constexpr uint32_t ShutdownWaitMilliseconds = 50;

    CSteam();
    ~CSteam();
    CSteam(const CSteam&) = delete;
    CSteam& operator=(const CSteam&) = delete;

    bool Init();
    // Init without changing whether the API counts as running.
    bool InternalInit();
    // The per-frame step: pumps, then (while signed in) requests and stores
    // statistics and validates the boards.
    void Update();
    // Stores the statistics and stops; with wait, first waits up to
    // ShutdownWaits x ShutdownWaitMilliseconds for the store's confirmation.
    void Shutdown(bool wait);
    void InternalShutdown(bool wait);

    String GetUserName() const;
    String GetLanguage() const;
    // Null while stopped or for handle 0; else the texture "<handle>.profile".
    CTextureRes* LoadImage(int64_t handle) const;

    bool IsApiRunning() const { return m_apiState == 1; }
    bool IsSignedIn() const { return m_signedIn; }
    bool IsOverlayActive() const { return m_overlayActive; }
    CSteamStatisticsMgr& GetStatistics() { return m_statistics; }
    CSteamLeaderboardsMgr& GetLeaderboards() { return m_leaderboards; }

private:
    bool StartApi();
    void StopApi(bool wait);

    void OnSteamServersConnected(SteamServersConnected_t* event);
    void OnSteamServersDisconnected(SteamServersDisconnected_t* event);
    void OnSteamServerConnectFailure(SteamServerConnectFailure_t* event);
    void OnGameOverlayActivated(GameOverlayActivated_t* event);

    CCallback<CSteam, SteamServersConnected_t> m_connectedCallback;
    CCallback<CSteam, SteamServersDisconnected_t> m_disconnectedCallback;
    CCallback<CSteam, SteamServerConnectFailure_t> m_connectFailureCallback;
    CCallback<CSteam, GameOverlayActivated_t> m_overlayCallback;
    int32_t m_apiState = 0; // 0 not started, 1 running
    bool m_overlayActive = false;
    bool m_signedIn = false;
    CSteamStatisticsMgr m_statistics;
    CSteamLeaderboardsMgr m_leaderboards;
};

// The service's warning hook: the text on channel "STEAM", at error priority
// for a severity of 0 or less, else at information priority.
void SteamAPIDebugTextHook(int severity, const char* text);

extern CSteam GSteam;
