// The player's reader: the fixed layout of the header built in code, its
// states and transitions from the script table. Special tables are read in
// two passes (every state, then every state's transitions), and transitions
// are read only for the entries that became states, so no transition starts
// or ends at a state that does not exist. A part the table lacks leaves its
// state with an empty blend, which plays the reference pose, instead of no
// node.
#include "engine/blendtree/BlendTreePlayerDefinition.h"

#include "engine/animation/AnimNodeDefinition.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/blendtree/BlendTreeFSMHandlers.h"
#include "engine/blendtree/BlendTreeOverrideNodeEventHandler.h"
#include "engine/blendtree/BlendTreePlayerController.h"

#include <vector>

namespace
{
// Turns a player's script table into nested state machines whose selects and override nodes form
// one tree. Inner selects are built first and handed to outer states or override inputs, ending
// with the body select as root. While entries are read, the animation and signal overrides below
// turn extra table keys into handlers and signals that run when states change. Dependencies then
// tie each inner machine to the outer state or handler that keeps it active. The post-read step
// looks the main machines up by name, so it must follow the build.
constexpr float PlayerCrouchBlendTime = 0.175f;
constexpr float PlayerSpecialBlendTime = 0.25f;
constexpr float PlayerLeftHandBlendTime = 0.2f;
constexpr float PlayerPropertyRate = 2.0f;

// These names are shared keys: a machine is spawned and later looked up by the same name, and
// "Default" and "Crouch" are also the play events that switch the legs' pose.
const String PlayerDefaultName("Default");
const String PlayerCrouchName("Crouch");
const String PlayerLegsPoseName("LegsPose");
const String PlayerLegsAnimName("LegsAnim");
const String PlayerLeftHandName("LHand");
const String PlayerLeftHandOverrideName("LHandOverride");
const String PlayerTorsoName("Torso");
const String PlayerBodyName("Body");
// The same key is also written out as a literal where the weapon and body tables are read, so a
// rename has to cover those places too.
const String PlayerDefaultTransitionsName("DefaultTransitions");

// Which entries of a table of states the reader takes.
enum class EPlayerEntries
{
    // No filter by type: whatever ReadAnimation accepts becomes a state and also goes through the
    // transition pass.
    ALL,
    // Numbers, booleans and other values are ignored. A string can become a state, but only a
    // table goes on to the transition pass.
    TABLES_AND_STRINGS,
};

// An empty blend: the reference pose, where the table gives no node.
CAnimNodeDefinition* PlayerOrEmpty(CAnimNodeDefinition* node) { return node ? node : new CAnimNodeBlendDefinition(); }
} // namespace

// Opposite directions lie four apart: forward 0 and back 4, right 2 and left 6, forward-right 1
// and back-left 5, back-right 3 and forward-left 7.
const CBlendTreeControllerDefinition::CSideMovementConfig
    CPlayerBlendTreeControllerDefinition::s_cSideMovementConfig(MASTER_WEIGHT_SPEED, 0, 4, 2, 6, 1, 7, 3, 5);

namespace
{
// Every accepted entry a state of the machine, then, for the table entries
// that became states, their transitions with the default ones. The starting
// state of the machine also restarts on the play event of its own name when
// restartStarting is set.
void PlayerReadStates(CBlendTreeControllerDefinition& definition, const CScriptObject& states,
                      CBlendTreeFSMDefinition* fsm, EPlayerEntries entries, const CScriptObject& defaultTransitions,
                      bool skipDefaultTransitions, bool restartStarting)
{
    // Keeps the name and value of each accepted entry past the end of the iteration, in table
    // order, for the second pass.
    std::vector<std::pair<String, CScriptObject>> read;
    {
        CScriptObjectIteration it(states);
        while (it.Next())
        {
            const String name = it.m_key.GetText();
            // "DefaultTransitions" is itself a table, so the type filter below would let it
            // through to be read as an animation.
            if (skipDefaultTransitions && name == PlayerDefaultTransitionsName)
                continue;
            if (entries == EPlayerEntries::TABLES_AND_STRINGS && !it.m_value.IsTable() && !it.m_value.IsString())
                continue;
            // A negative result means no state was made; the entry is then left out of the second
            // pass as well.
            if (definition.ReadAnimation(name, it.m_value, fsm) >= 0)
                read.emplace_back(name, it.m_value);
        }
    }
    for (const auto& [name, value] : read)
    {
        if (entries == EPlayerEntries::TABLES_AND_STRINGS && !value.IsTable())
            continue;
        definition.ReadAnimationTransitions(name, value, fsm, PlayerSpecialBlendTime, false, defaultTransitions);
        if (!restartStarting)
            continue;
        // The test for a negative id matters because a machine may have -1 as its starting state,
        // as "Torso" does; an unknown name must not match that.
        const int state = fsm->GetStateId(name);
        // A transition to the current state runs only its signal: the restart
        // signal starts the animation again from its beginning.
        if (state >= 0 && state == fsm->GetStartingState())
            fsm->AddTransition(state, state, CBlendTreeEvent(CBlendTreeEvent::PLAY, name), 0.0f,
                               &CBlendTreeFSMState::s_cStateRestartSignal);
    }
}
} // namespace

// Builds from the leaves up, since a select must exist before a state or override can hold it, and
// both ends of a dependency must exist before it is added. Missing parts do not stop the build,
// and the result is true on every path.
bool CPlayerBlendTreeControllerDefinition::ReadDefinitionInternal(const CScriptObject& table,
                                                                  CDefinitionContext& context)
{
    const CScriptObject none;
    // Both values are defined before any state is read, because InternalReadAnimation resolves
    // "OverrideableAnimationSpeedBy" to a private value id during that reading.
    DefinePrivateValue(1024.0f, String("FireReload"));
    DefinePrivateValue(1024.0f, String("ClipReload"));

    m_weaponFovTrack = m_skeleton->GetFloatTrackIndex("Weapon2WorldFov");
    m_engineMovementTrack = m_skeleton->GetFloatTrackIndex("EngineMovement");
    m_mouseInputTrack = m_skeleton->GetFloatTrackIndex("MouseInput");
    m_headToSpineTrack = m_skeleton->GetFloatTrackIndex("Head2Spine");

    // Legs: the standing and crouching movement, then the legs' specials.
    const CScriptObject legs = table.GetSubElement("LegsAnimations");
    // Each machine in this method is paired with a select node: the machine takes states and
    // transitions, while the select is what gets placed in the tree.
    auto* legsPoseSelect = new CAnimNodeSelectDefinition();
    CBlendTreeFSMDefinition* legsPose = SpawnFSM(PlayerLegsPoseName, legsPoseSelect, 0, false);
    CAnimNodeDefinition* standing =
        ReadSidedMovement(legs.GetSubElement("Default"), s_cSideMovementConfig, m_standingMovementFlags);
    CAnimNodeDefinition* crouching =
        ReadSidedMovement(legs.GetSubElement("Crouch"), s_cSideMovementConfig, m_crouchingMovementFlags);
    const int standState = legsPose->AddState(PlayerDefaultName, PlayerOrEmpty(standing), nullptr);
    const int crouchState = legsPose->AddState(PlayerCrouchName, PlayerOrEmpty(crouching), nullptr);
    // Standing reacts only to playing "Crouch" and crouching only to playing "Default", so
    // repeating the event of the current pose matches neither transition.
    legsPose->AddTransition(standState, crouchState, CBlendTreeEvent(CBlendTreeEvent::PLAY, PlayerCrouchName),
                            PlayerCrouchBlendTime, nullptr);
    legsPose->AddTransition(crouchState, standState, CBlendTreeEvent(CBlendTreeEvent::PLAY, PlayerDefaultName),
                            PlayerCrouchBlendTime, nullptr);
    m_crouchStateId = crouchState;

    auto* legsAnimSelect = new CAnimNodeSelectDefinition();
    CBlendTreeFSMDefinition* legsAnim = SpawnFSM(PlayerLegsAnimName, legsAnimSelect, 0, false);
    // The whole pose machine is the "Default" state here, so a leg special replaces the movement,
    // and returning to "Default" shows the pose that machine is in.
    legsAnim->AddState(PlayerDefaultName, legsPoseSelect, nullptr);
    PlayerReadStates(*this, legs.GetSubElement("Special"), legsAnim, EPlayerEntries::ALL, none, false, false);

    // Node B: the left hand over the torso from the left shoulder down, off
    // until "LHandOverride" turns it on.
    auto* leftHandOverride = new CAnimNodeOverrideDefinition(m_skeleton);
    leftHandOverride->OverrideBoneHierarchy(m_skeleton, String("LeftShoulder"), 1.0f);
    leftHandOverride->SetBalance(0.0f);
    // Takes the counter's current value and advances it, so the next node numbered from it gets a
    // different id.
    leftHandOverride->m_nodeId = m_nextNodeId++;
    // Playing "LHand" fades the override in and stopping "LHand" fades it out, over 0.2 s. The
    // events carry the hand machine's name, while the handler has its own name.
    auto* leftHandHandler = new COverrideNodeEventHandlerDefinition(
        leftHandOverride, CBlendTreeEvent(CBlendTreeEvent::PLAY, PlayerLeftHandName),
        CBlendTreeEvent(CBlendTreeEvent::STOP, PlayerLeftHandName), PlayerLeftHandBlendTime, PlayerLeftHandOverrideName,
        false, false);
    AddCustomEventHandler(leftHandHandler);

    const CScriptObject leftHand = table.GetSubElement("LeftHand");
    auto* leftHandSelect = new CAnimNodeSelectDefinition();
    CBlendTreeFSMDefinition* hand = SpawnFSM(PlayerLeftHandName, leftHandSelect, 0, false);
    // The hand machine hangs on the handler rather than on a state of another machine, hence -1 in
    // place of a state id.
    context.AddDependency(leftHandHandler, hand, -1);
    const char* leftHandDefault = leftHand.GetString("Default");
    hand->AddState(PlayerDefaultName,
                   PlayerOrEmpty(leftHandDefault ? new CAnimNodeAnimationDefinition(m_animationsPath + leftHandDefault,
                                                                                    m_skeleton, true)
                                                 : nullptr),
                   nullptr);
    PlayerReadStates(*this, leftHand.GetSubElement("Special"), hand, EPlayerEntries::ALL, none, false, false);
    if (const char* onEnable = leftHand.GetString("SignalOnEnable"))
        leftHandHandler->AddSignalOn(new SignalEvent(String(onEnable)));
    if (const char* onDisable = leftHand.GetString("SignalOnDisable"))
        leftHandHandler->AddSignalOff(new SignalEvent(String(onDisable)));

    // Torso: one state per weapon, each holding the weapon's own machine.
    // Without a default state either, activation enters no weapon: nothing
    // plays on the torso until the controller chooses one.
    auto* torsoSelect = new CAnimNodeSelectDefinition();
    CBlendTreeFSMDefinition* torso = SpawnFSM(PlayerTorsoName, torsoSelect, -1, false);
    torso->SetStartingState(-1);
    {
        CScriptObjectIteration it(table.GetSubElement("Weapons"));
        while (it.Next())
        {
            // One name serves as table key, machine name and "Torso" state name.
            // WeaponStateHandler finds the machine through the state's name, so the two must stay
            // equal.
            const String weaponName = it.m_key.GetText();
            const CScriptObject& weapon = it.m_value;
            auto* weaponSelect = new CAnimNodeSelectDefinition();
            CBlendTreeFSMDefinition* machine = SpawnFSM(weaponName, weaponSelect, 0, false);
            const CScriptObject defaultTransitions = weapon.GetSubElement("DefaultTransitions");
            const CScriptObject weaponDefault = weapon.GetSubElement("Default");
            // The "Animation" key is tested first, so a "Default" table without it adds no state,
            // and its transitions are skipped further down.
            const bool hasDefault =
                weaponDefault.Exist("Animation") && ReadAnimation(PlayerDefaultName, weaponDefault, machine) >= 0;
            // Only entries of "Special" can receive the restart transition here; the "Default"
            // read above is not part of that pass.
            PlayerReadStates(*this, weapon.GetSubElement("Special"), machine, EPlayerEntries::TABLES_AND_STRINGS,
                             defaultTransitions, false, true);
            // Done after the specials, so that transitions out of "Default" can name them as
            // targets. The weapon's default transitions are not applied to it; an empty table is
            // passed instead.
            if (hasDefault)
                ReadAnimationTransitions(PlayerDefaultName, weaponDefault, machine, PlayerSpecialBlendTime, false,
                                         none);
            // One handler instance serves all weapons; this works because it has no fields and
            // finds the weapon from the state it is given.
            const int state = torso->AddState(weaponName, weaponSelect, &s_cWeaponStateHandler);
            context.AddDependency(torso, machine, state);
        }
    }

    // The inputs are set here because the torso select did not exist when the override was made.
    leftHandOverride->SetInput(torsoSelect);
    leftHandOverride->SetOverride(leftHandSelect);

    // Node A: the upper body over the legs from "Spine1" down.
    auto* upperBodyOverride = new CAnimNodeOverrideDefinition(m_skeleton, legsAnimSelect, leftHandOverride);
    upperBodyOverride->OverrideBoneHierarchy(m_skeleton, String("Spine1"), 1.0f);

    auto* bodySelect = new CAnimNodeSelectDefinition();
    // The only machine spawned with true as its last argument; the others become active through
    // the dependencies added below.
    CBlendTreeFSMDefinition* body = SpawnFSM(PlayerBodyName, bodySelect, 0, true);
    const int bodyDefault = body->AddState(PlayerDefaultName, upperBodyOverride, nullptr);
    const CScriptObject bodyAnimations = table.GetSubElement("BodyAnimations");
    // The body's default transitions sit in the same table as its animations, so they are passed
    // separately and skipped as an entry. These animations are siblings of "Default" and so
    // replace legs, torso and left hand together.
    PlayerReadStates(*this, bodyAnimations, body, EPlayerEntries::TABLES_AND_STRINGS,
                     bodyAnimations.GetSubElement("DefaultTransitions"), true, false);

    // Leaving the body's "Default" state also reaches the machines further in: a weapon's machine
    // follows "Torso", and "LHand" follows the override handler, which is why neither is listed
    // here.
    context.AddDependency(body, torso, bodyDefault);
    context.AddDependency(body, leftHandHandler, bodyDefault);
    context.AddDependency(body, legsPose, bodyDefault);
    context.AddDependency(body, legsAnim, bodyDefault);
    m_rootNode = bodySelect;

    // The order of these three entries gives the properties their indexes, 0 to 2, so inserting
    // one earlier would renumber those after it.
    m_inputPropertyDefs.PushBack(
        CInputPropertyDef(PlayerPropertyRate, &CPlayerBlendTreeController::VelocityPropertyUpdater));
    m_inputPropertyDefs.PushBack(CInputPropertyDef(CInputPropertyDef::SCALAR, PlayerPropertyRate,
                                                   &CBlendTreeController::BasicPropertyUpdater<MASTER_WEIGHT_TURN>));
    m_inputPropertyDefs.PushBack(
        CInputPropertyDef(CInputPropertyDef::SCALAR, PlayerPropertyRate,
                          &CBlendTreeController::BasicPropertyUpdater<MASTER_WEIGHT_YAW_INERTIA>));

    // The slot belongs to the body machine, so playing it leaves "Default" and takes the whole
    // body, as the body animations do.
    SpawnCustomAnimationSlot(body, m_customSlotStates);
    return true;
}

// Until this runs the four ids are -1. The machines are spawned whatever the table holds, so the
// names exist even for an empty table.
bool CPlayerBlendTreeControllerDefinition::PostReadInternal(const CScriptObject&)
{
    m_torsoFSMId = GetFSMId(PlayerTorsoName);
    m_legsPoseFSMId = GetFSMId(PlayerLegsPoseName);
    m_legsAnimFSMId = GetFSMId(PlayerLegsAnimName);
    m_bodyFSMId = GetFSMId(PlayerBodyName);
    return true;
}

// Returns null when neither key gives a name, one signal for one key, and a combined signal for
// both, with the primary weapon's first.
CBlendTreeFSMState::Signal* CPlayerBlendTreeControllerDefinition::InternalReadSignals(const CScriptObject& table,
                                                                                      CAnimNodeDefinition*)
{
    CBlendTreeFSMState::Signal* signal = nullptr;
    if (const char* primary = table.GetString("SynchronizeWithWeapon"))
        signal = new WeaponAnimationSignal(String(primary), false);
    if (const char* secondary = table.GetString("SynchronizeWithSecondaryWeapon"))
        signal =
            CBlendTreeFSMState::MultiSignal::CombineSignals(signal, new WeaponAnimationSignal(String(secondary), true));
    return signal;
}

void CPlayerBlendTreeControllerDefinition::InternalReadAnimation(const CScriptObject& table,
                                                                 CBlendTreeFSMState::Handler*& handler)
{
    // Each key adds to the handler passed in rather than replacing it, so one state can carry
    // several behaviours.
    if (table.GetBool("DisableFire"))
        handler = CBlendTreeFSMState::MultiHandler::CombineHandlers(handler, &s_cDisableFireHandler);

    // Either key is enough. With only the speed key the weapon name stays empty and the handler
    // just sets the speed; with only the weapon key the id is -1 and the speed is 1.
    if (table.Exist("OverrideableAnimationSpeedBy") || table.Exist("SynchronizeWithWeapon"))
    {
        const char* primary = table.GetString("SynchronizeWithWeapon");
        const String weaponAnimation(primary ? primary : "");
        const char* speedBy = table.GetString("OverrideableAnimationSpeedBy");
        const int privateValue = speedBy ? GetPrivateValueId(String(speedBy)) : -1;
        // The speed is the animation's duration divided by the private value: a 2 s animation with
        // the value at 4 plays at 0.5, and the weapon's animation gets the same speed.
        handler = CBlendTreeFSMState::MultiHandler::CombineHandlers(handler,
                                                                    new Handler(privateValue, weaponAnimation, false));
        if (table.Exist("SynchronizeWithSecondaryWeapon"))
        {
            const char* secondary = table.GetString("SynchronizeWithSecondaryWeapon");
            // A secondary entry that gives no string falls back to the primary weapon's animation
            // name.
            handler = CBlendTreeFSMState::MultiHandler::CombineHandlers(
                handler, new Handler(privateValue, secondary ? String(secondary) : weaponAnimation, true));
        }
    }

    if (table.GetBool("Dynamic"))
        handler = CBlendTreeFSMState::MultiHandler::CombineHandlers(handler, &GetDynamicHandler());
}

CAnimNodeDefinition* CPlayerBlendTreeControllerDefinition::ReadIdleAnimation(const CScriptObject& table, unsigned&)
{
    const char* idle = table.GetString("idle");
    const String idleName = m_animationsPath + (idle ? idle : "");
    const char* left = table.GetString("idle_rotate_l");
    const char* right = table.GetString("idle_rotate_r");
    // Both turn keys are needed; with just one, the idle plays alone and master weight 9 has no
    // effect on it.
    if (!table.Exist("idle_rotate_l") || !table.Exist("idle_rotate_r"))
        return new CAnimNodeAnimationDefinition(idleName, m_skeleton, true);

    // Master weight 9 runs from -1 (turning left) to 1 (turning right).
    auto* blend = new CAnimNodeBlendDefinition();
    auto* still = new CAnimNodeAnimationDefinition(idleName, m_skeleton, true);
    auto* turnLeft = new CAnimNodeAnimationDefinition(m_animationsPath + (left ? left : ""), m_skeleton, true);
    auto* turnRight = new CAnimNodeAnimationDefinition(m_animationsPath + (right ? right : ""), m_skeleton, true);
    // Neighbouring ranges overlap by one, and each middle value is where the next range ends. At
    // 0.5 the weight lies within the ranges of still (-1 to 1) and right (0 to 2), but outside
    // left (-2 to 0).
    still->SetMasterWeightRemapped(MASTER_WEIGHT_TURN, -1.0f, 0.0f, 1.0f);
    turnLeft->SetMasterWeightRemapped(MASTER_WEIGHT_TURN, -2.0f, -1.0f, 0.0f);
    turnRight->SetMasterWeightRemapped(MASTER_WEIGHT_TURN, 0.0f, 1.0f, 2.0f);
    blend->AddChild(still);
    blend->AddChild(turnLeft);
    blend->AddChild(turnRight);
    return blend;
}

CBlendTreeFSMState::Handler* CPlayerBlendTreeControllerDefinition::GetCustomAnimationSlotHandler()
{
    // Returns the shared instance, which lives as long as the process, so the receiver must not
    // delete it.
    return &GetAnimationSlotHandler();
}
