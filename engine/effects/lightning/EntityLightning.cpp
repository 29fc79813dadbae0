// The lightning entity and its bolts: settings, building, the node cycles,
// the duty cycle, arms' clocks, traces and effect entities, and the ticks.
// Random draws follow the order the bolts' steps name, from the effects'
// per-thread generator.
#include "engine/effects/lightning/EntityLightning.h"

#include "core/log/Log.h"
#include "engine/effects/lightning/EffectMaths.h"
#include "engine/effects/EffectTextures.h"
#include "engine/effects/particles/ParticleEmitter.h"
#include "engine/physics/AgentEvents.h"
#include "engine/movement/MoveAgent.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/SortGroups.h"
#include "engine/visibility/LineRender.h"
#include "engine/visibility/RenderScene.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"
#include "game/GlobalVars.h"
#include "squirrel/host/ScriptObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr float ShortPath = 0.001f;
constexpr float TinySpeed = 1e-7f;
constexpr uint32_t DebugBoxColour = 0xFFFF0000u;
const char* const BandNames[3] = {"Background", "Beam", "Arms"};
const Vec3 UnitScale(1.0f, 1.0f, 1.0f);

Vec3 Lerp(const Vec3& a, const Vec3& b, float u) { return a + (b - a) * u; }

// Both ends of a template pair key (X the minimum, Y the maximum).
Vec2 ReadPair(const CScriptObject& table, const char* key)
{
    const Vec3 v = table.GetSubElement(key).GetVector();
    return Vec2(v.x, v.y);
}

// An entity without a transform (negative id) has no frame of its own, so world and local
// coordinates are the same and the point passes through unchanged.
Vec3 ToLocalFrame(const CEntity& entity, const Vec3& world)
{
    if (entity.m_transformId < 0)
        return world;
    return GTransformManager->GetInverseWorldMatrix(entity.m_transformId).TransformPoint(world);
}

// The closest hit of the segment among the level geometry and creatures.
bool TraceGeometry(const Vec3& from, const Vec3& to, CPhysicsContactInfo& hit)
{
    return GPhysicsWorld->Trace(Vec4(from, 1.0f), Vec4(to, 1.0f), All_LevelGeometryAndCreatures, hit, false);
}
} // namespace

// --- Bolt: building ---

CEntityLightning::CLightning::CLightning(CEntityLightning* owner, int index)
    : m_owner(owner)
    , m_index(index)
{
}

// Puts the bolt back to the start of its clocks, picks the node count from the path length and
// lays the nodes along the path. It reads the owner's end points and normals, so Create calls
// ReadCurveEnds first when there is a curve. m_hidden starts true; the zero m_periodEnd makes the
// first Step(dt) reveal the bolt.
void CEntityLightning::CLightning::Init()
{
    const CEntityLightning& o = *m_owner;
    m_time = 0.0f;
    m_dutyTimer = m_visibleDuration = m_periodEnd = 0.0f;
    m_armTimer = m_timeToNextArm = 0.0f;
    m_nextArmKey = 0;
    m_pendingArms = 0;
    m_usedSegments = 0;
    m_hidden = true;
    m_firstNode = m_lastNode = 0;

    // Without a curve the length is an estimate: one and a half times the straight distance, which
    // leaves room for the bend the end normals give. A curve with fewer than two nodes counts as
    // length 0 and keeps the minimum of two nodes.
    float length = 1.5f * (o.m_startPosition - o.m_endPosition).Length();
    if (o.m_curve)
    {
        CCurve3D& curve = *o.m_curve;
        length = 0.0f;
        if (curve.m_nodes.Count() >= 2)
        {
            curve.CalculateIfChanged(UnitScale);
            length = curve.m_totalLength;
        }
    }
    uint32_t n = 2;
    if (std::fabs(length) > ShortPath && o.m_segmentLength > 0.0f)
    {
        // A segment longer than half the path still gets one inner node, so the bolt can bend.
        // Otherwise the count is floor(length / segment) + 1: ends 10 m apart give a length of 15,
        // and segments of 2 give floor(7.5) + 1 = 8 nodes.
        if (o.m_segmentLength / length > 0.5f)
            n = 3;
        else
        {
            const float count = std::floor(length / o.m_segmentLength) + 1.0f;
            // The comparison is made in float before the cast, because a tiny segment length can
            // give a count that does not fit an integer. Bolt 0 alone reports the cut, so one
            // build logs it once however many bolts there are.
            n = count >= float(MaxNodes) ? MaxNodes : static_cast<uint32_t>(count);
            if (count > float(MaxNodes) && m_index == 0)
                GLogSystem.PrintF(nullptr, LOG_WARNING,
                                  "CEntityLightning: %.0f nodes asked for (segment length %g), %u drawn\n", count,
                                  o.m_segmentLength, MaxNodes);
        }
    }
    m_nodes.Resize(n);

    m_startTangent.Set(o.m_startNormal);
    m_endTangent.Set(o.m_endNormal);
    m_nodes[0].m_position = m_nodes[0].m_glideTarget = GetPoint(0.0f);
    m_nodes[n - 1].m_position = m_nodes[n - 1].m_glideTarget = GetPoint(1.0f);
    // The ends step before the inner nodes are placed: starting an end's cycle draws a new
    // tangent, and without a curve GetPoint uses that tangent for every inner point. With dt = 0 a
    // node starts a cycle here only if its cycle time is still zero.
    Step(0u, 0.0f);
    Step(n - 1, 0.0f);
    for (uint32_t k = 1; k + 1 < n; ++k)
    {
        m_nodes[k].m_position = m_nodes[k].m_glideTarget = GetPoint(float(k) / float(n - 1));
        Step(k, 0.0f);
    }
}

// A point of the undisturbed path, t from 0 at the start to 1 at the end. Without a curve it is a
// cubic Bezier whose inner control points are the ends plus their current tangents; at t = 0.5 the
// four weights are 0.125, 0.375, 0.375 and 0.125. With a curve the tangents play no part.
Vec3 CEntityLightning::CLightning::GetPoint(float t) const
{
    const CEntityLightning& o = *m_owner;
    if (o.m_curve)
        return o.m_curve->GetValue(t, UnitScale);
    const Vec3& s = o.m_startPosition;
    const Vec3& e = o.m_endPosition;
    const float u = 1.0f - t;
    return s * (u * u * u) + (s + m_startTangent.m_current) * (3.0f * u * u * t) +
           (e + m_endTangent.m_current) * (3.0f * u * t * t) + e * (t * t * t);
}

// Moves just the two end nodes onto the changed curve and resets their tangents to the plain
// normals, without a cone draw. Inner nodes take their rest points from the new curve when their
// next cycle starts.
void CEntityLightning::CLightning::CurveChanged()
{
    const CEntityLightning& o = *m_owner;
    m_startTangent.m_origin = m_startTangent.m_current = o.m_startNormal;
    m_endTangent.m_origin = m_endTangent.m_current = o.m_endNormal;
    if (m_nodes.Empty())
        return;
    CBoltNode& first = m_nodes[0];
    CBoltNode& last = m_nodes[m_nodes.Count() - 1];
    first.m_position = first.m_glideTarget = GetPoint(0.0f);
    last.m_position = last.m_glideTarget = GetPoint(1.0f);
}

// Carries each node along with a moved path without disturbing its glide. The shift is old rest
// point minus new, and subtracting it from position, glide start and glide target keeps their
// offsets: with the rest point going from 2 to 5 the shift is -3, so a node at 2.5 lands at 5.5.
void CEntityLightning::CLightning::BaseCurveChanged()
{
    const uint32_t n = m_nodes.Count();
    for (uint32_t j = 0; j < n; ++j)
    {
        CBoltNode& node = m_nodes[j];
        const Vec3 p = GetPoint(n > 1 ? float(j) / float(n - 1) : 0.0f);
        const Vec3 shift = node.m_restPoint - p;
        node.m_restPoint = p;
        node.m_position -= shift;
        node.m_glideStart -= shift;
        node.m_glideTarget -= shift;
    }
}

// --- Bolt: random tiles and directions ---

Vec2 CEntityLightning::CLightning::GetRandSegmentUV() const
{
    // The beam band holds 2 × 2 tiles, and one draw picks the column, the next the row. With all
    // three bands on, the beam starts at 0.2 and is 0.4 high, so v is 0.2 or 0.4. The draws are
    // separate statements to fix their order.
    const float u = 0.5f * float(ParticleRandom::Next() % 2);
    const float v = m_owner->m_bandOffset[1] + 0.5f * m_owner->m_bandHeight[1] * float(ParticleRandom::Next() % 2);
    return Vec2(u, v);
}

Vec2 CEntityLightning::CLightning::GetRandArmUV() const
{
    // Arms have five tiles side by side in one row, so u is 0, 0.2, 0.4, 0.6 or 0.8 and v is the
    // top of the arms band.
    return Vec2(0.2f * float(ParticleRandom::Next() % 5), m_owner->m_bandOffset[2]);
}

Vec3 CEntityLightning::CLightning::GetRandFromCone(const Vec3& v, float minAngle, float maxAngle) const
{
    // The leading :: is needed: inside the class the plain name finds this method, which would
    // call itself without end.
    return ::GetRandFromCone(v, minAngle, maxAngle);
}

// --- Bolt: node cycles ---

void CEntityLightning::CLightning::Step(unsigned k, float dt)
{
    CBoltNode& node = m_nodes[k];
    const unsigned n = m_nodes.Count();
    node.m_cycleTimer += dt;
    if (node.m_cycleTimer >= node.m_cycleTime)
    {
        if (k == 0 || k == n - 1)
            StartEndCycle(node, k == 0);
        else
            StartInnerCycle(node, k);
        return;
    }
    // Inside a cycle the timer runs at twice the tick rate.
    node.m_cycleTimer += dt;
    // The division below cannot be by zero: the timer is not negative, so it is below m_glideTime
    // only when that time is above zero. A zero glide time goes straight to the target.
    if (node.m_cycleTimer < node.m_glideTime)
    {
        const float u = node.m_cycleTimer / node.m_glideTime;
        node.m_position = Lerp(node.m_glideStart, node.m_glideTarget, u);
        if (k == 0)
            m_startTangent.m_current = Lerp(m_startTangent.m_origin, m_startTangent.m_target, u);
        if (k == n - 1)
            m_endTangent.m_current = Lerp(m_endTangent.m_origin, m_endTangent.m_target, u);
    }
    else
        node.m_position = node.m_glideTarget;
    if (k > 0 && k < n - 1)
    {
        // Inner nodes follow their ends.
        const Vec3 d0 = m_nodes[0].m_position - m_owner->m_startPosition;
        // Each end's offset from its anchor is spread linearly over the inner nodes, so the bolt
        // stays joined to ends that wander. With five nodes, node 1 takes three quarters of the
        // start's offset and one quarter of the end's.
        const Vec3 d1 = m_nodes[n - 1].m_position - m_owner->m_endPosition;
        node.m_position += d0 + (d1 - d0) * (float(k) / float(n - 1));
    }
}

void CEntityLightning::CLightning::StartEndCycle(CBoltNode& node, bool start)
{
    const CEntityLightning& o = *m_owner;
    const Vec3& point = start ? o.m_startPosition : o.m_endPosition;
    const Vec3& normal = start ? o.m_startNormal : o.m_endNormal;
    STangent& tangent = start ? m_startTangent : m_endTangent;

    node.m_sideDirection = GetRandOrto(normal.Normalized());
    // The new glide begins where the last one was heading, so the end does not jump between cycles
    // unless the jump draw below asks for it.
    node.m_glideStart = node.m_glideTarget;
    node.m_restPoint = point;
    node.m_glideTarget = point + node.m_sideDirection * (start ? o.m_startRadius : o.m_endRadius);
    // A jump makes start and target equal, so the glide has no length and the node goes to its
    // target on its next step within the cycle. A chance of 0 never jumps.
    if ((start ? o.m_startJumpChance : o.m_endJumpChance) > ParticleRandom::Uniform())
        node.m_glideStart = node.m_glideTarget;

    tangent.m_target = tangent.m_origin;
    const float length = normal.Length();
    tangent.m_current = tangent.m_origin =
        GetRandFromCone(normal.Normalized(), 0.0f, start ? o.m_startMaxCone : o.m_endMaxCone) * length;

    const float speed = GetRandInRange(start ? o.m_startMoveSpeed : o.m_endMoveSpeed);
    // A speed near zero would divide by almost nothing, so both times then keep their earlier
    // values. Otherwise 0.4 m at 2 m/s gives a glide of 0.2 s, and a drawn rest of 0.5 s makes a
    // cycle of 0.7 on the node's timer, about 0.35 s of real time because that timer runs at
    // double rate.
    if (speed > TinySpeed)
    {
        node.m_glideTime = (node.m_glideTarget - node.m_glideStart).Length() / speed;
        node.m_cycleTime = GetRandInRange(o.m_segmentNotMoveTime) + node.m_glideTime;
    }
    node.m_cycleTimer = 0.0f;
}

// Starts a new cycle of an inner node: a fresh sideways direction, square to the chord from the
// point before it, and a target off the path along that direction. k must be at least 1, since the
// point at k - 1 is read.
void CEntityLightning::CLightning::StartInnerCycle(CBoltNode& node, unsigned k)
{
    const CEntityLightning& o = *m_owner;
    const float last = float(m_nodes.Count() - 1);
    const float v = float(k) / last;
    const Vec3 p = GetPoint(v);
    const Vec3 q = GetPoint(float(k - 1) / last);
    node.m_sideDirection = GetRandOrto((p - q).Normalized());
    node.m_glideStart = node.m_glideTarget;
    node.m_restPoint = p;
    // g lies between -1 and 1: an even draw of ±0.5 around a centre that swings by ±0.5 with the
    // bolt's time. The 0.1 * v term puts the nodes at most 0.1 rad apart, so they swing nearly
    // together. A draw of 0.75 at the sine's peak gives 0.25 + 0.5 = 0.75 of segmentMaxMoveDist.
    const float g = ParticleRandom::Uniform() - 0.5f + 0.5f * std::sin(0.1f * v + m_time);
    node.m_glideTarget = p + node.m_sideDirection * (o.m_segmentMaxMoveDist * g);
    node.m_glideTime = GetRandInRange(o.m_segmentMoveTime);
    node.m_cycleTime = GetRandInRange(o.m_segmentNotMoveTime) + node.m_glideTime;
    node.m_cycleTimer = 0.0f;
}

void CEntityLightning::CLightning::SegmentStep(int s, float dt)
{
    CSegment& segment = m_segments[s];
    segment.m_tileTimer += dt;
    if (segment.m_tileTimer >= segment.m_tileLimit)
    {
        // A negative x marks a segment that has no tile yet, so it draws both tiles. After that
        // the current tile becomes the previous one, which keeps the sequence continuous. A show
        // time of 0.2 and a blend time of 0.1 put the next change at 0.3.
        segment.m_previousTile = segment.m_currentTile.x < 0.0f ? GetRandSegmentUV() : segment.m_currentTile;
        segment.m_currentTile = GetRandSegmentUV();
        segment.m_tileTimer = 0.0f;
        segment.m_showTime = GetRandInRange(m_owner->m_segmentShowTime);
        segment.m_tileLimit = segment.m_showTime + GetRandInRange(m_owner->m_segmentBlendTime);
    }
    segment.m_jitterTimer += dt;
    if (segment.m_jitterTimer >= segment.m_jitterLimit)
    {
        segment.m_jitterTimer = 0.0f;
        // The limit is redrawn between 0.05 and 0.3 s each time, so segments do not change their
        // offsets in step.
        segment.m_jitterDuration = segment.m_jitterLimit = 0.05f + 0.25f * ParticleRandom::Uniform();
        segment.m_jitterOffset = ParticleRandom::Uniform();
    }
}

// --- Bolt: the step ---

void CEntityLightning::CLightning::StepArms(float dt)
{
    for (TMap<int, CArm>::iterator it(m_arms); !it.IsEnd(); ++it)
    {
        it->second.m_age += dt;
        if (it->second.m_endTime <= it->second.m_age)
            m_arms.Erase(it->first);
    }
    const CEntityLightning& o = *m_owner;
    // Tested after the ageing above, so arms already alive still run out when armSize is zero or
    // less; only new ones stop.
    if (o.m_armSize <= 0.0f)
        return;
    m_armTimer += dt;
    if (m_armTimer >= m_timeToNextArm)
    {
        // Counts the arms that fell due during a long tick: 0.25 s against an interval of 0.1 s
        // adds 2, and the remaining 0.05 s is dropped as the timer restarts. The first pass has an
        // interval of 0, so it adds none and just draws the first interval.
        if (m_timeToNextArm > 0.0f)
            m_pendingArms += static_cast<int>(m_armTimer / m_timeToNextArm);
        m_armTimer = 0.0f;
        m_timeToNextArm = GetRandInRange(o.m_armTimeBetween);
    }
}

// One tick of the bolt: duty cycle, arms, world positions and bounds, segments, nodes, then traces
// and effects. World positions are taken before the nodes step, so the box and the traces use the
// places the nodes held when the tick began. The random draws depend on this order.
void CEntityLightning::CLightning::Step(float dt)
{
    CEntityLightning& o = *m_owner;
    const bool wasHidden = m_hidden;
    const bool firstStep = m_time == 0.0f && m_periodEnd == 0.0f;
    m_dutyTimer += dt;
    if (m_dutyTimer >= m_periodEnd)
    {
        m_hidden = false;
        m_dutyTimer = 0.0f;
        m_visibleDuration = GetRandInRange(o.m_visibleTime);
        // One period is a visible part followed by a hidden part: 0.3 s and 0.5 s give a period of
        // 0.8 s, hidden from 0.3 s on. With a hidden time of 0 the period ends as the visible part
        // does, so the bolt is never hidden.
        m_periodEnd = m_visibleDuration + GetRandInRange(o.m_hiddenTime);
    }
    else
        m_hidden = m_dutyTimer >= m_visibleDuration;

    StepArms(dt);
    for (CBoltNode& node : m_nodes)
    {
        node.m_worldPosition = o.ToWorld(node.m_position);
        o.m_box.min = Min(o.m_box.min, node.m_worldPosition);
        o.m_box.max = Max(o.m_box.max, node.m_worldPosition);
    }
    for (int s = 0; s < m_usedSegments; ++s)
        SegmentStep(s, dt);
    m_time += dt;
    const unsigned n = m_nodes.Count();
    if (n == 0)
        return;
    for (unsigned k = 0; k < n; ++k)
        Step(k, dt);
    if (n >= 2)
    {
        TraceEnds(n);
        if (!m_hidden)
            PlaceEffects(n);
    }
    // The first reveal starts the duty cycle; it is no change of visibility.
    if (m_hidden != wasHidden && !firstStep && o.m_agentId != -1)
        o.m_visibilityChanges.PushBack({m_index, m_hidden});
}

// Finds where the bolt meets geometry near its two ends and sets the effects' places and
// orientations there. Without a hit, or with tracing off, they stay at the end nodes and face
// along the bolt towards its inside. Needs at least two nodes.
void CEntityLightning::CLightning::TraceEnds(unsigned n)
{
    const CEntityLightning& o = *m_owner;
    m_firstNode = 0;
    m_firstFraction = 0.0f;
    m_startFxPosition = m_nodes[0].m_position;
    Vec3 startDirection = (m_nodes[1].m_position - m_nodes[0].m_position).Normalized();
    Vec3 endDirection = (m_nodes[n - 2].m_position - m_nodes[n - 1].m_position).Normalized();
    m_lastNode = int(n - 1);
    m_lastFraction = 1.0f;
    m_endFxPosition = m_nodes[n - 1].m_position;
    // Both traces set out from the middle, so each finds the hit nearest to it. With 8 nodes the
    // middle is 4: the start side tests 5 to 4 down to 1 to 0, the end side 4 to 5 up to 6 to 7.
    // The n - 2 bound keeps middle + 1 a valid node when n is 2.
    const unsigned middle = std::min(n - 2, n / 2);

    CPhysicsContactInfo hit;
    if (o.m_startFxTraceGeometry)
    {
        for (unsigned i = middle + 1; i >= 1; --i)
        {
            if (TraceGeometry(m_nodes[i].m_worldPosition, m_nodes[i - 1].m_worldPosition, hit))
            {
                m_startFxPosition = ToLocalFrame(o, hit.m_position.Xyz());
                // Halfway between the bolt's direction and the surface normal. The result need not
                // be a unit vector, because QuaternionFromNormal normalises it.
                startDirection = (startDirection + hit.m_normal.Xyz()) * 0.5f;
                break;
            }
        }
    }
    if (o.m_endFxTraceGeometry)
    {
        for (unsigned i = o.m_endFxTraceGeometryFromStart ? 0 : middle; i < n - 1;)
        {
            const bool found = TraceGeometry(m_nodes[i].m_worldPosition, m_nodes[i + 1].m_worldPosition, hit);
            // Advancing before the test makes m_lastNode the far node of the segment that was hit:
            // a hit a quarter of the way from node 3 to node 4 gives node 4 and fraction 0.25.
            ++i;
            if (found)
            {
                m_lastNode = int(i);
                m_lastFraction = hit.m_fraction;
                m_endFxPosition = ToLocalFrame(o, hit.m_position.Xyz());
                endDirection = (endDirection + hit.m_normal.Xyz()) * 0.5f;
                break;
            }
        }
    }
    m_startFxOrientation = QuaternionFromNormal(startDirection);
    m_endFxOrientation = QuaternionFromNormal(endDirection);
}

void CEntityLightning::CLightning::PlaceEffects(unsigned n) const
{
    const CEntityLightning& o = *m_owner;
    const auto place = [&o](int id, const Vec3& position, const Quaternion& orientation)
    {
        CEntity* entity = id != 0 ? GWorld->GetEntity(id) : nullptr;
        if (!entity)
            return;
        if (o.m_fxGlobalPosition)
            entity->SetLocalTransform(o.ToWorld(position), o.m_worldRotation * orientation);
        else
            entity->SetLocalTransform(position, orientation);
    };
    place(m_startFx, m_startFxPosition, m_startFxOrientation);
    place(m_endFx, m_endFxPosition, m_endFxOrientation);
    const unsigned stride = unsigned(std::max(o.m_segmentFxGap, 0)) + 1;
    for (unsigned m = 0; m < m_segmentFx.Count(); ++m)
    {
        // Uses the same stride as GetSegmentFxCount, and the two must stay alike. With 8 nodes and
        // a gap of 1 the stride is 2 and the effects sit at nodes 2, 4 and 6, never on an end.
        const unsigned node = (m + 1) * stride;
        CEntity* entity = m_segmentFx[m] != 0 ? GWorld->GetEntity(m_segmentFx[m]) : nullptr;
        if (!entity || node >= n)
            continue;
        entity->SetLocalPosition(o.m_fxGlobalPosition ? m_nodes[node].m_worldPosition : m_nodes[node].m_position);
    }
}

// --- Entity: settings ---

CEntityLightning::CEntityLightning()
    : CEntityRenderable(TYPE_LIGHTNING)
{
}

CEntityLightning::~CEntityLightning()
{
    ReleaseTexture(m_texture);
    DeleteBolts();
}

// The entity owns its bolts through plain pointers. Clearing the list after the deletes lets
// Create and the destructor both call this without deleting a bolt twice.
void CEntityLightning::DeleteBolts()
{
    for (CLightning* bolt : m_lightnings)
        delete bolt;
    m_lightnings.Clear();
}

void CEntityLightning::SetTexture(const char* path) { SetEffectTexture(m_texture, path); }

void CEntityLightning::SetCurve(int curveId) { m_curve = GCurvesManager.GetCurve3D(curveId); }

// Reads the settings but does not rebuild the bolts: lightningsNumber and segmentLength take hold
// at the next Create.
void CEntityLightning::SetTemplate(const CScriptObject& t)
{
    SetTexture(t.GetString("texture"));
    m_backgroundTexture = t.GetBool("BackgroundTexture");
    m_beamTexture = t.GetBool("BeamTexture");
    m_armsTexture = t.GetBool("ArmsTexture");
    // The texture's vertical layout: the bands that are on share it in the
    // proportions 0.2, 0.4, 0.4; a band that is off keeps its place.
    const bool on[3] = {m_backgroundTexture, m_beamTexture, m_armsTexture};
    const float share[3] = {0.2f, 0.4f, 0.4f};
    const float total = (on[0] ? share[0] : 0.0f) + (on[1] ? share[1] : 0.0f) + (on[2] ? share[2] : 0.0f);
    float offset = 0.0f;
    for (int band = 0; band < 3; ++band)
    {
        if (!on[band])
            continue;
        m_bandOffset[band] = offset;
        // Beam and arms without background share a total of 0.8, so each gets a height of 0.5, at
        // offsets 0 and 0.5. With all bands off the total is 0, but the skip above keeps it from
        // being a divisor.
        m_bandHeight[band] = share[band] / total;
        offset += m_bandHeight[band];
    }
    m_renderBlended = t.GetBool("renderBlended");
    m_groupPlayer = t.GetBool("groupPlayer");
    m_lightningsNumber = t.GetInt("lightningsNumber");
    m_startFxTraceGeometry = t.GetBool("startFxTraceGeometry");
    m_endFxTraceGeometry = t.GetBool("endFxTraceGeometry");
    m_endFxTraceGeometryFromStart = t.GetBool("endFxTraceGeometryFromStart");
    m_startRadius = t.GetFloat("startRadius");
    m_endRadius = t.GetFloat("endRadius");
    m_startMaxCone = t.GetFloat("startMaxCone");
    m_endMaxCone = t.GetFloat("endMaxCone");
    m_startJumpChance = t.GetFloat("startJumpChance");
    m_endJumpChance = t.GetFloat("endJumpChance");
    m_startMoveSpeed = ReadPair(t, "startMoveSpeed");
    m_endMoveSpeed = ReadPair(t, "endMoveSpeed");
    m_visibleTime = ReadPair(t, "visibleTime");
    m_hiddenTime = ReadPair(t, "hiddenTime");
    m_blendOutTime = t.GetFloat("blendOutTime");
    m_armPosition = ReadPair(t, "armPosition");
    m_armTimeBetween = ReadPair(t, "armTimeBetween");
    m_armSize = t.GetFloat("armSize");
    m_armLifeTime = ReadPair(t, "armLifeTime");
    m_armBlendOutTime = ReadPair(t, "armBlendOutTime");
    m_armScale = ReadPair(t, "armScale");
    m_armAngle = ReadPair(t, "armAngle");
    m_segmentWidth = t.GetFloat("segmentWidth");
    m_segmentWidthScaleAtStart = t.GetFloat("segmentWidthScaleAtStart");
    m_segmentWidthScaleLength = t.GetFloat("segmentWidthScaleLength");
    m_segmentLength = t.GetFloat("segmentLength");
    m_segmentLengthScale = t.GetFloat("segmentLengthScale");
    m_segmentMaxMoveDist = t.GetFloat("segmentMaxMoveDist");
    m_segmentMoveTime = ReadPair(t, "segmentMoveTime");
    m_segmentNotMoveTime = ReadPair(t, "segmentNotMoveTime");
    m_segmentShowTime = ReadPair(t, "segmentShowTime");
    m_segmentBlendTime = ReadPair(t, "segmentBlendTime");
    m_segmentFxGap = t.GetInt("segmentFxGap");
    m_movingTexWidth = t.GetFloat("movingTexWidth");
    m_movingTexturePerMeter = t.GetFloat("movingTexturePerMeter");
    m_movingTextureSpeed = t.GetFloat("movingTextureSpeed");
    m_softnessStartDistance = t.GetFloat("softnessStartDistance");
    for (int band = 0; band < 3; ++band)
    {
        char key[32];
        std::snprintf(key, sizeof(key), "%sColorCurve", BandNames[band]);
        const char* curve = t.GetString(key);
        // A band without a curve name keeps the curve and time it had before.
        if (!curve || !*curve)
            continue;
        m_colorCurve[band] = GCurvesManager.GetCurveColor(String(curve));
        std::snprintf(key, sizeof(key), "%sColorTime", BandNames[band]);
        m_colorTime[band] = t.GetFloat(key);
    }
}

void CEntityLightning::SetStartPosition(float x, float y, float z)
{
    m_startPosition = Vec3(x, y, z);
    BaseCurveChanged();
}

void CEntityLightning::SetStartNormal(float x, float y, float z)
{
    m_startNormal = Vec3(x, y, z);
    BaseCurveChanged();
}

void CEntityLightning::SetEndPosition(float x, float y, float z)
{
    m_endPosition = Vec3(x, y, z);
    // Dropping the followed entity is what makes the given position last; otherwise
    // FollowEndEntity would overwrite it on the next tick.
    m_endPositionEntityId = -1;
    m_endPositionBone = -1;
    BaseCurveChanged();
}

void CEntityLightning::SetEndNormal(float x, float y, float z)
{
    m_endNormal = Vec3(x, y, z);
    BaseCurveChanged();
}

void CEntityLightning::SetVisibilityEvents(bool on)
{
    m_visibilityEvents = on;
    if (!on && GWorld->GetRenderScene())
        GWorld->GetRenderScene()->FilterVisibilityEventsByEntity(this, false);
}

Vec3 CEntityLightning::GetRandFromCone(float x, float y, float z, float minAngle, float maxAngle)
{
    return ::GetRandFromCone(Vec3(x, y, z).Normalized(), minAngle, maxAngle);
}

// --- Entity: building ---

void CEntityLightning::ReadCurveEnds()
{
    const auto& nodes = m_curve->m_nodes;
    if (nodes.Empty())
        return;
    m_startPosition = nodes[0].m_value;
    m_endPosition = nodes[nodes.Count() - 1].m_value;
    m_startNormal = nodes[0].m_bezier[1];
    m_endNormal = nodes[nodes.Count() - 1].m_bezier[0];
}

// Builds the bolts anew, which also discards the effect ids set on the old ones, so effects are to
// be assigned after this call. The curve's ends are read before Init because Init measures and
// places the nodes from them.
void CEntityLightning::Create()
{
    DeleteBolts();
    m_totalTime = 0.0f;
    for (int i = 0; i < m_lightningsNumber; ++i)
        m_lightnings.PushBack(new CLightning(this, i));
    if (m_curve)
        ReadCurveEnds();
    for (CLightning* bolt : m_lightnings)
        bolt->Init();
}

void CEntityLightning::CurveChanged()
{
    if (!m_curve)
        return;
    ReadCurveEnds();
    for (CLightning* bolt : m_lightnings)
        bolt->CurveChanged();
}

void CEntityLightning::BaseCurveChanged()
{
    for (CLightning* bolt : m_lightnings)
        bolt->BaseCurveChanged();
}

// --- Entity: per bolt ---

CEntityLightning::CLightning* CEntityLightning::Bolt(int bolt) const
{
    // An index out of range gives null, which the callers turn into a harmless answer: not hidden,
    // no effects, nothing set.
    return bolt >= 0 && uint32_t(bolt) < m_lightnings.Count() ? m_lightnings[bolt] : nullptr;
}

bool CEntityLightning::IsHidden(int bolt) const
{
    const CLightning* one = Bolt(bolt);
    return one && one->m_hidden;
}

int CEntityLightning::GetSegmentFxCount(int bolt) const
{
    const CLightning* one = Bolt(bolt);
    if (!one || one->m_nodes.Count() < 2)
        return 0;
    // A negative gap counts as none rather than dividing by zero or less.
    const uint32_t stride = uint32_t(std::max(m_segmentFxGap, 0)) + 1;
    return int((one->m_nodes.Count() - 2) / stride);
}

void CEntityLightning::SetStartFx(int bolt, int entity)
{
    if (CLightning* one = Bolt(bolt))
        one->m_startFx = entity;
}

void CEntityLightning::SetEndFx(int bolt, int entity)
{
    if (CLightning* one = Bolt(bolt))
        one->m_endFx = entity;
}

void CEntityLightning::AddSegmentFx(int bolt, int entity)
{
    CLightning* one = Bolt(bolt);
    // The limit comes from the node count, so nothing is accepted before Create has built the
    // bolt.
    if (one && int(one->m_segmentFx.Count()) < GetSegmentFxCount(bolt))
        one->m_segmentFx.PushBack(entity);
}

void CEntityLightning::ClearStartFx(int bolt) { SetStartFx(bolt, 0); }
void CEntityLightning::ClearEndFx(int bolt) { SetEndFx(bolt, 0); }

void CEntityLightning::ClearSegmentFx(int bolt)
{
    if (CLightning* one = Bolt(bolt))
        one->m_segmentFx.Clear();
}

// --- Entity: ticks ---

bool CEntityLightning::UsePostTick() { return IsAttached(); }

int CEntityLightning::UsePostTransformTick() { return IsAttached() ? 4 : 0; }

void CEntityLightning::PostPhysicsTick()
{
    if (!m_visibilityChanges.Empty() && m_agentId != -1)
    {
        for (const SVisibilityEvent& change : m_visibilityChanges)
            CMoveAgent::ScriptEvent(m_agentId, LIGHTNING_VISIBILITY_CHANGED)
                .Argument(change.m_bolt)
                .Argument(change.m_hidden)
                .Argument(m_extraId);
    }
    // Cleared even when nothing was sent, so changes queued for an agent that has since gone do
    // not reach a later one.
    m_visibilityChanges.Clear();
}

// Moves the bolt's end to the followed entity's centre of mass, or to that of one ragdoll bone.
// Returns whether the entity exists, not whether the end moved: a bone asked of an entity that is
// not a skinned mesh leaves the end in place and still returns true.
bool CEntityLightning::FollowEndEntity()
{
    CEntity* target = m_endPositionEntityId != -1 ? GWorld->GetEntity(m_endPositionEntityId) : nullptr;
    if (!target)
        return false;
    const uint32_t skinned = TYPE_MESH | TYPE_SKINNEDMESH;
    bool move = true;
    Vec3 centre = target->GetCenterOfMass();
    if (m_endPositionBone != -1)
    {
        if ((uint32_t(target->m_type) & skinned) == skinned)
        {
            const CPhysicsRagdoll* ragdoll = static_cast<CEntitySkinnedMesh*>(target)->GetRagdoll();
            if (ragdoll)
                centre = ragdoll->GetCenterOfMass(m_endPositionBone);
        }
        else
            move = false;
    }
    // Brings the world point into the entity's frame using the pose PostTransformTick has just
    // stored. For an unrotated entity at (10, 0, 0), a centre at (13, 0, 2) becomes (3, 0, 2).
    if (move)
        m_endPosition = m_worldRotation.Conjugate().Rotate(centre - m_worldPosition);
    return true;
}

void CEntityLightning::UpdateBandColours()
{
    for (int band = 0; band < 3; ++band)
    {
        const float period = m_colorTime[band];
        if (m_colorCurve[band] && period > 0.0f)
        {
            // The fraction of the current period, from 0 up to 1: at 7.5 s with a period of 2 s,
            // three whole periods are taken off, and 1.5 / 2 gives 0.75.
            const float phase = (m_totalTime - std::floor(m_totalTime / period) * period) / period;
            m_bandColor[band] = m_colorCurve[band]->GetValue(phase);
        }
        else
            m_bandColor[band] = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

void CEntityLightning::PostTransformTick()
{
    if (!m_active || VEnableLightnings.GetInt() == 0)
        return;
    // The stored pose comes first because FollowEndEntity and the box below depend on it.
    m_worldPosition = GetWorldPosition();
    m_worldRotation = GetWorldRotation();

    if (m_curve && !m_curve->m_nodes.Empty())
    {
        const auto& nodes = m_curve->m_nodes;
        const auto& first = nodes[0];
        const auto& last = nodes[nodes.Count() - 1];
        const float d = m_segmentMaxMoveDist;
        m_startPosition = first.m_value;
        m_endPosition = last.m_value;
        m_startNormal = (first.m_isBezier ? first.m_bezier[1] : Vec3(0.0f, 0.0f, 0.0f)) + Vec3(d, d, d);
        m_endNormal = (last.m_isBezier ? last.m_bezier[0] : Vec3(0.0f, 0.0f, 0.0f)) + Vec3(d, d, d);
    }
    else if (!m_curve && FollowEndEntity())
        BaseCurveChanged();

    m_box = Box::Empty();
    for (const Vec3& end : {ToWorld(m_startPosition), ToWorld(m_endPosition)})
    {
        m_box.min = Min(m_box.min, end);
        m_box.max = Max(m_box.max, end);
    }
    // A Bezier path stays within the hull of its control points, and the inner ones lie at most a
    // normal's length from an end. Growing by the longer normal therefore covers the path between
    // the ends; each bolt's step then adds its nodes.
    const float grow = std::max(m_startNormal.Length(), m_endNormal.Length());
    m_box.min -= Vec3(grow, grow, grow);
    m_box.max += Vec3(grow, grow, grow);

    if (m_transformId >= 0)
        GTransformManager->InvalidateRecursiveMT(m_transformId);

    // Unseen bolts do not animate.
    CRenderScene* scene = GWorld->GetRenderScene();
    // The box is already renewed at this point, so the bounds follow the ends even while the bolts
    // stand still. The first tick always goes on, so that each bolt gets its first step before
    // visibility can hold it back.
    if (m_alwaysVisibleLevel == 0 && scene && m_renderSceneId != 0xFFFF &&
        !scene->WasEntityVisibleLastFrame(m_renderSceneId) && m_firstTickDone)
        return;

    const float dt = GetTimeDelta();
    m_totalTime += dt;
    UpdateBandColours();
    for (CLightning* bolt : m_lightnings)
        bolt->Step(dt);
    if (VShowBoxLightning.GetInt() != 0 || VShowBox.GetInt() != 0)
        GLineRender.DrawBox(int(DebugBoxColour), m_box, SG_Translucent1);
    if (!m_firstTickDone && m_visibilityEvents && scene)
        scene->FilterVisibilityEventsByEntity(this, true);
    m_firstTickDone = true;
}

Box CEntityLightning::GetBoundingBox() const
{
    // An empty box has its minimum above its maximum. Until a tick has filled it, a box of 2 m a
    // side stands in, so callers always get a valid extent.
    if (m_box.min.x <= m_box.max.x)
        return m_box;
    return Box(Vec3(-1.0f, -1.0f, -1.0f), Vec3(1.0f, 1.0f, 1.0f));
}

void SetLightningUpdateable(CEntity& lightning, bool updateable)
{
    // The type bit guards the cast, so any other kind of entity is left alone.
    if (lightning.m_type & CEntity::TYPE_LIGHTNING)
        static_cast<CEntityLightning&>(lightning).SetUpdateable(updateable);
}
