// The manager: its template and atlas caches, the playing set and the
// control by id, the tick with its fades and blend-outs, the events on their
// way to the scripts, and the drawing order and visibility; a property set
// on a node of a playing tree; its queued event records and their
// references.

#include "engine/vuriviru/VuriviruManager.h"

#include "core/messaging/EventManager.h"
#include "engine/render/RenderVars.h"
#include "engine/vuriviru/VuriviruVars.h"
#include "engine/vuriviru/VuriviruVideo.h"
#include "tests/core/math/MathTestSupport.h"
#include "tests/engine/vuriviru/VuriviruManagerFixture.h"
#include "tests/engine/vuriviru/VuriviruTestTree.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

// Stands on the plain test class because a tree built by hand needs no file, screen size or host.
// One root "hud" with a child "bar" plays, so a property can be set through the playing id and the
// node's name.
class VuriviruManagerProperties : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_tree->CreateItem(String("bar"));
        PlayingId = GVuriviruManager.Start(m_tree, 0.0f, 0.0f, false, false);
    }
    // Ends the playing record, since the manager is global and would carry it into the next test.
    void TearDown() override { GVuriviruManager.Shutdown(); }

    CVuriviruObjectPtr m_tree{MakeNode("hud")};
    int PlayingId = -1;
};

TEST_F(VuriviruManagerProperties, SetPropertyFindsThePlayingTreeAndTheNode)
{
    // The first row is the good call. The others each spoil one part of it: the id, the node or
    // the property name.
    struct SCase
    {
        int playingId;
        const char* node;
        const char* property;
        bool result;
    } cases[] = {
        {PlayingId, "bar", "size_x", true},
        {PlayingId + 1, "bar", "size_x", false},
        {PlayingId, "missing", "size_x", false},
        {PlayingId, "bar", "unknown", false},
        {-1, "bar", "size_x", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.playingId) + " " + c.node + " " + c.property);
        const CVuriviruObjectPtr bar = m_tree->FindItem(String("bar"), false);
        // Put back to 1 before each row, so a refused call can be seen to have changed nothing and
        // the accepted one to have turned the text "3" into 3.
        bar->base_size = Vec2(1.0f, 1.0f);
        EXPECT_EQ(GVuriviruManager.SetProperty(c.playingId, String(c.node), String(c.property), String("3")), c.result);
        EXPECT_FLOAT_EQ(bar->base_size.x, c.result ? 3.0f : 1.0f);
    }
    EXPECT_EQ(GVuriviruManager.GetById(PlayingId).Get(), m_tree.Get());
    EXPECT_FALSE(GVuriviruManager.GetById(PlayingId + 1));
    // The form that takes the tree itself answers false for a null pointer.
    EXPECT_FALSE(GVuriviruManager.SetProperty(CVuriviruObjectPtr(), String("bar"), String("size_x"), String("3")));
}

using CEventToSend = CVuriviruManager::CEventToSend;

// Either form of copy leaves both records holding one reference each on the
// node and the name; the queue's growth makes records anew and destroys the
// old ones, so its counts stay one per record.
TEST(VuriviruEvents, EveryRecordHoldsItsOwnReferences)
{
    const CVuriviruObjectPtr node = MakeNode("node");
    const String name("vuriviru_test_event");
    // Counts are compared with these starting values, because the local pointer and string hold
    // references of their own.
    const int32_t nodeRefs = node->GetRefCount();
    const int32_t nameRefs = name.GetContainer()->GetRefCount();
    for (const bool moving : {false, true})
    {
        SCOPED_TRACE(moving ? "moving" : "copying");
        {
            // The source takes one reference on the node and one on the name, and its copy takes
            // another of each, which makes the two expected below.
            CEventToSend source(3, node, name, 7);
            std::optional<CEventToSend> copy;
            if (moving)
                copy.emplace(std::move(source));
            else
                copy.emplace(source);
            EXPECT_EQ(node->GetRefCount(), nodeRefs + 2);
            EXPECT_EQ(name.GetContainer()->GetRefCount(), nameRefs + 2);
            // The source is read after std::move as well: moving from a record leaves it whole,
            // with all four values and its references.
            for (const CEventToSend* record : {&source, &*copy})
            {
                EXPECT_EQ(record->m_squirrelId, 3);
                EXPECT_EQ(record->m_object.Get(), node.Get());
                EXPECT_EQ(record->m_event, name);
                EXPECT_EQ(record->m_param, 7);
            }
        }
        EXPECT_EQ(node->GetRefCount(), nodeRefs);
        EXPECT_EQ(name.GetContainer()->GetRefCount(), nameRefs);
    }
    {
        // The temporary passed to PushBack dies after each call and so do the records left behind
        // when the array grows. Nine live records must therefore leave exactly nine extra
        // references.
        TDynArray<CEventToSend> queue;
        for (int i = 0; i < 9; ++i)
            queue.PushBack(CEventToSend(i, node, name, 0));
        EXPECT_EQ(node->GetRefCount(), nodeRefs + 9);
        EXPECT_EQ(name.GetContainer()->GetRefCount(), nameRefs + 9);
    }
    // The queue has left its scope, and its records must have given all their references back.
    EXPECT_EQ(node->GetRefCount(), nodeRefs);
    EXPECT_EQ(name.GetContainer()->GetRefCount(), nameRefs);
}

// --- Templates and atlases ---

TEST_F(VuriviruManagerTest, LoadAppendsTheEndingCachesOnceAndLogsOnlyTheFirstRead)
{
    AddFile("plain.aix", "<object id=\"plain\" />");
    // The test for the ending minds the case: "upper.AIX" does not count as ending in ".aix", so
    // the file read is "upper.AIX.aix".
    AddFile("upper.AIX.aix", "<object id=\"upper\" />");
    struct SCase
    {
        const char* asked;
        const char* loaded;
    } cases[] = {{"plain", "plain.aix"}, {"upper.AIX", "upper.AIX.aix"}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.asked);
        CWarningLog log(LOG_INFO | LOG_ERROR);
        const CVuriviruObjectPtr first = GVuriviruManager.Load(String(PathOf(c.asked).c_str()));
        ASSERT_TRUE(first);
        EXPECT_EQ(log.m_lines,
                  std::vector<std::string>{"CVuriviruManager::Load(): load from disk: " + PathOf(c.loaded) + "\n"});
        // Asks with the full name this time. The cache goes by the finished path, so both
        // spellings give the same template object.
        EXPECT_EQ(GVuriviruManager.Load(String(PathOf(c.loaded).c_str())), first);
        EXPECT_EQ(log.m_lines.size(), 1u) << "the second load reads nothing";
    }
}

TEST_F(VuriviruManagerTest, DuringALevelLoadOnlyAFailureIsLogged)
{
    AddTree("quiet");
    // Any loading state but 0 would do for the fixture's host; here it silences the "load from
    // disk" line, while the error line below still appears.
    m_host.m_loading = 1;
    CWarningLog log(LOG_INFO | LOG_ERROR);
    EXPECT_TRUE(GVuriviruManager.Load(String(PathOf("quiet").c_str())));
    EXPECT_TRUE(log.m_lines.empty());
    EXPECT_FALSE(GVuriviruManager.Load(String(PathOf("missing").c_str())));
    EXPECT_EQ(log.m_lines, std::vector<std::string>{"Error while loading vuriviru: " + PathOf("missing.aix") + "\n"});
    // The one entry is "quiet". A failed path is not remembered as a template.
    EXPECT_EQ(GVuriviruManager.m_templates.Count(), 1u) << "nothing cached for the failure";
}

TEST_F(VuriviruManagerTest, AnAtlasIsReadOnceAndCachedEvenWithoutEntries)
{
    // A name without a file still gives an atlas, one with no entries, and not null. Callers can
    // use the result without a test, and the cached entry answers the next request.
    const VuriviruAtlasPtr first = GVuriviruManager.GetAtlas(String("no_such_atlas"));
    ASSERT_TRUE(first);
    EXPECT_EQ(GVuriviruManager.GetAtlas(String("no_such_atlas")), first);
    EXPECT_EQ(GVuriviruManager.m_atlases.Count(), 1u);
    EXPECT_EQ(first->m_entries.Count(), 0u);
}

TEST_F(VuriviruManagerTest, UsedTexturesOfAMissingFileEmptyTheList)
{
    // Put there by hand to show that the list is emptied even when the file cannot be read;
    // otherwise names from an earlier count would remain.
    GVuriviruManager.m_usedTextures.PushBack(String("stale"));
    EXPECT_EQ(GVuriviruManager.CountUsedTextures(String("missing")), 0);
    // Index 0 is already past the end of the emptied list, and the answer is an empty string.
    EXPECT_TRUE(GVuriviruManager.GetUsedTexture(0).IsEmpty());
    EXPECT_EQ(GVuriviruManager.m_usedTextures.Count(), 0u);
}

TEST_F(VuriviruManagerTest, ShutdownEmptiesAllDestroysTheBlendOutsAndStopsListening)
{
    AddTree("screen");
    const int id = GVuriviruManager.StartFile(String("screen"), 0.0f, 0.0f, false, false);
    GVuriviruManager.GetAtlas(String("some_atlas"));
    GVuriviruManager.SendEvent(Record(id), GVuriviruManager.GetById(id), String("queued"), 0);
    // The test keeps no pointer to this node, so the manager alone is left to destroy it when it
    // shuts down.
    GVuriviruManager.BleandOutAndDestroy(MakeNode("fading"), 1.0f, 0.0f, 0.0f);
    GVuriviruManager.Shutdown();
    EXPECT_EQ(GVuriviruManager.m_playing.Count(), 0u);
    EXPECT_EQ(GVuriviruManager.m_byId.Count(), 0u);
    EXPECT_EQ(GVuriviruManager.m_zOrder.Count(), 0u);
    EXPECT_EQ(GVuriviruManager.m_templates.Count(), 0u);
    EXPECT_EQ(GVuriviruManager.m_atlases.Count(), 0u);
    EXPECT_EQ(GVuriviruManager.m_events.Count(), 0u);
    EXPECT_EQ(GVuriviruManager.m_blendOut.Count(), 0u) << "trees fading out are destroyed, not leaked";
    GVuriviruManager.SendEvents();
    EXPECT_TRUE(m_host.m_events.empty()) << "queued events are dropped";

    // The manager can be used again after Shutdown: the template is read anew and the record
    // starts as usual.
    const int later = GVuriviruManager.StartFile(String("screen"), 0.0f, 0.0f, false, false);
    // Differs from the 800 x 600 screen, so a resize that still reached the manager would show by
    // overwriting it.
    GVuriviruManager.SetSize(later, 300.0f, 200.0f);
    GEventManager.SyncEvent(GEventViewportResized, nullptr);
    EXPECT_EQ(Record(later).m_placement.m_size, Vec2(300.0f, 200.0f)) << "no longer listening";
    // Restores what SetUp had registered, so TearDown finds the manager listening again.
    GEventManager.RegisterListener(GEventViewportResized, &GVuriviruManager);
}

// --- Playing set and control ---

TEST_F(VuriviruManagerTest, StartsGetNewIdsAndStopsRemoveThem)
{
    AddTree("hud");
    CWarningLog log(LOG_INFO | LOG_ERROR);
    const int first = GVuriviruManager.StartFile(String("hud"), 0.0f, 0.0f, false, false);
    // Leads to the same path as "hud", so the template is read once, yet this start gets its own
    // tree and its own id.
    const int second = GVuriviruManager.StartFile(String("hud.aix"), 0.0f, 0.0f, false, false);
    ASSERT_GE(first, 0);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(log.m_lines.size(), 1u) << "both names load one path";
    EXPECT_NE(GVuriviruManager.GetById(first), GVuriviruManager.GetById(second));
    const CVuriviruObjectPtr entity =
        GVuriviruManager.Create(String("hud"), Polygon({Vec2(0, 0), Vec2(1, 0), Vec2(1, 1)}));
    ASSERT_TRUE(entity);
    // Takes the next number from the same counter as the screen starts, so the file started after
    // it gets second + 2.
    EXPECT_EQ(GVuriviruManager.StartEntityVuriviru(entity, 0.0f, Vec3(4, 4, 0), nullptr, false), second + 1)
        << "entity starts share the ids";
    EXPECT_EQ(GVuriviruManager.StartFile(String("hud"), 0.0f, 0.0f, false, false), second + 2);

    // Taken before the failing start, to compare the number of records and not only the answer of
    // -1.
    const uint32_t records = GVuriviruManager.m_playing.Count();
    EXPECT_EQ(GVuriviruManager.StartFile(String("missing"), 0.0f, 0.0f, false, false), -1);
    EXPECT_EQ(GVuriviruManager.m_playing.Count(), records) << "a missing file leaves no record";

    EXPECT_TRUE(GVuriviruManager.Stop(first, 0.0f));
    // The first call removed the record at once, as its fade-out time is 0, so the second finds
    // nothing and answers false.
    EXPECT_FALSE(GVuriviruManager.Stop(first, 0.0f));
    EXPECT_FALSE(GVuriviruManager.GetById(first));
    // The entity's id, second + 1, is missing here because entity objects do not join the drawing
    // lists.
    EXPECT_EQ(ZList(0.0f), (std::vector<int>{second, second + 2}));
    EXPECT_TRUE(GVuriviruManager.Destroy(entity));
    EXPECT_FALSE(GVuriviruManager.GetById(second + 1));
}

// A lookup kept between frames answers as GetById and FindPlaying would
// after each change of the playing set.
TEST_F(VuriviruManagerTest, AKeptLookupAnswersAsANewOneAfterEveryChange)
{
    // Each case names a change to make after the lookup was filled and returns the id to ask for
    // next, which may be the old one or a new one.
    struct SCase
    {
        const char* what;
        // Changes the set; the id then asked.
        std::function<int(int id, const CVuriviruObjectPtr& object)> change;
    };
    const auto start = [](const CVuriviruObjectPtr& object)
    { return GVuriviruManager.Start(object, 0.0f, 0.0f, false, false); };
    const SCase cases[] = {
        {"nothing", [](int id, const CVuriviruObjectPtr&) { return id; }},
        {"the id stopped",
         [](int id, const CVuriviruObjectPtr&)
         {
             GVuriviruManager.Stop(id, 0.0f);
             return id;
         }},
        {"the object started again under a new id",
         [&](int id, const CVuriviruObjectPtr& object)
         {
             start(object);
             return id;
         }},
        {"the new id of the object", [&](int, const CVuriviruObjectPtr& object) { return start(object); }},
        {"the object stopped and another started",
         [&](int id, const CVuriviruObjectPtr&)
         {
             GVuriviruManager.Stop(id, 0.0f);
             start(MakeNode("after"));
             return id;
         }},
        {"another object started and stopped",
         [&](int id, const CVuriviruObjectPtr&)
         {
             // The asked record is untouched, but the set has changed twice around it. The lookup
             // must still end at the record's present address.
             GVuriviruManager.Stop(start(MakeNode("between")), 0.0f);
             return id;
         }},
        {"the object destroyed",
         [](int id, const CVuriviruObjectPtr& object)
         {
             GVuriviruManager.Destroy(object);
             return id;
         }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const CVuriviruObjectPtr object = MakeNode("kept");
        object->timeline_length = 100.0f;
        const int id = start(object);
        CVuriviruManager::CPlayingLookup lookup;
        // Fills the lookup before the change. Without this first call there would be no kept
        // answer that could go stale.
        GVuriviruManager.Look(id, lookup);
        ASSERT_EQ(lookup.m_object, object.Get());
        ASSERT_EQ(lookup.m_record, GVuriviruManager.FindPlaying(id));

        const int asked = c.change(id, object);
        // The same lookup is used again on purpose. If it trusted its kept pointers after a
        // change, it would return a record that has gone or moved.
        GVuriviruManager.Look(asked, lookup);
        // The expected values are asked afresh from the manager, so one check serves the cases
        // with a record and those where both answers are null.
        EXPECT_EQ(lookup.m_object, GVuriviruManager.GetById(asked).Get());
        EXPECT_EQ(lookup.m_record, GVuriviruManager.FindPlaying(asked));
        // Empties the playing set, so each case begins with a single record of its own.
        GVuriviruManager.Shutdown();
    }
}

TEST_F(VuriviruManagerTest, NamesLeavingTheFolderAreRefused)
{
    // The file exists, so a start fails below because of the form of the name and not because
    // "hud" could not be found.
    AddTree("hud");
    // Covers a step to the parent folder with either slash, a drive letter and a leading slash of
    // either kind.
    for (const char* name : {"../hud", "sub\\..\\hud", "C:\\hud", "/hud", "\\hud"})
    {
        SCOPED_TRACE(name);
        CWarningLog log(LOG_ERROR);
        EXPECT_EQ(GVuriviruManager.StartFile(String(name), 0.0f, 0.0f, false, false), -1);
        EXPECT_FALSE(GVuriviruManager.Create(String(name), Polygon({Vec2(0, 0)})));
        // Two equal lines are expected, one from StartFile and one from Create, so both ways in
        // apply the same rule.
        EXPECT_EQ(log.m_lines, (std::vector<std::string>(2, std::string("Vuriviru name refused: ") + name + "\n")));
    }
    EXPECT_EQ(GVuriviruManager.m_playing.Count(), 0u);
}

TEST_F(VuriviruManagerTest, StartPlacesTheRootAndFadesIn)
{
    AddTree("hud");
    // The two regions share a centre: the safe one starts at (40, 30), and 40 + 720 / 2 = 400, 30
    // + 540 / 2 = 300. Only the size tells them apart. A fade-in of 0 begins at full strength, one
    // of 2 seconds begins at 0.
    struct SCase
    {
        bool safe;
        float fadeIn;
        Vec2 centre;
        Vec2 size;
        float fade;
    } cases[] = {
        {false, 0.0f, Vec2(400, 300), Vec2(800, 600), 1.0f},
        {true, 2.0f, Vec2(400, 300), Vec2(720, 540), 0.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.safe);
        const CVuriviruManager::CPlaying& record =
            Record(GVuriviruManager.StartFile(String("hud"), c.fadeIn, 0.0f, true, c.safe));
        EXPECT_EQ(record.m_placement.m_position, c.centre);
        EXPECT_EQ(record.m_placement.m_size, c.size);
        EXPECT_FLOAT_EQ(record.m_fade, c.fade);
        ASSERT_EQ(record.m_placement.m_points.Count(), 4u);
        // Corner 0 is the lower left and corner 2 the upper right, with y growing upward and v
        // running the other way, so the low corner has v = 1. In the safe case the left edge is
        // 400 - 360 = 40.
        const CVuriviruPoint& lowLeft = record.m_placement.m_points[0];
        const CVuriviruPoint& highRight = record.m_placement.m_points[2];
        EXPECT_FLOAT_EQ(lowLeft.x, c.centre.x - c.size.x / 2);
        EXPECT_FLOAT_EQ(lowLeft.v, 1.0f);
        EXPECT_FLOAT_EQ(highRight.y, c.centre.y + c.size.y / 2);
        EXPECT_FLOAT_EQ(highRight.u, 1.0f);
        EXPECT_TRUE(record.m_isRunning && record.m_soundEnabled && record.m_ownsObject);
    }
}

TEST_F(VuriviruManagerTest, ZIndexSizeAndTheViewportFollowTheirRules)
{
    AddTree("hud");
    const int a = GVuriviruManager.StartFile(String("hud"), 0.0f, 1.0f, false, false);
    const int b = GVuriviruManager.StartFile(String("hud"), 0.0f, 1.0f, false, false);
    // Setting the value a record already has must not take it out and append it again, or a would
    // fall behind b.
    EXPECT_TRUE(GVuriviruManager.SetZIndex(a, 1.0f));
    EXPECT_EQ(ZList(1.0f), (std::vector<int>{a, b})) << "the same value keeps the place";
    // Leaving the list and coming back puts a at its end, which changes the drawing order among
    // equal values.
    EXPECT_TRUE(GVuriviruManager.SetZIndex(a, 2.0f));
    EXPECT_TRUE(GVuriviruManager.SetZIndex(a, 1.0f));
    EXPECT_EQ(ZList(1.0f), (std::vector<int>{b, a}));
    EXPECT_EQ(ZList(2.0f), std::vector<int>{}) << "an emptied list stays";
    EXPECT_EQ(GVuriviruManager.m_zOrder.Count(), 2u);

    // A negative width is not stored as it stands: the width remains the screen's 800 while the
    // height becomes 300.
    EXPECT_TRUE(GVuriviruManager.SetSize(a, -1.0f, 300.0f));
    EXPECT_EQ(Record(a).m_placement.m_size, Vec2(800, 300));
    EXPECT_TRUE(GVuriviruManager.SetSize(a, 300.0f, 200.0f));
    // Positions are given as shares of the screen: 0.25 * 800 = 200 and 0.5 * 600 = 300.
    EXPECT_TRUE(GVuriviruManager.SetPosition(a, 0.25f, 0.5f));
    EXPECT_EQ(Record(a).m_placement.m_position, Vec2(200, 300));
    // Copied by value, so it still holds the old corner when the resize has been handled.
    const CVuriviruPoint corner = Record(a).m_placement.m_points[0];
    GRender.m_renderWidth = 1000;
    GRender.m_renderHeight = 500;
    GEventManager.SyncEvent(GEventViewportResized, nullptr);
    // The resize replaces the size of 300 x 200 set above, and the position keeps its share of the
    // screen: 0.25 * 1000 = 250 and 0.5 * 500 = 250.
    EXPECT_EQ(Record(a).m_placement.m_size, Vec2(1000, 500)) << "a start follows the screen";
    EXPECT_EQ(Record(a).m_placement.m_position, Vec2(250, 250));
    EXPECT_FLOAT_EQ(Record(a).m_placement.m_points[0].x, corner.x) << "the corners stay";

    EXPECT_TRUE(GVuriviruManager.SetUseSafeViewport(GVuriviruManager.GetById(b), true));
    // The safe region in GRender was not changed with the screen, so its old size and centre are
    // the ones used.
    EXPECT_EQ(Record(b).m_placement.m_size, Vec2(720, 540));
    EXPECT_EQ(Record(b).m_placement.m_position, Vec2(400, 300));
    GEventManager.SyncEvent(GEventViewportResized, nullptr);
    EXPECT_EQ(Record(b).m_placement.m_size, Vec2(1000, 500)) << "resizes still follow the screen";

    for (const int unknown : {-1, 999})
    {
        EXPECT_FALSE(GVuriviruManager.SetSize(unknown, 1.0f, 1.0f));
        EXPECT_FALSE(GVuriviruManager.SetZIndex(unknown, 1.0f));
        EXPECT_FALSE(GVuriviruManager.SetAlpha(unknown, 1.0f));
    }
}

TEST_F(VuriviruManagerTest, ASecondStartOfOneObjectLeavesOneId)
{
    CVuriviruObjectPtr object = MakeNode("twice");
    object->timeline_length = 100.0f;
    const int first = GVuriviruManager.Start(object, 0.0f, 0.0f, false, false);
    // The object is already playing, so this start replaces its id and its z-index instead of
    // adding a second record. The old id must vanish from both the id map and the list at 0, or it
    // would be drawn twice.
    const int second = GVuriviruManager.Start(object, 0.0f, 3.0f, false, false);
    EXPECT_NE(first, second);
    EXPECT_FALSE(GVuriviruManager.GetById(first));
    EXPECT_FALSE(GVuriviruManager.SetAlpha(first, 0.5f));
    EXPECT_EQ(GVuriviruManager.GetById(second), object);
    EXPECT_EQ(ZList(0.0f), std::vector<int>{});
    EXPECT_EQ(ZList(3.0f), std::vector<int>{second});
    EXPECT_EQ(GVuriviruManager.m_byId.Count(), 1u);
}

TEST_F(VuriviruManagerTest, EntityObjectsKeepTheirIdWhileRunningAndTheirPolygonsBounds)
{
    AddTree("screen");
    // The x values 9, 2 and 4 span 2 to 9, giving width 7 and centre 5.5. The y values 1, 5 and -3
    // give height 8 and centre 1.
    const TDynArray<Vec2> polygon = Polygon({Vec2(9, 1), Vec2(2, 5), Vec2(4, -3)});
    const CVuriviruObjectPtr object = GVuriviruManager.Create(String("screen"), polygon);
    ASSERT_TRUE(object);
    // Looked up by object, since Create registers a record without giving it a playing id. The
    // reference is used until the Destroy below, so the record must stay at one address through
    // start and stop.
    const CVuriviruManager::CPlaying& record = *GVuriviruManager.FindPlaying(object.Get());
    EXPECT_EQ(record.m_placement.m_size, Vec2(7, 8)) << "the first point's x stays the maximum";
    EXPECT_EQ(record.m_placement.m_position, Vec2(5.5f, 1.0f));
    EXPECT_EQ(record.m_placement.m_points.Count(), 3u);
    EXPECT_TRUE(record.m_placement.m_clipToRoot);
    EXPECT_FALSE(record.m_isRunning || record.m_draw || record.m_ownsObject);
    EXPECT_EQ(record.m_playingId, -1);

    // The start's size, 64 by 32, takes the place of the polygon's bounds.
    const int id = GVuriviruManager.StartEntityVuriviru(object, 0.0f, Vec3(64, 32, 0), nullptr, false);
    EXPECT_EQ(record.m_placement.m_size, Vec2(64, 32));
    // Starting an entity object that is already running keeps its id but still takes over the
    // sound flag, now true.
    EXPECT_EQ(GVuriviruManager.StartEntityVuriviru(object, 0.0f, Vec3(8, 8, 0), nullptr, true), id);
    EXPECT_TRUE(record.m_soundEnabled);
    EXPECT_EQ(ZList(0.0f), std::vector<int>{}) << "entity objects are not drawn by the manager";
    EXPECT_TRUE(GVuriviruManager.StopEntityVuriviru(object, 0.0f));
    // Stopping takes the id away and leaves the record, unlike a screen object, whose record goes
    // with the stop.
    EXPECT_FALSE(GVuriviruManager.GetById(id));
    EXPECT_EQ(GVuriviruManager.FindPlaying(object.Get()), &record) << "still registered";
    // Removes the record itself, so the reference above must not be read after this line.
    EXPECT_TRUE(GVuriviruManager.Destroy(object));
    EXPECT_EQ(GVuriviruManager.StartEntityVuriviru(object, 0.0f, Vec3(8, 8, 0), nullptr, true), -1);
}

TEST_F(VuriviruManagerTest, BlendOutIdsCountDownAndJoinTheirZList)
{
    const CVuriviruObjectPtr first = MakeNode("first");
    const CVuriviruObjectPtr second = MakeNode("second");
    GVuriviruManager.BleandOutAndDestroy(first, 1.0f, 0.0f, 4.0f);
    GVuriviruManager.BleandOutAndDestroy(second, 1.0f, 0.0f, 4.0f);
    ASSERT_EQ(GVuriviruManager.m_blendOut.Count(), 2u);
    // The map is ordered by key and the ids count down, so its first entry is the one added last.
    const int newest = GVuriviruManager.m_blendOut.begin()->first;
    // At least two ids have been given by now, so the later one is -2 or lower whatever ran
    // before.
    EXPECT_LT(newest, -1);
    // The older blend-out has the higher id and stands first: a list keeps the order of arrival
    // and does not sort by id.
    EXPECT_EQ(ZList(4.0f), (std::vector<int>{newest + 1, newest}));
    EXPECT_EQ(GVuriviruManager.m_blendOut.Find(newest)->second.m_object, second);
    first->Destroy();
    second->Destroy();
}

// --- The tick ---

TEST_F(VuriviruManagerTest, FadesRunOnTheEngineClockAndAFadedOutObjectStops)
{
    AddTree("hud");
    const int id = GVuriviruManager.StartFile(String("hud"), 2.0f, 0.0f, false, false);
    // No game time passes, yet one second of engine time is half of the two-second fade-in and
    // brings the fade to 0.5.
    Frame(0.0f, 1.0f);
    EXPECT_FLOAT_EQ(Record(id).m_fade, 0.5f);
    EXPECT_TRUE(GVuriviruManager.Stop(id, 1.0f));
    // The full second is scaled by the fade reached so far, 0.5 * 1 = 0.5, so an object caught
    // half faded in vanishes at the usual speed.
    EXPECT_FLOAT_EQ(Record(id).m_fadeDuration, 0.5f) << "half faded in, half the time out";
    // A quarter second is half of the shortened time, which takes the fade from 0.5 to 0.25. The
    // next equal frame reaches 0, and that same tick removes the record and its place in the list.
    Frame(0.0f, 0.25f);
    EXPECT_FLOAT_EQ(Record(id).m_fade, 0.25f);
    Frame(0.0f, 0.25f);
    EXPECT_FALSE(GVuriviruManager.GetById(id));
    EXPECT_EQ(ZList(0.0f), std::vector<int>{});

    const int other = GVuriviruManager.StartFile(String("hud"), 0.0f, 0.0f, false, false);
    CVuriviruManager::CPlaying& record = Record(other);
    // Sets the fade by hand, because the calls used here fade to 0 or 1 and this case needs an end
    // between them.
    record.m_fadeFrom = 1.0f;
    record.m_fadeTo = 0.5f;
    record.m_fadeTime = 0.0f;
    record.m_fadeDuration = 1.0f;
    // Twice the fade's duration in one frame: the fade halts at its end value of 0.5 and does not
    // run on. Only reaching 0 stops an object.
    Frame(0.0f, 2.0f);
    EXPECT_FLOAT_EQ(Record(other).m_fade, 0.5f) << "a fade to 0.5 only sets the fade";
    EXPECT_TRUE(GVuriviruManager.GetById(other));
}

TEST_F(VuriviruManagerTest, InPauseEngineTimeRecordsPlayAndGameTimeOnesStand)
{
    AddTree("hud");
    const int engine = GVuriviruManager.StartFile(String("hud"), 0.5f, 0.0f, false, false);
    const int game = GVuriviruManager.StartFile(String("hud"), 0.5f, 0.0f, false, false);
    EXPECT_TRUE(GVuriviruManager.SetUseEngineTime(engine, true));
    // A frame as in a pause, with engine time running and game time standing. Half a second
    // completes both fades, while only the record on engine time gets a play delta.
    Frame(0.0f, 0.5f);
    EXPECT_FLOAT_EQ(Record(engine).m_playDelta, 0.5f);
    EXPECT_FLOAT_EQ(Record(game).m_playDelta, 0.0f);
    EXPECT_FLOAT_EQ(Record(engine).m_fade, 1.0f);
    EXPECT_FLOAT_EQ(Record(game).m_fade, 1.0f);
    EXPECT_TRUE(GVuriviruManager.SetPaused(game, true));
    // Game time runs again here, so the 0 below comes from the record's own pause.
    Frame(1.0f, 1.0f);
    EXPECT_FLOAT_EQ(Record(game).m_playDelta, 0.0f) << "a paused record does not advance";
}

TEST_F(VuriviruManagerTest, ABlendOutWaitsFadesOnGameTimeAndGoes)
{
    const CVuriviruObjectPtr object = MakeNode("fading");
    GVuriviruManager.BleandOutAndDestroy(object, 1.0f, 2.0f, 0.0f);
    const int id = GVuriviruManager.m_blendOut.begin()->first;
    // The game time adds up to 1, 1, 1.75, 2, 2.5 and 2.75. Up to 2 the blend-out waits at full
    // alpha; from the frame that reaches 2 on, each frame takes off its game time, giving 0.75,
    // 0.25 and then the end. The second step's five engine seconds change nothing.
    struct SStep
    {
        float game;
        float real;
        float alpha; // -1: gone
    } steps[] = {{1.0f, 1.0f, 1.0f},   {0.0f, 5.0f, 1.0f},  {0.75f, 1.0f, 1.0f},
                 {0.25f, 0.0f, 0.75f}, {0.5f, 0.0f, 0.25f}, {0.25f, 0.0f, -1.0f}};
    for (const SStep& step : steps)
    {
        Frame(step.game, step.real);
        SCOPED_TRACE(m_clocks.m_gameTime);
        const auto* blendOut = GVuriviruManager.m_blendOut.Find(id);
        // Once the alpha is used up, the entry and its id in the z list must go in the same tick,
        // or drawing would meet an id without an object.
        if (step.alpha < 0.0f)
        {
            EXPECT_EQ(blendOut, nullptr);
            EXPECT_EQ(ZList(0.0f), std::vector<int>{});
            EXPECT_EQ(object->m_parent.Get(), nullptr);
        }
        else
        {
            ASSERT_NE(blendOut, nullptr);
            EXPECT_FLOAT_EQ(blendOut->second.m_blendAlpha, step.alpha);
        }
    }
}

TEST_F(VuriviruManagerTest, ObjectsThatEndOrHideAreStopped)
{
    AddTree("short", 1.0f);
    AddTree("long");
    const int ending = GVuriviruManager.StartFile(String("short"), 0.0f, 0.0f, false, false);
    const int hidden = GVuriviruManager.StartFile(String("long"), 0.0f, 0.0f, false, false);
    // The timeline of "short" is 1 long: after this frame it stands at 0.5, and the next takes it
    // to 1.25, past its end.
    Frame(0.5f, 0.5f);
    EXPECT_TRUE(GVuriviruManager.GetById(ending));
    Frame(0.75f, 0.75f);
    EXPECT_FALSE(GVuriviruManager.GetById(ending)) << "stopped in the tick that passed its end";
    // ForceStop acts on the object alone. The manager notices at its next tick and removes the
    // record then.
    GVuriviruManager.GetById(hidden)->ForceStop();
    Frame(0.1f, 0.1f);
    EXPECT_FALSE(GVuriviruManager.GetById(hidden));
    EXPECT_EQ(GVuriviruManager.m_playing.Count(), 0u);
}

// --- Events ---

TEST_F(VuriviruManagerTest, EventsWaitForSendEventsButMouseMovesGoAtOnce)
{
    AddTree("menu");
    const int id = GVuriviruManager.StartFile(String("menu"), 0.0f, 0.0f, false, false);
    CVuriviruManager::CPlaying& record = Record(id);
    const CVuriviruObjectPtr root = GVuriviruManager.GetById(id);
    // The record has no script object yet, so the event is dropped when raised and does not wait
    // for one to be set later.
    GVuriviruManager.SendEvent(root, root, String("ignored"));
    EXPECT_EQ(GVuriviruManager.m_events.Count(), 0u) << "no script object listens";
    EXPECT_TRUE(GVuriviruManager.SetSquirrelId(id, 7));
    EXPECT_EQ(m_host.m_events, std::vector<std::string>{"7 menu mouse_moved 0"}) << "its hover check";
    // The hover check may have queued more than the move it sent, so the queue and the host's list
    // are both cleared before the counting starts.
    GVuriviruManager.m_events.Clear();
    m_host.m_events.clear();
    GVuriviruManager.SendEvent(record, root, String("mouse_down"), 0);
    // Raised after mouse_down but delivered first, as mouse moves do not pass through the queue.
    GVuriviruManager.SendEvent(record, root, String("mouse_moved"), 0);
    EXPECT_EQ(m_host.m_events, std::vector<std::string>{"7 menu mouse_moved 0"});
    // Raises an event while the queue is being sent. It has to wait for the next SendEvents,
    // otherwise a handler that answers each event with another would keep one call running
    // forever.
    m_host.m_onEvent = [&](const String& name)
    {
        if (name == String("mouse_down"))
            GVuriviruManager.SendEvent(root, root, String("child_finished"));
    };
    GVuriviruManager.SendEvents();
    EXPECT_EQ(m_host.m_events, (std::vector<std::string>{"7 menu mouse_moved 0", "7 menu mouse_down 0"}));
    GVuriviruManager.SendEvents();
    EXPECT_EQ(m_host.m_events.back(), "7 menu child_finished 0") << "raised by a handler, delivered next time";

    // Both kinds of event are refused for a paused record, the immediate and the queued. The count
    // stays at the three delivered so far.
    GVuriviruManager.SetPaused(id, true);
    GVuriviruManager.SendEvent(record, root, String("mouse_moved"), 0);
    GVuriviruManager.SendEvent(record, root, String("key_down"), 13);
    GVuriviruManager.SendEvents();
    EXPECT_EQ(m_host.m_events.size(), 3u) << "a paused record's events are dropped";
}

TEST_F(VuriviruManagerTest, AHandlerStoppingRecordsEndsTheWalkSafely)
{
    AddTree("a");
    AddTree("b");
    const int a = GVuriviruManager.StartFile(String("a"), 0.0f, 0.0f, false, false);
    const int b = GVuriviruManager.StartFile(String("b"), 0.0f, 0.0f, false, false);
    GVuriviruManager.SetSquirrelId(a, 1);
    GVuriviruManager.SetSquirrelId(b, 2);
    GVuriviruManager.m_events.Clear(); // the hover checks' events
    m_host.m_events.clear();
    // Queues two events per record, one for the root and one for a new child, so there is work
    // left for both trees when the first handler runs.
    for (const int id : {a, b})
    {
        const CVuriviruObjectPtr root = GVuriviruManager.GetById(id);
        GVuriviruManager.SendEvent(Record(id), root, String("first"), 0);
        GVuriviruManager.SendEvent(Record(id), root->CreateItem(String("child")), String("second"), 0);
    }
    // Stops both records during the first delivery and again on each later one, where Stop just
    // answers false.
    m_host.m_onEvent = [&](const String&)
    {
        GVuriviruManager.Stop(a, 0.0f);
        GVuriviruManager.Stop(b, 0.0f);
    };
    GVuriviruManager.SendEvents();
    // All four lines arrive although the records are gone: a queued event carries its own script
    // number and its own reference to the node, so it needs no record to be delivered.
    EXPECT_EQ(m_host.m_events,
              (std::vector<std::string>{"1 a first 0", "1 child second 0", "2 b first 0", "2 child second 0"}));
    EXPECT_EQ(GVuriviruManager.m_playing.Count(), 0u);
}

// --- Drawing ---

class VuriviruManagerDrawing : public TGlobalStateTest<VuriviruManagerTest>
{
protected:
    // The base SetUp comes first, since it sets the screen size and installs the host. Recording
    // is turned on last, so that Render leaves its work in m_drawn for the tests; the base
    // TearDown turns it off again.
    void SetUp() override
    {
        TGlobalStateTest<VuriviruManagerTest>::SetUp();
        AddTree("hud");
        GVuriviruManager.m_recording = true;
    }
    int Start(float z) { return GVuriviruManager.StartFile(String("hud"), 0.0f, z, false, false); }
    // The objects drawn, by playing id, with their alpha; outlines as "outline".
    std::vector<std::string> Drawn()
    {
        // Entries pile up from call to call, so the list is emptied before the pass that is to be
        // read.
        GVuriviruManager.m_drawn.Clear();
        GVuriviruManager.Render();
        std::vector<std::string> drawn;
        for (const CVuriviruManager::SDrawn& d : GVuriviruManager.m_drawn)
        {
            // An entry without an object is a hover outline, which has a rectangle and a colour
            // but no alpha worth naming.
            if (!d.m_object)
            {
                drawn.push_back("outline");
                continue;
            }
            // Stays as it is when the id map does not know the object, as blend-outs have no
            // playing id.
            std::string name = "blend-out";
            for (const auto& entry : GVuriviruManager.m_byId)
                if (entry.second.Get() == d.m_object)
                    name = std::to_string(entry.first);
            // std::to_string writes six decimals, so five characters keep three of them: 0.125000
            // becomes "0.125".
            drawn.push_back(name + "@" + std::to_string(d.m_alpha).substr(0, 5));
        }
        return drawn;
    }
    static std::string At(int id, const char* alpha = "1.000") { return std::to_string(id) + "@" + alpha; }
};

TEST_F(VuriviruManagerDrawing, ObjectsAreHandedOverInZAndStartOrder)
{
    const int a = Start(1.0f);
    const int b = Start(1.0f);
    const int c = Start(0.0f);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{At(c), At(a), At(b)}));
    // Moving away and back appends a to the list again, so b is now drawn before it, although a
    // started first.
    GVuriviruManager.SetZIndex(a, 2.0f);
    GVuriviruManager.SetZIndex(a, 1.0f);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{At(c), At(b), At(a)}));
    CVuriviruManager::CPlaying& record = Record(c);
    // The fade and the record's alpha are multiplied: 0.25 * 0.5 = 0.125.
    record.m_fade = 0.25f;
    GVuriviruManager.SetAlpha(c, 0.5f);
    EXPECT_EQ(Drawn().front(), At(c, "0.125"));
}

// A window's tree is drawn at the window's turn (DrawNow), not in the
// z-ordered pass, whatever its z; DrawNow keeps the record's own switches.
TEST_F(VuriviruManagerDrawing, OwnerDrawnRecordsLeaveThePassAndDrawWhenTheirOwnerAsks)
{
    // Both stand far above the z of 5 below, so the pass would draw them last if they were still
    // part of it.
    const int page = Start(1000.0f);
    const int question = Start(1000.0f);
    const int hud = Start(5.0f);
    GVuriviruManager.SetDrawnByOwner(page, true);
    GVuriviruManager.SetDrawnByOwner(question, true);
    EXPECT_EQ(Drawn(), std::vector<std::string>{At(hud)});
    // The owner's order, the reverse of the start order here.
    GVuriviruManager.m_drawn.Clear();
    // Each call draws one record at once, so the recorded order is the order of the calls and
    // neither z nor start order matters.
    EXPECT_TRUE(GVuriviruManager.DrawNow(question));
    EXPECT_TRUE(GVuriviruManager.DrawNow(page));
    ASSERT_EQ(GVuriviruManager.m_drawn.Count(), 2u);
    EXPECT_EQ(GVuriviruManager.m_drawn[0].m_object, GVuriviruManager.GetById(question).Get());
    EXPECT_EQ(GVuriviruManager.m_drawn[1].m_object, GVuriviruManager.GetById(page).Get());
    GVuriviruManager.m_drawn.Clear();
    // Being drawn by an owner does not lift the record's own switch: with drawing off, DrawNow
    // answers false and records nothing.
    GVuriviruManager.SetDraw(page, false);
    EXPECT_FALSE(GVuriviruManager.DrawNow(page)) << "hidden";
    EXPECT_FALSE(GVuriviruManager.DrawNow(-5)) << "no record";
    EXPECT_EQ(GVuriviruManager.m_drawn.Count(), 0u);
    // The record kept its z-index while its owner drew it, so it returns behind the hud at 1000
    // without being set again.
    GVuriviruManager.SetDrawnByOwner(question, false);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{At(hud), At(question)})) << "back in the pass";
}

TEST_F(VuriviruManagerDrawing, HiddenRecordsStillOutlineTheirHoveredObjects)
{
    VDebugVuriviru.ForceSet(1);
    const int id = Start(0.0f);
    CVuriviruManager::CPlaying& record = Record(id);
    const CVuriviruObjectPtr root = GVuriviruManager.GetById(id);
    // The rectangle is given by centre and size, so the outline must run from (100 - 10, 50 - 5)
    // to (100 + 10, 50 + 5), which is (90, 45) to (110, 55).
    root->m_absolute.m_position = Vec2(100, 50);
    root->m_absolute.m_size = Vec2(20, 10);
    // Marks the root as hovered without any mouse move, so the outline depends on the hover set
    // alone.
    record.m_hovered.Insert(root);
    // Turns off the object itself. The outline is then the only entry, which shows that it does
    // not hang on this switch.
    GVuriviruManager.SetDraw(id, false);
    EXPECT_EQ(Drawn(), std::vector<std::string>{"outline"});
    const CVuriviruManager::SDrawn& outline = GVuriviruManager.m_drawn[0];
    EXPECT_EQ(outline.m_min, Vec2(90, 45));
    EXPECT_EQ(outline.m_max, Vec2(110, 55));
    EXPECT_EQ(outline.m_color, 0xFFFF0000u);
    EXPECT_EQ(outline.m_group, 39u);
    VDrawVuriviru.ForceSet(0);
    EXPECT_EQ(Drawn(), std::vector<std::string>{}) << "r_draw_vuriviru 0 draws no outline either";
}

// A video player whose fullscreen video plays.
class CFullscreenVideo : public IVuriviruVideo
{
public:
    bool IsFullscreenVideoPlaying() const override { return true; }
};

TEST_F(VuriviruManagerDrawing, PauseLoadsAndVideosHideWhatTheirRecordsDoNotAllow)
{
    const int plain = Start(0.0f);
    const int inPause = Start(0.0f);
    const int inVideo = Start(0.0f);
    // The three records cover the switches: plain allows neither case, inPause keeps the default
    // of being drawn in a pause, and inVideo is allowed in a video but not in a pause.
    GVuriviruManager.SetDrawInPause(plain, false);
    GVuriviruManager.SetDrawInPause(inVideo, false);
    GVuriviruManager.SetDrawInVideo(inVideo, true);
    const CVuriviruObjectPtr fading = MakeNode("fading");
    GVuriviruManager.BleandOutAndDestroy(fading, 1.0f, 0.0f, 0.0f);
    // The blend-out shares z 0 with the records and was added last, so it comes last. No tick has
    // run, so its alpha is still 1.
    const std::vector<std::string> all = {At(plain), At(inPause), At(inVideo), "blend-out@1.000"};
    EXPECT_EQ(Drawn(), all);
    // Any bit set in the pause word counts as a pause for drawing. The blend-out has no such
    // switch and stays visible.
    m_host.m_pause = 4;
    EXPECT_EQ(Drawn(), (std::vector<std::string>{At(inPause), "blend-out@1.000"}));
    m_host.m_pause = 0;
    m_host.m_loading = 2;
    // A level load follows the same switch as a pause, so the list is the same as above.
    EXPECT_EQ(Drawn(), (std::vector<std::string>{At(inPause), "blend-out@1.000"}));
    m_host.m_loading = 0;
    CFullscreenVideo video;
    GVuriviruVideo.Install(video);
    // During a fullscreen video even the blend-out is left out, and the record that allows videos
    // is the one drawn.
    EXPECT_EQ(Drawn(), std::vector<std::string>{At(inVideo)});
    // The video object is a local, so it is taken out before the test ends and the global would
    // point at nothing.
    GVuriviruVideo.Uninstall(video);
    EXPECT_EQ(Drawn(), all);
    fading->Destroy();
}
