#pragma once
// CEntitySkinnedMesh: the animated mesh entity. It draws a skinned mesh
// resource with one skinning matrix per bone of its animated skeleton, may
// own a ragdoll (shared with the parts split off it; each entity shows one
// sub-ragdoll of it), maps its skeleton from another entity's, and draws
// X-ray and cloak overlays. The render scene sees it as one object: its
// visible chunks are gathered together under the skeleton's box.
//
// Skinning: every transform tick fills the skinning matrices with the
// skeleton's model-space bone matrices B (64 bytes each) and packs, bone by
// bone, S = N·B·W (N the resource's inverse bind matrix, W the entity's
// world matrix) in place into 48-byte records: three rows of four floats,
// row c holding column c of S. A bone's record starts at 48·i, below its own
// 64-byte source at 64·i, so no source is overwritten before it is read. The
// packed records reach the renderer as a copy inside one constant-buffer
// write command per tick.
//
// Lifecycle: constructed by scripts or by a split (with the skinned state
// flag), created from resources with Create, which shows no chunk (the
// caller shows them), attached and detached by the world, destroyed through
// the world (CWorld::DestroyEntity); its destructor hands its parts to the
// world too. The ragdoll goes with the last entity that destroys its
// sub-ragdoll.
//
// Failure: a skeleton of more than MaxBones bones is refused with an error
// and leaves the entity without skinning data (bone count 0); a mesh name
// that names no resource leaves it without a resource (the manager has no
// default), drawing nothing; a ragdoll name that names no physics resource,
// or one whose ragdoll has no piece, leaves the entity without a ragdoll
// (Create answers false for the second). Operations that
// need a ragdoll, a resource or a skeleton do nothing (or answer 0, null,
// -1 or the neutral value given beside them) without one.
//
// Thread-safety: the main thread owns the entity. TransformTickPrepareMT and
// TransformTickMT run in the transform jobs, one entity per job at a time;
// PostTransformTickMT in the post-transform jobs (it only sets dirty bits);
// the gathers in the render-list jobs, which only read the entity while the
// main thread leaves it alone.

#include "core/base/DynArray.h"
#include "core/base/SortedArray.h"
#include "core/base/String.h"
#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/world/EntityMesh.h"

#include <cstdint>

class CAnimAnimatedSkeleton;
class CAnimAttachment;
class CAnimSkinnedMeshRes;
class CChunkMaterial;
class CDecalInfo;
class CFragmentListMT;
class CPhysicsRagdoll;
class CPhysicsSubRagdoll;
class CScriptObject;
class hkpRigidBody;
struct SkinnedVertex;

class CEntitySkinnedMesh : public CEntityMesh
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_MESH | TYPE_SKINNEDMESH;
    // The most bones a skinned mesh's constant buffer holds.
    static constexpr uint32_t MaxBones = 114;
    // Bytes of a bone's model-space matrix and of its packed skinning matrix.
    static constexpr uint32_t SourceMatrixBytes = 64;
    static constexpr uint32_t PackedMatrixBytes = 48;
    // No sub-ragdoll, as the ragdoll answers it.
    static constexpr uint8_t NoSubRagdoll = 255;

    // One chunk's dissolve: alpha lost per second (0: not dissolving) and
    // the alpha (1 shown, 0 gone).
    struct SDissolveParams
    {
        float m_speed = 0.0f;
        float m_alpha = 1.0f;
    };

    // An entity split off this one, in split order.
    struct CPart
    {
        CEntitySkinnedMesh* m_entity = nullptr;
        uint32_t m_bone = 0;        // the ragdoll bone of the split
        uint32_t m_secondValue = 0; // middle split: the reattached bone; bone split: the attachment flag
        uint8_t m_type = 0;         // 1 split at the middle, 0 split at a bone
        uint8_t m_attached = 0;     // 1 while the part is in the world
    };

    // A bone copied from the mapping source: own bone, source bone.
    struct SMappingPair
    {
        uint16_t m_bone = 0;
        uint16_t m_sourceBone = 0;
    };

    // The tick-list bits the entity answers: the pre-tick main list and the
    // post-transform parallel list.
    static constexpr int PreTickMainList = 4;
    static constexpr int PostTransformParallelList = 2;
    // The fragment flag of skinned geometry.
    static constexpr uint32_t FragmentSkinnedMesh = 0x40;

    CEntitySkinnedMesh();
    // Frees the skinning data, the skeleton, this entity's sub-ragdoll (and
    // the ragdoll when it was the last), the parts (through the world) and
    // the resource.
    ~CEntitySkinnedMesh() override;

    // --- Creation ---
    // The skeleton of the skeleton resource, the mesh resource (empty: none,
    // always visible), the ragdoll of a physics resource (empty: none) and
    // the named material set. False for too many bones, or for a ragdoll
    // without a sub-ragdoll.
    bool Create(const String& skeletonName, const String& meshName, const String& ragdollName,
                const String& materialSetName);
    // Reallocates the skinning matrices (copied from source when given) and
    // a new constant buffer object, both of the bone count.
    void CreateSkinnedData(const Matrix* source);
    void DestroySkinnedData();

    // --- Overridden hooks, in slot order ---
    int GetAttachmentForBoneTransformId(unsigned bone) const override;
    int GetAttachmentTransformId(const String& name) const override;
    int UpdateAttachment(const String& name) const override;
    void OnParentSet() override;
    // Write and invalidate, then put this entity's sub-ragdoll there.
    void SetLocalTransform(const Vec3& position, const Quaternion& rotation) override;
    void SetLocalPosition(const Vec3& position) override;
    void SetLocalRotation(const Quaternion& rotation) override;
    void Attach(CWorld* world) override;
    void Detach(CWorld* world) override;
    int UsePreTick() override;
    void PrePhysicsTick() override;
    bool UsePostTick() override;
    int UsePostTransformTick() override;
    void PostTransformTick() override {}
    void PostTransformTickMT() override;
    void TransformTick() override;
    void TransformTickPrepareMT() override;
    void TransformTickMT() override;
    void DebugGatherRenderList() const override {}
    void GatherRenderListPerChunkMT(CFragmentListMT& list, unsigned short chunk, unsigned short flags,
                                    const Box& box) const override;
    bool GatherShadowLocalChunkMT(CFragmentListMT& list, unsigned chunk, unsigned mask, float fade) const override;
    // 1 while a chunk is visible, else 0.
    unsigned GetChunkCount() const override;
    CChunk* GetChunk(unsigned) const override { return nullptr; }
    // Shadow mode 2 casts, 1 does not, 0 as the resource says.
    bool GetCastsLocalShadow() const override;
    int GetAgent() const override { return m_agent; }
    void SetAgent(int agent) override;
    // With a ragdoll: its first body of this entity's sub-ragdoll; else the
    // world position and (0, 0, 0).
    Vec3 GetCenterOfMass() const override;
    Vec3 GetLocalCenterOfMass() const override;
    float GetMass() const override;
    // The skeleton's box once it was computed, else (-1, -1, -1)-(1, 1, 1).
    Box GetBoundingBox() const override;
    CGeometryBaseRes* GetResource() const override;

    // --- Transforms ---
    // Write and invalidate only (the move agents).
    void SetLocalTransformContinuous(const Vec3& position, const Quaternion& rotation);
    void ReinitializeRagdoll();

    // --- Bone attachments; each follows the bone to the part that shows it ---
    const CAnimAttachment* GetAttachment(const String& name) const;
    // Brings one attachment of the own skeleton up to date; its transform id.
    int UpdateAttachment(const CAnimAttachment* attachment) const;

    // --- Procedural transforms and IK, forwarded to the skeleton ---
    void ProceduralTransformCreateRotation(int bone, const Vec3& axis, float angle, float secondAngle);
    void ProceduralTransformCreateLookAt(int bone, int secondBone, const String& name, const Vec3& eyeOffset,
                                         float limit, float secondLimit, float weight);
    void ProceduralTransformCreateOverride(int bone);
    void ProceduralTransformCreateLocalSpace(int bone);
    void ProceduralTransformSetFloat(int bone, const String& name, float value);
    void ProceduralTransformSetVec4(int bone, const String& name, float x, float y, float z, float w);
    void ProceduralTransformClear(int bone);
    void IKSetFilterParams(float first, float second);
    void IKCreateFootPlacementSolver(CScriptObject& table);
    void IKCreateThreeJointsSolver(CScriptObject& table);
    void IKEnable(bool enable);
    bool IsIKEnable() const;
    float GetRootBoneVelocity() const;
    CAnimAnimatedSkeleton* GetSkeleton() const { return m_skeleton; }

    // --- Ragdoll queries ---
    CPhysicsRagdoll* GetRagdoll() const { return m_ragdoll; }
    uint8_t GetSubRagdollId() const { return m_subRagdollId; }
    // The ragdoll's box of the bone; the empty box without a ragdoll.
    Box GetBoundingBoxForBone(int bone) const;
    // The bone count of this sub-ragdoll's skeleton; 0 without a ragdoll.
    int GetNumBones() const;
    bool IsRagdollEnabled() const { return m_ragdollEnabled; }
    bool IsRagdollMotorEnabled() const { return m_ragdollMotorEnabled; }

    // --- State ---
    String GetResourceName() const;
    CAnimSkinnedMeshRes* GetSkinnedResource() const { return m_resource; }
    uint32_t GetBoneCount() const { return m_boneCount; }
    // The skinning matrices: 64-byte bone matrices before a transform tick,
    // 48-byte packed records after it.
    const Matrix* GetSkinningMatrices() const { return m_skinningMatrices; }
    uint16_t GetConstantBufferId() const { return m_constantBufferId; }
    // Each re-evaluates the pre-tick lists when the flag changes.
    void SetPaused(bool paused);
    bool IsPaused() const { return m_paused; }
    void SetSkeletonUpdateForced(bool forced);
    bool IsSkeletonUpdateForced() const { return m_skeletonUpdateForced; }
    void SetXRayWeight(float weight) { m_xrayWeight = weight; }
    void SetCloakWeight(float weight) { m_cloakWeight = weight; }
    bool IsXRayEnabled() const { return m_xrayWeight > 0.0f; }
    const TDynArray<CPart>& GetParts() const { return m_parts; }

    // --- Ragdoll control (EntitySkinnedMeshRagdoll.cpp); each does nothing
    // without a ragdoll. Enabled and not pinned runs this entity's
    // sub-ragdoll powered with the motor, free without it; disabled or
    // pinned keyframes it. ---
    void EnableRagdoll();
    void DisableRagdoll();
    // The ragdoll blends out over the simulated duration (unless pinned);
    // the linked entities' ragdolls are disabled at once.
    void DisableRagdollBlended(float duration);
    void EnableLinkedRagdolls();
    void DisableLinkedRagdolls();
    void EnableRagdollMotor();
    void DisableRagdollMotor();
    void PinRagdoll(bool pin);
    void PinRagdollBone(int bone, bool pin);
    void EnableRagdollPenetrationControl();
    void DisableRagdollPenetrationControl();
    bool IsRagdollPenetrating();
    bool IsRagdollPenetrationControlEnabled() const;
    bool IsRagdollActive() const;
    bool IsRagdollPinned() const { return m_ragdollPinned; }
    // Spread over every body of the sub-ragdoll.
    void ApplyRagdollImpulse(const Vec3& impulse);
    // Only for a bone with a body in the sub-ragdoll.
    void ApplyRagdollImpulseToBone(int bone, const Vec3& impulse, float spread);
    void ApplyRagdollImpulseAtPoint(int bone, const Vec3& point, const Vec3& impulse);
    // Takes the bone's joint out of the physics world (the root has none).
    void DisableJointForBone(int bone);
    void SetSlowMotion(float a, float b);
    // Collision layer overrides of the sub-ragdoll, for the current type,
    // all three types or one; all but OfBone reach the parts too.
    void OverrideRagdollCollisionGroup(EPhysicsLayer layer);
    void OverrideRagdollCollisionGroupAtAllStates(EPhysicsLayer layer);
    void OverrideRagdollCollisionGroupAtState(EPhysicsLayer layer, uint8_t type);
    void OverrideRagdollCollisionGroupOfBone(EPhysicsLayer layer, int bone);
    void OverrideRagdollCollisionGroupOfBoneAtAllStates(EPhysicsLayer layer, int bone);
    void OverrideRagdollCollisionGroupOfBoneAtState(EPhysicsLayer layer, uint8_t type, int bone);

    // --- Links to other ragdolls ---
    // Hangs the other entity's ragdoll on the named bone of this ragdoll;
    // false when either has none or the ragdoll refuses.
    bool CreateRagdollLink(CEntitySkinnedMesh* other, const String& boneName, uint32_t mode);
    bool BreakRagdollLink();
    void CreateRagdollChain(const String& firstBoneName, const String& secondBoneName);

    // --- Splitting and parts ---
    // Cut this entity's sub-ragdoll; the new sub-ragdoll's id, shown by a new
    // part entity, or NoSubRagdoll (nothing made) without a ragdoll or when
    // the ragdoll refuses.
    uint8_t SplitRagdollAtMiddle(int bone, int reattachedBone);
    uint8_t SplitRagdollAtBone(int bone, uint32_t attachmentFlag);
    // A new entity showing the sub-ragdoll with this one's skeleton pose,
    // skinning, resource, shader bind, box, dissolve and agent; no chunk
    // shown, not attached.
    CEntitySkinnedMesh* CreatePart(uint8_t subRagdollId);
    // The entities held at the attachments of bones now in the part move
    // under the part's attachment at the same position.
    void DisjoinAttachments(CEntitySkinnedMesh* part);
    // This entity or a part (parts of parts too) of that id; null when none.
    CEntitySkinnedMesh* GetPart(int entityId);
    // The entity showing the bone's sub-ragdoll; null when the bone has none.
    CEntitySkinnedMesh* GetPartForBone(int ragdollBone) const;
    // The entity of the sub-ragdoll; this one without a ragdoll.
    CEntitySkinnedMesh* GetDisjoinedPart(uint8_t subRagdollId);
    // Tells the agents held at the part's attachments "PARENT_BEING_DESTROYED",
    // then takes the part out of the world; false when no part has the id.
    bool DetachDisjoinedPart(int entityId);

    // --- Ragdoll state record (EntitySkinnedMeshState.cpp) ---
    // A new table: "RagdollPartId", "Transform", "Parts" (with parts only,
    // each with its own record under "Part"), "BoneTransforms",
    // "PinnedBone"; empty without a ragdoll.
    CScriptObject SerializeRagdollState();
    // Renumbers the sub-ragdoll, places a part, splits again as recorded and
    // restores the pose and pin. False without a ragdoll, and false with
    // nothing changed for a record that fails its checks: ids below 32,
    // bones of the ragdoll (-1 for no pinned bone), exactly 7 finite
    // numbers per transform and per bone.
    bool DeserializeRagdollState(const CScriptObject& table);

    // --- Dissolve (EntitySkinnedMeshDissolve.cpp) ---
    // Once: every chunk still shown fades over the duration (r_dissolve_time
    // for a negative one, at once for 1e-4 s or less), the parts with it; the
    // scripts hear "CEntitySkinnedMesh_StartDissolve" (agent, duration). The
    // delay is the parts' and the scripts' only.
    void StartDissolving(float delay, float duration) override;
    // One chunk fades over the duration, on the parts too; also after
    // StartDissolving. A chunk past the mesh's fades nothing here.
    void StartDissolvingChunkByIndex(unsigned chunk, float duration);
    // Before StartDissolving only: a negative time dissolves now, else the
    // world starts the dissolve after that many seconds of game time.
    void SetAutoDelete(float time);
    // Before StartDissolving only: every chunk at 1 - amount (amount at most
    // 1), stopped; 0 or less shows the mesh again with the normal shaders.
    void ManualDissolve(float amount);
    // One chunk at 1 - amount (clamped to 0..1), stopped; warns after
    // StartDissolving and still sets it.
    void ManualDissolveChunk(unsigned chunk, float amount);
    // 1 before any dissolve and for a chunk past the mesh's.
    float GetChunkDissolveAlpha(unsigned chunk) const;
    // The fading chunks lose speed x dt; a chunk reaching 0 is hidden.
    void PostPhysicsTick() override;
    bool IsAutoDissolveStarted() const { return m_autoDissolveStarted; }
    const TDynArray<SDissolveParams>& GetDissolveParams() const { return m_dissolveParams; }

    // --- Decals and vertex frames (EntitySkinnedMeshDecals.cpp) ---
    // Queues a decal on the skin around the ragdoll bone through its spawn
    // job; the decal manager's id, or -1 (the manager full, decals
    // forbidden, nothing shown that takes decals, no ragdoll, no animation
    // bone there).
    int SpawnDecal(const CDecalInfo& info, const Vec3& position, const Vec3& direction, int ragdollBone);
    // Skins one vertex record of the resource's skinned format with the
    // packed skinning matrices (after a transform tick): world position,
    // tangent, bitangent and normal, none normalised. positionAndNormalOnly
    // leaves tangent and bitangent untouched. A bone index past the bone
    // count adds nothing.
    void GetSkinnedTBN(const SkinnedVertex& vertex, Vec3& position, Vec3& tangent, Vec3& bitangent, Vec3& normal,
                       bool positionAndNormalOnly) const;

    // --- Skeleton mapping ---
    // Copies every transform tick the local pose of the bones shared by name
    // with the source's skeleton (Trajectory and Root and the first shared
    // bone left out); a warning and no mapping when no bone remains.
    void CreateSkeletonMapping(CEntitySkinnedMesh* source);
    int GetMappingSource() const { return m_mappingSource; }
    int GetMappingSourceRagdollBone() const { return m_mappingSourceRagdollBone; }
    const TDynArray<SMappingPair>& GetMappingPairs() const { return m_mappingPairs; }

    // --- Skinning ---
    // Sends the packed matrices to the constant buffer again.
    void UpdateConstantBuffer() const;
    // Packs count 64-byte model-space matrices in place into 48-byte
    // skinning matrices S = N·B·W and extends box by each bone's world
    // origin (row 3 of B·W). N is inverseBind[i] for the first
    // inverseBindCount bones and the identity past them (a resource with
    // fewer bind matrices than the skeleton has bones).
    static void PackSkinningMatrices(Matrix* matrices, uint32_t count, const Matrix* inverseBind,
                                     uint32_t inverseBindCount, const Matrix& world, Box& box);

    // --- Chunk visibility (main thread; no recursion into parts but
    // HideAllChunks) ---
    void SetChunkVisible(bool visible, const String& name);
    void SetChunkVisibleByIndex(bool visible, unsigned index);
    void ShowAllChunks();
    void HideAllChunks(bool recursive);
    // Chunk indices in ascending order, each once.
    using TVisibleChunks = TSortedArray<uint16_t, Less<uint16_t>, true>;
    const TVisibleChunks& GetVisibleChunks() const { return m_visibleChunks; }
    bool IsChunkVisible(uint16_t chunk) const;

    // --- Drawing (gather jobs) ---
    // The fragments of the visible chunks in the pass; their number. mask is
    // the fragments' cull mask.
    unsigned GatherChunkListMT(CFragmentListMT& list, EShaderPass pass, const Box& box, float fade,
                               unsigned mask) const;
    // The X-ray chunks whose shown chunk is visible, with the X-ray material.
    unsigned PushChunksXRay(CFragmentListMT& list, EShaderPass pass, const Box& box) const;
    // The listed chunks with one material for all of them.
    unsigned PushChunksCustomMaterial(CFragmentListMT& list, EShaderPass pass, const Box& box,
                                      const CChunkMaterial& material, const TDynArray<uint16_t>& chunks, float alpha,
                                      float refractionFactor) const;

protected:
    // The pre-draw command that fills the constant buffer with the packed
    // matrices; nothing without a buffer.
    void SendSkinningMatrices() const;
    // Copies the mapped bones from the mapping source, or clears a mapping
    // whose source is gone.
    void ApplySkeletonMapping();
    void ClearSkeletonMapping();
    // The entity that shows the sub-ragdoll of that ragdoll bone when it is
    // not this one's; null otherwise.
    CEntitySkinnedMesh* GetEntityShowingBone(int animationBone) const;
    // The first body of this entity's sub-ragdoll; null without one.
    const hkpRigidBody* GetFirstRigidBody() const;
    // The world matrix of the transform; the identity without one.
    Matrix GetWorldMatrix() const;
    void FreeSkinningMatrices();
    // This entity's sub-ragdoll; null without a ragdoll.
    CPhysicsSubRagdoll* GetOwnSubRagdoll() const;
    // The entities of sub-ragdoll 0 of the ragdolls linked to a bone of this
    // entity's sub-ragdoll (or of the given one).
    TDynArray<CEntitySkinnedMesh*> GetLinkedEntities(uint8_t subRagdollId) const;
    // The type that enabled, pinned and motor give the sub-ragdoll.
    uint8_t RunningType() const;
    uint8_t Split(bool middle, int bone, uint32_t secondValue);
    // Disables the ragdoll, blending it out over the duration when asked
    // and not pinned.
    void StopRagdoll(bool blended, float duration);
    void SetRagdollMotor(bool enabled);
    // DeserializeRagdollState after the checks.
    void RestoreRagdollState(const CScriptObject& table);
    // One record per chunk of the resource on first use (none without one).
    void CreateDissolveParams();
    void BindDissolveShadersOnce();
    // The chunk's fAlphaMultiplier from its alpha.
    void WriteChunkAlpha(unsigned chunk);
    void WriteAllChunkAlphas();

    CAnimSkinnedMeshRes* m_resource = nullptr; // one reference held
    uint32_t m_boneCount = 0;
    Matrix* m_skinningMatrices = nullptr; // m_boneCount matrices, owned
    uint16_t m_constantBufferId = 0;      // 0: none
    TVisibleChunks m_visibleChunks;
    TDynArray<SDissolveParams> m_dissolveParams; // per chunk, made on first use
    bool m_chunkDissolveRunning = false;
    CPhysicsRagdoll* m_ragdoll = nullptr; // shared with the parts
    float m_blendOutWeight = 0.0f;
    float m_blendOutDuration = 0.0f;
    uint8_t m_subRagdollId = 0;
    bool m_ragdollEnabled = false;
    bool m_ragdollPinned = false;
    bool m_ragdollMotorEnabled = false;
    bool m_preTickRequested = false;
    TDynArray<CPart> m_parts;
    CAnimAnimatedSkeleton* m_skeleton = nullptr; // owned
    int m_mappingSource = 0;                     // entity id; 0 none
    int m_mappingSourceRagdollBone = -1;
    TDynArray<SMappingPair> m_mappingPairs;
    uint16_t m_preparedUpdateCounter = 0xFFFF; // 0xFFFF: not prepared yet
    int m_agent = -1;
    Box m_boundingBox = Box::Empty(); // world space
    bool m_autoDissolveStarted = false;
    bool m_paused = false;
    bool m_skeletonUpdateForced = false;
    float m_xrayWeight = 0.0f;
    float m_cloakWeight = 0.0f;

public:
    // Every chunk is drawn into the outline, shown or not.
    bool m_outlineAllChunksRendered = false;
};
