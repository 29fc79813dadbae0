/*
 * Builds small sector graphs from boxes and checks how they are sorted, intersected, linked,
 * searched, drawn and described to the editor. Most tests go through Build, which regenerates the
 * graph twice because priorities and flags can be set only on sectors that already exist. They
 * then compare sector names in index order, since the index is what object placement returns.
 * Regular sectors stand before intersections and the global sector is entry 0; Fault checks the
 * indices and the split. Later fixtures set and clear global state, the debug variable and the
 * class registry, around each test.
 */
#include "engine/visibility/SectorGraph.h"

#include "engine/console/CVar.h"
#include "engine/reflection/ClassManager.h"
#include "engine/reflection/ObjectSerializerScript.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/engine/visibility/LineRenderFixture.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Selects what DebugRender draws. It is global, so the drawing fixture sets it back to 0 after
// each test.
extern CVar VVisShowSector;

namespace
{
Box MakeBox(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return Box(Vec3(x0, y0, z0), Vec3(x1, y1, z1));
}

// The defaults let a case give just a name and a box. Names must differ within a case, because
// Build finds the sectors again by name.
struct SSector
{
    const char* m_name;
    Box m_box;
    int32_t m_priority = 0;
    bool m_noIntersections = false;
};

// Builds the graph as a level load does: regeneration from definitions, then
// the priorities and flags set on the sectors, then a second regeneration
// from the graph's own definitions so that order and intersections follow.
void Build(CSectorGraph& graph, const std::vector<SSector>& sectors)
{
    TDynArray<CSectorGraph::SSectorDef> defs;
    for (const SSector& sector : sectors)
        defs.PushBack(CSectorGraph::SSectorDef{String(sector.m_name), Matrix::Identity(), sector.m_box});
    // New sectors start with the default priority and flag, so at this point even a sector meant
    // to be excluded takes part in intersections. The second regeneration puts that right.
    graph.Regeneration(defs);
    for (const SSector& sector : sectors)
    {
        // Used without a null check: each name was defined a few lines above.
        CSectorRegular* regular = graph.FindSectorByName(String(sector.m_name))->AsRegular();
        regular->m_priority = sector.m_priority;
        regular->m_noIntersections = sector.m_noIntersections;
    }
    TDynArray<CSectorGraph::SSectorDef> own;
    // The definitions are taken from the graph itself, and the regeneration then keeps the
    // priorities and flags set on the sectors of these names.
    graph.GetSectorDefs(own);
    graph.Regeneration(own);
}

// The names of a list of sectors (an array of them, or a graph's Sectors()).
template <class TSectors>
std::vector<std::string> Names(const TSectors& sectors)
{
    std::vector<std::string> out;
    for (const CSector* sector : sectors)
        out.push_back(sector->m_name.c_str());
    return out;
}

// Returns the first broken rule as text and an empty string when all hold, so a failed comparison
// shows which entry is wrong.
std::string Fault(const CSectorGraph& graph)
{
    for (uint32_t i = 0; i < graph.m_blocks.Count(); ++i)
    {
        if (graph.Sector(i)->m_index != i)
            return "index of entry " + std::to_string(i);
        // Comparing the two conditions catches both mistakes, an intersection among the first
        // m_numSectors entries and a regular sector after them.
        if ((i < graph.m_numSectors) != graph.Sector(i)->IsRegular())
            return "type of entry " + std::to_string(i);
    }
    return "";
}

// Gives null for an unknown name. The sector is not const even when the graph is, so tests can
// change it through this.
CSectorRegular* Regular(const CSectorGraph& graph, const char* name)
{
    CSector* sector = graph.FindSectorByName(String(name));
    return sector ? sector->AsRegular() : nullptr;
}

// A small box for tests where only the lack of a holding sector matters.
const Box kUnit = MakeBox(0, 0, 0, 1, 1, 1);
} // namespace

TEST(SectorGraph, NewGraphHoldsOnlyTheGlobalSectorWhichHoldsEveryObject)
{
    CSectorGraph graph;
    ASSERT_EQ(graph.m_blocks.Count(), 1u);
    EXPECT_EQ(graph.m_numSectors, 1u);
    EXPECT_EQ(std::string(graph.GetGlobalSector()->m_name.c_str()), "null");
    // An empty box holds nothing, so objects do not reach the global sector by containment. It is
    // the result when no other sector holds them.
    EXPECT_EQ(graph.GetGlobalSector()->m_box, Box::Empty());
    EXPECT_EQ(graph.InsertObject(kUnit), 0);
    // The lookup by name leaves out the global sector, although "null" is its name.
    EXPECT_EQ(graph.FindSectorByName(String("null")), nullptr);
    EXPECT_EQ(graph.CreateIntersections(), 0u);
    EXPECT_EQ(graph.m_connections.Count(), 0u);

    {
        CScopedRecordingLog log;
        EXPECT_EQ(CSector::CreateSector(String("xyz")), nullptr);
        ASSERT_EQ(log.m_messages.size(), 1u);
        EXPECT_EQ(log.m_messages[0].m_priority, LOG_ERROR);
        EXPECT_EQ(log.m_messages[0].m_text, "Unknown sector type xyz\n");
    }
    CSector* regular = CSector::CreateSector(String("reg"));
    CSector* intersection = CSector::CreateSector(String("int"));
    ASSERT_NE(regular, nullptr);
    ASSERT_NE(intersection, nullptr);
    EXPECT_TRUE(regular->IsRegular());
    EXPECT_FALSE(intersection->IsRegular());
    // A sector made outside a graph has no place yet, and 0xFFFF stands in its index.
    EXPECT_EQ(regular->m_index, 0xFFFF);
    EXPECT_EQ(regular->m_box, Box::Empty());
    // These two never joined a graph, so the test deletes them itself.
    delete regular;
    delete intersection;
}

TEST(SectorGraph, SortsByPriorityThenNameBytesAsSigned)
{
    struct SCase
    {
        const char* m_what;
        std::vector<SSector> m_sectors;
        std::vector<std::string> m_order;
    };
    // The boxes lie apart, so no intersections are made and the expected lists hold regular
    // sectors alone.
    const Box far[4] = {MakeBox(0, 0, 0, 1, 1, 1), MakeBox(10, 0, 0, 11, 1, 1), MakeBox(20, 0, 0, 21, 1, 1),
                        MakeBox(30, 0, 0, 31, 1, 1)};
    // The global sector stays first even against priority 5. Names compare byte by byte as signed
    // values: 'B' (66) comes before 'a' (97), and 0xC3 counts as -61, which puts it before 'A'
    // (65). In the last case z leads with priority 1, a and m follow by name at 0, and B comes
    // last at -1.
    const std::vector<SCase> cases = {
        {"higher priority first", {{"a", far[0], 1}, {"b", far[1], 5}, {"c", far[2], -3}}, {"null", "b", "a", "c"}},
        {"equal priority by name, capitals first",
         {{"ax", far[0]}, {"Bx", far[1]}, {"b", far[2]}},
         {"null", "Bx", "ax", "b"}},
        {"a prefix before the longer name", {{"ab", far[0]}, {"a", far[1]}}, {"null", "a", "ab"}},
        {"bytes above 127 before ASCII",
         {{"A", far[0]}, {"\xC3\xA9t\xC3\xA9", far[1]}},
         {"null", "\xC3\xA9t\xC3\xA9", "A"}},
        {"priority beats name",
         {{"a", far[0], 0}, {"z", far[1], 1}, {"m", far[2], 0}, {"B", far[3], -1}},
         {"null", "z", "a", "m", "B"}},
    };
    for (const SCase& c : cases)
    {
        CSectorGraph graph;
        Build(graph, c.m_sectors);
        EXPECT_EQ(Names(graph.Sectors()), c.m_order) << c.m_what;
        // The right order of names is not enough; each sector's stored index must have followed
        // the move.
        EXPECT_EQ(Fault(graph), "") << c.m_what;
    }
}

TEST(SectorGraph, PlacesObjectsInTheFirstHoldingSectorAndItsIntersections)
{
    CSectorGraph graph;
    // A and B overlap in x 5..10; C lies apart; low has the lowest priority
    // and holds all of them.
    Build(graph, {{"B", MakeBox(5, 0, 0, 15, 10, 10), 1},
                  {"A", MakeBox(0, 0, 0, 10, 10, 10), 2},
                  {"C", MakeBox(100, 0, 0, 110, 10, 10), 1},
                  {"low", MakeBox(-1000, -1000, -1000, 1000, 1000, 1000), -5, true}});
    // A leads with priority 2, B and C share 1 and go by name, and low is last. Without its flag,
    // low would make an intersection with each of the others.
    ASSERT_EQ(Names(graph.Sectors()), (std::vector<std::string>{"null", "A", "B", "C", "low", "A x B"}));

    struct SCase
    {
        const char* m_what;
        Box m_box;
        const char* m_sector;
    };
    // A box must lie wholly inside, with touching bounds counted as inside. The box over x 1..13
    // leaves A at 10 and starts before B's 5, so low takes it, although it passes through both.
    // The box ending at x 111 misses C by one unit and goes to low as well. Once a sector holds
    // the box, its intersections are tried, which is how 6..9 ends up in "A x B".
    const SCase cases[] = {
        {"inside A only", MakeBox(1, 1, 1, 2, 2, 2), "A"},
        {"inside B only", MakeBox(12, 1, 1, 13, 2, 2), "B"},
        {"inside the overlap", MakeBox(6, 1, 1, 9, 2, 2), "A x B"},
        {"the overlap's bounds exactly", MakeBox(5, 0, 0, 10, 10, 10), "A x B"},
        {"across A and B, in neither wholly", MakeBox(1, 1, 1, 13, 2, 2), "low"},
        {"sticking out of C", MakeBox(105, 5, 5, 111, 6, 6), "low"},
        {"inside C", MakeBox(101, 1, 1, 109, 9, 9), "C"},
        {"outside everything", MakeBox(5000, 0, 0, 5001, 1, 1), "null"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(std::string(graph.Sector(graph.InsertObject(c.m_box))->m_name.c_str()), c.m_sector) << c.m_what;

    // Kept while inside, even where a sector of higher priority holds it too.
    const uint16_t b = Regular(graph, "B")->m_index;
    // The box also fits A and the intersection, but the object stays where it is as long as its
    // current sector holds it.
    EXPECT_EQ(graph.UpdateObject(MakeBox(6, 1, 1, 7, 2, 2), b), b);
    // This box has left B, so it is placed anew, as by an insert.
    EXPECT_EQ(graph.UpdateObject(MakeBox(1, 1, 1, 2, 2, 2), b), Regular(graph, "A")->m_index);
    // The global sector's empty box holds nothing, so an object there moves as soon as a real
    // sector holds it.
    EXPECT_EQ(graph.UpdateObject(MakeBox(1, 1, 1, 2, 2, 2), 0), Regular(graph, "A")->m_index);
    // The point is a corner of A and also lies in B. Bounds count as inside and the sector earlier
    // in the order wins.
    EXPECT_EQ(graph.FindSectorByPos(Vec3(10, 10, 10)), Regular(graph, "A"));
    EXPECT_EQ(graph.FindSectorByPos(Vec3(12, 5, 5)), Regular(graph, "B"));
    // Beyond low's limit of 1000 as well. A search by position reports no sector as null, where
    // InsertObject would return 0.
    EXPECT_EQ(graph.FindSectorByPos(Vec3(2000, 5, 5)), nullptr);
}

TEST(SectorGraph, IntersectionsOfTouchingOverlappingAndExcludedSectors)
{
    CSectorGraph graph;
    // P, Q and R overlap around (5, 5, 5); S shares one face with P; N
    // overlaps them all but takes no part.
    Build(graph, {{"P", MakeBox(0, 0, 0, 10, 10, 10)},
                  {"Q", MakeBox(4, 4, 4, 12, 12, 12)},
                  {"R", MakeBox(3, 3, 3, 6, 6, 6)},
                  {"S", MakeBox(-10, 0, 0, 0, 10, 10)},
                  {"N", MakeBox(-100, -100, -100, 100, 100, 100), 0, true}});
    // All priorities are equal, so the names give the order. The pairs are then tried in that
    // order, each sector with those after it, which yields "P x Q" and never "Q x P". Q and R do
    // not reach S, whose box ends at x 0.
    ASSERT_EQ(Names(graph.Sectors()),
              (std::vector<std::string>{"null", "N", "P", "Q", "R", "S", "P x Q", "P x R", "P x S", "Q x R"}));
    EXPECT_EQ(Fault(graph), "");

    const CSectorGraph& g = graph;
    // The larger minimum and the smaller maximum on each axis: 4 from Q and 10 from P.
    EXPECT_EQ(g.Sector(6)->m_box, MakeBox(4, 4, 4, 10, 10, 10));
    // R lies wholly inside P, so the intersection is R's own box.
    EXPECT_EQ(g.Sector(7)->m_box, MakeBox(3, 3, 3, 6, 6, 6));
    EXPECT_EQ(g.Sector(8)->m_box, MakeBox(0, 0, 0, 0, 10, 10)); // zero thickness in x
    EXPECT_EQ(g.Sector(9)->m_box, MakeBox(4, 4, 4, 6, 6, 6));

    // Each intersection is linked from both its sectors and from every other
    // taking part that touches it; S touches only its own.
    EXPECT_EQ(Names(Regular(g, "P")->m_intersections), (std::vector<std::string>{"P x Q", "P x R", "P x S", "Q x R"}));
    // Q is not part of "P x R" but lists it, because its box from 4 overlaps that intersection's
    // 3..6.
    EXPECT_EQ(Names(Regular(g, "Q")->m_intersections), (std::vector<std::string>{"P x Q", "P x R", "Q x R"}));
    EXPECT_EQ(Names(Regular(g, "R")->m_intersections), (std::vector<std::string>{"P x Q", "P x R", "Q x R"}));
    EXPECT_EQ(Names(Regular(g, "S")->m_intersections), (std::vector<std::string>{"P x S"}));
    EXPECT_TRUE(Regular(g, "N")->m_intersections.Empty());
    EXPECT_TRUE(Regular(g, "N")->m_linkedSectors.Empty());
    // Nothing was linked by hand here, so the linked sectors are exactly the intersections.
    EXPECT_EQ(Names(Regular(g, "Q")->m_linkedSectors), Names(Regular(g, "Q")->m_intersections));
    // One connection for each entry in the lists above: 4 + 3 + 3 + 1.
    EXPECT_EQ(g.m_connections.Count(), 11u);
    for (const CSectorConnection* connection : g.Connections())
    {
        EXPECT_TRUE(connection->m_source->IsRegular());
        // Connections made by the regeneration cannot be deleted in the editor, as the boxes call
        // for them.
        EXPECT_FALSE(connection->AllowDelete());
        EXPECT_EQ(connection->m_position.x,
                  (connection->m_source->m_position.x + connection->m_target->m_position.x) / 2);
    }

    // An object in the overlap of all three goes to the first intersection
    // of the first sector that wholly holds it.
    EXPECT_EQ(g.InsertObject(MakeBox(5, 5, 5, 5.5f, 5.5f, 5.5f)), 1); // N comes first
}

TEST(SectorGraph, RegenerationKeepsLinksAndEditorPositions)
{
    CSectorGraph graph;
    TDynArray<CSectorGraph::SSectorDef> defs;
    // The move sits in row 3 of the matrix, so it shifts the box by 2 in x and 3 in y. For room,
    // -1..1 becomes 1..3 and 2..4.
    Matrix moved = Matrix::Identity();
    moved(3, 0) = 2.0f;
    moved(3, 1) = 3.0f;
    defs.PushBack({String("room"), moved, MakeBox(-1, -1, -1, 1, 1, 1)});
    defs.PushBack({String("hall"), Matrix::Identity(), MakeBox(0, 0, -1, 10, 2, 1)});
    defs.PushBack({String("yard"), Matrix::Identity(), MakeBox(50, 0, 0, 60, 10, 10)});
    graph.Regeneration(defs);

    CSectorRegular* room = Regular(graph, "room");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->m_box, MakeBox(1, 2, -1, 3, 4, 1));
    // A new sector's place on the canvas follows from its place in the world. Here x 2 becomes 40
    // and y 3 becomes -60, so the canvas y runs the other way.
    EXPECT_EQ(room->m_position.x, 40.0f);
    EXPECT_EQ(room->m_position.y, -60.0f);
    // The global sector, three regular ones and a single intersection, as yard lies far from the
    // others.
    ASSERT_EQ(graph.m_blocks.Count(), 5u);
    CSector* intersection = graph.Sector(4);
    // After the first pass the pair is named in the order of the definitions, although hall sorts
    // before room. The next regeneration turns the name round.
    EXPECT_EQ(std::string(intersection->m_name.c_str()), "room x hall");
    // An intersection starts halfway between its sectors and 100 lower or higher on the canvas, so
    // it does not cover a straight line between them.
    EXPECT_EQ(intersection->m_position.y, (room->m_position.y + Regular(graph, "hall")->m_position.y) / 2 + 100);

    // The designer links the sectors and moves blocks on the canvas.
    graph.m_connections.PushBack(new CSectorConnection(Regular(graph, "hall"), Regular(graph, "yard")));
    // This link gets a position of its own on the next line, to show that a link's place survives
    // as well as its ends.
    graph.m_connections.PushBack(new CSectorConnection(Regular(graph, "yard"), Regular(graph, "room")));
    graph.m_connections.Back()->m_position = Vec2(7, 8);
    room->m_position = Vec2(-5, -6);
    intersection->m_position = Vec2(300, 400);
    // Takes effect on the next regeneration, where it moves yard to the front.
    Regular(graph, "yard")->m_priority = 9;

    TDynArray<CSectorGraph::SSectorDef> own;
    // Taken while yard is still the last of the three, so own keeps that order for the later steps
    // whatever the graph's order becomes.
    graph.GetSectorDefs(own);
    graph.Regeneration(own);
    EXPECT_EQ(Names(graph.Sectors()), (std::vector<std::string>{"null", "yard", "hall", "room", "hall x room"}));
    EXPECT_EQ(Fault(graph), "");
    // The position moved by hand is kept and not worked out again as 40.
    EXPECT_EQ(Regular(graph, "room")->m_position.x, -5.0f);
    // Links made by hand come before those the regeneration adds for intersections.
    EXPECT_EQ(Names(Regular(graph, "hall")->m_linkedSectors), (std::vector<std::string>{"yard", "hall x room"}));
    EXPECT_EQ(Names(Regular(graph, "yard")->m_linkedSectors), (std::vector<std::string>{"room"}));
    // The two links made by hand and one from each of hall and room to their intersection.
    EXPECT_EQ(graph.m_connections.Count(), 4u);
    EXPECT_EQ(graph.Connection(1)->m_position.x, 7.0f);

    // The intersection's name follows the new order; one of the same name
    // gets its place back.
    graph.Sector(4)->m_position = Vec2(11, 12);
    // The definitions are unchanged, so the intersection is made under the same name and can be
    // matched with the place set above.
    graph.Regeneration(own);
    EXPECT_EQ(graph.Sector(4)->m_position.x, 11.0f);
    EXPECT_EQ(graph.Sector(4)->m_position.y, 12.0f);

    // A sector left out drops the links to and from it.
    own.RemoveAt(2); // yard
    graph.Regeneration(own);
    EXPECT_EQ(Names(graph.Sectors()), (std::vector<std::string>{"null", "hall", "room", "hall x room"}));
    EXPECT_EQ(Names(Regular(graph, "hall")->m_linkedSectors), (std::vector<std::string>{"hall x room"}));
    // Both links made by hand touched yard and went with it. What remains leads from hall and room
    // to their intersection.
    EXPECT_EQ(graph.m_connections.Count(), 2u);

    // Nothing left but the global sector.
    CScopedRecordingLog log;
    // An empty list is valid input: it removes everything but the global sector and still logs its
    // one line.
    graph.Regeneration(TDynArray<CSectorGraph::SSectorDef>());
    ASSERT_EQ(log.m_messages.size(), 1u);
    EXPECT_EQ(log.m_messages[0].m_priority, LOG_INFO);
    EXPECT_EQ(log.m_messages[0].m_text, "Sector graph regeneration: 0 intersections created\n");
    EXPECT_EQ(Names(graph.Sectors()), (std::vector<std::string>{"null"}));
    EXPECT_EQ(graph.m_numSectors, 1u);
    EXPECT_EQ(graph.m_connections.Count(), 0u);
    // With the sectors gone, placement falls back to index 0 as in a new graph.
    EXPECT_EQ(graph.InsertObject(kUnit), 0);
}

TEST(SectorGraph, RotatedSectorGetsTheBoxAroundIt)
{
    CSectorGraph graph;
    // A quarter turn about z: x goes to y, y to -x.
    Matrix turn = Matrix::Identity();
    // Each row is the image of one axis. The box 4 by 2 by 2 turns into x -2..0 from the old y, y
    // 0..4 from the old x, and z 5..7 after the lift by 5.
    turn(0, 0) = 0.0f;
    turn(0, 1) = 1.0f;
    turn(1, 0) = -1.0f;
    turn(1, 1) = 0.0f;
    turn(3, 2) = 5.0f;
    {
        CScopedRecordingLog log;
        graph.AddSector(String("turned"), turn, MakeBox(0, 0, 0, 4, 2, 2));
        EXPECT_EQ(graph.Sector(1)->m_box, MakeBox(-2, 0, 5, 0, 4, 7));
        ASSERT_EQ(log.m_messages.size(), 1u);
        // A sector's box always lies along the world axes, so a turned one is replaced by the box
        // around it, and the log warns about the possible growth.
        EXPECT_EQ(log.m_messages[0].m_priority, LOG_WARNING);
        EXPECT_EQ(log.m_messages[0].m_text, "Sector turned not aligned to worldspace, expanding bounding box!\n");
    }

    // Found again by name: only the box changes; an aligned transform warns
    // of nothing.
    graph.Sector(1)->m_position = Vec2(1, 1);
    CScopedRecordingLog log;
    // The name already exists, so the call changes that sector in place. The count stays 2 and the
    // position set above is kept.
    graph.AddSector(String("turned"), Matrix::Identity(), kUnit);
    EXPECT_TRUE(log.m_messages.empty());
    EXPECT_EQ(graph.m_blocks.Count(), 2u);
    EXPECT_EQ(graph.Sector(1)->m_box, kUnit);
    EXPECT_EQ(graph.Sector(1)->m_position.x, 1.0f);
}

TEST(SectorGraph, ConnectionUnlinksOnlyTheFirstOccurrence)
{
    CSectorGraph graph;
    Build(graph, {{"a", MakeBox(0, 0, 0, 1, 1, 1)}, {"b", MakeBox(5, 0, 0, 6, 1, 1)}});
    CSectorRegular* a = Regular(graph, "a");
    CSectorRegular* b = Regular(graph, "b");
    // An unrelated entry at the front of the list. Unlinking must pass over it and take out b
    // alone.
    a->m_linkedSectors.PushBack(graph.GetGlobalSector());
    // The constructor already enters b in a's list, so two connections list it twice. Neither
    // joins the graph's array, so the test deletes both.
    auto* first = new CSectorConnection(a, b);
    auto* second = new CSectorConnection(a, b);
    EXPECT_TRUE(a->HasConnection(b));
    // Links have a direction; the target's list is not touched.
    EXPECT_FALSE(b->HasConnection(a));
    EXPECT_FALSE(graph.GetGlobalSector()->AllowConnection());
    EXPECT_TRUE(a->AllowConnection());
    delete first;
    // The list goes from null, b, b to null, b. Removing both entries here would leave the second
    // connection without its link.
    EXPECT_EQ(Names(a->m_linkedSectors), (std::vector<std::string>{"null", "b"}));
    delete second;
    EXPECT_EQ(Names(a->m_linkedSectors), (std::vector<std::string>{"null"}));
    EXPECT_FALSE(a->HasConnection(b));
}

TEST(SectorGraph, BodyColoursFollowTheVisibleAndCurrentFlags)
{
    CSectorGraph graph;
    Build(graph, {{"a", MakeBox(0, 0, 0, 1, 1, 1)}, {"b", MakeBox(5, 0, 0, 6, 1, 1)}});
    CSectorRegular* a = Regular(graph, "a");
    CSectorRegular* b = Regular(graph, "b");
    // Declared after the graph and so destroyed before it, while the sector it unlinks from still
    // exists.
    CSectorConnection link(a, b);
    struct SCase
    {
        uint8_t m_aFlags, m_bFlags;
        uint32_t m_a, m_b, m_link;
    };
    const uint32_t visible = CSector::COLOR_VISIBLE, current = CSector::COLOR_CURRENT, plain = 0xFF7F7F7F;
    // A sector needs both flags for the current colour; FLAG_CURRENT alone leaves it plain, as the
    // third case shows. The link lights up when its source is current and its target visible,
    // whether or not the source itself is visible. The last case has the current sector at the
    // target end, and there the link stays plain.
    const SCase cases[] = {
        {0, 0, plain, plain, plain},
        {CSector::FLAG_VISIBLE | CSector::FLAG_CURRENT, CSector::FLAG_VISIBLE, current, visible, visible},
        {CSector::FLAG_CURRENT, CSector::FLAG_VISIBLE, plain, visible, visible},
        {CSector::FLAG_VISIBLE | CSector::FLAG_CURRENT, 0, current, plain, plain},
        {CSector::FLAG_VISIBLE, CSector::FLAG_VISIBLE | CSector::FLAG_CURRENT, visible, current, plain},
    };
    for (const SCase& c : cases)
    {
        a->m_sectorFlags = c.m_aFlags;
        b->m_sectorFlags = c.m_bFlags;
        EXPECT_EQ(a->GetBodyColor(), c.m_a) << int(c.m_aFlags) << " " << int(c.m_bFlags);
        EXPECT_EQ(b->GetBodyColor(), c.m_b) << int(c.m_aFlags) << " " << int(c.m_bFlags);
        EXPECT_EQ(link.GetBodyColor(), c.m_link) << int(c.m_aFlags) << " " << int(c.m_bFlags);
    }
}

class SectorGraphDraw : public LineRenderFixture
{
protected:
    void TearDown() override
    {
        // Reset before the base class ends the frame setup, so later tests do not inherit a debug
        // level.
        VVisShowSector.ForceSet(0);
        LineRenderFixture::TearDown();
    }
};

TEST_F(SectorGraphDraw, LevelsDrawSelectedOrAllSectorsButNeverTheGlobalOne)
{
    CSectorGraph graph;
    Build(graph, {{"a", MakeBox(0, 0, 0, 1, 1, 1)}, {"b", MakeBox(5, 0, 0, 6, 1, 1)}});
    // Level 1 draws selected sectors only. b is the selected one and starts at x 5, so the
    // smallest x drawn tells it from a, which starts at 0.
    Regular(graph, "b")->m_flags = CGraphItem::FLAG_SELECTED;
    // Selected on purpose: even then the global sector must not add a box at any level.
    graph.GetGlobalSector()->m_flags = CGraphItem::FLAG_SELECTED;

    struct SCase
    {
        int m_level;
        unsigned m_boxes;
        float m_minX; // the smallest x drawn
    };
    // Level, boxes drawn and smallest x. Levels 2 and 3 draw both sectors whatever the selection,
    // and the x of level 0 is not compared.
    const SCase cases[] = {{0, 0, 0}, {1, 1, 5}, {2, 2, 0}, {3, 2, 0}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_level);
        // Each level is drawn in a frame of its own, so the counts below belong to one DebugRender
        // call.
        NewFrame();
        VVisShowSector.ForceSet(c.m_level);
        graph.DebugRender();
        std::map<uint32_t, unsigned> vertices; // by sort group
        float minX = kFloatMax;
        for (unsigned i = 0; i < FragmentCount(); ++i)
        {
            const SFragmentObject& f = Fragment(i);
            vertices[f.m_sortGroup] += f.m_count;
            for (unsigned v = 0; v < f.m_count; ++v)
                minX = std::min(minX, Vertices(f)[v].m_pos.x);
        }
        // Twelve edges of two vertices make 24 for each box, and six faces of two triangles make
        // 36 in the translucent group. For level 0 the map yields 0 for a group that was never
        // drawn.
        EXPECT_EQ(vertices[SG_ComposeMaterial], 24 * c.m_boxes);
        EXPECT_EQ(vertices[SG_Translucent1], 36 * c.m_boxes);
        // With nothing drawn, minX would still be kFloatMax.
        if (c.m_boxes > 0)
        {
            EXPECT_EQ(minX, c.m_minX);
        }
    }
}

// Empties the class registry and forgets the sector classes' descriptions.
void ShutDownSectorClasses()
{
    GClassManager.Shutdown();
    // These pointers are static and outlive the registry, so they are cleared with it. Each test
    // can then register the classes from the start.
    CSectorRegular::s_classDesc = nullptr;
    CSectorIntersection::s_classDesc = nullptr;
    CSectorConnection::s_classDesc = nullptr;
    CSectorGraph::s_classDesc = nullptr;
}

class SectorGraphClasses : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GClassManager.Init();
        // Needs the registry to be initialised first.
        CSectorGraph::RegisterClasses();
    }
    void TearDown() override { ShutDownSectorClasses(); }
};

TEST_F(SectorGraphClasses, RegistryMakesEachClassWithItsEditableProperties)
{
    struct SProperty
    {
        std::string m_name;
        std::string m_type;
        uint32_t m_flags;
    };
    struct SCase
    {
        const char* m_class;
        std::vector<SProperty> m_properties;
    };
    // The order within a class counts. The properties shared by both sector types come first, then
    // those of regular sectors. Name and position are read-only in the editor; priority and the
    // flag may be changed.
    const SCase cases[] = {
        {"CSectorRegular",
         {{"editorPos", "Vec2", PROPERTY_READ_ONLY},
          {"name", "String", PROPERTY_READ_ONLY},
          {"priority", "Int", 0},
          {"noIntersections", "Bool", 0}}},
        {"CSectorIntersection", {{"editorPos", "Vec2", PROPERTY_READ_ONLY}, {"name", "String", PROPERTY_READ_ONLY}}},
        {"CSectorConnection", {{"editorPos", "Vec2", PROPERTY_READ_ONLY}}},
        {"CSectorGraph", {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_class);
        // The registry makes the object by its class name and the test owns it.
        CObject* object = GClassManager.CreateObject(String(c.m_class));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(std::string(object->GetClassName()), c.m_class);
        const TDynArray<CProperty>* properties = object->GetProperties();
        // Even CSectorGraph, which has no properties, must return an empty list and not null.
        ASSERT_NE(properties, nullptr);
        // Fatal on a mismatch, because the loop indexes the expected list with the same counter.
        ASSERT_EQ(properties->Count(), c.m_properties.size());
        for (uint32_t i = 0; i < properties->Count(); ++i)
        {
            EXPECT_EQ(std::string((*properties)[i].m_name.c_str()), c.m_properties[i].m_name);
            EXPECT_EQ(std::string((*properties)[i].m_type->m_name.c_str()), c.m_properties[i].m_type);
            EXPECT_EQ((*properties)[i].m_flags, c.m_properties[i].m_flags);
        }
        delete object;
    }

    // The properties reach the members an editor changes.
    CSectorGraph graph;
    Build(graph, {{"a", MakeBox(0, 0, 0, 1, 1, 1)}});
    CSectorRegular* a = Regular(graph, "a");
    // The indices below follow the table above: 0 is the position, 1 the name, 2 the priority and
    // 3 the flag. GetMember returns an untyped address, so each cast must match the type listed
    // there.
    const TDynArray<CProperty>& properties = *a->GetProperties();
    *static_cast<int32_t*>(properties[2].GetMember(static_cast<CObject*>(a))) = 7;
    *static_cast<bool*>(properties[3].GetMember(static_cast<CObject*>(a))) = true;
    EXPECT_EQ(a->m_priority, 7);
    EXPECT_TRUE(a->m_noIntersections);
    EXPECT_EQ(static_cast<String*>(properties[1].GetMember(static_cast<CObject*>(a)))->c_str(), std::string("a"));
    const Vec2* pos = static_cast<Vec2*>(properties[0].GetMember(static_cast<CObject*>(a)));
    // The property leads to the member itself and not to a copy, so edits change the sector
    // directly.
    EXPECT_EQ(pos, &a->m_position);
}

// Sectors and connections are the items of the node-graph base: sectors are
// blocks labelled with their names, connections lead from their source to
// their target, and the graph deletes both arrays with itself.
TEST(SectorGraphItems, SectorsAreBlocksAndConnectionsLeadFromSourceToTarget)
{
    auto graph = std::make_unique<CSectorGraph>();
    Build(*graph, {{"hall", MakeBox(0, 0, 0, 1, 1, 1)}, {"yard", MakeBox(5, 0, 0, 6, 1, 1)}});
    CSectorRegular* hall = Regular(*graph, "hall");
    CSectorRegular* yard = Regular(*graph, "yard");
    EXPECT_TRUE(hall->IsBlock());
    EXPECT_FALSE(hall->IsConnection());
    EXPECT_EQ(std::string(hall->GetLabel().c_str()), "hall");

    hall->m_position = Vec2(0, 10);
    yard->m_position = Vec2(20, 30);
    auto* link = new CSectorConnection(hall, yard);
    // From here on the graph deletes the link, so the test does not.
    graph->m_connections.PushBack(link);
    EXPECT_TRUE(link->IsConnection());
    EXPECT_EQ(link->m_from, hall);
    EXPECT_EQ(link->m_to, yard);
    link->SetPositionMiddle();
    // Halfway between the ends: (0 + 20) / 2 in x and (10 + 30) / 2 in y.
    EXPECT_EQ(link->m_position.x, 10.0f);
    EXPECT_EQ(link->m_position.y, 20.0f);
    EXPECT_TRUE(hall->HasConnection(yard));
    EXPECT_EQ(graph->Connection(0), link);

    // The connection unlinks itself before the sectors go.
    graph->DeleteAll();
    // Here even the global sector goes, unlike a regeneration with no definitions, which keeps it.
    EXPECT_EQ(graph->m_blocks.Count(), 0u);
    EXPECT_EQ(graph->m_connections.Count(), 0u);
}

// A sector graph loaded through an object serializer keeps only sectors: a
// registered block of another graph, or a connection, is logged and skipped.
class SectorGraphLoad : public ScriptHostTest
{
protected:
    // A block of some other graph.
    class COtherBlock final : public CGraphBlock
    {
    public:
        const char* GetClassName() const override { return "COtherBlock"; }
    };

    void SetUp() override
    {
        // The script host has to run before the classes are registered and the script below is
        // executed. TearDown goes the other way round.
        ScriptHostTest::SetUp();
        GClassManager.Init();
        CSectorGraph::RegisterClasses();
        // COtherBlock is registered so that the loader can find the class. It is then refused for
        // being the wrong kind of block, not for an unknown name.
        GClassManager.RegisterDescribedClass<COtherBlock>("COtherBlock");
        ASSERT_TRUE(RunScript("class Vector { X = 0.0; Y = 0.0; Z = 0.0 }")) << LastError();
    }
    void TearDown() override
    {
        ShutDownSectorClasses();
        ScriptHostTest::TearDown();
    }
};

TEST_F(SectorGraphLoad, OnlySectorsJoinTheGraph)
{
    // Sectors and foreign items alternate, which shows that loading goes on after an item is
    // skipped.
    ASSERT_TRUE(RunScript("t <- { Blocks = [ { className = \"CSectorRegular\" }, { className = \"COtherBlock\" }, "
                          "{ className = \"CSectorConnection\" }, { className = \"CSectorIntersection\" } ] }"))
        << LastError();
    CScriptObject table = Root("t");
    CObjectSerializerScript reader(table);
    CSectorGraph graph;
    graph.Deserialize(reader);
    ASSERT_EQ(graph.m_blocks.Count(), 3u) << "the global sector and the two sectors";
    // Accepted blocks keep their order and close the gaps: the first and fourth items land at
    // indices 1 and 2.
    EXPECT_TRUE(graph.Sector(1)->IsRegular());
    EXPECT_FALSE(graph.Sector(2)->IsRegular());
    std::string errors;
    // Gathers errors alone, so lines of other levels do not disturb the exact comparison. That
    // comparison also proves that nothing else failed and that the two refusals come in the order
    // of the items.
    for (const CLogRecorder::SLine& line : m_log.m_lines)
        errors += line.priority == LOG_ERROR ? line.text : "";
    EXPECT_EQ(errors, "CGraph::Deserialize class 'COtherBlock' is no block of CSectorGraph, skipping\n"
                      "CGraph::Deserialize class 'CSectorConnection' is no block of CSectorGraph, skipping\n");
}
