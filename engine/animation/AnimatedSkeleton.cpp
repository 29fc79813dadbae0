// The animated skeleton over the kit's animated skeleton and pose: its node
// tree and master weights, the per-tick calls, bone and float-track queries,
// root motion and its save chunk. The attachments' transforms are in
// AnimatedSkeletonAttachments.cpp, compiled with the world.
#include "engine/animation/AnimatedSkeleton.h"

#include "core/log/Log.h"
#include "engine/animation/BlendTreeControllerCalls.h"
#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimNodeAnimation.h"
#include "engine/animation/AnimationControl.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/reflection/BinaryStateBuffer.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "platform/havok/KitAnimatedSkeleton.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitAnimationContainer.h"

#include <cmath>
#include <mutex>
#include <unordered_set>

namespace
{
// Joins a tree of animation nodes to the kit's skeleton and pose. Tick runs the nodes, spreads
// weights down from the root and advances the kit's time; Sample then blends the animations into
// the pose, applies the procedures and solves inverse kinematics. Bone and float queries read that
// pose, so they show the last Sample, whereas root motion comes from the kit skeleton's controls.
// If the resource fails to load, the object still exists but without root, kit skeleton or pose,
// which is why many methods test for them. A locked global set records which skeletons are alive.
CNoBlendTreeControllerCalls GNoBlendTreeControllerCalls;
} // namespace

// Constant-initialised, so it refers to the fallback before any dynamic initialiser runs.
constinit TInstalledService<IBlendTreeControllerCalls> GBlendTreeControllerCalls{GNoBlendTreeControllerCalls};

namespace
{
// Every skeleton that exists, for the holders of pointers they did not make.
// Skeletons are made on loading threads too, hence the lock.
std::mutex GLiveSkeletonsLock;
std::unordered_set<const CAnimAnimatedSkeleton*> GLiveSkeletons;

// Called by both constructors and the destructor, so the set follows object lifetime exactly,
// including skeletons whose resource failed to load.
void SetLive(const CAnimAnimatedSkeleton* skeleton, bool live)
{
    const std::lock_guard<std::mutex> lock(GLiveSkeletonsLock);
    if (live)
        GLiveSkeletons.insert(skeleton);
    else
        GLiveSkeletons.erase(skeleton);
}
} // namespace

// Leaves the skeleton without a resource; CreateOfSameResource uses it and then calls Init itself.
CAnimAnimatedSkeleton::CAnimAnimatedSkeleton() { SetLive(this, true); }

CAnimAnimatedSkeleton::CAnimAnimatedSkeleton(const String& skeletonName)
{
    SetLive(this, true);
    // The reference obtained here passes to m_resource through Init. On the failure path
    // m_resource is never set, so the destructor would not release it and it is given back below.
    CHavokRes* resource = GHavokRes.GetRes(skeletonName, 0);
    if (!resource || !resource->GetHavokSkeleton(0))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Failed to create skeleton '%s'\n", skeletonName.c_str());
        if (resource)
            resource->RemoveRef(0);
        return;
    }
    // Init comes first because BuildAttachments reads the bones through the kit skeleton that Init
    // creates.
    Init(resource);
    BuildAttachments(*resource);
}

// Takes over one reference to the resource from the caller and adds none itself; the destructor
// releases it. The resource must have a skeleton at index 0, which is not tested here.
void CAnimAnimatedSkeleton::Init(CHavokRes* resource)
{
    m_resource = resource;
    const hkaSkeleton* skeleton = resource->GetHavokSkeleton(0);
    m_kitSkeleton = new hkaAnimatedSkeleton(skeleton);
    m_pose = new hkaPose(skeleton);
    // Gives bone queries defined values before the first Sample.
    m_pose->setToReferencePose();
    AcquireConstraints();
    m_root = new CAnimNodeRoot(this);
}

// Makes a fresh skeleton on the same resource. Attachments and the agent id carry over, but nodes,
// master weights, controller and procedures do not. The caller owns the result.
CAnimAnimatedSkeleton* CAnimAnimatedSkeleton::CreateOfSameResource() const
{
    auto* copy = new CAnimAnimatedSkeleton();
    if (m_resource)
    {
        // Init keeps a reference without adding one, and both skeletons will release theirs, so
        // the copy needs its own.
        m_resource->AddRef(false, 0);
        copy->Init(m_resource);
    }
    // The list as the constructor builds it: no transforms, FOV flags set.
    copy->m_attachments.Reserve(m_attachments.Count());
    for (const CAnimAttachment& attachment : m_attachments)
    {
        copy->m_attachments.PushBack(attachment);
        CAnimAttachment& made = copy->m_attachments[copy->m_attachments.Count() - 1];
        made.m_transformId = -1;
        made.m_fov = true;
    }
    copy->m_agentId = m_agentId;
    return copy;
}

CAnimAnimatedSkeleton::~CAnimAnimatedSkeleton()
{
    // Comes first so that IsLive and IsLiveNode stop finding this object before its nodes go. The
    // lock also makes the destructor wait for an IsLiveNode walk that is still reading m_nodes.
    SetLive(this, false);
    IKDeleteAll(); // inverse kinematics
    // A controller that was only lent to the skeleton is left to its owner.
    if (m_controller && m_ownsController)
        GBlendTreeControllerCalls.Get().Delete(m_controller);
    // Nodes go first: a leaf leaving takes its control out of the kit
    // skeleton, which must still be there.
    for (CAnimNode* node : m_nodes)
        delete node;
    m_nodes.Clear();
    m_root = nullptr;
    if (m_kitSkeleton)
        m_kitSkeleton->removeReference();
    m_kitSkeleton = nullptr;
    delete m_pose;
    m_pose = nullptr;
    // Released only after the kit skeleton and the pose are gone, since both were built on the
    // hkaSkeleton that the resource holds.
    if (m_resource)
        m_resource->RemoveRef(0);
    DeleteProceduralTransforms();
    ReleaseConstraints();
}

// Puts one attachment per bone first, so for these the attachment index equals the bone index,
// then adds the resource's own. Skipped entries leave no gap: with 40 bones and 3 stored
// attachments of which the second is bad, the other two get 40 and 41.
void CAnimAnimatedSkeleton::BuildAttachments(const CHavokRes& resource)
{
    const hkaSkeleton* skeleton = GetHavokSkeleton();
    const int bones = GetBoneCount();
    const int stored = resource.GetHavokAttachmentsNum();
    // A negative stored count is treated as none, which keeps the sum from shrinking below the
    // bone count.
    m_attachments.Reserve(uint32_t(bones + (stored > 0 ? stored : 0)));
    for (int bone = 0; bone < bones; ++bone)
    {
        CAnimAttachment own;
        own.m_name = String(skeleton->m_bones[bone].m_name.cString());
        own.m_bone = uint32_t(bone);
        m_attachments.PushBack(own);
    }
    for (int i = 0; i < stored; ++i)
    {
        const hkaBoneAttachment* kit = resource.GetHavokAttachment(i);
        // A bone the skeleton lacks would be read past its pose.
        if (!kit || kit->m_boneIndex < 0 || kit->m_boneIndex >= bones)
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Skeleton attachment '%s' on missing bone %d skipped\n",
                              kit ? kit->m_name.cString() : "", kit ? int(kit->m_boneIndex) : -1);
            continue;
        }
        CAnimAttachment attachment;
        attachment.m_name = String(kit->m_name.cString());
        attachment.m_bone = uint32_t(kit->m_boneIndex);
        HavokMatrixToMatrix(&attachment.m_offset, kit->m_boneFromAttachment);
        m_attachments.PushBack(attachment);
    }
}

// --- Nodes and blend tree ---

void CAnimAnimatedSkeleton::AddAnimNode(CAnimNode* node, bool tick)
{
    // m_nodes is the owning list that the destructor deletes from. m_tickNodes repeats some of the
    // same pointers and must not be used to delete them.
    m_nodes.PushBack(node);
    if (tick)
        m_tickNodes.PushBack(node);
}

// This list does not own its entries, so the node must also be in m_nodes to be deleted with the
// skeleton.
void CAnimAnimatedSkeleton::AddAnimationNode(CAnimNodeAnimation* node) { m_animationNodes.PushBack(node); }

void CAnimAnimatedSkeleton::SetBlendTreeRoot(CAnimNode* node)
{
    if (!m_root)
        return;
    m_root->SetChild(node);
    // Weights are spread at once, so a Sample before the next Tick already uses those of the new
    // tree.
    ActivateAnimations();
    m_root->SetActive(true);
}

// Needs m_root; callers test it. The scale and the root's bone weights go back to 1 on each run
// because the nodes receive pointers to them, and values left from an earlier run would otherwise
// carry into this one.
void CAnimAnimatedSkeleton::PropagateWeights()
{
    m_rootMotionScale = 1.0f;
    TAnimArray<float>& boneWeights = m_root->GetBoneWeights();
    for (float& weight : boneWeights)
        weight = 1.0f;
    if (CAnimNode* child = m_root->GetChild())
        child->UpdateRecursive(1.0f, boneWeights.Data(), &m_rootMotionScale);
}

void CAnimAnimatedSkeleton::ActivateAnimations()
{
    if (m_root)
        PropagateWeights();
}

void CAnimAnimatedSkeleton::SetBlendTreeActive(bool active)
{
    if (!m_root)
        return;
    // Only the child is told, and while the root still counts as active. Switching on sets just
    // the flag; weights follow in the next Tick.
    if (!active && m_root->GetChild())
        m_root->GetChild()->OnDeactivation();
    m_root->SetActive(active);
}

// Asks for a controller as well, while Tick looks only at the root: a tree without a controller
// still ticks but is reported inactive here.
bool CAnimAnimatedSkeleton::IsBlendTreeActive() const { return m_controller && m_root && m_root->IsActive(); }

// --- Master weights ---

void CAnimAnimatedSkeleton::SetBlendTreeMasterWeightsCount(unsigned count)
{
    // Resizing discards earlier values: every weight is 0 afterwards, including those whose index
    // existed before.
    m_masterWeights.Reserve(count);
    m_masterWeights.Resize(count);
    for (float& weight : m_masterWeights)
        weight = 0.0f;
}

float CAnimAnimatedSkeleton::GetBlendTreeMasterWeight(unsigned index) const
{
    // An index past the end is logged and reads as 0, so a caller cannot tell it from a real zero
    // weight by the result alone.
    if (index < m_masterWeights.Count())
        return m_masterWeights[index];
    GLogSystem.PrintF(nullptr, LOG_WARNING, "CAnimAnimatedSkeleton: no master weight %u (of %u)\n", index,
                      m_masterWeights.Count());
    return 0.0f;
}

void CAnimAnimatedSkeleton::SetBlendTreeMasterWeight(unsigned index, float weight)
{
    if (index < m_masterWeights.Count())
    {
        m_masterWeights[index] = weight;
        return;
    }
    GLogSystem.PrintF(nullptr, LOG_WARNING, "CAnimAnimatedSkeleton: no master weight %u (of %u)\n", index,
                      m_masterWeights.Count());
}

// --- Per tick ---

void CAnimAnimatedSkeleton::Tick(float dt)
{
    if (m_root && m_root->IsActive())
    {
        // By index: a node's tick may make nodes.
        for (uint32_t i = 0; i < m_tickNodes.Count(); ++i)
            m_tickNodes[i]->Tick(dt);
        // Runs after the node ticks so that weights they changed count in this same frame, and
        // before Sample, which blends with them.
        PropagateWeights();
        m_kitSkeleton->stepDeltaTime(dt);
        m_lastTimeStep = dt;
    }
    // Procedures keep moving while the tree is inactive.
    UpdateProceduralTransforms(dt);
}

void CAnimAnimatedSkeleton::Sample(CEntity* entity, bool ik)
{
    if (!m_kitSkeleton)
        return;
    hkArray<hkReal>& floats = m_pose->getFloatSlotValues();
    // The sampler rewrites the local pose, so the unsynced access avoids bringing old values up to
    // date first. A skeleton without float slots passes null for the second buffer.
    m_kitSkeleton->sampleAndCombineAnimations(m_pose->accessUnsyncedPoseLocalSpace().begin(),
                                              floats.isEmpty() ? nullptr : floats.begin());
    // Procedures work on the freshly sampled pose, so their changes do not pile up from frame to
    // frame. The solver runs afterwards and sees the pose with them included.
    ApplyProceduralTransforms(entity);
    // --- Inverse kinematics ---
    if (ik && m_ik)
        IKSolve(entity);
}

// --- Bones and float tracks ---

int CAnimAnimatedSkeleton::GetBoneCount() const
{
    // Without a kit skeleton the count is 0, so every index test against it fails before m_pose is
    // touched.
    const hkaSkeleton* skeleton = GetHavokSkeleton();
    return skeleton ? skeleton->m_bones.getSize() : 0;
}

const hkaSkeleton* CAnimAnimatedSkeleton::GetHavokSkeleton() const
{
    return m_kitSkeleton ? m_kitSkeleton->getSkeleton() : nullptr;
}

bool CAnimAnimatedSkeleton::IsAnimationOfSkeleton(const CHavokRes* animation) const
{
    const hkaAnimationBinding* binding = animation ? animation->GetHavokBinding(0) : nullptr;
    return binding && binding->matchesSkeleton(GetHavokSkeleton());
}

int CAnimAnimatedSkeleton::GetBoneIndex(const char* name) const
{
    const hkaSkeleton* skeleton = GetHavokSkeleton();
    // Gives -1 without a skeleton or a name, the same answer as for a name that no bone has.
    return skeleton && name ? hkaSkeletonUtils::findBoneWithName(*skeleton, name) : -1;
}

bool CAnimAnimatedSkeleton::CheckBone(unsigned bone, const char* what) const
{
    // The unsigned compare also rejects a -1 passed on from GetBoneIndex, since it becomes
    // 4294967295. The second argument only names the caller in the log.
    if (bone < unsigned(GetBoneCount()))
        return true;
    GLogSystem.PrintF(nullptr, LOG_WARNING, "CAnimAnimatedSkeleton::%s: no bone %u (of %d)\n", what, bone,
                      GetBoneCount());
    return false;
}

int CAnimAnimatedSkeleton::GetParentBoneIndex(unsigned bone) const
{
    if (!CheckBone(bone, "GetParentBoneIndex"))
        return -1;
    const hkaSkeleton* skeleton = GetHavokSkeleton();
    // A root bone has parent -1, so that result alone does not mean an error. The size test covers
    // a parent list shorter than the bone list.
    return int(bone) < skeleton->m_parentIndices.getSize() ? skeleton->m_parentIndices[int(bone)] : -1;
}

void CAnimAnimatedSkeleton::GetBoneLocalTransformation(unsigned bone, Vec3& position, Quaternion& rotation) const
{
    if (!CheckBone(bone, "GetBoneLocalTransformation"))
    {
        position = Vec3(0.0f, 0.0f, 0.0f);
        rotation = Quaternion::Identity();
        return;
    }
    // These values are in model space, relative to the skeleton's origin and not to the parent
    // bone. The kit works them out from the local pose when they are out of date.
    const hkQsTransformf& model = m_pose->calculateBoneModelSpace(int(bone));
    position = HavokVectorToVec3(model.m_translation);
    rotation = HavokQuaternionToQuaternion(model.m_rotation);
}

Vec3 CAnimAnimatedSkeleton::GetBoneLocalTranslation(unsigned bone) const
{
    Vec3 position;
    Quaternion rotation;
    GetBoneLocalTransformation(bone, position, rotation);
    return position;
}

Quaternion CAnimAnimatedSkeleton::GetBoneLocalRotation(unsigned bone) const
{
    Vec3 position;
    Quaternion rotation;
    GetBoneLocalTransformation(bone, position, rotation);
    return rotation;
}

void CAnimAnimatedSkeleton::GetMatricesModelSpace(Matrix* out, unsigned count) const
{
    if (!m_pose)
        return;
    const unsigned bones = unsigned(GetBoneCount());
    // Capped at the bone count: asking for 80 matrices of a 60-bone skeleton requests 60, so the
    // caller must not count on the last 20 entries being filled.
    HavokPoseToMatricesModelSpace(out, int(count < bones ? count : bones), m_pose);
}

int CAnimAnimatedSkeleton::GetFloatTrackIndex(const char* name) const
{
    const hkaSkeleton* skeleton = GetHavokSkeleton();
    if (!skeleton || !name)
        return -1;
    // The position found is the index GetFloatTrack takes. A -1 passed on to it is refused there
    // with a warning and reads as 0.
    for (int i = 0; i < skeleton->m_floatSlots.getSize(); ++i)
        if (skeleton->m_floatSlots[i] == name)
            return i;
    return -1;
}

float CAnimAnimatedSkeleton::GetFloatTrack(int index) const
{
    if (m_pose && index >= 0 && index < m_pose->getFloatSlotValues().getSize())
        return m_pose->getFloatSlotValues()[index];
    GLogSystem.PrintF(nullptr, LOG_WARNING, "CAnimAnimatedSkeleton::GetFloatTrack: no float track %d\n", index);
    return 0.0f;
}

// --- Root motion ---

namespace
{
// The blended extracted motion of the kit skeleton's controls; the identity
// without a kit skeleton.
hkQsTransformf DeltaReferenceFrame(const hkaAnimatedSkeleton* kit, float dt)
{
    hkQsTransformf delta;
    delta.setIdentity();
    if (kit)
        kit->getDeltaReferenceFrame(dt, delta);
    return delta;
}
} // namespace

void CAnimAnimatedSkeleton::GetMovementDelta(float dt, Vec3& translation) const
{
    // The scale is the one the last PropagateWeights left, so the result depends on the blend tree
    // as well as on dt.
    translation = HavokVectorToVec3(DeltaReferenceFrame(m_kitSkeleton, dt).m_translation) * m_rootMotionScale;
}

void CAnimAnimatedSkeleton::GetMovementDelta(float dt, Vec3& translation, Quaternion& rotation) const
{
    const hkQsTransformf delta = DeltaReferenceFrame(m_kitSkeleton, dt);
    translation = HavokVectorToVec3(delta.m_translation);
    rotation = HavokQuaternionToQuaternion(delta.m_rotation);
    const float s = m_rootMotionScale;
    // At full scale the kit's rotation is returned as it is, without a detour through trigonometry
    // and its rounding.
    if (s == 1.0f)
        return;
    translation = translation * s;
    // The angle scaled by s about the same axis; w is clamped so that a
    // rotation normalised a hair past 1 stays a number.
    const float w = std::fmax(-1.0f, std::fmin(1.0f, rotation.w));
    // h is half the turn, as w is the cosine of the half angle. A 60 degree turn has w = 0.866 and
    // h = 0.524; with s = 0.5, scaled is 0.262, whose cosine 0.966 is the w of a 30 degree turn.
    const float h = std::acos(w);
    const float sinH = std::sin(h);
    // The axis is the vector part divided by sin(h), which cannot be done near 0. For a tiny turn
    // sinScaled is near 0 too, so the default axis hardly shows.
    Vec3 axis(0.0f, 0.0f, 1.0f);
    if (std::fabs(sinH) >= 0.00001f)
        axis = Vec3(rotation.x / sinH, rotation.y / sinH, rotation.z / sinH);
    const float scaled = (2.0f * h * s) * 0.5f;
    const float sinScaled = std::sin(scaled);
    rotation = Quaternion(std::cos(scaled), axis.x * sinScaled, axis.y * sinScaled, axis.z * sinScaled);
}

// Reads the motion of a single leaf's animation, with neither blend weights nor the root motion
// scale applied. A null node, a node that is no leaf, or an animation without extracted motion
// gives no movement.
void CAnimAnimatedSkeleton::GetMovementDelta(float dt, const CAnimNode* node, Vec3& translation, Quaternion& rotation)
{
    hkQsTransformf delta;
    delta.setIdentity();
    // The node is only read; the leaf query is not const.
    CAnimNodeAnimation* leaf = node ? const_cast<CAnimNode*>(node)->AsAnimationNode() : nullptr;
    const CAnimAnimationControl* control = leaf ? leaf->GetAnimation() : nullptr;
    const hkaAnimation* animation = control ? control->getAnimation() : nullptr;
    if (animation && animation->hasExtractedMotion())
    {
        hkReal future = 0.0f;
        int loops = 0;
        // Yields the local time after dt and the loops passed on the way. A looping 1 s clip at
        // 0.9 s, played at normal speed with dt 0.2, ends at 0.1 with one loop; without the count
        // the motion would seem to run backwards.
        control->getFutureTime(dt, future, loops);
        animation->getExtractedMotionDeltaReferenceFrame(control->getLocalTime(), future, loops, delta, 0.0f, 0.0f);
    }
    translation = HavokVectorToVec3(delta.m_translation);
    rotation = HavokQuaternionToQuaternion(delta.m_rotation);
}

Vec3 CAnimAnimatedSkeleton::GetMovementDeltaVector(float dt) const
{
    Vec3 translation;
    GetMovementDelta(dt, translation);
    // Turns the movement over dt into a velocity: 0.1 units in 0.05 s gives 2 per second. dt must
    // not be 0.
    return translation * (1.0f / dt);
}

// --- Saved state ---

void CAnimAnimatedSkeleton::SerializeState(BinarySerialization::CSerializationBuffer& buffer) const
{
    // Nothing at all is written without a controller, and DeserializeState makes the same test, so
    // the skeleton that loads must have a controller exactly when the one that saved did.
    if (!m_controller)
        return;
    GBlendTreeControllerCalls.Get().SerializeState(*m_controller, buffer);
    if (m_root)
        m_root->SerializeState(buffer);
    // The order is controller, node tree, then this chunk with weights and checksums.
    // DeserializeState reads in the same order, so a change here needs the same change there.
    buffer.PutChunk();
    TDynArray<float> weights;
    weights.Reserve(m_masterWeights.Count());
    for (float weight : m_masterWeights)
        weights.PushBack(weight);
    buffer.PutArray(weights);
    // Written as 0 without a root so that the chunk keeps the same layout.
    buffer.Put(uint32_t(m_root ? m_root->CalculateChecksum() : 0u));
    buffer.Put(uint32_t(GBlendTreeControllerCalls.Get().CalculateChecksum(*m_controller)));
    buffer.ClosePutChunk();
}

void CAnimAnimatedSkeleton::DeserializeState(const BinarySerialization::CDeserializationBuffer& buffer)
{
    if (!m_controller)
        return;
    GBlendTreeControllerCalls.Get().DeserializeState(*m_controller, buffer);
    if (m_root)
        m_root->DeserializeState(buffer);
    // Without the chunk the master weights stay as they are, but the controller and the nodes have
    // already been restored.
    if (!buffer.GetChunk())
        return;
    TDynArray<float> weights;
    if (buffer.GetArray(weights))
    {
        // Never fewer weights than now: the controller keeps writing its
        // own indices.
        if (weights.Count() > m_masterWeights.Count())
            m_masterWeights.Resize(weights.Count());
        // With 3 saved weights and 5 present, the first three are replaced and the last two keep
        // their values.
        for (uint32_t i = 0; i < weights.Count(); ++i)
            m_masterWeights[i] = weights[i];
    }
    // The checksums are not compared.
    buffer.CloseGetChunk();
}

bool CAnimAnimatedSkeleton::IsLive(const CAnimAnimatedSkeleton* skeleton)
{
    const std::lock_guard<std::mutex> lock(GLiveSkeletonsLock);
    // Compares the address without following it, so a pointer to a deleted skeleton may be asked
    // about. The answer holds only while the lock is held.
    return skeleton && GLiveSkeletons.count(skeleton) != 0;
}

bool CAnimAnimatedSkeleton::IsLiveNode(const CAnimNode* node)
{
    if (!node)
        return false;
    const std::lock_guard<std::mutex> lock(GLiveSkeletonsLock);
    // Searches the nodes of every live skeleton while holding the lock, so the cost grows with
    // their total number. The node's address is compared but never followed.
    for (const CAnimAnimatedSkeleton* skeleton : GLiveSkeletons)
        for (uint32_t i = 0; i < skeleton->m_nodes.Count(); ++i)
            if (skeleton->m_nodes[i] == node)
                return true;
    return false;
}
