// The simple tree's layout and frame over 1,000 items (a ternary tree, the
// first half open, every item with children among them, so all 1,000 rows
// show) against a plain loop over the same items in std::vectors:
// a depth-first walk building the rows, then the same highlight, strokes,
// boxes and captions queued row by row. The pair is checked to add the same
// fragments, then run interleaved (bench/support/PeerPair.h).

#include "bench/engine/ui/UIBenchFrame.h"
#include "engine/render/Render.h"
#include "engine/render/SortGroups.h"
#include "engine/ui/UIControlSimpleTree.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"
#include "game/GlobalNames.h"
#include "tests/support/TestFont.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
// The constructor adds the same items to the real tree and to a vector of nodes linked by index.
// Subject lays out and renders the control; Peer first flattens its nodes into m_rows with Expand,
// then walks those rows from top to bottom and works out each one's position from its depth. The
// connecting strokes depend on that order, because m_below carries the end of the stroke at each
// depth from one row to the next. Colours and font measures are copied from the control once, in
// the constructor.
constexpr unsigned StreamVertices = 0x100000;
constexpr ESortGroup Group = SG_HUD3;
constexpr int Items = 1000;

using UIBenchFrame::NewFrame;

Vec2 View(const Vec2& p) { return CUIForms::GlobalToViewportPosition(p, true); }

struct SSimpleTreeBench
{
    struct SNode
    {
        std::string caption;
        // Indexes rather than pointers, because m_nodes reallocates while the tree is being built.
        std::vector<int> children;
        int depth = 0;
        bool open = false;
        bool lastChild = false;
    };

    SSimpleTreeBench()
    {
        static const bool started = (GLineRender.Init(StreamVertices), true);
        (void)started;
        GRender.m_outputWidth = 1280;
        GRender.m_outputHeight = 720;
        GUIFormsManager.Init();
        m_tree = Ptr<CUIControlSimpleTree>(new CUIControlSimpleTree());
        for (int i = 0; i < Items; ++i)
        {
            SNode node;
            node.caption = "item " + std::to_string(i);
            node.open = i < Items / 2; // every item with children among them: all rows show
            // Items 1 to 3 hang under 0, and 4 to 6 under 1. The root needs its own case: (0 - 1)
            // / 3 truncates to 0, which would make it its own parent. A parent's index is lower
            // than its child's, so its id and node already exist.
            const int parent = i == 0 ? -1 : (i - 1) / 3;
            const int32_t id = m_tree->AddItem(String(node.caption.c_str()), parent < 0 ? -1 : m_ids[parent]);
            m_tree->m_items[id].m_open = node.open;
            m_ids.push_back(id);
            if (parent >= 0)
            {
                node.depth = m_nodes[parent].depth + 1;
                m_nodes[parent].children.push_back(i);
            }
            m_nodes.push_back(node);
        }
        m_selected = 4;
        m_tree->SetValue(m_ids[m_selected]);
        m_font = m_tree->GetSkinFont();
        m_charWidth = GFontRender.GetFontMaxWidth(m_font);
        m_fontHeight = GFontRender.GetFontHeight(m_font);
        m_line = m_tree->MakeColor(m_tree->GetSkinColor(GUIWindowColorPrimary));
        // Keeps the colour's low 24 bits and sets the top byte to 0x80: 0xFF402010 would become
        // 0x80402010.
        m_highlight = (m_tree->GetSkinColor(GUIWindowColorCursor) & 0x00FFFFFFu) | 0x80000000u;
    }
    ~SSimpleTreeBench()
    {
        m_tree->Destroy();
        GUIFormsManager.Shutdown();
    }

    void Subject()
    {
        m_tree->SetNewVersion();
        // Layout comes first because Render is given the preferred size.
        m_tree->PrecalculateSize();
        NewFrame();
        m_tree->Render(m_at, m_tree->m_preferredSize, nullptr);
    }

    // Appends the item and its open descendants to m_rows, parents before children, and raises
    // widest to the longest row in characters: the caption, two per level, and two for the box.
    // Item 999 at depth 6 needs 8 + 12 + 2 = 22.
    void Expand(int i, int& widest)
    {
        SNode& node = m_nodes[static_cast<size_t>(i)];
        node.lastChild = false;
        widest = std::max(widest, static_cast<int>(node.caption.size()) + 2 * node.depth + 2);
        m_rows.push_back(i);
        if (!node.open || node.children.empty())
            return;
        for (int child : node.children)
            Expand(child, widest);
        // Marked after the loop, since each child's own Expand call clears its flag on entry.
        m_nodes[static_cast<size_t>(node.children.back())].lastChild = true;
    }

    void Line(const Vec2& a, const Vec2& b) { GLineRender.DrawLine(m_line, View(m_at + a), View(m_at + b), Group); }

    void Peer()
    {
        int widest = 0;
        m_rows.clear();
        Expand(0, widest);
        // The root has no parent to mark it, and Expand has just cleared its flag.
        m_nodes[0].lastChild = true;
        m_size = Vec2(m_charWidth * static_cast<float>(widest) + 12.0f,
                      static_cast<float>(m_rows.size()) * (6.0f + m_fontHeight) + 12.0f);
        NewFrame();
        // Centres the 10-pixel box on the text line; a font height of 20 gives 5.
        const float boxOffset = (m_fontHeight - 10.0f) * 0.5f;
        float rowY = 3.0f + 6.0f;
        m_below.clear();
        for (int i : m_rows)
        {
            const SNode& node = m_nodes[static_cast<size_t>(i)];
            const float d = static_cast<float>(node.depth);
            // Each level indents by two characters, and the caption starts two characters right of
            // the box. At depth 2 with 10-pixel characters the box is at 46 and the text at 66.
            const float indentX = 6.0f + 2.0f * d * m_charWidth, textX = 6.0f + (2.0f * d + 2.0f) * m_charWidth;
            const float cx = indentX + 5.0f, y0 = rowY + boxOffset;
            if (i == m_selected)
                GLineRender.DrawQuad2D(
                    m_highlight, View(m_at + Vec2(textX - 3.0f, rowY - 3.0f)),
                    View(m_at + Vec2(textX + static_cast<float>(node.caption.size()) * m_charWidth + 3.0f,
                                     rowY + m_fontHeight + 3.0f)),
                    Group);
            // An entry at this depth means a sibling came earlier, so the stroke runs down from
            // where that one ended. A first child finds none and starts just above its own row.
            const bool joined = static_cast<size_t>(node.depth) < m_below.size();
            Line(Vec2(cx, joined ? m_below[static_cast<size_t>(node.depth)] : rowY - 3.0f), Vec2(cx, y0));
            // A leaf passes on the top of its text; an item with children passes on the bottom of
            // its box instead.
            float continuation = rowY;
            if (!node.children.empty())
            {
                GLineRender.DrawRect2D(m_line, View(m_at + Vec2(indentX, y0)),
                                       View(m_at + Vec2(indentX + 10.0f, y0 + 10.0f)), Group);
                Line(Vec2(indentX + 2.0f, y0 + 5.0f), Vec2(indentX + 9.0f, y0 + 5.0f));
                if (!node.open)
                    Line(Vec2(cx, y0 + 2.0f), Vec2(cx, y0 + 9.0f));
                continuation = y0 + 10.0f;
            }
            else if (node.lastChild)
            {
                // The last leaf among its siblings ends in an elbow: down to the middle, then
                // right toward the caption.
                Line(Vec2(cx, y0), Vec2(cx, y0 + 5.0f));
                Line(Vec2(cx, y0 + 5.0f), Vec2(indentX + 10.0f, y0 + 5.0f));
            }
            else
            {
                Line(Vec2(cx, y0), Vec2(cx, y0 + 10.0f));
            }
            // Cuts off deeper levels as well as making room for this one. When item 2 follows the
            // subtree of item 1, the entry for depth 2 goes, so item 7 is not joined to item 6,
            // which has another parent.
            m_below.resize(static_cast<size_t>(node.depth) + 1);
            m_below[static_cast<size_t>(node.depth)] = continuation;
            GFontRender.Print(View(m_at + Vec2(textX, rowY)), m_line, node.caption.c_str(), m_font,
                              CFontRender::FONT_FLAG_PIXEL_SNAP, Group, 1.0f, 0.0f, nullptr, 0);
            // The 6 pixels are the highlight's 3 above and 3 below the text, so neighbouring rows
            // touch without overlapping.
            rowY += m_fontHeight + 6.0f;
        }
    }

    CTestFont m_testFont{"generic", 20, 10};
    Ptr<CUIControlSimpleTree> m_tree;
    // Maps an index in m_nodes to the id the control gave that item.
    std::vector<int32_t> m_ids;
    std::vector<SNode> m_nodes;
    std::vector<int> m_rows;
    std::vector<float> m_below;
    int m_selected = 0;
    String m_font;
    float m_charWidth = 0.0f, m_fontHeight = 0.0f;
    unsigned m_line = 0, m_highlight = 0;
    Vec2 m_at{20.0f, 20.0f};
    Vec2 m_size;
};

void BM_SimpleTreeLayoutAndFrame(benchmark::State& state)
{
    SSimpleTreeBench bench;
    UIBenchFrame::RunSameFragments(state, bench, 5);
}
BENCHMARK(BM_SimpleTreeLayoutAndFrame);
} // namespace
