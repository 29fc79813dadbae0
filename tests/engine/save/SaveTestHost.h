#pragma once
// The save system's view of the application for its tests: a test's folder
// as the local folder, the real input client's bindings, the restarts a
// profile's settings ask for counted, and a recorded game for saves: its
// levels, loading state, engine time, full pause, icon and a level shot
// made ready when the test says (the saving thread reads the shot fields:
// tests set them before the request or while the thread waits behind its
// gate, and the ready flag and sleeps are atomic).
#include "core/files/FileSystem.h"
#include "engine/input/Client.h"
#include "engine/save/SaveSystemHost.h"

#include <atomic>
#include <string>
#include <vector>

class CTestSaveSystemHost : public ISaveSystemHost
{
public:
    String GetLocalDirectory() const override { return m_localDirectory; }
    void GetAllBindings(TMap<String, CCommandBind>& out, TMap<String, bool>* unbound) const override
    {
        GClient.GetAllBindings(out, unbound);
    }
    String BindingLine(const String& name, const CCommandBind& bind) const override
    {
        return CClient::BindingLine(name, bind);
    }
    void UnbindAll() override { GClient.UnbindAll(); }
    void RestartSound() override { ++m_soundRestarts; }
    void UnlockCursor() override { ++m_cursorUnlocks; }
    void SetDefaultTexQuality() override {}

    TDynArray<String> GetLevels() const override { return m_levels; }
    bool IsBenchmark() const override { return m_benchmark; }
    int GetLoadingState() const override { return m_loadingState; }
    float GetEngineTime() const override { return m_engineTime; }
    void SetFullPause() override
    {
        m_pauseWord = 1;
        ++m_fullPauses;
    }
    // The pause asked for takes effect when the test says (m_pauseInEffect).
    bool IsFullPauseInEffect() const override { return m_pauseWord != 0 && m_pauseInEffect; }
    void ClearFullPause() override { m_pauseWord = 0; }
    uint32_t GetPauseWord() const override { return m_pauseWord; }
    int StartSavingIcon() override
    {
        m_calls.push_back("start icon");
        return m_nextIconId++;
    }
    void StopSavingIcon(int id) override { m_calls.push_back("stop icon " + std::to_string(id)); }
    void LevelShotStoreRenderState() override { m_calls.push_back("store render state"); }
    void LevelShotTake(uint32_t width, uint32_t height, const Vec3&) override
    {
        m_calls.push_back("take " + std::to_string(width) + "x" + std::to_string(height));
        if (m_shotReadyOnTake)
            m_shotReady = true;
    }
    bool LevelShotIsReady() const override { return m_shotReady; }
    const uint8_t* LevelShotPixels() const override { return m_shotReady ? m_shot.data() : nullptr; }
    void LevelShotReleaseData() override
    {
        m_shotReady = false;
        ++m_shotReleases;
    }
    // Creations pending for the first m_creationPolls questions.
    bool LevelShotAwaitsCreations() const override { return m_creationPolls.fetch_sub(1) > 0; }
    // The shot becomes ready with sleep m_shotReadyAtSleep (0: never).
    void Sleep(uint32_t) override
    {
        if (++m_sleeps == m_shotReadyAtSleep)
            m_shotReady = true;
    }
    void RemoveShotFile(const String& path) override { GFileSystem.RemoveVirtualFile(path); }

    String m_localDirectory;
    TDynArray<String> m_levels;
    bool m_benchmark = false;
    int m_loadingState = 0;
    float m_engineTime = 0.0f;
    uint32_t m_pauseWord = 0;
    int m_fullPauses = 0;
    bool m_pauseInEffect = true;
    int m_nextIconId = 7;
    std::vector<std::string> m_calls; // main thread only
    bool m_shotReadyOnTake = true;
    std::atomic<bool> m_shotReady{false};
    std::vector<uint8_t> m_shot = std::vector<uint8_t>(512 * 256 * 4, 0x5a);
    std::atomic<int> m_shotReleases{0};
    std::atomic<int> m_sleeps{0};
    mutable std::atomic<int> m_creationPolls{0};
    int m_shotReadyAtSleep = 0;
    int m_soundRestarts = 0;
    int m_cursorUnlocks = 0;
};
