#pragma once
// The sample level as the game's scripts see it: the sample map scene with
// its breakable systems (CPhysicsSystemControllerScene), the shell's script
// world, every script class bound and the game's scripts of the sample data
// run from their entry script, as at start-up; LoadMap loads a level as the
// console's "map" does. The world keeps a camera, as the game's does, and
// the scripts get the mods folder the game gives them. TearDown releases
// the world script and the agents the scripts made.
//
// Threads: main thread only.

#include "engine/shell/run/ShellWorldHost.h"
#include "squirrel/bind/AgentManager.h"
#include "squirrel/bind/ScriptWorld.h"
#include "squirrel/bind/SquirrelBind.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/engine/physics/PhysicsSystemControllerScene.h"

#include <gtest/gtest.h>

#include <string>

class CSampleLevelGameScripts : public CPhysicsSystemControllerScene
{
protected:
    void SetUp() override
    {
        CPhysicsSystemControllerScene::SetUp();
        if (!World().GetCamera())
        {
            World().SpawnCamera();
            m_cameraSpawned = true;
        }
        GScriptWorld.Install(ShellScriptWorld());
        SquirrelBind::Bind2Squirrel();
        GSquirrel.m_rootTable.Set("MODS_PATH", CScriptInterface::GetModsPathText());
        const std::string scripts = std::string(IRONVALE_SOURCE_DATA) + "/scripts/";
        ASSERT_TRUE(
            GSquirrel.RunCode(("::SCRIPT_PATH <- \"" + scripts + "\"; dofile(SCRIPT_PATH + \"init.nut\");").c_str()));
    }
    void TearDown() override
    {
        if (!GSquirrel.m_world.IsNull())
            CScriptCallObject(GSquirrel.m_world).CallMethod("Release");
        GSquirrel.RunCode("::q_Level <- null; ::q_SampleLevel <- null; ::q_World <- null;");
        GSquirrel.m_world = CScriptObject();
        GSquirrel.m_templatesManager = CScriptObject();
        SquirrelBind::CAgentManager::DeleteScriptAgents();
        GScriptWorld.Reset();
        if (m_cameraSpawned)
            World().DespawnCamera();
        CPhysicsSystemControllerScene::TearDown();
    }

    static void LoadMap(const char* name)
    {
        CScriptCallObject(GSquirrel.m_rootTable).CallMethod("LoadMap").Argument(name);
    }

private:
    bool m_cameraSpawned = false;
};
