/*
 * Drives one animation control per leaf from the weight that a propagation brings to it.
 * UpdateRecursive turns that weight into the control's master weight, puts the control into or out
 * of the kit skeleton when it leaves or reaches zero, feeds the events handler and writes the
 * per-bone track weights. m_computedWeight is the shared memory of this: OnDeactivation and
 * LoadAnimation use it to decide whether a control must leave the kit. SetupControl has to come
 * before an events handler is made, which takes its length from the control. Slots reuse this path
 * but change their resource at run time.
 */
#include "engine/animation/AnimNodeAnimation.h"

#include "core/log/Log.h"
#include "engine/animation/AnimNodeDefinition.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/animation/AnimationControl.h"
#include "engine/animation/AnimationEvents.h"
#include "engine/animation/AnimationHost.h"
#include "engine/animation/CustomAnimationCache.h"
#include "engine/animation/BlendTreeControllerCalls.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "platform/havok/KitAnimatedSkeleton.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const char* const SkeletonMismatch = "Skeleton from animation '%s' does not match animated skeleton\n";

String PathText(const CHavokRes* resource) { return resource->GetPath().AsString(); }

// A per-bone weight as a track weight byte: 255 times the weight, rounded
// towards zero and clamped to the byte (NaN gives 0). Run for every bone of
// every active leaf on every tick, so without a call into the maths library.
hkUint8 TrackWeight(float weight)
{
    const float scaled = weight * 255.0f;
    // The range is tested before the cast, since converting a float whose whole part does not fit
    // the byte is undefined in C++. A weight of 0.5 gives 127.5 and so 127.
    if (scaled >= 255.0f)
        return 255;
    return scaled > 0.0f ? hkUint8(scaled) : 0;
}
} // namespace

// --- The skeleton's side ---

void CAnimAnimatedSkeleton::AddAnimationToAnimatedSkeleton(CAnimNodeAnimation* node)
{
    CAnimAnimationControl* control = node->GetAnimation();
    if (!control || !m_kitSkeleton)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Unable to activate animation node %s\n",
                          node->GetAnimationName().c_str());
        return;
    }
    // Undoes the easeOut(0.0f) of SetupControl. Without it the control would join with an ease
    // weight of 0 and add nothing to the pose, whatever its master weight.
    control->easeIn(0.0f);
    m_kitSkeleton->addAnimationControl(control);
}

void CAnimAnimatedSkeleton::RemoveAnimationFromAnimatedSkeleton(CAnimNodeAnimation* node)
{
    CAnimAnimationControl* control = node->GetAnimation();
    if (!control || !m_kitSkeleton)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Unable to deactivate animation node\n");
        return;
    }
    m_kitSkeleton->removeAnimationControl(control);
}

// --- CAnimNodeAnimation ---

CAnimNodeAnimation::CAnimNodeAnimation(const CAnimNodeAnimationDefinition& definition, CAnimAnimatedSkeleton* skeleton)
    : CAnimNode(skeleton, &definition)
    , m_finishId(definition.m_reportFinish ? definition.m_nodeId : -1)
{
    skeleton->AddAnimationNode(this);
    if (!definition.m_valid || !definition.m_resource)
    {
        const CHavokRes* own = skeleton->GetResource();
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Empty animation node in '%s'!\n", own ? PathText(own).c_str() : "");
        return;
    }
    m_resource = definition.m_resource;
    // The definition keeps its own reference, so the leaf takes another, which ReleaseResource
    // gives back.
    m_resource->AddRef(true, 0);
    SetupControl(definition.m_loop, definition.m_initialSpeed);
    // Has to follow SetupControl, which makes the control. UpdateRecursive writes transform track
    // weights only, so float tracks set to 0 here are not raised again by it.
    if (!definition.m_floatTracks)
        for (int i = 0; i < m_control->m_floatTrackWeights.getSize(); ++i)
            m_control->m_floatTrackWeights[i] = 0;
}

CAnimNodeAnimation::CAnimNodeAnimation(CAnimAnimatedSkeleton* skeleton, const String& name, bool loop)
    : CAnimNode(skeleton)
{
    skeleton->AddAnimationNode(this);
    // Kept without an AddRef: the reference that comes with GetRes is the one ReleaseResource
    // gives back, also when the skeleton check below fails and no control is made.
    m_resource = GHavokRes.GetRes(name, 0);
    if (!m_resource)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Unable to load animation '%s'\n", name.c_str());
        return;
    }
    if (!skeleton->IsAnimationOfSkeleton(m_resource))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, SkeletonMismatch, PathText(m_resource).c_str());
        return;
    }
    SetupControl(loop, 1.0f);
}

CAnimNodeAnimation::CAnimNodeAnimation(CAnimAnimatedSkeleton* skeleton, const CAnimNodeDefinition* definition,
                                       int finishId)
    : CAnimNode(skeleton, definition)
    , m_finishId(finishId)
{
}

CAnimNodeAnimation::~CAnimNodeAnimation()
{
    // Leaves the listeners first: the control is reference counted and may outlive this node, and
    // a later wrap would then call into a deleted object.
    DropControl();
    delete m_eventsHandler;
    CAnimationEventsHandler::DropScheduledEvents(this); // none may name a deleted leaf
    ReleaseResource();
}

// Expects m_control to be null, because it overwrites the pointer without dropping an old control.
// The constructors start from null and LoadAnimation calls DropControl first. The new control
// stays silent until UpdateRecursive gives it weight.
void CAnimNodeAnimation::SetupControl(bool loop, float speed)
{
    m_control = new CAnimAnimationControl(m_resource, loop);
    // Made now, so that ticks allocate nothing.
    m_boneTracksBinding = nullptr;
    // Bindings are told apart by address, and one of a new resource could sit where an old one
    // was. The null above forces a rebuild, which also marks the applied bone weights as not yet
    // written to this control.
    if (const hkaAnimationBinding* binding = m_control->getAnimationBinding())
        BoneTracks(binding);
    m_control->addDefaultListener(this);
    m_control->setLocalTime(0.0f);
    m_control->setEaseInCurve(0.0f, 0.0f, 1.0f, 1.0f);
    m_control->setEaseOutCurve(1.0f, 1.0f, 0.0f, 0.0f);
    m_control->easeOut(0.0f);
    m_control->m_masterWeight = 0.0f;
    m_control->m_motionTrackWeight = 1.0f;
    m_control->m_playbackSpeed = speed;
}

void CAnimNodeAnimation::DropControl()
{
    if (!m_control)
        return;
    // The listener goes before the reference, because removeReference may destroy the control.
    m_control->removeDefaultListener(this);
    m_control->removeReference();
    m_control = nullptr;
}

void CAnimNodeAnimation::ReleaseResource()
{
    if (m_resource)
        m_resource->RemoveRef(0);
    m_resource = nullptr;
}

void CAnimNodeAnimation::OnDeactivation()
{
    if (m_eventsHandler && m_eventsHandler->IsActive())
        m_eventsHandler->Deactivate();
    // A weight above 0 means UpdateRecursive has put the control into the kit skeleton. Zeroing it
    // afterwards makes the next weighted update count as a new activation.
    if (m_computedWeight > 0.0f)
        m_skeleton->RemoveAnimationFromAnimatedSkeleton(this);
    m_computedWeight = 0.0f;
}

// Compares the last computed weight with the new one: 0 to positive activates, positive to 0
// deactivates, and 0 with nothing arriving leaves early. boneWeights must hold at least one float
// for each bone of the skeleton.
void CAnimNodeAnimation::UpdateRecursive(float weight, const float* boneWeights, float*)
{
    if (!m_control)
        return;
    const float previous = m_computedWeight;
    if (previous == 0.0f && weight == 0.0f)
        return;
    // The leaf's own weight scales what arrives: 0.5 from above and 0.5 of its own give 0.25. An
    // own weight of 0 therefore takes the leaf out even while its parent is weighted.
    m_computedWeight = weight * GetWeight();
    m_control->m_masterWeight = m_computedWeight;

    if (m_eventsHandler)
    {
        if (m_computedWeight > 0.0f)
        {
            if (previous == 0.0f)
            {
                // Where the control stood one step ago: the events from there on
                // belong to this activation.
                hkReal time = 0.0f;
                int loops = 0;
                m_control->getFutureTime(-m_skeleton->GetLastTimeStep(), time, loops);
                // A negative loop count means the step back went past the start, so progress
                // begins at 0 and not at a wrapped time near the end.
                m_eventsHandler->OnProgressSet(loops < 0 ? 0.0f : time);
            }
            m_eventsHandler->UpdateProgress(GetProgress());
        }
        else if (m_eventsHandler->IsActive())
        {
            // A last update covers the time since the previous tick before the handler is switched
            // off.
            m_eventsHandler->UpdateProgress(GetProgress());
            m_eventsHandler->Deactivate();
        }
    }

    if (previous > 0.0f && m_computedWeight == 0.0f)
    {
        m_skeleton->RemoveAnimationFromAnimatedSkeleton(this);
        return;
    }
    if (previous == 0.0f && m_computedWeight > 0.0f)
        m_skeleton->AddAnimationToAnimatedSkeleton(this);

    const hkaAnimationBinding* binding = m_control->getAnimationBinding();
    if (!binding)
        return;
    // Held in locals: the byte stores could alias the arrays' own fields.
    const hkInt16* boneTracks = BoneTracks(binding);
    const int bones = int(m_boneTracks.size());
    // Only this leaf writes its control's track weights: while its bone
    // weights stay as they were, so do they.
    float* applied = m_appliedBoneWeights.data();
    const size_t appliedBytes = size_t(bones) * sizeof(float);
    // Compares bytes, not values: a change from 0.0 to -0.0 costs one more rewrite, while a NaN
    // with the same bits counts as unchanged.
    if (m_appliedBoneWeightsValid && std::memcmp(applied, boneWeights, appliedBytes) == 0)
        return;
    hkUint8* trackWeights = m_control->m_transformTrackWeights.begin();
    const int tracks = m_control->m_transformTrackWeights.getSize();
    for (int bone = 0; bone < bones; ++bone)
    {
        const int track = boneTracks[bone];
        // With bone 5 on track 2 and a weight of 0.5, byte 2 becomes 127. Bones at -1 are skipped,
        // and the upper bound keeps the write inside the control's array.
        if (track >= 0 && track < tracks)
            trackWeights[track] = TrackWeight(boneWeights[bone]);
    }
    std::memcpy(applied, boneWeights, appliedBytes);
    m_appliedBoneWeightsValid = true;
}

const hkInt16* CAnimNodeAnimation::BoneTracks(const hkaAnimationBinding* binding)
{
    if (binding != m_boneTracksBinding)
    {
        // A negative bone count becomes 0; cast straight to size_t it would ask for a huge vector.
        m_boneTracks.resize(size_t(std::max(0, m_skeleton->GetBoneCount())));
        m_appliedBoneWeights.resize(m_boneTracks.size());
        // Needed because a new vector holds zeros: incoming weights of 0 would match them, and the
        // tracks of this binding would never be written.
        m_appliedBoneWeightsValid = false;
        for (size_t bone = 0; bone < m_boneTracks.size(); ++bone)
            m_boneTracks[bone] = hkInt16(binding->findTrackIndexFromBoneIndex(int(bone)));
        m_boneTracksBinding = binding;
    }
    return m_boneTracks.data();
}

String CAnimNodeAnimation::GetAnimationName() const
{
    return m_control && m_resource ? PathText(m_resource) : String("<invalid>");
}

String CAnimNodeAnimation::GetName() const
{
    if (!m_control || !m_resource)
        return String("Empty animation");
    return String("Animation ") + PathText(m_resource).GetFilenameFromPath();
}

String CAnimNodeAnimation::GetDescription()
{
    if (!m_control || !m_resource)
        return String("Animation invalid");
    return String::PrintfToString("Animation %s ( weight: %g, progress: %g, speed: %g )",
                                  PathText(m_resource).GetFilenameFromPath().c_str(), m_control->m_masterWeight,
                                  m_control->getLocalTime(), m_control->m_playbackSpeed);
}

float CAnimNodeAnimation::GetSpeedScale() const
{
    // Only animation definitions make these nodes; slots have their own
    // speed calls.
    return m_definition ? static_cast<const CAnimNodeAnimationDefinition*>(m_definition)->m_speedScale : 1.0f;
}

void CAnimNodeAnimation::SetSpeed(float speed)
{
    if (!m_control)
        return;
    // Speed 2 with a scale of 0.5 plays at 1. The definition's initial speed does not pass through
    // here and reaches the control unscaled.
    m_control->m_playbackSpeed = speed * GetSpeedScale();
    m_control->m_overflowCount = 0;
}

void CAnimNodeAnimation::RecursiveOverrideSpeed(float speed)
{
    // Speed 0 marks a stopped leaf, which an override must not start. An override with 0 stops the
    // leaf as well, and later overrides then pass it by until SetSpeed gives it a speed.
    if (m_control && m_control->m_playbackSpeed != 0.0f)
        m_control->m_playbackSpeed = speed * GetSpeedScale();
}

float CAnimNodeAnimation::GetSpeed() const { return m_control ? m_control->m_playbackSpeed : 0.0f; }

float* CAnimNodeAnimation::Debug_GetSpeedPointer()
{
    return m_control ? &m_control->m_playbackSpeed : &s_debugSpeedDummy;
}

void CAnimNodeAnimation::SetProgress(float seconds)
{
    if (!m_control)
        return;
    m_control->SetProgress(seconds);
    if (m_eventsHandler)
        m_eventsHandler->OnProgressSet(seconds);
}

float CAnimNodeAnimation::GetProgress() const { return m_control ? m_control->GetProgress() : 0.0f; }

void CAnimNodeAnimation::SetProgressNormalized(float fraction)
{
    if (!m_control)
        return;
    const float seconds = m_control->GetDuration() * fraction;
    m_control->SetProgress(seconds);
    if (m_eventsHandler)
        m_eventsHandler->OnProgressSet(seconds);
}

float CAnimNodeAnimation::GetProgressNormalized() const
{
    const float D = m_control ? m_control->GetDuration() : 0.0f;
    if (D <= 0.0f)
        return 0.0f;
    return std::clamp(m_control->GetProgress() / D, 0.0f, 1.0f);
}

void CAnimNodeAnimation::CreateEventsHandler(int agentId, unsigned entityId)
{
    delete m_eventsHandler;
    // The length is read once, here, so the control must already exist and a new control needs a
    // new handler.
    m_eventsHandler = new CAnimationEventsHandler(agentId, entityId, this, GetAnimationLength());
}

void CAnimNodeAnimation::DynamicActivate(CAnimAnimatedSkeleton* skeleton)
{
    // The stored value is tested without a look at the mode, so a zero under another mode turns
    // into the fixed weight 1.0 too.
    if (m_weight.m_weightOrIndex == 0u)
    {
        m_weight.m_mode = SAnimNodeWeight::MODE_FIXED;
        m_weight.SetWeight(1.0f);
    }
    skeleton->AddAnimationToAnimatedSkeleton(this);
}

float CAnimNodeAnimation::GetAnimationLength() const { return m_control ? m_control->GetDuration() : 0.0f; }

namespace
{
// The root's extracted-motion frame of a leaf's only animation at the time;
// false (frame untouched) without control or without exactly one animation.
bool MotionFrame(const CAnimAnimationControl* control, const CHavokRes* resource, float time, hkQsTransformf& frame)
{
    const hkaAnimation* animation = control && resource ? resource->GetHavokAnimation() : nullptr;
    if (!animation)
        return false;
    if (animation->hasExtractedMotion())
        animation->getExtractedMotionReferenceFrame(time, frame);
    else
        frame.setIdentity();
    return true;
}
} // namespace

Vec3 CAnimNodeAnimation::GetAnimationTransposition(float time) const
{
    hkQsTransformf frame;
    if (!MotionFrame(m_control, m_resource, time, frame))
        return Vec3(0.0f, 0.0f, 0.0f);
    return HavokVectorToVec3(frame.m_translation);
}

Quaternion CAnimNodeAnimation::GetAnimationRotation(float time) const
{
    hkQsTransformf frame;
    if (!MotionFrame(m_control, m_resource, time, frame))
        return Quaternion::Identity();
    Matrix m;
    HavokTransformToMatrix(&m, frame);
    // Normalising takes the scale out of x and y, and z is made anew from them, so a mirrored
    // frame still gives a right-handed basis. Rows (2, 0, 0) and (0, 2, 0) become unit vectors and
    // z becomes (0, 0, 1).
    const Vec3 x = m.Row(0).Xyz().Normalized();
    const Vec3 y = m.Row(1).Xyz().Normalized();
    const Vec3 z = Cross(x, y).Normalized();
    m.SetRow(0, Vec4(x, 0.0f));
    m.SetRow(1, Vec4(y, 0.0f));
    m.SetRow(2, Vec4(z, 0.0f));
    return Quaternion(m);
}

void CAnimNodeAnimation::ReportFinished(hkaDefaultAnimationControl* control)
{
    CBlendTreeController* controller = m_skeleton->GetBlendTreeController();
    // The id is -1 for a leaf whose definition asks for no report; a slot passes its node id
    // without such a choice.
    if (m_finishId >= 0 && control->m_masterWeight > 0.0f && controller)
        GBlendTreeControllerCalls.Get().OnAnimationFinished(*controller, m_finishId);
}

void CAnimNodeAnimation::loopOverflowCallback(hkaDefaultAnimationControl* control, hkReal, hkUint32)
{
    ReportFinished(control);
}

// Backward play wraps at the start, so this counts as finishing too. The number of wraps is
// ignored: one callback gives at most one report.
void CAnimNodeAnimation::loopUnderflowCallback(hkaDefaultAnimationControl* control, hkReal, hkUint32)
{
    ReportFinished(control);
}

// --- CAnimNodeAnimationSlot ---

CAnimNodeAnimationSlot::CAnimNodeAnimationSlot(const CAnimNodeAnimationSlotDefinition& definition,
                                               CAnimAnimatedSkeleton* skeleton)
    : CAnimNodeAnimation(skeleton, &definition, definition.m_nodeId)
{
}

CAnimNodeAnimationSlot::~CAnimNodeAnimationSlot()
{
    GAnimationCache.ReleaseAnimationCacheSlot(m_cacheSlot);
    m_cacheSlot = nullptr;
}

// Does not take the control out of the kit skeleton, so it may run only on an inactive slot;
// UpdateRecursive calls it just when the computed weight is 0.
void CAnimNodeAnimationSlot::Unload()
{
    delete m_eventsHandler;
    m_eventsHandler = nullptr;
    DropControl();
    ReleaseResource();
    GAnimationCache.ReleaseAnimationCacheSlot(m_cacheSlot);
    m_cacheSlot = nullptr;
}

bool CAnimNodeAnimationSlot::LoadAnimation(const String& name, bool loop, bool cachedOnly)
{
    // Takes one user of the cache slot, which each path below either gives back or stores in
    // m_cacheSlot.
    CAnimationCacheSlot* slot = GAnimationCache.AcquireAnimationCacheSlot(name, cachedOnly);
    if (!slot || !slot->GetResource())
    {
        GAnimationCache.ReleaseAnimationCacheSlot(slot);
        return false;
    }
    // Only a loaded slot keeps playing: a failed one has no control to keep.
    if (m_control && slot->GetResource() == m_resource && loop == m_loop)
    {
        GAnimationCache.ReleaseAnimationCacheSlot(slot);
        return true;
    }

    delete m_eventsHandler;
    m_eventsHandler = nullptr;
    if (m_control)
    {
        // Comes before DropControl, because the skeleton finds the control through this node. The
        // weight is then zeroed so that the next weighted update adds the new control.
        if (m_computedWeight > 0.0f)
            m_skeleton->RemoveAnimationFromAnimatedSkeleton(this);
        m_computedWeight = 0.0f;
        DropControl();
    }
    ReleaseResource();
    m_resource = slot->GetResource();
    m_resource->AddRef(true, 0);
    // The new user was taken at the top, so when both pointers name the same cache slot its user
    // count does not drop to zero in between.
    GAnimationCache.ReleaseAnimationCacheSlot(m_cacheSlot);
    m_cacheSlot = slot;
    m_loop = loop;

    // By now the earlier animation is gone, unlike after the first return of false, which leaves
    // it playing. With no control set, a repeated call for the same name goes through the whole
    // load again.
    if (!m_skeleton->IsAnimationOfSkeleton(m_resource))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, SkeletonMismatch, PathText(m_resource).c_str());
        GAnimationCache.ReleaseAnimationCacheSlot(slot);
        m_cacheSlot = nullptr;
        return false;
    }
    SetupControl(loop, 1.0f);

    unsigned entityId = 0;
    const int agentId = m_skeleton->m_agentId;
    if (!slot->GetProperties().IsNull() && agentId != -1 && AnimationHost().GetAgentEntityId(agentId, entityId))
    {
        CreateEventsHandler(agentId, entityId);
        m_eventsHandler->AssignContainer(slot->GetName(), slot->GetProperties());
    }
    return true;
}

void CAnimNodeAnimationSlot::UpdateRecursive(float weight, const float* boneWeights, float* rootMotionScale)
{
    // Unloading lags by one propagation: the first weight of 0 goes to the base, which takes the
    // control out and sets the computed weight to 0, and the next one finds both at 0 and unloads.
    if (m_computedWeight != 0.0f || weight != 0.0f)
        CAnimNodeAnimation::UpdateRecursive(weight, boneWeights, rootMotionScale);
    else
        Unload();
}

// Applies no scale: the base version would cast this slot's definition to an animation definition,
// which it is not.
void CAnimNodeAnimationSlot::SetSpeed(float speed)
{
    if (!m_control)
        return;
    m_control->m_playbackSpeed = speed;
    m_control->m_overflowCount = 0;
}

void CAnimNodeAnimationSlot::RecursiveOverrideSpeed(float speed)
{
    if (m_control && m_control->m_playbackSpeed != 0.0f)
        m_control->m_playbackSpeed = speed;
}
