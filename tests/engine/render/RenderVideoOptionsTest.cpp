// The full-screen option lists: which displays, aspect classes, modes and
// refresh rates enter them, the defaults chosen, and what happens to the
// variables' values and defaults, with and without the localisation table.
// Displays and modes are injected into GRender's lists (no device).
#include "core/files/FileSystem.h"
#include "core/localisation/LocStringParser.h"
#include "core/localisation/LocStringTable.h"
#include "engine/console/CVar.h"
#include "engine/render/Render.h"
#include "engine/render/RenderVars.h"
#include "tests/support/GlobalStateTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{

using OptionList = std::vector<std::pair<std::wstring, std::wstring>>;

// One row of a test's mode table. It carries no refresh rates, so the rate tests push those into
// GRender.m_videoModes after AddModes has run.
struct SOptionsMode
{
    // Index into GRender.m_adapters, which is the order of the AddAdapter calls: after three
    // calls, 2 means the display added last.
    uint32_t adapter;
    uint32_t width;
    uint32_t height;
};

// Copies by length into a standard string, so that lists and descriptions can be compared with
// wide literals and printed on failure.
std::wstring OptionsWide(const UniString& text) { return std::wstring(text.c_str(), text.Length()); }

// The localisation texts the lists use, as a language file holds them.
const char* const OptionsLocFile = "options_test";
// The digit at the end of an aspect key is the class number, so class 2 is shown as "Wider". The
// last text labels the "0/1" entry that heads the refresh rate list.
const wchar_t* const OptionsLocText = L"AddString(UI_option_video_full_screen_aspect_0, \"Classic\")\n"
                                      L"AddString(UI_option_video_full_screen_aspect_1, \"Wide\")\n"
                                      L"AddString(UI_option_video_full_screen_aspect_2, \"Wider\")\n"
                                      L"AddString(UI_option_video_full_screen_aspect_3, \"Other\")\n"
                                      L"AddString(UI_option_video_full_screen_refresh_rate_default, \"Auto\")\n";

// Keeps copies of the renderer's display and mode lists and of the four variables' choice lists,
// and starts a test from the blank state that Reset makes. Tests with a case table share one
// fixture object, so they must clear between cases whatever would carry over.
class RenderVideoOptionsTest : public CGlobalStateTest
{
protected:
    // The copies have to be taken before Reset, which empties the very lists being saved.
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        m_savedAdapters = GRender.m_adapters;
        m_savedModes = GRender.m_videoModes;
        // Saved in the order of Variables(); TearDown pairs variable and copy by that same index.
        for (CVar* variable : Variables())
            m_savedInformation.push_back(variable->GetInformation());
        Reset();
    }

    void TearDown() override
    {
        // Reset comes first here. Run after the restoring lines, it would wipe the lists and
        // descriptions just put back.
        Reset();
        const std::vector<CVar*> variables = Variables();
        for (size_t i = 0; i < variables.size(); ++i)
            variables[i]->SetInformation(m_savedInformation[i]);
        GRender.m_adapters = m_savedAdapters;
        GRender.m_videoModes = m_savedModes;
        CGlobalStateTest::TearDown();
    }

    // No display, no mode, no texts; the four variables empty with a list
    // described as "none".
    void Reset()
    {
        GLocStringTable.Clear();
        // The path is empty unless LoadTexts has run since the last Reset, so tests without texts
        // have no file to remove.
        if (!m_locPath.IsEmpty())
            GFileSystem.RemoveVirtualFile(m_locPath);
        m_locPath = StringEmpty;
        GRender.m_adapters.Clear();
        GRender.m_videoModes.Clear();
        for (CVar* variable : Variables())
        {
            // "none" serves as a marker: a description that still reads "none" after a refresh
            // shows that the variable's information was not replaced.
            variable->SetInformation(CVar::CVarInformation(UniString(L"none"), CVar::ChoiceList()));
            variable->SetDefaultValue(StringEmpty);
            variable->ForceSet(StringEmpty);
        }
    }

    static std::vector<CVar*> Variables()
    {
        // SetUp and TearDown both walk this list, and its order ties the entries of
        // m_savedInformation to their variables.
        return {&VFullscreenMonitor, &VFullscreenAspect, &VFullscreenModes, &VFullscreenRefreshes};
    }

    // Puts the texts into a virtual file and has the table read it. The fatal assertions leave
    // just this helper, so after a failure the calling test goes on without texts.
    void LoadTexts()
    {
        // The byte order mark of little-endian UTF-16; the loop then appends the low byte of a
        // character before its high byte.
        std::string bytes = "\xFF\xFE";
        for (const wchar_t* c = OptionsLocText; *c; ++c)
        {
            // 'A' (0x41) becomes the bytes 41 00. Bits above the sixteenth are dropped where
            // wchar_t is wider, which loses nothing because the texts are plain ASCII.
            bytes += static_cast<char>(*c & 0xFF);
            bytes += static_cast<char>((*c >> 8) & 0xFF);
        }
        // Remembered before the file is registered, so Reset can remove it even when an assertion
        // below fails. ReadFile gets the bare name, without directory or extension.
        m_locPath = StringUniFilesDirectory + OptionsLocFile + ".uni";
        // The size must come from the string object: the high bytes are zero, and a length found
        // by searching for a terminator would stop inside the first character.
        ASSERT_TRUE(GFileSystem.SetVirtualFile(m_locPath, bytes.data(), static_cast<uint32_t>(bytes.size())));
        ASSERT_TRUE(GLocStringTable.ReadFile(String(OptionsLocFile)));
    }

    // Appends a display; its index is the number of displays added since the last Reset.
    static void AddAdapter(const wchar_t* name, uint32_t desktopWidth, uint32_t desktopHeight, bool attached = true)
    {
        SAdapter adapter;
        adapter.m_name = UniString(name);
        adapter.m_desktopWidth = desktopWidth;
        adapter.m_desktopHeight = desktopHeight;
        adapter.m_attached = attached;
        GRender.m_adapters.PushBack(adapter);
    }

    // Appends in table order. That order matters, since the monitor and mode lists are expected to
    // follow it.
    static void AddModes(const std::vector<SOptionsMode>& modes)
    {
        for (const SOptionsMode& entry : modes)
        {
            SDeviceMode mode;
            mode.m_adapter = entry.adapter;
            mode.m_width = entry.width;
            mode.m_height = entry.height;
            GRender.m_videoModes.PushBack(mode);
        }
    }

    // Returns the choices in stored order as pairs of value and shown label, so a comparison
    // checks the order as well as the content.
    static OptionList Options(const CVar& variable)
    {
        OptionList list;
        for (const TPair<UniString, UniString>& choice : variable.GetInformation().m_choices)
            list.emplace_back(OptionsWide(choice.first), OptionsWide(choice.second));
        return list;
    }

    static std::wstring Description(const CVar& variable)
    {
        return OptionsWide(variable.GetInformation().m_description);
    }

    TDynArray<SAdapter> m_savedAdapters;
    TDynArray<SDeviceMode> m_savedModes;
    std::vector<CVar::CVarInformation> m_savedInformation;
    // Path of the virtual file in use, or empty when there is none.
    String m_locPath;
};

// The modes name displays 1, 2, 0, 1, 0. Display 1 enters first, 2 is skipped as unattached, 0
// follows, and the last two are repeats, which leaves 1 then 0. The value and default set
// beforehand must survive the refresh.
TEST_F(RenderVideoOptionsTest, MonitorListHoldsEachAttachedDisplayOnceInModeOrder)
{
    AddAdapter(L"Left", 1920, 1080);
    AddAdapter(L"Right", 1280, 1024);
    AddAdapter(L"Unplugged", 1024, 768, false);
    AddModes({{1, 1280, 1024}, {2, 1024, 768}, {0, 1920, 1080}, {1, 1024, 768}, {0, 1280, 720}});
    VFullscreenMonitor.ForceSet(String("1"));
    VFullscreenMonitor.SetDefaultValue(String("-1"));

    GRender.VarRefreshAdapters();

    EXPECT_EQ(Options(VFullscreenMonitor), (OptionList{{L"1", L"Right"}, {L"0", L"Left"}}));
    EXPECT_EQ(Description(VFullscreenMonitor), L"Full screen monitors");
    EXPECT_STREQ(VFullscreenMonitor.GetValue().c_str(), "1");
    EXPECT_STREQ(VFullscreenMonitor.GetDefault().c_str(), "-1");
}

// The first refresh has to fill the list, otherwise a list that stayed could not be told from one
// that was never built.
TEST_F(RenderVideoOptionsTest, MonitorListStaysWhenNoAttachedDisplayHasAMode)
{
    AddAdapter(L"Left", 1920, 1080);
    AddModes({{0, 1920, 1080}});
    GRender.VarRefreshAdapters();
    ASSERT_EQ(Options(VFullscreenMonitor), (OptionList{{L"0", L"Left"}}));

    GRender.m_adapters[0].m_attached = false;
    GRender.VarRefreshAdapters();
    EXPECT_EQ(Options(VFullscreenMonitor), (OptionList{{L"0", L"Left"}}));
}

// The aspect list of monitor 0 (desktop 1920 x 1080; the modes of monitor 1
// never count), its default and the variable's default and value, with and
// without the localisation table.
// Aspect classes of the sizes used: 1280 x 1024 is 0, 1680 x 1050 is 1,
// 1920 x 1080 is 2, 2560 x 1080 is 3.
TEST_F(RenderVideoOptionsTest, AspectListDefaultsToTheDesktopOrTheSmallestClass)
{
    struct SCase
    {
        const char* name;
        std::vector<SOptionsMode> modes;
        bool loaded;
        OptionList list; // with the texts
        // Both the class returned by the refresh and the one expected in the variable's value.
        int result;
        const char* defaultText; // taken before the smallest class is chosen
    };
    // In the first case monitor 0 has classes 3, 2 and 0, listed in ascending order, and the
    // desktop's class 2 is chosen. In the second, class 2 exists just on monitor 1, so the
    // smallest of 3, 1 and 0 wins. The last case has 3 and 1 on monitor 0 and gives 1, although
    // monitor 1 offers a 0.
    const std::vector<SCase> cases = {
        {"desktop listed, texts loaded",
         {{0, 2560, 1080}, {0, 1920, 1080}, {1, 1680, 1050}, {0, 1280, 1024}},
         true,
         {{L"0", L"Classic"}, {L"2", L"Wider"}, {L"3", L"Other"}},
         2,
         "2"},
        {"desktop not listed, texts loaded",
         {{0, 2560, 1080}, {0, 1680, 1050}, {1, 1920, 1080}, {0, 1280, 1024}},
         true,
         {{L"0", L"Classic"}, {L"1", L"Wide"}, {L"3", L"Other"}},
         0,
         ""},
        {"desktop listed, no texts", {{0, 2560, 1080}, {0, 1920, 1080}, {0, 1280, 1024}}, false, {}, 2, "2"},
        {"desktop not listed, no texts", {{0, 2560, 1080}, {1, 1280, 1024}, {0, 1680, 1050}}, false, {}, 1, ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Removes the displays, modes, texts and values of the previous case, which would
        // otherwise add to this one.
        Reset();
        if (c.loaded)
            LoadTexts();
        AddAdapter(L"Main", 1920, 1080);
        AddAdapter(L"Side", 1280, 1024);
        AddModes(c.modes);

        EXPECT_EQ(GRender.VarRefreshAspects(0), c.result);
        // atoi also yields 0 for an empty text, so the next check is needed to tell a stored "0"
        // from no value at all.
        EXPECT_EQ(std::atoi(VFullscreenAspect.GetValue().c_str()), c.result);
        EXPECT_FALSE(VFullscreenAspect.GetValue().IsEmpty());
        EXPECT_STREQ(VFullscreenAspect.GetDefault().c_str(), c.defaultText);
        EXPECT_EQ(Options(VFullscreenAspect), c.list);
        // Without the texts the list is left as it was.
        EXPECT_EQ(Description(VFullscreenAspect), c.loaded ? L"Full screen aspect" : L"none");
    }
}

// With the texts loaded the list is still replaced, by an empty one with the new description. The
// result 0 then means no class was found, and the earlier value "2" stays.
TEST_F(RenderVideoOptionsTest, AspectOfAMonitorWithoutModesIsEmptyAndKeepsTheValue)
{
    LoadTexts();
    AddAdapter(L"Main", 1920, 1080);
    AddAdapter(L"Side", 1280, 1024);
    AddModes({{0, 1920, 1080}});
    VFullscreenAspect.ForceSet(String("2"));

    EXPECT_EQ(GRender.VarRefreshAspects(1), 0);
    EXPECT_TRUE(Options(VFullscreenAspect).empty());
    EXPECT_EQ(Description(VFullscreenAspect), L"Full screen aspect");
    EXPECT_STREQ(VFullscreenAspect.GetValue().c_str(), "2");
    // A monitor index beyond the displays has no modes either.
    EXPECT_EQ(GRender.VarRefreshAspects(7), 0);
    EXPECT_EQ(GRender.VarRefreshAspects(-1), 0);
}

// The returned text, the default and the value must agree when the variable starts out empty. An
// aspect of -1 turns the class filter off.
TEST_F(RenderVideoOptionsTest, ModeListFollowsTheMonitorAndTheAspectFilter)
{
    AddAdapter(L"Main", 1920, 1080);
    AddAdapter(L"Small", 800, 600);
    AddModes({{0, 1280, 1024}, {1, 1024, 768}, {0, 1920, 1080}, {0, 1366, 768}, {0, 2560, 1080}, {1, 1280, 720}});

    struct SCase
    {
        const char* name;
        int monitor;
        int aspect;
        OptionList list;
        const char* result;
    };
    // 1366 x 768 is about 1.779, close enough to 16:9 to share class 2 with the desktop size.
    // Monitor 1 has a desktop of 800 x 600 that is not among its modes, so its first mode, 1024 x
    // 768, is taken.
    const std::vector<SCase> cases = {
        {"every mode of the monitor",
         0,
         -1,
         {{L"1280x1024", L"1280x1024"},
          {L"1920x1080", L"1920x1080"},
          {L"1366x768", L"1366x768"},
          {L"2560x1080", L"2560x1080"}},
         "1920x1080"},
        {"desktop not listed: the first mode",
         1,
         -1,
         {{L"1024x768", L"1024x768"}, {L"1280x720", L"1280x720"}},
         "1024x768"},
        {"the desktop's class", 0, 2, {{L"1920x1080", L"1920x1080"}, {L"1366x768", L"1366x768"}}, "1920x1080"},
        {"a class without the desktop", 0, 0, {{L"1280x1024", L"1280x1024"}}, "1280x1024"},
        {"a class with no mode", 0, 1, {}, ""},
        {"a monitor with no mode", 2, -1, {}, ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A value that is already set is kept by the refresh, so without this clearing the second
        // case would still hold "1920x1080" from the first.
        VFullscreenModes.SetDefaultValue(StringEmpty);
        VFullscreenModes.ForceSet(StringEmpty);

        EXPECT_STREQ(GRender.VarRefreshModes(c.monitor, c.aspect).c_str(), c.result);
        EXPECT_EQ(Options(VFullscreenModes), c.list);
        EXPECT_EQ(Description(VFullscreenModes), L"Full screen modes");
        EXPECT_STREQ(VFullscreenModes.GetDefault().c_str(), c.result);
        EXPECT_STREQ(VFullscreenModes.GetValue().c_str(), c.result);
    }
}

// The edge case of a filter that matches nothing: the value and the default
// the variable already had stay.
TEST_F(RenderVideoOptionsTest, ModeFilterMatchingNothingKeepsTheValueAndTheDefault)
{
    AddAdapter(L"Main", 1920, 1080);
    AddModes({{0, 1920, 1080}});
    VFullscreenModes.SetDefaultValue(String("1280x720"));
    VFullscreenModes.ForceSet(String("1920x1080"));

    // The one mode is of class 2, so filter 1 leaves nothing and the result is empty.
    EXPECT_STREQ(GRender.VarRefreshModes(0, 1).c_str(), "");
    EXPECT_TRUE(Options(VFullscreenModes).empty());
    EXPECT_STREQ(VFullscreenModes.GetValue().c_str(), "1920x1080");
    EXPECT_STREQ(VFullscreenModes.GetDefault().c_str(), "1280x720");

    // A listed filter offers the mode, and the value still stays as it was.
    VFullscreenModes.ForceSet(String("800x600"));
    EXPECT_STREQ(GRender.VarRefreshModes(0, 2).c_str(), "1920x1080");
    EXPECT_STREQ(VFullscreenModes.GetValue().c_str(), "800x600");
}

TEST_F(RenderVideoOptionsTest, RateListStartsWithTheDefaultEntry)
{
    struct SCase
    {
        const char* name;
        bool loaded;
        const wchar_t* defaultLabel;
    };
    // Without the table the default entry is still listed, with an empty label.
    const SCase cases[] = {{"texts loaded", true, L"Auto"}, {"no texts", false, L""}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reset();
        if (c.loaded)
            LoadTexts();
        AddAdapter(L"Main", 1920, 1080);
        AddModes({{0, 1920, 1080}, {0, 1280, 720}});
        // A rate is stored as numerator and denominator. The choice value joins them with a slash
        // and the label is their quotient to two decimals: 5994 / 100 gives "5994/100" and
        // "59.94Hz".
        GRender.m_videoModes[0].m_refreshRates.PushBack({60, 1});
        GRender.m_videoModes[0].m_refreshRates.PushBack({5994, 100});
        GRender.m_videoModes[0].m_refreshRates.PushBack({144, 1});
        VFullscreenRefreshes.ForceSet(String("75/1"));

        // The rates come from the mode that matches monitor and size, here the first one; 1280 x
        // 720 has none.
        GRender.VarRefreshRates(0, -1, String("1920x1080"));

        EXPECT_EQ(
            Options(VFullscreenRefreshes),
            (OptionList{
                {L"0/1", c.defaultLabel}, {L"60/1", L"60.00Hz"}, {L"5994/100", L"59.94Hz"}, {L"144/1", L"144.00Hz"}}));
        EXPECT_EQ(Description(VFullscreenRefreshes), L"Fullscreen refresh rates for current mode");
        EXPECT_STREQ(VFullscreenRefreshes.GetDefault().c_str(), "0/1");
        EXPECT_STREQ(VFullscreenRefreshes.GetValue().c_str(), "75/1"); // not offered, still kept
    }
}

// Builds a list from a matching mode, then checks that requests without a match leave it alone.
// The monitors have different rates, so taking the size from monitor 1 by mistake would bring in
// "75/1".
TEST_F(RenderVideoOptionsTest, RateListStaysWhenNoModeMatches)
{
    AddAdapter(L"Main", 1920, 1080);
    AddAdapter(L"Side", 1280, 1024);
    AddModes({{0, 1920, 1080}, {1, 1280, 1024}});
    GRender.m_videoModes[0].m_refreshRates.PushBack({60, 1});
    GRender.m_videoModes[1].m_refreshRates.PushBack({75, 1});
    GRender.VarRefreshRates(0, -1, String("1920x1080"));
    const OptionList before = Options(VFullscreenRefreshes);
    // Two entries are expected: the default "0/1" and "60/1".
    ASSERT_EQ(before.size(), 2u);

    const struct
    {
        int monitor;
        int aspect;
        const char* mode;
    } misses[] = {
        {0, -1, "1280x1024"},    // the other monitor's size
        {1, -1, "1920x1080"},    // a size of the other monitor
        {0, 0, "1920x1080"},     // another aspect class
        {0, -1, "1920 by 1080"}, // not a mode text
        {0, -1, ""},
    };
    for (const auto& miss : misses)
    {
        SCOPED_TRACE(miss.mode);
        // Nothing is reset between the misses, so all of them are compared with the list of the
        // one successful refresh.
        GRender.VarRefreshRates(miss.monitor, miss.aspect, String(miss.mode));
        EXPECT_EQ(Options(VFullscreenRefreshes), before);
    }
}

} // namespace
