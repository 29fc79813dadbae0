#pragma once
// Material parameter animators: each changes one material parameter on some
// or all chunks of a mesh entity over time (a fade, a sine pulse, a colour
// curve, or a value set on request). They live in one registry and are
// addressed by their index in it; the scripts create, feed and drop them and
// the world advances them once per tick.
//
// The mesh entity stands above this library, so an animator reaches it
// through IMaterialParamTarget, which the entity implements; the entity drops
// the animators aimed at it when it goes (DropUpdatersOf).
//
// Failure: dropping an index that holds no animator logs "Drop updater: not
// found" (priority 4); unknown parameter names answer false.
//
// Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/InstalledService.h"
#include "core/math/Vector.h"
#include "engine/resource/ShaderParams.h"

#include <cstdint>

class CCurveColor;

// The engine's accumulated game time lives in the application shell, above
// this library: the shell installs its source; the default reads 0.
using GameTimeSource = float();
extern constinit TInstalledService<GameTimeSource> GGameTimeSource;

enum EMaterialParam : uint32_t
{
    EMISSIVE_MULTIPLIER = 0,
    ALPHA_TEST = 1,
    FRESNEL_COLOR = 2,
};

// What an animator drives: the chunk material parameters of a mesh entity.
class IMaterialParamTarget
{
public:
    virtual void SetMaterialParamChunk(EShaderParam param, const Vec4& value, unsigned chunk,
                                       bool multiplyByDefault) = 0;
    virtual void SetMaterialParamAll(EShaderParam param, const Vec4& value, bool multiplyByDefault) = 0;

protected:
    ~IMaterialParamTarget() = default;
};

class CMaterialParamUpdater
{
public:
    virtual ~CMaterialParamUpdater();
    virtual void Update(float dt) = 0;
    // True for a name the type knows; names compare exactly.
    virtual bool SetParamFloat(const char* name, float value) = 0;

    // Each registers a new animator and returns its index.
    static unsigned CreateUpdaterSimple(IMaterialParamTarget* mesh, unsigned param, bool multiply, bool all);
    static unsigned CreateUpdaterLinear(IMaterialParamTarget* mesh, unsigned param, bool multiply, bool all,
                                        float value);
    static unsigned CreateUpdaterSinus(IMaterialParamTarget* mesh, unsigned param, bool multiply, bool all,
                                       const Vec3& vector);
    static unsigned CreateUpdaterColorMap(IMaterialParamTarget* mesh, unsigned param, bool multiply, bool all,
                                          float value, const char* text);
    // Takes ownership; a freed slot is reused before the registry grows.
    static unsigned AddUpdater(CMaterialParamUpdater* updater);
    static void DropUpdater(unsigned index);
    static void AddChunk(unsigned index, unsigned chunk);
    static bool SetParamFloatStatic(unsigned index, const char* name, float value);
    static void UpdateAll(float dt);
    // Drops every animator aimed at the mesh without sending it anything (its
    // destructor calls this, so no animator outlives its entity).
    static void DropUpdatersOf(const IMaterialParamTarget* mesh);

    // The game time of GGameTimeSource.
    static float GetGameTime();

    EShaderParam GetMaterialParamId() const;
    // Sends (v, v, v, v) or the vector to all chunks or the listed ones.
    void SetMaterialParam(float value);
    void SetMaterialParam(const Vec4& value);

    IMaterialParamTarget* m_mesh = nullptr; // not owned
    TDynArray<uint32_t> m_chunks;
    EMaterialParam m_parameter = EMISSIVE_MULTIPLIER;
    bool m_multiplyByDefault = false;
    bool m_allChunks = false;

    static TDynArray<CMaterialParamUpdater*> s_updaters; // null where a slot is free
    static TDynArray<uint32_t> s_freeIndices;            // a stack

protected:
    CMaterialParamUpdater(IMaterialParamTarget* mesh, unsigned param, bool multiply, bool all);
};

// Sends a value only when asked ("Value").
class CMaterialParamUpdaterSimple : public CMaterialParamUpdater
{
public:
    using CMaterialParamUpdater::CMaterialParamUpdater;
    void Update(float dt) override;
    bool SetParamFloat(const char* name, float value) override;
};

// Moves its value towards the target at the acceleration (up) or the
// deceleration (down), per second.
class CMaterialParamUpdaterLinear : public CMaterialParamUpdater
{
public:
    CMaterialParamUpdaterLinear(IMaterialParamTarget* mesh, unsigned param, bool multiply, bool all, float value);
    void Update(float dt) override;
    bool SetParamFloat(const char* name, float value) override;
    virtual void SampleAndSet(float x);

    float m_value;
    float m_target;
    float m_acceleration = 1.0f;
    float m_deceleration = 1.0f;
};

// The linear motion, sending the colour curve's value at the current value.
class CMaterialParamUpdaterColorMap : public CMaterialParamUpdaterLinear
{
public:
    CMaterialParamUpdaterColorMap(IMaterialParamTarget* mesh, unsigned param, bool multiply, bool all, float value,
                                  const char* text);
    ~CMaterialParamUpdaterColorMap() override;
    void SampleAndSet(float x) override;

    CCurveColor* m_curve; // owned
};

// A sine of the game time, faded in by the blend, times the vector.
class CMaterialParamUpdaterSinus : public CMaterialParamUpdater
{
public:
    CMaterialParamUpdaterSinus(IMaterialParamTarget* mesh, unsigned param, bool multiply, bool all, const Vec3& vector);
    // Sends zero, so the parameter returns to zero when the animator goes.
    ~CMaterialParamUpdaterSinus() override;
    void Update(float dt) override;
    bool SetParamFloat(const char* name, float value) override;
    void SampleAndSet(float x);

    float m_frequency = 1.0f;
    float m_amplitude = 0.5f;
    float m_bias = 0.5f;
    float m_blend = 0.0f;
    float m_blendSpeed = 1.0f;
    Vec4 m_vector;
};
