#pragma once
// The simplified blend tree: for actors that only play named animations
// (breakable physics systems, static animated agents). Its table lists
// animations, one state each, and any of them can follow any other on a
// PLAY of its name; levels of further animations ("Override") lie over
// parts of the skeleton, each its own state machine on its own select node,
// all active at once, the last one of an array on top.
//
// A level's table: "Animations" (name -> entry, required), "DefaultState"
// (a state name; the first state otherwise), "Blend" (seconds, 0.25: the
// generated PLAY transitions' blend and the default of the entries' own),
// "Override" (one level table or an array of them, each also holding its
// bone selection).
//
// Failure: a level without "Animations" is logged at priority 8 and gives
// no node; at the top the whole definition fails, inside an override only
// that layer is dropped (logged again). A "DefaultState" naming no state is
// logged at priority 4 and the first state stays the default.
//
// Threads: as the base definition and controller.

#include "core/base/String.h"
#include "engine/blendtree/BlendTreeController.h"
#include "engine/blendtree/BlendTreeControllerDefinition.h"

class CAnimNodeDefinition;
class CBlendTreeFSMDefinition;
class CMoveAgent;
class CScriptObject;

class CSimplifiedBlendTreeControllerDefinition : public CBlendTreeControllerDefinition
{
public:
    // One level: its machine ("Base" for level 0, else "Level<level>") with
    // its states, fully connected on PLAY, wrapped in its override layers.
    // Null when the table has no "Animations".
    CAnimNodeDefinition* ReadAnimationLevel(const CScriptObject& table, CDefinitionContext& context, int level);

protected:
    // The root is level 0; fails when that level does.
    bool ReadDefinitionInternal(const CScriptObject& table, CDefinitionContext& context) override;
    // Added after the base's virtual operations: extra transitions of one
    // animation entry, read after its own and before the generated PLAY
    // ones; none here.
    virtual void ReadCustomAnimationTransitions(const String& name, const CScriptObject& entry,
                                                CBlendTreeFSMDefinition* fsm, float blendTime);
};

// The controller of a simplified tree: the base controller as it is.
class CSimplifiedBlendTreeController : public CBlendTreeController
{
public:
    CSimplifiedBlendTreeController(CMoveAgent& agent, const CBlendTreeControllerDefinition& definition)
        : CBlendTreeController(agent, definition)
    {
    }
};
