#include "engine/save/SaveSystemHost.h"

namespace
{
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
    void Sleep(uint32_t) override {}
};

CSaveSystemHostNone GSaveSystemHostNone;
} // namespace

constinit TInstalledService<ISaveSystemHost> GSaveSystemHost{GSaveSystemHostNone};
