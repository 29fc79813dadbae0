#pragma once
// The creature's blend tree at run time, over a creature definition's
// "Root" and "AnimSets" machines: it switches animation sets on request,
// answers how far an animation of the current set moves the creature, and
// owns one look-at solver that turns a bone (usually the head) toward a
// world-space target set by scripts, fading in and out by a weight. The
// NPC, flyer and boss controllers derive from it.
//
// The look-at works only while all three of its flags are set: a target
// was given (AGENT), the current animation state allows looking (STATE,
// cleared by the creature's look-at handler) and it is enabled (CUT).
// Clearing CUT drops the weight at once; the others fade it out at the
// weight rate. Beyond 5 units the eye offset is ignored; beyond 10 the
// look-at fades out.
//
// Failure: a bone the skeleton lacks changes nothing. The creature holds
// one solver: other solver indexes are logged and ignored. Saved state is
// outside input: reads stay inside their chunk, a saved solver count other
// than 1 restores at most the one solver, and a field read past the end of
// its chunk keeps its value.
//
// Threads: main thread only, inside the world tick; the skeleton applies
// the look-at while it samples.

#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/animation/AnimTransformProcedure.h"
#include "engine/blendtree/BlendTreeController.h"
#include "platform/havok/KitLookAtIk.h"

#include <cstdint>

class CBlendTreeFSM;
class CCreatureBlendTreeControllerDefinition;
class CMoveAgent;

// Turns its bone's forward axis toward the target in model space, within
// the look cone about the parent bone's forward axis (and the range limits
// when given), by the smoothstep of its weight.
class CAnimTransformLookAtIk : public IAnimTransformProcedure
{
public:
    // The flag bits; scripts name AGENT and CUT (ELookAtFlag).
    enum ELookAtFlag : uint8_t
    {
        AGENT = 1, // a target was set
        STATE = 2, // the current animation state allows looking
        CUT = 4,   // enabled; clearing it snaps the weight to 0
        ALL = AGENT | STATE | CUT,
    };

    bool IsDestroyedExternally() override { return true; }
    bool IsModelSpaceTransform() override { return true; }
    void ApplyTransform(CEntity* entity, hkQsTransformf& boneModelSpace) override;

    bool IsActive() const { return (m_flags & ALL) == ALL; }
    // 3w^2 - 2w^3 of the weight.
    float GetGain() const;

    // Forward axis, eye position, limit axis (recomputed) and limit angle.
    hkaLookAtIkSolver::Setup m_setup;
    // The four range angles and their up axis (recomputed).
    hkaLookAtIkSolver::RangeLimits m_rangeLimits;
    hkVector4f m_target{0.0f, 0.0f, 0.0f}; // world space
    float m_weight = 0.0f;                  // 0..1
    float m_weightRate = 1.0f;              // per second
    uint16_t m_parentBone = 0;              // the bone's own when it has none
    uint8_t m_flags = ALL;
    bool m_limitsGiven = false;
};

class CCreatureBlendTreeController : public CBlendTreeController
{
public:
    CCreatureBlendTreeController(CMoveAgent& agent, const CCreatureBlendTreeControllerDefinition& definition);
    // Takes the look-at solver off the skeleton.
    ~CCreatureBlendTreeController() override;

    // Initialize() on the agent's entity stays reachable.
    using CBlendTreeController::Initialize;
    // The base initialisation, then the runtime "Root" and "AnimSets".
    bool Initialize(CAnimAnimatedSkeleton* skeleton, unsigned entityId) override;
    void Update() override;
    bool IsUpdateable() const override { return true; }
    // Sends the set's event to "AnimSets" as a pending event: without a
    // transition from the current set it waits and false is returned.
    bool SetAnimationSet(const String& name) override;
    // The name of the current state of "AnimSets"; empty without one.
    const String& GetCurrentAnimationSet() const override;
    // The whole root motion of the animation state of that name in "Root",
    // else in the machines of the current animation set.
    bool GetAnimationTransposition(const String& name, Vec3& translation) override;
    CCreatureBlendTreeController* AsCreatureBlendTreeController() override { return this; }
    // The look-at chunk, then the base controller's state.
    void SerializeState(BinarySerialization::CSerializationBuffer& buffer) const override;
    void DeserializeState(const BinarySerialization::CDeserializationBuffer& buffer) override;

    // How fast the creature moves, for trees that follow it (attachments);
    // the NPC and the flyer answer theirs.
    virtual float GetCurrentSpeed() const { return 0.0f; }

    // --- Look-at solver (index 0 only) ---
    // Registers the solver on the bone with its eye position (bone space)
    // and the cone's half-angle; an unknown bone changes nothing.
    void InitializeLookAtSolver(int index, const char* bone, const Vec3& eyePosition, float limitAngle);
    // The range angles (radians) left, right, up and down about the parent
    // bone's up axis.
    void SetLookAtSolverLimits(int index, float left, float right, float up, float down);
    void SetLookAtSolverEyesPosition(int index, const Vec3& eyePosition);
    // A world-space target; sets AGENT.
    void SetLookAtSolverTarget(int index, const Vec3& target);
    // On sets the flag bits, off clears them (clearing CUT drops the weight).
    void SetLookAtSolverEnabled(int index, bool enabled, int flags);

    CBlendTreeFSM* GetRootFSM() const { return m_rootFSM; }
    CBlendTreeFSM* GetAnimationSetFSM() const { return m_animationSetFSM; }
    CAnimTransformLookAtIk& GetLookAtSolver() { return m_lookAtSolver; }
    const CAnimTransformLookAtIk& GetLookAtSolver() const { return m_lookAtSolver; }

protected:
    const CCreatureBlendTreeControllerDefinition& GetCreatureDefinition() const;

    CBlendTreeFSM* m_rootFSM = nullptr;         // "Root"
    CBlendTreeFSM* m_animationSetFSM = nullptr; // "AnimSets"
    CAnimTransformLookAtIk m_lookAtSolver;

private:
    // False (logged) for an index other than 0.
    bool IsLookAtSolverIndex(int index, const char* operation) const;
};
