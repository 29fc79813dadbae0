#pragma once
// A map-state switch the world asked the menus for, run as the frame loop
// and the menus run it: the loading frames start (state 2) and the menus
// tick until the loading thread has done both halves and the switch has
// ended (state 0 again). Nothing streams here, so the switch does not wait
// for the streaming (s_load_streaming_lock 0 while it runs).

#include "core/system/Mutex.h"
#include "core/system/Thread.h"
#include "engine/menus/GameMenuManager.h"
#include "game/GlobalVars.h"

#include <gtest/gtest.h>

inline void RunMapStateSwitch()
{
    ASSERT_EQ(GGameMenuManager.GetLoadingState(), 1);
    const String streamingLock = VLoadStreamingLock.GetValue();
    VLoadStreamingLock.ForceSet("0");
    {
        CMutex::CScopedLock lock(&GGameMenuManager.m_loadingMutex);
        GGameMenuManager.m_loadingState = 2;
    }
    for (int frame = 0; frame < 100000 && GGameMenuManager.GetLoadingState() != 0; ++frame)
    {
        GGameMenuManager.Tick();
        CThread::Sleep(1);
    }
    VLoadStreamingLock.ForceSet(streamingLock);
    ASSERT_EQ(GGameMenuManager.GetLoadingState(), 0);
    EXPECT_EQ(GGameMenuManager.m_loadingThread, nullptr);
}
