/*
 * Gives the save system its view of the engine: key bindings, pause state, the saving icon and the
 * level shot. Almost every method is a direct forward to one global, and the object has no fields
 * of its own. The icon and the level shot are operations in steps, whose order is up to the
 * caller: start, poll or wait, then stop or release.
 */
#include "engine/shell/run/ShellSaveSystemHost.h"

#include "core/messaging/EngineTime.h"
#include "core/system/SystemThread.h"
#include "engine/input/Client.h"
#include "engine/input/Input.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/render/Render.h"
#include "engine/save/SaveSystemHost.h"
#include "engine/shell/SettingObservers.h"
#include "engine/shell/ShellGlobals.h"
#include "engine/shell/System.h"
#include "engine/vuriviru/VuriviruManager.h"

namespace
{
class CShellSaveSystemHost : public ISaveSystemHost
{
public:
    String GetLocalDirectory() const override { return GDirectoryLocal; }
    void GetAllBindings(TMap<String, CCommandBind>& out, TMap<String, bool>* unbound) const override
    {
        GClient.GetAllBindings(out, unbound);
    }
    String BindingLine(const String& name, const CCommandBind& bind) const override
    {
        // A static function of the client, so the line depends on the name and the binding passed
        // in and not on what is bound at the moment.
        return CClient::BindingLine(name, bind);
    }
    void UnbindAll() override { GClient.UnbindAll(); }
    void RestartSound() override { ResetForceStereo(); }
    void UnlockCursor() override { GInput.SetCursorLocked(false, true); }
    void SetDefaultTexQuality() override { GRender.SetDefaultTexQuality(); }

    TDynArray<String> GetLevels() const override { return GSystem.m_levels; }
    bool IsBenchmark() const override { return GSystem.m_benchmarkMode; }
    int GetLoadingState() const override { return GGameMenuManager.GetLoadingState(); }
    float GetEngineTime() const override { return GGetEngineTime(); }
    void SetFullPause() override { GSystem.SetFullPause(false); }
    // The pause word is a set of flags, and only the FullPause bit counts here. A game paused for
    // another reason has a nonzero word and still gives false; GetPauseWord returns the whole
    // word.
    bool IsFullPauseInEffect() const override { return (GSystem.GetPauseWord() & CSystem::FullPause) != 0; }
    void ClearFullPause() override { GSystem.ClearFullPause(); }
    uint32_t GetPauseWord() const override { return GSystem.GetPauseWord(); }
    int StartSavingIcon() override
    {
        // On engine time: it pulses on while the full pause holds the game.
        const int id = GVuriviruManager.StartFile(String(SAVING_ICON), ICON_FADE, ICON_DEPTH, false, true);
        // The id exists only once the file has been started, so the switch to engine time has to
        // follow StartFile. The caller keeps the id, as StopSavingIcon needs it.
        GVuriviruManager.SetUseEngineTime(id, true);
        return id;
    }
    void StopSavingIcon(int id) override { GVuriviruManager.Stop(id, ICON_FADE); }
    void LevelShotStoreRenderState() override { GRender.LevelShotStoreRenderState(); }
    void LevelShotTake(uint32_t width, uint32_t height, const Vec3& position) override
    {
        GRender.LevelShotTake(width, height, position);
    }
    bool LevelShotIsReady() const override { return GRender.LevelShotIsReady(); }
    const uint8_t* LevelShotPixels() const override { return GRender.LevelShotPixels(); }
    void LevelShotReleaseData() override { GRender.LevelShotReleaseData(); }
    // Judged by the renderer's count of textures still to load: with 1 left the shot has to wait,
    // with 0 it need not.
    bool LevelShotAwaitsCreations() const override { return GRender.GetTexturesToLoad() > 0; }
    void Sleep(uint32_t milliseconds) override { QZSys::Sleep(milliseconds); }
    void RemoveShotFile(const String& path) override { GRender.CmdRemoveFileAfterReleases(path); }

private:
    // The HUD saving icon: fade in and out, and a depth above the HUD.
    static constexpr const char* SAVING_ICON = "vx\\hud\\saving";
    // Used by both StartSavingIcon and StopSavingIcon, so a change here alters both fades.
    static constexpr float ICON_FADE = 0.2f;
    static constexpr float ICON_DEPTH = 999999.0f;
};
} // namespace

ISaveSystemHost& ShellSaveSystemHost()
{
    // Built at the first call and kept until the program ends; callers share this one object and
    // must not delete it.
    static CShellSaveSystemHost host;
    return host;
}
