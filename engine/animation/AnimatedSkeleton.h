#pragma once
// CAnimAnimatedSkeleton: the animated skeleton of one animated object (a
// skinned mesh, an animation-driven physics system). Built over the first
// skeleton of a skeleton resource, it wraps the kit's animated skeleton and
// pose, owns the tree of animation nodes under its root and the master
// weights the blend-tree controller writes and the nodes read.
//
// Its owner calls, once per tick: Tick (tick the nodes that need time,
// propagate weights from the root, step the kit's controls), Sample (blend
// the active controls into the pose and its float slots), ApplyConstraints,
// UpdateAttachments. It answers bone, float-track and root-motion queries
// and saves its master weights after the controller's and the nodes' state.
//
// Attachments are named points on bones with a transform in the world's
// transform manager while the skeleton is attached: one per bone, then the
// resource's bone attachments. Their members that reach the transform
// manager are compiled with the world (AnimatedSkeletonAttachments.cpp);
// nothing in this library calls them.
// Procedural transforms change single bones after sampling (one per bone,
// AnimTransformProcedure.h). Bone constraints come from the constraint
// cache, shared by the skeletons of one resource (AnimConstraintCache.h).
// IK (AnimIK.h) runs in Sample when asked for, after the procedures.
//
// Failure: nothing throws. A missing resource logs "Failed to create
// skeleton '%s'" and gives a skeleton without bones: lookups answer -1,
// ticks and samples change nothing. Master-weight, float-track and bone
// accessors log and ignore an index out of range (scripts reach them). The
// save chunk is read bounded by its own length; a stored master-weight count
// never shrinks the weights below their current count.
//
// Threads: no locks. A skeleton is used by one thread at a time: the main
// thread, or a transform job of its mesh (GetMatricesModelSpace, constraints,
// attachments).

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Matrix.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/animation/AnimAttachment.h"
#include "engine/animation/AnimNode.h"
#include "platform/havok/KitMath.h"

#include <cstdint>

class CAnimIKState;
class CBlendTreeController;
class IAnimTransformProcedure;
struct SAnimConstraintNode;
class CEntity;
class CHavokRes;
class CMoveAgent;
class CScriptObject;
class CWorld;
struct SIKFootPlacementSettings;
struct SIKThreeJointSettings;
class hkaAnimatedSkeleton;
class hkaPose;
class hkaSkeleton;
template <class T>
class hkArray;
namespace BinarySerialization
{
class CDeserializationBuffer;
class CSerializationBuffer;
} // namespace BinarySerialization

class CAnimAnimatedSkeleton
{
public:
    // A skeleton of no bones.
    CAnimAnimatedSkeleton();
    // The first skeleton of the skeleton resource of that name (GHavokRes),
    // at its reference pose, with the resource's attachments on its bones.
    explicit CAnimAnimatedSkeleton(const String& skeletonName);
    // Deletes every node, releases the kit objects and the resource. Detach
    // first: attachment transforms still held are not freed here.
    ~CAnimAnimatedSkeleton();
    CAnimAnimatedSkeleton(const CAnimAnimatedSkeleton&) = delete;
    CAnimAnimatedSkeleton& operator=(const CAnimAnimatedSkeleton&) = delete;

    // Whether the skeleton still exists, and whether a skeleton that exists
    // owns the node; the pointers are compared, never followed. For holders
    // of pointers they did not make (scripts keep instances past their
    // mesh); any thread, the node test where nodes are added (main thread).
    static bool IsLive(const CAnimAnimatedSkeleton* skeleton);
    static bool IsLiveNode(const CAnimNode* node);

    // --- Nodes ---
    // The skeleton owns the node; with tick it also gets Tick every tick.
    void AddAnimNode(CAnimNode* node, bool tick);
    // The animation leaves (not owned through this list).
    void AddAnimationNode(CAnimNodeAnimation* node);
    int GetAnimNodeCount() const { return int(m_nodes.Count()); }
    // Eases the leaf's control in at once and adds it to the kit skeleton;
    // a leaf without control is logged.
    void AddAnimationToAnimatedSkeleton(CAnimNodeAnimation* node);
    void RemoveAnimationFromAnimatedSkeleton(CAnimNodeAnimation* node);

    // --- Blend tree ---
    // The root's child := node (a previous child stays in the node list),
    // weights propagated, the root active.
    void SetBlendTreeRoot(CAnimNode* node);
    // Null for a skeleton without bones.
    CAnimNodeRoot* GetBlendTreeRoot() const { return m_root; }
    // Propagates weights from the root without ticking.
    void ActivateAnimations();
    void SetBlendTreeActive(bool active);
    // A controller is set and the root is active.
    bool IsBlendTreeActive() const;
    CBlendTreeController* GetBlendTreeController() const { return m_controller; }
    // Set by the controller's initialisation, which keeps ownership.
    void SetBlendTreeController(CBlendTreeController* controller)
    {
        m_controller = controller;
        m_ownsController = false;
    }

    // --- Master weights ---
    // Exactly count entries, all 0.0.
    void SetBlendTreeMasterWeightsCount(unsigned count);
    unsigned GetBlendTreeMasterWeightsCount() const { return m_masterWeights.Count(); }
    // An index past the count is logged; the getter then answers 0.
    float GetBlendTreeMasterWeight(unsigned index) const;
    void SetBlendTreeMasterWeight(unsigned index, float weight);
    const float* GetMasterWeights() const { return m_masterWeights.Data(); }

    // --- Per tick ---
    void Tick(float dt);
    void Sample(CEntity* entity, bool ik);
    void ApplyConstraints();
    // Brings every attachment's transform up to date with the pose.
    void UpdateAttachments();
    // The time step of the last tick that advanced the tree.
    float GetLastTimeStep() const { return m_lastTimeStep; }
    float GetRootMotionScale() const { return m_rootMotionScale; }

    // --- Skeleton, bones and float tracks ---
    int GetBoneCount() const;
    // Null without a skeleton.
    const hkaSkeleton* GetHavokSkeleton() const;
    hkaAnimatedSkeleton* GetHavokAnimatedSkeleton() const { return m_kitSkeleton; }
    hkaPose* GetPose() { return m_pose; }
    const hkaPose* GetPose() const { return m_pose; }
    CHavokRes* GetResource() const { return m_resource; }
    // True when the animation resource's first binding was made for this
    // skeleton's kit skeleton (by name).
    bool IsAnimationOfSkeleton(const CHavokRes* animation) const;
    // The first bone of exactly that name (case counts); -1 when none.
    int GetBoneIndex(const char* name) const;
    int GetBoneIndex(const String& name) const { return GetBoneIndex(name.c_str()); }
    // -1 for a root bone or an index out of range (logged).
    int GetParentBoneIndex(unsigned bone) const;
    // The bone's transform in the skeleton's model space (relative to the
    // owning entity). Out of range: logged, the origin and the identity.
    void GetBoneLocalTransformation(unsigned bone, Vec3& position, Quaternion& rotation) const;
    Vec3 GetBoneLocalTranslation(unsigned bone) const;
    Quaternion GetBoneLocalRotation(unsigned bone) const;
    // The first count bones' model-space matrices (row vectors); count is
    // capped at the bone count.
    void GetMatricesModelSpace(Matrix* out, unsigned count) const;
    // The first float slot of exactly that name; -1 when none.
    int GetFloatTrackIndex(const char* name) const;
    // The slot's value from the last Sample; out of range: logged, 0.
    float GetFloatTrack(int index) const;

    // --- Root motion over the next dt ---
    void GetMovementDelta(float dt, Vec3& translation) const;
    void GetMovementDelta(float dt, Vec3& translation, Quaternion& rotation) const;
    // One leaf's motion, not scaled; identity for a node without motion.
    void GetMovementDelta(float dt, const CAnimNode* node, Vec3& translation, Quaternion& rotation);
    Vec3 GetMovementDeltaVector(float dt) const;

    // --- Saved state: controller, nodes, then the skeleton chunk ---
    void SerializeState(BinarySerialization::CSerializationBuffer& buffer) const;
    void DeserializeState(const BinarySerialization::CDeserializationBuffer& buffer);

    // --- Debug drawing (nothing) ---
    void Debug_RenderSkeleton(int, const Matrix&) {}
    void Debug_RenderAttachments(const String&) {}

    // --- Attachments (compiled with the world) ---
    // One per bone in bone order (attachment i is bone i's own), then the
    // resource's bone attachments in file order. Attach gives each a
    // transform without owner under the entity's transform (and registers
    // with the world's camera while FOV correction is on); Detach detaches
    // the entities hanging below them, frees the transforms and unregisters.
    void Attach(CWorld* world, int parentTransformId);
    void Detach(CWorld* world);
    bool IsAttached() const { return m_parentTransformId >= 0; }
    // UpdateAttachments (per tick) writes the attachments that have
    // something hanging below them; with FOV correction it also corrects
    // them and updates them at once. Any thread that owns the skeleton: it
    // writes only its own transforms and invalidates through the manager's
    // thread-safe call.

    // Writes the attachment's transform and brings it up to date at once,
    // children or not; its transform id, -1 while not attached.
    int UpdateAttachment(const CAnimAttachment* attachment) const;
    // The first of that name; -1 when there is none.
    int UpdateAttachment(const String& name) const;
    // FOV correction on; the comma-separated names are left uncorrected.
    // Names are never put back, and it stays on.
    void SetUseFovCorrection(const char* excluded);
    bool GetUseFovCorrection() const { return m_fovCorrection; }
    unsigned GetAttachmentCount() const { return m_attachments.Count(); }
    // The first of exactly that name; null when none.
    const CAnimAttachment* GetAttachment(const String& name) const;
    // The caller keeps the index below the count.
    const CAnimAttachment* GetAttachment(unsigned index) const { return &m_attachments[index]; }
    // The first of that name's bone; 0 when none.
    uint32_t GetAttachmentBoneIndex(const String& name) const;
    // Updated first; -1 when none or not attached.
    int GetAttachmentTransformId(const String& name) const;
    int GetAttachmentTransformId(unsigned index) const;
    // World place of the named attachment, updated first. A missing or
    // unattached one logs "Attachment %s not found" and answers the origin
    // or the identity.
    Vec3 GetAttachmentGlobalPosition(const char* name);
    Quaternion GetAttachmentGlobalOrientation(const char* name);
    // Appends copies of the bone's attachments in list order.
    void GetAttachmentsForBone(unsigned bone, TDynArray<CAnimAttachment>& out) const;
    // A new skeleton of the same resource with the same attachment list and
    // the reference pose, as the constructor makes it: not attached, no
    // nodes, FOV correction off.
    CAnimAnimatedSkeleton* CreateOfSameResource() const;

    // --- Procedural transforms (AnimTransformProcedureSkeleton.cpp) ---
    // One procedure per bone, updated every Tick and applied in list order
    // after sampling. The skeleton takes the procedure; a bone of -1 or past
    // the count logs "ProceduralTransformCreateRotation invalid bone index"
    // and deletes it. A bone's second procedure replaces (deletes) the first
    // in its place. Procedures destroyed externally are never deleted here,
    // only let go.
    struct SProceduralTransform
    {
        uint32_t m_bone;
        IAnimTransformProcedure* m_procedure;
    };
    void ProceduralTransformAdd(unsigned bone, IAnimTransformProcedure* procedure);
    // Angle and speed in degrees; the speed is also the target speed,
    // acceleration and deceleration.
    void ProceduralTransformCreateRotation(unsigned bone, const Vec3& axis, float angle, float speed);
    void ProceduralTransformCreateLookAt(unsigned bone, unsigned targetId, const char* attachment, const Vec3& up,
                                         unsigned aimAxis, unsigned upAxis, float speed);
    // Holds the bone's current model-space transform.
    void ProceduralTransformCreateOverride(unsigned bone);
    void ProceduralTransformCreateLocalSpace(unsigned bone);
    // The bone's procedure's answer; false when the bone has none.
    bool ProceduralTransformSetFloat(unsigned bone, const char* name, float value);
    bool ProceduralTransformSetVec4(unsigned bone, const char* name, const Vec4& value);
    // Null when the bone has none.
    SProceduralTransform* ProceduralTransformGet(unsigned bone);
    unsigned GetProceduralTransformCount() const { return m_procedures.Count(); }
    // Deletes the bone's procedure; false when it has none.
    bool ProceduralTransformClear(unsigned bone);
    // Takes the procedure out without deleting it; its bone, -1 when absent.
    int ProceduralTransformClear(IAnimTransformProcedure* procedure);
    // Deletes the procedure unless its owner destroys it.
    static void DeleteProcedure(IAnimTransformProcedure* procedure);

    // --- Bone constraints (AnimBoneConstraintSkeleton.cpp) ---
    // ApplyConstraints writes the cache's list of the resource into the pose
    // (model-space constraints into the model pose, the others into the
    // local pose), unless "a_constraints_enabled" is 0. The constructor
    // takes the list when the cache has one; AcquireConstraints does the
    // same later when none is held yet. The destructor releases it.
    void AcquireConstraints();
    // Null when there is none (or the entry is empty).
    const SAnimConstraintNode* GetConstraintList() const { return m_constraints; }

    // --- Inverse kinematics (AnimIK.cpp) ---
    // The first of these makes the IK state (enable count 1); from then on
    // every Sample asked for IK solves. Foot placement replaces both legs'
    // solvers; a three-joint table appends a limb.
    void IKCreateFootPlacementSolver(const CScriptObject& settings);
    void IKCreateFootPlacementSolver(const SIKFootPlacementSettings& settings);
    void IKCreateThreeJointsSolver(const CScriptObject& settings);
    void IKCreateThreeJointsSolver(const SIKThreeJointSettings& settings);
    void IKSetFilterParams(float rate, float limit);
    // The state exists and its enable count is 1 to 9.
    bool IsIKEnable() const;
    // Nests: true adds 1 to the enable count (and snaps the next solve),
    // false subtracts 1. Nothing without an IK state.
    void IKEnable(bool enabled);
    // Foot placement when both legs have solvers, else the three-joint limbs;
    // with IK off ("a_ik_enabled" 0 or the count 0 or below) the agent's
    // vertical offset goes back to 0. An entity without an agent solves
    // nothing.
    void IKSolve(CEntity* mesh);
    void IKSolveHelperFootPlacement(CEntity* mesh, CMoveAgent* agent, const hkQsTransformf& world,
                                    const hkQsTransformf& worldInverse);
    void IKSolveHelperThreeJoints(CEntity* mesh, CMoveAgent* agent, const hkQsTransformf& world,
                                  const hkQsTransformf& worldInverse);
    void IKDeleteAll();
    const CAnimIKState* GetIKState() const { return m_ik; }

    // The move agent of the owning entity (-1 none).
    int m_agentId = -1;

private:
    // --- Attachments ---
    // The attachment's matrix in model space from the current pose.
    Matrix AttachmentModelMatrix(const CAnimAttachment& attachment) const;
    // Writes the local transform of an attached attachment from m (not
    // invalidated).
    void WriteAttachment(const CAnimAttachment& attachment, const Matrix& m) const;
    // The FOV-corrected form of m under the parent transform.
    Matrix FovCorrect(const Matrix& m, int parentTransformId) const;
    // The kit skeleton and pose over the resource's first skeleton, and the
    // root; takes over the caller's reference on the resource.
    void Init(CHavokRes* resource);
    // One attachment per bone, then the resource's.
    void BuildAttachments(const CHavokRes& resource);
    // Root weights 1.0, scale 1.0, the root's child propagated.
    void PropagateWeights();
    // False (logged with what) for a bone past the count.
    bool CheckBone(unsigned bone, const char* what) const;

    // --- Procedural transforms ---
    // Every procedure's Update, then (from Sample) every ApplyTransform in
    // list order; deleting those the skeleton owns.
    void UpdateProceduralTransforms(float dt);
    void ApplyProceduralTransforms(CEntity* entity);
    void DeleteProceduralTransforms();
    TAnimArray<SProceduralTransform> m_procedures;

    // --- Bone constraints ---
    void ReleaseConstraints();
    SAnimConstraintNode* m_constraints = nullptr;
    // One user counted in the cache (also for an entry with an empty list).
    bool m_holdsConstraints = false;

    hkaAnimatedSkeleton* m_kitSkeleton = nullptr;
    hkaPose* m_pose = nullptr;
    CHavokRes* m_resource = nullptr;
    TAnimArray<CAnimAttachment> m_attachments;
    CAnimNodeRoot* m_root = nullptr;
    TAnimArray<CAnimNode*> m_nodes;     // owned, the root included
    TAnimArray<CAnimNode*> m_tickNodes; // ticked every tick
    TAnimArray<CAnimNodeAnimation*> m_animationNodes;
    TAnimArray<float> m_masterWeights;
    float m_rootMotionScale = 1.0f;
    float m_lastTimeStep = 0.0f;
    CBlendTreeController* m_controller = nullptr;
    bool m_ownsController = false;
    bool m_fovCorrection = false;
    CWorld* m_world = nullptr;
    int m_parentTransformId = -1;

    // --- Inverse kinematics ---
    CAnimIKState* m_ik = nullptr; // owned; null until an IK operation
};
