#pragma once
// CEntityParticleEmitter: the world entity that owns one particle system, a
// packed array of fixed-stride Particle records (live ones at the front),
// the settings scripts set one by one, and the per-tick work: the emitter's
// cycle, the simulation step, deletion of dead particles, spawning, and the
// death events sent to its agent. ParticleSpawn.cpp holds spawning,
// ParticleSimulate.cpp the simulation step.
//
// Cycle: the cycle position runs from 0 to 1 over the emitter time; looped
// emitters wrap (a new random start time, a new burst), others stop
// spawning at 1. With fade-out requested, PARTICLES_DEAD is queued for the
// agent on every tick once nothing is alive and nothing more will spawn.
//
// Failure: nothing fails loudly; lookups that find nothing leave a setting
// empty. A full single-particle-dead list drops the event with one warning
// a frame. An emitter draws at most one renderer block of particles.
//
// Threads: PostTransformTickMT and PrePhysicsTickMT run in world-tick jobs,
// one emitter per job item, touching only their own emitter, except the
// master's records (slaves read them; masters tick serially before the
// jobs), the shared dead-event list and the dead-emitter ids (both under
// locks). Setters, FireParticleEvents and the scripts run on the main
// thread. Randomness comes from ParticleRandom (one generator a thread).

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "core/system/Mutex.h"
#include "engine/effects/Particle.h"
#include "engine/physics/PhysicsParticles.h"
#include "engine/reflection/CurvesManager.h"
#include "engine/world/EntityRenderable.h"

#include <cstdint>

class CGeometryBaseRes;
class CGeometryRes;
class CTextureRes;

class CEntityParticleEmitter : public CEntityRenderable
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_PARTICLE_EMITTER;

    // The spawn shapes (the spawn type).
    enum EEmissionType : int
    {
        EMISSION_BOX = 0,
        EMISSION_ELLIPSOID = 1,
        EMISSION_CYLINDER = 2,
        EMISSION_RAIN = 3,
        EMISSION_PATH = 4,
        EMISSION_FOLLOW_PATH = 5,
    };
    // The event flag bits.
    static constexpr uint32_t EVENT_WATER_ENTER = 1u;
    static constexpr uint32_t EVENT_SINGLE_DEAD = 2u;
    // Events a frame's single-particle-dead list holds at most.
    static constexpr uint32_t MaxSingleDeadEvents = 20;
    // The script events.
    static constexpr unsigned EVENT_PARTICLES_DEAD = 20;
    static constexpr unsigned EVENT_SINGLE_PARTICLE_DEAD = 21;

    CEntityParticleEmitter();
    ~CEntityParticleEmitter() override;
    CEntityParticleEmitter(const CEntityParticleEmitter&) = delete;
    CEntityParticleEmitter& operator=(const CEntityParticleEmitter&) = delete;

    // --- Entity operations ---
    void Attach(CWorld* world) override;
    // Drops this emitter's queued single-dead events first.
    void Detach(CWorld* world) override;
    int UsePreTick() override;
    void PrePhysicsTickMT() override;
    bool UsePostTick() override;
    void PostPhysicsTick() override;
    int UsePostTransformTick() override;
    void PostTransformTick() override;
    void PostTransformTickMT() override;
    void DebugGatherRenderListPerChunk(unsigned short, unsigned short, const Box&) const override {}
    void GatherRenderListPerChunkMT(CFragmentListMT& list, unsigned short chunk, unsigned short passFlags,
                                    const Box& box) const override;
    int GetAgent() const override { return m_agentId; }
    void SetAgent(int agent) override;
    void SetVisible(bool visible) override;
    Box GetBoundingBox() const override;

    // --- Storage and state ---
    // Allocate.
    void Create();
    // The records for the capacity at the current stride, zero-filled, and
    // one empty history box per history entry.
    void Allocate();
    // Storage anew, nothing alive, the cycle and its burst back at the start.
    void Reset();
    // History count from trails, physics and align mode; a change resets.
    void UpdateHistory();
    // The current start time: the start time spread by its randomness.
    void UpdateSpawnTimeCurrent();
    // Nothing alive and nothing more to spawn.
    bool IsDead() const;
    bool CheckDead(uint32_t i) const { return At(i).m_age >= 1.0f; }
    // Runs the warm-up seconds once, in steps of the warm-up fps.
    void WarmUp();
    void DeleteParticles();
    void DeleteParticlesKeepOrder();
    void DeleteParticlesDoNotKeepOrder();
    // Queues the particle's single-dead event when asked for.
    void OnParticleDead(uint32_t i);
    // Clears the local box unless fixed, then one step of dt.
    void SimulateParticles(uint32_t first, uint32_t last, float dt);

    // --- Events ---
    static void AddParticleDeadEvent(int agentId);
    // Sends and empties the single-particle-dead list (main thread).
    static void FireParticleEvents();
    // Drops the queued single-dead events of this emitter's agent.
    void DestroyParticleEvents() const;
    // One queued single-particle-dead event, in world space.
    struct SDeadEvent
    {
        int m_agentId;
        Vec3 m_velocity;
        Vec3 m_position;
    };
    // A copy of the queued single-dead events, oldest first.
    static TDynArray<SDeadEvent> PendingSingleDeadEvents();
    // Agent ids whose emitters reported PARTICLES_DEAD this tick.
    static inline TDynArray<int> m_particleDeadEvents;

    // --- Spawning and simulation (ParticleSpawn.cpp, ParticleSimulate.cpp) ---
    void SpawnParticles(float dt);
    bool SpawnParticle(const Matrix& m);
    void SpawnParticlesOnLine(float dt, float x0, float y0, float z0, float x1, float y1, float z1, float qx, float qy,
                              float qz, float qw);
    void UpdateProperties(uint32_t first, uint32_t last, float dt);
    void UpdateSpawnSubBoxes(bool force);
    void ComputePositionAndNormal(int type, const Vec3& inner, const Vec3& outer, Vec3& position, Vec3& normal) const;
    void UpdateRainEmitter();

    // --- Setters with more than storing ---
    // Particles max = max(1, n), capacity n rounded up to four (4 for
    // n <= 0), then Reset.
    void SetParticlesMax(int n);
    void SetEmitterTintCurve(const char* curve);
    void SetEmitterTintPowerCurve(const char* curve);
    void SetSpawnBurstCountMinMax(float min, float max);
    void SetSpawnPathId(int id);
    void SetSpawnCurve(const char* curve);
    void SetSpawnMultiplierInternal(float rate);
    void SetSpeedCurve(const char* curve);
    void SetColorCurve(const char* curve);
    void SetSizeCurve(const char* curve);
    void SetFadeOutStartEnd(float start, float end);
    void SetMaxDistance(float full, float gone);
    void SetBlendMode(int mode);
    // Takes the mesh of mesh particles and its radius.
    void SetGeometry(const char* name);
    // The largest corner distance of the chunks drawn in any pass.
    static float MeshRadiusOf(const CGeometryBaseRes& geometry);
    void SetTextureDiffuse(const char* name);
    void SetTextureNormal(const char* name);
    void SetLight(unsigned index, float r1, float g1, float b1, float r2, float g2, float b2, float intensity,
                  float elevation, float azimuth);
    void UpdateDiffuseLightCube();
    void SetSpecular(float intensity, float exponent, float r, float g, float b, bool followLight);
    void SetAnimationFrames(unsigned frames);
    void SetPhysics(float fraction);

    // --- Record access ---
    Particle& At(uint32_t i) { return *reinterpret_cast<Particle*>(m_particleData + std::size_t(i) * m_stride); }
    const Particle& At(uint32_t i) const
    {
        return *reinterpret_cast<const Particle*>(m_particleData + std::size_t(i) * m_stride);
    }
    Matrix WorldMatrix() const;
    int FramesCount() const { return static_cast<int8_t>(m_framesX) * static_cast<int8_t>(m_framesY); }
    bool HasMeshParticles() const { return m_geometry != nullptr; }

    // --- Storage and counters ---
    uint8_t* m_particleData = nullptr;
    int m_particlesLimit = 4;    // particles max
    int m_particlesCapacity = 4; // records allocated
    int m_particlesAlive = 0;    // live count
    uint32_t m_stride = sizeof(Particle);
    uint32_t m_historyCount = 0;
    TDynArray<Box> m_historyBoxes;
    Box m_localBox = Box::Empty();

    // --- Settings ---
    bool m_paused = false;
    bool m_fadeoutRequested = false;
    bool m_emitterLooped = true;
    bool m_emitterAlwaysSimulate = false;
    float m_emitterWarmUp = 0.0f;
    float m_emitterTime = 0.0f;
    unsigned m_emitterType = 0; // 0 particles, 1 ribbon, 2 not drawn
    float m_emitterRotationSpeed = 0.0f;
    int m_trailsNum = 0;
    float m_trailSegmentLength = 0.0f;
    int m_trailSegmentPerTexture = 4;
    bool m_trailSegmentFadeOut = false;
    float m_trailFadeOutDistance = 1.2f;
    bool m_localBoxFixed = false;
    Vec3 m_localBoxMin{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    Vec3 m_localBoxMax{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    int m_spawnType = 0;
    int m_burstMin = 0;
    int m_burstMax = 0;
    int m_spawnPathId = -1;
    float m_spawnStartTime = 0.0f;
    float m_spawnStartTimeRandomness = 0.0f;
    float m_spawnMultiplier = 1.0f;
    float m_spawnMultiplierInternal = 0.0f; // the base spawn rate, per second
    bool m_useGlobalSpawnMultiplier = false;
    float m_spawnBoxSize[6] = {};    // outer half extents at cycle start, then at cycle end
    float m_spawnBoxSizeMin[6] = {}; // inner
    float m_spawnTraceLength = 0.0f;
    int m_alignVelocity = 0;
    Vec3 m_velocityLocalMin{0.0f, 0.0f, 0.0f};
    Vec3 m_velocityLocalMax{0.0f, 0.0f, 0.0f};
    float m_speedMultiplier = 1.0f;
    float m_speedRandomness = 0.2f;
    float m_velocityConeMin = 0.0f; // radians
    float m_velocityConeMax = 0.7853982f;
    float m_velocityDirection = 0.0f;
    float m_velocityDamping = 0.01f;
    float m_windForceMultiplier = 0.0f;
    Vec3 m_rotationMin{0.0f, 0.0f, 0.0f}; // radians
    Vec3 m_rotationMax{0.0f, 0.0f, 0.0f};
    Vec3 m_rotationSpeedMin{0.0f, 0.0f, 0.0f}; // radians per second
    Vec3 m_rotationSpeedMax{0.0f, 0.0f, 0.0f};
    Vec4 m_colorBase{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 m_colorRandomness{0.1f, 0.1f, 0.1f, 0.1f};
    float m_luminanceRandomness = 0.0f;
    float m_alphaMultiplier = 1.0f;
    Vec2 m_referencePoint{0.0f, 0.0f};
    float m_sizeMultiplier = 0.0f;
    float m_sizeRandomness = 0.1f;
    float m_aspect = 1.0f;
    Vec2 m_lifeTime{1.0f, 2.0f};
    Vec3 m_acceleration{0.0f, 0.0f, -9.81f};
    Vec3 m_localAcceleration{0.0f, 0.0f, 0.0f};
    Vec2 m_motionDeformScale{1.0f, 2.0f};
    Vec2 m_motionDeformVelocity{1.0f, 2.0f};
    int m_worldSpace = 1;
    int m_sorted = 0;
    float m_zSortOffset = 0.0f;
    float m_softnessStartDistance = 0.0f; // 1 / d^2
    bool m_refractionNoDiffuse = false;
    float m_refractionScale = 0.0f;
    float m_fadeOutStart = 0.0f;
    float m_fadeOutEnd = 0.0f;
    bool m_fadeOutEnabled = false;
    float m_fadeOutFactor = 0.0f; // a · d + b is 0 at the start, 1 at the end
    float m_fadeOutOffset = 0.0f;
    bool m_offscreenEnable = false;
    bool m_onWeapon[2] = {false, false};
    bool m_groupPlayer = false;
    float m_rainMapZOffset = 0.0f;
    bool m_rainIsSplash = false;
    float m_maxDistance = 0.0f;
    float m_maxDistanceFactor = 0.0f; // 0: no distance fade
    float m_maxDistanceOffset = 0.0f;
    int m_alignParticle = 0;
    uint8_t m_blendMode = 0;
    uint8_t m_blendState = 8;
    float m_screenSizeClamp = 2.0f; // stored doubled, read by nothing
    Vec2 m_textureFlip{0.0f, 0.0f};
    CGeometryRes* m_geometry = nullptr;
    float m_meshRadius = 0.0f;
    CTextureRes* m_textureDiffuse = nullptr;
    CTextureRes* m_textureNormal = nullptr;
    Vec3 m_lightFront[2] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    Vec3 m_lightBack[2] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    Vec3 m_lightDirection[2] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    Vec4 m_diffuseLightCube[6] = {};
    float m_lightingAmount = 0.0f;
    float m_lightingFactor = 1.0f; // scale of the scene's particle ambient colour
    Vec3 m_specularColor{1.0f, 1.0f, 1.0f};
    float m_specularExponent = 60.0f;
    float m_specularIntensity = 0.0f;
    bool m_specularFollowLight = false;
    bool m_lightingParams[3] = {false, false, false}; // add ambient, gather lights, light cube
    float m_animationFPS = 30.0f;
    uint8_t m_framesX = 1;
    uint8_t m_framesY = 1;
    unsigned m_animationSets = 1;
    bool m_animationInitialRandomness = false;
    float m_physicsFraction = 0.0f;
    bool m_physicsUseTraceCache = true;
    bool m_physicsKillOnHit = false;
    float m_physicsKillOnSpeed = -1.0f;
    float m_physicsEventOnHit = 0.0f;
    Vec2 m_physicsBounciness{0.1f, 0.3f};
    float m_physicsBouncinessBaseSize = 0.0f;
    float m_lights = 0.0f; // probability that a particle emits light
    Vec3 m_lightsParams{1.0f, 1.0f, 0.2f};
    Vec2 m_lightsIntensityFlicker{0.0f, 1.0f};
    uint32_t m_eventFlags = EVENT_WATER_ENTER;
    bool m_useFog = true;
    unsigned m_masterEmitterId = 0; // 0: none
    bool m_isMaster = false;

    // --- Curves: the references and what the jobs sample ---
    CCurveColorPtr m_tintCurve;
    CCurve2DPtr m_tintPowerCurve;
    CCurve2DPtr m_spawnCurve;
    CCurve2DPtr m_speedCurve;
    CCurveColorPtr m_colorCurve;
    CCurve2DPtr m_sizeCurve;
    CCurve3DPtr m_spawnPath;

    // --- Cycle and spawning state ---
    float m_cyclePosition = 0.0f;
    float m_spawnTimeCurrent = 0.0f;
    float m_spawnAccumulator = 0.0f;
    bool m_burstDone = false;
    bool m_warmedUp = false;
    float m_lastVisibleTime = 0.0f;
    Vec3 m_outerSize{1.0f, 1.0f, 1.0f};
    Vec3 m_innerSize{0.0f, 0.0f, 0.0f};
    uint32_t m_subBoxCount = 0;
    Box m_subBoxes[6];
    float m_subBoxWeights[6] = {};
    float m_subBoxWeightSum = 0.0f;
    float m_pathLength = 0.0f;
    CPhysicsParticles m_physics;

private:
    // The history boxes one place on, the local box first.
    void ShiftHistoryBoxes();
    void ReleaseResources();
    // One cycle advance of step seconds; rerandomise on a looped wrap.
    void AdvanceCycle(float step, bool rerandomise);
    void CopyPhysicsSettings();
};

// The effects' console commands fx_dump_stats and rain_map_generate (the
// loaded level's rain map baked and saved), for execute and help; making one
// registers them.
class CCommandsFx
{
public:
    CCommandsFx();
};

// The particle randomness: one generator a thread, values in the C
// library's range (0 .. 2^31 - 1). Tests seed the calling thread's.
namespace ParticleRandom
{
void Seed(uint32_t seed);
uint32_t Next();
// Next() · 2^-31, in [0, 1).
float Uniform();
} // namespace ParticleRandom

// The rotation of a particle's three angles, from their half angles.
Quaternion ParticleAnglesRotation(const Vec3& angles);

class IWorldEffects;
// What the world tick reaches of the emitters (the shell installs it).
IWorldEffects& ParticleWorldEffects();
