#pragma once
// CTestGameMenus: the game menus as the layers below them see them
// (engine/menus/state/GameMenuManagerState.h), for the tests of those layers. Its
// menu stack is a native list (Push appends and accepts, Clear empties), and
// it records what was asked of it: the last push's parameter, the finished
// loads, the skip keys, the played videos and the restarts. Constructing it
// installs it in GGameMenuState; destroying it takes it out again.
//
// Thread-safety: main thread, as the tests.

#include "core/base/DynArray.h"
#include "engine/menus/state/GameMenuManagerState.h"

class CTestGameMenus : public CGameMenuManagerState
{
public:
    CTestGameMenus() { m_replaced = &GGameMenuState.Install(*this); }
    ~CTestGameMenus() override { GGameMenuState.Install(*m_replaced); }

    bool Push(String id, int param) override
    {
        m_menus.PushBack(id);
        m_lastParameter = param;
        return true;
    }
    String Top() const override { return m_menus.Count() ? m_menus[m_menus.Count() - 1] : String(); }
    int Size() const override { return static_cast<int>(m_menus.Count()); }
    void Clear(bool) override { m_menus.Clear(); }
    void LoadingFinalize() override
    {
        ++m_finalizeCount;
        CGameMenuManagerState::LoadingFinalize();
    }
    void VideoSkipKey(bool) override { ++m_videoSkipKeys; }
    void VideoPlayed(const String& name) override { m_playedVideos.PushBack(name); }
    void RequestRestartMap() override { ++m_restartRequests; }
    bool IsSurvival() const override { return m_survival; }
    int GetCurrentDifficulty() const override { return m_currentDifficulty; }

    TDynArray<String> m_menus;
    int m_lastParameter = 0;
    int m_finalizeCount = 0;
    int m_videoSkipKeys = 0;
    TDynArray<String> m_playedVideos;
    int m_restartRequests = 0;
    bool m_survival = false;
    int m_currentDifficulty = 0;

private:
    CGameMenuManagerState* m_replaced = nullptr;
};
