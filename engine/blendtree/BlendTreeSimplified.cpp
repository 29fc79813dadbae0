// The simplified tree's reader. A level is read in three passes over its
// "Animations" so that every target exists before transitions name it: the
// states, then each entry's own transitions, then the generated PLAY
// transitions between every pair of states. A state keeps the first
// transition on an event, so the entries' own ones win over the generated.
#include "engine/blendtree/BlendTreeSimplified.h"

#include "core/log/Log.h"
#include "engine/animation/AnimNodeDefinition.h"
#include "engine/blendtree/BlendTreeFSM.h"
#include "engine/blendtree/BlendTreeFSMHandlers.h"
#include "squirrel/host/ScriptObject.h"

#include <cstdio>

namespace
{
// Builds the node tree by recursion. ReadDefinitionInternal starts ReadAnimationLevel at level 0;
// each level makes a select node driven by its own state machine, then calls itself for the tables
// under "Override" and wraps its node in one override node per layer. What comes back is the
// outermost node, or null, which fails the definition at the top and drops just the layer further
// down.
constexpr float DefaultBlendTime = 0.25f;

String LevelName(int level)
{
    // Level 0 gives "Base" and level 2 gives "Level2". The buffer holds the prefix, the longest
    // int and the terminator.
    if (level == 0)
        return String("Base");
    char name[24];
    std::snprintf(name, sizeof(name), "Level%d", level);
    return String(name);
}

// Every state reaches every state on PLAY of its name; its own name
// restarts it.
void ConnectFully(CBlendTreeFSMDefinition* fsm, float blendTime)
{
    const int count = fsm->GetStatesCount();
    for (int from = 0; from < count; ++from)
        for (int to = 0; to < count; ++to)
        {
            const CBlendTreeEvent event(CBlendTreeEvent::PLAY, fsm->GetState(to).GetName());
            // With states A and B where A already has a transition on PLAY of B, three are
            // generated: A to A, B to A and B to B.
            if (fsm->HasTransition(from, event))
                continue;
            CBlendTreeFSMState::Signal* signal = from == to ? &CBlendTreeFSMState::s_cStateRestartSignal : nullptr;
            fsm->AddTransition(from, to, event, blendTime, signal);
        }
}

void LogOverrideProblem()
{
    GLogSystem.PrintF(nullptr, LOG_ERROR, "Simplified blend tree problem! Problem defining 'Override' animations.\n");
}
} // namespace

bool CSimplifiedBlendTreeControllerDefinition::ReadDefinitionInternal(const CScriptObject& table,
                                                                      CDefinitionContext& context)
{
    m_rootNode = ReadAnimationLevel(table, context, 0);
    return m_rootNode != nullptr;
}

void CSimplifiedBlendTreeControllerDefinition::ReadCustomAnimationTransitions(const String&, const CScriptObject&,
                                                                              CBlendTreeFSMDefinition*, float)
{
}

CAnimNodeDefinition* CSimplifiedBlendTreeControllerDefinition::ReadAnimationLevel(const CScriptObject& table,
                                                                                  CDefinitionContext& context,
                                                                                  int level)
{
    const CScriptObject animations = table.GetSubElement("Animations");
    if (animations.IsNull())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Simplified blend tree problem! No 'Animations' field defined.\n");
        return nullptr;
    }

    // The missing-"Animations" case has returned by now, so a failed level leaves no node or
    // machine behind.
    auto* select = new CAnimNodeSelectDefinition();
    CBlendTreeFSMDefinition* fsm = SpawnFSM(LevelName(level), select, 0, true);
    {
        CScriptObjectIteration it(animations);
        while (it.Next())
            ReadAnimation(it.m_key.GetText(), it.m_value, fsm);
    }

    // Looked up after the states are read, since the name can only be found once its state exists;
    // a negative id means there is no such state.
    if (const char* name = table.GetString("DefaultState"))
    {
        const int state = fsm->GetStateId(String(name));
        if (state >= 0)
            fsm->SetDefaultState(state);
        else
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Problem while determining blend tree default state %s!\n", name);
    }

    // The null test tells a missing "Blend" from a written 0: the former gives 0.25 seconds, the
    // latter a blend time of 0.
    const float blendTime = table.IsNull("Blend") ? DefaultBlendTime : table.GetFloat("Blend");
    {
        const CScriptObject noDefaults;
        CScriptObjectIteration it(animations);
        while (it.Next())
        {
            const String name = it.m_key.GetText();
            ReadAnimationTransitions(name, it.m_value, fsm, blendTime, true, noDefaults);
            ReadCustomAnimationTransitions(name, it.m_value, fsm, blendTime);
        }
    }
    ConnectFully(fsm, blendTime);

    CAnimNodeDefinition* root = select;
    // The level number last given to an array element. It moves on even when a layer fails, so an
    // array of two at level 0 is read as levels 1 and 2 whatever becomes of the first.
    int levelCounter = level;
    // Lays one read layer over the root; a layer that failed is dropped.
    auto layOver = [&](const CScriptObject& element, CAnimNodeDefinition* layer)
    {
        if (!layer)
        {
            LogOverrideProblem();
            return;
        }
        // The root so far becomes the lower input and the new node the root, so array order is
        // stacking order: layers A and B over select node S give over(over(S, A), B).
        auto* over = new CAnimNodeOverrideDefinition(m_skeleton, root, layer);
        over->ReadBonesOverride(element, m_skeleton);
        root = over;
    };
    const CScriptObject overrides = table.GetSubElement("Override");
    if (overrides.IsArray())
    {
        CScriptObjectIteration it(overrides);
        while (it.Next())
        {
            CAnimNodeDefinition* layer = ReadAnimationLevel(it.m_value, context, levelCounter + 1);
            ++levelCounter;
            layOver(it.m_value, layer);
        }
    }
    else if (!overrides.IsNull())
        layOver(overrides, ReadAnimationLevel(overrides, context, level + 1));

    // Override levels start at 1 or above, so just the outermost level can pass. Array elements
    // raise the counter and prevent the slot; a single override table leaves it at 0, so that tree
    // still gets one.
    if (levelCounter == 0)
        SpawnCustomAnimationSlot(fsm, m_customSlotStates);
    return root;
}
