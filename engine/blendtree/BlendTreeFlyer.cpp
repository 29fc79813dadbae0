// The flyer's movement node (idle, flight and turn animations weighted by
// two master weights), the input properties that feed those weights and
// the controller that sets their targets from the flying behaviour.
#include "engine/blendtree/BlendTreeFlyer.h"

#include "core/log/Log.h"
#include "engine/animation/AnimNodeDefinition.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/blendtree/BlendTreeFSMActions.h"
#include "engine/movement/FlyerMoveBehavior.h"
#include "engine/movement/MoveAgent.h"

#include <algorithm>

namespace
{
// Turns a flyer's movement table into one blended state and feeds that blend from the flying
// behaviour. ReadMovementNode records in m_usesFlight and m_usesTurns which blends it made;
// ReadDefinitionInternal then adds input properties to match, and the controller checks the same
// flags. Update only sets property targets; the properties move the master weights, and
// GetCurrentSpeed reads one back. At this rate a weight takes half a second from 0 to 1.
constexpr float FlyerPropertyRate = 2.0f;
constexpr unsigned FlyerSpeedWeight = 0;
constexpr unsigned FlyerTurnWeight = 1;

// A looping animation of the movement table's file name under the
// animations path, at the table's playback speed when it gives one.
CAnimNodeAnimationDefinition* FlyerAnimation(const String& path, CAnimAnimatedSkeleton* skeleton,
                                             const CScriptObject& movement, const char* key,
                                             const char* speedKey = nullptr)
{
    // A key without text adds nothing to the path. The node keeps its own default speeds unless a
    // speedKey is given and present.
    const char* name = movement.GetString(key);
    auto* node = new CAnimNodeAnimationDefinition(path + (name ? name : ""), skeleton, true);
    if (speedKey && movement.Exist(speedKey))
    {
        node->m_speedScale = movement.GetFloat(speedKey);
        node->m_initialSpeed = node->m_speedScale;
    }
    return node;
}
} // namespace

// --- Definition ---

bool CFlyerBlendTreeControllerDefinition::ReadDefinitionInternal(const CScriptObject& table,
                                                                 CDefinitionContext& context)
{
    // The creature read comes first because the flags tested below are set in ReadMovementNode,
    // during that read.
    if (!CCreatureBlendTreeControllerDefinition::ReadDefinitionInternal(table, context))
        return false;
    if (m_usesFlight || m_usesTurns)
    {
        // Both properties are added even for a single blend, since Update addresses them by
        // position: 0 is speed, 1 is turning.
        m_inputPropertyDefs.PushBack(CInputPropertyDef(CInputPropertyDef::SCALAR, FlyerPropertyRate,
                                                       &CBlendTreeController::BasicPropertyUpdater<FlyerSpeedWeight>));
        m_inputPropertyDefs.PushBack(CInputPropertyDef(CInputPropertyDef::SCALAR, FlyerPropertyRate,
                                                       &CBlendTreeController::BasicPropertyUpdater<FlyerTurnWeight>));
    }
    return true;
}

CAnimNodeDefinition* CFlyerBlendTreeControllerDefinition::ReadMovementNode(const CScriptObject& movement,
                                                                           const String& stateName,
                                                                           CBlendTreeFSMDefinition* fsm, bool,
                                                                           CBlendTreeFSMState::Handler* handler,
                                                                           CBlendTreeFSMDefinition*)
{
    // Every blend here is built around idle, so nothing is made without it. No state will take
    // over the handler in that case, so it is released here unless shared.
    if (!movement.Exist("idle"))
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "NO FLYER IDLE ANIMATION!\n");
        BlendTreeFSMActions::DeleteUnlessShared(handler);
        return nullptr;
    }

    CAnimNodeAnimationDefinition* idle = FlyerAnimation(m_animationsPath, m_skeleton, movement, "idle");
    CAnimNodeDefinition* root = idle;

    // Hovering at speed weight 0, flying at 1.
    if (movement.Exist("flight"))
    {
        CAnimNodeAnimationDefinition* flight =
            FlyerAnimation(m_animationsPath, m_skeleton, movement, "flight", "SpeedMultiplier");
        idle->SetMasterWeightRemapped(FlyerSpeedWeight, -1.0f, 0.0f, 1.0f);
        flight->SetMasterWeight(FlyerSpeedWeight);
        auto* blend = new CAnimNodeBlendDefinition();
        blend->AddChild(idle);
        blend->AddChild(flight);
        root = blend;
        m_usesFlight = true;
    }

    // Turning left at turn weight -1, right at 1. With a flight blend the
    // idle follows the turn weight instead and the flight blend stays whole.
    if (movement.Exist("turnL") && movement.Exist("turnR"))
    {
        CAnimNodeAnimationDefinition* left =
            FlyerAnimation(m_animationsPath, m_skeleton, movement, "turnL", "TurnSpeedMultiplier");
        CAnimNodeAnimationDefinition* right =
            FlyerAnimation(m_animationsPath, m_skeleton, movement, "turnR", "TurnSpeedMultiplier");
        idle->SetMasterWeightRemapped(FlyerTurnWeight, -1.0f, 0.0f, 1.0f);
        // Each range ends on its neighbour's peak: at turn weight -1 left is at its peak, idle has
        // just run out, and right, which starts at 0, has no part.
        left->SetMasterWeightRemapped(FlyerTurnWeight, -2.0f, -1.0f, 0.0f);
        right->SetMasterWeightRemapped(FlyerTurnWeight, 0.0f, 1.0f, 2.0f);
        auto* blend = new CAnimNodeBlendDefinition();
        blend->AddChild(root);
        blend->AddChild(left);
        blend->AddChild(right);
        root = blend;
        m_usesTurns = true;
    }

    // By now root is the outermost node built: the idle alone, the flight blend, or the turn blend
    // around either.
    fsm->SetDefaultState(fsm->AddState(stateName, root, handler));
    return root;
}

// --- Controller ---

const CFlyerBlendTreeControllerDefinition& CFlyerBlendTreeController::GetFlyerDefinition() const
{
    // The cast holds because the constructor accepts only a flyer definition.
    return static_cast<const CFlyerBlendTreeControllerDefinition&>(*m_definition);
}

void CFlyerBlendTreeController::Update()
{
    const CFlyerBlendTreeControllerDefinition& definition = GetFlyerDefinition();
    const auto* flyer = dynamic_cast<const CFlyerMovementBehavior*>(m_agent->GetBehavior());
    // With another behaviour, or none, the properties keep their last targets.
    if (flyer)
    {
        if (definition.UsesFlight())
        {
            const Vec3 velocity = flyer->GetVelocity();
            const float maxSpeed = flyer->GetMaxSpeed();
            const float length = velocity.Length();
            // Speed 6 of a maximum 8 gives 0.75, and 12 of 8 is held at 1. A maximum of 0 cannot
            // be divided by, so any movement then counts as 1 and standing still as 0.
            SetInputProperty(0, maxSpeed > 0.0f ? std::min(1.0f, length / maxSpeed) : (length > 0.0f ? 1.0f : 0.0f));
        }
        if (definition.UsesTurns())
            SetInputProperty(1, flyer->GetTurningRate());
    }
    // Runs last so that it works with the targets set above.
    CCreatureBlendTreeController::Update();
}

unsigned CFlyerBlendTreeController::GetMasterWeightsCount() const
{
    // Turning uses weight 1, so a tree with turns alone still needs two weights.
    const CFlyerBlendTreeControllerDefinition& definition = GetFlyerDefinition();
    return definition.UsesFlight() || definition.UsesTurns() ? 2 : 0;
}

float CFlyerBlendTreeController::GetCurrentSpeed() const
{
    // Without the blends there is no speed weight; the flyer reads as still.
    if (!m_skeleton || m_skeleton->GetBlendTreeMasterWeightsCount() == 0)
        return 0.0f;
    // This is the weight reached so far, so it trails the behaviour's speed while the property
    // catches up.
    return m_skeleton->GetBlendTreeMasterWeight(FlyerSpeedWeight);
}
