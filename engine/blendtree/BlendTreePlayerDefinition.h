#pragma once
// The player's blend-tree definition. Its tree is fixed in code; the script
// table fills only the states, animations and transitions:
//
//   "Body" (root select, active at start): "Default" = A, then the body
//          animations and the custom animation slot
//   A  override from "Spine1", weight 1
//        input    "LegsAnim": "Default" = "LegsPose", then the legs' specials
//                   "LegsPose": "Default" (standing sided movement) and
//                               "Crouch" (crouching), 0.175 s apart
//        override B override from "LeftShoulder", weight 1, off at start,
//                   switched by the custom handler "LHandOverride"
//                     input    "Torso": one state per weapon, none at start;
//                                each holds the weapon's own machine
//                     override "LHand": "Default" and the left hand's specials
//
// "Torso", "LHandOverride", "LegsPose" and "LegsAnim" are active while
// "Body" is in "Default"; a weapon's machine while "Torso" is in its state;
// "LHand" while "LHandOverride" is active.
//
// Master weights (the controller declares 13): 0-7 the directions clockwise
// from forward, 8 movement speed, 9 turning on the spot, 10 yaw inertia, 11
// and 12 set by scripts. Input properties: 0 the movement vector (the
// controller's velocity updater), 1 turning (master weight 9), 2 yaw inertia
// (master weight 10). Private values "FireReload" and "ClipReload" start at
// 1024.
//
// Animation tables may add "DisableFire", "OverrideableAnimationSpeedBy",
// "SynchronizeWithWeapon", "SynchronizeWithSecondaryWeapon" and "Dynamic";
// the legs' movement tables may add "idle_rotate_l" and "idle_rotate_r".
//
// Failure: missing keys read as empty tables, so parts of the tree may be
// left without states; the reading itself never fails. A skeleton without
// one of the four float tracks keeps -1 for it (the controller reads 0).
//
// Threads: built once by the factory, then only read. The shared handlers
// live for the whole process.

#include "core/base/String.h"
#include "engine/blendtree/BlendTreeControllerDefinition.h"
#include "engine/blendtree/BlendTreeCustomEventHandlerDefinition.h"
#include "engine/blendtree/BlendTreeFSM.h"

#include <cstdint>

class CPlayerBlendTreeControllerDefinition : public CBlendTreeControllerDefinition
{
public:
    // The master weights of the player's tree that code names.
    enum EMasterWeights : unsigned
    {
        MASTER_WEIGHT_SPEED = 8,
        MASTER_WEIGHT_TURN = 9,
        MASTER_WEIGHT_YAW_INERTIA = 10,
        MASTER_WEIGHT_COUNT = 13,
    };

    // Restarts the current animation of the weapon's own machine (the one
    // named as the "Torso" state) on entering the weapon's state.
    class WeaponStateHandler : public CBlendTreeFSMState::GlobalHandler
    {
    public:
        void StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
    };

    // Firing is off while the state is current: "qm_User" of the script
    // world object hears SetFireDisablingFlag(true, 1) and (false, 1).
    class CDistableFireHandler : public CBlendTreeFSMState::GlobalHandler
    {
    public:
        void StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
        void StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
    };

    // On entering: plays the state's animation so that it lasts as many
    // seconds as the private value holds (none: -1), and plays the named
    // animation, at that speed, on the primary or secondary weapon's tree.
    class Handler : public CBlendTreeFSMState::Handler
    {
    public:
        Handler(int privateValueId, const String& weaponAnimation, bool secondary)
            : m_privateValueId(privateValueId)
            , m_weaponAnimation(weaponAnimation)
            , m_secondary(secondary)
        {
        }
        void StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;

        int m_privateValueId;
        String m_weaponAnimation; // empty: none
        bool m_secondary;
    };

    // The animation moves the character while the state is current: the
    // behaviour is under animation control (pinned) and the state's node is
    // the controller's motion node.
    class DynamicHandler : public CBlendTreeFSMState::GlobalHandler
    {
    public:
        void StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
        void StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
    };

    // The custom slot's own part: as DynamicHandler.
    class AnimationSlotHandler : public DynamicHandler
    {
    };

    // After a transition: the weapon's tree plays the named animation.
    class WeaponAnimationSignal : public CBlendTreeFSMState::Signal
    {
    public:
        WeaponAnimationSignal(const String& animation, bool secondary)
            : m_animation(animation)
            , m_secondary(secondary)
        {
        }
        void DoSignal(CBlendTreeFSM* fsm) override;

        String m_animation;
        bool m_secondary;
    };

    // A custom handler's signal: AgentEvent(agent id, GAMEPLAY, name).
    class SignalEvent : public CBlendTreeCustomEventHandlerDefinition::Signal
    {
    public:
        explicit SignalEvent(const String& name)
            : m_name(name)
        {
        }
        void DoSignal(CBlendTreeCustomEventHandler* handler) override;

        String m_name;
    };

    // The player's master weights, speed 8 and the directions clockwise
    // from forward: forward 0, back 4, right 2, left 6, forward-right 1,
    // forward-left 7, back-right 3, back-left 5.
    static const CSideMovementConfig s_cSideMovementConfig;
    static WeaponStateHandler s_cWeaponStateHandler;
    static CDistableFireHandler s_cDisableFireHandler;
    static DynamicHandler& GetDynamicHandler();
    static AnimationSlotHandler& GetAnimationSlotHandler();

    // --- What the controller reads; ids exist from the post-read on ---
    int GetTorsoFSMId() const { return m_torsoFSMId; }
    int GetBodyFSMId() const { return m_bodyFSMId; }
    int GetLegsAnimFSMId() const { return m_legsAnimFSMId; }
    int GetLegsPoseFSMId() const { return m_legsPoseFSMId; }
    int GetCrouchStateId() const { return m_crouchStateId; }
    // Float track indexes, -1 when the skeleton lacks the track.
    int GetWeaponFovTrack() const { return m_weaponFovTrack; }
    int GetEngineMovementTrack() const { return m_engineMovementTrack; }
    int GetMouseInputTrack() const { return m_mouseInputTrack; }
    int GetHeadToSpineTrack() const { return m_headToSpineTrack; }
    // The sided-movement flags of the standing and the crouching legs.
    unsigned GetStandingMovementFlags() const { return m_standingMovementFlags; }
    unsigned GetCrouchingMovementFlags() const { return m_crouchingMovementFlags; }

protected:
    bool ReadDefinitionInternal(const CScriptObject& table, CDefinitionContext& context) override;
    bool PostReadInternal(const CScriptObject& table) override;
    CBlendTreeFSMState::Signal* InternalReadSignals(const CScriptObject& table, CAnimNodeDefinition* node) override;
    void InternalReadAnimation(const CScriptObject& table, CBlendTreeFSMState::Handler*& handler) override;
    // With "idle_rotate_l" and "idle_rotate_r": the idle and the two turns
    // blended by master weight 9 (-1 left, 0 still, 1 right).
    CAnimNodeDefinition* ReadIdleAnimation(const CScriptObject& table, unsigned& movementFlags) override;
    CBlendTreeFSMState::Handler* GetCustomAnimationSlotHandler() override;

private:
    int m_torsoFSMId = -1;
    int m_bodyFSMId = -1;
    int m_legsAnimFSMId = -1;
    int m_legsPoseFSMId = -1;
    int m_crouchStateId = -1;
    int m_weaponFovTrack = -1;      // "Weapon2WorldFov"
    int m_engineMovementTrack = -1; // "EngineMovement"
    int m_mouseInputTrack = -1;     // "MouseInput"
    int m_headToSpineTrack = -1;    // "Head2Spine"
    uint32_t m_standingMovementFlags = 0;
    uint32_t m_crouchingMovementFlags = 0;
};
