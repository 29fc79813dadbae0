#pragma once
// ISaveSystemHost: what the save system needs of the libraries above it: the
// application's local folder (where "profiles.cfg" and the profiles folder
// lie), the input client's key bindings, listed, written as binding lines and
// removed, the restarts a profile's settings ask for, and what a save meets
// of the running game: the level list, benchmark mode and loads, engine
// time, the full pause, the saving icon and the renderer's level shot. The
// application shell implements it and installs itself
// (GSaveSystemHost) at the start of CSystem::Init; without a host the save
// system sees no local folder and no binding, which is what its tests see
// unless they install their own.
//
// Thread-safety: installed on the main thread before the save system starts;
// the bindings are read on the thread that writes a profile's files.

#include "core/base/InstalledService.h"
#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/console/CommandBind.h"

#include <cstdint>

class ISaveSystemHost
{
public:
    virtual ~ISaveSystemHost() = default;
    // The local folder, game form, without a trailing separator.
    virtual String GetLocalDirectory() const = 0;
    // Sets out[binding name] for every non-empty binding and, with unbound,
    // unbound[binding name] for every empty one (CClient::GetAllBindings).
    virtual void GetAllBindings(TMap<String, CCommandBind>& out, TMap<String, bool>* unbound) const = 0;
    // The binding as one line of a bindings file, CR LF included; the empty
    // text when it cannot be written as a line (CClient::BindingLine).
    virtual String BindingLine(const String& name, const CCommandBind& bind) const = 0;
    // Removes every key binding (CClient::UnbindAll).
    virtual void UnbindAll() = 0;
    // What a profile's new settings need: the sound engine restarted for
    // its output mode (ResetForceStereo), the mouse cursor unlocked after a
    // video restart, the textures' default quality applied again.
    virtual void RestartSound() = 0;
    virtual void UnlockCursor() = 0;
    virtual void SetDefaultTexQuality() = 0;

    // --- What a save meets of the running game ---
    // The game's levels in order (q_levels as start-up read it).
    virtual TDynArray<String> GetLevels() const = 0;
    virtual bool IsBenchmark() const = 0;
    // Non-zero while a level, save or restart load is in progress.
    virtual int GetLoadingState() const = 0;
    // Engine time in seconds; it runs on during the full pause.
    virtual float GetEngineTime() const = 0;
    // The full pause from the next frame on, its end, the pause word, and
    // whether a full pause holds the world in this frame.
    virtual void SetFullPause() = 0;
    virtual bool IsFullPauseInEffect() const = 0;
    virtual void ClearFullPause() = 0;
    virtual uint32_t GetPauseWord() const = 0;
    // The HUD saving icon on engine time; its playing id or -1. Stopped with
    // a short fade.
    virtual int StartSavingIcon() = 0;
    virtual void StopSavingIcon(int id) = 0;
    // The renderer's level shot: store the render state, take a shot of
    // width x height around the position, the ready flag, its RGBA pixels
    // (null until ready) and their release.
    virtual void LevelShotStoreRenderState() = 0;
    virtual void LevelShotTake(uint32_t width, uint32_t height, const Vec3& position) = 0;
    virtual bool LevelShotIsReady() const = 0;
    virtual const uint8_t* LevelShotPixels() const = 0;
    virtual void LevelShotReleaseData() = 0;
    // Whether the renderer is still creating textures or meshes (a level
    // placed a few frames ago), which a level shot waits for.
    virtual bool LevelShotAwaitsCreations() const = 0;
    // The saving thread's wait step while it waits for the level shot.
    virtual void Sleep(uint32_t milliseconds) = 0;
    // Removes a listed save's screenshot file once the renderer has released
    // the textures let go before, so that their loads still queued are
    // withdrawn rather than failing on a missing file.
    virtual void RemoveShotFile(const String& path) = 0;
};

// What the save system sees without an application: no local folder, no
// binding, nothing to restart, no level and no level shot.
class CSaveSystemHostNone : public ISaveSystemHost
{
public:
    String GetLocalDirectory() const override { return StringEmpty; }
    void GetAllBindings(TMap<String, CCommandBind>&, TMap<String, bool>*) const override {}
    String BindingLine(const String&, const CCommandBind&) const override { return StringEmpty; }
    void UnbindAll() override {}
    void RestartSound() override {}
    void UnlockCursor() override {}
    void SetDefaultTexQuality() override {}
    TDynArray<String> GetLevels() const override { return {}; }
    bool IsBenchmark() const override { return false; }
    int GetLoadingState() const override { return 0; }
    float GetEngineTime() const override { return 0.0f; }
    void SetFullPause() override {}
    bool IsFullPauseInEffect() const override { return true; }
    void ClearFullPause() override {}
    uint32_t GetPauseWord() const override { return 0; }
    int StartSavingIcon() override { return -1; }
    void StopSavingIcon(int) override {}
    void LevelShotStoreRenderState() override {}
    void LevelShotTake(uint32_t, uint32_t, const Vec3&) override {}
    bool LevelShotIsReady() const override { return false; }
    const uint8_t* LevelShotPixels() const override { return nullptr; }
    void LevelShotReleaseData() override {}
    bool LevelShotAwaitsCreations() const override { return false; }
    void Sleep(uint32_t) override {}
    // No renderer: nothing loads it.
    void RemoveShotFile(const String& path) override;
};

// The installed host, else one with no folder and no binding.
extern constinit TInstalledService<ISaveSystemHost> GSaveSystemHost;
inline ISaveSystemHost& SaveSystemHost() { return GSaveSystemHost.Get(); }
