// The navigation debug renderers' library side with test renderers that
// record what they are asked to draw: link classification, the preparation
// order of lines and labels, when a graph is prepared again, the area
// renderer's switches and ownership, and the occluders walk.
#include "src/pathlib/NavigationRenderers.h"

#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/NavigationGraph.h"
#include "src/pathlib/NodeSet.h"
#include "src/pathlib/Occluder.h"
#include "src/pathlib/OccludersMap.h"
#include "src/pathlib/PathNode.h"
#include "src/pathlib/PathfindManager.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

using PathLib::CAreaDescription;
using PathLib::CAreaRenderer;
using PathLib::CGraphRenderer;
using PathLib::CNavigationGraph;
using PathLib::CNavmeshRenderer;
using PathLib::CNodeSet;
using PathLib::COccludersRenderer;
using PathLib::CPathLink;
using PathLib::CPathNode;

namespace
{

// Counts its draws; the prepared lists stay readable on the base.
class CRenderersTestGraph : public CGraphRenderer
{
public:
    // Both pointers are optional. When given, they must outlive the renderer, since the destructor
    // still writes through destroyed.
    CRenderersTestGraph(CAreaDescription* area, std::vector<std::string>* log = nullptr, bool* destroyed = nullptr)
        : CGraphRenderer(area)
        , m_log(log)
        , m_destroyed(destroyed)
    {
    }
    // Setting the flag here lets a test see that an owner holding the renderer through another
    // pointer really deleted it.
    ~CRenderersTestGraph() override
    {
        if (m_destroyed)
            *m_destroyed = true;
    }
    // Stands in for the drawing step. The base decides whether to call it, so m_draws also shows
    // when Render() stops early, as it does with no valid graph selected.
    void RenderGraph() override
    {
        ++m_draws;
        if (m_log)
            m_log->push_back("graph");
    }

    int m_draws = 0;
    std::vector<std::string>* m_log;
    bool* m_destroyed;
};

class CRenderersTestNavmesh : public CNavmeshRenderer
{
public:
    // Unlike in the graph renderer above, both pointers are used without a null check, so a caller
    // must pass both.
    CRenderersTestNavmesh(std::vector<std::string>* log, bool* destroyed)
        : CNavmeshRenderer(nullptr)
        , m_log(log)
        , m_destroyed(destroyed)
    {
    }
    ~CRenderersTestNavmesh() override { *m_destroyed = true; }
    void Render() override { m_log->push_back("navmesh"); }

    std::vector<std::string>* m_log;
    bool* m_destroyed;
};

// Records every polygon it is asked to draw.
class CRenderersTestOccluders : public COccludersRenderer
{
public:
    // One recorded call. The corners are copied into a std::vector, so the record does not depend
    // on the array passed in and can be compared with == against an expected list.
    struct SDrawn
    {
        std::vector<Vec2> corners;
        float minZ;
        float maxZ;
        bool persistant;
    };

    // The manager may be null; the walk then draws nothing, which the area renderer test relies
    // on.
    explicit CRenderersTestOccluders(PathLib::CPathfindManager* manager, std::vector<std::string>* log = nullptr,
                                     bool* destroyed = nullptr)
        : COccludersRenderer(manager)
        , m_log(log)
        , m_destroyed(destroyed)
    {
    }
    ~CRenderersTestOccluders() override
    {
        if (m_destroyed)
            *m_destroyed = true;
    }
    void RenderOccluder(const TDynArray<Vec2>& corners, float minZ, float maxZ, bool persistant) override
    {
        if (m_log)
            m_log->push_back("occluder");
        m_drawn.push_back(SDrawn{std::vector<Vec2>(corners.begin(), corners.end()), minZ, maxZ, persistant});
    }

    std::vector<SDrawn> m_drawn;
    std::vector<std::string>* m_log;
    bool* m_destroyed;
};

// An area with two graphs; graph 0 has three nodes on x with two links.
// The node sets are declared first so that they outlive the graphs that
// list them.
struct SRenderersArea
{
    CNodeSet sets[2];
    CAreaDescription area;

    SRenderersArea()
    {
        // One size per graph, so the array length must match the count passed below. Graph 1 gets
        // no nodes and serves as a second valid index.
        const float sizes[2] = {0.5f, 1.0f};
        area.InitializeNavigationGraphs(2, sizes);
        CNavigationGraph& g = Graph();
        // Room for eight nodes: three are made here and one test adds three more, so the total of
        // six stays within the reservation.
        g.ReserveNodes(8);
        g.ReserveLinks(8);
        for (int i = 0; i < 3; ++i)
            g.CreateNode(Vec3(float(i), 0.0f, 1.0f), 0);
        // One clear and one custom link, so the static part of the graph fills line lists 0 and 1
        // with one line each.
        g.ConnectNodes(Node(0), Node(1), PathLib::LF_CLEAR);
        g.ConnectNodes(Node(1), Node(2), PathLib::LF_CUSTOM);
    }

    CNavigationGraph& Graph() { return *area.GetGraph(0); }
    CPathNode* Node(uint32_t i) { return &Graph().GetStaticNode(i); }

    // A set node at position linked to static node `to`.
    CPathNode* AddSetNode(CNodeSet& set, const Vec3& position, uint32_t to, uint32_t linkFlags)
    {
        // The node comes first because the link made next needs its address as its starting end.
        CPathNode* node = set.DynamicAddNode(Graph(), position, 0);
        // The link's identifier has the set's identifier in the upper 16 bits and the link's index
        // in the lower ones. The count is read before the link is added: for a set identifier of
        // 1, the first two links get 0x10000 and 0x10001.
        CPathLink* link = new CPathLink((uint32_t(set.m_setId) << 16) | set.m_links.Count(),
                                        linkFlags | PathLib::LF_NODESET, node, Node(to));
        set.DynamicAddLink(Graph(), node, Node(to), link);
        return node;
    }
};

// Collects the label numbers in drawing order, so that one comparison checks their count, values
// and order.
std::vector<uint32_t> RenderersLabelNumbers(const CGraphRenderer& renderer)
{
    std::vector<uint32_t> numbers;
    for (const CGraphRenderer::SLabel& label : renderer.m_labels)
        numbers.push_back(label.m_number);
    return numbers;
}

// Passes one link between two free-standing nodes to ProcessLink() and looks at every line list,
// so a line that lands in a wrong or second list is noticed too. No area or graph is needed for
// this step.
TEST(NavigationRenderers, LinksGoToTheListOfTheirState)
{
    struct SCase
    {
        const char* name;
        uint32_t linkFlags;
        uint32_t nodeAFlags;
        uint32_t nodeBFlags;
        int list; // -1: not drawn
    };
    // The cases fix the order of precedence: removed (0x01) beats blocked (0x08), blocked beats
    // custom (0x40), and custom beats clear (0x04). For example, 0x48 is custom and blocked and
    // goes to list 2, while 0x05 is clear and removed and is not drawn. For nodes just the 0x08
    // bit counts: 0x17 has bit 0x01 set but not 0x08, so the link stays in list 0.
    const SCase cases[] = {
        {"clear", 0x04, 0, 0, 0},
        {"custom", 0x40, 0, 0, 1},
        {"custom wins over clear", 0x44, 0, 0, 1},
        {"fails its line test", 0x00, 0, 0, 2},
        {"blocked link", 0x0C, 0, 0, 2},
        {"blocked custom link", 0x48, 0, 0, 2},
        {"first node blocked", 0x04, 0x08, 0, 2},
        {"second node blocked", 0x44, 0, 0x08, 2},
        {"other node flags do not block", 0x04, 0x17, 0x17, 0},
        {"removed", 0x05, 0, 0, -1},
        {"removed blocked", 0x09, 0x08, 0, -1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPathNode a(0, Vec3(1.0f, 2.0f, 3.0f), c.nodeAFlags);
        CPathNode b(1, Vec3(-4.0f, 5.0f, -6.0f), c.nodeBFlags);
        CPathLink link(0, c.linkFlags, &a, &b);
        // A new renderer for each case, so the counts below come from this one link.
        CRenderersTestGraph renderer(nullptr);
        renderer.ProcessLink(&link);
        for (uint32_t i = 0; i < CGraphRenderer::LINE_LISTS; ++i)
        {
            if (int(i) != c.list)
            {
                EXPECT_EQ(renderer.m_lines[i].Count(), 0u) << "list " << i;
                continue;
            }
            // Fatal, because the next two lines index the list.
            ASSERT_EQ(renderer.m_lines[i].Count(), 2u);
            // Both ends are lifted by 0.5 on z whatever their sign: 3 becomes 3.5 and −6 becomes
            // −5.5.
            EXPECT_EQ(renderer.m_lines[i][0], Vec3(1.0f, 2.0f, 3.5f));
            EXPECT_EQ(renderer.m_lines[i][1], Vec3(-4.0f, 5.0f, -5.5f));
        }
    }
    // The colours are indexed by line list, so they must stay in step with the list numbers in the
    // table above.
    EXPECT_EQ(CGraphRenderer::COLOR_TYPE[0], 0xFF20EEB0u);
    EXPECT_EQ(CGraphRenderer::COLOR_TYPE[1], 0xFF0050EEu);
    EXPECT_EQ(CGraphRenderer::COLOR_TYPE[2], 0xFFFF0000u);
}

TEST(NavigationRenderers, PreparationTakesStaticElementsThenNodeSetsInIdentifierOrder)
{
    SRenderersArea fixture;
    // Both sets join the graph before they get nodes, since AddSetNode() reads the set's
    // identifier and adds to the graph as well.
    fixture.sets[0].DynamicAddition(fixture.Graph());
    fixture.sets[1].DynamicAddition(fixture.Graph());
    // The second set is filled first, so an order by time of insertion would differ from the
    // expected order by identifier.
    fixture.AddSetNode(fixture.sets[1], Vec3(9.0f, 9.0f, 0.0f), 2, PathLib::LF_CLEAR);
    // With neither the clear nor the custom flag, this link must end up in list 2.
    fixture.AddSetNode(fixture.sets[0], Vec3(7.0f, 7.0f, 0.0f), 0, 0);
    fixture.AddSetNode(fixture.sets[0], Vec3(8.0f, 8.0f, 0.0f), 1, PathLib::LF_CLEAR);

    CRenderersTestGraph renderer(&fixture.area);
    // Left-overs of an earlier preparation are dropped, in every list.
    renderer.m_lines[5].PushBack(Vec3(0.0f, 0.0f, 0.0f));
    renderer.m_labels.PushBack(CGraphRenderer::SLabel{Vec3(0.0f, 0.0f, 0.0f), 99});
    // Prepared twice on purpose: a preparation that appended to its lists would double every count
    // below.
    renderer.PrepereRender(&fixture.Graph());
    renderer.PrepereRender(&fixture.Graph());

    const uint32_t set1 = uint32_t(fixture.sets[0].m_setId) << 16;
    const uint32_t set2 = uint32_t(fixture.sets[1].m_setId) << 16;
    // Static nodes are labelled with their plain index, set nodes with the set's identifier
    // shifted left by 16 plus their index in the set. The left-over label 99 must be gone.
    EXPECT_EQ(RenderersLabelNumbers(renderer), (std::vector<uint32_t>{0, 1, 2, set1, set1 | 1, set2}));
    // Labels keep the node's own position; the 0.5 lift applies to lines.
    EXPECT_EQ(renderer.m_labels[3].m_position, Vec3(7.0f, 7.0f, 0.0f));

    // Clear: the static link 0–1, then set 1's link to node 1, then set 2's.
    const Vec3 up(0.0f, 0.0f, 0.5f);
    // The points are stored in pairs, two for each line, so six points mean three lines.
    const std::vector<Vec3> clear(renderer.m_lines[0].begin(), renderer.m_lines[0].end());
    EXPECT_EQ(clear, (std::vector<Vec3>{Vec3(0.0f, 0.0f, 1.5f), Vec3(1.0f, 0.0f, 1.5f), Vec3(8.0f, 8.0f, 0.0f) + up,
                                        Vec3(1.0f, 0.0f, 1.5f), Vec3(9.0f, 9.0f, 0.0f) + up, Vec3(2.0f, 0.0f, 1.5f)}));
    // Two points are one line each: the custom static link 1–2 here, and below it the set link
    // without flags.
    EXPECT_EQ(renderer.m_lines[1].Count(), 2u);
    EXPECT_EQ(renderer.m_lines[2].Count(), 2u);
    // This range includes list 5, where a stray point was put before the preparation.
    for (uint32_t i = 3; i < CGraphRenderer::LINE_LISTS; ++i)
        EXPECT_EQ(renderer.m_lines[i].Count(), 0u) << "list " << i;

    fixture.Graph().RemoveNodeSet(&fixture.sets[0]);
    fixture.Graph().RemoveNodeSet(&fixture.sets[1]);
}

// Follows the stored serial and change counter through a series of draws. The number of labels
// tells whether the graph was prepared, as a new node appears there only after a preparation.
TEST(NavigationRenderers, GraphIsPreparedAgainOnlyWhenSelectedOrChanged)
{
    SRenderersArea fixture;
    CNavigationGraph& graph = fixture.Graph();
    CRenderersTestGraph renderer(&fixture.area);
    // This index stands for "no graph selected" and lies past any real count.
    EXPECT_EQ(renderer.m_graphIndex, 0xFFFFFFFFu);

    // No graph selected, or one past the count: nothing drawn or prepared.
    renderer.Render();
    // The area has graphs 0 and 1, so 2 is the first index out of range.
    renderer.SetGraphToRender(2);
    renderer.Render();
    EXPECT_EQ(renderer.m_draws, 0);
    EXPECT_TRUE(renderer.m_labels.Empty());

    renderer.SetGraphToRender(0);
    renderer.Render();
    EXPECT_EQ(renderer.m_draws, 1);
    EXPECT_EQ(renderer.m_labels.Count(), 3u);
    // A preparation stores both values; the next draw compares them with the graph's to decide
    // whether the lists are still current.
    EXPECT_EQ(renderer.m_lastVersion, graph.GetSerial());
    EXPECT_EQ(renderer.m_lastChange, graph.m_changeCounter);

    // A node added without counting a change is not seen: no preparation.
    graph.CreateNode(Vec3(5.0f, 0.0f, 0.0f), 0);
    renderer.Render();
    // The draw itself still happens, with the old three labels: skipping the preparation does not
    // skip the drawing.
    EXPECT_EQ(renderer.m_draws, 2);
    EXPECT_EQ(renderer.m_labels.Count(), 3u);

    // Selecting the same graph again prepares it although nothing counted.
    renderer.SetGraphToRender(0);
    renderer.Render();
    EXPECT_EQ(renderer.m_labels.Count(), 4u);

    struct SCase
    {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*move)(CNavigationGraph&);
    };
    // Either value alone must trigger a preparation, so each is moved without touching the other.
    const SCase moves[] = {
        {"change counter", [](CNavigationGraph& g) { ++g.m_changeCounter; }},
        {"serial", [](CNavigationGraph& g) { ++g.m_serial; }},
    };
    for (const SCase& c : moves)
    {
        SCOPED_TRACE(c.name);
        graph.CreateNode(Vec3(6.0f, 0.0f, 0.0f), 0);
        const uint32_t before = renderer.m_labels.Count();
        // First a draw that must not see the new node, then one after the move that must. The
        // label count goes from 4 to 5 in the first round and from 5 to 6 in the second.
        renderer.Render();
        EXPECT_EQ(renderer.m_labels.Count(), before);
        c.move(graph);
        renderer.Render();
        EXPECT_EQ(renderer.m_labels.Count(), before + 1);
    }
}

TEST(NavigationRenderers, AreaRendererDrawsWhatIsSwitchedOnInOrder)
{
    SRenderersArea fixture;
    std::vector<std::string> log;
    // In the order graph, navmesh, occluders. Declared outside the inner block because the
    // destructors write to the flags when that block ends.
    bool destroyed[3] = {false, false, false};
    {
        // The area renderer takes ownership; this pointer and the next are kept just for looking
        // inside and are valid until the block ends.
        auto* graph = new CRenderersTestGraph(&fixture.area, &log, &destroyed[0]);
        auto* occluders = new CRenderersTestOccluders(nullptr, &log, &destroyed[2]);
        CAreaRenderer renderer(graph, new CRenderersTestNavmesh(&log, &destroyed[1]), occluders);
        EXPECT_FALSE(renderer.m_drawGraph);
        EXPECT_FALSE(renderer.m_drawNavmesh);
        EXPECT_FALSE(renderer.m_drawOccluders);
        renderer.Render();
        EXPECT_TRUE(log.empty());

        // Graph n − 1, prepared on the next draw even when it did not change.
        renderer.RenderGraph(1);
        EXPECT_TRUE(renderer.m_drawGraph);
        EXPECT_EQ(graph->m_graphIndex, 0u);
        renderer.Render();
        EXPECT_EQ(graph->m_labels.Count(), 3u);
        // Emptied by hand while the graph stays unchanged, so the labels can come back only if
        // RenderGraph(1) forces a preparation.
        graph->m_labels.Clear();
        renderer.RenderGraph(1);
        renderer.Render();
        EXPECT_EQ(graph->m_labels.Count(), 3u);

        renderer.RenderGraph(2);
        EXPECT_EQ(graph->m_graphIndex, 1u);
        // Zero switches the graph off, which is why the other values are one higher than the graph
        // index.
        renderer.RenderGraph(0);
        EXPECT_FALSE(renderer.m_drawGraph);
        log.clear();
        renderer.Render();
        EXPECT_TRUE(log.empty());

        renderer.m_drawGraph = renderer.m_drawNavmesh = renderer.m_drawOccluders = true;
        // The graph entry in the log shows that switching off with 0 left a valid graph selected.
        renderer.Render();
        // The occluders renderer has no manager: the walk draws nothing.
        EXPECT_EQ(log, (std::vector<std::string>{"navmesh", "graph"}));
        EXPECT_TRUE(occluders->m_drawn.empty());
        EXPECT_FALSE(destroyed[0] || destroyed[1] || destroyed[2]);
    }
    // Leaving the block destroyed the area renderer, which must delete all three renderers it was
    // given.
    EXPECT_TRUE(destroyed[0] && destroyed[1] && destroyed[2]);
}

// A convex occluder of the kind over the corners.
template <class TOccluder>
TOccluder* RenderersConvex(std::vector<Vec2> corners, float minZ, float maxZ)
{
    // Allocated with new because the map or group it is added to takes it over.
    auto* occluder = new TOccluder;
    occluder->ComputeFromVertexes(corners.data(), uint32_t(corners.size()), minZ, maxZ);
    return occluder;
}

TEST(NavigationRenderers, OccludersAreDrawnInIdentifierOrderGroupsPieceByPiece)
{
    PathLib::CPathfindManager manager;
    PathLib::COccludersMap& map = manager.GetNavmesh()->GetOccludersMap();
    // The shapes have four, three and two corners. The two-corner bar is the smallest that is
    // still drawn.
    const std::vector<Vec2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const std::vector<Vec2> triangle = {{5, 5}, {6, 5}, {5, 6}};
    const std::vector<Vec2> bar = {{8, 0}, {9, 0}};

    map.AddOccluder(RenderersConvex<PathLib::CPersistantOccluder>(square, 1.0f, 3.0f));
    // The group takes one identifier in the map but is drawn as its two pieces, in the order they
    // were added.
    auto* group = new PathLib::COccludersGroup(false);
    group->AddSubOccluder(RenderersConvex<PathLib::CDynamicOccluder>(triangle, 0.0f, 2.0f));
    group->AddSubOccluder(RenderersConvex<PathLib::CDynamicOccluder>(bar, -1.0f, 4.0f));
    map.AddOccluder(group);
    // Too few corners to draw.
    map.AddOccluder(RenderersConvex<PathLib::CDynamicOccluder>({{3, 3}}, 0.0f, 1.0f));
    map.AddOccluder(RenderersConvex<PathLib::CDynamicOccluder>({}, 0.0f, 1.0f));
    // Removed again after a later occluder was added, which leaves a gap in the identifiers that
    // the walk must step over.
    const int32_t removed = map.AddOccluder(RenderersConvex<PathLib::CDynamicOccluder>(square, 0.0f, 1.0f));
    map.AddOccluder(RenderersConvex<PathLib::CDynamicOccluder>(triangle, 7.0f, 8.0f));
    // RemoveOccluder() hands the occluder back, so the caller has to delete it.
    delete map.RemoveOccluder(removed);

    CRenderersTestOccluders renderer(&manager);
    renderer.Render();
    struct SExpected
    {
        std::vector<Vec2> corners;
        float minZ;
        float maxZ;
        bool persistant;
    };
    // Six occluders were added to the map: the one-corner, the empty and the removed one give
    // nothing, the group gives two entries, which leaves four. Corners are expected in the order
    // they were given.
    const SExpected expected[] = {
        {square, 1.0f, 3.0f, true},
        {triangle, 0.0f, 2.0f, false},
        {bar, -1.0f, 4.0f, false},
        {triangle, 7.0f, 8.0f, false},
    };
    // Fatal, so that the loop does not index past the recorded polygons.
    ASSERT_EQ(renderer.m_drawn.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(renderer.m_drawn[i].corners, expected[i].corners);
        EXPECT_EQ(renderer.m_drawn[i].minZ, expected[i].minZ);
        EXPECT_EQ(renderer.m_drawn[i].maxZ, expected[i].maxZ);
        EXPECT_EQ(renderer.m_drawn[i].persistant, expected[i].persistant);
    }
}

} // namespace
