// Timelines of small trees played by the least manager: the states a
// frame's time puts a node in, its events and sounds, loops, and the
// operations that start, pause and re-aim nodes and their videos. Events
// and sounds are read from the manager's records of them, video calls from
// a recording player.

#include "core/files/FileSystem.h"
#include "engine/render/Render.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "tests/engine/vuriviru/RecordedVideo.h"
#include "tests/engine/vuriviru/VuriviruTestTree.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// The root is played through the global manager, whose record of events the tests read. They
// advance either the whole tree from the root or the child alone. What a test leaves in the
// manager would reach the next one, so TearDown shuts it down.
class VuriviruPlayback : public ::testing::Test
{
protected:
    // A playing root of length 100 (so that it plays throughout) with one
    // child "n".
    void SetUp() override
    {
        m_root = MakeNode("root");
        m_root->timeline_length = 100.0f;
        m_node = m_root->CreateItem(String("n"));
        m_id = StartListened(m_root);
        // Borrowed from the manager's entry for the playing root; it is of use only while that
        // entry exists, so not after the root has stopped or the manager has shut down.
        m_state = &GVuriviruManager.FindPlaying(m_id)->m_placement;
    }
    void TearDown() override
    {
        GVuriviruManager.Shutdown();
        // The video slots took the shared text and video texture.
        GTexRes.Shutdown();
    }

    bool Advance(float time) { return m_root->SetDelta(false, time, *m_state, CVuriviruAtlasPtr()); }
    // Hands the child the root's computed state as its parent without advancing the root, so the
    // time given is the child's parent time and the root's own delta stays as it was.
    bool AdvanceNode(float time) { return m_node->SetDelta(false, time, m_root->m_absolute, CVuriviruAtlasPtr()); }

    // The events sent so far, as "node event".
    static std::vector<std::string> Events()
    {
        std::vector<std::string> events;
        for (const CVuriviruManager::CEventToSend& event : GVuriviruManager.m_events)
            events.push_back(std::string(event.m_object->id.c_str()) + " " + event.m_event.c_str());
        return events;
    }
    // The sounds the node has played so far, in their order.
    static std::vector<std::string> Sounds(const CVuriviruObject& node)
    {
        std::vector<std::string> sounds;
        if (node.m_absolute.m_sound0Played)
            sounds.push_back(node.sound0.c_str());
        if (node.m_absolute.m_sound1Played)
            sounds.push_back(node.sound1.c_str());
        return sounds;
    }

    CVuriviruObjectPtr m_root;
    CVuriviruObjectPtr m_node;
    CVuriviruObject::CAbsoluteInfo* m_state = nullptr;
    int m_id = -1;
};

const std::vector<std::string> Finished = {"n child_finished"};

TEST_F(VuriviruPlayback, AnOffNodeAnswersFalseAndChangesNothing)
{
    for (bool enabled : {false, true})
    {
        SCOPED_TRACE(enabled);
        // Each pass switches off exactly one of the two flags, which shows that either is enough
        // to stop the node.
        m_node->visible = enabled;
        m_node->m_absolute.m_enabled = !enabled;
        // A marker no frame of this test would produce; it would be overwritten if the node were
        // advanced.
        m_node->m_parentDelta = -7.0f;
        EXPECT_FALSE(AdvanceNode(1.0f));
        EXPECT_FLOAT_EQ(m_node->m_parentDelta, -7.0f);
    }
}

// Waiting still answers true, since the node has not finished. The markers in the child's parent
// delta and in the position show that nothing was computed or passed down.
TEST_F(VuriviruPlayback, BeforeItsStartANodeWaitsAndAdvancesNothingBelow)
{
    m_node->timeline_start = 5.0f;
    const CVuriviruObjectPtr below = m_node->CreateItem(String("below"));
    below->m_parentDelta = -7.0f;
    m_node->m_absolute.m_position = Vec2(-3.0f, -3.0f);
    EXPECT_TRUE(AdvanceNode(2.0f));
    EXPECT_FLOAT_EQ(below->m_parentDelta, -7.0f);
    EXPECT_FLOAT_EQ(m_node->m_absolute.m_position.x, -3.0f);
    // Visible before its start, it is computed.
    m_node->timeline_visible_before_start = true;
    EXPECT_TRUE(AdvanceNode(2.0f));
    // Start 5 and time 2 give the node a delta of -3, and that is the time its child receives.
    EXPECT_FLOAT_EQ(below->m_parentDelta, -3.0f);
}

// The start is 0 and the length 4. Reversed, the delta is 4 minus the time, so 1, 3, 5 and 6 give
// 3, 1, -1 and -2, and the end is passed when it falls below zero. Only the plain node answers
// false once finished; the finish event is sent once in every case.
TEST_F(VuriviruPlayback, EndsOfTimelines)
{
    struct SStep
    {
        float time;
        bool result;
        float delta;
        // The number of events since the case began, not those of this step, so an event sent
        // twice would show as 2.
        size_t events;
    };
    struct SCase
    {
        const char* name;
        bool reversed;
        bool keepFinal;
        std::vector<SStep> steps;
    } cases[] = {
        {"a reversed node runs from its end to its start, then finishes once and stays",
         true,
         false,
         {{1.0f, true, 3.0f, 0}, {3.0f, true, 1.0f, 0}, {5.0f, true, -1.0f, 1}, {6.0f, true, -2.0f, 1}}},
        {"a plain node finishes on its first frame past the end",
         false,
         false,
         {{1.0f, true, 1.0f, 0}, {5.0f, false, 5.0f, 1}, {6.0f, false, 6.0f, 1}}},
        {"kept final, it goes on answering true", false, true, {{5.0f, true, 5.0f, 1}, {6.0f, true, 6.0f, 1}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GVuriviruManager.m_events.Clear();
        // The three cases share one node, and the reset makes it ready to finish again. The
        // timeline fields are set afterwards, so that nothing the reset does to them carries into
        // the case.
        m_node->ForceStartReset(1.0f);
        m_node->timeline_length = 4.0f;
        m_node->timeline_reversedp = c.reversed;
        m_node->timeline_keep_final_visible = c.keepFinal ? 1 : 0;
        for (const SStep& step : c.steps)
        {
            SCOPED_TRACE(step.time);
            EXPECT_EQ(AdvanceNode(step.time), step.result);
            EXPECT_FLOAT_EQ(m_node->m_delta, step.delta);
            EXPECT_EQ(GVuriviruManager.m_events.Count(), step.events);
        }
        EXPECT_EQ(Events(), Finished);
    }
}

// With a length of 1 the whole part of the time is the loop and the rest the delta: 2.5 is loop 2
// at 0.5. At 3.5 the three loops are used up, and the node answers false, sends its event and
// stops its video.
TEST_F(VuriviruPlayback, ALoopingChildPlaysItsLoopsThenFinishesAndStopsItsVideo)
{
    CRecordedVideo video;
    m_node->timeline_length = 1.0f;
    m_node->timeline_loop = true;
    m_node->timeline_loops_repeat = 3;
    m_node->video_filename = String("videos/loop.ogv");
    for (int loop = 0; loop < 3; ++loop)
    {
        SCOPED_TRACE(loop);
        EXPECT_TRUE(AdvanceNode(float(loop) + 0.5f));
        EXPECT_EQ(m_node->m_loopCount, loop);
        EXPECT_NEAR(m_node->m_delta, 0.5f, 1e-5f);
    }
    // No event may be sent between loops; the finish belongs to the end of the last one.
    EXPECT_TRUE(Events().empty());
    // Made, started and paused once; moved to the start of each new loop.
    EXPECT_EQ(video.m_calls, (std::vector<std::string>{"create vuriviru false 0", "play 41", "pause 41",
                                                       "goto 41 0.500000", "goto 41 0.500000"}));
    // Cleared so that the last check sees the calls of the finishing frame alone.
    video.m_calls.clear();
    EXPECT_FALSE(AdvanceNode(3.5f));
    EXPECT_EQ(Events(), Finished);
    EXPECT_EQ(video.m_calls, std::vector<std::string>{"stop 41 0"});
}

// Time 1.5 begins loop 1. The reset of the played flags reaches the node and its direct children
// and stops there, so a grandchild's sounds are not heard again with each loop of the node.
TEST_F(VuriviruPlayback, ANewLoopClearsTheSoundsOfTheNodeAndItsChildrenOnly)
{
    m_node->timeline_length = 1.0f;
    m_node->timeline_loop = true;
    const CVuriviruObjectPtr child = m_node->CreateItem(String("child"));
    const CVuriviruObjectPtr grandchild = child->CreateItem(String("grandchild"));
    EXPECT_TRUE(AdvanceNode(0.5f));
    // The flags are set by hand; the nodes need no sound names for this.
    for (CVuriviruObject* node : {m_node.Get(), child.Get(), grandchild.Get()})
        node->m_absolute.m_sound0Played = node->m_absolute.m_sound1Played = true;
    EXPECT_TRUE(AdvanceNode(1.5f));
    EXPECT_FALSE(m_node->m_absolute.m_sound0Played);
    EXPECT_FALSE(child->m_absolute.m_sound1Played);
    EXPECT_TRUE(grandchild->m_absolute.m_sound0Played);
}

// A child's second sound waits until the delta reaches the length, so 1.9 of 2 is still too early.
// The root is 100 long, so its second sound at time 0 cannot come from having reached the end.
TEST_F(VuriviruPlayback, DefaultSoundsPlayAtTheStartAndTheEndOnARootBothAtTheStart)
{
    m_node->timeline_length = 2.0f;
    // Kept final so that the frame at the end still answers true.
    m_node->timeline_keep_final_visible = 1;
    m_node->sound0 = String("start");
    m_node->sound1 = String("end");
    EXPECT_TRUE(AdvanceNode(0.0f));
    EXPECT_EQ(Sounds(*m_node), std::vector<std::string>{"start"});
    EXPECT_TRUE(AdvanceNode(1.9f));
    EXPECT_EQ(Sounds(*m_node).size(), 1u);
    EXPECT_TRUE(AdvanceNode(2.0f));
    EXPECT_EQ(Sounds(*m_node), (std::vector<std::string>{"start", "end"}));

    m_root->sound0 = String("root_start");
    m_root->sound1 = String("root_end");
    EXPECT_TRUE(Advance(0.0f));
    EXPECT_EQ(Sounds(*m_root), (std::vector<std::string>{"root_start", "root_end"}));
}

// The delta is held while the parent's time runs on. It stands at 3 from time 3 to the last paused
// frame at 8, so the frame at 9 adds one second and gives 4, not 9.
TEST_F(VuriviruPlayback, PausedANodeGoesOnFromWhereItStopped)
{
    m_node->timeline_length = 50.0f;
    EXPECT_TRUE(Advance(3.0f));
    m_node->SetPaused(true);
    for (float time = 4.0f; time <= 8.0f; time += 1.0f)
    {
        EXPECT_TRUE(Advance(time));
        EXPECT_FLOAT_EQ(m_node->m_delta, 3.0f);
    }
    m_node->SetPaused(false);
    EXPECT_TRUE(Advance(9.0f));
    EXPECT_FLOAT_EQ(m_node->m_delta, 4.0f);
}

TEST_F(VuriviruPlayback, ForcedStarts)
{
    m_root->timeline_length = 4.0f;
    // Half the parent's length in: 2 s.
    m_node->ForceStart(-0.5f, 1.0f, false);
    // The forced delta counts from the node's start, so the start is taken off before the
    // comparison.
    EXPECT_FLOAT_EQ(m_node->m_delta - m_node->GetDeltaStart(), 2.0f);

    // Twice as long, from the end backwards.
    m_node->m_deltaLength = 3.0f;
    m_node->ForceStartReversed(2.0f);
    EXPECT_FLOAT_EQ(m_node->timeline_length, 6.0f);
    EXPECT_TRUE(m_node->timeline_reversedp);
    EXPECT_FLOAT_EQ(m_node->m_delta, 6.0f);

    // A reset keeps relative values unscaled and scales absolute ones.
    const CVuriviruObjectPtr relative = m_node->CreateItem(String("relative"));
    // Negative values are fractions of the parent's length and grow with it by themselves;
    // multiplying them too would apply the factor twice.
    relative->timeline_length = relative->m_deltaLength = -0.5f;
    relative->timeline_start = relative->m_startDelta = -0.25f;
    const CVuriviruObjectPtr absolute = m_node->CreateItem(String("absolute"));
    absolute->timeline_length = absolute->m_deltaLength = 3.0f;
    absolute->timeline_start = absolute->m_startDelta = 1.0f;
    m_node->ForceStartReset(2.0f);
    EXPECT_FLOAT_EQ(relative->timeline_length, -0.5f);
    EXPECT_FLOAT_EQ(relative->timeline_start, -0.25f);
    EXPECT_FLOAT_EQ(absolute->timeline_length, 6.0f);
    EXPECT_FLOAT_EQ(absolute->timeline_start, 2.0f);
}

// In a sequence the loop number modulo the pool size picks the sprite, with the bare name standing
// for 0: loops 0 to 3 give s, s_1, s_2 and s again. The second half covers the random choice of
// one child in each loop.
TEST_F(VuriviruPlayback, PoolsAndRandomChildrenPerLoop)
{
    m_node->timeline_length = 1.0f;
    m_node->timeline_loop = true;
    m_node->sprite = String("s");
    m_node->sprite_random_pool = 3;
    m_node->sprite_random_pool_type = String("sequence");
    const char* expected[] = {"s", "s_1", "s_2", "s"};
    for (int loop = 0; loop < 4; ++loop)
    {
        EXPECT_TRUE(AdvanceNode(float(loop) + 0.5f));
        EXPECT_STREQ(m_node->m_absolute.m_sprite.m_name.c_str(), expected[loop]) << loop;
    }

    // A fixed seed makes the picks the same on each run with the same library.
    std::srand(7);
    const CVuriviruObjectPtr picker = m_root->CreateItem(String("picker"));
    picker->timeline_length = 1.0f;
    picker->timeline_loop = true;
    picker->random_child_visible = true;
    for (const char* name : {"a", "b", "c"})
        picker->CreateItem(String(name));
    int32_t last = -1;
    for (int loop = 0; loop < 30; ++loop)
    {
        SCOPED_TRACE(loop);
        // Called directly, because AdvanceNode plays m_node and the picker is a different child of
        // the root.
        EXPECT_TRUE(picker->SetDelta(false, float(loop) + 0.5f, m_root->m_absolute, CVuriviruAtlasPtr()));
        int enabled = 0;
        // No child has -1 as its number, so this also catches a first loop in which no child was
        // enabled.
        int32_t key = -1;
        for (const auto& child : picker->m_children)
            if (child.second->m_absolute.m_enabled)
            {
                ++enabled;
                key = child.first;
            }
        EXPECT_EQ(enabled, 1);
        // The same child may not be picked twice running. If equal picks among three were allowed,
        // 30 loops without a repeat would come up less than once in a hundred thousand runs.
        EXPECT_NE(key, last);
        last = key;
    }
}

// A loop of no length has no loop index: the node finishes at once, once,
// with one warning (no division by it).
TEST_F(VuriviruPlayback, ALoopOfNoLengthFinishesAtOnce)
{
    m_node->timeline_length = 0.0f;
    m_node->timeline_loop = true;
    CWarningLog log(LOG_WARNING | LOG_ERROR);
    EXPECT_FALSE(AdvanceNode(0.5f));
    // The second frame answers false again but must add neither an event nor a log line; the exact
    // comparisons below would fail on a repeat.
    EXPECT_FALSE(AdvanceNode(1.5f));
    EXPECT_EQ(Events(), Finished);
    EXPECT_EQ(log.m_lines, std::vector<std::string>{"[Vuriviru] 'root.n': looping node of no length finished\n"});
}

// Random starts in (0, -1): the whole of the parent's length, also when the
// parent's length is a fraction of its own parent's.
TEST_F(VuriviruPlayback, RandomStartsLieWithinTheParentsLength)
{
    std::srand(3);
    m_node->timeline_length = -0.5f; // 50 s
    const CVuriviruObjectPtr inner = m_node->CreateItem(String("inner"));
    inner->timeline_loop_start_random = true;
    // Far longer than the highest possible start, so that the node cannot finish and the call
    // keeps answering true.
    inner->timeline_length = 1000.0f;
    float highest = 0.0f;
    for (int draw = 0; draw < 200; ++draw)
    {
        // A negative value makes the next frame draw a new start; without setting it back, the 200
        // passes would not be separate draws.
        inner->m_absolute.m_randomStart = -1.0f;
        EXPECT_TRUE(inner->SetDelta(false, 0.0f, m_node->m_absolute, CVuriviruAtlasPtr()));
        const float r = inner->m_absolute.m_randomStart;
        EXPECT_GE(r, 0.0f);
        EXPECT_LT(r, 50.0f);
        highest = std::max(highest, r);
    }
    // Shows that the draws use the upper half of the 50 s as well. A range taken from a wrong,
    // smaller length would pass both bounds above and fail here.
    EXPECT_GT(highest, 25.0f);
}

// Each level takes its own start off the time handed down. At 5 the node is at 3 and "early" at 2.
// "late" would be at -1 and has no video of its own, but its child is still visited, and its time
// is raised to 0 rather than sent negative.
TEST_F(VuriviruPlayback, VideoGoToMovesEachVideoToItsLocalTime)
{
    CRecordedVideo video;
    m_node->timeline_start = 2.0f;
    m_node->m_absolute.m_videoId = 1;
    const CVuriviruObjectPtr early = m_node->CreateItem(String("early"));
    early->timeline_start = 1.0f;
    early->m_absolute.m_videoId = 2;
    const CVuriviruObjectPtr late = m_node->CreateItem(String("late"));
    late->timeline_start = 4.0f;
    const CVuriviruObjectPtr below = late->CreateItem(String("below"));
    below->m_absolute.m_videoId = 3;
    m_node->VideoGoTo(5.0f, true);
    EXPECT_EQ(video.m_calls, (std::vector<std::string>{"goto 1 3.000000", "goto 2 2.000000", "goto 3 0.000000"}));
}

TEST_F(VuriviruPlayback, TheManagerStopsALoopingRootOnceItsLoopsAreUsedUp)
{
    const CVuriviruObjectPtr root = MakeNode("looping");
    root->timeline_length = 1.0f;
    root->timeline_loop = true;
    root->timeline_loops_repeat = 3;
    const int id = StartListened(root);
    int frames = 0;
    // The limit on frames turns a root that is never stopped into a failed check instead of a test
    // that hangs.
    while (GVuriviruManager.GetById(id) && frames < 40)
    {
        AdvanceManager(0.25f);
        ++frames;
    }
    EXPECT_EQ(GVuriviruManager.GetById(id).Get(), nullptr);
    // The test's own pointer keeps the root readable after the manager has dropped it.
    EXPECT_EQ(root->m_loopCount, 3);
    // Three loops of a second, then the frame past them.
    EXPECT_EQ(frames, 13);
    // The fixture's root is played by the same manager, but with a length of 100 it is far from
    // its end and sends nothing.
    EXPECT_EQ(Events(), std::vector<std::string>{"looping child_finished"});
}
// External trees from files under the data folder's "vuriviru".
class VuriviruExternal : public VuriviruPlayback
{
protected:
    void TearDown() override
    {
        // The manager is shut down first, while the files its trees were loaded from still exist.
        VuriviruPlayback::TearDown();
        for (const std::string& path : m_files)
            GFileSystem.RemoveVirtualFile(String(path.c_str()));
    }
    // Registers the text as a file under the folder in which external names are looked up, and
    // keeps the path so that TearDown can remove it.
    void AddTree(const std::string& name, const std::string& text)
    {
        const std::string path = std::string(GFileSystem.GetDataFolder().c_str()) + "\\vuriviru\\" + name;
        GFileSystem.SetVirtualFile(String(path.c_str()), text.c_str(), static_cast<uint32_t>(text.size()));
        m_files.push_back(path);
    }
    // An empty result stands for no external tree, so the trees used with this need an id of their
    // own.
    std::string ExternalId() const
    {
        const CVuriviruObjectPtr& external = m_node->m_absolute.m_external;
        return external ? external->id.c_str() : "";
    }
    std::vector<std::string> m_files;
};

// Without repeat the first pick holds for good: the same tree object is shown in loops 0, 1 and 2.
// With repeat each new loop loads a tree anew, even when the pick falls on the same file.
TEST_F(VuriviruExternal, APoolLoadsOnePickOnceAndWithRepeatANewOneEachLoop)
{
    for (const char* name : {"door", "door_1", "door_2"})
        AddTree(std::string(name) + ".aix", std::string("<object id=\"") + name + "\" />\n");
    std::srand(11);
    m_node->external_vuriviru = String("door.aix");
    m_node->external_vuriviru_random_pool = 3;
    m_node->timeline_length = 1.0f;
    m_node->timeline_loop = true;
    EXPECT_TRUE(AdvanceNode(0.25f));
    const CVuriviruObject* first = m_node->m_absolute.m_external.Get();
    ASSERT_NE(first, nullptr);
    // The loaded tree has the showing node as its parent, although it is held in m_external and
    // not among the children.
    EXPECT_EQ(first->m_parent.Get(), m_node.Get());
    for (float time : {0.5f, 1.5f, 2.5f})
        EXPECT_TRUE(AdvanceNode(time));
    EXPECT_EQ(m_node->m_absolute.m_external.Get(), first);

    m_node->external_vuriviru_random_repeat = true;
    std::vector<std::string> picks;
    // Loop 2 was the last one played, so 3 is the first that can pick again. Twenty loops are
    // enough for each of the three files to turn up with this seed.
    for (int loop = 3; loop < 23; ++loop)
    {
        const CVuriviruObject* before = m_node->m_absolute.m_external.Get();
        EXPECT_TRUE(AdvanceNode(float(loop) + 0.5f));
        // Every loop restarts a tree, the same file too.
        EXPECT_NE(m_node->m_absolute.m_external.Get(), before) << loop;
        picks.push_back(ExternalId());
    }
    for (const char* name : {"door", "door_1", "door_2"})
        EXPECT_NE(std::find(picks.begin(), picks.end(), name), picks.end()) << name;
}

// The forced start reaches into the tree just loaded: "inner" is hidden in the file and visible
// afterwards.
TEST_F(VuriviruExternal, NamesSwitchMissingFilesAndForcedStarts)
{
    AddTree("a.aix", "<object id=\"a\"><object id=\"inner\" visible=\"0\" /></object>\n");
    AddTree("b.aix", "<object id=\"b\" />\n");
    m_node->external_vuriviru = String("a.aix");
    m_node->external_vuriviru_force_start = String("inner");
    EXPECT_TRUE(AdvanceNode(0.5f));
    EXPECT_EQ(ExternalId(), "a");
    EXPECT_TRUE(m_node->m_absolute.m_external->FindItem(String("inner"), false)->visible);

    // In the same frame; an unknown forced id does nothing.
    m_node->external_vuriviru_force_start = String("nobody");
    // The switch takes place within the call, with no frame needed to see the new tree; an empty
    // name drops the tree in the same way.
    m_node->SetAnimName(String("b.aix"));
    EXPECT_EQ(ExternalId(), "b");
    m_node->SetAnimName(StringEmpty);
    EXPECT_EQ(ExternalId(), "");

    CWarningLog log(LOG_WARNING | LOG_ERROR);
    m_node->SetAnimName(String("missing.aix"));
    // Three frames with the missing name in place must give one message between them, so a failed
    // load is not tried again each frame.
    for (float time : {0.6f, 0.7f, 0.8f})
        EXPECT_TRUE(AdvanceNode(time));
    std::vector<std::string> cannot;
    // Other messages may be logged as well; a match of the prefix at position 0 keeps just the
    // lines about loading.
    for (const std::string& line : log.m_lines)
        if (line.rfind("Cannot load", 0) == 0)
            cannot.push_back(line);
    EXPECT_EQ(cannot, std::vector<std::string>{"Cannot load external vuriviru: missing.aix\n"});
}

// A file already in the chain above is refused. "self" is loaded once and its own request for
// itself fails, depth 1; "ping" loads "pong", whose request for "ping" fails, depth 2. The third
// name yields no tree at all.
TEST_F(VuriviruExternal, TreesNamingThemselvesOrEachOtherLoadNothingMore)
{
    AddTree("self.aix", "<object id=\"self\" timeline_length=\"5\" external_vuriviru=\"self.aix\" />\n");
    AddTree("ping.aix", "<object id=\"ping\" timeline_length=\"5\" external_vuriviru=\"pong.aix\" />\n");
    AddTree("pong.aix", "<object id=\"pong\" timeline_length=\"5\" external_vuriviru=\"ping.aix\" />\n");
    struct SCase
    {
        const char* file;
        const char* refused;
        int depth;
    } cases[] = {{"self.aix", "self.aix", 1}, {"ping.aix", "ping.aix", 2}, {"../up.aix", "../up.aix", 0}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.file);
        CWarningLog log(LOG_ERROR);
        m_node->SetAnimName(String(c.file));
        // The refusal is logged once over all three frames, as for a missing file.
        for (float time : {0.1f, 0.2f, 0.3f})
            EXPECT_TRUE(AdvanceNode(time));
        EXPECT_EQ(log.m_lines,
                  std::vector<std::string>{std::string("Cannot load external vuriviru: ") + c.refused + "\n"});
        int depth = 0;
        // Follows the chain of shown trees; it ends because the refused tree leaves a null pointer
        // at the bottom.
        for (const CVuriviruObject* tree = m_node->m_absolute.m_external.Get(); tree;
             tree = tree->m_absolute.m_external.Get())
            ++depth;
        EXPECT_EQ(depth, c.depth);
        // The walks keep to the same rule.
        CVuriviruObject::TTextureNames names;
        // Passing means returning: a walk that went back into a tree already in its chain would
        // not end.
        m_node->GetUsedTextures(names);
        m_node->Precache();
    }
}

TEST_F(VuriviruPlayback, RectanglesAndHits)
{
    m_node->base_size_type = 2;
    m_node->base_size = Vec2(100.0f, 100.0f);
    // The single key is an eighth of a turn, so the square of side 100 gets a bounding rectangle
    // of 100 times the root of 2, or 141.42.
    m_node->rotation = MakeCurve({Vec2(0.0f, 0.125f)});
    const CVuriviruObjectPtr child = m_node->CreateItem(String("child"));
    child->base_size = Vec2(0.5f, 0.5f);
    EXPECT_TRUE(Advance(0.0f));
    // Turned 45 degrees: the rectangle is wider than the node, the box is not.
    const Vec2 size = m_node->GetRectSize();
    EXPECT_NEAR(size.x, 141.42f, 0.05f);
    const Vec2 centre = m_node->m_absolute.m_position;
    // This point lies outside the turned square, whose edge is where x and y offsets add up to
    // 70.7, here 98. That it still hits shows that the test does not follow the rotation.
    const Vec2 corner = centre + Vec2(49.0f, 49.0f);
    CVuriviruObject::TNodeSet hits;
    m_root->CheckMousePosition(corner, hits);
    EXPECT_TRUE(hits.Find(m_node) != nullptr);
    EXPECT_TRUE(hits.Find(child) == nullptr);
    hits.Clear();
    // A node covered by its child is reported with it.
    m_root->CheckMousePosition(centre, hits);
    EXPECT_TRUE(hits.Find(m_node) != nullptr && hits.Find(child) != nullptr);
    hits.Clear();
    // Hiding the parent takes the child out of the hits too, although the child's own flag is
    // unchanged.
    m_node->visible = false;
    m_root->CheckMousePosition(centre, hits);
    EXPECT_TRUE(hits.Find(m_node) == nullptr && hits.Find(child) == nullptr);
    m_node->visible = true;

    // Cached for the frame, even when the polygon has moved.
    const Vec2 before = m_node->GetRectPosition();
    // Moves the polygon behind the cache's back; until the next frame the old rectangle is still
    // returned.
    for (CVuriviruPoint& point : m_node->m_absolute.m_points)
        point.x += 10.0f;
    EXPECT_FLOAT_EQ(m_node->GetRectPosition().x, before.x);
    // A frame of no time leaves the timeline where it is but ends the life of the cached
    // rectangle. The points are computed anew as well, so the shift of 10 is gone.
    AdvanceManager(0.0f);
    EXPECT_NEAR(m_node->GetRectPosition().x, centre.x, 0.01f);
    m_node->m_absolute.m_points.Clear();
    // Makes the cached rectangle count as old, so the emptied polygon is measured within the same
    // frame.
    m_node->m_absolute.m_rectFrame = 0;
    const Vec2 empty = m_node->GetRectSize();
    // With no points the bounds stay inverted, so the size is a large negative number and not
    // zero; code that uses it has to allow for that.
    EXPECT_FLOAT_EQ(empty.x, -199999.8f);
    EXPECT_FLOAT_EQ(empty.y, -199999.8f);
}

TEST_F(VuriviruPlayback, HoveringMirrorsTheMousesHeightByTheRenderHeight)
{
    struct SHost : IVuriviruHost
    {
        Vec2 GetMousePosition() const override { return m_mouse; }
        Vec2 m_mouse;
    } host;
    // The host is a local object, so it has to be taken out again by the Reset below before it
    // goes out of scope.
    GVuriviruHost.Install(host);
    // The render height is global; it is kept here and put back at the end for the tests that
    // follow.
    const uint32_t height = GRender.m_renderHeight;
    GRender.m_renderHeight = 700;
    m_node->base_size_type = 2;
    m_node->base_size = Vec2(10.0f, 10.0f);
    // The node has no position to aim the mouse at until a frame has been computed.
    EXPECT_TRUE(Advance(0.0f));
    const Vec2 centre = m_node->m_absolute.m_position;
    // The mouse counts its height from the opposite edge to the node, so a centre at 300 is hit by
    // a mouse at 400.
    host.m_mouse = Vec2(centre.x, 700.0f - centre.y);
    EXPECT_TRUE(m_node->IsHovered());
    host.m_mouse = Vec2(centre.x, centre.y + 50.0f);
    EXPECT_FALSE(m_node->IsHovered());
    GRender.m_renderHeight = height;
    GVuriviruHost.Reset();
}

// The crosshair's ray runs from the near point 10 units out along the view:
// a camera at (1, 2, 3) looking along +y with near 0.5 casts (1, 2.5, 3) to
// (1, 12, 3); a box 4 units beyond the near point is met at 4 / 9.5.
TEST(VuriviruCrosshair, TheDepthIsWhereTheViewMeetsTheWorld)
{
    struct SHost : IVuriviruHost
    {
        bool GetStereoView(SVuriviruStereoView& view) const override
        {
            view = SVuriviruStereoView{Vec3(1.0f, 2.0f, 3.0f), Vec3(0.0f, 1.0f, 0.0f), 0.5f};
            // The view is filled in either way; the returned flag alone says whether it may be
            // used.
            return m_stereo;
        }
        bool CastRay(const Vec3& from, const Vec3& to, uint32_t filter, float& fraction) const override
        {
            m_from = from;
            m_to = to;
            m_filter = filter;
            // Written on a miss too, as -1, so the caller has to go by the return value.
            fraction = m_fraction;
            return m_fraction >= 0.0f;
        }
        bool m_stereo = true;
        float m_fraction = -1.0f; // a miss
        // The ray is noted in a const method, hence the mutable fields.
        mutable Vec3 m_from;
        mutable Vec3 m_to;
        mutable uint32_t m_filter = 0;
    } host;
    struct SCase
    {
        const char* name;
        bool stereo;
        float fraction;
        float depth;
    };
    // The ray is 9.5 long, from 2.5 to 12, so a fraction of 4 / 9.5 is a depth of 4. A miss gives
    // the full 10, and without a stereo view the depth is 0 even though the host would report a
    // hit.
    const SCase cases[] = {
        {"a box 4 units beyond the near point", true, 4.0f / 9.5f, 4.0f},
        {"nothing within 10 units", true, -1.0f, 10.0f},
        {"no stereo camera", false, 4.0f / 9.5f, 0.0f},
    };
    GVuriviruHost.Install(host);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CVuriviruObjectPtr node = MakeNode("crosshair");
        // A depth none of the cases expects, so each result has to have been written by the call.
        node->m_stereoDepth = 7.0f;
        host.m_stereo = c.stereo;
        host.m_fraction = c.fraction;
        node->SetStereoDepthCrosshair();
        EXPECT_NEAR(node->m_stereoDepth, c.depth, 1e-5f);
        // Without a stereo view no ray is checked; the host would still hold the one from the case
        // before.
        if (c.stereo)
        {
            EXPECT_TRUE(host.m_from == Vec3(1.0f, 2.5f, 3.0f));
            EXPECT_TRUE(host.m_to == Vec3(1.0f, 12.0f, 3.0f));
            EXPECT_EQ(host.m_filter, 0x44052a1eu);
        }
        // No guard owns this node, so each case destroys its own.
        node->Destroy();
    }
    GVuriviruHost.Reset();
}
} // namespace
