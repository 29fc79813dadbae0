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
#include "engine/vuriviru/VuriviruWalk.h"

// Turns a tree into triangle records and prints its text. Render with counts starts at bucket 0,
// and RenderInternal hands Walk a sink that writes into the current bucket of m_trisBuffer and
// opens another at each window. The buffer is one static store for all trees, so its records must
// be used before the next such Render. PrintText prints one node's text as a numbered fragment
// group, and Reset puts a tree back to its start.
CVuriviruTrisBuffer CVuriviruObject::m_trisBuffer;

namespace
{
// The walk's end that keeps a triangle record of each triangle, in the
// buckets of m_trisBuffer.
class CRecordSink
{
public:
    // The bucket, counts and windows stay the caller's, and counts must already hold an entry for
    // the bucket.
    CRecordSink(unsigned& bucket, TDynArray<unsigned>& counts, CVuriviruObject::TWindowList& windows)
        : m_bucket(bucket)
        , m_counts(counts)
        , m_windows(windows)
    {
    }

    // The node's triangles take one run of records: room is made once.
    void Node(const SVuriviruNodeDraw& node, unsigned triangles)
    {
        unsigned& count = m_counts[m_bucket];
        // The last index is asked for first, so any growth comes before m_out is taken and the
        // pointer holds for the whole run. With 5 records there and 3 triangles to come, index 7
        // is reached, m_out points at 5 and the count becomes 8.
        CVuriviruObject::m_trisBuffer.At(m_bucket, count + triangles - 1);
        m_out = &CVuriviruObject::m_trisBuffer.At(m_bucket, count);
        count += triangles;
        // Only the address is kept, so the draw data must live until the node's last Triangle
        // call.
        m_node = &node;
    }
    void Triangle(uint32_t a, uint32_t b, uint32_t c, float za, float zb, float zc)
    {
        const SVuriviruNodeDraw& node = *m_node;
        // Takes the next record of the run, so Node comes first and must announce every triangle.
        CRenderTris& tri = *m_out++;
        tri.m_mainTexture = node.m_main;
        tri.m_maskTexture = node.m_mask;
        tri.m_refractionTexture = node.m_refraction;
        tri.m_normalTexture = node.m_normal;
        tri.m_corners[0] = node.m_points[a];
        tri.m_corners[1] = node.m_points[b];
        tri.m_corners[2] = node.m_points[c];
        tri.m_z[0] = za;
        tri.m_z[1] = zb;
        tri.m_z[2] = zc;
        tri.m_color = node.m_color;
        tri.m_intensity = node.m_intensity;
        tri.m_specularIntensity = node.m_specularIntensity;
        tri.m_specularPower = node.m_specularPower;
        tri.m_rotation = node.m_rotation;
        tri.m_textGroup = node.m_textGroup;
        tri.m_videoId = node.m_videoId;
        tri.m_alphaRef = node.m_alphaRef;
    }
    // Closes the bucket: from bucket 0, 2 windows give 3 buckets, the last with count 0 if no
    // triangle follows.
    void Window(const IVuriviruWindowPtr& window)
    {
        m_windows.PushBack(window);
        ++m_bucket;
        while (m_counts.Count() <= m_bucket)
            m_counts.PushBack(0);
        m_counts[m_bucket] = 0;
    }

private:
    unsigned& m_bucket;
    TDynArray<unsigned>& m_counts;
    CVuriviruObject::TWindowList& m_windows;
    const SVuriviruNodeDraw* m_node = nullptr;
    CRenderTris* m_out = nullptr;
};
} // namespace

void CVuriviruObject::Render(float alpha)
{
    GVuriviruRender.Draw(this, SG_HUD3, Matrix::Identity(), alpha, nullptr, nullptr, false, nullptr, nullptr, nullptr,
                         0);
}

unsigned CVuriviruObject::Render(TDynArray<unsigned>& counts, TWindowList& windows)
{
    counts.Clear();
    // Bucket 0 needs its entry before the walk, as Node reads the count at once.
    counts.PushBack(0);
    unsigned bucket = 0;
    RenderInternal(bucket, counts, windows, sprite_outline_enabled);
    return bucket + 1;
}

void CVuriviruObject::RenderInternal(unsigned& bucket, TDynArray<unsigned>& counts, TWindowList& windows, bool outline)
{
    CRecordSink sink(bucket, counts, windows);
    Walk(sink, outline);
}

uint32_t CVuriviruObject::PrintText(bool outline)
{
    const CAbsoluteInfo& state = m_absolute;
    CRenderList& list = GRender.GetCurrentRenderList();
    uint32_t textGroup = 0;
    list.CreateVuriviruTextFragmentGroup(textGroup);
    const float height = GFontRender.GetFontHeight(state.m_textFontResource);
    const Vec2 position(0.0f, state.m_textSpecial ? -0.2f * height : 0.0f);
    // A border wins over the outline: 3 with a border, else 5 with the outline, else 1.
    const unsigned flags = state.m_textBorder ? 3u : (outline ? 5u : 1u);
    const unsigned printed = GFontRender.PrintMultiLine(
        position, state.m_color | 0xFF000000u, state.m_textPrepared.c_str(), state.m_textFontResource,
        static_cast<CFontRender::EFontFlags>(flags), static_cast<CFontRender::ETextAlign>(state.m_textAlign),
        SG_VuriviruText, state.m_textFontScale, 0.0f, state.m_textColors, state.m_textLinesGap,
        static_cast<CFontRender::ETextSmallBr>(state.m_textPlacement));
    // Group numbers count from 1, hence the index less one. The total is read before this text is
    // added: with 40 fragments there and 12 printed, m_first is 40, m_count 12 and the new total
    // 52.
    CVuriviruTextFragmentGroup& group = list.m_vuriviruTextGroups[textGroup - 1];
    group.m_first = list.m_vuriviruTextFragmentCount;
    group.m_count = printed;
    group.m_rectX0 = state.m_sprite.m_uvLeftTop.x;
    group.m_rectY0 = state.m_sprite.m_uvLeftTop.y;
    group.m_rectX1 = state.m_sprite.m_uvRightBottom.x;
    group.m_rectY1 = state.m_sprite.m_uvRightBottom.y;
    list.m_vuriviruTextFragmentCount += printed;
    return textGroup;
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
        // With a pool of several external trees the present one is destroyed and its name emptied;
        // otherwise it stays and is reset softly.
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
