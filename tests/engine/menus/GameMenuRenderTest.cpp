// Floating messages in their Vuriviru boxes (reading times, the shrinking
// font, the scroll with its arrows, the one that owns the screen, the text's
// colour) and briefings (when they start, close and go, their agent's
// "BriefingEnd", hint briefings with hints switched off), and the loading
// screen that stops it all. Boxes are "text" items of a tree whose height
// in pixels sets the lines it holds (four pixels a line without fonts).
#include "core/files/FileSystem.h"
#include "engine/render/RenderList.h"
#include "tests/engine/menus/GameMenuMessagesFixture.h"
#include "tests/engine/sound/SoundEngineFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// A playing tree with a "text" box of that height (pixels) and "arrows".
int StartBox(float height)
{
    CVuriviruObjectPtr root(new CVuriviruObject(String("box")));
    root->timeline_length = 100.0f;
    CVuriviruObjectPtr text = root->CreateItem(String("text"));
    text->timeline_length = -1.0f;
    text->base_size_type = 2;
    text->base_size = Vec2(400.0f, height);
    CVuriviruObjectPtr arrows = root->CreateItem(String("arrows"));
    arrows->timeline_length = -1.0f;
    arrows->visible = false;
    return GVuriviruManager.Start(root, 0.0f, 10.0f, false, false);
}

// The briefing's frame as the data holds it, in the data folder.
const char* const BriefingXml = R"xml(<object id="briefing" timeline_length="100">
  <object id="text" timeline_length="-1" base_size_type="2" base_size="(400,100)" />
  <object id="arrows" timeline_length="-1" visible="0" />
</object>
)xml";

class GameMenuFloating : public GameMenuMessagesTest
{
protected:
    void SetUp() override
    {
        GameMenuMessagesTest::SetUp();
        m_briefingPath = GFileSystem.GetDataFolder() + "\\vuriviru\\vx\\hud\\briefing.aix";
        ASSERT_TRUE(
            GFileSystem.SetVirtualFile(m_briefingPath, BriefingXml, static_cast<uint32_t>(std::strlen(BriefingXml))));
    }
    void TearDown() override
    {
        GFileSystem.RemoveVirtualFile(m_briefingPath);
        GameMenuMessagesTest::TearDown();
    }

    static CGameMenuManager::CFloatingMessage* Floating(int id)
    {
        auto* found = GGameMenuManager.m_floatingMessages.Find(id);
        return found ? &found->second : nullptr;
    }
    // A floating message of the text in a new box; the first frame lays it out.
    static int Show(const wchar_t* text, float height)
    {
        const int id = GGameMenuManager.CreateFloatingMessage(String("no_voice"), UniString(text), StartBox(height));
        Frame(0.01f);
        return id;
    }

    String m_briefingPath;
};

TEST_F(GameMenuFloating, ATextThatFitsReadsByTheWordsOfItsLastLineAndThreeSecondsALineBefore)
{
    struct SCase
    {
        const wchar_t* text;
        float time;
    };
    for (const SCase& c : {SCase{L"one two", 2.5f}, SCase{L"a b c d e f", 3.0f}, SCase{L"x\ny\na b c d", 9.0f}})
    {
        SCOPED_TRACE(Text(UniString(c.text)));
        const int id = Show(c.text, 100.0f);
        ASSERT_NE(Floating(id), nullptr);
        EXPECT_FLOAT_EQ(GGameMenuManager.FloatingMessageTime(id), c.time);
        EXPECT_EQ(Floating(id)->m_font, String("vx_36"));
        GGameMenuManager.ClearMessages(true);
    }
}

TEST_F(GameMenuFloating, ALongTextShrinksSixSizesThenScrollsTwoLinesWithItsArrows)
{
    // Two lines fit; five come: the font cannot help (no fonts), so it
    // stops six sizes down and the text scrolls.
    const int id = Show(L"l1\nl2\nl3\nl4\nl5", 8.0f);
    CGameMenuManager::CFloatingMessage* message = Floating(id);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->m_font, String("vx_30"));
    ASSERT_EQ(message->m_lines.Count(), 5u);
    // Last visible line 1 of one word: 2.25 + 3, then 3 + 3.2 for the rest.
    EXPECT_FLOAT_EQ(message->m_time, 2.25f + 3.0f + 3.0f + 3.2f);

    ASSERT_TRUE(FramesUntil(0.02f, 500, [&] { return message->m_scrolling; }));
    EXPECT_EQ(message->m_typedLine, 1);
    const CVuriviruObjectPtr arrows =
        GVuriviruManager.GetById(message->m_vuriviruId)->FindItem(String("arrows"), false);
    Frame(0.02f);
    EXPECT_TRUE(arrows->visible);
    // It waits three seconds, then glides two lines (4 pixels each) up.
    ASSERT_TRUE(FramesUntil(0.02f, 200, [&] { return message->m_scrollAnim > 0.0f; }));
    EXPECT_GT(message->m_scrollWait, 3.0f);
    ASSERT_TRUE(FramesUntil(0.02f, 30, [&] { return !message->m_scrolling; }));
    EXPECT_FLOAT_EQ(message->m_scrollOffset, 8.0f);
    EXPECT_TRUE(arrows->visible);
    // The typing goes on to the last line, and then the arrows go.
    ASSERT_TRUE(FramesUntil(0.02f, 2000, [&] { return message->m_typedLine == 4; }));
    ASSERT_TRUE(FramesUntil(0.02f, 2000, [&] { return !arrows->visible; }));
}

TEST_F(GameMenuFloating, OfTwoTheSecondWaitsHiddenAndPausedUntilTheFirstHasEnded)
{
    CGameMenuManager& m = GGameMenuManager;
    const int firstBox = StartBox(100.0f);
    const int secondBox = StartBox(100.0f);
    m.CreateFloatingMessage(String("a"), UniString(L"first"), firstBox);
    const int second = m.CreateFloatingMessage(String("b"), UniString(L"second"), secondBox);
    Frame(0.02f);
    Frame(0.02f);
    EXPECT_FALSE(GVuriviruManager.FindPlaying(secondBox)->m_draw);
    EXPECT_TRUE(GVuriviruManager.FindPlaying(secondBox)->m_isPaused);
    EXPECT_TRUE(Floating(second)->m_lines.Empty());

    GVuriviruManager.Stop(firstBox, 0.0f);
    Frame(0.02f);
    Frame(0.02f);
    EXPECT_TRUE(GVuriviruManager.FindPlaying(secondBox)->m_draw);
    EXPECT_FALSE(Floating(second)->m_lines.Empty());
}

// Shown or hidden is every frame's state, whatever else changed the
// drawing or pause of the boxes in between.
TEST_F(GameMenuFloating, WhatElseShowsOrHidesTheBoxesIsUndoneOnTheNextFrame)
{
    CGameMenuManager& m = GGameMenuManager;
    const int firstBox = StartBox(100.0f);
    const int secondBox = StartBox(100.0f);
    m.CreateFloatingMessage(String("a"), UniString(L"first"), firstBox);
    m.CreateFloatingMessage(String("b"), UniString(L"second"), secondBox);
    Frame(0.02f);
    for (const int box : {firstBox, secondBox})
    {
        GVuriviruManager.SetDraw(box, box == secondBox);
        GVuriviruManager.SetPaused(box, box == firstBox);
    }
    Frame(0.02f);
    EXPECT_TRUE(GVuriviruManager.FindPlaying(firstBox)->m_draw);
    EXPECT_FALSE(GVuriviruManager.FindPlaying(firstBox)->m_isPaused);
    EXPECT_FALSE(GVuriviruManager.FindPlaying(secondBox)->m_draw);
    EXPECT_TRUE(GVuriviruManager.FindPlaying(secondBox)->m_isPaused);
}

// A "text" item that comes to a box later makes its message the owner; one
// that goes lets the next message own the screen again.
TEST_F(GameMenuFloating, ATextItemComingOrGoingMovesTheScreenToItsMessageOrTheNext)
{
    CGameMenuManager& m = GGameMenuManager;
    CVuriviruObjectPtr root(new CVuriviruObject(String("late")));
    root->timeline_length = 100.0f;
    const int lateBox = GVuriviruManager.Start(root, 0.0f, 10.0f, false, false);
    const int nextBox = StartBox(100.0f);
    const int late = m.CreateFloatingMessage(String("a"), UniString(L"late"), lateBox);
    const int next = m.CreateFloatingMessage(String("b"), UniString(L"next"), nextBox);
    Frame(0.02f);
    Frame(0.02f);
    EXPECT_TRUE(Floating(late)->m_lines.Empty());
    EXPECT_FALSE(Floating(next)->m_lines.Empty()) << "the first without a text item owns nothing";

    CVuriviruObjectPtr text = root->CreateItem(String("text"));
    text->timeline_length = -1.0f;
    text->base_size_type = 2;
    text->base_size = Vec2(400.0f, 100.0f);
    Frame(0.02f);
    Frame(0.02f);
    EXPECT_FALSE(Floating(late)->m_lines.Empty());
    EXPECT_FALSE(GVuriviruManager.FindPlaying(nextBox)->m_draw);

    ASSERT_TRUE(root->DeleteChild(text));
    Frame(0.02f);
    EXPECT_TRUE(GVuriviruManager.FindPlaying(nextBox)->m_draw);
    EXPECT_FALSE(GVuriviruManager.FindPlaying(nextBox)->m_isPaused);
}

TEST_F(GameMenuFloating, TheTextTakesTheAlphaOfItsVuriviruInItsOwnColour)
{
    GFontRender.m_recording = true;
    const int box = StartBox(100.0f);
    GVuriviruManager.SetAlpha(box, 0.5f);
    GGameMenuManager.CreateFloatingMessage(String("a"), UniString(L"abc"), box);
    ASSERT_TRUE(FramesUntil(0.02f, 100, [] { return GFontRender.m_printed.Count() > 0; }));
    const CFontRender::SPrinted& printed = GFontRender.m_printed[GFontRender.m_printed.Count() - 1];
    EXPECT_EQ(printed.m_colour, (128u << 24) + 0x19DDF4u);
    EXPECT_EQ(printed.m_group, 39);
    EXPECT_EQ(printed.m_flags, 0);
}

TEST_F(GameMenuFloating, ABriefingWaitsForQuietThenClosesAfterItsTimeAndTheNextStarts)
{
    CGameMenuManager& m = GGameMenuManager;
    m.m_messageSlots[4].m_text = UniString(L"still shown");
    ASSERT_TRUE(Run("::allow <- false;"));
    m.PushBriefing(String("first"), UniString(L"one two"), String(), false, 21);
    m.PushBriefing(String("second"), UniString(L"three"), String(), false, 22);
    Frame(0.02f);
    EXPECT_EQ(m.m_briefings[0].m_floatingId, -1); // a line is shown
    m.m_messageSlots[4].m_text = UniString();
    Frame(0.02f);
    EXPECT_EQ(m.m_briefings[0].m_floatingId, -1); // not allowed
    ASSERT_TRUE(Run("::allow <- true;"));
    Frame(0.02f);
    const CGameMenuManager::CBriefing& first = m.m_briefings[0];
    ASSERT_NE(first.m_vuriviruId, -1);
    const int floating = first.m_floatingId;
    ASSERT_NE(Floating(floating), nullptr);
    EXPECT_TRUE(Floating(floating)->m_briefing);
    EXPECT_FALSE(GVuriviruManager.FindPlaying(first.m_vuriviruId)->m_drawInPause);
    const float started = GSystem.m_gameTime;

    // Laid out on its next frame: "one two" reads 2.5 s; then it closes,
    // tells its agent, and goes half a second later.
    ASSERT_TRUE(FramesUntil(0.05f, 200, [&] { return m.m_briefings[0].m_vuriviruId == -1; }));
    EXPECT_NEAR(GSystem.m_gameTime - started, 2.5f, 0.06f);
    EXPECT_EQ(Events(), "21 19 BriefingEnd");
    const float closed = GSystem.m_gameTime;
    ASSERT_TRUE(FramesUntil(0.05f, 200, [&] { return m.m_briefings[0].m_key == String("second"); }));
    EXPECT_NEAR(GSystem.m_gameTime - closed, 3.0f, 0.06f); // the display time and 0.5 s
    Frame(0.02f);
    EXPECT_NE(m.m_briefings[0].m_vuriviruId, -1);
}

TEST_F(GameMenuFloating, AHintBriefingWithHintsOffClosesAtOnceWithoutItsEnd)
{
    CGameMenuManager& m = GGameMenuManager;
    m.PushBriefing(String("hint"), UniString(L"jump"), String(), true, 30);
    Frame(0.02f);
    ASSERT_NE(m.m_briefings[0].m_vuriviruId, -1);
    VEnableHints.ForceSet(0);
    Frame(0.02f);
    EXPECT_EQ(m.m_briefings[0].m_vuriviruId, -1);
    EXPECT_EQ(Events(), "");
}

TEST_F(GameMenuFloating, TheLoadingScreenStopsEverythingAndClearsTheSurround)
{
    CGameMenuManager& m = GGameMenuManager;
    m.m_loadingVuriviru = CVuriviruObjectPtr(new CVuriviruObject(String("loading")));
    m.PushMessage(UniString(L"waiting"), CGameMenuManager::EMT_Message, -1, String());
    m.PushBriefing(String("b"), UniString(L"x"), String(), false, -1);
    GRender.GetCurrentRenderList().m_clearSurroundMonitors = 0;
    Frame(0.05f);
    EXPECT_EQ(GRender.GetCurrentRenderList().m_clearSurroundMonitors, 1);
    EXPECT_EQ(m.m_messages.Count(), 1u);
    EXPECT_EQ(m.m_briefings[0].m_floatingId, -1);
    GRender.GetCurrentRenderList().m_clearSurroundMonitors = 0;
}

// The same with the sound engine over the sample projects (no device: the
// driver's facts are the test's), the gui and VO banks loaded.
class GameMenuVoiceOver : public GameMenuFloating
{
protected:
    void SetUp() override
    {
        GameMenuFloating::SetUp();
        SoundEventsTesting::SetDriverFacts(&m_facts);
        GSoundEngine = new CSoundEngine;
        m_files.InstallSampleSounds();
        ASSERT_TRUE(GSoundEngine->Init());
        ASSERT_TRUE(GSoundEngine->LoadBank(String("data/sound/gui.fev"), true));
        ASSERT_TRUE(GSoundEngine->LoadBank(String("data/sound/vo.fev"), true));
    }
    void TearDown() override
    {
        DeleteSoundEngine();
        SoundEventsTesting::SetDriverFacts(nullptr);
        m_files.Remove();
        GameMenuFloating::TearDown();
    }

    SoundEventsTesting::SDriverFacts m_facts;
    CSoundTestFiles m_files;
};

TEST_F(GameMenuVoiceOver, ABriefingWithAVoiceClosesASecondAfterTheVoiceAndPlaysItsChimes)
{
    CGameMenuManager& m = GGameMenuManager;
    const uint32_t before = GSoundEngine->GetInstanceCount();
    m.PushBriefing(String("sample_floating"), UniString(L"a voice"), String(), false, 8);
    Frame(0.02f);
    EXPECT_GT(GSoundEngine->GetInstanceCount(), before) << "the fade-in chime";
    Frame(0.02f);
    const int floating = m.m_briefings[0].m_floatingId;
    ASSERT_NE(Floating(floating), nullptr);
    EXPECT_FLOAT_EQ(Floating(floating)->m_time, 0.0f);
    EXPECT_EQ(Floating(floating)->m_voice, String("VO/strings/sample_floating"));
    // While the voice plays the briefing stays, however long.
    for (int i = 0; i < 50; ++i)
        Frame(0.05f);
    ASSERT_TRUE(GSoundEngine->IsPlayingSoundByName("VO/strings/sample_floating", true));
    EXPECT_NE(m.m_briefings[0].m_vuriviruId, -1);
    GSoundEngine->StopAllSounds(true, nullptr);
    Frame(0.05f);
    const float ended = GSystem.m_gameTime;
    ASSERT_TRUE(FramesUntil(0.05f, 100, [&] { return m.m_briefings[0].m_vuriviruId == -1; }));
    EXPECT_NEAR(GSystem.m_gameTime - ended, 1.0f, 0.06f);
    EXPECT_EQ(Events(), "8 19 BriefingEnd");
}

// A floating message without a voice-over keeps its reading time.
TEST_F(GameMenuVoiceOver, WithoutAVoiceTheReadingTimeStays)
{
    const int id = Show(L"one two", 100.0f);
    EXPECT_FLOAT_EQ(GGameMenuManager.FloatingMessageTime(id), 2.5f);
    EXPECT_TRUE(Floating(id)->m_voice.IsEmpty());
}
// A key's name in a floating message prints as the line layout drew it: no
// tags, blanks for the no-break markers, its characters carrying button 0's
// value on the line it was wrapped onto, also while typed.
TEST_F(GameMenuFloating, AKeyInTheTextPrintsAsAButtonRunOnItsLine)
{
    GFontRender.m_recording = true;
    const int id = GGameMenuManager.CreateFloatingMessage(
        String("no_voice"), UniString(L"Jump\nwith <BTN>\u00ACSPACE\u00AC</BTN> now"), StartBox(100.0f));
    const std::string second = "with  SPACE  now";
    std::vector<unsigned> button(second.size(), 0u);
    for (size_t i = 5; i < 12; ++i)
        button[i] = 1u << 24;
    std::vector<std::vector<unsigned>> typed; // the second line's values at each length printed
    ASSERT_TRUE(FramesUntil(0.01f, 2000,
                            [&]
                            {
                                for (const CFontRender::SPrinted& printed : GFontRender.m_printed)
                                {
                                    const std::string text = printed.m_text.c_str();
                                    EXPECT_EQ(text.find_first_of("<>\xC2"), std::string::npos) << text;
                                    if (text.rfind("with", 0) == 0)
                                    {
                                        EXPECT_EQ(text, second.substr(0, text.size()));
                                        typed.emplace_back(printed.m_values.begin(), printed.m_values.end());
                                    }
                                }
                                GFontRender.m_printed.Clear();
                                const CGameMenuManager::CFloatingMessage* message = Floating(id);
                                return message && message->m_typedLine == 1 &&
                                       message->m_typedChar + 1 >= static_cast<int>(second.size());
                            }));
    ASSERT_FALSE(typed.empty());
    for (const std::vector<unsigned>& values : typed)
        EXPECT_EQ(values, std::vector<unsigned>(button.begin(), button.begin() + static_cast<long>(values.size())));
    Frame(0.01f);
    ASSERT_FALSE(GFontRender.m_printed.Empty());
    const CFontRender::SPrinted& last = GFontRender.m_printed[GFontRender.m_printed.Count() - 1];
    EXPECT_EQ(std::string(last.m_text.c_str()), second);
    EXPECT_EQ(std::vector<unsigned>(last.m_values.begin(), last.m_values.end()), button);
}
} // namespace
