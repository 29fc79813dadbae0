/*
 * Draws the open water, answers how high it stands at a point, and watches wave crests for the
 * scripts. SetWaterParams loads the baked mesh and reads the waves from its chunk material; the
 * height functions and the draw bounds share them. GatherRenderList moves the centre ahead of the
 * camera and queues up to two passes, and Update steps the particles using the centre it left.
 * Registered areas decide where random particles may start, while custom particles stay in place
 * and wake one script object.
 */
#include "engine/effects/water/WaterRenderer.h"

#include "core/log/Log.h"
#include "engine/console/CVar.h"
#include "engine/effects/water/WaterBake.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderVars.h"
#include "engine/render/SortGroups.h"
#include "engine/resource/ShaderParams.h"
#include "engine/resource/ShaderRes.h"
#include "engine/resource/TextureRes.h"
#include "engine/visibility/LineRender.h"
#include "engine/visibility/VisGrid.h"
#include "engine/visibility/FontRender.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/MaterialRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/World.h"
#include "engine/world/WorldHost.h"
#include "engine/world/WorldWater.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

CWaterRenderer GWaterRenderer;

IWorldWater& WaterRendererWorldWater()
{
    class CWaterRendererWorldWater final : public IWorldWater
    {
    public:
        void Update() override { GWaterRenderer.Update(); }
        void GatherRenderList() override { GWaterRenderer.GatherRenderList(); }
    };
    static CWaterRendererWorldWater water;
    return water;
}

namespace
{
// x and y are the phase gained per metre, z the phase gained per unit of game time and w the
// height, as GetWaterLevelParams uses them. The first wave runs along X, repeats every 2π ≈ 6.28 m
// and swings 0.1 m either way.
const Vec4 DefaultWaves[4] = {
    {1.0f, 0.0f, 1.13f, 0.1f},
    {0.0f, 1.0f, 1.27f, 0.05f},
    {1.0f, 0.0f, 1.13f, 0.1f},
    {0.0f, 1.0f, 1.27f, 0.05f},
};

// The world script object's calls.
class CWorldScriptWaterCalls final : public IWaterScriptCalls
{
public:
    // True says that the script call was made, not what it did; false means no world object or no
    // area, which UpdateParticles logs.
    bool SpawnWaveParticle(const Vec3& at) override
    {
        if (GSquirrel.m_world.IsNull())
            return false;
        CScriptCallObject area(CScriptCallObject(GSquirrel.m_world).CallMethod("GetArea").ReturnValue());
        if (area.IsNull())
            return false;
        area.SubElement("qm_Area").CallMethod("SpawnWaveParticle").Argument(at.x).Argument(at.y).Argument(at.z);
        return true;
    }
    void WakeObject(int id) override
    {
        if (GSquirrel.m_world.IsNull())
            return;
        CScriptCallObject object(CScriptCallObject(GSquirrel.m_world).CallMethod("GetById").Argument(id).ReturnValue());
        if (object.IsNull())
            return;
        // Asks first, so an object that is already active does not get a second Activate.
        if (!CScriptCallObject(object).CallMethod("IsActive").ReturnValue().GetBool())
            CScriptCallObject(object).CallMethod("Activate");
    }
};
CWorldScriptWaterCalls GWorldScriptWaterCalls;

float Random01() { return float(std::rand()) * (1.0f / 2147483648.0f); }

float GameTime() { return WorldHost().GetClocks().m_gameTime; }

bool WaterShownInMapState() { return GWorld->IsWaterEnabledInCurrentMapState(); }
} // namespace

CWaterRenderer::CWaterRenderer()
    : m_scriptCalls(&GWorldScriptWaterCalls)
{
    m_particles.Resize(PARTICLE_COUNT);
}

CWaterRenderer::~CWaterRenderer() = default;

// Gives back the one reference SetGeometry keeps; clearing the pointer makes a second call do
// nothing.
void CWaterRenderer::Shutdown()
{
    if (m_geometry)
        m_geometry->RemoveRef(0);
    m_geometry = nullptr;
}

void CWaterRenderer::SetScriptCalls(IWaterScriptCalls* calls)
{
    m_scriptCalls = calls ? calls : &GWorldScriptWaterCalls;
}

void CWaterRenderer::SetWaterParams(bool enabled, float level, const char* material, const Vec3& textureScale0,
                                    const Vec3& textureScale1)
{
    m_enabled = enabled;
    m_level = level;
    m_textureScale0 = textureScale0;
    m_textureScale1 = textureScale1;
    if (enabled)
        m_geometryPath = GWorld->m_mapName.GetDirectoryFromPath() + WATER_FILENAME;
    else
        m_geometryPath = "";
    // Comes before the material step because the waves are read from the mesh's own chunk
    // material, which is also why a changed mesh alone triggers SetMaterial. With water off the
    // path is empty and the mesh is released.
    const bool geometryChanged = SetGeometry();
    const String name = material ? material : "";
    const bool nameChanged = !(name == m_material);
    if (nameChanged)
        m_material = name;
    if (nameChanged || geometryChanged)
        SetMaterial();
}

void CWaterRenderer::SetWaterParticleParams(bool enabled, float delayMinimum, float delayMaximum)
{
    m_particlesEnabled = enabled;
    m_delayMinimum = delayMinimum;
    m_delayMaximum = delayMaximum;
}

bool CWaterRenderer::SetGeometry()
{
    CGeometryRes* geometry = nullptr;
    if (!m_geometryPath.IsEmpty())
    {
        geometry = GGeomRes.GetRes(m_geometryPath, 0);
        if (geometry && !geometry->IsMetaLoaded())
        {
            GLogSystem.PrintF(nullptr, LOG_ERROR, "Water geometry load error, %s\n", m_geometryPath.c_str());
            geometry->RemoveRef(0);
            geometry = nullptr;
        }
    }
    // GetRes has handed out another reference, so for an unchanged mesh it goes back and one stays
    // held. No mesh before and none now also answers false.
    if (geometry == m_geometry)
    {
        if (geometry)
            geometry->RemoveRef(0);
        return false;
    }
    if (m_geometry)
        m_geometry->RemoveRef(0);
    m_geometry = geometry;
    return true;
}

void CWaterRenderer::SetMaterial()
{
    if (!m_geometry || m_geometry->GetChunkMaterials().Count() == 0)
        return;
    if (const CMaterialRes* material = m_geometry->GetChunkMaterials()[0].m_material)
        ReadWaves(*material);
}

void CWaterRenderer::ReadWaves(const CMaterialRes& material)
{
    const auto wave = [&material](const char* name, const Vec4& fallback)
    {
        Vec4 value = fallback;
        material.GetShaderDefaultParam(String(name), value);
        return value;
    };
    m_waves[0] = wave("fWaterGeomWave0", DefaultWaves[0]);
    m_waves[1] = wave("fWaterGeomWave1", DefaultWaves[1]);
    // Cleared before the early return below, so a material without CustomParams does not inherit
    // the extra waves of the one before.
    m_useWave2 = false;
    m_useWave3 = false;

    const auto* custom = material.m_strings.Find(String("CustomParams"));
    if (!custom)
        return;
    const char* defines = custom->second.c_str();
    // Only the name's presence in the text counts; a value after it is not looked at.
    if (std::strstr(defines, "USE_WATER_GEOM_WAVE_2"))
    {
        m_useWave2 = true;
        m_waves[2] = wave("fWaterGeomWave2", DefaultWaves[2]);
    }
    if (std::strstr(defines, "USE_WATER_GEOM_WAVE_3"))
    {
        m_useWave3 = true;
        m_waves[3] = wave("fWaterGeomWave3", DefaultWaves[3]);
    }
    m_functionModification = std::strstr(defines, "USE_WATER_GEOM_WAVE_FUNCTION_MODIFICATION") != nullptr;
    static const char* const functionNames[4] = {"fWaterGeomWave0FunctionParam", "fWaterGeomWave1FunctionParam",
                                                 "fWaterGeomWave2FunctionParam", "fWaterGeomWave3FunctionParam"};
    // Zero parameters are neutral: with y = z = 0 both factors in DistortionFunc become 1 and the
    // result is plain sin(phase).
    for (int n = 0; n < 4; ++n)
        m_waveFunctionParams[n] = m_functionModification ? wave(functionNames[n], Vec4(0.0f, 0.0f, 0.0f, 0.0f))
                                                         : Vec4(0.0f, 0.0f, 0.0f, 0.0f);
}

void CWaterRenderer::Generate()
{
    if (!m_enabled)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Water not enabled!\n");
        return;
    }
    const int origin[2] = {0, 0};
    {
        // Process is called directly, so the write attempts are over when it returns. The mesh is
        // baked around zero because BuildConstants supplies the position and height for each draw.
        CJobGenerateWater job(m_geometryPath, m_material.GetFilenameFromPath(), m_textureScale0, m_textureScale1,
                              origin, 0.0f);
        job.Process();
    }
    Shutdown();
    SetGeometry();
    SetMaterial();
}

// --- The surface ---

float CWaterRenderer::DistortionFunc(float phase, const Vec4& parameters)
{
    // s swings between 0 and 1; it scales the height between 1 - z and 1 and the phase between 1 -
    // y and 1. With parameters (3, 0, 0.5) and phase π/2, sin(3π/2) = -1 gives s = 0, a = 0.5, b =
    // 1 and a result of 0.5 instead of 1.
    const double s = std::sin(double(parameters.x) * double(phase)) * 0.5 + 0.5;
    const float a = float(1.0 - double(parameters.z) * (1.0 - s));
    const float b = float(1.0 - double(parameters.y) * (1.0 - s));
    return a * std::sin(b * phase);
}

float CWaterRenderer::DistortionDerivativeFunc(float phase, const Vec4& parameters)
{
    const double s = std::sin(double(parameters.x) * double(phase)) * 0.5 + 0.5;
    const float a = float(1.0 - double(parameters.z) * (1.0 - s));
    const float b = float(1.0 - double(parameters.y) * (1.0 - s));
    return a * std::cos(b * phase);
}

// With non-negative amplitudes and wave shapes within ±1, the surface stays this close to m_level:
// 0.1 + 0.05 = 0.15 for the default pair. DrawPass sizes its box with it, so the waves counted
// here must match those in GetWaterLevelParams.
float CWaterRenderer::GetMaxAmplitude() const
{
    float amplitude = m_waves[0].w + m_waves[1].w;
    if (m_useWave2)
        amplitude += m_waves[2].w;
    if (m_useWave3)
        amplitude += m_waves[3].w;
    return amplitude;
}

// Reads x and y of the point and overwrites its z. With the two default waves at x = y = 0 and
// time 0, both phases are 0, so the height is m_level and the normal is (-0.1, -0.05, 1), about
// (-0.099, -0.050, 0.994) once normalised.
void CWaterRenderer::GetWaterLevelParams(Vec3& point, Vec3& normal) const
{
    const float t = GameTime();
    const bool active[4] = {true, true, m_useWave2, m_useWave3};
    float height = 0.0f;
    normal = Vec3(0.0f, 0.0f, 1.0f);
    for (int n = 0; n < 4; ++n)
    {
        if (!active[n])
            continue;
        const Vec4& wave = m_waves[n];
        const float phase = wave.x * point.x + wave.y * point.y + wave.z * t;
        float shape, slope;
        if (m_functionModification)
        {
            shape = DistortionFunc(phase, m_waveFunctionParams[n]);
            slope = DistortionDerivativeFunc(phase, m_waveFunctionParams[n]);
        }
        else
        {
            shape = std::sin(phase);
            slope = std::cos(phase);
        }
        height += wave.w * shape;
        const float length = std::sqrt(wave.x * wave.x + wave.y * wave.y);
        // A wave without a direction would divide by zero, so it is taken to run along +X.
        const float ux = length > 1e-7f ? wave.x / length : 1.0f;
        const float uy = length > 1e-7f ? wave.y / length : 0.0f;
        normal.x -= ux * wave.w * slope;
        normal.y -= uy * wave.w * slope;
    }
    point.z = m_level + height;
    const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    if (length > 1e-7f)
        normal = Vec3(normal.x / length, normal.y / length, normal.z / length);
}

// Fades toward the border of a unit square centred on zero: each axis gives 1 up to |c| = 0.4 and
// falls to 0 at 0.5. At (0.45, 0) the factors are 0.5 and 1, so the result is √0.5 ≈ 0.707.
// Coordinates have to stay within ±0.5, since past it a factor turns negative.
float CWaterRenderer::CalcGeomSoftness(const Vec3& p)
{
    const auto factor = [](float c)
    {
        const float e = 2.0f * std::fabs(c) - 1.0f + 0.2f;
        return e > 0.0f ? 1.0f - e / 0.2f : 1.0f;
    };
    return std::sqrt(factor(p.x) * factor(p.y));
}

// --- Per frame ---

bool CWaterRenderer::UpdatePosition()
{
    const CEntityCamera* camera = GWorld->GetCamera();
    if (!camera)
        return false;
    // The view is the inverse of the camera's world matrix, a rotation and a
    // move: the world matrix's Z row is the view's third column.
    const Matrix& view = camera->GetView();
    float fx = -view.m[2], fy = -view.m[6];
    const float length = std::sqrt(fx * fx + fy * fy);
    // Looking almost straight up or down leaves no usable heading; the centre then sits at the
    // camera's own x and y.
    if (length > 0.001f)
    {
        fx /= length;
        fy /= length;
    }
    else
    {
        fx = fy = 0.0f;
    }
    const Vec3 position = camera->GetWorldPosition();
    const float half = PARTICLE_RANGE * 0.5f;
    m_particleCentre = Vec3(position.x + fx * half, position.y + fy * half, m_level);
    // The cast drops the fraction toward zero: 12.7 becomes 12 and -3.4 becomes -3. BuildConstants
    // passes on the remainder, 0.7 or -0.4, separately.
    m_snappedX = int32_t(m_particleCentre.x);
    m_snappedY = int32_t(m_particleCentre.y);
    return true;
}

Matrix CWaterRenderer::BuildConstants() const
{
    // The fourth column is the mesh's move in whole metres, the first two are texture offsets. A
    // baked coordinate is x × scale; adding scale × xi gives that of the world position x + xi, so
    // the pattern need not slide as the mesh follows the camera. For a centre x of 12.7 and scales
    // 0.5 and 0.25, row 0 is (6, 3, 0.7, 12).
    const float xi = float(m_snappedX), yi = float(m_snappedY), h = m_level;
    Matrix constants;
    constants.SetRow(0, Vec4(m_textureScale0.x * xi, m_textureScale1.x * xi, m_particleCentre.x - xi, xi));
    constants.SetRow(1, Vec4(m_textureScale0.y * yi, m_textureScale1.y * yi, m_particleCentre.y - yi, yi));
    constants.SetRow(2, Vec4(m_textureScale0.z * h, m_textureScale1.z * h, 0.0f, h));
    constants.SetRow(3, Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    return constants;
}

void CWaterRenderer::GatherRenderList()
{
    // UpdatePosition comes last in the chain, so the centre moves only on frames that pass the
    // other tests, and BuildConstants then reads the centre it has just set.
    if (m_enabled && VDrawWaterSS.GetInt() != 0 && WaterShownInMapState() && m_geometry && UpdatePosition())
    {
        const Matrix constants = BuildConstants();
        DrawPass(0, constants);
        DrawPass(1, constants);
    }
    if (m_particlesEnabled && VDrawWaterSSParticles.GetInt() == 2)
        DebugDrawParticles();
}

void CWaterRenderer::DrawPass(int pass, const Matrix& constants)
{
    if (!m_geometry || m_geometry->GetChunkMaterials().Count() == 0)
        return;
    const CChunkMaterial& chunk = m_geometry->GetChunkMaterials()[0];
    if (chunk.m_sortGroups[pass] == 0)
        return;
    CFragmentListMT& list = GRender.GetCurrentRenderList().m_fragmentLists[0];
    const float amplitude = GetMaxAmplitude();
    // Made here rather than taken from the mesh, which is baked at height 0: very wide, and only
    // as thick as the waves reach.
    const Box bounds(Vec3(-10000.0f, -10000.0f, m_level - amplitude), Vec3(10000.0f, 10000.0f, m_level + amplitude));

    const bool forwardLit = (chunk.m_passFlags[pass] & 4) != 0;
    unsigned lightFlags = 0;
    Vec4 lights[15] = {};
    if (forwardLit)
    {
        // The lights are gathered before the shader is chosen because lightFlags picks it: its low
        // two bits select one of four variants, and the bit of value 2 also decides whether the
        // light array is uploaded below. The search box surrounds the particle centre, not the
        // whole mesh.
        const float reach = 33.6f;
        const Box near(Vec3(m_particleCentre.x - reach, m_particleCentre.y - reach, m_level - 5.0f),
                       Vec3(m_particleCentre.x + reach, m_particleCentre.y + reach, m_level + 5.0f));
        GWorld->GatherForwardLights(list.m_index, lightFlags, lights, near, EAVL_None);
    }
    const CShaderRes* shader = chunk.m_shaders[0][pass][forwardLit ? (lightFlags & 3) : 0];

    SFragmentObject& fragment = *list.CreateFragment();
    fragment.m_flags = (chunk.m_passFlags[pass] & 2) | 1;
    fragment.m_bounds = bounds;
    fragment.m_geometry = m_geometry->GetRenderObjectIndex();
    fragment.m_baseVertex = 0;
    fragment.m_startIndex = 0;
    fragment.m_count = 3 * m_geometry->GetNumTris(0);
    fragment.m_sortBias = chunk.m_material ? chunk.m_material->m_sortOffset : 0.0f;
    fragment.m_sortGroup = chunk.m_sortGroups[pass];
    fragment.m_shader = shader ? shader->GetRenderObjectIndex() : 0;
    fragment.m_blendState = chunk.m_blendStates[pass];
    fragment.m_rasterizerState = chunk.m_rasterizerStates[pass];
    fragment.m_depthStencilState = chunk.m_depthStencilStates[pass];
    const CShaderBind& bind = chunk.m_shaderBind;
    fragment.m_vertexTexture = bind.m_vsTexture ? bind.m_vsTexture->GetRenderObjectIndex() : 0;
    for (unsigned slot = 0; slot < CShaderBind::PixelSlotCount; ++slot)
        fragment.m_textures[slot] = bind.m_psTextures[slot] ? bind.m_psTextures[slot]->GetRenderObjectIndex() : 0;

    // The block is opened for the fragment's shader, so m_shader must be set by now, and the
    // SetConst calls belong before EndConstBlock. 48 bytes are three rows of four floats; the last
    // row of constants is not sent.
    fragment.m_constBlock = list.BeginConstBlock(fragment.m_shader);
    list.SetConst(SP_ObjectToWorld, constants.m, 48);
    for (const CBParam& param : bind.m_constants)
        list.SetConst(param);
    if (forwardLit)
    {
        const float strength = 0.5f;
        list.SetConst(SP_FWDirectionalStrength, &strength, sizeof(strength));
    }
    if (lightFlags & 2)
        list.SetConst(SP_FWLocalLightParams, lights, sizeof(lights));
    list.EndConstBlock();
}

void CWaterRenderer::DebugDrawParticles() const
{
    static const uint32_t colours[4] = {0xff808080u, 0xffff0000u, 0xff008000u, 0xff0000ffu};
    // A state outside the table takes the first colour instead of reading past the end.
    const auto colourOf = [](int32_t state) { return colours[state >= 0 && state < 4 ? state : 0]; };
    const auto at = [](const Vec3& position)
    {
        Matrix m = Matrix::Identity();
        m.SetRow(3, Vec4(position.x, position.y, position.z, 1.0f));
        return m;
    };
    for (const SWaterParticle& particle : m_particles)
        GLineRender.DrawElipsoid(int(colourOf(particle.m_state)), Vec3(0.2f, 0.2f, 0.2f), at(particle.m_position),
                                 SG_ComposeMaterial);
    static const String font("generic");
    for (const SWaterParticle& particle : m_customParticles)
    {
        const uint32_t colour = colourOf(particle.m_state);
        GLineRender.DrawElipsoid(int(colour), Vec3(0.1f, 0.1f, 0.1f), at(particle.m_position), SG_ComposeMaterial);
        const String label = String::PrintfToString("%u", unsigned(particle.m_id));
        GFontRender.Print3D(particle.m_position, colour, label.c_str(), font, CFontRender::FONT_FLAG_PIXEL_SNAP,
                            Vec2(0.0f, 0.0f), SG_HUD3);
    }
}

// Works with the centre GatherRenderList last set. The random particles need their own switch and
// the console variable as well; the custom ones run whenever the water is shown, because script
// objects are woken by them.
void CWaterRenderer::Update()
{
    if (!m_enabled || !WaterShownInMapState())
        return;
    if (m_particlesEnabled && VDrawWaterSSParticles.GetInt() > 0)
        UpdateParticles();
    UpdateCustomParticles();
}

float CWaterRenderer::RestTime() const { return m_delayMinimum + Random01() * (m_delayMaximum - m_delayMinimum); }

float CWaterRenderer::Sample(SWaterParticle& particle) const
{
    // Sampled on a copy, as the callers still need the old z to tell whether the surface rose or
    // fell.
    Vec3 point = particle.m_position, normal;
    GetWaterLevelParams(point, normal);
    return point.z;
}

// A particle handles one state per call and goes round: place, rise, crest, rest. z holds the
// previous call's height, so comparing it with the new one shows the surface's direction. For
// heights 0.10, 0.12, 0.11 the second turns a rise into a crest and the third finds the fall.
void CWaterRenderer::UpdateParticles()
{
    const float dt = WorldHost().GetClocks().m_gameDelta;
    for (SWaterParticle& particle : m_particles)
    {
        switch (particle.m_state)
        {
            case PARTICLE_PLACE:
                particle.m_position =
                    m_particleCentre + Vec3(Random01() * PARTICLE_RANGE - PARTICLE_RANGE * 0.5f,
                                            Random01() * PARTICLE_RANGE - PARTICLE_RANGE * 0.5f, 0.0f);
                // A spot outside the registered areas costs a rest before the next try; without
                // areas a particle just alternates between place and rest.
                if (TestParticlePos(particle.m_position))
                {
                    particle.m_position.z = Sample(particle);
                    particle.m_state = PARTICLE_RISE;
                }
                else
                {
                    particle.m_timer = RestTime();
                    particle.m_state = PARTICLE_REST;
                }
                break;
            case PARTICLE_RISE:
            {
                const float height = Sample(particle);
                if (height > particle.m_position.z)
                    particle.m_state = PARTICLE_CREST;
                particle.m_position.z = height;
                break;
            }
            case PARTICLE_CREST:
            {
                const float height = Sample(particle);
                if (particle.m_position.z > height)
                {
                    // z still holds the higher, previous sample here and is overwritten further
                    // down. A failed call leads to rest too, so a particle's error is logged once
                    // per round and not on each frame.
                    if (!m_scriptCalls->SpawnWaveParticle(particle.m_position))
                        GLogSystem.PrintF(nullptr, LOG_ERROR, "ERROR: Water renderer: area = null\n");
                    particle.m_timer = RestTime();
                    particle.m_state = PARTICLE_REST;
                }
                particle.m_position.z = height;
                break;
            }
            case PARTICLE_REST:
                particle.m_timer -= dt;
                if (particle.m_timer < 0.0f)
                    particle.m_state = PARTICLE_PLACE;
                break;
            default: break;
        }
    }
}

// Uses the same crest test, but the particle keeps its x and y and goes from crest straight back
// to rise, without a rest.
void CWaterRenderer::UpdateCustomParticles()
{
    for (SWaterParticle& particle : m_customParticles)
    {
        const float height = Sample(particle);
        if (particle.m_state == PARTICLE_RISE)
        {
            if (height > particle.m_position.z)
                particle.m_state = PARTICLE_CREST;
        }
        else if (particle.m_state == PARTICLE_CREST && particle.m_position.z > height)
        {
            // Out of range the crest passes without waking the object, yet the state still returns
            // to rise, so the next crest is tested afresh.
            const float dx = particle.m_position.x - m_particleCentre.x;
            const float dy = particle.m_position.y - m_particleCentre.y;
            if (std::sqrt(dx * dx + dy * dy) < PARTICLE_RANGE)
                m_scriptCalls->WakeObject(particle.m_id);
            particle.m_state = PARTICLE_RISE;
        }
        particle.m_position.z = height;
    }
}

// --- Trackers and areas ---

bool CWaterRenderer::TestParticlePos(const Vec3& p) const
{
    // Height plays no part, a point on the border counts as outside, and with no areas the answer
    // is false.
    for (const SParticleArea& area : m_particleAreas)
    {
        if (p.x > area.m_min.x && p.x < area.m_max.x && p.y > area.m_min.y && p.y < area.m_max.y)
            return true;
    }
    return false;
}

void CWaterRenderer::AddCustomParticle(int id, const Vec3& position)
{
    SWaterParticle particle;
    particle.m_position = position;
    Vec3 normal;
    // Replaces the given z with the water's height, so the first update has a real height to
    // compare against.
    GetWaterLevelParams(particle.m_position, normal);
    particle.m_id = id;
    particle.m_state = PARTICLE_RISE;
    // Keeps the array sorted by id, which RemoveCustomParticle's binary search relies on. A
    // repeated id goes behind its equals: adding 5 to 3, 5, 5, 8 inserts at index 3.
    const SWaterParticle* at = std::upper_bound(m_customParticles.begin(), m_customParticles.end(), id,
                                                [](int key, const SWaterParticle& p) { return key < p.m_id; });
    m_customParticles.InsertAt(uint32_t(at - m_customParticles.begin()), particle);
}

void CWaterRenderer::RemoveCustomParticle(int id)
{
    const SWaterParticle* at = std::lower_bound(m_customParticles.begin(), m_customParticles.end(), id,
                                                [](const SWaterParticle& p, int key) { return p.m_id < key; });
    // The search may stop at a larger id or at the end, so both are checked. One entry goes per
    // call; an id added twice needs two removals.
    if (at != m_customParticles.end() && at->m_id == id)
        m_customParticles.RemoveAt(uint32_t(at - m_customParticles.begin()));
}

void CWaterRenderer::RegisterWaterPhantom(const void* key, const Vec3& position, const Quaternion& rotation,
                                          const Vec3& halfExtents)
{
    // The turned box's extent along each world axis.
    const Matrix turn = rotation.ToMatrix();
    // Sums the absolute shares of the three half extents, giving the smallest upright box around
    // the turned one. Half extents (2, 1, 0.5) turned 90° about Z give (1, 2, 0.5); at 45° x and y
    // both become 0.707 × 3 ≈ 2.12. Particles may therefore also start in corners outside the
    // turned box.
    Vec3 extent(0.0f, 0.0f, 0.0f);
    const float h[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        const Vec4 row = turn.Row(axis); // the box's axis in world space
        extent.x += std::fabs(row.x) * h[axis];
        extent.y += std::fabs(row.y) * h[axis];
        extent.z += std::fabs(row.z) * h[axis];
    }
    RegisterWaterPhantom(key, position - extent, position + extent);
}

void CWaterRenderer::RegisterWaterPhantom(const void* key, const Vec3& min, const Vec3& max)
{
    // std::less gives a total order over pointers to unrelated objects, which plain < does not
    // promise. The key is compared here and not dereferenced; registering it twice stores two
    // areas.
    const SParticleArea* at = std::upper_bound(m_particleAreas.begin(), m_particleAreas.end(), key,
                                               [](const void* k, const SParticleArea& area)
                                               { return std::less<const void*>()(k, area.m_owner); });
    m_particleAreas.InsertAt(uint32_t(at - m_particleAreas.begin()), SParticleArea{key, min, max});
}

void CWaterRenderer::UnregisterWaterPhantom(const void* key)
{
    // Must search by the same order the insertion used. The first area under the key is removed
    // and others under it stay; an unknown key changes nothing.
    const SParticleArea* at = std::lower_bound(m_particleAreas.begin(), m_particleAreas.end(), key,
                                               [](const SParticleArea& area, const void* k)
                                               { return std::less<const void*>()(area.m_owner, k); });
    if (at != m_particleAreas.end() && at->m_owner == key)
        m_particleAreas.RemoveAt(uint32_t(at - m_particleAreas.begin()));
}
