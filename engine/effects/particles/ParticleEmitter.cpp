// The particle emitter: storage, settings, the tick and its cycle, deletion,
// the death events, the bounding box and the draw hand-over.
#include "engine/effects/particles/ParticleEmitter.h"

#include "core/log/Log.h"
#include "engine/console/CVar.h"
#include "engine/console/Commands.h"
#include "engine/effects/particles/Flamethrower.h"
#include "engine/effects/particles/ParticleRender.h"
#include "engine/effects/ParticleVars.h"
#include "engine/effects/particles/RainMap.h"
#include "engine/movement/MoveAgent.h"
#include "engine/render/ParticleLightManager.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/RenderUtils.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/TextureRes.h"
#include "engine/visibility/LineRender.h"
#include "engine/visibility/RenderScene.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"
#include "engine/world/WorldEffects.h"
#include "engine/world/WorldHost.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr float DegreesToRadians = 0.017453292f;

using SDeadEvent = CEntityParticleEmitter::SDeadEvent;

// Guards the queue of single-particle deaths and s_warningTick. A function-local static is built
// at first use, so it doesn't depend on the order in which source files are initialised.
CMutex& DeadEventsLock()
{
    static CMutex lock;
    return lock;
}
// One queue shared by all emitters; hold DeadEventsLock while touching it.
TDynArray<SDeadEvent>& DeadEvents()
{
    static TDynArray<SDeadEvent> events;
    return events;
}
// The log frame of the last full-list warning.
int64_t s_warningTick = -1;

// Taken while an agent id is added to m_particleDeadEvents, a separate list from the
// single-particle queue.
CMutex& EmitterDeadLock()
{
    static CMutex lock;
    return lock;
}

// The engine's six diffuse-cube normals, in the shader constants' order.
constexpr Vec3 DiffuseCubeNormals[6] = {{1.0f, 0.0f, 0.0f},  {-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f},
                                        {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f},  {0.0f, 0.0f, -1.0f}};

// An empty box has its minimum at the largest float, and merging any ordinary point lowers it. The
// negated comparison also counts a NaN minimum as empty.
bool BoxIsEmpty(const Box& box) { return !(box.min.x < 3.4028235e38f); }
void Merge(Box& box, const Box& other)
{
    box.min = Min(box.min, other.min);
    box.max = Max(box.max, other.max);
}
void Merge(Box& box, const Vec3& point)
{
    box.min = Min(box.min, point);
    box.max = Max(box.max, point);
}
// The box of the emitter-space centre and half extents in world space.
Box ToWorld(const Matrix& m, const Vec3& centre, const Vec3& extents)
{
    const Vec3 c = m.TransformPoint(centre);
    Vec3 e(0.0f, 0.0f, 0.0f);
    for (int row = 0; row < 3; ++row)
    {
        const Vec4 r = m.Row(row);
        const float k = (&extents.x)[row];
        // Each world axis collects the absolute share of all three local extents. Extents (1, 2,
        // 3) turned 90 degrees about z become (2, 1, 3).
        e = e + Vec3(std::fabs(r.x), std::fabs(r.y), std::fabs(r.z)) * k;
    }
    return Box(c - e, c + e);
}

// The cached curve of the text (none for an empty or invalid one), its
// sample tables rebuilt at the next world tick.
void SetCurve2D(CCurve2DPtr& curve, const char* text)
{
    curve = GCurvesManager.GetCurve2D(String(text ? text : ""));
    GCurvesManager.AddDirtyCurve(curve.Get());
}
void SetColourCurve(CCurveColorPtr& curve, const char* text)
{
    curve = GCurvesManager.GetCurveColor(String(text ? text : ""));
    // A colour curve is a pair of curves, colour and alpha, and each is queued for rebuilding by
    // itself.
    if (curve)
    {
        GCurvesManager.AddDirtyCurve(curve->m_colorCurve.Get());
        GCurvesManager.AddDirtyCurve(curve->m_alphaCurve.Get());
    }
}

// Entries an emitter's trace cache holds before it grows.
constexpr uint32_t TraceCacheEntries = 1024;
// Seconds unseen after which an emitter lets its trace cache go.
constexpr float ClearCacheDelay = 5.0f;

bool FxDumpStats(CCommands::ECommandCall mode, const TDynArray<String>&, CCommands::CCommandCallReturn& result)
{
    if (mode == CCommands::eCommandCallHelp)
        result.m_text = String("fx_dump_stats");
    else if (GWorld)
        GWorld->DumpFxStats();
    return true;
}

// Bakes the loaded level's rain map and saves it next to the level.
bool RainMapGenerate(CCommands::ECommandCall mode, const TDynArray<String>&, CCommands::CCommandCallReturn& result)
{
    if (mode == CCommands::eCommandCallHelp)
        result.m_text = String("rain_map_generate");
    else
        GRainMap.Generate();
    return true;
}
} // namespace

CCommandsFx::CCommandsFx()
{
    GCommands.RegisterFunction(String("fx_dump_stats"), &FxDumpStats,
                               CCommands::eCommandCallExecute | CCommands::eCommandCallHelp);
    GCommands.RegisterFunction(String("rain_map_generate"), &RainMapGenerate,
                               CCommands::eCommandCallExecute | CCommands::eCommandCallHelp);
}

// --- Randomness ---
namespace ParticleRandom
{
namespace
{
// Each thread has its own state, so drawing numbers needs no lock. Every thread starts from the
// same constant and gives the same sequence until it is seeded.
thread_local uint64_t s_state = 0x2545F4914F6CDD1Dull;
}
// The state must not be zero, or the shifts in Next would keep it zero for good. Widening before
// adding 1 makes seed 0xFFFFFFFF give 2^32 rather than 0, and the odd multiplier can't turn a
// nonzero value into 0.
void Seed(uint32_t seed) { s_state = 0x9E3779B97F4A7C15ull * (uint64_t(seed) + 1u); }
uint32_t Next()
{
    // xorshift64*, its top 31 bits.
    s_state ^= s_state >> 12;
    s_state ^= s_state << 25;
    s_state ^= s_state >> 27;
    return static_cast<uint32_t>((s_state * 0x2545F4914F6CDD1Dull) >> 33);
}
// Scales 31 bits to the range 0 to 1. The largest values round up to 1.0 when narrowed to float,
// so callers must allow for 1 itself.
float Uniform() { return static_cast<float>(Next() * (1.0 / 2147483648.0)); }
} // namespace ParticleRandom

// --- Construction ---
CEntityParticleEmitter::CEntityParticleEmitter()
    : CEntityRenderable(TYPE_PARTICLE_EMITTER)
{
    m_physics.m_restitutionMin = m_physicsBounciness.x;
    m_physics.m_restitutionMax = m_physicsBounciness.y;
    PreTickListUpdate();
}

CEntityParticleEmitter::~CEntityParticleEmitter()
{
    delete[] m_particleData;
    ReleaseResources();
}

void CEntityParticleEmitter::ReleaseResources()
{
    // Each pointer held here owns one reference. Nulling it after the release lets this run again
    // without releasing twice.
    for (CTextureRes** texture : {&m_textureDiffuse, &m_textureNormal})
        if (*texture)
        {
            (*texture)->RemoveRef(0);
            *texture = nullptr;
        }
    if (m_geometry)
    {
        m_geometry->RemoveRef(0);
        m_geometry = nullptr;
    }
}

void CEntityParticleEmitter::Create() { Allocate(); }

void CEntityParticleEmitter::Allocate()
{
    delete[] m_particleData;
    // A slot is one Particle followed directly by its history positions, so slots must be stepped
    // and copied by m_stride, not by sizeof(Particle).
    m_stride = sizeof(Particle) + m_historyCount * sizeof(Vec3);
    const uint32_t capacity = m_particlesCapacity > 0 ? uint32_t(m_particlesCapacity) : 4u;
    const std::size_t bytes = std::size_t(capacity) * m_stride;
    m_particleData = new uint8_t[bytes];
    std::memset(m_particleData, 0, bytes);
    // One history box goes with each history position, so both are rebuilt from the same count.
    m_historyBoxes.Clear();
    for (uint32_t i = 0; i < m_historyCount; ++i)
        m_historyBoxes.PushBack(Box::Empty());
}

void CEntityParticleEmitter::Reset()
{
    // Allocating anew throws away all live particles, so the count has to go to zero with it.
    // Clearing m_warmedUp makes the next tick run the warm-up again.
    Allocate();
    m_particlesAlive = 0;
    PreTickListUpdate();
    m_spawnAccumulator = 0.0f;
    m_cyclePosition = 0.0f;
    m_burstDone = false;
    m_warmedUp = false;
}

void CEntityParticleEmitter::UpdateHistory()
{
    // Trails need one past position each, while physics or alignment 6 needs at least one. Three
    // trails need 3 with or without physics; no trails and a physics fraction of 0.5 need 1.
    const uint32_t needed = std::max<uint32_t>(uint32_t(std::max(m_trailsNum, 0)),
                                               m_physicsFraction > 0.0f || m_alignParticle == 6 ? 1u : 0u);
    if (needed == m_historyCount)
        return;
    // A new count changes the slot size, so the old particle storage can't be kept and the emitter
    // restarts.
    m_historyCount = needed;
    Reset();
}

void CEntityParticleEmitter::UpdateSpawnTimeCurrent()
{
    const float r = m_spawnStartTimeRandomness;
    // Shifts the start by up to r either way, then keeps it within the cycle. A start of 0.2 with
    // r = 0.3 and a draw of 0 gives -0.1, which becomes 0.
    m_spawnTimeCurrent = std::clamp(m_spawnStartTime + (ParticleRandom::Uniform() * 2.0f * r - r), 0.0f, 1.0f);
}

bool CEntityParticleEmitter::IsDead() const
{
    // While the emitter can still spawn, it isn't dead even with no particles. Once its rate is
    // zero or its cycle is over, the last particle decides.
    if (m_spawnMultiplierInternal == 0.0f || m_cyclePosition > 1.0f)
        return m_particlesAlive == 0;
    return false;
}

Matrix CEntityParticleEmitter::WorldMatrix() const
{
    if (m_transformId < 0)
        return Matrix::Identity();
    return GTransformManager->GetWorldMatrix(m_transformId);
}

// --- Entity operations ---
void CEntityParticleEmitter::Attach(CWorld* world)
{
    CEntityRenderable::Attach(world);
    // The post-tick and post-transform answers hang on the render-scene
    // entry, which comes after the world's first look at them.
    PostTickListUpdate();
    PostTransformTickListUpdate();
}

void CEntityParticleEmitter::Detach(CWorld* world)
{
    // Goes first so that no queued death is sent to the script after the emitter has left the
    // world. Matching is by agent id.
    DestroyParticleEvents();
    CEntityRenderable::Detach(world);
}

void CEntityParticleEmitter::SetAgent(int agent) { CEntity::SetAgent(agent); }

void CEntityParticleEmitter::SetVisible(bool visible)
{
    CEntityRenderable::SetVisible(visible);
    PostTransformTickListUpdate();
    PostTickListUpdate();
}

int CEntityParticleEmitter::UsePreTick()
{
    // The answer depends on the spawn rate and the live count, which is why code that changes
    // either calls PreTickListUpdate.
    return IsAttached() && m_emitterRotationSpeed > 0.0f && (m_spawnMultiplierInternal != 0.0f || m_particlesAlive > 0)
               ? 2
               : 0;
}

void CEntityParticleEmitter::PrePhysicsTickMT()
{
    const float a = m_emitterRotationSpeed * GetTimeDelta();
    // A turn about local z, with w first and half the angle in each term. A speed of 3.14 radians
    // a second over 0.5 s is a quarter turn, so w and z are both about 0.707.
    const Quaternion spin(std::cos(a * 0.5f), 0.0f, 0.0f, std::sin(a * 0.5f));
    SetLocalRotation(spin * GetLocalRotation());
    if (m_transformId >= 0)
        GTransformManager->InvalidateRecursiveMT(m_transformId);
}

bool CEntityParticleEmitter::UsePostTick() { return IsAttached() && m_renderSceneId != 0xFFFF; }

void CEntityParticleEmitter::PostPhysicsTick()
{
    // With nothing alive, the scene keeps the last box it was given.
    if (m_particlesAlive == 0 || m_renderSceneId == 0xFFFF)
        return;
    const Box box = GetBoundingBox();
    CRenderScene& scene = *GWorld->GetRenderScene();
    scene.UpdateEntityMT(m_renderSceneId, box, GetRenderSceneDistanceVisibilitySize(box, m_distanceVisibility),
                         static_cast<EAlwaysVisibleLevel>(m_alwaysVisibleLevel));
    scene.FlushVisGridUpdates();
}

int CEntityParticleEmitter::UsePostTransformTick()
{
    if (!IsAttached() || m_renderSceneId == 0xFFFF)
        return 0;
    return m_isMaster ? 1 : 2;
}

void CEntityParticleEmitter::PostTransformTick() { PostTransformTickMT(); }

// --- The tick ---
void CEntityParticleEmitter::AdvanceCycle(float step, bool rerandomise)
{
    // With an emitter time of zero the cycle stands still, so it never ends by itself.
    if (m_emitterTime > 0.0f)
        m_cyclePosition += step / m_emitterTime;
    if (m_cyclePosition >= 1.0f && m_emitterLooped)
    {
        // Subtracting 1 instead of setting 0 keeps the overshoot: a 2 s cycle at 0.99 plus a 0.1 s
        // step gives 1.04, then 0.04. A cycle that doesn't loop stays past 1, which IsDead and the
        // spawn test read as finished.
        m_cyclePosition -= 1.0f;
        // Warm-up passes false, so its loops neither repeat the burst nor draw a new start time.
        if (rerandomise)
        {
            m_burstDone = false;
            UpdateSpawnTimeCurrent();
        }
    }
}

void CEntityParticleEmitter::ShiftHistoryBoxes()
{
    if (m_localBoxFixed || m_historyBoxes.Count() == 0)
        return;
    // Runs from the oldest entry down so that none is overwritten before it is copied. Boxes [A,
    // B, C] with the current box L become [L, A, B].
    for (uint32_t i = m_historyBoxes.Count() - 1; i > 0; --i)
        m_historyBoxes[i] = m_historyBoxes[i - 1];
    m_historyBoxes[0] = m_localBox;
}

void CEntityParticleEmitter::PostTransformTickMT()
{
    if (!(VParticlesSimulate.GetInt() != 0))
        return;
    // A stopped emitter with nothing alive only tidies up. If a fade-out was asked for, the cycle
    // is rewound so that a later start begins afresh, and the agent is reported.
    if (m_spawnMultiplierInternal == 0.0f && m_particlesAlive == 0)
    {
        if (!m_localBoxFixed)
            m_localBox = Box::Empty();
        if (m_fadeoutRequested)
        {
            m_cyclePosition = 0.0f;
            m_burstDone = false;
            UpdateSpawnTimeCurrent();
            AddParticleDeadEvent(m_agentId);
        }
        return;
    }
    // Storage exists only after Create or Reset, and everything below reads it.
    if (m_paused || !m_particleData)
        return;
    // Runs before the visibility test, so an emitter out of sight is warmed up too.
    if (!m_warmedUp && m_emitterWarmUp > 0.0f)
        WarmUp();

    const float now = GetCurrentTime();
    // Unseen emitters freeze: neither cycle nor particles advance. With nothing alive the test is
    // left out, so an emitter out of view can still spawn its first particles and get a real box.
    if (!m_emitterAlwaysSimulate && m_particlesAlive != 0 && m_emitterType != 1 && m_renderSceneId != 0xFFFF)
    {
        const bool seen =
            m_alwaysVisibleLevel != 0 || GWorld->GetRenderScene()->WasEntityVisibleLastFrame(m_renderSceneId);
        if (seen)
            m_lastVisibleTime = now;
        else
        {
            if (m_physicsUseTraceCache && now > m_lastVisibleTime + ClearCacheDelay)
            {
                // The total is shared by all emitters, so this one's share must come off before
                // Clear makes its count zero.
                CPhysicsParticles::m_traceCacheSize -= m_physics.m_traceCache.Count();
                m_physics.m_traceCache.Clear();
            }
            return;
        }
    }
    // Room for a good share of the traces from the start.
    if (m_physicsUseTraceCache)
        m_physics.m_traceCache.Reserve(TraceCacheEntries);

    const float dt = GetTimeDelta();
    AdvanceCycle(dt, true);
    // Must come before SimulateParticles, which empties the local box that is saved here.
    ShiftHistoryBoxes();
    if (VShowSimParticles.GetInt() > 0)
        GLineRender.DrawBox(int(0xff008000u), GetBoundingBox(), SG_Translucent1);
    SimulateParticles(0, uint32_t(m_particlesAlive), dt);
    // Dead particles go before new ones are spawned, so their slots are free again in the same
    // tick.
    DeleteParticles();
    if (m_cyclePosition <= 1.0f)
        SpawnParticles(dt);
    else if (m_particlesAlive == 0 && m_fadeoutRequested)
        AddParticleDeadEvent(m_agentId);
}

void CEntityParticleEmitter::WarmUp()
{
    // At least 1, since the step length is divided by it.
    const int fps = std::max(1, VPhysicsParticlesWarmUpFPS.GetInt());
    const float multiplier = WorldHost().GetTimeMultiplier();
    // Two seconds at 30 steps a second and a time multiplier of 1 give 60 steps of 1/30 s, all run
    // within this one call.
    const int steps = static_cast<int>(m_emitterWarmUp * multiplier * float(fps));
    const float step = 1.0f / float(fps);
    const float savedFraction = m_physicsFraction;
    // Physics applies to all particles or none while warming up. The value is written directly,
    // without SetPhysics and its list updates. Positive stays positive, so the history size
    // remains right.
    m_physicsFraction = m_physicsFraction > 0.0f ? 1.0f : 0.0f;
    for (int i = 0; i < steps; ++i)
    {
        AdvanceCycle(step, false);
        ShiftHistoryBoxes();
        SimulateParticles(0, uint32_t(m_particlesAlive), step);
        DeleteParticles();
        if (m_cyclePosition <= 1.0f)
            SpawnParticles(step);
    }
    m_physicsFraction = savedFraction;
    m_warmedUp = true;
}

void CEntityParticleEmitter::SimulateParticles(uint32_t first, uint32_t last, float dt)
{
    if (!m_localBoxFixed)
        m_localBox = Box::Empty();
    UpdateProperties(first, last, dt);
}

// --- Deletion ---
void CEntityParticleEmitter::DeleteParticles()
{
    // Only this combination lets particles change places, which needs fewer copies. All others
    // keep their relative order.
    if (m_blendMode == 1 && m_emitterType == 0)
        DeleteParticlesDoNotKeepOrder();
    else
        DeleteParticlesKeepOrder();
}

void CEntityParticleEmitter::DeleteParticlesKeepOrder()
{
    const uint32_t count = uint32_t(m_particlesAlive);
    uint32_t i = 0;
    // Finds the first dead particle without copying, so a tick with no deaths ends here.
    while (i < count && !CheckDead(i))
        ++i;
    if (i == count)
        return;
    uint32_t kept = i;
    for (; i < count; ++i)
    {
        if (CheckDead(i))
        {
            OnParticleDead(i);
            continue;
        }
        // Copies the whole slot, history included. By now kept is below i, so the two slots can't
        // overlap. With x and y dead, [A, x, B, y, C] becomes [A, B, C].
        std::memcpy(&At(kept), &At(i), m_stride);
        ++kept;
    }
    m_particlesAlive = int(kept);
    PreTickListUpdate();
}

void CEntityParticleEmitter::DeleteParticlesDoNotKeepOrder()
{
    for (uint32_t i = 0; i < uint32_t(m_particlesAlive); ++i)
    {
        if (!CheckDead(i))
            continue;
        // The event reads the slot, so it has to be raised before another particle is copied over
        // it.
        OnParticleDead(i);
        // Take from the end until a live one above i fills the place.
        while (uint32_t(m_particlesAlive) > i + 1)
        {
            // Take [A, x, B, y] with x and y dead. At i = 1 the end gives y, which is dropped with
            // its own event, then B, which moves into slot 1. The result is [A, B].
            const uint32_t last = uint32_t(m_particlesAlive) - 1;
            --m_particlesAlive;
            PreTickListUpdate();
            if (!CheckDead(last))
            {
                std::memcpy(&At(i), &At(last), m_stride);
                break;
            }
            OnParticleDead(last);
        }
        // Reached with a dead slot i when nothing live was found above it. Its event has already
        // been raised, so only the count drops.
        if (uint32_t(m_particlesAlive) == i + 1 && CheckDead(i))
        {
            --m_particlesAlive;
            PreTickListUpdate();
        }
    }
}

// --- Events ---
void CEntityParticleEmitter::OnParticleDead(uint32_t i)
{
    const Particle& p = At(i);
    // Events need the emitter's flag, and a single particle can still opt out.
    if ((m_eventFlags & EVENT_SINGLE_DEAD) == 0 || (p.m_flags & Particle::FLAG_NO_DEAD_EVENT) != 0)
        return;
    SDeadEvent event{m_agentId, p.m_velocity, p.m_position};
    // Scripts get world space. The position is moved as a point and the velocity only turned and
    // scaled, without the translation.
    if (!m_worldSpace)
    {
        const Matrix m = WorldMatrix();
        event.m_position = m.TransformPoint(p.m_position);
        event.m_velocity = m.TransformVector(p.m_velocity);
    }
    DeadEventsLock().Lock();
    TDynArray<SDeadEvent>& events = DeadEvents();
    // When the queue is full, further deaths are dropped, with one warning per log frame at most.
    // The frame test runs under the lock because every emitter shares s_warningTick.
    if (events.Count() >= MaxSingleDeadEvents)
    {
        const int64_t frame = GLogSystem.GetFrameNumber();
        if (s_warningTick != frame)
        {
            s_warningTick = frame;
            GLogSystem.PrintF(nullptr, LOG_WARNING, "s_singleParticleDeadList size large, skipping event\n");
        }
    }
    else
        events.PushBack(event);
    DeadEventsLock().Unlock();
}

void CEntityParticleEmitter::AddParticleDeadEvent(int agentId)
{
    EmitterDeadLock().Lock();
    // Stores the agent's id and not the emitter, so an entry stays valid after the emitter is
    // gone.
    m_particleDeadEvents.PushBack(agentId);
    EmitterDeadLock().Unlock();
}

void CEntityParticleEmitter::FireParticleEvents()
{
    DeadEventsLock().Lock();
    TDynArray<SDeadEvent> events;
    // The queue is swapped out under the lock and fired without it, so a script that causes more
    // deaths doesn't block on the lock. Those new events wait for the next call.
    std::swap(events, DeadEvents());
    DeadEventsLock().Unlock();
    for (const SDeadEvent& event : events)
    {
        const float speed = event.m_velocity.Length();
        // A velocity of (0, 3, 4) gives speed 5 and direction (0, 0.6, 0.8). A particle almost at
        // rest passes its raw velocity on to avoid a division by zero.
        const Vec3 direction = speed > 1e-7f ? event.m_velocity / speed : event.m_velocity;
        CMoveAgent::ScriptEvent(event.m_agentId, EVENT_SINGLE_PARTICLE_DEAD)
            .Argument(speed)
            .Argument(0u)
            .Argument(event.m_position.x)
            .Argument(event.m_position.y)
            .Argument(event.m_position.z)
            .Argument(-1)
            .Argument(direction.x)
            .Argument(direction.y)
            .Argument(direction.z);
    }
}

void CEntityParticleEmitter::DestroyParticleEvents() const
{
    DeadEventsLock().Lock();
    TDynArray<SDeadEvent>& events = DeadEvents();
    // Closes the gaps in place; the remaining events keep their order.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < events.Count(); ++i)
        if (events[i].m_agentId != m_agentId)
            events[kept++] = events[i];
    events.Resize(kept);
    DeadEventsLock().Unlock();
}

TDynArray<SDeadEvent> CEntityParticleEmitter::PendingSingleDeadEvents()
{
    DeadEventsLock().Lock();
    // Returns a copy made under the lock, and the queue keeps its events.
    TDynArray<SDeadEvent> events = DeadEvents();
    DeadEventsLock().Unlock();
    return events;
}

// --- Bounding box ---
Box CEntityParticleEmitter::GetBoundingBox() const
{
    Box box = m_localBox;
    // Earlier boxes are included so that trails reaching back to past positions stay within the
    // bounds.
    for (const Box& history : m_historyBoxes)
        if (!BoxIsEmpty(history))
            Merge(box, history);
    const Matrix m = WorldMatrix();
    const Vec3 position = m.GetTranslation();
    if (m_worldSpace && m_spawnTraceLength > 0.0f)
    {
        const float l = m_spawnTraceLength;
        // Adds the column below the emitter that spawn traces can reach. With a trace length of 10
        // and an outer size of (1, 1, 0), it runs from z = -10 to z = 0 in emitter space.
        Merge(box,
              ToWorld(m, Vec3(0.0f, 0.0f, -l * 0.5f), Vec3(m_outerSize.x, m_outerSize.y, m_outerSize.z + l * 0.5f)));
    }
    // Without any extent the result is a point at the emitter, not an inverted box.
    if (BoxIsEmpty(box))
        return Box(position, position);
    // The box of world-space particles is already in world space. A fixed box is given in emitter
    // space either way and has to be converted.
    if (!m_worldSpace || m_localBoxFixed)
        box = ToWorld(m, box.Center(), (box.max - box.min) * 0.5f);
    Merge(box, position);
    return box;
}

// --- Drawing ---
void CEntityParticleEmitter::GatherRenderListPerChunkMT(CFragmentListMT& list, unsigned short, unsigned short passFlags,
                                                        const Box&) const
{
    if ((passFlags & 1) == 0 || !m_visible || !(VDrawParticles.GetInt() != 0) || m_paused)
        return;
    // Type 2 isn't drawn here, type 1 needs at least two particles and type 0 at least one.
    if (m_emitterType == 2 || (m_emitterType == 1 && m_particlesAlive < 2) ||
        (m_emitterType == 0 && m_particlesAlive == 0))
        return;
    if (m_lights != 0.0f && VDrawLightsParticle.GetInt() != 0 && VDrawLights.GetInt() != 0 && m_trailsNum == 0)
    {
        // A sine around the base value, cut at zero so that deep flicker can't make a light
        // negative. A base of 2 with an amplitude of 0.5 swings between 1.5 and 2.5.
        const float intensity =
            std::max(0.0f, m_lightsParams.y +
                               m_lightsIntensityFlicker.x * std::sin(GetCurrentTime() * m_lightsIntensityFlicker.y));
        const Matrix m = WorldMatrix();
        // World-space particles pass no matrix. Otherwise the pointer is to a local that ends with
        // this block, so it is valid for this call only.
        GParticleLightManager.GatherLightsMT(reinterpret_cast<Particle*>(m_particleData), m_stride,
                                             uint32_t(m_particlesAlive), m_lightsParams.x, intensity, m_lightsParams.z,
                                             m_worldSpace ? nullptr : &m);
    }
    GParticleRender.DrawMT(list, *this);
}

// --- Setters ---
void CEntityParticleEmitter::SetParticlesMax(int n)
{
    m_particlesLimit = std::max(1, n);
    // The limit is the number asked for, while storage is rounded up to a multiple of 4: n = 5
    // gives a limit of 5 and room for 8, and n = 0 gives 1 and 4.
    m_particlesCapacity = n > 0 ? (n + 3) / 4 * 4 : 4;
    Reset();
}

void CEntityParticleEmitter::SetEmitterTintCurve(const char* curve) { SetColourCurve(m_tintCurve, curve); }
void CEntityParticleEmitter::SetEmitterTintPowerCurve(const char* curve) { SetCurve2D(m_tintPowerCurve, curve); }
void CEntityParticleEmitter::SetSpawnCurve(const char* curve) { SetCurve2D(m_spawnCurve, curve); }
void CEntityParticleEmitter::SetSpeedCurve(const char* curve) { SetCurve2D(m_speedCurve, curve); }
void CEntityParticleEmitter::SetSizeCurve(const char* curve) { SetCurve2D(m_sizeCurve, curve); }
void CEntityParticleEmitter::SetColorCurve(const char* curve) { SetColourCurve(m_colorCurve, curve); }

void CEntityParticleEmitter::SetSpawnBurstCountMinMax(float min, float max)
{
    // Fractions are cut off and the maximum is raised to the minimum if needed: (3.9, 1) becomes 3
    // and 3.
    m_burstMin = std::max(0, static_cast<int>(min));
    m_burstMax = std::max(m_burstMin, static_cast<int>(max));
}

void CEntityParticleEmitter::SetSpawnPathId(int id)
{
    m_spawnPathId = id;
    m_spawnPath = GCurvesManager.GetCurve3D(id);
    // Cleared so that the length of the old path can't be applied to the new one.
    m_pathLength = 0.0f;
    if (!m_spawnPath)
        return;
    if (m_spawnPath->m_nodes.Count() > 0)
    {
        Box keys = Box::Empty();
        for (const auto& node : m_spawnPath->m_nodes)
            Merge(keys, node.m_value);
        const Vec3 extent = keys.max - keys.min;
        // Takes the longest side of the box around the keys: from (0, 0, 0) to (2, 8, 1) it is 8.
        // A path without keys leaves the old value.
        m_distanceVisibility = std::max(extent.x, std::max(extent.y, extent.z));
    }
    GCurvesManager.AddDirtyCurve(m_spawnPath.Get());
}

void CEntityParticleEmitter::SetSpawnMultiplierInternal(float rate)
{
    m_spawnMultiplierInternal = rate;
    // With a negative life time in either bound, stopping clears the particles at once instead of
    // letting them run out.
    if (rate <= 0.0f && (m_lifeTime.x < 0.0f || m_lifeTime.y < 0.0f))
        Reset();
    PreTickListUpdate();
}

void CEntityParticleEmitter::SetFadeOutStartEnd(float start, float end)
{
    m_fadeOutStart = start;
    m_fadeOutEnd = end;
    m_fadeOutEnabled = std::fabs(end - start) > 0.01f;
    if (m_fadeOutEnabled)
    {
        // Together these map a distance d to d * factor + offset, which is 0 at start and 1 at
        // end. For 10 and 20 they are 0.1 and -1, so 15 gives 0.5. Too narrow a range leaves both
        // as they were and turns fading off, which avoids dividing by almost zero.
        m_fadeOutFactor = 1.0f / (end - start);
        m_fadeOutOffset = start / (start - end);
    }
}

void CEntityParticleEmitter::SetMaxDistance(float full, float gone)
{
    m_maxDistance = full;
    // Limits of 50 and 60 give 0.1 per unit. A gap of 0.1 or less gives 0 in place of a huge
    // factor.
    m_maxDistanceFactor = gone > full + 0.1f ? 1.0f / (gone - full) : 0.0f;
}

void CEntityParticleEmitter::SetBlendMode(int mode)
{
    m_blendMode = static_cast<uint8_t>(mode);
    m_blendState = RUtils::BlendModeToBlendState(uint32_t(mode), true);
}

void CEntityParticleEmitter::SetGeometry(const char* name)
{
    if (m_geometry)
    {
        m_geometry->RemoveRef(0);
        m_geometry = nullptr;
    }
    // Stays zero unless a mesh is found, so the radius never belongs to a mesh that was let go.
    m_meshRadius = 0.0f;
    if (!name || !*name)
        return;
    m_geometry = GGeomRes.GetRes(String(name), 0);
    if (m_geometry)
        m_meshRadius = MeshRadiusOf(*m_geometry);
}

float CEntityParticleEmitter::MeshRadiusOf(const CGeometryBaseRes& geometry)
{
    const ChunkArray& chunks = geometry.GetChunks();
    const SGeometryRenderData& data = geometry.GetRenderData();
    float radius = 0.0f;
    for (uint32_t chunk = 0; chunk < chunks.Count() && chunk < data.m_chunks.Count(); ++chunk)
    {
        bool drawn = false;
        // A chunk counts when at least one of its passes has a nonzero sort group; others don't
        // widen the radius.
        for (const SGeometryChunkRenderData::SPass& pass : data.m_chunks[chunk].m_passes)
            drawn = drawn || pass.m_sortGroup != 0;
        // Lengths are measured from the mesh's origin, not from the centre of the chunk. Corners
        // (-3, 0, 0) and (0, 4, 0) give 4.
        if (drawn)
            radius = std::max({radius, chunks[chunk].m_bounds.min.Length(), chunks[chunk].m_bounds.max.Length()});
    }
    return radius;
}

namespace
{
void SetTexture(CTextureRes*& texture, const char* name)
{
    if (texture)
    {
        texture->RemoveRef(0);
        texture = nullptr;
    }
    // Only the file name is looked up, so the same name under different folders asks for the same
    // resource.
    if (name && *name)
        texture = GTexRes.GetRes(String(name).GetFilenameFromPath(), 0);
}
} // namespace
void CEntityParticleEmitter::SetTextureDiffuse(const char* name) { SetTexture(m_textureDiffuse, name); }
void CEntityParticleEmitter::SetTextureNormal(const char* name) { SetTexture(m_textureNormal, name); }

void CEntityParticleEmitter::SetLight(unsigned index, float r1, float g1, float b1, float r2, float g2, float b2,
                                      float intensity, float elevation, float azimuth)
{
    if (index > 1)
        return;
    m_lightFront[index] = Vec3(r1, g1, b1) * intensity;
    m_lightBack[index] = Vec3(r2, g2, b2) * intensity;
    // Elevation is shifted by a quarter turn: with azimuth 0, elevation 0 gives the direction (0,
    // -1, 0) and 90 gives (0, 0, 1).
    const float a = elevation * DegreesToRadians - 1.5707964f;
    const float b = azimuth * DegreesToRadians;
    m_lightDirection[index] = Vec3(std::sin(a) * std::sin(b), std::sin(a) * std::cos(b), std::cos(a));
    UpdateDiffuseLightCube();
}

void CEntityParticleEmitter::UpdateDiffuseLightCube()
{
    for (int face = 0; face < 6; ++face)
    {
        Vec3 sum(0.0f, 0.0f, 0.0f);
        for (int light = 0; light < 2; ++light)
        {
            const float d = Dot(m_lightDirection[light], DiffuseCubeNormals[face]);
            // A face turned along the light's direction takes the front colour and the opposite
            // one the back colour, scaled by the cosine. For direction (0, 0, 1) the +z face gets
            // the front, the -z face the back, and the four sides nothing.
            sum = sum + m_lightFront[light] * std::max(0.0f, d) + m_lightBack[light] * std::max(0.0f, -d);
        }
        // Only the colour is replaced; w keeps what it held before.
        m_diffuseLightCube[face] = Vec4(sum.x, sum.y, sum.z, m_diffuseLightCube[face].w);
    }
}

void CEntityParticleEmitter::SetSpecular(float intensity, float exponent, float r, float g, float b, bool followLight)
{
    // The stored colour already contains the intensity, so don't multiply it in again when using
    // both.
    m_specularColor = Vec3(r, g, b) * intensity;
    m_specularExponent = exponent;
    m_specularIntensity = intensity;
    m_specularFollowLight = followLight;
}

void CEntityParticleEmitter::SetAnimationFrames(unsigned frames)
{
    // 9 is a special value for a strip of 16 by 1. Any other number is the side of a square sheet,
    // so 4 means 4 by 4.
    if (frames == 9)
    {
        m_framesX = 16;
        m_framesY = 1;
        return;
    }
    m_framesX = static_cast<uint8_t>(frames);
    m_framesY = static_cast<uint8_t>(frames);
}

void CEntityParticleEmitter::SetPhysics(float fraction)
{
    if (fraction == m_physicsFraction)
        return;
    // Set before UpdateHistory, which reads it. Going from zero to a positive fraction can add a
    // history position and so restart the emitter.
    m_physicsFraction = fraction;
    UpdateHistory();
    PostTransformTickListUpdate();
}

// --- The world's view ---
namespace
{
// Holds no state and only forwards, so the world can drive particles, rain and the flame jet
// through the interface without knowing their classes.
class CParticleWorldEffects : public IWorldEffects
{
public:
    void FireParticleEvents() override { CEntityParticleEmitter::FireParticleEvents(); }
    // Hands out the live list by reference, so changes by the caller act on the emitters' own
    // queue.
    TDynArray<int>& ParticleDeadEvents() override { return CEntityParticleEmitter::m_particleDeadEvents; }
    void RainPreTransformTick() override { GRainMap.PreTransformTick(); }
    void RainGatherRenderList() override { GRainMap.GatherRenderList(); }
    void RainClear() override { GRainMap.Clear(); }
    void FlamethrowerUpdate() override { CFlamethrower::GetInstance()->Update(); }
};
} // namespace

IWorldEffects& ParticleWorldEffects()
{
    // One shared object, built at the first call; callers get a reference and don't own it.
    static CParticleWorldEffects effects;
    return effects;
}
