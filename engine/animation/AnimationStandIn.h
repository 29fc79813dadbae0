#pragma once
// Stand-in for skeletal animation and blend trees until they are built:
// the blend-tree factory and blend trees, the animation events, the
// animated paths and the animated skeleton, under the real names and
// interfaces. Nothing is animated from animation data. The animation
// subsystems replace this file.
//
// A blend tree only keeps the names of the animations it is asked to play;
// the animated-system tree also switches its physics system controller's
// animation on with the first and off with the last (through the interface
// the physics systems' library installs, GAnimatedSystemAnimation).
//
// CAnimAnimatedSkeleton stands over the kit skeleton of a skeleton resource
// with a pose that callers (tests) set: it starts at the reference pose and
// keeps whatever pose it is given. Tick advances the skeleton's clock; with
// a pose source set (a function of the clock giving the local pose), Sample
// takes the source's pose at the clock, else Sample and ApplyConstraints
// change nothing. SerializeState and DeserializeState carry the clock and
// the local pose through the save's binary state stream. There is no blend tree (IsBlendTreeActive answers what the test
// set, false by default), no sampling of animations, no procedural
// transforms and no IK solving: those calls are recorded in GStandInCalls
// under their names, as are Tick, Sample, ApplyConstraints and
// UpdateAttachments. What is real: the bone count and names, the pose, the
// model-space matrices, and the attachments, whose transforms live in the
// world's transform manager under the transform the skeleton is attached to
// and follow the pose when updated.
//
// Attachments come from the skeleton resource's bone attachments (those made
// for this skeleton, by its name, on one of its bones), or a test adds them. An attachment's transform is
// its bone's model-space transform times its frame on the bone (scale is
// not carried: transforms hold position and rotation).
//
// The skeleton is compiled with the world (engine_world), which owns the
// transform manager its attachments live in.
//
// Failure: a path without a skeleton resource, or a resource without a
// skeleton, logs an error and gives a skeleton of no bones (no pose);
// lookups of absent names answer -1 or null, positions (0, 0, 0) and
// orientations identity.
//
// Threads: main thread only; GetMatricesModelSpace and the pose's readers
// may run in the entity's transform jobs (one skeleton per job).

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/log/StandInCalls.h"
#include "core/math/Matrix.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "platform/havok/KitMath.h"

#include <cstdint>

class CEntity;
class CHavokRes;
class CScriptObject;
class CWorld;
class hkaPose;
class hkaSkeleton;
template <class T>
class hkArray;

class CAnimAnimatedSkeleton;
class CMoveAgent;
class CPhysicsSystemController;
namespace BinarySerialization
{
class CDeserializationBuffer;
class CSerializationBuffer;
} // namespace BinarySerialization

// The blend-tree class bits of a definition's integer "Class".
enum class EBlendTreeClasses : int
{
    SIMPLIFIED = 16,
    ANIMATED_SYSTEM = 48,
    STATIONARY_GUN = 272,
    CUTSCENE = 2064,
};

// A blend tree over an animated skeleton. The stand-in samples nothing: it
// keeps the names of the animations it was asked to play (each with its
// speed) until they are stopped; lengths and progress are unknown (false).
class CBlendTreeController
{
public:
    virtual ~CBlendTreeController() = default;

    virtual void Update() { GStandInCalls.Record("CBlendTreeController::Update"); }
    virtual bool IsUpdateable() const { return true; }
    virtual bool PlayAnimation(const String& name);
    // A custom animation file: running until StopCustomAnimation.
    virtual bool PlayCustomAnimationFile(const String& name, float blend, bool loop, bool);
    virtual void StopAnimation(const String& name);
    virtual void StopCustomAnimation() { m_customAnimationRunning = false; }
    bool IsAnimationPlaying(const String& name) const { return Find(name) >= 0; }
    // False for an animation that is not playing.
    bool SetAnimationSpeed(const String& name, float speed);
    float GetAnimationSpeed(const String& name) const;
    // The stand-in has no animation data: always false.
    bool GetAnimationLength(const String& name, float& length) const;
    bool GetAnimationProgress(const String& name, float& progress) const;
    int GetRunningCount() const { return static_cast<int>(m_running.Count()); }

    // The animated-system tree's controller, set by the controller.
    void SetPhysicsSystemController(CPhysicsSystemController* controller) { m_physicsSystemController = controller; }
    CPhysicsSystemController* GetPhysicsSystemController() const { return m_physicsSystemController; }

    bool m_customAnimationRunning = false;

protected:
    struct SRunning
    {
        String m_name;
        float m_speed = 1.0f;
    };
    int Find(const String& name) const;

    TDynArray<SRunning> m_running;
    CPhysicsSystemController* m_physicsSystemController = nullptr;
};

// What the animated-system blend tree asks of its controller: switch the
// controller's animation data on or off. The physics systems' library, above
// this one, installs it.
class IAnimatedSystemAnimation
{
public:
    virtual void EnableAnimation(CPhysicsSystemController& controller, bool on) = 0;

protected:
    ~IAnimatedSystemAnimation() = default;
};
inline IAnimatedSystemAnimation* GAnimatedSystemAnimation = nullptr;

// The blend tree of an animated physics system: the first animation started
// on an empty list switches the controller's animation on, the stop that
// empties the list (or the end of a custom animation that leaves it empty)
// switches it off.
class CAnimatedSystemBlendTreeController : public CBlendTreeController
{
public:
    bool PlayAnimation(const String& name) override;
    bool PlayCustomAnimationFile(const String& name, float blend, bool loop, bool) override;
    void StopAnimation(const String& name) override;
    void StopCustomAnimation() override;

private:
    void Enable(bool on) const;
};

class CBlendTreeFactory
{
public:
    static void Init() {}
    static void Shutdown() {}
    // The tree of the definition's "Class": the animated-system tree for
    // ANIMATED_SYSTEM, a plain tree for another class with bit 16 or 32;
    // null (logged) for any other class.
    CBlendTreeController* CreateBlendTree(CMoveAgent* agent, CAnimAnimatedSkeleton* skeleton,
                                          const CScriptObject& definition);
};
inline CBlendTreeFactory GBlendTreeFactory;

class CAnimationEventsCache
{
public:
    static void Shutdown() {}
};

// Runs the animation events scheduled for the frame.
class CAnimationEventsHandler
{
public:
    static void ProcessEvents() { GStandInCalls.Record("CAnimationEventsHandler::ProcessEvents"); }
};

// A named point on a bone of an animated skeleton, with its transform in
// the transform manager while the skeleton is attached.
class CAnimAttachment
{
public:
    const String& GetName() const { return m_name; }
    int GetBoneIndex() const { return m_boneIndex; }
    // -1 while the skeleton is not attached.
    int GetTransformId() const { return m_transformId; }

    String m_name;
    int m_boneIndex = -1;
    int m_transformId = -1;
    // The attachment's frame relative to its bone.
    hkQsTransformf m_boneFromAttachment;
};

class CAnimAnimatedSkeleton
{
public:
    // A skeleton of no bones (the camera's correction list holds such).
    CAnimAnimatedSkeleton();
    // The first skeleton of the skeleton resource of that path (GHavokRes),
    // at its reference pose, with the resource's attachments on its bones.
    explicit CAnimAnimatedSkeleton(const String& skeletonPath);
    // Releases the resource. Detach first: attachment transforms still held
    // are not freed here.
    ~CAnimAnimatedSkeleton();
    CAnimAnimatedSkeleton(const CAnimAnimatedSkeleton&) = delete;
    CAnimAnimatedSkeleton& operator=(const CAnimAnimatedSkeleton&) = delete;

    // --- Skeleton and pose ---
    int GetBoneCount() const;
    // Null without a skeleton.
    const hkaSkeleton* GetHavokSkeleton() const { return m_skeleton; }
    hkaPose* GetPose() { return m_pose; }
    const hkaPose* GetPose() const { return m_pose; }
    // The bone of that name; -1 when absent.
    int GetBoneIndex(const String& name) const;
    // The pose a test sets: the reference pose, or one local transform per
    // bone (false, and nothing changes, for another count).
    void SetPoseToReference();
    bool SetPoseLocalSpace(const hkArray<hkQsTransformf>& pose);

    // --- Frame calls ---
    // Advances the clock.
    void Tick(float seconds);
    // Takes the pose source's pose at the clock; without one, nothing.
    void Sample(CEntity* entity, bool tick);
    // Seconds ticked so far.
    float GetTime() const { return m_time; }
    // The local pose at a time; a pose of another bone count is refused.
    using TPoseSource = void (*)(float time, hkArray<hkQsTransformf>& pose, void* context);
    void SetPoseSource(TPoseSource source, void* context)
    {
        m_poseSource = source;
        m_poseSourceContext = context;
    }

    // --- Saved state: the clock and the local pose ---
    void SerializeState(BinarySerialization::CSerializationBuffer& buffer) const;
    // A record of another bone count, or a short one, changes nothing.
    void DeserializeState(const BinarySerialization::CDeserializationBuffer& buffer);

    void ApplyConstraints();
    // Brings every attachment's transform up to date with the pose.
    void UpdateAttachments();
    bool IsBlendTreeActive() const { return m_blendTreeActive; }
    void SetBlendTreeActive(bool active) { m_blendTreeActive = active; }

    // The first count bones' model-space matrices (row vectors, 64 bytes
    // each); count is capped at the bone count.
    void GetMatricesModelSpace(Matrix* out, int count) const;

    // --- Attachments ---
    // Gives every attachment a transform under the parent transform, and
    // registers the skeleton for field-of-view correction with the world's
    // camera when flagged. Detach frees the transforms and unregisters.
    void Attach(CWorld* world, int parentTransformId);
    void Detach(CWorld* world);
    bool IsAttached() const { return m_parentTransformId >= 0; }
    // Attachments of first-person weapons follow the camera's field of view.
    void SetFovCorrection(bool enabled) { m_fovCorrection = enabled; }

    // A test's attachment; the skeleton's own when attached (it gets its
    // transform at once). Null for a bone out of range.
    CAnimAttachment* AddAttachment(const String& name, int bone, const hkQsTransformf& boneFromAttachment);
    int GetAttachmentCount() const { return static_cast<int>(m_attachments.Count()); }
    // Null when absent.
    CAnimAttachment* GetAttachment(const String& name);
    // The attachment at that position, null past the count.
    CAnimAttachment* GetAttachmentAt(int index) const
    {
        return index >= 0 && index < GetAttachmentCount() ? m_attachments[uint32_t(index)] : nullptr;
    }
    // A new skeleton of the same resource, with the same attachments (a
    // test's included, standing for the resource's) in the same order and
    // the reference pose; not attached.
    CAnimAnimatedSkeleton* CreateOfSameResource() const;
    // Brings the attachment's transform up to date; its transform id (-1
    // when not attached or null).
    int UpdateAttachment(CAnimAttachment* attachment);
    int UpdateAttachment(const String& name);
    // The attachment of that index, updated first; -1 out of range or
    // without a transform.
    int GetAttachmentTransformId(int index);
    // The named attachment's transform id, -1 when it has none.
    int GetAttachmentTransformId(const String& name) const;
    // World position and orientation of the named attachment (updated
    // first); from the pose alone while not attached.
    Vec3 GetAttachmentGlobalPosition(const String& name);
    Quaternion GetAttachmentGlobalOrientation(const String& name);

    // --- Procedural transforms and IK (recorded only) ---
    void ProceduralTransformCreateRotation(int bone, const Vec3& axis, float angleA, float angleB);
    void ProceduralTransformCreateLookAt(int bone, int secondBone, const String& name, const Vec3& eyeOffset,
                                         float limitA, float limitB, float weight);
    void ProceduralTransformCreateOverride(int bone);
    void ProceduralTransformCreateLocalSpace(int bone);
    void ProceduralTransformSetFloat(int bone, const String& name, float value);
    void ProceduralTransformSetVec4(int bone, const String& name, const Vec4& value);
    void ProceduralTransformClear(int bone);
    void IKSetFilterParams(float a, float b);
    // The solver's settings table is not read.
    void IKCreateFootPlacementSolver(const CScriptObject& settings);
    void IKCreateThreeJointsSolver(const CScriptObject& settings);
    void IKEnable(bool enabled) { m_ikEnabled = enabled; }
    bool IsIKEnable() const { return m_ikEnabled; }

    // The agent id of the skinned mesh (-1 none).
    int m_agentId = -1;

private:
    // The attachment's transform from the model space of the skeleton.
    hkQsTransformf ModelFromAttachment(const CAnimAttachment& attachment) const;

    CHavokRes* m_resource = nullptr;
    const hkaSkeleton* m_skeleton = nullptr;
    hkaPose* m_pose = nullptr;
    TDynArray<CAnimAttachment*> m_attachments;
    CWorld* m_world = nullptr;
    int m_parentTransformId = -1;
    bool m_blendTreeActive = false;
    float m_time = 0.0f;
    TPoseSource m_poseSource = nullptr;
    void* m_poseSourceContext = nullptr;
    bool m_ikEnabled = false;
    bool m_fovCorrection = false;
};

// Advances every active animated path by the frame's game delta.
class CAnimPathManager
{
public:
    static void Update(float) { GStandInCalls.Record("CAnimPathManager::Update"); }
};
