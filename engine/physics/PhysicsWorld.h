#pragma once
// CPhysicsWorld (GPhysicsWorld): the engine's physics world, the first member
// of CWorld. It owns the kit world with its broadphase border, collision
// filter and event listeners; turns each frame's time into a whole number of
// fixed steps (PreTick) and runs them (Tick), whole or, single-threaded with
// p_half_step_enabled, in halves that fall into different frames; tells the
// owners of moving bodies that they moved (PostTick); and applies additions
// of bodies and constraints and enable changes at one point of the frame
// (PostTransformTick). Removals act at once. Static operations switch a
// body's motion type and slow a body down.
//
// References: a queued body or constraint holds one reference of this world
// until it enters the kit world (which takes its own) or is removed; the
// creator releases its own reference whenever it likes.
//
// Timing: after PreTick the step length, steps, simulated time, its inverse,
// the slowdown ratio and (after Tick) the stepped flag describe this frame;
// other physics code reads them directly.
//
// Failure: nothing reports an error; removing what is neither queued nor in
// the kit world does nothing; bodies leaving the 1400-unit broadphase cube
// are frozen and reported to scripts, bodies without known user data are
// only logged.
//
// Queries (PhysicsWorldQueries.cpp): ray traces for the closest or every hit
// with the hit body's owner and, on level meshes, the triangle, chunk and
// materials; the first water volume on a segment; whether a body or ragdoll
// intersects the world deeper than a tolerance. A query that finds nothing
// leaves its result as it was, but for the hit flag of a closest-hit trace
// (an all-hits trace empties its array).
//
// Threads: main thread. Queries run on the calling thread (registered with
// the kit) while no step runs, and take no lock. The kit's callbacks during a step run on the
// stepping threads and only record (the listeners keep their own locks).

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/physics/PhysicsWater.h"
#include "platform/havok/KitArray.h"
#include "platform/havok/KitListeners.h"
#include "platform/havok/KitMath.h"
#include "platform/havok/KitWorld.h"

#include <cstdint>

class CEntity;
class CPhysicsContactInfo;
class CPhysicsCollisionFilter;
class CPhysicsCollisionListener;
class CPhysicsConstraintListener;
class CPhysicsContactListener;
class hkaRagdollInstance;
class hkpCollisionInput;
class hkpConstraintInstance;
class hkpEntity;
class hkpExtendedMeshShape;
class hkpRigidBody;
class hkpWorldRayCastOutput;

// A body's normal dynamics, which slow motion scales from.
struct CSlowMotionInfo
{
    float m_mass = 0.0f;
    float m_linearDamping = 0.0f;
    float m_angularDamping = 0.0f;
    float m_gravityFactor = 1.0f;
    float m_maxLinearVelocity = 0.0f;
    float m_maxAngularVelocity = 0.0f;
    hkMatrix3f m_inertia;
};

// The border of the kit world's broadphase: freezes (or by its behaviour
// removes) a body that leaves the cube and tells the scripts.
class CPhysicsBroadPhase : public hkpBroadPhaseBorder
{
public:
    explicit CPhysicsBroadPhase(hkpWorld* world);

    void maxPositionExceededCallback(hkpEntity* body) override;
    // The border behaviour's action alone.
    void HandleEntityLeaving(hkpEntity* body);
    // The warning line for an entity that left.
    static void LogEntityLeaving(const CEntity* entity);
};

class CPhysicsWorld : public hkpIslandActivationListener
{
public:
    // Sets the fields; creates nothing in the kit.
    CPhysicsWorld() = default;
    ~CPhysicsWorld() override = default;
    CPhysicsWorld(const CPhysicsWorld&) = delete;
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;

    // Creates the kit world and what it owns; always true.
    bool Init();
    // Destroys them and releases everything queued; always true.
    bool Shutdown();
    // At map unload: the layer table and the system-group counter back to
    // their start, the water reset; bodies stay.
    void Reset();
    // Writes the kit world's XML snapshot to the file (the path as given);
    // whether it was written is not reported.
    void MakeSnapshot(String fileName);

    // The frame's stages, in the world tick's order.
    void PreTick(float frameTime) { UpdatePhysicsDelta(frameTime); }
    void UpdatePhysicsDelta(float frameTime);
    void Tick();
    void PostTick();
    void PostTransformTick();

    // The ways of running this frame's steps.
    void Step();
    void StepMt();
    void HalfStep();
    // A multithreaded step around the caller's own work: StepBegin starts
    // one step, StepEnd finishes it; SplitStep runs all steps so.
    void SplitStep();
    void StepBegin();
    void StepEnd();

    void SetGravity(float gravity);

    // Queued until PostTransformTick.
    void AddEntity(hkpEntity* body);
    void AddEntityBatch(hkpEntity* const* bodies, int count);
    void AddConstraint(hkpConstraintInstance* constraint);
    void SetConstraintEnabled(hkpConstraintInstance* constraint, bool enabled);
    // At once, whether queued or in the kit world.
    void RemoveEntity(hkpEntity* body);
    void RemoveEntityChecked(hkpEntity* body) { RemoveEntity(body); }
    void RemoveEntityBatch(hkpEntity* const* bodies, int count);
    void RemoveConstraint(hkpConstraintInstance* constraint);
    // False, and nothing done, when the constraint is neither in a kit world
    // nor queued.
    bool RemoveConstraintChecked(hkpConstraintInstance* constraint);
    bool IsAddedToWorld(hkpEntity* body) const;
    bool IsAddedToWorld(hkpConstraintInstance* constraint) const;

    // Freeze (true) or ignore (false) bodies leaving the broadphase cube.
    void FixLeavingEntity(bool fix);

    // Tells the owners of the island's bodies that they moved.
    static void UpdateSimulationIslandEntities(hkpSimulationIsland* island);

    // Motion switches; false when the body had that motion type already.
    static bool SetRagdollMotion(hkpRigidBody* body);
    static bool SetCharacterMotion(hkpRigidBody* body);
    static bool SetDynamicMotion(hkpRigidBody* body);
    static bool SetKeyframedMotion(hkpRigidBody* body);

    // Slows the body by a × p_slow_mo × b + 1 relative to info (the body's
    // user data must be a CPhysicsEntityInfo); ClearSlowMotion restores info.
    static void SetSlowMotion(hkpRigidBody* body, float a, float b, const CSlowMotionInfo& info);
    static void ClearSlowMotion(hkpRigidBody* body, const CSlowMotionInfo& info);

    // --- Queries ---
    // The closest hit of the segment among what the ray mask (EPhysicsLayer
    // bits) lets it meet; wantMaterial asks a static mesh for the hit chunk's
    // materials. False on a miss, which clears only result's hit flag.
    bool Trace(const Vec4& from, const Vec4& to, unsigned rayMask, CPhysicsContactInfo& result,
               bool wantMaterial) const;
    // Every hit of the segment, in the order the kit finds them (not by
    // distance); results is resized to exactly their number, which is returned.
    int Trace(const Vec4& from, const Vec4& to, unsigned rayMask, TDynArray<CPhysicsContactInfo>& results,
              bool wantMaterial) const;
    // The first water phantom on the segment: its agent id in index 0. False,
    // and result untouched, when none is hit. The last argument is not read.
    bool TraceWater(const Vec3& from, const Vec3& to, CPhysicsContactInfo& result, bool) const;
    // The owner part of a record from a kit hit: the entity info of a body
    // with one (else nothing), and for a static mesh the mesh indices and,
    // with wantMaterial, the chunk's materials (else indices -1).
    void GetEntityDataFromTraceOutput(CPhysicsContactInfo& result, const hkpWorldRayCastOutput& hit,
                                      bool wantMaterial) const;
    // The level-mesh indices of a hit on a list or tree of mesh shapes; false,
    // and nothing written, when the hit's keys or shapes do not lead to a mesh
    // triangle.
    bool GetTriangleIndexFromTraceOutput(CPhysicsContactInfo& result, const hkpWorldRayCastOutput& hit) const;
    // Splits one mesh shape key.
    static void ExtractHitInfo(unsigned* subPart, unsigned* shapeValue, unsigned* subPartValue, unsigned* triangle,
                               unsigned key, hkpExtendedMeshShape* shape);
    // Whether the body (or any body of the ragdoll) lies deeper than tolerance
    // in something of the world; input null uses the world's own.
    bool IsPenetrating(const hkpRigidBody* body, float tolerance, hkpCollisionInput* input) const;
    bool IsPenetrating(const hkaRagdollInstance* ragdoll, float tolerance, hkpCollisionInput* input) const;

    void islandActivatedCallback(hkpSimulationIsland*) override {}
    void islandDeactivatedCallback(hkpSimulationIsland* island) override { UpdateSimulationIslandEntities(island); }

    // Fields in this order.
    float m_gravity = 9.81f; // the kit world's gravity is (0, 0, -m_gravity)
    hkpWorld* m_world = nullptr;
    CPhysicsBroadPhase* m_broadPhase = nullptr;
    CPhysicsCollisionFilter* m_collisionFilter = nullptr;
    CPhysicsCollisionListener* m_collisionListener = nullptr;
    CPhysicsConstraintListener* m_constraintListener = nullptr;
    CPhysicsContactListener* m_contactListener = nullptr;
    CPhysicsWater m_water;
    float m_timeAccumulator = 0.0f;  // frame time not simulated yet; may be slightly negative
    float m_stepLength = 0.0f;       // seconds per step this frame
    uint32_t m_steps = 0;            // steps to run this frame
    float m_simulatedTime = 0.0f;    // seconds this frame's steps simulate
    float m_invSimulatedTime = 0.0f; // 1 / simulated time; 0 when nothing is simulated
    float m_frameTime = 0.0f;        // the last PreTick's argument
    uint32_t m_totalSteps = 0;       // steps run since Init
    float m_slowdownRatio = 1.0f;    // (simulated + dropped time) / simulated time; 1 unless time was dropped
    bool m_halfStepPhase = true;     // the next half to run is an integration
    bool m_steppedThisFrame = false; // Tick ran at least one step
    hkArray<hkpEntity*> m_pendingEntities;
    hkArray<hkpConstraintInstance*> m_pendingConstraints;
    TMap<hkpConstraintInstance*, bool> m_pendingEnableChanges; // true: enable

private:
    // The impact, constraint and rolling listeners: made and attached by
    // Init, fired after a frame's steps in that order, detached and deleted
    // by Shutdown.
    void CreateListeners();
    void FireListenerEvents();
    void DestroyListeners();
    void RemoveEntitiesConstraintsInternal(hkpEntity* const* bodies, int count);
    // Takes the body out of the pending entities; false when it was not there.
    bool RemovePending(hkpEntity* body);
    void RemovePendingEnableChange(hkpConstraintInstance* constraint);
    void IntegrateHalf();
    void CollideHalf();
};

// The world object's physics world, set and cleared with GWorld: never null
// while the game runs (see GWorld). The physics objects use it without a test.
inline CPhysicsWorld* GPhysicsWorld = nullptr;
