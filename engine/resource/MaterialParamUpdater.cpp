// The registry keeps its slots stable: an index given to a script stays that
// animator's until it is dropped. A dropped slot below the last is pushed on
// the free-index stack and handed out first; dropping the last slot shrinks
// the registry instead. Every slot index on the stack is below the slot count,
// because a slot on the stack is empty and so is never the one dropped.
#include "engine/resource/MaterialParamUpdater.h"

#include "core/log/Log.h"
#include "engine/reflection/CurveColor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The position in this array is the index scripts hold; a dropped animator leaves a null slot
// unless it was the last, so loops over the array must test for null.
TDynArray<CMaterialParamUpdater*> CMaterialParamUpdater::s_updaters;
TDynArray<uint32_t> CMaterialParamUpdater::s_freeIndices;

namespace
{
// Stands in until a game clock is installed, so that GetGameTime always has a function to call.
float NoGameTime() { return 0.0f; }

Vec4 Splat(float value) { return Vec4(value, value, value, value); }

// Null both for an index past the end and for a dropped slot, so the index-taking methods need a
// single test. An old index whose slot was handed out again finds the new animator.
CMaterialParamUpdater* FindUpdater(unsigned index)
{
    return index < CMaterialParamUpdater::s_updaters.Count() ? CMaterialParamUpdater::s_updaters[index] : nullptr;
}
} // namespace

// constinit makes this constant-initialised, so it is usable even from constructors of other
// static objects.
constinit TInstalledService<GameTimeSource> GGameTimeSource{NoGameTime};

// --- Base and registry ---

CMaterialParamUpdater::CMaterialParamUpdater(IMaterialParamTarget* mesh, unsigned param, bool multiply, bool all)
    : m_mesh(mesh)
    , m_parameter(EMaterialParam(param))
    , m_multiplyByDefault(multiply)
    , m_allChunks(all)
{
}

CMaterialParamUpdater::~CMaterialParamUpdater() = default;

unsigned CMaterialParamUpdater::CreateUpdaterSimple(IMaterialParamTarget* mesh, unsigned param, bool multiply, bool all)
{
    return AddUpdater(new CMaterialParamUpdaterSimple(mesh, param, multiply, all));
}

unsigned CMaterialParamUpdater::CreateUpdaterLinear(IMaterialParamTarget* mesh, unsigned param, bool multiply, bool all,
                                                    float value)
{
    return AddUpdater(new CMaterialParamUpdaterLinear(mesh, param, multiply, all, value));
}

unsigned CMaterialParamUpdater::CreateUpdaterSinus(IMaterialParamTarget* mesh, unsigned param, bool multiply, bool all,
                                                   const Vec3& vector)
{
    return AddUpdater(new CMaterialParamUpdaterSinus(mesh, param, multiply, all, vector));
}

unsigned CMaterialParamUpdater::CreateUpdaterColorMap(IMaterialParamTarget* mesh, unsigned param, bool multiply,
                                                      bool all, float value, const char* text)
{
    return AddUpdater(new CMaterialParamUpdaterColorMap(mesh, param, multiply, all, value, text));
}

// Takes ownership of the animator; DropUpdater deletes it. With slots 0, 1 and 2 in use, dropping
// 1 puts 1 on the stack and the next animator gets index 1; with an empty stack it would get 3.
unsigned CMaterialParamUpdater::AddUpdater(CMaterialParamUpdater* updater)
{
    if (!s_freeIndices.Empty())
    {
        const uint32_t index = s_freeIndices.Back();
        s_freeIndices.PopBack();
        s_updaters[index] = updater;
        return index;
    }
    s_updaters.PushBack(updater);
    return s_updaters.Count() - 1;
}

void CMaterialParamUpdater::DropUpdater(unsigned index)
{
    CMaterialParamUpdater* updater = FindUpdater(index);
    if (!updater)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Drop updater: not found\n");
        return;
    }
    // The slot is cleared before the destructor runs, so whatever the
    // destructor reaches sees a consistent registry.
    s_updaters[index] = nullptr;
    // The last slot is removed and not put on the stack: its index would then lie past the end,
    // and AddUpdater writes to a stacked index without checking it.
    if (index + 1 == s_updaters.Count())
        s_updaters.PopBack();
    else
        s_freeIndices.PushBack(index);
    // Deleting comes last because a destructor may still act: the sinus animator sends a final
    // zero to its mesh.
    delete updater;
}

void CMaterialParamUpdater::AddChunk(unsigned index, unsigned chunk)
{
    // The chunk is appended without a look for duplicates, and nothing is sent to it now; it gets
    // a value with the animator's next send.
    if (CMaterialParamUpdater* updater = FindUpdater(index))
        updater->m_chunks.PushBack(chunk);
}

bool CMaterialParamUpdater::SetParamFloatStatic(unsigned index, const char* name, float value)
{
    CMaterialParamUpdater* updater = FindUpdater(index);
    // False covers both an index without an animator and a name the animator does not know.
    return updater && updater->SetParamFloat(name, value);
}

void CMaterialParamUpdater::UpdateAll(float dt)
{
    for (uint32_t i = 0; i < s_updaters.Count(); ++i)
    {
        if (CMaterialParamUpdater* updater = s_updaters[i])
            updater->Update(dt);
    }
}

void CMaterialParamUpdater::DropUpdatersOf(const IMaterialParamTarget* mesh)
{
    // Without this test a null argument would match, and drop, animators that have no mesh.
    if (!mesh)
        return;
    // Dropping while walking works because slots never move: a drop either empties slot i or
    // removes it as the last one, and the count is read again on each pass.
    for (uint32_t i = 0; i < s_updaters.Count(); ++i)
    {
        CMaterialParamUpdater* updater = s_updaters[i];
        if (!updater || updater->m_mesh != mesh)
            continue;
        // The entity is going: nothing more is sent to it.
        updater->m_mesh = nullptr;
        DropUpdater(i);
    }
}

// Get returns the installed function, and the second pair of parentheses calls it.
float CMaterialParamUpdater::GetGameTime() { return GGameTimeSource.Get()(); }

EShaderParam CMaterialParamUpdater::GetMaterialParamId() const
{
    switch (m_parameter)
    {
        case EMISSIVE_MULTIPLIER: return SP_fEmissiveMultiplier;
        case ALPHA_TEST: return SP_fAlphaTest;
        case FRESNEL_COLOR: return SP_fFresnelColor;
    }
    // Reached for numbers without a case above, since the constructor casts the caller's number to
    // the enum unchecked.
    return SP_MAX;
}

void CMaterialParamUpdater::SetMaterialParam(float value) { SetMaterialParam(Splat(value)); }

void CMaterialParamUpdater::SetMaterialParam(const Vec4& value)
{
    // DropUpdatersOf clears the mesh before it drops an animator, so sends made during destruction
    // end here.
    if (!m_mesh)
        return;
    const EShaderParam param = GetMaterialParamId();
    if (m_allChunks)
    {
        m_mesh->SetMaterialParamAll(param, value, m_multiplyByDefault);
        return;
    }
    // With no chunk added this sends nothing; when m_allChunks is set the list is not consulted.
    for (uint32_t chunk : m_chunks)
        m_mesh->SetMaterialParamChunk(param, value, chunk, m_multiplyByDefault);
}

// --- Simple ---

void CMaterialParamUpdaterSimple::Update(float) {}

bool CMaterialParamUpdaterSimple::SetParamFloat(const char* name, float value)
{
    if (std::strcmp(name, "Value") != 0)
        return false;
    // The value is sent once and not kept, so a chunk added afterwards does not receive it until
    // "Value" is set again.
    SetMaterialParam(value);
    return true;
}

// --- Linear ---

CMaterialParamUpdaterLinear::CMaterialParamUpdaterLinear(IMaterialParamTarget* mesh, unsigned param, bool multiply,
                                                         bool all, float value)
    : CMaterialParamUpdater(mesh, param, multiply, all)
    , m_value(value)
    , m_target(value)
{
    // Without all there is nothing to send to yet, because chunks can be added only after
    // construction.
    if (all)
        SetMaterialParam(value);
}

void CMaterialParamUpdaterLinear::Update(float dt)
{
    if (m_value < m_target)
        m_value = std::min(m_value + dt * m_acceleration, m_target);
    else if (m_value > m_target)
        m_value = std::max(m_value - dt * m_deceleration, m_target);
    else
        return;
    SampleAndSet(m_value);
}

bool CMaterialParamUpdaterLinear::SetParamFloat(const char* name, float value)
{
    // A new target or rate sends nothing by itself; the next Update acts on it. The rates are
    // stored without their sign because Update chooses the direction, and a negative rate would
    // move the value away from the target.
    if (std::strcmp(name, "Target") == 0)
        m_target = value;
    else if (std::strcmp(name, "Acceleration") == 0)
        m_acceleration = std::fabs(value);
    else if (std::strcmp(name, "Deceleration") == 0)
        m_deceleration = std::fabs(value);
    else if (std::strcmp(name, "Value") == 0)
    {
        // Setting both ends any movement under way, so Update does not pull the value back to an
        // old target. The value goes through SampleAndSet, which the colour map has in its own
        // form, and so is sent at once.
        m_value = m_target = value;
        SampleAndSet(value);
    }
    else
        return false;
    return true;
}

void CMaterialParamUpdaterLinear::SampleAndSet(float x) { SetMaterialParam(x); }

// --- Colour map ---

CMaterialParamUpdaterColorMap::CMaterialParamUpdaterColorMap(IMaterialParamTarget* mesh, unsigned param, bool multiply,
                                                             bool all, float value, const char* text)
    : CMaterialParamUpdaterLinear(mesh, param, multiply, all, value)
    , m_curve(new CCurveColor())
{
    m_curve->SetFromString(String(text ? text : ""));
}

// The curve belongs to this animator, which makes it in the constructor and frees it here.
CMaterialParamUpdaterColorMap::~CMaterialParamUpdaterColorMap() { delete m_curve; }

// The moving value is a position on the curve, so a walk from 0 to 1 sweeps through the colours
// between those positions.
void CMaterialParamUpdaterColorMap::SampleAndSet(float x) { SetMaterialParam(m_curve->GetValue(x)); }

// --- Sinus ---

CMaterialParamUpdaterSinus::CMaterialParamUpdaterSinus(IMaterialParamTarget* mesh, unsigned param, bool multiply,
                                                       bool all, const Vec3& vector)
    : CMaterialParamUpdater(mesh, param, multiply, all)
    , m_vector(vector, 0.0f)
{
    // Starts the parameter at zero on all chunks, before the first Update; the fourth component of
    // m_vector is 0 as well.
    if (all)
        SetMaterialParam(m_vector * 0.0f);
}

// Leaves the parameter at zero instead of at the last point of the wave. The mesh and chunk list
// belong to the base class and still exist while this body runs.
CMaterialParamUpdaterSinus::~CMaterialParamUpdaterSinus() { SetMaterialParam(m_vector * 0.0f); }

void CMaterialParamUpdaterSinus::Update(float dt)
{
    // The blend fades the wave in, or out when the speed is negative, and the clamp keeps it from
    // overshooting. With sine 1, amplitude 0.5, bias 0.5 and blend 0.25 the result is (0.5 + 0.5)
    // * 0.25 = 0.25.
    m_blend = std::clamp(m_blend + m_blendSpeed * dt, 0.0f, 1.0f);
    // The phase comes from the game time and not from summed dt, so animators with equal frequency
    // swing together, and changing the frequency makes the wave jump.
    const float s = std::sin(GetGameTime() * m_frequency);
    SampleAndSet((s * m_amplitude + m_bias) * m_blend);
}

bool CMaterialParamUpdaterSinus::SetParamFloat(const char* name, float value)
{
    // These settings are just stored; the next Update uses them and sends the result.
    if (std::strcmp(name, "Frequency") == 0)
        m_frequency = value;
    else if (std::strcmp(name, "Amplitude") == 0)
        m_amplitude = value;
    else if (std::strcmp(name, "Bias") == 0)
        m_bias = value;
    else if (std::strcmp(name, "BlendSpeed") == 0)
        m_blendSpeed = value;
    else
        return false;
    return true;
}

// Scales the whole vector: (2, 1, 0) with x = 0.25 is sent as (0.5, 0.25, 0, 0).
void CMaterialParamUpdaterSinus::SampleAndSet(float x) { SetMaterialParam(m_vector * x); }
