#pragma once
// The attachment and wings blend trees: for agents that hang on a parent
// agent (the one their script object names under "qm_Parent") and move as
// it moves. Their table lists animation sets under "AnimationSets", each
// with its sided movement ("Movement"), optional animations beside the
// movement in a machine of their own ("DefaultNodeAnimations", run only
// while the set rests in "Default") and optional further states of the
// set's machine ("Special"). "Root" holds one state per set and starts in
// "DefaultAnimationSet", else in "Default", else in the first set read.
// Every tick the controller copies the parent creature controller's speed
// into its master weight 0, which drives the movement's gaits.
//
// The attachment switches sets on SetAnimationSet over 0.25 s and has the
// custom animation slot; the wings stay in their first set and have
// neither. Only the attachment saves state: one chunk with the parent
// agent id, then the base controller's state.
//
// Failure: a table without "AnimationSets" fails the read. A parent id of
// -1, a parent that is gone or has no creature controller changes nothing:
// the last speed weight stays. A saved chunk too short for the id is logged
// and the current id kept.
//
// Threads: as the base definition and controller; the update reads the
// world's agents on the thread that ticks them.

#include "engine/blendtree/BlendTreeController.h"
#include "engine/blendtree/BlendTreeControllerDefinition.h"

class CAnimAnimatedSkeleton;
class CMoveAgent;
class CScriptObject;

class CAttachmentBlendTreeControllerDefinition : public CBlendTreeControllerDefinition
{
public:
    // Master weight 0 is the speed; no direction weights.
    static const CSideMovementConfig s_cAttachmentSideMovementConfig;

protected:
    bool ReadDefinitionInternal(const CScriptObject& table, CDefinitionContext& context) override;
};

class CWingsBlendTreeControllerDefinition : public CBlendTreeControllerDefinition
{
public:
    // The same as the attachment's.
    static const CSideMovementConfig s_cWingsSideMovementConfig;

protected:
    bool ReadDefinitionInternal(const CScriptObject& table, CDefinitionContext& context) override;
};

// The wings' controller, and the base of the attachment's: the parent id
// read at initialisation and the parent's speed copied every update.
class CWingsBlendTreeController : public CBlendTreeController
{
public:
    CWingsBlendTreeController(CMoveAgent& agent, const CBlendTreeControllerDefinition& definition)
        : CBlendTreeController(agent, definition)
    {
    }

    using CBlendTreeController::Initialize;
    // The base initialisation, then the parent id from the agent's script
    // object.
    bool Initialize(CAnimAnimatedSkeleton* skeleton, unsigned entityId) override;
    // Only the parent's speed into master weight 0: no input properties, no
    // timed events.
    void Update() override;
    bool IsUpdateable() const override { return true; }
    unsigned GetMasterWeightsCount() const override { return 1; }

    // The parent agent's id, -1 until known.
    int GetParentId() const { return m_parentId; }

protected:
    int m_parentId = -1;
};

// The wings' controller that also saves the parent id.
class CAttachmentBlendTreeController : public CWingsBlendTreeController
{
public:
    using CWingsBlendTreeController::CWingsBlendTreeController;

    void SerializeState(BinarySerialization::CSerializationBuffer& buffer) const override;
    void DeserializeState(const BinarySerialization::CDeserializationBuffer& buffer) override;
};
