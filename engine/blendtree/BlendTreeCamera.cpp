// The camera blend tree. Between updates a controller holds what was asked
// since the last one: m_shakeStrength and m_roll are consumed by Update, and
// m_shaking / m_rolling say whether the layer's override is at, or on its way
// to, balance 1. The shake select's current child is m_shakeType whenever
// the tree is spawned.
#include "engine/blendtree/BlendTreeCamera.h"

#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimNodeDefinition.h"
#include "engine/console/CVar.h"
#include "engine/input/GamepadInput.h"
#include "engine/movement/MoveAgent.h"
#include "engine/render/SceneParams.h"
#include "engine/world/Entity.h"

#include <algorithm>
#include <cmath>

// The two variables scale the glow of shake type 0 in UpdateShake and are read there at every
// call, so a changed value shows with the next shaking update.
extern CVar VExplosionsGlowStrengthMod;  // "g_explosions_glow_strength_mod"
extern CVar VExplosionsGlowThresholdMod; // "g_explosions_glow_threshold_mod"

namespace
{
// Each of these keys is tested before the first node is made, so a table that lacks one fails the
// read with nothing allocated.
const char* const CameraKeys[] = {"IdleAnimation",   "ShakeBone",      "RollBone",          "MovementBone",
                                  "ShakeAnimations", "RollAnimations", "MovementAnimations"};
const String CameraMovementName("Movement");
const String CameraRollName("Roll");
const String CameraDefaultStateName("Default");

constexpr float CameraShakeFadeIn = 1.0f;       // seconds to balance 1
constexpr float CameraShakeFadeOut = 0.2f;      // seconds back to 0: rate 5
constexpr float CameraShakeTypeBlend = 0.15f;   // a new type's cross-fade while shaking
constexpr float CameraMovementBlend = 0.25f;    // the movement states' transitions
constexpr float CameraRollBlend = 0.0f;         // the roll states' transitions
constexpr float CameraGlowStrengthScale = 4.0f; // tint offset per unit of shake

// Every entry a state, then, once every state exists, every entry's
// transitions.
void ReadCameraStates(CBlendTreeControllerDefinition& definition, const CScriptObject& states,
                      CBlendTreeFSMDefinition* fsm, float blendTime)
{
    {
        // Two passes, because an entry's transitions may lead to a state that stands later in the
        // table; in a single pass that state would not exist yet.
        CScriptObjectIteration it(states);
        while (it.Next())
            definition.ReadAnimation(it.m_key.GetText(), it.m_value, fsm);
    }
    CScriptObjectIteration it(states);
    while (it.Next())
        definition.ReadAnimationTransitions(it.m_key.GetText(), it.m_value, fsm, blendTime, false, CScriptObject());
}

// Finds a controller's own copy of a definition's node by the node id. Null comes back for a
// missing definition, an id that was never assigned (below 0), an id past the spawned nodes or a
// node of another type, so callers test the pointer before use.
template <class TNode>
TNode* SpawnedCameraNode(const CAnimNodeDefinition::CSpawnContext& context, const CAnimNodeDefinition* definition)
{
    if (!definition || definition->m_nodeId < 0 || uint32_t(definition->m_nodeId) >= context.m_nodes.Count())
        return nullptr;
    return dynamic_cast<TNode*>(context.m_nodes[uint32_t(definition->m_nodeId)]);
}
} // namespace

// --- CCameraBlendTreeControllerDefinition ---

bool CCameraBlendTreeControllerDefinition::ReadDefinitionInternal(const CScriptObject& table, CDefinitionContext&)
{
    for (const char* key : CameraKeys)
        if (table.IsNull(key))
            return false;

    CAnimAnimatedSkeleton* skeleton = GetSkeleton();
    // The path and the file name are joined as they stand, with no separator put between them; the
    // shake animations below are joined the same way.
    const String idle = m_animationsPath + table.GetText("IdleAnimation");
    auto* shakeOverride = new CAnimNodeOverrideDefinition(skeleton);                  // O1
    auto* rollOverride = new CAnimNodeOverrideDefinition(skeleton);                   // O2
    auto* movementOverride = new CAnimNodeOverrideDefinition(skeleton);               // O3
    // The same idle file gets four separate nodes because each place in the tree needs its own
    // speed and master weight.
    auto* idleUnderRoll = new CAnimNodeAnimationDefinition(idle, skeleton, true);     // A1
    auto* idleUnderShake = new CAnimNodeAnimationDefinition(idle, skeleton, true);    // A2
    auto* idleRollState = new CAnimNodeAnimationDefinition(idle, skeleton, true);     // A3
    auto* idleMovementState = new CAnimNodeAnimationDefinition(idle, skeleton, true); // A4
    auto* shakeBlend = new CAnimNodeBlendDefinition();                                // B1
    auto* shakeSelect = new CAnimNodeSelectDefinition();                              // S1
    auto* rollSelect = new CAnimNodeSelectDefinition();                               // S2
    auto* movementSelect = new CAnimNodeSelectDefinition();                           // S3

    // Shake layer: the still pose fades as the shake grows.
    shakeOverride->OverrideBone(skeleton, table.GetText("ShakeBone"), 1.0f);
    shakeOverride->SetOverride(shakeBlend);
    shakeOverride->SetInput(movementOverride);
    // At balance 0 the layer has no effect until SetCameraShake raises it; the roll layer waits
    // for SetRoll in the same way.
    shakeOverride->SetBalance(0.0f);
    shakeBlend->AddChild(idleUnderShake);
    shakeBlend->AddChild(shakeSelect);
    idleUnderShake->m_initialSpeed = 0.0f;
    // With a shake strength of 0.25 the still pose weighs 0.75 and the shake select 0.25; at
    // strength 1 the still pose is gone.
    idleUnderShake->SetMasterWeightRemapped(MASTER_WEIGHT_SHAKE, -1.0f, 0.0f, 1.0f);
    shakeSelect->SetMasterWeight(MASTER_WEIGHT_SHAKE);

    // Roll layer: likewise by the roll.
    rollOverride->OverrideBone(skeleton, table.GetText("RollBone"), 1.0f);
    rollOverride->SetOverride(rollSelect);
    rollOverride->SetInput(idleUnderRoll);
    rollOverride->SetBalance(0.0f);
    idleRollState->m_initialSpeed = 0.0f;
    idleRollState->SetMasterWeightRemapped(MASTER_WEIGHT_ROLL, -1.0f, 0.0f, 1.0f);
    rollSelect->SetMasterWeight(MASTER_WEIGHT_ROLL);
    idleUnderRoll->m_initialSpeed = 0.0f;

    // Movement layer, always fully on its bone.
    movementOverride->OverrideBone(skeleton, table.GetText("MovementBone"), 1.0f);
    movementOverride->SetInput(rollOverride);
    movementOverride->SetOverride(movementSelect);

    // The shake type is an entry's position in iteration order.
    {
        CScriptObjectIteration it(table.GetSubElement("ShakeAnimations"));
        while (it.Next())
        {
            shakeSelect->AddChild(
                new CAnimNodeAnimationDefinition(m_animationsPath + it.m_value.GetText(), skeleton, true));
            // Counted together with the children, so a type below the count is a valid child index
            // of the select; SetShakeType relies on this.
            ++m_shakeAnimationCount;
        }
    }

    CBlendTreeFSMDefinition* movement = SpawnFSM(CameraMovementName, movementSelect, 0, true);
    // The default state goes in before the table is read, so it already exists when the entries'
    // transitions are read in the second pass.
    movement->AddState(CameraDefaultStateName, idleMovementState, nullptr);
    ReadCameraStates(*this, table.GetSubElement("MovementAnimations"), movement, CameraMovementBlend);

    CBlendTreeFSMDefinition* roll = SpawnFSM(CameraRollName, rollSelect, 0, true);
    roll->AddState(CameraDefaultStateName, idleRollState, nullptr);
    ReadCameraStates(*this, table.GetSubElement("RollAnimations"), roll, CameraRollBlend);

    m_shakeSelect = shakeSelect;
    m_shakeOverride = shakeOverride;
    m_rollOverride = rollOverride;
    // The three nodes a controller looks up later take their ids here from the tree's running
    // counter. Without an id SpawnedCameraNode would return null and the layer's balance would
    // never move.
    shakeSelect->m_nodeId = m_nextNodeId++;
    shakeOverride->m_nodeId = m_nextNodeId++;
    rollOverride->m_nodeId = m_nextNodeId++;
    m_rootNode = shakeOverride;
    return true;
}

bool CCameraBlendTreeControllerDefinition::PostReadInternal(const CScriptObject&)
{
    // A machine's id follows the order of the machines' names, so it is asked for only when both
    // machines are in.
    m_movementFSMId = GetFSMId(CameraMovementName);
    return true;
}

// --- CCameraBlendTreeController ---

CCameraBlendTreeController::CCameraBlendTreeController(CMoveAgent& agent,
                                                       const CCameraBlendTreeControllerDefinition& definition)
    : CBlendTreeController(agent, definition)
{
    GCameraBlendTree = this;
}

CCameraBlendTreeController::~CCameraBlendTreeController()
{
    GCameraBlendTree = nullptr;
    // Vibration and glow live in globals that outlast the controller. A shake still running at
    // destruction would otherwise leave them on, since no later Update comes to clear them.
    GGamepadInput.SetVibrationFactor(eVibrationCameraShake, Vec2(0.0f, 0.0f), 0.0f);
    GSceneParams.m_glowThresholdOffset = 0.0f;
    GSceneParams.m_glowTintOffset = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
}

const CCameraBlendTreeControllerDefinition& CCameraBlendTreeController::CameraDefinition() const
{
    // The cast holds because the constructor accepts a camera definition only.
    return static_cast<const CCameraBlendTreeControllerDefinition&>(*m_definition);
}

// Runs inside the base Initialize after the tree has been spawned, as the lookup needs the spawned
// nodes in the context.
void CCameraBlendTreeController::ReadIdentyficableNodes(CBlendTreeControllerDefinition::CSpawnContext context)
{
    const CCameraBlendTreeControllerDefinition& definition = CameraDefinition();
    m_shakeSelectNode = SpawnedCameraNode<CAnimNodeSelect>(context, definition.GetShakeSelect());
    m_shakeOverrideNode = SpawnedCameraNode<CAnimNodeOverride>(context, definition.GetShakeOverride());
    m_rollOverrideNode = SpawnedCameraNode<CAnimNodeOverride>(context, definition.GetRollOverride());
}

bool CCameraBlendTreeController::NoticeShake(float strength, float radius, const Vec3& source, unsigned type)
{
    // Distance can only weaken a shake, so a request whose full strength is already too small
    // needs no measuring.
    if (type == m_shakeType && strength <= m_shakeStrength)
        return false;
    // Felt where the camera is; a camera agent without an entity is nowhere.
    const CEntity* entity = m_agent->GetEntity();
    if (!entity)
        return false;
    // Squares are compared to spare distant shakes the root. A camera exactly on the radius feels
    // nothing, and a radius of 0 ends here too, so the division below never has a zero divisor.
    const float distanceSq = (entity->GetWorldPosition() - source).LengthSq();
    if (radius * radius <= distanceSq)
        return false;
    // For strength 2, radius 10 and a distance of 4 this asks for (1 - 0.4) * 2 = 1.2.
    return SetCameraShake((1.0f - std::sqrt(distanceSq) / radius) * strength, type);
}

bool CCameraBlendTreeController::SetCameraShake(float strength, unsigned type)
{
    if (type == m_shakeType)
    {
        // Update resets the strength to 0, so a shake that is asked for again every frame passes
        // here each time. Between two updates the strongest request of one type wins; strengths
        // are not added up.
        if (strength <= m_shakeStrength)
            return false;
    }
    else
        SetShakeType(type);
    // The fade-in starts only once per shake. Later requests change the strength but leave the
    // balance on its way, so steady requests don't restart the fade.
    if (!m_shaking)
    {
        if (m_shakeOverrideNode)
            m_shakeOverrideNode->SetBalance(1.0f, CameraShakeFadeIn);
        m_shaking = true;
    }
    m_shakeStrength = strength;
    return true;
}

void CCameraBlendTreeController::SetShakeType(unsigned type)
{
    // Leaving before the assignment keeps m_shakeType on the child that is really selected.
    if (type >= CameraDefinition().GetShakeAnimationCount())
        return;
    if (m_shakeSelectNode)
        m_shakeSelectNode->Switch(type, m_shaking ? CameraShakeTypeBlend : 0.0f);
    m_shakeType = type;
}

void CCameraBlendTreeController::SetRoll(float value)
{
    // The override jumps to full balance at once, and the roll's size acts through the master
    // weight alone. Unlike a shake, the last call before an update wins: -0.3 gives 0.3, then 1.7
    // gives 1.
    if (!m_rolling)
    {
        if (m_rollOverrideNode)
            m_rollOverrideNode->SetBalance(1.0f, 0.0f);
        m_rolling = true;
    }
    m_roll = std::min(std::fabs(value), 1.0f);
}

void CCameraBlendTreeController::Update()
{
    // The base goes first, so a shake or roll requested by a timed event it runs is handed on in
    // this same update.
    CBlendTreeController::Update();

    if (m_shakeStrength > 0.0f)
    {
        UpdateShake(m_shakeStrength);
        m_shakeStrength = 0.0f;
    }
    else if (m_shaking)
    {
        // Passing on the empty strength clears the master weight, the vibration and the glow at
        // once; only the layer's balance takes the fade-out time.
        UpdateShake(m_shakeStrength);
        if (m_shakeOverrideNode)
            m_shakeOverrideNode->SetBalance(0.0f, CameraShakeFadeOut);
        m_shaking = false;
    }

    // SetRoll(0) marks the layer as rolling but leaves nothing here, so the next update takes the
    // other branch and ends the roll.
    if (m_roll > 0.0f)
    {
        UpdateRoll(m_roll);
        m_roll = 0.0f;
    }
    else if (m_rolling)
    {
        UpdateRoll(m_roll);
        if (m_rollOverrideNode)
            m_rollOverrideNode->SetBalance(0.0f, 0.0f);
        m_rolling = false;
    }
}

void CCameraBlendTreeController::UpdateShake(float strength)
{
    // The master weight and the vibration get the strength uncapped; only the glow below is
    // limited to 1.
    SetMasterWeight(CCameraBlendTreeControllerDefinition::MASTER_WEIGHT_SHAKE, strength);
    GGamepadInput.SetVibrationFactor(eVibrationCameraShake, Vec2(strength, strength), 0.0f);
    // Cleared on every call, so that a switch from type 0 to another type in the middle of a shake
    // does not leave the glow standing.
    if (m_shakeType != 0)
    {
        GSceneParams.m_glowThresholdOffset = 0.0f;
        GSceneParams.m_glowTintOffset = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    // Only the explosion shake glows.
    const float m = std::min(strength, 1.0f);
    GSceneParams.m_glowThresholdOffset =
        GSceneParams.m_glowThresholdModMultiplier * VExplosionsGlowThresholdMod.GetFloat() * m;
    // With all multipliers and variables at 1, a strength of 0.5 gives a tint offset of 2 and a
    // threshold offset of 0.5; strengths above 1 stay at 4 and 1.
    const float tint =
        GSceneParams.m_glowStrengthModMultiplier * CameraGlowStrengthScale * m * VExplosionsGlowStrengthMod.GetFloat();
    GSceneParams.m_glowTintOffset = Vec4(tint, tint, tint, tint);
}

void CCameraBlendTreeController::UpdateRoll(float roll)
{
    SetMasterWeight(CCameraBlendTreeControllerDefinition::MASTER_WEIGHT_ROLL, roll);
}
