#pragma once
// CWaterRenderer: a level's open water, one surface at a fixed height drawn
// with the baked ring grid (WaterBake.h) that follows the camera in whole
// metres and is displaced in the shaders by up to four travelling waves.
// GetWaterLevelParams evaluates the same wave sum on the CPU for the physics
// water and the crest trackers: 32 random points near the camera that make
// the scripts spawn wave particles where crests pass (only inside the water
// volumes' particle areas), and the scripts' custom points that wake script
// objects. The scripts set it up per level (SetWaterParams and
// SetWaterParticleParams); the world ticks it (Update) and gathers it
// (GatherRenderList). One instance, GWaterRenderer.
//
// A wave is (kx, ky, ω, A): phase φ = kx·x + ky·y + ω·t on the game clock.
// Waves 0 and 1 always act, 2 and 3 when the material's "CustomParams" names
// USE_WATER_GEOM_WAVE_2 / _3.
//
// Failure: a mesh whose metadata cannot be read is logged and the water draws
// nothing; a null area object in script is logged; a missing script object
// of a custom particle is passed over.
//
// Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Matrix.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"

#include <cstdint>

class CGeometryRes;
class CMaterialRes;
class IWorldWater;

// What the trackers ask of the scripts; the default goes to the world script
// object.
class IWaterScriptCalls
{
public:
    // The world script object's GetArea(); false when it answers null, else
    // its qm_Area.SpawnWaveParticle(x, y, z) was called.
    virtual bool SpawnWaveParticle(const Vec3& at) = 0;
    // The world script object's GetById(id): when not null and not active,
    // its Activate().
    virtual void WakeObject(int id) = 0;

protected:
    ~IWaterScriptCalls() = default;
};

class CWaterRenderer
{
public:
    static constexpr const char* WATER_FILENAME = "\\water\\water";
    static constexpr uint32_t PARTICLE_COUNT = 32;
    static constexpr float PARTICLE_RANGE = 48.0f; // the trackers' square and the wake distance

    enum EParticleState : int32_t
    {
        PARTICLE_PLACE = 0,
        PARTICLE_RISE = 1,
        PARTICLE_CREST = 2,
        PARTICLE_REST = 3,
    };

    struct SWaterParticle
    {
        Vec3 m_position{0.0f, 0.0f, 0.0f}; // Z: the surface height last sampled
        int32_t m_id = 0;                  // custom particles only
        int32_t m_state = PARTICLE_PLACE;
        float m_timer = 0.0f; // seconds of rest left
    };
    static_assert(sizeof(SWaterParticle) == 24, "a water particle is 24 bytes");

    // A water volume's particle area: world bounds under its address.
    struct SParticleArea
    {
        const void* m_owner;
        Vec3 m_min;
        Vec3 m_max;
    };

    CWaterRenderer();
    ~CWaterRenderer();
    CWaterRenderer(const CWaterRenderer&) = delete;
    CWaterRenderer& operator=(const CWaterRenderer&) = delete;

    void Init() {}
    // Drops the geometry.
    void Shutdown();

    // --- Set-up by the scripts ---
    void SetWaterParams(bool enabled, float level, const char* material, const Vec3& textureScale0,
                        const Vec3& textureScale1);
    void SetWaterParticleParams(bool enabled, float delayMinimum, float delayMaximum);
    // Loads the mesh of the geometry path; true when the held geometry changed.
    bool SetGeometry();
    // The waves from the material of the mesh's first chunk.
    void SetMaterial();
    // The waves from a material (what SetMaterial does with the mesh's).
    void ReadWaves(const CMaterialRes& material);
    // Bakes the mesh under the geometry path and loads it.
    void Generate();

    // --- Per frame ---
    void Update();
    void GatherRenderList();
    // One fragment of the mesh's first chunk for a pass, on the current
    // render list's main fragment list; none when the chunk takes no part
    // in the pass (sort group 0).
    void DrawPass(int pass, const Matrix& constants);
    // The particle centre in front of the camera; false without a camera.
    bool UpdatePosition();
    // The constants' rows for the current centre.
    Matrix BuildConstants() const;

    // --- The surface ---
    // point.z becomes the surface height at its X and Y; normal the unit
    // surface normal there.
    void GetWaterLevelParams(Vec3& point, Vec3& normal) const;
    float GetMaxAmplitude() const;
    static float DistortionFunc(float phase, const Vec4& parameters);
    static float DistortionDerivativeFunc(float phase, const Vec4& parameters);
    // The grid's edge softness for coordinates in [−0.5, 0.5].
    static float CalcGeomSoftness(const Vec3& p);

    // --- Trackers and areas ---
    bool TestParticlePos(const Vec3& p) const;
    void AddCustomParticle(int id, const Vec3& position);
    void RemoveCustomParticle(int id);
    // The area bounding the rotated box, after any of the same key.
    void RegisterWaterPhantom(const void* key, const Vec3& position, const Quaternion& rotation,
                              const Vec3& halfExtents);
    // The same with the bounds given.
    void RegisterWaterPhantom(const void* key, const Vec3& min, const Vec3& max);
    // Removes the first area of the key.
    void UnregisterWaterPhantom(const void* key);
    void DebugDrawParticles() const;

    // --- State ---
    bool IsEnabled() const { return m_enabled; }
    const TDynArray<SParticleArea>& GetParticleAreas() const { return m_particleAreas; }
    const TDynArray<SWaterParticle>& GetParticles() const { return m_particles; }
    TDynArray<SWaterParticle>& GetParticles() { return m_particles; }
    const TDynArray<SWaterParticle>& GetCustomParticles() const { return m_customParticles; }
    const Vec4& GetWave(int n) const { return m_waves[n]; }
    const CGeometryRes* GetGeometry() const { return m_geometry; }
    // The script side of the trackers; null puts the world script object back.
    void SetScriptCalls(IWaterScriptCalls* calls);

    bool m_enabled = false;
    float m_level = 0.0f;
    String m_geometryPath;
    String m_material = "water_ss";
    Vec3 m_textureScale0{0.005f, 0.005f, 0.0f};
    Vec3 m_textureScale1{3.0f, 3.0f, 0.0f};
    Vec3 m_particleCentre{0.0f, 0.0f, 0.0f};
    int32_t m_snappedX = 0x7FFFFFFF;
    int32_t m_snappedY = 0x7FFFFFFF;
    Vec4 m_waves[4] = {};
    Vec4 m_waveFunctionParams[4] = {};
    bool m_useWave2 = false;
    bool m_useWave3 = false;
    bool m_functionModification = false;
    bool m_particlesEnabled = false;
    float m_delayMinimum = 0.0f;
    float m_delayMaximum = 1.0f;
    CGeometryRes* m_geometry = nullptr; // one reference held

private:
    void UpdateParticles();
    void UpdateCustomParticles();
    float RestTime() const;
    // The height of the surface at the particle, sampled; the particle keeps it.
    float Sample(SWaterParticle& particle) const;

    TDynArray<SWaterParticle> m_particles;
    TDynArray<SWaterParticle> m_customParticles; // ascending ids
    TDynArray<SParticleArea> m_particleAreas;    // ascending keys
    IWaterScriptCalls* m_scriptCalls = nullptr;
};

extern CWaterRenderer GWaterRenderer;

// The world's side of GWaterRenderer (engine/world/WorldWater.h), which the
// shell installs.
IWorldWater& WaterRendererWorldWater();
