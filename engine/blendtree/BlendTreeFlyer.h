#pragma once
// The flyer's blend tree: a creature tree whose movement node blends the
// "idle" animation with the optional "flight" animation by the flying
// behaviour's speed (master weight 0: 0 hovering, 1 at the maximum speed)
// and, when the table has both, the "turnL" and "turnR" animations by its
// turning rate (master weight 1: -1 fully left, 1 fully right). Both
// weights come from input properties that move at 2.0 per second.
//
// Failure: a movement table without "idle" is logged ("NO FLYER IDLE
// ANIMATION!") and gives no node; what follows is the creature reader's
// choice. A turn animation without its partner gives no turn blend.
//
// Threads: as the creature definition and controller.

#include "engine/blendtree/BlendTreeCreatureController.h"
#include "engine/blendtree/BlendTreeCreatureDefinition.h"

class CAnimNodeDefinition;
class CBlendTreeFSMDefinition;
class CMoveAgent;
class CScriptObject;

class CFlyerBlendTreeControllerDefinition : public CCreatureBlendTreeControllerDefinition
{
public:
    // Which blends the movement node has; their weights need the two input
    // properties.
    bool UsesTurns() const { return m_usesTurns; }
    bool UsesFlight() const { return m_usesFlight; }

protected:
    // The creature read, then the two input properties when the movement
    // blends flight or turns.
    bool ReadDefinitionInternal(const CScriptObject& table, CDefinitionContext& context) override;
    // idle, flight and turns; allowTurns and outer are not used.
    CAnimNodeDefinition* ReadMovementNode(const CScriptObject& movement, const String& stateName,
                                          CBlendTreeFSMDefinition* fsm, bool allowTurns,
                                          CBlendTreeFSMState::Handler* handler,
                                          CBlendTreeFSMDefinition* outer) override;

    bool m_usesTurns = false;
    bool m_usesFlight = false;
};

class CFlyerBlendTreeController : public CCreatureBlendTreeController
{
public:
    CFlyerBlendTreeController(CMoveAgent& agent, const CFlyerBlendTreeControllerDefinition& definition)
        : CCreatureBlendTreeController(agent, definition)
    {
    }

    // The flying behaviour's speed and turning rate into the input
    // properties the movement uses, then the creature's update.
    void Update() override;
    // 2 when the movement blends flight or turns, else 0.
    unsigned GetMasterWeightsCount() const override;
    // Master weight 0, the share of the maximum speed the flight blend uses.
    float GetCurrentSpeed() const override;

private:
    const CFlyerBlendTreeControllerDefinition& GetFlyerDefinition() const;
};
