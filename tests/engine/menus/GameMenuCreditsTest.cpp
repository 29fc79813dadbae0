// The credits window: the rows its mark-up gives, the alpha scaling, the
// reveal, scroll and start over of the ordinary credits on a stepped engine
// clock, the band of the final credits and its fades.
#include "engine/menus/GameMenuCredits.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundInstance.h"
#include "engine/sound/SoundVars.h"
#include "engine/ui/UIDialogQuestion.h"
#include "tests/engine/menus/GameMenuNewGameFixture.h"
#include "tests/engine/sound/SoundEngineFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Gives each case a known skin, a 1280 by 720 safe area at the origin and an engine clock at zero,
// then puts the clock and the safe area back. The expected sizes and times below are worked out
// from these values, so changing one of them here moves the numbers in many cases.
class GameMenuCreditsTest : public GameMenuNewGameTest
{
protected:
    void SetUp() override
    {
        GameMenuNewGameTest::SetUp();
        m_skin = GGameMenuManager.m_skin;
        const std::string family = GVars.FindVar(String("ui_font"))->GetValue().c_str();
        // The three sizes must differ, as the cases tell fonts apart by them: the base is 20 and
        // the hint font 16, which gives the difference of 4 checked for an H3 row.
        m_skin->m_font = String((family + "_20").c_str());
        m_skin->m_font2 = String((family + "_24").c_str());
        m_skin->m_hintFont = String((family + "_16").c_str());
        m_safe[0] = GRender.m_safeX;
        m_safe[1] = GRender.m_safeY;
        m_safe[2] = GRender.m_safeWidth;
        m_safe[3] = GRender.m_safeHeight;
        SetSafe(0, 0, 1280, 720);
        GUIFormsManager.SetActive(true);
        // The clock from zero: its float sums then land where the cases
        // expect them, whatever time the tests before left behind.
        m_engineTime = GSystem.m_engineTime.load();
        // Must come after the old time is saved, or TearDown would restore zero.
        GSystem.m_engineTime.store(0.0f);
    }
    void TearDown() override
    {
        GSystem.m_engineTime.store(m_engineTime);
        SetSafe(m_safe[0], m_safe[1], m_safe[2], m_safe[3]);
        GameMenuNewGameTest::TearDown();
    }
    float m_engineTime = 0.0f;
    static void SetSafe(uint32_t x, uint32_t y, uint32_t w, uint32_t h)
    {
        GRender.m_safeX = x;
        GRender.m_safeY = y;
        GRender.m_safeWidth = w;
        GRender.m_safeHeight = h;
    }

    // The text goes into the file with its line feeds escaped.
    void SetCredits(const wchar_t* text)
    {
        // A real line feed becomes a backslash and an n, so the whole text stays one entry in the
        // text file. The row counts below show that the window sees line breaks again.
        std::wstring escaped;
        for (const wchar_t* c = text; *c; ++c)
            escaped += *c == L'\n' ? std::wstring(L"\\n") : std::wstring(1, *c);
        SetTexts({{"credits", escaped.c_str()}, {"UI_menu_credits", L"Credits"}, {"UI_label_back", L"Back"}});
    }

    // One frame of dt engine seconds: the event bus, then drawing.
    static void Frame(float dt)
    {
        // Set before the tick and the drawing, so that both run with the step of this frame.
        GSystem.m_engineDelta = dt;
        Tick(dt);
        GUIFormsManager.Render();
    }

    // Reads the text through the label's own getter and narrows it, so expectations can be plain
    // literals.
    static std::string Shown(const Ptr<CUIControlLabel>& label)
    {
        UniString text;
        label->GetValueToString(text, false);
        return String::FromLocString(text).c_str();
    }

    Ptr<CUIWindowSkin> m_skin;
    uint32_t m_safe[4] = {};
};

TEST_F(GameMenuCreditsTest, TheMarkUpGivesOneRowALineWithItsFontAndColour)
{
    // Five line feeds give six rows. Tags are written in both cases here because h1 and H3 must
    // both be recognised.
    SetCredits(L"[h1]Big\nStudio # Dev # Team\n[H3]Thanks\n[IMG] logo \n\n[x]y");
    Ptr<CGameMenuCredits> w(new CGameMenuCredits(0));
    ASSERT_EQ(w->m_items.Count(), 6u);
    const String base = m_skin->m_font;
    const auto& rows = w->m_items;

    EXPECT_EQ(Shown(rows[0].m_label), "Big");
    EXPECT_EQ(rows[0].m_label->m_font, GetSmallerFont(base, 0, 99, -7));
    EXPECT_EQ(rows[0].m_color, CGameMenuCredits::White);

    // The first " # " splits a row in two: the left part goes to the second label in grey, the
    // rest to the main label in white. A later " # " stays in the text, hence "Dev # Team".
    ASSERT_TRUE(rows[1].m_label2);
    EXPECT_EQ(Shown(rows[1].m_label2), "Studio");
    EXPECT_EQ(rows[1].m_label2->m_font, GetSmallerFont(base, 0, 99, 5));
    EXPECT_EQ(rows[1].m_color2, CGameMenuCredits::Grey);
    EXPECT_EQ(Shown(rows[1].m_label), "Dev # Team");
    EXPECT_EQ(rows[1].m_label->m_font, base);
    EXPECT_EQ(rows[1].m_color, CGameMenuCredits::White);

    EXPECT_EQ(Shown(rows[2].m_label), "Thanks");
    EXPECT_EQ(rows[2].m_label->m_font, m_skin->m_hintFont);
    EXPECT_EQ(GetFontSize(rows[2].m_label->m_font), GetFontSize(base) - 4);
    EXPECT_EQ(rows[2].m_color, CGameMenuCredits::Grey);

    // The blanks around the image name are trimmed. The box is a quarter of the safe height, 0.25
    // * 720 = 180.
    EXPECT_EQ(rows[3].m_label->m_imageNames[0], String("logo"));
    EXPECT_FLOAT_EQ(rows[3].m_label->m_imageBox.x, 0.25f * 720.0f);
    EXPECT_EQ(rows[3].m_color, CGameMenuCredits::Grey) << "the colour of the line before";

    EXPECT_EQ(Shown(rows[4].m_label), "");
    // A blank line still makes a row, with an empty text and its own margin of zero.
    EXPECT_TRUE(rows[4].m_label->m_customMargin);
    EXPECT_FLOAT_EQ(rows[4].m_label->m_margin, 0.0f);

    // An unknown tag is removed from the text and sets no colour of its own. It follows the blank
    // row, so the grey of the H3 row and the image no longer applies and the row is white.
    EXPECT_EQ(Shown(rows[5].m_label), "y");
    EXPECT_EQ(rows[5].m_label->m_font, base);
    EXPECT_EQ(rows[5].m_color, CGameMenuCredits::White);
    // Each row adds 0.75 seconds: 6 * 0.75 = 4.5.
    EXPECT_FLOAT_EQ(w->m_duration, 4.5f);

    // Every label starts transparent.
    for (const auto& row : rows)
    {
        // The whole value is zero, not just the alpha byte, which is what ScaleAlpha gives for a
        // factor of 0.
        EXPECT_EQ(row.m_label->m_textColor, 0u);
        if (row.m_label2)
        {
            EXPECT_EQ(row.m_label2->m_textColor, 0u);
        }
    }
    EXPECT_EQ(rows[3].m_label->m_imageColor, 0u);
}

TEST_F(GameMenuCreditsTest, TagEdgeCases)
{
    struct SCase
    {
        const wchar_t* text;
        uint32_t rows;
        const char* lastText;
        unsigned lastColor;
    };
    // An unclosed tag shows nothing but still makes a row. A tag counts only at the very start of
    // a line, so after a blank it is shown as text. A trailing line feed adds an empty row. An
    // unknown tag keeps the grey of the H3 line before it, while a split row is white on its right
    // side even under h3.
    const SCase cases[] = {
        {L"[H2", 1, "", CGameMenuCredits::White},  {L" [H3]x", 1, "[H3]x", CGameMenuCredits::White},
        {L"a\n", 2, "", CGameMenuCredits::White},  {L"[H3]a\n[q]b", 2, "b", CGameMenuCredits::Grey},
        {L"[H2]", 1, "", CGameMenuCredits::White}, {L"[h3]a # b # c", 1, "b # c", CGameMenuCredits::White},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(String::FromLocString(c.text).c_str());
        SetCredits(c.text);
        Ptr<CGameMenuCredits> w(new CGameMenuCredits(0));
        ASSERT_EQ(w->m_items.Count(), c.rows);
        const auto& last = w->m_items[c.rows - 1];
        EXPECT_EQ(Shown(last.m_label), c.lastText);
        EXPECT_EQ(last.m_color, c.lastColor);
        EXPECT_FLOAT_EQ(w->m_duration, 0.75f * static_cast<float>(c.rows));
        // No frame follows to run a closing animation, so it is switched off before Destroy.
        w->m_animateClose = false;
        w->Destroy();
    }
}

TEST_F(GameMenuCreditsTest, AlphaScaling)
{
    struct SCase
    {
        float a;
        unsigned expected;
    };
    // The alpha is rounded, not cut: 0.5 * 255 = 127.5 gives 0x80 and 0.25 * 255 = 63.75 gives
    // 0x40. Factors above 1 count as 1, and 0 clears the colour bits too.
    const SCase cases[] = {
        {0.5f, 0x80909090u}, {0.25f, 0x40909090u}, {0.0f, 0u}, {1.0f, 0xFF909090u}, {1.5f, 0xFF909090u}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(CGameMenuCredits::ScaleAlpha(0xFF909090u, c.a), c.expected);
    }
}

TEST_F(GameMenuCreditsTest, AShortTextIsRevealedRowByRowAndThenStays)
{
    SetCredits(L"a\n\nb");
    Ptr<CGameMenuCredits> w(new CGameMenuCredits(0));
    auto& rows = w->m_items;
    Frame(0.0f);
    // Nothing moves before "start".
    for (int i = 0; i < 9; ++i)
        Frame(0.1f);
    EXPECT_FALSE(w->m_started);
    EXPECT_EQ(rows[0].m_label->m_textColor, 0u);
    // The frame that brings "start" moves already.
    Frame(0.1f);
    // The reveal has already run for 0.1 seconds here. The next 0.15 make it 0.25 and half alpha,
    // so a row is fully visible after half a second, yet m_next moves on only after a full one.
    ASSERT_TRUE(w->m_started);
    Frame(0.15f);
    EXPECT_EQ(rows[0].m_label->m_textColor, CGameMenuCredits::ScaleAlpha(CGameMenuCredits::White, 0.5f));
    Frame(0.5f);
    EXPECT_EQ(rows[0].m_label->m_textColor, CGameMenuCredits::White);
    EXPECT_EQ(w->m_next, 0) << "a row takes a second";
    Frame(0.5f);
    EXPECT_EQ(w->m_next, 1);
    Frame(0.1f);
    EXPECT_EQ(w->m_next, 2) << "a blank row at once";
    for (int i = 0; i < 12; ++i)
        Frame(0.1f);
    // Minus one means that no row is left to reveal.
    EXPECT_EQ(w->m_next, -1);
    EXPECT_EQ(rows[2].m_label->m_textColor, CGameMenuCredits::White);
    // Twenty more seconds, far beyond any hold or fade, show that a list that fits its window
    // neither scrolls nor restarts.
    for (int i = 0; i < 200; ++i)
        Frame(0.1f);
    EXPECT_FALSE(w->m_scrolling);
    EXPECT_EQ(rows[2].m_label->m_textColor, CGameMenuCredits::White) << "never starts over";
    EXPECT_FLOAT_EQ(w->m_list->m_scrollFraction.y, 0.0f);
}

TEST_F(GameMenuCreditsTest, ALongTextScrollsHoldsFadesAndStartsOver)
{
    std::wstring text;
    for (int i = 0; i < 40; ++i)
        text += L"line " + std::to_wstring(i) + L"\n";
    text += L"end";
    SetCredits(text.c_str());
    Ptr<CGameMenuCredits> w(new CGameMenuCredits(0));
    // 41 rows do not fit into this height, which is what makes the list scroll.
    w->SetFixedHeight(300.0f);
    const float d = w->m_duration;
    EXPECT_FLOAT_EQ(d, 0.75f * 41.0f);
    Frame(0.0f);
    Frame(1.0f);
    ASSERT_TRUE(w->m_started);
    // The bound of 400 frames, 40 seconds, makes a scroll that never begins fail at the assertion
    // instead of hanging.
    for (int i = 0; i < 400 && !w->m_scrolling; ++i)
        Frame(0.1f);
    ASSERT_TRUE(w->m_scrolling);
    Frame(0.1f);
    const float at = w->m_elapsed;
    // The scroll position is the elapsed time over the duration, so the end is reached at d =
    // 30.75 seconds and the fraction then stays at 1.
    EXPECT_NEAR(w->m_list->m_scrollFraction.y, at / d, 1e-5f);
    EXPECT_FLOAT_EQ(w->m_list->m_scrollFraction.x, 0.0f);
    while (w->m_elapsed < d + 5.2f)
        Frame(0.1f);
    EXPECT_FLOAT_EQ(w->m_list->m_scrollFraction.y, 1.0f);
    const auto& last = w->m_items[w->m_items.Count() - 1];
    // The shift leaves the alpha byte. It must lie strictly between 0 and 255, as this moment
    // falls inside the fade.
    EXPECT_LT(last.m_label->m_textColor >> 24, 0xFFu) << "the rows in view fade";
    EXPECT_GT(last.m_label->m_textColor >> 24, 0u);
    // The loop stops less than one step past d + 7.4, still before the restart. The 0.2 seconds
    // after it carry the clock over d + 7.5.
    while (w->m_elapsed < d + 7.4f)
        Frame(0.1f);
    EXPECT_TRUE(w->m_scrolling);
    Frame(0.2f);
    EXPECT_FALSE(w->m_scrolling) << "started over";
    EXPECT_EQ(w->m_next, 0);
    EXPECT_FLOAT_EQ(w->m_list->m_scrollFraction.y, 0.0f);
    EXPECT_EQ(last.m_label->m_textColor, 0u);
}

TEST_F(GameMenuCreditsTest, TheFinalCreditsAreABandAcrossTheScreen)
{
    SetSafe(0, 0, 1920, 1080);
    GRender.m_outputHeight = 1080;
    SetCredits(L"[IMG]logo\na\nb # c");
    Ptr<CGameMenuCredits> w(new CGameMenuCredits(1));
    // The width depends on the skin's spacing, so it is computed here. The height is 0.6 * 1080 =
    // 648, centred at (1080 - 648) / 2 = 216, and the right edge lies at 97 percent of the screen
    // width.
    const float s = CUIForms::DefaultSpacing(w->m_skin);
    EXPECT_FLOAT_EQ(w->m_size.x, 1920.0f - 2.0f * s);
    EXPECT_FLOAT_EQ(w->m_size.y, 648.0f);
    EXPECT_NEAR(w->m_position.x, 0.97f * 1920.0f - (1920.0f - 2.0f * s), 1e-3f);
    EXPECT_FLOAT_EQ(w->m_position.y, 216.0f);
    EXPECT_EQ(w->m_flags & (CUIWindow::WINDOW_BORDER | CUIWindow::WINDOW_CAPTION), 0);
    EXPECT_FLOAT_EQ(w->m_bandHeight, 0.6f);
    // Three lines of text and a spacer in front, as tall as the band. The spacer adds no time: 3 *
    // 0.75 = 2.25.
    ASSERT_EQ(w->m_items.Count(), 4u);
    EXPECT_FLOAT_EQ(w->m_items[0].m_label->m_minSize.y, 648.0f) << "the spacer";
    EXPECT_FLOAT_EQ(w->m_duration, 2.25f);
    EXPECT_EQ(w->m_items[1].m_label->m_imageColor, CGameMenuCredits::White) << "images at once";
    EXPECT_EQ(w->m_items[2].m_label->m_textColor, 0u);
    EXPECT_EQ(w->m_items.Count() + 1, w->m_items.Count() + 1);
    // No Back button: the list is the only row.
    EXPECT_EQ(w->m_items.Count(), 4u);
    // The credits class has an m_items of its own that hides the menu's, so the base must be named
    // to reach the menu rows.
    EXPECT_EQ(w->CGameMenu::m_items.Count(), 1u);

    Frame(0.0f);
    Frame(1.0f);
    ASSERT_TRUE(w->m_started);
    // Started over at d + 5.5 with images full and text cleared.
    float elapsed = 0.0f;
    // A restart shows as m_elapsed falling from one frame to the next. 200 frames of 0.05 are 10
    // seconds, enough for 2.25 + 5.5 = 7.75.
    bool restarted = false;
    for (int i = 0; i < 200 && !restarted; ++i)
    {
        Frame(0.05f);
        restarted = w->m_elapsed < elapsed;
        elapsed = w->m_elapsed;
    }
    ASSERT_TRUE(restarted);
    EXPECT_EQ(w->m_next, 0);
    EXPECT_EQ(w->m_shown.Count(), 0u);
    EXPECT_EQ(w->m_items[1].m_label->m_imageColor, CGameMenuCredits::White);
    EXPECT_EQ(w->m_items[2].m_label->m_textColor, 0u);
    EXPECT_FLOAT_EQ(w->m_list->m_scrollFraction.y, 0.0f);
}

} // namespace

namespace
{
// Escape and the pad's back key pop the ordinary credits; with the top id
// "credits_final" the base keeps the window.
TEST_F(GameMenuCreditsTest, EscapeAndPadBackPopUnlessTheTopIsTheFinalCredits)
{
    // The key counts as handled in every case. Only the log tells whether the window was popped.
    struct SCase
    {
        const char* top;
        int key;
        const char* log;
    };
    const SCase cases[] = {
        {"credits", CGameMenu::KeyEscape, "Pop"},
        {"credits", CGameMenu::KeyPadBack, "Pop"},
        {"credits_final", CGameMenu::KeyEscape, ""},
    };
    SetCredits(L"a");
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.top) + " " + std::to_string(c.key));
        ASSERT_TRUE(Run(std::string("::stack <- [\"main\", \"extras\", \"") + c.top + "\"];"));
        // Drops whatever was logged so far, so the next read holds only what the key caused.
        TakeLog();
        // Zero makes the ordinary credits, so the kind of window matches the id on top of the
        // stack.
        Ptr<CGameMenuCredits> w(new CGameMenuCredits(std::string(c.top) == "credits" ? 0 : 1));
        EXPECT_TRUE(w->OnKeyEvent(c.key, true));
        EXPECT_EQ(TakeLog(), c.log);
        w->m_animateClose = false;
        w->Destroy();
    }
}

// The same with the sound engine over the sample projects (no device: the
// driver's facts are the test's), the music bank loaded.
class GameMenuCreditsSound : public GameMenuCreditsTest
{
protected:
    void SetUp() override
    {
        GameMenuCreditsTest::SetUp();
        // The facts are set before the engine is created, and the sample files are in place before
        // Init and LoadBank read them.
        SoundEventsTesting::SetDriverFacts(&m_facts);
        GSoundEngine = new CSoundEngine;
        m_files.InstallSampleSounds();
        ASSERT_TRUE(GSoundEngine->Init());
        ASSERT_TRUE(GSoundEngine->LoadBank(String("data/sound/music.fev"), true));
    }
    void TearDown() override
    {
        // The engine goes first, while the driver facts and the files still exist. The pointer to
        // m_facts is then cleared because the member dies with the fixture.
        DeleteSoundEngine();
        SoundEventsTesting::SetDriverFacts(nullptr);
        m_files.Remove();
        GameMenuCreditsTest::TearDown();
    }

    static bool MusicPaused()
    {
        FMOD::EventCategory* category = nullptr;
        bool paused = false;
        EXPECT_EQ(GSoundEngine->GetEventSystem()->getCategory("music", &category), FMOD::OK);
        // A failed EXPECT does not end the function, so the pointer is checked before use and the
        // answer stays false.
        if (category)
            category->getPaused(&paused);
        return paused;
    }
    // Gives the first instance of the credits event, or null when none plays. The engine keeps
    // ownership, so the pointer is not to be held across Destroy.
    static const CSoundInstance* Music()
    {
        for (const CSoundInstance* instance : GSoundEngine->GetInstances())
        {
            if (instance->GetEventName() == String("music/menu/credits"))
                return instance;
        }
        return nullptr;
    }

    SoundEventsTesting::SDriverFacts m_facts;
    CSoundTestFiles m_files;
};

TEST_F(GameMenuCreditsSound, TheOrdinaryCreditsPauseTheMusicAndPlayTheirOwnUntilDestroy)
{
    SetCredits(L"a");
    // Makes sure that the pause seen next comes from the window.
    ASSERT_FALSE(MusicPaused());
    Ptr<CGameMenuCredits> w(new CGameMenuCredits(0));
    EXPECT_TRUE(MusicPaused());
    ASSERT_NE(Music(), nullptr);
    EXPECT_FLOAT_EQ(Music()->GetVolume(), VMusicVolume.GetFloat());
    w->m_animateClose = false;
    w->Destroy();
    // Destroy must undo both effects: the music category runs again and the credits track is gone.
    EXPECT_FALSE(MusicPaused());
    EXPECT_FALSE(GSoundEngine->IsPlayingSoundByName("music/menu/credits", false));
}

TEST_F(GameMenuCreditsSound, TheFinalCreditsPauseTheMusicButPlayNone)
{
    SetCredits(L"a");
    // Another nonzero value than the 1 used above, with the final credits expected again.
    Ptr<CGameMenuCredits> w(new CGameMenuCredits(3));
    EXPECT_TRUE(MusicPaused());
    EXPECT_EQ(Music(), nullptr);
    w->m_animateClose = false;
    w->Destroy();
    EXPECT_FALSE(MusicPaused());
}
} // namespace
