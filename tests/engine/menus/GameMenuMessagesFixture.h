#pragma once
// The menu manager's messages over a 1280 x 720 window without fonts (every
// text measures 0 wide and 0 high, so each part of a text is one line and a
// box of height h holds h / 4 lines). Frames are run by hand: the game and
// engine clocks advance, the Vuriviru manager ticks, then Render. The root's
// AgentEvent records "agent event text" in ::events; q_World's user answers
// AllowBriefing with ::allow. Everything is put back after the test.

#include "engine/menus/GameMenuManager.h"
#include "engine/render/Render.h"
#include "engine/save/SaveSystem.h"
#include "engine/shell/System.h"
#include "engine/visibility/FontRender.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "game/GlobalVars.h"
#include "tests/engine/menus/GameMenuManagerFixture.h"

#include <cstdlib>
#include <string>
#include <vector>

inline const char* const MessagesScript = R"(
    ::events <- [];
    ::allow <- true;
    ::difficulty <- 3;
    ::survival <- null;
    function AgentEvent(agent, event, ...) { ::events.push(agent + " " + event + " " + vargv[0]); }
    function JoinEvents() { local s = ""; foreach (i, e in ::events) s += (i ? ";" : "") + e; return s; }
    ::world.qm_User <- {
        function AllowBriefing() { return ::allow; }
        function GetPlaythroughDifficulty() { return ::difficulty; }
        function GetSurvivalController() { return ::survival; }
    };
    ::world.qm_Area <- ::loadedArea;
    ::q_World <- ::world;
)";

class GameMenuMessagesTest : public GameMenuManagerTest
{
protected:
    void SetUp() override
    {
        GameMenuManagerTest::SetUp();
        ASSERT_TRUE(Run(MessagesScript));
        m_viewport[0] = GRender.m_renderWidth;
        m_viewport[1] = GRender.m_renderHeight;
        m_viewport[2] = GRender.m_outputHeight;
        GRender.m_outputHeight = 720;
        GRender.m_renderWidth = 1280;
        GRender.m_renderHeight = 720;
        m_pauseWord = GSystem.m_pauseWord;
        GSystem.m_pauseWord = 0;
        ResetMessages();
        std::srand(7);
    }
    void TearDown() override
    {
        ResetMessages();
        GFontRender.m_recording = false;
        GFontRender.m_printed.Clear();
        GSystem.m_pauseWord = m_pauseWord;
        GSaveSystem.m_isSaving = false;
        VEnableHints.ForceSet(1);
        GRender.m_renderWidth = m_viewport[0];
        GRender.m_renderHeight = m_viewport[1];
        GRender.m_outputHeight = m_viewport[2];
        GameMenuManagerTest::TearDown();
    }

    static void ResetMessages()
    {
        CGameMenuManager& m = GGameMenuManager;
        m.ClearMessages(true);
        for (CGameMenuManager::CMessageSlot& slot : m.m_messageSlots)
            slot = CGameMenuManager::CMessageSlot();
        m.m_msgState = 0;
        m.m_msgCharIndex = 0;
        m.m_msgPhaseTime = 0.0f;
        m.m_msgShiftDuration = -1.0f;
        m.m_msgBlinkTime = 0.4f;
        m.m_msgBlinkPeriod = 0.4f;
        m.m_levelCompletedShown = false;
        m.m_loadingVuriviru = CVuriviruObjectPtr();
    }

    // One frame of dt seconds on both clocks (the game clock only while the
    // game runs).
    static void Frame(float dt)
    {
        const bool running = GSystem.m_pauseWord == 0;
        GSystem.m_gameDelta = running ? dt : 0.0f;
        if (running)
            GSystem.m_gameTime += dt;
        GSystem.m_engineDelta = dt;
        GSystem.m_engineTime.store(GSystem.m_engineTime.load() + dt);
        GVuriviruManager.Tick();
        GGameMenuManager.Render();
    }
    // Frames of dt until done() holds; false when it did not within frames.
    template <class TDone>
    static bool FramesUntil(float dt, int frames, TDone done)
    {
        for (int i = 0; i < frames; ++i)
        {
            if (done())
                return true;
            Frame(dt);
        }
        return done();
    }

    static std::string Text(const UniString& text) { return String::FromLocString(text).c_str(); }
    static const CGameMenuManager::CMessageSlot& Slot(int k) { return GGameMenuManager.m_messageSlots[k]; }
    // The display idle with the queue empty: every line typed.
    static bool AllTyped() { return GGameMenuManager.m_messages.Empty() && GGameMenuManager.m_msgState == 0; }
    static std::string Events()
    {
        const std::string events = ScriptValue("JoinEvents()").GetText().c_str();
        EXPECT_TRUE(Run("::events.clear();"));
        return events;
    }

    uint32_t m_viewport[3] = {};
    uint32_t m_pauseWord = 0;
};
