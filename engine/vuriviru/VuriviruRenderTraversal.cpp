// The render traversal: a tree's visible nodes into triangle records, in
// drawing order, with the glyphs of its text nodes printed into the shared
// text texture and a new bucket after every node that shows a window.

#include "core/math/Matrix.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/render/SortGroups.h"
#include "engine/visibility/FontRender.h"
#include "engine/vuriviru/VuriviruObject.h"
#include "engine/vuriviru/VuriviruRender.h"

CVuriviruTrisBuffer CVuriviruObject::m_trisBuffer;

namespace
{
CTextureRes* TextureOf(const CVuriviruObject::CTexture* slot) { return slot ? slot->m_res : nullptr; }

// Asks for the lines of a node the traversal reads first, ahead of its
// visit: the nodes lie apart in memory.
void PrefetchForDrawing(const CVuriviruObject* node)
{
    __builtin_prefetch(&node->timeline_start);
    __builtin_prefetch(&node->m_delta);
    __builtin_prefetch(&node->m_absolute.m_enabled);
    __builtin_prefetch(&node->m_absolute.m_alpha);
    __builtin_prefetch(&node->m_absolute.m_points);
}
} // namespace

void CVuriviruObject::Render(float alpha)
{
    GVuriviruRender.Draw(this, SG_HUD3, Matrix::Identity(), alpha, nullptr, nullptr, false, nullptr, nullptr, nullptr,
                         0);
}

unsigned CVuriviruObject::Render(TDynArray<unsigned>& counts, TWindowList& windows)
{
    counts.Clear();
    counts.PushBack(0);
    unsigned bucket = 0;
    RenderInternal(bucket, counts, windows, sprite_outline_enabled);
    return bucket + 1;
}

void CVuriviruObject::RenderInternal(unsigned& bucket, TDynArray<unsigned>& counts, TWindowList& windows, bool outline)
{
    if (!IsVisible())
        return;
    CAbsoluteInfo& state = m_absolute;
    const uint32_t points = state.m_points.Count();
    if (sprite_render && state.m_sprite.m_res && points >= 3)
    {
        // The text test first: the texture test looks the text texture up.
        const bool textNode = !state.m_text.IsEmpty() && state.m_sprite.ShowsDynamicTexture();
        const uint32_t alphaByte = static_cast<uint32_t>(state.m_alpha * 255.0f) << 24;
        const CTexture* baseMask = m_rootInfo ? m_rootInfo->m_baseMask : nullptr;
        CTextureRes* const mask = state.m_mask.m_name.IsEmpty() && baseMask ? TextureOf(baseMask) : state.m_mask.m_res;
        const uint32_t color = textNode ? (alphaByte | 0xFFFFFFu) : (alphaByte | (state.m_color & 0xFFFFFFu));
        const float alphaRef = state.m_alphaTest ? state.m_alphaTestRef : -1.0f;
        uint32_t textGroup = 0;
        if (textNode)
        {
            CRenderList& list = GRender.GetCurrentRenderList();
            list.CreateVuriviruTextFragmentGroup(textGroup);
            const float height = GFontRender.GetFontHeight(state.m_textFontResource);
            const Vec2 position(0.0f, state.m_textSpecial ? -0.2f * height : 0.0f);
            const unsigned flags = state.m_textBorder ? 3u : (outline ? 5u : 1u);
            const unsigned printed = GFontRender.PrintMultiLine(
                position, state.m_color | 0xFF000000u, state.m_textPrepared.c_str(), state.m_textFontResource,
                static_cast<CFontRender::EFontFlags>(flags), static_cast<CFontRender::ETextAlign>(state.m_textAlign),
                SG_VuriviruText, state.m_textFontScale, 0.0f, state.m_textColors, state.m_textLinesGap,
                static_cast<CFontRender::ETextSmallBr>(state.m_textPlacement));
            CVuriviruTextFragmentGroup& group = list.m_vuriviruTextGroups[textGroup - 1];
            group.m_first = list.m_vuriviruTextFragmentCount;
            group.m_count = printed;
            group.m_rectX0 = state.m_sprite.m_uvLeftTop.x;
            group.m_rectY0 = state.m_sprite.m_uvLeftTop.y;
            group.m_rectX1 = state.m_sprite.m_uvRightBottom.x;
            group.m_rectY1 = state.m_sprite.m_uvRightBottom.y;
            list.m_vuriviruTextFragmentCount += printed;
        }

        // The node's triangles take one run of records: fan, back copies,
        // walls. Room is made once and the shared values are read once.
        const bool deep = state.m_depth != 0.0f;
        const uint32_t fan = points - 2;
        const uint32_t walls = deep && state.m_depthBorder ? 2 * (fan + 2) : 0;
        const uint32_t total = (deep ? 2 * fan : fan) + walls;
        unsigned& count = counts[bucket];
        m_trisBuffer.At(bucket, count + total - 1);
        CRenderTris* out = &m_trisBuffer.At(bucket, count);
        count += total;
        CTextureRes* const main = state.m_sprite.m_res;
        CTextureRes* const refraction = state.m_refraction.m_res;
        CTextureRes* const normal = state.m_normal.m_res;
        const float intensity = state.m_intensity;
        const float specularIntensity = state.m_specularIntensity;
        const float specularPower = state.m_specularPower;
        const float rotation = state.m_rotation;
        const int32_t videoId = state.m_videoId;
        const CVuriviruPoint* const p = state.m_points.Data();
        // One triangle of the node's corners a, b, c at those depths.
        const auto emit = [&](uint32_t a, uint32_t b, uint32_t c, float za, float zb, float zc)
        {
            CRenderTris& tri = *out++;
            tri.m_mainTexture = main;
            tri.m_maskTexture = mask;
            tri.m_refractionTexture = refraction;
            tri.m_normalTexture = normal;
            tri.m_corners[0] = p[a];
            tri.m_corners[1] = p[b];
            tri.m_corners[2] = p[c];
            tri.m_z[0] = za;
            tri.m_z[1] = zb;
            tri.m_z[2] = zc;
            tri.m_color = color;
            tri.m_intensity = intensity;
            tri.m_specularIntensity = specularIntensity;
            tri.m_specularPower = specularPower;
            tri.m_rotation = rotation;
            tri.m_textGroup = textGroup;
            tri.m_videoId = videoId;
            tri.m_alphaRef = alphaRef;
        };
        const float front = state.m_depth * 0.5f;
        for (uint32_t k = 2; k < points; ++k)
        {
            if (!deep)
                emit(0, k - 1, k, 0.0f, 0.0f, 0.0f);
            else
            {
                emit(0, k - 1, k, front, front, front);
                emit(0, k - 1, k, -front, -front, -front);
            }
        }
        if (walls != 0)
        {
            // Walls over the fan's outline, (F.a, B.a, B.b) and (F.a, F.b,
            // B.b): every fan triangle's second to third corner, then the
            // first fan triangle's first to second, then the last one's
            // third to first.
            const auto wall = [&](uint32_t a, uint32_t b)
            {
                emit(a, a, b, front, -front, -front);
                emit(a, b, b, front, front, -front);
            };
            for (uint32_t k = 2; k < points; ++k)
                wall(k - 1, k);
            wall(0, 1);
            wall(points - 1, 0);
        }
    }
    if (state.m_external)
        state.m_external->RenderInternal(bucket, counts, windows, outline);
    if (m_window)
    {
        windows.PushBack(m_window);
        ++bucket;
        while (counts.Count() <= bucket)
            counts.PushBack(0);
        counts[bucket] = 0;
    }
    if (m_childOrder.Count() == 1)
    {
        if (CVuriviruObject* child = GetChild(m_childOrder[0]))
            child->RenderInternal(bucket, counts, windows, outline);
    }
    else
    {
        // The children are kept by number; while the draw order is the
        // order of the numbers (children attached at the end), the i-th
        // entry is the i-th child and no search is needed.
        const bool inOrder = m_children.Count() == m_childOrder.Count();
        for (uint32_t i = m_childOrder.Count(); i-- > 0;)
        {
            const auto* entry = inOrder ? m_children.begin() + i : nullptr;
            CVuriviruObject* child =
                entry && entry->first == m_childOrder[i] ? entry->second.Get() : GetChild(m_childOrder[i]);
            if (i > 1 && inOrder)
                PrefetchForDrawing(m_children.begin()[i - 2].second.Get());
            if (child)
                child->RenderInternal(bucket, counts, windows, outline);
        }
    }
}

void CVuriviruObject::Reset(bool full)
{
    m_delta = 0.0f;
    m_loopCount = 0;
    m_rootInfo = nullptr;
    m_paused = false;
    if (full)
        m_absolute.Destroy();
    else
    {
        if (external_vuriviru_random_pool > 1)
        {
            if (m_absolute.m_external)
                m_absolute.m_external->Destroy();
            m_absolute.m_external = CVuriviruObjectPtr();
            m_absolute.m_externalName = StringEmpty;
        }
        else if (m_absolute.m_external)
            m_absolute.m_external->Reset(false);
        m_absolute.m_lastRandomChild = -1;
        m_absolute.m_lastLoopCount = -1;
        m_absolute.m_enabled = true;
    }
    for (auto& child : m_children)
        child.second->Reset(full);
}
