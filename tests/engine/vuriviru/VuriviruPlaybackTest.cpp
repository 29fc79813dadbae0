// Timelines of small trees played by the least manager: the states a
// frame's time puts a node in, its events and sounds, loops, and the
// operations that start, pause and re-aim nodes and their videos. Events
// and sounds are read from the manager's records of them, video calls from
// a recording player.

#include "engine/vuriviru/VuriviruStandIn.h"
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
        m_id = GVuriviruManager.Play(m_root);
        m_state = &GVuriviruManager.m_records.Find(m_id)->second->m_state;
    }
    void TearDown() override { GVuriviruManager.Shutdown(); }

    bool Advance(float time) { return m_root->SetDelta(false, time, *m_state, CVuriviruAtlasPtr()); }
    bool AdvanceNode(float time) { return m_node->SetDelta(false, time, m_root->m_absolute, CVuriviruAtlasPtr()); }

    // The events sent so far, as "node event".
    static std::vector<std::string> Events()
    {
        std::vector<std::string> events;
        for (const CVuriviruManager::SEvent& event : GVuriviruManager.m_events)
            events.push_back(std::string(event.m_node->id.c_str()) + " " + event.m_event.c_str());
        return events;
    }
    static std::vector<std::string> Sounds()
    {
        std::vector<std::string> sounds;
        for (const String& sound : GVuriviruManager.m_playedSounds)
            sounds.push_back(sound.c_str());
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
        m_node->visible = enabled;
        m_node->m_absolute.m_enabled = !enabled;
        m_node->m_parentDelta = -7.0f;
        EXPECT_FALSE(AdvanceNode(1.0f));
        EXPECT_FLOAT_EQ(m_node->m_parentDelta, -7.0f);
    }
}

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
    EXPECT_FLOAT_EQ(below->m_parentDelta, -3.0f);
}

TEST_F(VuriviruPlayback, EndsOfTimelines)
{
    struct SStep
    {
        float time;
        bool result;
        float delta;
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
        if (!c.steps.empty())
            EXPECT_EQ(Events(), Finished);
    }
}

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
    EXPECT_TRUE(Events().empty());
    // Made, started and paused once; moved to the start of each new loop.
    EXPECT_EQ(video.m_calls, (std::vector<std::string>{"create vuriviru false 0", "play 41", "pause 41",
                                                       "goto 41 0.500000", "goto 41 0.500000"}));
    video.m_calls.clear();
    EXPECT_FALSE(AdvanceNode(3.5f));
    EXPECT_EQ(Events(), Finished);
    EXPECT_EQ(video.m_calls, std::vector<std::string>{"stop 41 0"});
}

TEST_F(VuriviruPlayback, ANewLoopClearsTheSoundsOfTheNodeAndItsChildrenOnly)
{
    m_node->timeline_length = 1.0f;
    m_node->timeline_loop = true;
    const CVuriviruObjectPtr child = m_node->CreateItem(String("child"));
    const CVuriviruObjectPtr grandchild = child->CreateItem(String("grandchild"));
    EXPECT_TRUE(AdvanceNode(0.5f));
    for (CVuriviruObject* node : {m_node.Get(), child.Get(), grandchild.Get()})
        node->m_absolute.m_sound0Played = node->m_absolute.m_sound1Played = true;
    EXPECT_TRUE(AdvanceNode(1.5f));
    EXPECT_FALSE(m_node->m_absolute.m_sound0Played);
    EXPECT_FALSE(child->m_absolute.m_sound1Played);
    EXPECT_TRUE(grandchild->m_absolute.m_sound0Played);
}

TEST_F(VuriviruPlayback, DefaultSoundsPlayAtTheStartAndTheEndOnARootBothAtTheStart)
{
    m_node->timeline_length = 2.0f;
    m_node->timeline_keep_final_visible = 1;
    m_node->sound0 = String("start");
    m_node->sound1 = String("end");
    EXPECT_TRUE(AdvanceNode(0.0f));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"start"});
    EXPECT_TRUE(AdvanceNode(1.9f));
    EXPECT_EQ(Sounds().size(), 1u);
    EXPECT_TRUE(AdvanceNode(2.0f));
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"start", "end"}));

    GVuriviruManager.m_playedSounds.Clear();
    m_root->sound0 = String("root_start");
    m_root->sound1 = String("root_end");
    EXPECT_TRUE(Advance(0.0f));
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"root_start", "root_end"}));
}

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
    EXPECT_FLOAT_EQ(m_node->m_delta - m_node->GetDeltaStart(), 2.0f);

    // Twice as long, from the end backwards.
    m_node->m_deltaLength = 3.0f;
    m_node->ForceStartReversed(2.0f);
    EXPECT_FLOAT_EQ(m_node->timeline_length, 6.0f);
    EXPECT_TRUE(m_node->timeline_reversedp);
    EXPECT_FLOAT_EQ(m_node->m_delta, 6.0f);

    // A reset keeps relative values unscaled and scales absolute ones.
    const CVuriviruObjectPtr relative = m_node->CreateItem(String("relative"));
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
        EXPECT_TRUE(picker->SetDelta(false, float(loop) + 0.5f, m_root->m_absolute, CVuriviruAtlasPtr()));
        int enabled = 0;
        int32_t key = -1;
        for (const auto& child : picker->m_children)
            if (child.second->m_absolute.m_enabled)
            {
                ++enabled;
                key = child.first;
            }
        EXPECT_EQ(enabled, 1);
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
    inner->timeline_length = 1000.0f;
    float highest = 0.0f;
    for (int draw = 0; draw < 200; ++draw)
    {
        inner->m_absolute.m_randomStart = -1.0f;
        EXPECT_TRUE(inner->SetDelta(false, 0.0f, m_node->m_absolute, CVuriviruAtlasPtr()));
        const float r = inner->m_absolute.m_randomStart;
        EXPECT_GE(r, 0.0f);
        EXPECT_LT(r, 50.0f);
        highest = std::max(highest, r);
    }
    EXPECT_GT(highest, 25.0f);
}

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
    const int id = GVuriviruManager.Play(root);
    int frames = 0;
    while (GVuriviruManager.GetById(id) && frames < 40)
    {
        GVuriviruManager.Advance(0.25f);
        ++frames;
    }
    EXPECT_EQ(GVuriviruManager.GetById(id).Get(), nullptr);
    EXPECT_EQ(root->m_loopCount, 3);
    // Three loops of a second, then the frame past them.
    EXPECT_EQ(frames, 13);
    EXPECT_EQ(Events(), std::vector<std::string>{"looping child_finished"});
}
} // namespace
