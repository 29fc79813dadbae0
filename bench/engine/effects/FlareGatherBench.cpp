// One frame's gather of 1,000 flares, each with a lens flare of three
// elements (subject: CEntityFlare::GatherRenderListPerChunk into the render
// list: the distance, angle and screen fades, the flare record, the lens
// flare's instance and parts), against a plain loop over arrays of the same
// settings computing the same fades into the same records (peer). Both first
// give the same records.

#include "core/files/FileSystem.h"
#include "engine/effects/flares/EntityFlare.h"
#include "engine/effects/flares/LensFlares.h"
#include "engine/render/Render.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"
#include "tests/support/TestCamera.h"
#include "tests/support/TestWorld.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int Flares = 1000;
constexpr unsigned ScreenSize = 1000;
const Vec3 CameraPosition = {0.0f, -10.0f, 0.0f};

// The flares' settings, set on the entities and copied into the peer.
constexpr float Width = 0.5f;
constexpr float Height = 0.5f;
// The flares stand about 15 to 52 units from the camera, beyond NearEnd and short of FarStart.
constexpr float NearStart = 0.0f, NearEnd = 0.5f, FarStart = 100.0f, FarEnd = 200.0f;
constexpr float ScreenStart = 0.5f, ScreenEnd = 2.0f;
// Must stay above zero: a flare with no lens flare gets no entry in m_lensFlares, and Difference
// reads flare and lens flare by the same index.
constexpr float LensFlareIntensity = 0.8f;

// A flare i of a grid in front of the camera, its Y axis towards it.
Vec3 FlarePosition(int i)
{
    // 20 columns in x, 5 rows in z and 10 layers in y. For i = 237: x = 17 - 10 = 7, y = 5 + 2 * 4
    // = 13 and z = 1 * 2 - 4 = -2.
    return {float(i % 20) - 10.0f, 5.0f + float(i / 100) * 4.0f, float((i / 20) % 5) * 2.0f - 4.0f};
}

// The billboard texture: a repository entry with an in-memory file behind
// it (its render id stays 0 without a renderer, so no vertices are counted).
const char* const TextureName = "bench_disc";
const char* const TexturePath = "data/textures/bench_disc.dds";

// A half turn about Z takes the local Y axis to -Y, towards the camera at y = -10.
const Quaternion FacingCamera = Quaternion::FromAxisAngle(Vec3(0, 0, 1), 3.1415927f);

// The lens flare "bench": a glow source, a glow user and a plain element.
CLensFlareGraph* MakeLensFlare()
{
    // CPlainFlares repeats these elements by hand in m_elements, so a change here needs the same
    // one there. Each element falls into a different part list.
    auto* graph = new CLensFlareGraph();
    auto* source = new CLensFlareElement();
    source->m_glowSource = true;
    auto* user = new CLensFlareElement();
    user->m_useGlow = true;
    user->m_glowStrength = 2.0f;
    user->m_position = 0.5f;
    auto* fixed = new CLensFlareElementStatic();
    fixed->m_position = Vec2(0.25f, -0.25f);
    graph->m_blocks.PushBack(source);
    graph->m_blocks.PushBack(user);
    graph->m_blocks.PushBack(fixed);
    return graph;
}

struct SScene
{
    SScene()
    {
        GRender.m_renderWidth = ScreenSize;
        GRender.m_renderHeight = ScreenSize;
        LookAlongY(m_camera, CameraPosition);
        CPath path;
        // The entry and its file must be there before a flare asks for the texture by name, and
        // the lens flare likewise before SetLensFlareParams names it.
        path.Set(TexturePath);
        GFileSystem.GetRepo(GLOBAL_REPO_TEXTURE).Insert(String(TextureName), path);
        GFileSystem.SetVirtualFile(String(path.AsString().c_str()), "x", 1);
        m_world->m_camera = &m_camera;
        GLensFlareManager.AddFlare(String("bench"), MakeLensFlare());
        for (int i = 0; i < Flares; ++i)
        {
            auto flare = std::make_unique<CEntityFlare>();
            flare->Attach(m_world.Get());
            flare->SetLocalTransform(FlarePosition(i), FacingCamera);
            // Brings the world matrix up to date with the transform just set; CPlainFlares reads
            // it from the manager later.
            GTransformManager->UpdateResursive(flare->m_transformId);
            flare->SetParams(Width, Height, 0.0f, 0.0f, true, 0.0f, 0);
            flare->SetDistanceParams(NearStart, NearEnd, FarStart, FarEnd);
            flare->SetScreenCenterOffParams(ScreenStart, ScreenEnd);
            flare->SetColor(1.0f, 0.9f, 0.8f, 1.5f);
            flare->SetLensFlareParams("bench", LensFlareIntensity);
            flare->SetTexture(TextureName);
            m_flares.push_back(std::move(flare));
        }
    }
    ~SScene()
    {
        // The flares go before the managers whose texture and lens flare they use, and the
        // texture's file goes after the textures.
        m_flares.clear();
        GLensFlareManager.Shutdown();
        GTexRes.Shutdown();
        CPath path;
        path.Set(TexturePath);
        GFileSystem.RemoveVirtualFile(String(path.AsString().c_str()));
        GFileSystem.GetRepo(GLOBAL_REPO_TEXTURE).Erase(String(TextureName));
        GRender.GetCurrentRenderList().Reset();
        // The world outlives m_camera, which is declared after it, so its pointer is taken back
        // here.
        m_world->m_camera = nullptr;
    }

    CTestWorld m_world;
    CEntityCamera m_camera;
    std::vector<std::unique_ptr<CEntityFlare>> m_flares;
};

// The subject: the entities gather into the current render list.
void GatherEntities(const SScene& scene)
{
    // Empties the five lists together, since a flare's m_lensFlare and a part's m_instance are
    // indices into them: a list left filled would shift the next frame's indices away from the
    // peer's, which start at 0.
    CRenderList& list = GRender.GetCurrentRenderList();
    list.m_flares.Clear();
    list.m_lensFlares.Clear();
    list.m_lensFlarePartsGlowSource.Clear();
    list.m_lensFlarePartsGlowMask.Clear();
    list.m_lensFlarePartsOverlay.Clear();
    for (const auto& flare : scene.m_flares)
        flare->GatherRenderListPerChunk(0, 1, Box::Empty());
}

// The peer: each flare's settings and world matrix in plain arrays, read
// from the entities once, the lens flare's elements likewise; the same
// arithmetic and the same records in plain vectors.
class CPlainFlares
{
public:
    // Copies the settings out of the entities, so a run doesn't touch them and later changes to a
    // flare don't reach the peer. The camera is only referred to and is read anew each run, so the
    // scene must outlive the peer.
    explicit CPlainFlares(const SScene& scene)
        : m_camera(scene.m_camera)
    {
        for (const auto& flare : scene.m_flares)
        {
            m_world.push_back(GTransformManager->GetWorldMatrix(flare->m_transformId));
            const CEntityFlare& f = *flare;
            // Filled by position, so the order must be that of SSettings; two floats swapped would
            // still compile. Two values are settled here rather than per frame: the intensity with
            // its animated part added, and the softness, which is 0 for a flare with an occlusion
            // size.
            m_settings.push_back({f.m_width,
                                  f.m_height,
                                  f.m_cameraOffset,
                                  f.m_sortOffset,
                                  f.m_occlusionSize,
                                  f.m_occlusionFadeSpeed,
                                  f.m_rotation,
                                  f.m_color,
                                  f.m_intensity + f.m_animValue,
                                  f.m_texture ? f.m_texture->GetRenderObjectIndex() : uint16_t(0),
                                  f.m_flareId,
                                  f.m_fadeColor,
                                  f.m_blockRotation,
                                  f.m_groupPlayer,
                                  f.m_occlusionSize != 0 ? 0.0f : f.m_softness,
                                  f.m_angleStart,
                                  f.m_angleRate,
                                  f.m_nearStart,
                                  f.m_nearRate,
                                  f.m_farStart,
                                  f.m_farRate,
                                  f.m_screenStart,
                                  f.m_screenRate,
                                  f.m_lensFlareIntensity});
        }
        // The elements of MakeLensFlare: a glow source, a glow user of
        // strength 2 at 0.5 and a static element at (0.25, -0.25).
        m_elements = {
            {0, CLensFlarePart::KIND_AXIS, 0.1f, {0.1f, 0.0f}, {1.0f, 1.0f, 1.0f}, 1.0f, 0.0f, false},
            {1, CLensFlarePart::KIND_AXIS, 0.1f, {0.5f, 0.0f}, {1.0f, 1.0f, 1.0f}, 2.0f, 0.0f, false},
            {2, CLensFlarePart::KIND_STATIC, 0.1f, {0.25f, -0.25f}, {1.0f, 1.0f, 1.0f}, 1.0f, 1.0f, false},
        };
        // A flare adds at most one record, one lens flare and one part to each list, so nothing
        // reallocates during a run.
        m_records.reserve(Flares);
        m_lensFlares.reserve(Flares);
        for (auto& parts : m_parts)
            parts.reserve(Flares);
    }

    // Works out each flare's fade, drops the faint ones and writes records for the rest in the
    // order of the flares, which the comparison by index needs.
    void operator()()
    {
        m_records.clear();
        m_lensFlares.clear();
        for (auto& parts : m_parts)
            parts.clear();
        const Matrix& viewProj = m_camera.GetViewProj();
        const Vec3 eye = m_camera.GetWorldPosition();
        // Height over width brings y to the scale of x, so the screen distance below is in half
        // widths.
        const float aspect = float(GRender.m_renderHeight) / float(GRender.m_renderWidth);
        for (size_t i = 0; i < m_world.size(); ++i)
        {
            const Matrix& world = m_world[i];
            const SSettings& s = m_settings[i];
            const Vec3 p = world.GetTranslation();
            const Vec3 axisY = world.Row(1).Xyz();
            const Vec4 clip = viewProj.Transform(Vec4(p, 1.0f));
            const Vec3 toEye = eye - p;
            const float length = toEye.Length();
            // A flare at the camera has no direction to normalise: its distance counts as 0 and
            // the tiny vector is used as it is, which makes the cosine about 0 and the angle about
            // 90 degrees.
            const bool apart = length > 1e-7f;
            const float dist = apart ? length : 0.0f;
            const float cosine = Dot(axisY, apart ? toEye * (1.0f / length) : toEye);
            // Rounding can take the cosine of two unit vectors slightly past 1, where acos gives
            // NaN.
            const float angle = std::acos(std::clamp(cosine, -1.0f, 1.0f));
            // Each ramp is the distance past its start times a rate, held to 0 to 1. Near and far
            // share the form, so the far fade falls with distance only where m_farRate is
            // negative.
            const float nearFade = std::clamp((dist - s.m_nearStart) * s.m_nearRate, 0.0f, 1.0f);
            const float farFade = std::clamp((dist - s.m_farStart) * s.m_farRate, 0.0f, 1.0f);
            const float edge = std::clamp((std::fabs(angle) - s.m_angleStart) * s.m_angleRate, 0.0f, 1.0f);
            float screen = 1.0f;
            // At or behind the camera's plane the division by w would fail or mirror the point, so
            // the screen fade stays 1 there. A zero rate switches it off.
            if (clip.w >= 1e-6f && s.m_screenRate != 0.0f)
            {
                const float x = clip.x / clip.w;
                const float y = clip.y / clip.w * aspect;
                // With a start of 0.5 and a rate of 2/3, a flare 1.25 from the centre gets 1 -
                // 0.75 * 2/3 = 0.5.
                screen = 1.0f - std::clamp((std::sqrt(x * x + y * y) - s.m_screenStart) * s.m_screenRate, 0.0f, 1.0f);
            }
            const float fade = nearFade * farFade * (1.0f - edge) * screen;
            // A skipped flare leaves no gap, so the threshold must agree with the entity's or the
            // indices after it would differ.
            if (fade <= 0.01f)
                continue;

            CFlareObject& record = m_records.emplace_back();
            record.m_position = p;
            record.m_axisY = axisY;
            record.m_axisZ = world.Row(2).Xyz();
            record.m_axisX = world.Row(0).Xyz();
            record.m_width = s.m_width;
            record.m_height = s.m_height;
            record.m_cameraOffset = s.m_cameraOffset;
            record.m_sortOffset = s.m_sortOffset;
            record.m_occlusionSize = s.m_occlusionSize;
            record.m_occlusionFadeSpeed = s.m_occlusionFadeSpeed;
            record.m_rotation = s.m_rotation;
            // m_fadeColor scales all four components, otherwise only w is scaled: at a fade of
            // 0.5, (1, 0.8, 0.6, 1) becomes (0.5, 0.4, 0.3, 0.5) or (1, 0.8, 0.6, 0.5).
            record.m_color = s.m_fadeColor ? s.m_color * fade : Vec4(s.m_color.Xyz(), s.m_color.w * fade);
            record.m_intensity = s.m_intensity;
            record.m_texture = s.m_texture;
            record.m_flareId = s.m_flareId;
            record.m_fadeColor = s.m_fadeColor;
            record.m_blockRotation = s.m_blockRotation;
            record.m_groupPlayer = s.m_groupPlayer;
            record.m_softness = s.m_softness;
            if (s.m_lensFlareIntensity > 0.0f)
            {
                // Taken before GatherLensFlare appends, so the size is the index of the entry
                // about to be added.
                record.m_lensFlare = int32_t(m_lensFlares.size());
                GatherLensFlare(uint32_t(m_lensFlares.size()), p, s.m_lensFlareIntensity * fade);
            }
        }
    }

    std::vector<CFlareObject> m_records;
    std::vector<CLensFlareObject> m_lensFlares;
    std::vector<CLensFlarePart> m_parts[3]; // glow sources, glow users, plain

private:
    // A flare's settings as the peer keeps them.
    struct SSettings
    {
        float m_width, m_height, m_cameraOffset, m_sortOffset;
        uint32_t m_occlusionSize;
        float m_occlusionFadeSpeed, m_rotation;
        Vec4 m_color;
        float m_intensity;
        uint16_t m_texture;
        uint32_t m_flareId;
        bool m_fadeColor, m_blockRotation, m_groupPlayer;
        float m_softness, m_angleStart, m_angleRate, m_nearStart, m_nearRate, m_farStart, m_farRate, m_screenStart,
            m_screenRate, m_lensFlareIntensity;
    };
    // An element's settings as the peer keeps them.
    struct SElement
    {
        unsigned m_list; // 0 glow sources, 1 glow users, 2 plain
        uint32_t m_kind;
        float m_size;
        float m_position[2];
        float m_color[3];
        float m_glow; // colour factor
        float m_flareDistance;
        bool m_fadeOut; // faded by the camera's distance (none here: always seen)
    };

    // Adds one instance and a part for each element, tied to it by index. The fade reaches the
    // parts only through the instance's intensity.
    void GatherLensFlare(uint32_t index, const Vec3& p, float intensity)
    {
        CLensFlareObject& instance = m_lensFlares.emplace_back();
        instance.m_position = p;
        instance.m_intensity = intensity;
        instance.m_length = 1.0f;
        instance.m_layoutWidth = 4;
        instance.m_layoutHeight = 1;
        for (const SElement& element : m_elements)
        {
            if (element.m_fadeOut)
                continue;
            CLensFlarePart& part = m_parts[element.m_list].emplace_back();
            part.m_instance = index;
            part.m_kind = element.m_kind;
            part.m_size = element.m_size;
            part.m_position[0] = element.m_position[0];
            part.m_position[1] = element.m_position[1];
            // The glow user's factor of 2 makes its white 2, 2, 2; the others stay at 1.
            for (unsigned c = 0; c < 3; ++c)
                part.m_color[c] = element.m_color[c] * element.m_glow;
            part.m_flareDistance = element.m_flareDistance;
        }
    }

    const CEntityCamera& m_camera;
    std::vector<Matrix> m_world;
    std::vector<SSettings> m_settings;
    std::vector<SElement> m_elements;
};

// The tolerance is absolute up to a size of 1 and relative beyond: 0.00001 at 0.5, 0.01 at 1,000.
// NaN never passes, not even against NaN.
bool SameFloat(float a, float b) { return std::fabs(a - b) <= 1e-5f * std::max(1.0f, std::fabs(a)); }

bool SameVec(const Vec3& a, const Vec3& b) { return SameFloat(a.x, b.x) && SameFloat(a.y, b.y) && SameFloat(a.z, b.z); }

// Every field of the records.
bool SameRecord(const CFlareObject& a, const CFlareObject& b)
{
    // Position, axes and colour get a tolerance; the other settings and the lens flare's index
    // must be equal exactly.
    return SameVec(a.m_position, b.m_position) && SameVec(a.m_axisX, b.m_axisX) && SameVec(a.m_axisY, b.m_axisY) &&
           SameVec(a.m_axisZ, b.m_axisZ) && SameFloat(a.m_color.x, b.m_color.x) &&
           SameFloat(a.m_color.y, b.m_color.y) && SameFloat(a.m_color.z, b.m_color.z) &&
           SameFloat(a.m_color.w, b.m_color.w) && a.m_width == b.m_width && a.m_height == b.m_height &&
           a.m_cameraOffset == b.m_cameraOffset && a.m_sortOffset == b.m_sortOffset &&
           a.m_occlusionSize == b.m_occlusionSize && a.m_occlusionFadeSpeed == b.m_occlusionFadeSpeed &&
           a.m_rotation == b.m_rotation && a.m_intensity == b.m_intensity && a.m_texture == b.m_texture &&
           a.m_flareId == b.m_flareId && a.m_fadeColor == b.m_fadeColor && a.m_blockRotation == b.m_blockRotation &&
           a.m_groupPlayer == b.m_groupPlayer && a.m_softness == b.m_softness && a.m_lensFlare == b.m_lensFlare;
}

bool SameLensFlare(const CLensFlareObject& a, const CLensFlareObject& b)
{
    return SameVec(a.m_position, b.m_position) && a.m_directional == b.m_directional &&
           SameFloat(a.m_intensity, b.m_intensity) && a.m_intensityFactor == b.m_intensityFactor &&
           a.m_length == b.m_length && a.m_layoutWidth == b.m_layoutWidth && a.m_layoutHeight == b.m_layoutHeight;
}

bool SamePart(const CLensFlarePart& a, const CLensFlarePart& b)
{
    // Exact throughout: a part carries no fade, and its colour is a product of small whole numbers
    // here.
    return a.m_instance == b.m_instance && a.m_kind == b.m_kind && a.m_imageIndex == b.m_imageIndex &&
           a.m_size == b.m_size && a.m_position[0] == b.m_position[0] && a.m_position[1] == b.m_position[1] &&
           a.m_color[0] == b.m_color[0] && a.m_color[1] == b.m_color[1] && a.m_color[2] == b.m_color[2] &&
           a.m_texture == b.m_texture && a.m_flags == b.m_flags && a.m_refFlarePosition[0] == b.m_refFlarePosition[0] &&
           a.m_refFlarePosition[1] == b.m_refFlarePosition[1] && a.m_flareDistance == b.m_flareDistance;
}

// What differs between the subject's render list and the peer's records;
// empty when nothing does.
std::string Difference(const CPlainFlares& peer)
{
    // Reads what GatherEntities and a run of the peer have left, so both must have run first.
    // Stops at the first difference.
    const CRenderList& list = GRender.GetCurrentRenderList();
    if (list.m_flares.Count() != peer.m_records.size() || list.m_lensFlares.Count() != peer.m_lensFlares.size())
        return "record counts " + std::to_string(list.m_flares.Count()) + " and " +
               std::to_string(peer.m_records.size());
    // Two empty results would agree, so at least 500 of the 1,000 flares must have passed the
    // fades.
    if (peer.m_records.size() < size_t(Flares) / 2)
        return "too few flares seen: " + std::to_string(peer.m_records.size());
    for (uint32_t i = 0; i < list.m_flares.Count(); ++i)
    {
        if (!SameRecord(list.m_flares[i], peer.m_records[i]))
            return "flare record " + std::to_string(i);
        if (!SameLensFlare(list.m_lensFlares[i], peer.m_lensFlares[i]))
            return "lens flare " + std::to_string(i);
    }
    // In the order of m_parts: glow sources, glow users, plain.
    const CRenderList::TRecordArray<CLensFlarePart>* lists[3] = {
        &list.m_lensFlarePartsGlowSource, &list.m_lensFlarePartsGlowMask, &list.m_lensFlarePartsOverlay};
    for (unsigned l = 0; l < 3; ++l)
    {
        if (lists[l]->Count() != peer.m_parts[l].size())
            return "part count of list " + std::to_string(l);
        for (uint32_t i = 0; i < lists[l]->Count(); ++i)
            if (!SamePart((*lists[l])[i], peer.m_parts[l][i]))
                return "part " + std::to_string(i) + " of list " + std::to_string(l);
    }
    return "";
}

void BM_FlareGather(benchmark::State& state)
{
    SScene scene;
    CPlainFlares peer(scene);
    // The peer writes index 0 for a missing texture, the same as for one without a render id, so
    // the records alone wouldn't show a failed load. Flare 0 is enough, as all use one name.
    if (!PeerPair::SameResult(state, scene.m_flares[0]->m_texture != nullptr, "the billboard texture loads"))
        return;
    GatherEntities(scene);
    peer();
    const std::string difference = Difference(peer);
    if (!PeerPair::SameResult(state, difference.empty(), difference))
        return;
    // Each side clears its own output on entry, so runs can follow one another in either order.
    PeerPair::Run(
        state, [&] { GatherEntities(scene); }, peer, 10);
}
BENCHMARK(BM_FlareGather)->Unit(benchmark::kMicrosecond);
} // namespace
