#pragma once
// The boss's blend tree: an NPC tree under a class value of its own, so
// the factory and scripts can tell bosses apart; it reads, moves and saves
// exactly as the NPC tree does.
//
// Failure and threads: as the NPC definition and controller.

#include "engine/blendtree/BlendTreeNPC.h"

class CMoveAgent;

class CBossBlendTreeControllerDefinition : public CNPCBlendTreeControllerDefinition
{
};

class CBossBlendTreeController : public CNPCBlendTreeController
{
public:
    CBossBlendTreeController(CMoveAgent& agent, const CBossBlendTreeControllerDefinition& definition)
        : CNPCBlendTreeController(agent, definition)
    {
    }
};
