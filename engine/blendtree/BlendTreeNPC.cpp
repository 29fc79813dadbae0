// The NPC's tree: the movement reader with its turns, the pose and turn
// handlers, and the controller feeding the steering into the tree.
#include "engine/blendtree/BlendTreeNPC.h"

#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimNodeDefinition.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/blendtree/BlendTreeFSMHandlers.h"
#include "engine/movement/NPCMoveBehavior.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/MovementBehavior.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

// Builds an NPC's movement and turn states from a script table and drives them from the steering.
// ReadMovementNode works out what the table supports, adds the movement state as the machine's
// default, then hangs the turn states on it. The pose handler publishes the result as flags while
// that state is current, and the controller's Update checks them before it feeds turning. Turn
// states are entered by TURN events and take the behaviour under animation control until they are
// left. Master weight 9 is shared by the turning idle and the blended turn.
const CBlendTreeControllerDefinition::CSideMovementConfig
    CNPCBlendTreeControllerDefinition::s_cSideMovementConfig(MASTER_WEIGHT_SPEED, 0, 4, 2, 6, 1, 7, 3, 5);
// One instance of each handler serves the turn states of all machines. That works because they
// keep no data and find their node through the machine and state passed in.
CNPCBlendTreeControllerDefinition::TurnAnimationHandler CNPCBlendTreeControllerDefinition::s_cTurnAnimationHandler;
CNPCBlendTreeControllerDefinition::TurnBlendedHandler CNPCBlendTreeControllerDefinition::s_cTurnBlendedHandler;

namespace
{
// Used as the state's name and as the argument of its TURN and STOP events, so whoever raises
// those events must use the same text.
const String NPCTreeBlendedTurnName("BlendedTurn");

// The blended turn's children in blend order with their remaps of master
// weight 9 (start, peak, end): left 180 at -3 through right 180 at 3.
struct SNPCTreeBlendedTurnChild
{
    const char* key;
    float start;
    float peak;
    float end;
};
// Each range ends where the next child peaks: at weight 2 turnBlendedR90_2 is at its peak,
// turnBlendedR90_1 has run out and turnBlendedR180 is just starting. The two 0-degree children
// have their peak on the edge of their range, so each covers only its own side of 0.
constexpr SNPCTreeBlendedTurnChild NPCTreeBlendedTurnChildren[8] = {
    {"turnBlendedL180", -4.0f, -3.0f, -2.0f}, {"turnBlendedL90_2", -3.0f, -2.0f, -1.0f},
    {"turnBlendedL90_1", -2.0f, -1.0f, 0.0f}, {"turnBlendedL0", -1.0f, 0.0f, 0.0f},
    {"turnBlendedR0", 0.0f, 0.0f, 1.0f},      {"turnBlendedR90_1", 0.0f, 1.0f, 2.0f},
    {"turnBlendedR90_2", 1.0f, 2.0f, 3.0f},   {"turnBlendedR180", 2.0f, 3.0f, 4.0f},
};

bool NPCTreeHasKeys(const CScriptObject& table, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        if (!table.Exist(key))
            return false;
    return true;
}

bool NPCTreeHasBlendedTurn(const CScriptObject& table)
{
    // All eight keys are required, because MakeBlendedTurn reads them without checking again.
    for (const SNPCTreeBlendedTurnChild& child : NPCTreeBlendedTurnChildren)
        if (!table.Exist(child.key))
            return false;
    return true;
}

CMovementBehavior* NPCTreeBehavior(const CBlendTreeFSM& fsm)
{
    const CMoveAgent* agent = fsm.GetController()->GetAgent();
    return agent ? agent->GetBehavior() : nullptr;
}

// The pose flags into the NPC controller and the NPC's behaviour.
void NPCTreeSetPoseFlags(const CBlendTreeFSM& fsm, unsigned flags)
{
    // Both receivers are optional: a controller or behaviour of another type, or no behaviour, is
    // passed over without affecting the other.
    if (auto* controller = dynamic_cast<CNPCBlendTreeController*>(fsm.GetController()))
        controller->SetPoseFlags(flags);
    if (auto* behavior = dynamic_cast<CNPCMoveBehavior*>(NPCTreeBehavior(fsm)))
        behavior->SetPoseFlags(flags);
}

// A turn animation from its start at the controller's speed; speed 0 stops
// it.
void NPCTreeStartTurn(CAnimNode* node, float speed)
{
    node->SetProgress(0.0f);
    node->SetSpeed(speed);
}
} // namespace

// --- Definition ---

bool CNPCBlendTreeControllerDefinition::ReadDefinitionInternal(const CScriptObject& table, CDefinitionContext& context)
{
    if (!CCreatureBlendTreeControllerDefinition::ReadDefinitionInternal(table, context))
        return false;
    // The order fixes the indices Update uses: 0 for the movement vector, 1 for turning. The
    // vector has its own updater because one value has to be spread over nine master weights.
    m_inputPropertyDefs.PushBack(CInputPropertyDef(2.0f, &CNPCBlendTreeController::VelocityPropertyUpdater));
    m_inputPropertyDefs.PushBack(
        CInputPropertyDef(CInputPropertyDef::SCALAR, 4.0f, &CBlendTreeController::BasicPropertyUpdater<NPC_TURN>));
    return true;
}

CAnimNodeDefinition* CNPCBlendTreeControllerDefinition::ReadIdleAnimation(const CScriptObject& table,
                                                                          unsigned& movementFlags)
{
    CAnimNodeDefinition* idle = CBlendTreeControllerDefinition::ReadIdleAnimation(table, movementFlags);
    // One turn without the other leaves the plain idle. With both, the flag set below travels back
    // through movementFlags and becomes POSE_TURN_ON_SPOT in ReadMovementNode.
    if (!NPCTreeHasKeys(table, {"turnL", "turnR"}))
        return idle;

    // Master weight 9 runs from -1 (turning left) to 1 (turning right).
    movementFlags |= MOVEMENT_TURNING_IDLE;
    auto* blend = new CAnimNodeBlendDefinition();
    auto* turnLeft = new CAnimNodeAnimationDefinition(m_animationsPath + table.GetText("turnL"), m_skeleton, true);
    auto* turnRight = new CAnimNodeAnimationDefinition(m_animationsPath + table.GetText("turnR"), m_skeleton, true);
    idle->SetMasterWeightRemapped(NPC_TURN, -1.0f, 0.0f, 1.0f);
    turnLeft->SetMasterWeightRemapped(NPC_TURN, -2.0f, -1.0f, 0.0f);
    turnRight->SetMasterWeightRemapped(NPC_TURN, 0.0f, 1.0f, 2.0f);
    blend->AddChild(idle);
    blend->AddChild(turnLeft);
    blend->AddChild(turnRight);
    return blend;
}

CAnimNodeDefinition* CNPCBlendTreeControllerDefinition::ReadMovementNode(const CScriptObject& table,
                                                                         const String& stateName,
                                                                         CBlendTreeFSMDefinition* fsm, bool allowTurns,
                                                                         CBlendTreeFSMState::Handler* handler,
                                                                         CBlendTreeFSMDefinition*)
{
    unsigned movementFlags = 0;
    // Fills movementFlags as well as returning the node, so it has to run before the flags are
    // tested.
    CAnimNodeDefinition* node = ReadSidedMovement(table, s_cSideMovementConfig, movementFlags);
    // A table without any gait still gets its state, playing nothing.
    if (!node)
        node = new CAnimNodeBlendDefinition();

    // Stays 0 when turns are not allowed, which leaves out both the pose handler and every turn
    // state below.
    unsigned poseFlags = 0;
    if (allowTurns)
    {
        if (movementFlags & MOVEMENT_TURNING_IDLE)
            poseFlags |= POSE_TURN_ON_SPOT;
        if (NPCTreeHasKeys(table, {"turn90L", "turn90R"}))
            poseFlags |= POSE_TURN_90;
        if (NPCTreeHasKeys(table, {"turn180L", "turn180R"}))
            poseFlags |= POSE_TURN_180;
        if (NPCTreeHasBlendedTurn(table))
            poseFlags |= POSE_BLENDED_TURN;
        if (movementFlags & MOVEMENT_DIRECTIONAL)
            poseFlags |= POSE_DIRECTIONAL;
    }
    // A table with turning idle, the 90-degree pair and eight directions gives 1 + 2 + 16 = 19.
    // With no bits there is nothing to publish, and the handler is used as it came.
    if (poseFlags)
        handler = CBlendTreeFSMState::MultiHandler::CombineHandlers(new CPoseEventHandler(poseFlags), handler);
    // Must come before the turns are made: they ask the machine for its default state and link
    // their transitions to it.
    fsm->SetDefaultState(fsm->AddState(stateName, node, handler));

    // Applies to the strict and blended turns; the looping turns inside the idle are not scaled by
    // it.
    const float multiplier = table.IsNull("TurnSpeedMultiplier") ? 1.0f : table.GetFloat("TurnSpeedMultiplier");
    const auto turnFile = [&](const char* key) { return m_animationsPath + table.GetText(key); };
    if (poseFlags & POSE_TURN_90)
    {
        MakeStrictTurn(*this, fsm, turnFile("turn90L"), stateName + "_TurnL90", -90, multiplier);
        MakeStrictTurn(*this, fsm, turnFile("turn90R"), stateName + "_TurnR90", 90, multiplier);
    }
    if (poseFlags & POSE_TURN_180)
    {
        MakeStrictTurn(*this, fsm, turnFile("turn180L"), stateName + "_TurnL180", -180, multiplier);
        MakeStrictTurn(*this, fsm, turnFile("turn180R"), stateName + "_TurnR180", 180, multiplier);
    }
    if (poseFlags & POSE_BLENDED_TURN)
        MakeBlendedTurn(*this, fsm, table, multiplier);
    return node;
}

void CNPCBlendTreeControllerDefinition::MakeStrictTurn(CNPCBlendTreeControllerDefinition& definition,
                                                       CBlendTreeFSMDefinition* fsm, const String& file,
                                                       const String& stateName, int angle, float speedMultiplier)
{
    // Not looping, so that the animation can finish and trigger the way back to movement.
    auto* animation = new CAnimNodeAnimationDefinition(file, definition.m_skeleton, false);
    animation->m_speedScale = speedMultiplier;
    // A fresh id ties the finish event to this animation, so the end of another one does not leave
    // this turn.
    animation->m_nodeId = definition.m_nextNodeId++;
    const int movement = fsm->GetDefaultState();
    const int turn = fsm->AddState(stateName, animation, &s_cTurnAnimationHandler);
    // A left angle wraps when made unsigned: -90 becomes 4294967206. The sender of the event must
    // convert the signed angle the same way to match.
    fsm->AddTransition(movement, turn, CBlendTreeEvent(CBlendTreeEvent::TURN, uint32_t(angle)), TurnBlendTime, nullptr);
    fsm->AddTransition(turn, movement, CBlendTreeEvent(CBlendTreeEvent::ANIM_FINISHED, uint32_t(animation->m_nodeId)),
                       TurnBlendTime, nullptr);
}

void CNPCBlendTreeControllerDefinition::MakeBlendedTurn(CNPCBlendTreeControllerDefinition& definition,
                                                        CBlendTreeFSMDefinition* fsm, const CScriptObject& table,
                                                        float speedMultiplier)
{
    auto* blend = new CAnimNodeBlendDefinition();
    // Taken before the loop because the children copy it.
    blend->m_nodeId = definition.m_nextNodeId++;
    // Every child reports its end under the blend's id.
    for (const SNPCTreeBlendedTurnChild& entry : NPCTreeBlendedTurnChildren)
    {
        auto* child = new CAnimNodeAnimationDefinition(definition.m_animationsPath + table.GetText(entry.key),
                                                       definition.m_skeleton, false);
        child->m_speedScale = speedMultiplier;
        child->m_nodeId = blend->m_nodeId;
        child->SetMasterWeightRemapped(NPC_TURN, entry.start, entry.peak, entry.end);
        blend->AddChild(child);
    }
    const int movement = fsm->GetDefaultState();
    // Unlike the strict turns, whose names start with the movement state's, this state has one
    // fixed name.
    const int turn = fsm->AddState(NPCTreeBlendedTurnName, blend, &s_cTurnBlendedHandler);
    fsm->AddTransition(movement, turn, CBlendTreeEvent(CBlendTreeEvent::TURN, NPCTreeBlendedTurnName), TurnBlendTime,
                       nullptr);
    // As the children share the id, the first one to finish ends the whole turn.
    fsm->AddTransition(turn, movement, CBlendTreeEvent(CBlendTreeEvent::ANIM_FINISHED, uint32_t(blend->m_nodeId)),
                       TurnBlendTime, nullptr);
    // Lets the turn be broken off before any animation has finished.
    fsm->AddTransition(turn, movement, CBlendTreeEvent(CBlendTreeEvent::STOP, NPCTreeBlendedTurnName), TurnBlendTime,
                       nullptr);
}

// --- Handlers ---

void CNPCBlendTreeControllerDefinition::CPoseEventHandler::StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState&)
{
    NPCTreeSetPoseFlags(*fsm, m_poseFlags);
}

void CNPCBlendTreeControllerDefinition::CPoseEventHandler::StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState&)
{
    // With the flags at 0 the controller's Update no longer writes the turning property, so the
    // steering's on-the-spot turning is not fed in while a turn state is current.
    NPCTreeSetPoseFlags(*fsm, 0);
}

void CNPCBlendTreeControllerDefinition::TurnAnimationHandler::StateInit(CBlendTreeFSM* fsm,
                                                                        const CBlendTreeFSMState& state)
{
    // The speed is taken once, on entry; a later change of the controller's speed is not passed on
    // from here.
    if (CAnimNode* node = fsm->GetStateNode(state.GetIndex()))
        NPCTreeStartTurn(node, fsm->GetController()->GetSpeed());
    if (CMovementBehavior* behavior = NPCTreeBehavior(*fsm))
        behavior->AnimationControl(true, DynamicHandler::CONTROL_TURN);
}

void CNPCBlendTreeControllerDefinition::TurnAnimationHandler::StateExit(CBlendTreeFSM* fsm,
                                                                        const CBlendTreeFSMState& state)
{
    if (CAnimNode* node = fsm->GetStateNode(state.GetIndex()))
        node->SetSpeed(0.0f);
    // Pairs with the call in StateInit; without it the behaviour would stay under animation
    // control after the turn.
    if (CMovementBehavior* behavior = NPCTreeBehavior(*fsm))
        behavior->AnimationControl(false, 0);
}

void CNPCBlendTreeControllerDefinition::TurnBlendedHandler::StateInit(CBlendTreeFSM* fsm,
                                                                      const CBlendTreeFSMState& state)
{
    // The clips belong to the children, so each is started rather than the blend. Starting them
    // all at 0 with one speed lets them begin in step, whatever their weights.
    if (CAnimNode* node = fsm->GetStateNode(state.GetIndex()))
        for (int i = 0; i < node->GetChildrenCount(); ++i)
            if (CAnimNode* child = node->GetChildren(i))
                NPCTreeStartTurn(child, fsm->GetController()->GetSpeed());
    if (CMovementBehavior* behavior = NPCTreeBehavior(*fsm))
        behavior->AnimationControl(true, DynamicHandler::CONTROL_TURN);
}

void CNPCBlendTreeControllerDefinition::TurnBlendedHandler::StateExit(CBlendTreeFSM* fsm,
                                                                      const CBlendTreeFSMState& state)
{
    // Every child was started on entry, so every child is stopped, including those that had no
    // weight.
    if (CAnimNode* node = fsm->GetStateNode(state.GetIndex()))
        for (int i = 0; i < node->GetChildrenCount(); ++i)
            if (CAnimNode* child = node->GetChildren(i))
                child->SetSpeed(0.0f);
    if (CMovementBehavior* behavior = NPCTreeBehavior(*fsm))
        behavior->AnimationControl(false, 0);
}

// --- Controller ---

CNPCBlendTreeController::CNPCBlendTreeController(CMoveAgent& agent, const CNPCBlendTreeControllerDefinition& definition)
    : CCreatureBlendTreeController(agent, definition)
{
}

CNPCMoveBehavior* CNPCBlendTreeController::GetNPCBehavior() const
{
    // Null without an agent, without a behaviour, or with a behaviour of another type.
    return m_agent ? dynamic_cast<CNPCMoveBehavior*>(m_agent->GetBehavior()) : nullptr;
}

void CNPCBlendTreeController::Update()
{
    // Without an NPC behaviour both properties keep their last targets and only the creature's
    // update runs.
    if (const CNPCMoveBehavior* behavior = GetNPCBehavior())
    {
        const Vec3& movement = behavior->GetSteeringMovement();
        SetInputProperty(0, Vec2(movement.x, movement.y));
        if (m_poseFlags & CNPCBlendTreeControllerDefinition::POSE_TURN_ON_SPOT)
        {
            // Turning per 45 degrees still to turn, at most one either way.
            float turn = behavior->GetSteeringAgent().GetTurningState() / (std::numbers::pi_v<float> / 4.0f);
            // A turning state of pi/2 gives 2 and is cut to 1, while -pi/8 stays at -0.5. The cut
            // matters because the idle's turn clips peak at 1 either way and run out at 2, so a
            // larger value would fade the turn again.
            if (std::fabs(turn) > 1.0f)
                turn = turn > 0.0f ? 1.0f : -1.0f;
            SetInputProperty(1, turn);
        }
    }
    CCreatureBlendTreeController::Update();
}

float CNPCBlendTreeController::GetCurrentSpeed() const
{
    constexpr unsigned speed = CNPCBlendTreeControllerDefinition::MASTER_WEIGHT_SPEED;
    // The count is checked because the skeleton's current tree may have fewer weights than this
    // controller declares.
    if (!m_skeleton || speed >= m_skeleton->GetBlendTreeMasterWeightsCount())
        return 0.0f;
    return m_skeleton->GetBlendTreeMasterWeight(speed) / 10.0f;
}

void CNPCBlendTreeController::VelocityPropertyUpdater(CBlendTreeController& controller, const Vec2& value)
{
    const float length = std::sqrt(value.x * value.x + value.y * value.y);
    // A vector of (0.3, 0.4) has length 0.5 and gives weight 5, which GetCurrentSpeed divides back
    // to 0.5. The two factors of 10 must change together.
    controller.SetMasterWeight(CNPCBlendTreeControllerDefinition::MASTER_WEIGHT_SPEED, 10.0f * length);
    // Gets the vector as it is, not scaled to unit length.
    controller.SetDirectionMasterWeights(value);
}
