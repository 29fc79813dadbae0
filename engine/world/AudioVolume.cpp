// Audio volumes: the range box and the per-tick placement of their sounds,
// the reverb requests on entering and leaving, and the occluders built from
// the polygon. The range box is the trigger's box grown by the margin after
// a point is added, or by 1.2 times a margin a sound raised; the last of the
// two decides. Wall occlusion values stay aligned with the polygon's
// corners: a repeated corner adds neither.

#include "engine/world/AudioVolume.h"

#include "core/math/Geometry2D.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundInstance.h"

#include <cmath>

namespace
{
// Edges farther than this (squared) are never nearest.
constexpr float NearestBoundSq = 99999.0f;
constexpr float SoundRangeGrowth = 1.2f;
constexpr float OffReverbRoom = -10000.0f;

bool InBox(const Vec3& p, const Vec3& low, const Vec3& high)
{
    return p.x >= low.x && p.x <= high.x && p.y >= low.y && p.y <= high.y && p.z >= low.z && p.z <= high.z;
}
} // namespace

// The largest float in both caches keeps an ordinary first query from matching before anything has
// been computed.
CAudioTrigger::CAudioTrigger()
    : m_cachedNearest(kFloatMax, kFloatMax)
    , m_cachedQuery(kFloatMax, kFloatMax)
{
}

Vec2 CAudioTrigger::CalculateNearestPoint(const Vec3& point)
{
    const Vec2 query(point.x, point.y);
    // An exact comparison of x and y: a listener that moves only in z reuses the last answer.
    if (query.x == m_cachedQuery.x && query.y == m_cachedQuery.y)
        return m_cachedNearest;
    m_cachedNearest = CTrigger::CalculateNearestPoint(query);
    m_cachedQuery = query;
    return m_cachedNearest;
}

// Owns the trigger and the sounds. UpdateListenerPos and InitalizeOcclusionInternal set the two
// flags tested here only after their own engine check.
CAudioVolume::~CAudioVolume()
{
    if (m_occlusionBuilt)
        GSoundEngine->RemoveFromOcclusion(this);
    RemoveAllSounds();
    delete m_trigger;
    m_trigger = nullptr;
    // No further update will see the listener leave, so the reverb is changed here. The saved
    // previous reverb is not consulted.
    if (m_inside)
        GSoundEngine->SetGlobalReverb(String(), static_cast<int>(OffReverbRoom));
}

// Replaces the trigger that the volume owns; deleting null on the first call is harmless. Points
// added before this call are dropped.
void CAudioVolume::CreateTrigger(float height)
{
    delete m_trigger;
    m_trigger = new CAudioTrigger();
    m_trigger->SetHeight(height);
}

void CAudioVolume::AddPointWithOcc(float x, float y, float z, float wallOcclusion)
{
    if (!m_trigger)
        return;
    // The count is compared because the trigger may refuse a corner. Pushing a wall value for a
    // refused one would shift every later value onto the wrong edge.
    const uint32_t before = m_trigger->GetPoints().Count();
    m_trigger->AddPoint(Vec3(x, y, z));
    if (m_trigger->GetPoints().Count() > before)
        m_wallOcclusion.PushBack(wallOcclusion);
    SetRangeBox(m_rangeMargin);
}

// Needs a trigger, which both callers check. A box from 0 to 100 with margin 10 becomes −10 to 110
// on each axis.
void CAudioVolume::SetRangeBox(float margin)
{
    const Box& box = m_trigger->GetBounds();
    m_rangeMin = box.min - Vec3(margin, margin, margin);
    m_rangeMax = box.max + Vec3(margin, margin, margin);
}

bool CAudioVolume::InsideCheck(const Vec2& point) const { return m_trigger && m_trigger->InsideInternalCheck(point); }

// Finds the closest point on the polygon's outline, edge i running from corner i to the next and
// the last one back to corner 0. Returns false and leaves nearest alone when no edge qualifies: no
// corners, all edges skipped, or all beyond the bound, about 316 units.
bool CAudioVolume::CalculateNearestPoint(const Vec2& point, Vec2& nearest) const
{
    if (!m_trigger)
        return false;
    const TDynArray<Vec2>& corners = m_trigger->GetPoints();
    const uint32_t n = corners.Count();
    float best = NearestBoundSq;
    bool found = false;
    for (uint32_t i = 0; i < n; ++i)
    {
        // Until the occlusion walls are built, an edge with a wall value is left out, so sound
        // comes only from the open edges. Once they are built, every edge counts.
        if (!m_occlusionBuilt && i < m_wallOcclusion.Count() && m_wallOcclusion[i] >= CSoundInstance::OcclusionEpsilon)
            continue;
        const Vec2& from = corners[i];
        const Vec2& to = corners[i + 1 < n ? i + 1 : 0];
        // A single corner forms an edge with itself; taking the corner directly avoids projecting
        // onto a segment of no length.
        const Vec2 candidate =
            (from.x == to.x && from.y == to.y) ? from : Math::ClosestPointOnSegment2D(point, from, to);
        const float d = (candidate - point).LengthSq();
        if (d < best)
        {
            best = d;
            nearest = candidate;
            found = true;
        }
    }
    return found;
}

// Takes ownership: RemoveAllSounds deletes the instance. The margin only grows, so the
// farthest-reaching sound sets the range.
void CAudioVolume::AddSound(CSoundInstance* instance)
{
    if (!instance)
        return;
    m_sounds.PushBack(instance);
    if (instance->GetMaxDistance() > m_rangeMargin)
    {
        m_rangeMargin = instance->GetMaxDistance();
        // A sound reaching 50 widens the box by 60, while m_rangeMargin itself stays 50.
        if (m_trigger)
            SetRangeBox(SoundRangeGrowth * m_rangeMargin);
    }
    // A sound added while the listener is already near would see no entering, so the next
    // UpdateListenerPos is made to treat it as one.
    m_restartPending = true;
}

void CAudioVolume::RemoveAllSounds()
{
    // Each destroyed instance tells the registered volumes, this one too:
    // the list is emptied first.
    TDynArray<CSoundInstance*> sounds = std::move(m_sounds);
    m_sounds.Clear();
    for (CSoundInstance* instance : sounds)
        delete instance;
}

// Drops the pointer without deleting it; for an instance that is being destroyed elsewhere.
void CAudioVolume::ForgetSound(CSoundInstance* instance) { m_sounds.Remove(instance); }

void CAudioVolume::Restart()
{
    for (CSoundInstance* instance : m_sounds)
        instance->Play();
}

void CAudioVolume::SetVolume(float volume)
{
    for (CSoundInstance* instance : m_sounds)
        instance->SetVolume(volume);
}

void CAudioVolume::SetManualOcclusion(float occlusion)
{
    for (CSoundInstance* instance : m_sounds)
        instance->SetManualOcclusion(occlusion);
}

// Only records the request; UpdateListenerPos talks to the engine. Clearing the saved name lets
// the next update inside capture a new one to restore.
void CAudioVolume::SetReverb(const char* preset, int room, bool restorePrevious)
{
    m_reverb = String(preset ? preset : "");
    m_reverbRoom = room;
    m_restorePreviousReverb = restorePrevious;
    m_previousReverb = String();
    m_reverbChanged = true;
}

// Takes effect once. A call made before CreateTrigger does not use up that one chance.
void CAudioVolume::InitalizeOcclusion(float planeOcclusion)
{
    if (m_occlusionRequested || !m_trigger)
        return;
    m_planeOcclusion = planeOcclusion;
    InitalizeOcclusionInternal(planeOcclusion);
    m_occlusionRequested = true;
}

void CAudioVolume::InitalizeOcclusionInternal(float planeOcclusion)
{
    CSoundEngine* engine = GSoundEngine;
    if (!engine)
        return;
    const TDynArray<Vec2>& corners = m_trigger->GetPoints();
    const float bottom = m_trigger->GetBounds().min.z;
    const float top = m_trigger->GetBounds().max.z;
    const uint32_t n = corners.Count();
    for (uint32_t i = 0; i < n && i < m_wallOcclusion.Count(); ++i)
    {
        if (m_wallOcclusion[i] <= CSoundInstance::OcclusionEpsilon)
            continue;
        const Vec2& next = corners[i + 1 < n ? i + 1 : 0];
        // The two points are opposite corners of an upright wall: one at the bottom over this
        // corner, the other at the top over the next.
        engine->AddOcclusionWall(Vec3(corners[i].x, corners[i].y, bottom), Vec3(next.x, next.y, top),
                                 m_wallOcclusion[i], this);
        // Two corners make one wall, not the same wall twice.
        if (n < 3)
            break;
    }
    if (planeOcclusion > CSoundInstance::OcclusionEpsilon)
        engine->AddOcclusionPlane(bottom, top, planeOcclusion, this);
    // Set even if no wall or plane was strong enough to add, and from then on
    // CalculateNearestPoint stops skipping walled edges.
    m_occlusionBuilt = true;
}

// Places the sound for a listener who is near but not inside. The height is written even when the
// result is false, and the caller relies on that for its occlusion.
bool CAudioVolume::NearPosition(const Vec3& listener, Vec3& position, float& height) const
{
    const float bottom = m_trigger->GetBounds().min.z;
    const float top = m_trigger->GetBounds().max.z;
    if (m_trigger->IsInside(listener, m_rangeMargin))
    {
        // Over or under the polygon, the sound sits on the closer face: with faces at 0 and 10, z
        // = 14 gives 10 and z = −3 gives 0.
        height = listener.z < bottom ? bottom : top;
        position = Vec3(listener.x, listener.y, height);
        return true;
    }
    // Beside the polygon the listener's own height is kept, clamped to the faces: 5 stays 5, 14
    // becomes 10.
    height = listener.z < bottom ? bottom : (listener.z > top ? top : listener.z);
    Vec2 nearest;
    if (!CalculateNearestPoint(Vec2(listener.x, listener.y), nearest))
        return false;
    position = Vec3(nearest.x, nearest.y, height);
    return true;
}

// Per-tick step: works out near and inside, turns changes into entering or leaving, settles the
// reverb, then places each sound before starting or stopping it.
void CAudioVolume::UpdateListenerPos(Vec3 listener)
{
    CSoundEngine* engine = GSoundEngine;
    if (!m_trigger || !engine)
        return;
    const Box& box = m_trigger->GetBounds();
    const bool nearNow = InBox(listener, m_rangeMin, m_rangeMax);
    const bool insideNow =
        InBox(listener, box.min, box.max) && m_trigger->InsideInternalCheck(Vec2(listener.x, listener.y));
    bool entering = false;
    bool leaving = false;
    if (nearNow != m_near)
    {
        m_near = nearNow;
        entering = nearNow;
        leaving = !nearNow;
    }
    if (m_restartPending)
    {
        m_restartPending = false;
        // Requires near, so entering and leaving can never both be set.
        entering = entering || nearNow;
    }
    // Captured before this volume's own reverb is requested below; afterwards the engine would
    // report that one instead.
    if (insideNow && m_restorePreviousReverb && m_previousReverb.IsEmpty())
    {
        m_previousReverb = engine->GetCurrentReverbName();
        m_previousReverbRoom = engine->GetRequestedReverbRoom();
    }
    if (m_reverbChanged)
    {
        if (insideNow && !m_reverb.IsEmpty())
            engine->SetGlobalReverb(m_reverb, m_reverbRoom);
        // Cleared even when the listener is outside, because the entry step below requests the
        // current reverb anyway.
        m_reverbChanged = false;
    }
    if (insideNow != m_inside)
    {
        if (!m_reverb.IsEmpty())
        {
            if (insideNow)
                engine->SetGlobalReverb(m_reverb, m_reverbRoom);
            else if (m_restorePreviousReverb)
                engine->SetGlobalReverb(m_previousReverb, m_previousReverbRoom);
        }
        m_inside = insideNow;
    }
    const bool occludeByHeight = m_topBottomOcclusion > CSoundInstance::OcclusionEpsilon;
    for (uint32_t i = 0; i < m_sounds.Count(); ++i)
    {
        CSoundInstance* instance = m_sounds[i];
        // Inside, the sound travels with the listener and is heard without height occlusion.
        if (insideNow)
        {
            instance->SetPosition(listener);
            if (occludeByHeight)
                instance->SetVolumeOcclusion(0.0f);
        }
        else if (nearNow)
        {
            Vec3 position;
            float height = 0.0f;
            if (NearPosition(listener, position, height))
                instance->SetPosition(position);
            if (occludeByHeight)
            {
                const float d = std::fabs(listener.z - height);
                // Occlusion ramps up over the first unit of height difference: with 0.8 set, half
                // a unit gives 0.4 and anything from one unit on gives 0.8.
                instance->SetVolumeOcclusion(d < 1.0f ? d * m_topBottomOcclusion : m_topBottomOcclusion);
            }
        }
        // Comes after the placement, so a sound starts from its new position and not from where it
        // last stopped.
        if (entering)
            instance->Play();
        else if (leaving)
        {
            instance->Stop();
            instance->Deactivate(false);
        }
    }
}
