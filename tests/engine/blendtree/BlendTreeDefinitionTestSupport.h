#pragma once
// The blend-tree definitions' fixture: the script host with its root table
// over in-memory kit files, with the skeleton "data\\rig" that definitions
// are read for; the animation cache is emptied before the host closes.

#include "engine/animation/CustomAnimationCache.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "tests/engine/animation/AnimationFileTestSupport.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

class CBlendTreeDefinitionTest : public CAnimationFileTest
{
protected:
    void SetUp() override
    {
        CAnimationFileTest::SetUp();
        AddSkeletonFile("data\\rig");
        m_previousAllocator = OpenScriptHostWithRootTable();
    }
    void TearDown() override
    {
        GAnimationCache.ClearCacheInternal(true);
        CloseScriptHostWithRootTable(m_previousAllocator);
        GHavokRes.Shutdown();
        CAnimationFileTest::TearDown();
    }

    CSquirrelAllocator* m_previousAllocator = nullptr;
};
