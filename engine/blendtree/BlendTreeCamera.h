#pragma once
// The camera blend tree: animates the camera agent's skeleton with three
// layers over a still idle pose. A "Roll" state machine on the roll bone is
// weighed by a roll value; a "Movement" state machine on the movement bone
// changes state on events like any machine; a set of looping shake
// animations on the shake bone, one chosen by the shake type, is weighed by
// the shake strength. Its tree is fixed in code: the table names the idle
// animation, the three bones and the three tables of animations.
//
// Shakes and rolls last only while they are asked for: every Update hands
// on what was asked since the last one and forgets it, and the first
// Update that finds nothing new fades the layer out. A shake also drives
// the gamepad's vibration (source eVibrationCameraShake) and, for shake
// type 0, the scene's explosion glow (GSceneParams' glow threshold and tint
// offsets, scaled by the scripts' multipliers and the two
// g_explosions_glow_* variables); destroying the controller stops both.
//
// Tree (O override, A idle animation, B blend, S select):
//   O1 on the shake bone, balance 0 (root)
//     input    O3 on the movement bone, balance 1
//                input    O2 on the roll bone, balance 0
//                           input    A1, still
//                           override S2 "Roll": "Default" (A3, still) and
//                                    the roll animations; master weight 1
//                override S3 "Movement": "Default" (A4, playing) and the
//                         movement animations
//     override B1: A2 (still) and S1 (the shake animations, master weight 0)
// A2 and A3 weigh 1 at master weight 0 and fall to 0 at 1, so a strength m
// below 1 splits its layer into 1 - m of the still pose and m of the shake.
//
// Failure: a table without one of its seven keys fails to read (the factory
// reports the failed tree). Bones no bone name begins with are logged
// ("Unable to find bone '%s' in skeleton\n", priority 4) and leave that
// layer without effect. A controller whose tree was never spawned keeps
// its requests but moves no node.
//
// Threads: main thread only (script calls, the update, destruction);
// GCameraBlendTree has no lock.

#include "core/math/Vector.h"
#include "engine/blendtree/BlendTreeController.h"
#include "engine/blendtree/BlendTreeControllerDefinition.h"

#include <cstdint>

class CAnimNodeOverride;
class CAnimNodeOverrideDefinition;
class CAnimNodeSelect;
class CAnimNodeSelectDefinition;
class CMoveAgent;

class CCameraBlendTreeControllerDefinition : public CBlendTreeControllerDefinition
{
public:
    // The master weights the camera's nodes read.
    enum EMasterWeights : unsigned
    {
        MASTER_WEIGHT_SHAKE = 0, // the shake strength
        MASTER_WEIGHT_ROLL = 1,  // the roll, 0 to 1
        MASTER_WEIGHT_COUNT = 2,
    };

    CAnimNodeSelectDefinition* GetShakeSelect() const { return m_shakeSelect; }
    CAnimNodeOverrideDefinition* GetShakeOverride() const { return m_shakeOverride; }
    CAnimNodeOverrideDefinition* GetRollOverride() const { return m_rollOverride; }
    int GetMovementFSMId() const { return m_movementFSMId; }
    unsigned GetShakeAnimationCount() const { return m_shakeAnimationCount; }

protected:
    // Builds the fixed tree from the seven keys; false, building nothing,
    // when one is missing.
    bool ReadDefinitionInternal(const CScriptObject& table, CDefinitionContext& context) override;
    // The id of "Movement".
    bool PostReadInternal(const CScriptObject& table) override;

private:
    // Not owned: nodes of the tree under m_rootNode.
    CAnimNodeSelectDefinition* m_shakeSelect = nullptr;     // S1
    CAnimNodeOverrideDefinition* m_shakeOverride = nullptr; // O1, the root
    CAnimNodeOverrideDefinition* m_rollOverride = nullptr;  // O2
    int m_movementFSMId = -1;
    unsigned m_shakeAnimationCount = 0;
};

class CCameraBlendTreeController : public CBlendTreeController
{
public:
    // Becomes GCameraBlendTree (the last one made wins).
    CCameraBlendTreeController(CMoveAgent& agent, const CCameraBlendTreeControllerDefinition& definition);
    // GCameraBlendTree := null (whichever controller it names), the camera's
    // vibration and the explosion glow cleared.
    ~CCameraBlendTreeController() override;

    // The base update, then the shake and the roll asked for since the last
    // one, or their end when nothing was asked.
    void Update() override;
    bool IsUpdateable() const override { return true; }
    unsigned GetMasterWeightsCount() const override
    {
        return CCameraBlendTreeControllerDefinition::MASTER_WEIGHT_COUNT;
    }
    // The shake select, the shake override and the roll override.
    void ReadIdentyficableNodes(CBlendTreeControllerDefinition::CSpawnContext context) override;

    // A shake at source felt within radius of the camera's entity, weaker
    // linearly with distance. A request of the running type no stronger
    // than the strength already asked for is ignored before any distance is
    // measured. True when it changed the shake.
    bool NoticeShake(float strength, float radius, const Vec3& source, unsigned type);
    // Starts or strengthens a shake; another type switches the animation (a
    // type without an animation keeps the old one) and takes the strength
    // whatever it is. False, changing nothing, for a request of the running
    // type no stronger than the one asked for.
    bool SetCameraShake(float strength, unsigned type);
    // Cross-fades to the type's animation over 0.15 s while shaking, at
    // once otherwise; a type without an animation is ignored.
    void SetShakeType(unsigned type);
    // Rolls by |value|, at most 1, until the next update that finds none.
    void SetRoll(float value);

    // The output steps of Update.
    void UpdateShake(float strength);
    void UpdateRoll(float roll);

    bool IsShaking() const { return m_shaking; }
    float GetShakeStrength() const { return m_shakeStrength; }
    uint32_t GetShakeType() const { return m_shakeType; }
    bool IsRolling() const { return m_rolling; }
    float GetRoll() const { return m_roll; }
    CAnimNodeSelect* GetShakeSelectNode() const { return m_shakeSelectNode; }
    CAnimNodeOverride* GetShakeOverrideNode() const { return m_shakeOverrideNode; }
    CAnimNodeOverride* GetRollOverrideNode() const { return m_rollOverrideNode; }

private:
    const CCameraBlendTreeControllerDefinition& CameraDefinition() const;

    bool m_shaking = false;
    float m_shakeStrength = 0.0f;                     // asked for since the last update
    uint32_t m_shakeType = 0;                         // index of the shake animation in use
    CAnimNodeSelect* m_shakeSelectNode = nullptr;     // S1; the skeleton owns it
    CAnimNodeOverride* m_shakeOverrideNode = nullptr; // O1
    bool m_rolling = false;
    float m_roll = 0.0f;                             // asked for since the last update, 0 to 1
    CAnimNodeOverride* m_rollOverrideNode = nullptr; // O2
};

// The camera controller that the scripts' "Shake" and "Roll" reach; null
// when there is none.
inline CCameraBlendTreeController* GCameraBlendTree = nullptr;
