#pragma once
// The render traversal's walk, shared by its two ends: the triangle records
// of CVuriviruObject::RenderInternal and the vertices Draw writes straight
// into an atlas batch. The walk decides what is drawn and in which order
// (visibility, a node's fan, its back copies and walls, text, external
// tree, window, children from the last of the draw order to the first); the
// sink decides what a triangle becomes.
//
// A sink has Node(const SVuriviruNodeDraw&, unsigned triangles), called
// before a node's triangles, Triangle(a, b, c, za, zb, zc) with the
// node's corner indices and depths, and Window(window) for a node that shows
// one (a new bucket begins after it).

#include "engine/vuriviru/VuriviruObject.h"
#include "engine/vuriviru/VuriviruRender.h"

namespace VuriviruWalk
{
// Calls emit(a, b, c, za, zb, zc) for every triangle of a node of that many
// points: its fan, each fan triangle twice at +/- half the depth when it has
// depth, then the walls over the outline when it also has a border.
template <class FEmit>
[[gnu::always_inline]] inline void ForEachTriangle(uint32_t points, float depth, bool border, FEmit&& emit)
{
    const bool deep = depth != 0.0f;
    const float front = depth * 0.5f;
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
    if (deep && border)
    {
        // Walls over the fan's outline, (F.a, B.a, B.b) and (F.a, F.b, B.b):
        // every fan triangle's second to third corner, then the first fan
        // triangle's first to second, then the last one's third to first.
        const auto wall = [&](uint32_t a, uint32_t b) __attribute__((always_inline))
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

// The number of triangles ForEachTriangle gives.
inline uint32_t TriangleCount(uint32_t points, float depth, bool border)
{
    const uint32_t fan = points - 2;
    if (depth == 0.0f)
        return fan;
    return 2 * fan + (border ? 2 * (fan + 2) : 0);
}
} // namespace VuriviruWalk

inline void CVuriviruObject::PrefetchForDrawing(const CVuriviruObject* node)
{
    // The lines of the settings, the timeline and the record the walk
    // reads, each of them kept together.
    const CAbsoluteInfo& state = node->m_absolute;
    __builtin_prefetch(&node->visible);
    __builtin_prefetch(&node->timeline_visible_before_start);
    __builtin_prefetch(&node->m_delta);
    __builtin_prefetch(&state.m_enabled);
    __builtin_prefetch(&state.m_sprite);
    __builtin_prefetch(&state.m_mask.m_res);
    __builtin_prefetch(&state.m_refraction.m_res);
    __builtin_prefetch(&state.m_normal.m_res);
}

// How many children ahead the walk asks for a node's lines.
constexpr uint32_t PrefetchAhead = 4;

template <class TSink>
void CVuriviruObject::Walk(TSink& sink, bool outline)
{
    if (!IsVisible())
        return;
    const CAbsoluteInfo& state = m_absolute;
    const uint32_t points = state.m_points.Count();
    if (sprite_render && state.m_sprite.m_res && points >= 3)
    {
        SVuriviruNodeDraw node;
        // The text test first: the texture test looks the text texture up.
        const bool textNode = !state.m_text.IsEmpty() && state.m_sprite.ShowsDynamicTexture();
        const uint32_t alphaByte = static_cast<uint32_t>(state.m_alpha * 255.0f) << 24;
        const CTexture* baseMask = m_rootInfo ? m_rootInfo->m_baseMask : nullptr;
        node.m_mask = state.m_mask.m_name.IsEmpty() && baseMask ? baseMask->m_res : state.m_mask.m_res;
        node.m_color = textNode ? (alphaByte | 0xFFFFFFu) : (alphaByte | (state.m_color & 0xFFFFFFu));
        node.m_alphaRef = state.m_alphaTest ? state.m_alphaTestRef : -1.0f;
        node.m_textGroup = textNode ? PrintText(outline) : 0;
        node.m_main = state.m_sprite.m_res;
        node.m_refraction = state.m_refraction.m_res;
        node.m_normal = state.m_normal.m_res;
        node.m_intensity = state.m_intensity;
        node.m_specularIntensity = state.m_specularIntensity;
        node.m_specularPower = state.m_specularPower;
        node.m_rotation = state.m_rotation;
        node.m_videoId = state.m_videoId;
        node.m_points = state.m_points.Data();
        sink.Node(node, VuriviruWalk::TriangleCount(points, state.m_depth, state.m_depthBorder));
        VuriviruWalk::ForEachTriangle(
            points, state.m_depth, state.m_depthBorder,
            [&](uint32_t a, uint32_t b, uint32_t c, float za, float zb, float zc)
                __attribute__((always_inline)) { sink.Triangle(a, b, c, za, zb, zc); });
    }
    if (state.m_external)
        state.m_external->Walk(sink, outline);
    if (m_window)
        sink.Window(m_window);
    if (m_childOrder.Count() == 1)
    {
        if (CVuriviruObject* child = GetChild(m_childOrder[0]))
            child->Walk(sink, outline);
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
            if (i >= PrefetchAhead && inOrder)
                PrefetchForDrawing(m_children.begin()[i - PrefetchAhead].second.Get());
            if (child)
                child->Walk(sink, outline);
        }
    }
}
