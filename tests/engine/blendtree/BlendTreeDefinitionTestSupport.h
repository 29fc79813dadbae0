#pragma once
// The blend-tree definitions' fixture: the script host with its root table
// over in-memory kit files, with the skeleton "data\\rig" that definitions
// are read for; the animation cache is emptied before the host closes.
// DefinitionClipsBound walks a definition's machines for their clips.

#include "engine/animation/AnimNodeDefinition.h"
#include "engine/animation/CustomAnimationCache.h"
#include "engine/blendtree/BlendTreeControllerDefinition.h"
#include "engine/blendtree/BlendTreeFSM.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "tests/engine/animation/AnimationFileTestSupport.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <string>
#include <vector>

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

// The animation leaves the states of a definition's machines hold (below
// blends, not into nested machines), how many of them have a loaded, valid
// clip, and the machine of each that has not.
struct SDefinitionClips
{
    int leaves = 0;
    int bound = 0;
    std::vector<std::string> unboundMachines;
};

inline SDefinitionClips DefinitionClipsBound(const CBlendTreeControllerDefinition& definition)
{
    SDefinitionClips clips;
    for (const auto& pair : definition.GetFSMs())
        for (int state = 0; state < pair.second->GetStatesCount(); ++state)
        {
            std::vector<const CAnimNodeDefinition*> nodes = {pair.second->GetState(state).GetNode()};
            while (!nodes.empty())
            {
                const CAnimNodeDefinition* node = nodes.back();
                nodes.pop_back();
                if (const auto* blend = dynamic_cast<const CAnimNodeBlendDefinition*>(node))
                {
                    if (!dynamic_cast<const CAnimNodeSelectDefinition*>(blend))
                        for (const CAnimNodeDefinition* child : blend->GetChildren())
                            nodes.push_back(child);
                }
                else if (const auto* clip = dynamic_cast<const CAnimNodeAnimationDefinition*>(node))
                {
                    ++clips.leaves;
                    if (clip->m_resource && clip->m_valid)
                        ++clips.bound;
                    else
                        clips.unboundMachines.push_back(pair.first.c_str());
                }
            }
        }
    return clips;
}
