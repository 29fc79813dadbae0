// Fragment preparation and the sorts of the sort lists.
//
// A sort writes each fragment's 64-bit key (m_sortKey2 high, m_sortKey low)
// once, then heap-sorts the group's 32-bit ids by it, so a swap moves four
// bytes. The heap sort is not stable: equal keys end in no defined order.

#include "engine/render/RenderLocal.h"

#include "core/base/Sort.h"
#include "core/math/Frustum.h"
#include "engine/console/CVar.h"
#include "engine/render/RenderVars.h"

#include <cstring>

namespace
{
SFragmentObject& FragmentOf(CRenderList& list, SFragmentId id)
{
    return list.m_fragmentLists[id.ListIndex()].m_fragments[id.FragmentIndex()];
}

// Distance of the fragment's box centre along the axis, with its bias.
float AxisDistance(const SFragmentObject& fragment, const Vec4& axis)
{
    const Vec3 centre = fragment.m_bounds.Center();
    return centre.x * axis.x + centre.y * axis.y + centre.z * axis.z + axis.w + fragment.m_sortBias;
}

// Row 2 of a view's inverse: the camera's Z axis, pointing away from where
// it looks, so ascending distance along it runs from far to near.
Vec4 ViewAxis(const CFrameState& state, ERenderView view) { return state.m_views[view].m_invView.Row(2); }

Vec4 Negated(const Vec4& v) { return {-v.x, -v.y, -v.z, -v.w}; }

struct SBaseVertexLess
{
    const CRenderList* m_list;
    bool operator()(SFragmentId a, SFragmentId b) const
    {
        const CFragmentListMT* lists = m_list->m_fragmentLists;
        return lists[a.ListIndex()].m_fragments[a.FragmentIndex()].m_baseVertex <
               lists[b.ListIndex()].m_fragments[b.FragmentIndex()].m_baseVertex;
    }
};
} // namespace

uint32_t CRender::SortableDistanceKey(float distance)
{
    uint32_t bits;
    std::memcpy(&bits, &distance, sizeof(bits));
    // Positive values get their top bit set; negative ones are inverted, so
    // the larger magnitude sorts first among them.
    const uint32_t mask = static_cast<uint32_t>(static_cast<int32_t>(bits) >> 31) | 0x80000000u;
    return bits ^ mask;
}

bool CRender::FragmentComp::operator()(SFragmentId a, SFragmentId b) const
{
    const SFragmentObject& fa = m_list->m_fragmentLists[a.ListIndex()].m_fragments[a.FragmentIndex()];
    const SFragmentObject& fb = m_list->m_fragmentLists[b.ListIndex()].m_fragments[b.FragmentIndex()];
    const uint64_t keyA = uint64_t(fa.m_sortKey2) << 32 | fa.m_sortKey;
    const uint64_t keyB = uint64_t(fb.m_sortKey2) << 32 | fb.m_sortKey;
    return keyA < keyB;
}

namespace
{
// Gives every fragment of the group its key with setKey, then heap-sorts the
// group by the keys; an empty group is left alone.
template <class SetKey>
void KeyAndSort(TDynArray<SFragmentId>& ids, CRenderList& list, SetKey setKey)
{
    if (ids.Empty())
        return;
    for (SFragmentId id : ids)
        setKey(FragmentOf(list, id));
    HeapSort(ids.Data(), ids.Data() + ids.Count(), CRender::FragmentComp{&list});
}
} // namespace

void CRender::SortByDistance(ESortGroup g, const Vec4& axis)
{
    KeyAndSort(m_sortLists[g], GetReadList(),
               [&](SFragmentObject& fragment)
               {
                   fragment.m_sortKey2 = 0;
                   fragment.m_sortKey = SortableDistanceKey(AxisDistance(fragment, axis));
               });
}

void CRender::SortByDistanceAndMaterial(ESortGroup g, const Vec4& axis)
{
    KeyAndSort(m_sortLists[g], GetReadList(),
               [&](SFragmentObject& fragment)
               {
                   // The top ten bits of the distance key: a coarse, roughly
                   // logarithmic bucket; within it the material decides.
                   const uint32_t bucket = (SortableDistanceKey(AxisDistance(fragment, axis)) >> 6) & 0x03FF0000u;
                   fragment.m_sortKey2 = bucket | fragment.m_instanceGeometry;
                   fragment.m_sortKey = uint32_t(fragment.m_constantBuffer) << 16 | fragment.m_shader;
               });
}

void CRender::SortByMaterial(ESortGroup g)
{
    KeyAndSort(m_sortLists[g], GetReadList(),
               [](SFragmentObject& fragment)
               {
                   fragment.m_sortKey2 = uint32_t(fragment.m_instanceGeometry) << 16 | fragment.m_constantBuffer;
                   fragment.m_sortKey = uint32_t(fragment.m_shader) << 16 | fragment.m_geometry;
               });
}

void CRender::SortBySortId(ESortGroup g)
{
    TDynArray<SFragmentId>& ids = m_sortLists[g];
    if (ids.Empty())
        return;
    HeapSort(ids.Data(), ids.Data() + ids.Count(), FragmentComp{&GetReadList()});
}

void CRender::SortByBaseVertexIndex(ESortGroup g, unsigned first, unsigned n)
{
    TDynArray<SFragmentId>& ids = m_sortLists[g];
    if (first >= ids.Count())
        return;
    n = n < ids.Count() - first ? n : ids.Count() - first;
    HeapSort(ids.Data() + first, ids.Data() + first + n, SBaseVertexLess{&GetReadList()});
}

void CRender::PrepareFragments()
{
    ClearFlareFragments();
    CreateFlareFragments();
    TickPendingRes();
    TickCullingAndSteaming();
    UpdateAnimatedTextureRemap();
    PrepareLightFragments();
    PrepareLensFlares();
    PrepareRainBoxes();
    if (VSort.GetInt() == 0)
        return;

    const Vec4 mirrorNearToFar = Negated(ViewAxis(m_frameState, ERV_Mirror));
    const Vec4 cameraFarToNear = ViewAxis(m_frameState, ERV_Camera);
    const Vec4 cameraNearToFar = Negated(cameraFarToNear);
    for (ESortGroup g : {SG_Mirror1, SG_Mirror2})
        SortByDistanceAndMaterial(g, mirrorNearToFar);
    for (ESortGroup g : {SG_Mirror3, SG_Mirror4})
        SortByMaterial(g);
    for (ESortGroup g : {SG_GBufferWeapon1, SG_GBufferWeapon2, SG_GBuffer1, SG_GBuffer2, SG_GBuffer3})
        SortByDistanceAndMaterial(g, cameraNearToFar);
    for (ESortGroup g : {SG_GBufferWeaponDecals, SG_ComposeWeaponDecals})
        SortByMaterial(g);
    for (ESortGroup g :
         {SG_Translucent1, SG_WeaponTranslucent1, SG_WeaponTranslucent2, SG_Translucent2, SG_Translucent3, SG_Outlines})
        SortByDistance(g, cameraFarToNear);
    for (ESortGroup g : {SG_ComposeMaterial, SG_GBufferMaterial1, SG_GBufferMaterial2})
        SortByMaterial(g);
    for (ESortGroup g : {SG_GBufferDecals, SG_ComposeDecalsSorted1, SG_ComposeDecalsSorted2})
        SortBySortId(g);
}

void CRender::ShadowMapFragmentCulling(const Matrix* cascades)
{
    Frustum frustums[3];
    for (int c = 0; c < 3; ++c)
        frustums[c].SetFromMatrixDXClip(cascades[c]);
    // The least projected size of a far-cascade caster, in the projection's
    // units: the setting is in shadow-map texels.
    const unsigned halfWidth = m_renderTargets[RT_ShadowMap].GetWidth() / 2;
    const float size = halfWidth != 0 ? VShadowsCasterCullSize.GetFloat() / static_cast<float>(halfWidth) : 0.0f;
    const float threshold = size * size;

    CRenderList& list = GetReadList();
    for (SFragmentId id : m_sortLists[SG_ShadowCasters])
    {
        SFragmentObject& fragment = FragmentOf(list, id);
        fragment.m_cullMask = 0;
        const SIMDBox box(fragment.m_bounds);
        for (int c = 0; c < 3; ++c)
        {
            const int side = frustums[c].Cull(box);
            if (side == 0)
                continue;
            bool keep = c < 2;
            if (!keep)
            {
                const Vec4 rect = fragment.m_bounds.ToScreenBoundingRectOrthoNoClip(cascades[c]);
                keep = (rect.z - rect.x) * (rect.w - rect.y) > threshold;
            }
            if (keep)
                fragment.m_cullMask |= 1u << c;
            // Wholly inside: the later, larger cascades need not draw it.
            if (side == 2)
                break;
        }
    }
}

void CRender::PatchForWeaponInBack(ESortGroup g)
{
    CRenderList& list = GetReadList();
    for (SFragmentId id : m_sortLists[g])
    {
        uint8_t& state = FragmentOf(list, id).m_depthStencilState;
        if (state == 18)
            state = 17;
        else if (state == 14)
            state = 10;
        else if (state == 13)
            state = 9;
    }
}
