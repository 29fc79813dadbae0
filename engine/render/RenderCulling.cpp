// Fragment culling into the sort lists, texture streaming by distance, the
// animated-texture remap and the pending-release list.
//
// One walk over the read list's fragments files them into their groups and
// records, per texture object, the nearest distance at which a fragment uses
// it (the largest float: not used). The streaming decision then asks the
// loader for the full data of streaming textures within r_tex_in_range and
// queues those that left the range as unload candidates, oldest first; past
// the r_tex_lru_size budget the oldest candidates lose their full data.
#include "engine/render/RenderLocal.h"

#include "core/log/Log.h"
#include "core/math/Frustum.h"
#include "engine/console/CVar.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/TextureRes.h"

#include <algorithm>
#include <cmath>

// The helpers sit in a namespace of their own: the library is built in unity
// sources, where the other files' unnamed namespaces are this one's too.
namespace
{
namespace Culling
{
// Frustum-culling the fragments as they are filed.
constexpr int VisCullFragments = 1;
// Pending releases are dropped this many frames after they were queued.
constexpr uint64_t PendingReleaseFrames = 4;
constexpr uint64_t BytesPerMegabyte = 1048576;
// The built-in texture kept in range with the scene parameters' textures.
constexpr unsigned SceneBuiltInTexture = 1;

// The distance from p to the nearest point of the box: per axis the excess of
// |centre - p| over the half extent, never below 0; 0 inside.
float BoxDistance(const Box& box, const Vec3& p)
{
    const float dx = std::max(std::fabs((box.min.x + box.max.x) * 0.5f - p.x) - (box.max.x - box.min.x) * 0.5f, 0.0f);
    const float dy = std::max(std::fabs((box.min.y + box.max.y) * 0.5f - p.y) - (box.max.y - box.min.y) * 0.5f, 0.0f);
    const float dz = std::max(std::fabs((box.min.z + box.max.z) * 0.5f - p.z) - (box.max.z - box.min.z) * 0.5f, 0.0f);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Distance writes that ignore ids outside the table, so a stray id in a
// record cannot write past it.
class CTextureDistances
{
public:
    explicit CTextureDistances(TDynArray<float>& distances)
        : m_data(distances.Data())
        , m_count(distances.Count())
    {
    }
    void Set(uint32_t id, float d)
    {
        if (id < m_count)
            m_data[id] = d;
    }
    void Min(uint32_t id, float d)
    {
        if (id < m_count && d < m_data[id])
            m_data[id] = d;
    }
    float Get(uint32_t id) const { return id < m_count ? m_data[id] : kFloatMax; }

private:
    float* m_data;
    uint32_t m_count;
};

uint16_t BuiltInTextureId(unsigned index)
{
    const CTextureRes* texture = GResourceSystem.m_systemTextures[index];
    return texture ? texture->GetRenderObjectIndex() : 0;
}

// The fragment walk of the pass: every fragment into the sort list of its group, and
// the nearest distance of every texture it uses.
void FileFragments(CRender& render, const CRenderList& list, const Frustum& frustum, const Vec3& camera, bool cull)
{
    CTextureDistances distances(render.m_textureDistances);
    for (uint32_t l = 0; l < CRenderList::FragmentListCount; ++l)
    {
        const CFragmentListMT::FragmentArray& fragments = list.m_fragmentLists[l].m_fragments;
        for (uint32_t k = 0; k < fragments.Count(); ++k)
        {
            const SFragmentObject& fragment = fragments[k];
            const bool measured = (fragment.m_flags & SFragmentObject::FlagMeasured) != 0;
            bool visible = true;
            float d = 0.0f;
            // Shadow casters are culled per cascade later, never by the camera.
            if (cull && measured && fragment.m_sortGroup != SG_ShadowCasters)
                visible = frustum.Cull(SIMDBox(fragment.m_bounds)) != 0;
            else if (measured)
                d = BoxDistance(fragment.m_bounds, camera);
            if (visible && fragment.m_sortGroup < CRender::SortGroupCount)
                render.m_sortLists[fragment.m_sortGroup].PushBack(SFragmentId::Make(l, k));
            distances.Set(fragment.m_vertexTexture, 0.0f);
            for (uint16_t texture : fragment.m_textures)
                distances.Min(texture, d);
        }
    }
}

// The textures the frame uses outside the fragments: built-in, scene,
// animated, lens-flare, rain and light-projector textures.
void MeasureRecordTextures(CRender& render, const CRenderList& list, const Vec3& camera)
{
    CTextureDistances distances(render.m_textureDistances);
    const SSceneRenderParams& scene = list.m_sceneParams;
    distances.Set(BuiltInTextureId(SceneBuiltInTexture), 0.0f);
    distances.Set(scene.m_sunProjectorTextureId, 0.0f);
    distances.Set(scene.m_ambientCubeTextureId, 0.0f);
    distances.Set(scene.m_sunShaftSunTextureId, 0.0f);
    distances.Set(scene.m_sunShaftBillboardTextureId, 0.0f);
    // The frames of an animated texture take the distance of the texture
    // that shows them.
    for (const SAnimatedTextureRemap& remap : render.m_animatedTextureRemap)
        distances.Set(remap.m_source, distances.Get(remap.m_target));
    for (const auto* parts :
         {&list.m_lensFlarePartsGlowSource, &list.m_lensFlarePartsGlowMask, &list.m_lensFlarePartsOverlay})
    {
        for (const CLensFlarePart& part : *parts)
            distances.Set(part.m_texture, 0.0f);
    }
    for (unsigned i = 0; i < CResourceSystem::SystemTextureCount; ++i)
        distances.Set(BuiltInTextureId(i), 0.0f);
    // Rain textures stream at their box's own distance, whatever else uses them.
    for (const CRainBoxObject& rain : list.m_rainBoxes)
    {
        distances.Set(rain.m_textures[0], rain.m_distance);
        distances.Set(rain.m_textures[1], rain.m_distance);
    }
    for (const CLightObject& light : list.m_lights)
    {
        if (light.m_projectorTexture != 0)
            distances.Min(light.m_projectorTexture,
                          (Vec3(light.m_position.x, light.m_position.y, light.m_position.z) - camera).Length());
    }
}
} // namespace Culling
} // namespace

void CRender::TickCullingAndSteaming()
{
    const CRenderList& list = GetReadList();
    const SRenderView& camera = m_frameState.m_views[ERV_Camera];
    Frustum frustum;
    frustum.SetFromMatrixDXClip(camera.m_viewProj[2]);
    const Vec4 row = camera.m_invView.Row(3);
    const Vec3 position(row.x, row.y, row.z);

    // Menu frames keep the last game frame's distances, so what the game
    // showed does not stream out behind a menu.
    const uint32_t textureCount = m_textures.Count();
    const uint32_t kept = list.m_menuFrame != 0 ? std::min(m_textureDistances.Count(), textureCount) : 0;
    m_textureDistances.Resize(textureCount);
    std::fill(m_textureDistances.begin() + kept, m_textureDistances.end(), kFloatMax);

    for (TDynArray<SFragmentId>& sortList : m_sortLists)
        sortList.Clear();
    Culling::FileFragments(*this, list, frustum, position, VVis.GetInt() == Culling::VisCullFragments);
    Culling::MeasureRecordTextures(*this, list, position);

    DecideStreaming();
    QZSys::AtomicExchange32(&m_streamingOpCount, static_cast<int32_t>(m_streamingOps.Count()));
    GAsyncIO.AddTextureStreamingOps(m_streamingOps.Data(), m_streamingOps.Count());
    UnloadOverBudget();

    if (m_unstreamAllTextures)
    {
        UnstreamAllTextures();
        m_unstreamAllTextures = false;
    }
}

void CRender::DecideStreaming()
{
    m_streamingOps.Clear();
    const uint32_t textureCount = std::min(m_textures.Count(), m_textureDistances.Count());
    // Which textures are candidates, so the walk below asks in constant time.
    m_candidateMarks.Resize(m_textures.Count());
    std::fill(m_candidateMarks.begin(), m_candidateMarks.end(), 0);
    for (uint32_t id : m_unloadCandidates)
    {
        if (id < m_candidateMarks.Count())
            m_candidateMarks[id] = 1;
    }
    const float range = static_cast<float>(VTexInRange.GetInt());
    bool removed = false;
    for (uint32_t j = 1; j < textureCount; ++j)
    {
        CTextureObject& object = m_textures[j];
        if (object.m_streaming == 0 || !object.IsCreated())
            continue;
        const float distance = m_textureDistances[j];
        if (range >= distance || object.m_background != 0)
        {
            if (!object.IsLoaded())
                m_streamingOps.PushBack(
                    STextureStreamingStub{static_cast<uint16_t>(j), object.m_path.c_str(), distance, object.MipCap()});
            else if (m_candidateMarks[j] != 0)
            {
                m_candidateMarks[j] = 0;
                removed = true;
            }
        }
        else if (object.IsLoaded() && m_candidateMarks[j] == 0)
        {
            m_unloadCandidates.PushBack(j);
            m_candidateMarks[j] = 1;
        }
    }
    // Textures back in range leave the candidates; the others keep their order.
    if (removed)
    {
        uint32_t kept = 0;
        for (uint32_t i = 0; i < m_unloadCandidates.Count(); ++i)
        {
            const uint32_t id = m_unloadCandidates[i];
            if (id >= m_candidateMarks.Count() || m_candidateMarks[id] != 0)
                m_unloadCandidates[kept++] = id;
        }
        m_unloadCandidates.Resize(kept);
    }
}

void CRender::UnloadOverBudget()
{
    const uint64_t budget = static_cast<uint64_t>(std::max(VTexLRUSize.GetInt(), 0)) * Culling::BytesPerMegabyte;
    uint64_t sum = 0;
    for (uint32_t i = m_unloadCandidates.Count(); i-- > 0;)
    {
        if (CTextureObject* object = FindTextureObject(static_cast<uint16_t>(m_unloadCandidates[i])))
            sum += object->m_streamedBytes;
        if (sum <= budget)
            continue;
        // This entry and every older one lose their full data.
        for (uint32_t k = 0; k <= i; ++k)
        {
            if (CTextureObject* object = FindTextureObject(static_cast<uint16_t>(m_unloadCandidates[k])))
                UnloadFullData(*object);
        }
        const uint32_t rest = m_unloadCandidates.Count() - (i + 1);
        for (uint32_t k = 0; k < rest; ++k)
            m_unloadCandidates[k] = m_unloadCandidates[i + 1 + k];
        m_unloadCandidates.Resize(rest);
        return;
    }
}

void CRender::UnloadFullData(CTextureObject& object)
{
    object.m_streamedBytes = 0;
    object.m_loaded.Destroy();
    object.UpdateSRV();
}

void CRender::UpdateAnimatedTextureRemap()
{
    for (const SAnimatedTextureRemap& remap : m_animatedTextureRemap)
        ApplyAnimatedTextureRemap(remap);
}

void CRender::TickPendingRes()
{
    uint32_t expired = 0;
    while (expired < m_pendingReleases.Count() &&
           m_pendingReleases[expired].m_frame + Culling::PendingReleaseFrames <= m_frameCounter)
        ++expired;
    if (expired == 0)
        return;
    const uint32_t rest = m_pendingReleases.Count() - expired;
    for (uint32_t k = 0; k < rest; ++k)
        m_pendingReleases[k] = m_pendingReleases[expired + k];
    m_pendingReleases.Resize(rest);
}

void CRender::UnstreamAllTextures()
{
    uint64_t sum = 0;
    for (uint32_t j = 1; j < m_textures.Count(); ++j)
    {
        CTextureObject& object = m_textures[j];
        if (object.m_streaming == 0 || !object.IsCreated() || !object.IsLoaded())
            continue;
        sum += object.m_streamedBytes;
        UnloadFullData(object);
    }
    m_unloadCandidates.Clear();
    GLogSystem.PrintF(nullptr, LOG_INFO, "Unstreamed: %fmb of textures\n",
                      static_cast<double>(sum) / static_cast<double>(Culling::BytesPerMegabyte));
}
