// The mods list: the stored order applied to the folders found and the two
// lists built again, the captions and descriptions prepared from their
// files (damaged ones too), the folders found on disk, and the page: its
// rows, the moves and their focus, the check boxes, Disable all, OK, Cancel
// and Escape, the keys and clicks on the arrows.
#include "engine/console/Globals.h"
#include "engine/menus/GameMenuMods.h"
#include "engine/ui/UITextFitting.h"
#include "engine/ui/UIWindowSkin.h"
#include "game/GlobalVars.h"
#include "tests/core/system/TempFolder.h"
#include "tests/engine/menus/GameMenuWindowsFixture.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Characters x the size after the font name's last '_'.
float CountingMeasure(const wchar_t* text, const String& font)
{
    // The font's name carries its width per character: in "mods_10" each character counts 10, so
    // 56 of them measure 560. A name without an underscore also counts 10. Text widths thus follow
    // from simple arithmetic and need no real font.
    const char* underscore = std::strrchr(font.c_str(), '_');
    const float advance = underscore ? static_cast<float>(std::atoi(underscore + 1)) : 10.0f;
    return static_cast<float>(std::wcslen(text)) * advance;
}

// The skin's fonts: the first (the "..." measured), the second (captions
// drawn), the fourth (captions fitted) and the sixth (descriptions).
const char* const FirstFont = "mods_5";
// Each font has a different width, so text fitted with the wrong one would break at another
// character and fail the test.
const char* const SecondFont = "mods_12";
const char* const FourthFont = "mods_10";
const char* const SixthFont = "mods_8";
constexpr unsigned ModPrimary = 0xFF00FF00u;
constexpr unsigned ModPrimaryRO = 0xFF808080u;

// At a screen height of 720: 0.8 x 720 less "..." in the first font.
constexpr float Width = 576.0f - 15.0f;
// Characters of the fourth and the sixth font that fit that width.
constexpr int CaptionChars = 56;
// The width is 561. Captions at 10 a character fit 56 (560, while 57 need 570), and descriptions
// at 8 a character fit 70 (560, while 71 need 568).
constexpr int InfoChars = 70;

// Makes mods that have only a folder name, in the order given and not enabled, for the list
// functions that need no files or controls.
TDynArray<CGameMenuMods::CMod> Mods(const std::vector<const char*>& folders)
{
    TDynArray<CGameMenuMods::CMod> mods;
    for (const char* folder : folders)
    {
        CGameMenuMods::CMod mod;
        mod.m_folder = String(folder);
        mods.PushBack(std::move(mod));
    }
    return mods;
}

std::vector<std::string> Folders(const TDynArray<CGameMenuMods::CMod>& mods)
{
    std::vector<std::string> folders;
    for (uint32_t i = 0; i < mods.Count(); ++i)
        folders.push_back(mods[i].m_folder.c_str());
    return folders;
}

std::wstring ModText(const UniString& text) { return text.c_str(); }

// The variables OK sets, each name logged as it is notified.
std::vector<std::string> GNotified;
// Logs the name and not the value, so a test can tell which variables were notified and in what
// order.
void RecordModsVar(String name, CVar*) { GNotified.push_back(name.c_str()); }

class GameMenuModsTest : public GameMenuWindowsTest
{
protected:
    void SetUp() override
    {
        GameMenuWindowsTest::SetUp();
        // mkdtemp writes the final name over the X characters in place, so the string has to be
        // writable and is read only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "ironvale-mods-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        GUITextMeasure.Install(CountingMeasure);
        CUIWindowSkin& skin = *GGameMenuManager.m_skin;
        skin.m_font = String(FirstFont);
        skin.m_font2 = String(SecondFont);
        skin.m_font4 = String(FourthFont);
        skin.m_hintFont = String(SixthFont);
        skin.m_colors[GUIWindowColorPrimary] = ModPrimary;
        skin.m_colors[GUIWindowColorPrimaryRO] = ModPrimaryRO;
        skin.m_padding = 3.0f;
        skin.CreateStyle(GUISkinStyleDialogSeparator, CUIWindowSkin::SKIN_STYLE_SINGLE);
        m_active = VModsActive.GetValue();
        m_order = VModsOrder.GetValue();
        // Both variables are emptied before the observer is attached, so every test starts from
        // empty lists and an empty notification log.
        VModsActive.ForceSet("");
        VModsOrder.ForceSet("");
        GNotified.clear();
        VModsActive.Observe(&RecordModsVar);
        VModsOrder.Observe(&RecordModsVar);
        SetTexts({{"UI_menu_mods", L"Mods"},
                  {"UI_label_mods_disable_all", L"Disable all"},
                  {"UI_label_ok", L"OK"},
                  {"UI_label_cancel", L"Cancel"}});
        // The page stands on top of the main menu in the script's stack, so leaving it shows up in
        // the log as a "Pop".
        ASSERT_TRUE(Run("::stack <- [\"main\", \"mods\"];"));
        TakeLog();
    }
    void TearDown() override
    {
        // Observing ends before the old values are put back, so restoring them is not recorded as
        // a notification.
        VModsActive.StopObserve(&RecordModsVar);
        VModsOrder.StopObserve(&RecordModsVar);
        VModsActive.ForceSet(m_active);
        VModsOrder.ForceSet(m_order);
        GUITextMeasure.Reset();
        GameMenuWindowsTest::TearDown();
        std::error_code ignored;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::filesystem::remove_all(m_folder, ignored);
    }

    static CGameMenuMods::STextFit Fit() { return {Width, String(FourthFont), String(SixthFont)}; }

    // A mod folder with the files given (a null text: no such file).
    void AddMod(const std::string& name, const char* caption = nullptr, const char* info = nullptr) const
    {
        // Also makes the mods folder itself on first use. A test that adds no mod therefore runs
        // without that folder.
        std::filesystem::create_directories(Mods() + "/" + name);
        if (caption)
            Write(name + "/caption.txt", caption);
        if (info)
            Write(name + "/info.txt", info);
    }
    void Write(const std::string& name, const std::string& bytes) const
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete when this returns. The mod's folder must already exist, as opening a file does
        // not create it.
        std::ofstream(Mods() + "/" + name, std::ios::binary) << bytes;
    }
    std::string Mods() const { return m_folder + "/mods"; }

    // The mods page over the folders a, b and c (in that order, stored),
    // with descriptions but for b.
    Ptr<CGameMenuMods> ThreeMods(const char* active = "")
    {
        AddMod("a", "Alpha", "First");
        AddMod("b", "Beta");
        AddMod("c", nullptr, "Third");
        VModsOrder.ForceSet("a;b;c");
        VModsActive.ForceSet(active);
        // Drops what storing the starting values may have logged, so the log holds only what the
        // page itself causes.
        GNotified.clear();
        return Page();
    }
    Ptr<CGameMenuMods> Page() { return Ptr<CGameMenuMods>(new CGameMenuMods(String(Mods().c_str()))); }
    // The window gone at once, as the end of a frame takes it.
    static void Close(CUIWindow& window)
    {
        // Without the closing animation Destroy and PerformDestroy finish the window here, and the
        // next page in the same test does not meet the old one.
        window.m_animateClose = false;
        window.Destroy();
        CUIItem::PerformDestroy();
    }

    // The folders the rows show, top to bottom, "+" before an enabled one.
    static std::vector<std::string> Shown(const CGameMenuMods& page)
    {
        std::vector<std::string> rows;
        for (uint32_t i = 0; i < page.m_mods.Count(); ++i)
        {
            const CGameMenuMods::CMod& mod = page.m_mods[i];
            // The state is read from the check box and the caption label, not from the mod's own
            // data, so the tests notice a row that was not updated after a move.
            bool checked = false;
            mod.m_checkBox->GetValueToBool(checked, false);
            rows.push_back(std::string(checked ? "+" : "") +
                           String::FromLocString(mod.m_captionLabel->GetAsString()).c_str());
        }
        return rows;
    }

    std::string m_folder;
    String m_active;
    String m_order;
};

// --- The stored order and the lists ---

TEST(GameMenuModsOrder, StoredNamesComeFirstInTheirOrderByExchanges)
{
    struct SCase
    {
        std::vector<const char*> listed;
        const char* order;
        std::vector<std::string> result;
    };
    // Each stored name that is found is exchanged with the mod at the next free place from the
    // front. For "c;x;a", c changes places with a, giving c, b, a, d; x is not found and uses no
    // place; then a and b are exchanged, giving c, a, b, d. Inserting would give other results:
    // "d" leaves a at the end.
    const SCase cases[] = {
        {{"a", "b", "c", "d"}, "c;x;a", {"c", "a", "b", "d"}},
        {{"a", "b", "c", "d"}, "d", {"d", "b", "c", "a"}},
        // A repeated name is found again at the front and exchanged once more.
        {{"a", "b", "c"}, "a;b;a", {"c", "b", "a"}},
        // Names are compared exactly: "A" is no "a", " b" no "b".
        {{"b", "a"}, "A", {"b", "a"}},
        {{"a", "c", "b"}, "a; b", {"a", "c", "b"}},
        {{"b", "a"}, "", {"b", "a"}},
        {{}, "a;b", {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.order);
        TDynArray<CGameMenuMods::CMod> mods = Mods(c.listed);
        CGameMenuMods::ApplyOrder(mods, String(c.order));
        EXPECT_EQ(Folders(mods), c.result);
    }
}

TEST(GameMenuModsOrder, TheListsNameTheFoldersFoundOnlyAndTheEnabledInListOrder)
{
    TDynArray<CGameMenuMods::CMod> mods = Mods({"a", "b", "c"});
    // The unknown names x and y take no place and do not come back in the lists built afterwards.
    CGameMenuMods::ApplyOrder(mods, String("x;c;y;a"));
    EXPECT_EQ(CGameMenuMods::BuildList(mods, false), String("c;a;b"));
    EXPECT_EQ(CGameMenuMods::BuildList(mods, true), String(""));
    // c and b are enabled, at places 0 and 2. After the exchange of 0 and 1 the enabled list is
    // still "c;b", because the flag moves with its mod and is not tied to a place.
    mods[0].m_enabled = true;
    mods[2].m_enabled = true;
    EXPECT_EQ(CGameMenuMods::BuildList(mods, true), String("c;b"));
    // The data travels with the mod; an exchange with itself changes nothing.
    CGameMenuMods::SwapMods(mods, 0, 1);
    CGameMenuMods::SwapMods(mods, 2, 2);
    EXPECT_EQ(CGameMenuMods::BuildList(mods, false), String("a;c;b"));
    EXPECT_EQ(CGameMenuMods::BuildList(mods, true), String("c;b"));
    EXPECT_EQ(CGameMenuMods::BuildList(Mods({}), false), String(""));
}

// --- The texts ---

// The texts measured as the page's fonts would be, a width per font.
class GameMenuModsTexts : public ::testing::Test
{
protected:
    // The measure is installed without a window or a skin: preparing a text needs only the width
    // and the font names in m_fit.
    void SetUp() override { GUITextMeasure.Install(CountingMeasure); }
    void TearDown() override { GUITextMeasure.Reset(); }

    struct STextCase
    {
        const char* name;
        std::string text;
        std::wstring shown;
    };
    const CGameMenuMods::STextFit m_fit{Width, String(FourthFont), String(SixthFont)};
};

TEST_F(GameMenuModsTexts, CaptionsAreInCapitalsCutToTheWidthWithDots)
{
    // Each byte becomes the character of the same number, and only a to z are raised, so \xe9 and
    // \xdf stay as they are. 56 characters measure 560 and fit into 561. The 57th is cut and dots
    // follow; their width was already taken off the limit.
    const STextCase cases[] = {
        {"a line break kept", "My mod\n", L"MY MOD\n"},
        {"only a to z change", "\xe9t\xe9 \xdf 1z", L"\u00e9T\u00e9 \u00df 1Z"},
        {"the folder name without a text", "", L"SAMPLE_LONG.PACK"},
        {"as wide as fits", std::string(CaptionChars, 'w'), std::wstring(CaptionChars, L'W')},
        {"wider", std::string(CaptionChars + 1, 'w'), std::wstring(CaptionChars, L'W') + L"..."},
    };
    for (const STextCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ModText(CGameMenuMods::PrepareCaption(String(c.text.c_str()), String("sample_long.pack"), m_fit)),
                  c.shown);
    }
}

TEST_F(GameMenuModsTexts, DescriptionsAreWrappedToFourLinesAndDotsAfterTheFourthWhenThereAreMore)
{
    // A word of 70 characters measures 560 of 561, so a second word cannot join it and the wrap
    // must break at each blank.
    const std::string line(InfoChars, 'x');
    const std::wstring wide(InfoChars, L'X');
    // One word of a line's width and one more, each a line of its own.
    const std::string lines = line + " " + line + " " + line;
    // Dots are added only when something was left out: four lines end plainly, a fifth turns "END"
    // into "END...". A single word of 350 characters is cut every 70, and after four pieces the
    // rest is dropped. A text of line breaks alone counts as no description.
    const STextCase cases[] = {
        {"empty", "", L""},
        {"only line breaks", "\n\n\n", L""},
        {"two lines", "Two\nlines", L"TWO\nLINES"},
        {"four wrapped", lines + "\nend", wide + L"\n" + wide + L"\n" + wide + L"\nEND"},
        {"five wrapped", lines + "\nend\nmore", wide + L"\n" + wide + L"\n" + wide + L"\nEND..."},
        {"one long word", std::string(5 * InfoChars, 'x'), wide + L"\n" + wide + L"\n" + wide + L"\n" + wide + L"..."},
        {"a carriage return trimmed off its line", "a\r\nb", L"A\nB"},
    };
    for (const STextCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ModText(CGameMenuMods::PrepareInfo(String(c.text.c_str()), m_fit)), c.shown);
    }
}

// --- The folders on disk ---

using GameMenuModsFiles = GameMenuModsTest;

TEST_F(GameMenuModsFiles, EachFolderIsAModWithItsNameWholeAndWhatIsLeftOutSaysWhy)
{
    AddMod("ui.pack", "Packed");
    // The stored lists separate names with ';', so this name would be read back as two mods. It is
    // left out with a warning.
    AddMod("a;b", "Semicolon");
    AddMod("plain");
    Write("loose.txt", "not a mod");
    // Links are not followed: one out of the folder, one to itself.
    std::filesystem::create_directories(m_folder + "/elsewhere");
    std::filesystem::create_directory_symlink(m_folder + "/elsewhere", Mods() + "/outside");
    // A link to itself cannot be resolved. It has to be reported like any other link and must not
    // end the search.
    std::filesystem::create_symlink(Mods() + "/loop", Mods() + "/loop");
    TDynArray<CGameMenuMods::CMod> mods;
    CWarningLog log;
    CGameMenuMods::FindMods(String(Mods().c_str()), String("plain;x"), Fit(), mods);
    // The order in which a directory is listed is not fixed, so the folders and the warnings are
    // sorted before they are compared.
    std::vector<std::string> found = Folders(mods);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"plain", "ui.pack"}));
    std::vector<std::string> lines = log.m_lines;
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"Mods: 'loop' left out: not a folder (a file or a link)\n",
                                               "Mods: 'loose.txt' left out: not a folder (a file or a link)\n",
                                               "Mods: 'outside' left out: not a folder (a file or a link)\n",
                                               "Mods: folder 'a;b' left out: a name with ';' cannot be stored\n"}));
    for (uint32_t i = 0; i < mods.Count(); ++i)
    {
        // "plain" is enabled because the active list names it, and its caption is its folder name,
        // since it has no caption file. The name "x" in that list matches no folder and has no
        // effect.
        const bool plain = mods[i].m_folder == String("plain");
        EXPECT_EQ(ModText(mods[i].m_caption), plain ? L"PLAIN" : L"PACKED");
        EXPECT_EQ(mods[i].m_enabled, plain);
        EXPECT_TRUE(mods[i].m_info.IsEmpty());
    }
}

TEST_F(GameMenuModsFiles, NoModsFolderGivesNoModsUnlogged)
{
    // No mod was added, so the mods folder does not exist. That is an ordinary state: the list is
    // empty and no warning is logged.
    TDynArray<CGameMenuMods::CMod> mods;
    CWarningLog log;
    CGameMenuMods::FindMods(String(Mods().c_str()), String("a"), Fit(), mods);
    EXPECT_EQ(mods.Count(), 0u);
    EXPECT_TRUE(log.m_lines.empty());
}

TEST_F(GameMenuModsFiles, DamagedFilesGiveWhatTheyHoldUpToTheLimitAndTheFirstZeroByte)
{
    struct SCase
    {
        const char* name;
        std::string bytes;
        std::wstring caption;
        bool zeroByte;
    };
    // The lengths are given explicitly because a plain literal would end at its first zero byte.
    // Text before that byte is kept. When it comes first the text is empty, and the caption falls
    // back to the folder's name.
    const SCase cases[] = {
        {"empty", "", L"MOD", false},
        {"zero bytes", std::string("ab\0cd", 5), L"AB", true},
        {"a zero byte first", std::string("\0ab", 3), L"MOD", true},
        {"invalid sequences", "\xff\xfe\xc3(", L"\u00ff\u00fe\u00c3(", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        AddMod("mod");
        Write("mod/caption.txt", c.bytes);
        Write("mod/info.txt", c.bytes);
        TDynArray<CGameMenuMods::CMod> mods;
        CWarningLog log;
        CGameMenuMods::FindMods(String(Mods().c_str()), String(), Fit(), mods);
        ASSERT_EQ(mods.Count(), 1u);
        EXPECT_EQ(ModText(mods[0].m_caption), c.caption);
        // The caption "MOD" marks the cases with an empty text. A description has no such fallback
        // and stays empty.
        EXPECT_EQ(ModText(mods[0].m_info), c.caption == L"MOD" ? L"" : c.caption);
        // Each damaged file says so once.
        EXPECT_EQ(log.Count("holds a zero byte; its text ends there"), c.zeroByte ? 2 : 0);
        // The same bytes were written to both files, so there are two warnings. The total is
        // checked as well, so an unexpected warning of another kind is noticed.
        EXPECT_EQ(log.m_lines.size(), c.zeroByte ? 2u : 0u);
    }
    // A file larger than the limit is read up to it: its end is never seen.
    AddMod("big");
    // One byte more than the limit, and a different one, so the search below can tell whether it
    // was read.
    Write("big/info.txt", std::string(CGameMenuMods::MaxTextFileBytes, 'a') + "b");
    CWarningLog log;
    const String read = CGameMenuMods::ReadText(String((Mods() + "/big/info.txt").c_str()));
    EXPECT_EQ(log.m_lines, std::vector<std::string>{"Mods: " + Mods() + "/big/info.txt is cut to its first " +
                                                    std::to_string(CGameMenuMods::MaxTextFileBytes) + " bytes\n"});
    EXPECT_EQ(read.Length(), CGameMenuMods::MaxTextFileBytes);
    EXPECT_LT(read.GetBuffer().Find('b', 0), 0);
    // The text kept is one word far longer than four lines, so cutting the file and then the
    // description must still give four full lines and dots.
    Write("big/info.txt", std::string(3 * CGameMenuMods::MaxTextFileBytes, 'a'));
    const String word = CGameMenuMods::ReadText(String((Mods() + "/big/info.txt").c_str()));
    const std::wstring wide(InfoChars, L'A');
    EXPECT_EQ(ModText(CGameMenuMods::PrepareInfo(word, Fit())),
              wide + L"\n" + wide + L"\n" + wide + L"\n" + wide + L"...");
}

// --- The page ---

using GameMenuModsPage = GameMenuModsTest;

TEST_F(GameMenuModsPage, RowsShowCaptionsDescriptionsBoxesAndTheArrowsThatCanMove)
{
    Ptr<CGameMenuMods> page = ThreeMods("b");
    EXPECT_EQ(page->m_caption, UniString(L"Mods"));
    EXPECT_EQ(Shown(*page), (std::vector<std::string>{"ALPHA", "+BETA", "C"}));
    for (uint32_t r = 0; r < 3; ++r)
    {
        SCOPED_TRACE(r);
        const CGameMenuMods::CMod& mod = page->m_mods[r];
        auto* grid = dynamic_cast<CUIContainerGrid*>(mod.m_captionLabel->m_parent.Get());
        ASSERT_NE(grid, nullptr);
        // A row is a grid: the check box at column 0, the up arrow at 1, the down arrow at 2, and
        // the texts at column 3 with the description in the second row.
        EXPECT_EQ(At(*grid, 0, 0), mod.m_checkBox.Get());
        EXPECT_EQ(At(*grid, 1, 3), mod.m_infoLabel.Get());
        // Beta has no description: its caption takes both rows.
        EXPECT_EQ(grid->m_childExtraInfo.Find(Ptr<CUIItem>(mod.m_captionLabel))->second.m_rowSpan, r == 1 ? 2 : 1);
        EXPECT_EQ(mod.m_captionLabel->m_textColor, r == 1 ? ModPrimary : ModPrimaryRO);
        EXPECT_EQ(mod.m_captionLabel->m_font, String(SecondFont));
        EXPECT_EQ(mod.m_infoLabel->m_font, String(SixthFont));
        auto* up = dynamic_cast<CUIControlLabel*>(At(*grid, 0, 1));
        auto* down = dynamic_cast<CUIControlLabel*>(At(*grid, 0, 2));
        ASSERT_TRUE(up && down);
        EXPECT_EQ(up->m_imageNames[0], String("icon_up_ro"));
        EXPECT_EQ(down->m_imageNames[0], String("icon_down_ro"));
        // Both arrows are in their cells in every row. One that cannot move its mod is drawn with
        // colour 0 and takes no focus, and the mod's own pointer to it is null. Code must test
        // m_upIcon and m_downIcon before using them.
        EXPECT_EQ(mod.m_upIcon.Get(), r > 0 ? up : nullptr);
        EXPECT_EQ(mod.m_downIcon.Get(), r < 2 ? down : nullptr);
        EXPECT_EQ(up->m_imageColor, r > 0 ? 0xFFFFFFFFu : 0u);
        EXPECT_EQ(down->m_imageColor, r < 2 ? 0xFFFFFFFFu : 0u);
        EXPECT_EQ(up->AllowFocus(), r > 0);
        EXPECT_EQ(down->AllowFocus(), r < 2);
    }
    EXPECT_EQ(ModText(page->m_mods[0].m_infoLabel->GetAsString()), L"FIRST");
    // Three rows have two usable arrows of each kind: the first row has no way up and the last no
    // way down.
    EXPECT_EQ(page->m_upIcons.Count(), 2u);
    EXPECT_EQ(page->m_downIcons.Count(), 2u);
    // Nothing differs from the stored lists yet, so OK is read-only. Disable all is usable because
    // b is enabled.
    EXPECT_TRUE(page->m_okButton->m_readOnly);
    EXPECT_FALSE(page->m_disableAllButton->m_readOnly);
    EXPECT_FALSE(page->m_cancelButton->m_readOnly);
    EXPECT_EQ(Text(page->m_disableAllButton.Get()), "  Disable all  ");
    EXPECT_EQ(page->m_okButton->m_style, GUISkinStyleButtonHeavy);
}

TEST_F(GameMenuModsPage, SeparatorsStandBetweenRowsOnlyWithTheDialogSeparatorStyle)
{
    AddMod("a");
    AddMod("b");
    // The case with the style must come first, since erasing it from the shared skin lasts for the
    // rest of the test.
    for (const bool styled : {true, false})
    {
        SCOPED_TRACE(styled);
        if (!styled)
            GGameMenuManager.m_skin->m_styles.Erase(GUISkinStyleDialogSeparator);
        Ptr<CGameMenuMods> page = Page();
        std::vector<std::string> items;
        // The children are not kept in row order, so each is put at the index of its row. This
        // relies on the rows running from 0 without gaps or repeats.
        std::vector<CUIItem*> ordered(page->m_modsList->m_childExtraInfo.Count());
        for (const auto& cell : page->m_modsList->m_childExtraInfo)
            ordered[size_t(cell.second.m_row)] = cell.first.Get();
        for (CUIItem* item : ordered)
        {
            items.push_back(dynamic_cast<CUIContainerGrid*>(item) ? "row" : item->m_style.c_str());
            if (dynamic_cast<CUIContainerGrid*>(item))
                continue;
            // Half the screen's height wide, centred at the top of its row.
            EXPECT_EQ(page->m_modsList->m_childExtraInfo.Find(Ptr<CUIItem>(item))->second.m_align,
                      EUA_Top | EUA_Center);
            EXPECT_EQ(dynamic_cast<CUIControlLabel*>(item)->m_fixedWidth, 360.0f);
        }
        const std::vector<std::string> expected = styled ? std::vector<std::string>{"row", "dialog_separator", "row"}
                                                         : std::vector<std::string>{"row", "row"};
        EXPECT_EQ(items, expected);
        Close(*page);
    }
}

TEST_F(GameMenuModsPage, OneModShowsNoArrowAndItsCaptionAcrossBothRows)
{
    AddMod("solo");
    Ptr<CGameMenuMods> page = Page();
    ASSERT_EQ(page->m_mods.Count(), 1u);
    const CGameMenuMods::CMod& mod = page->m_mods[0];
    EXPECT_FALSE(mod.m_upIcon);
    EXPECT_FALSE(mod.m_downIcon);
    EXPECT_EQ(page->m_upIcons.Count() + page->m_downIcons.Count(), 0u);
    auto* grid = dynamic_cast<CUIContainerGrid*>(mod.m_captionLabel->m_parent.Get());
    ASSERT_NE(grid, nullptr);
    // A mod with neither description nor arrows still gets its whole row of cells, and its caption
    // takes the place of the missing description.
    EXPECT_EQ(grid->m_childExtraInfo.Find(Ptr<CUIItem>(mod.m_captionLabel))->second.m_rowSpan, 2);
    for (const int column : {1, 2})
        EXPECT_EQ(dynamic_cast<CUIControlLabel*>(At(*grid, 0, column))->m_imageColor, 0u);
}

TEST_F(GameMenuModsPage, MovesCarryTheModAndTheFocusToTheArrowThatMovesItOn)
{
    struct SCase
    {
        const char* name;
        int row;
        int offset;
        std::vector<std::string> shown;
        int focusRow;
        bool focusUp;
    };
    // The focus stays on the arrow of the same direction while the mod can go further that way, as
    // with "the first down", which ends in the middle. At the top or bottom that arrow is not
    // usable, so the focus goes to the opposite one.
    const SCase cases[] = {
        {"the second up", 1, -1, {"BETA", "ALPHA", "C"}, 0, false},
        {"the second to last down", 1, +1, {"ALPHA", "C", "BETA"}, 2, true},
        {"the first down", 0, +1, {"BETA", "ALPHA", "C"}, 1, false},
        {"the last up", 2, -1, {"ALPHA", "C", "BETA"}, 1, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ptr<CGameMenuMods> page = ThreeMods();
        page->Move(c.row, c.offset);
        EXPECT_EQ(Shown(*page), c.shown);
        const CGameMenuMods::CMod& target = page->m_mods[uint32_t(c.focusRow)];
        const Ptr<CUIControlLabel>& focused = c.focusUp ? target.m_upIcon : target.m_downIcon;
        ASSERT_TRUE(focused);
        EXPECT_TRUE(focused->m_hasFocus);
        EXPECT_FALSE(page->m_okButton->m_readOnly);
        Close(*page);
    }
}

// OK compares the lists as they are now with the stored ones and does not remember that something
// was changed. Undoing a change therefore makes it read-only again.
TEST_F(GameMenuModsPage, ChangesUndoneMakeOkReadOnlyAgain)
{
    Ptr<CGameMenuMods> page = ThreeMods();
    CUIControlCheckBox& box = *page->m_mods[1].m_checkBox;
    // Setting the box is enough for the page to rebuild its active list, recolour the row and
    // update the buttons.
    box.SetValue(true);
    EXPECT_FALSE(page->m_okButton->m_readOnly);
    EXPECT_FALSE(page->m_disableAllButton->m_readOnly);
    EXPECT_EQ(page->m_active, String("b"));
    EXPECT_EQ(page->m_mods[1].m_captionLabel->m_textColor, ModPrimary);
    box.SetValue(false);
    EXPECT_TRUE(page->m_okButton->m_readOnly);
    EXPECT_TRUE(page->m_disableAllButton->m_readOnly);
    page->Move(0, +1);
    EXPECT_EQ(page->m_order, String("b;a;c"));
    EXPECT_FALSE(page->m_okButton->m_readOnly);
    // The mod moved down is now in row 1, and moving it up again restores "a;b;c", the stored
    // order.
    page->Move(1, -1);
    EXPECT_TRUE(page->m_okButton->m_readOnly);
    EXPECT_TRUE(GNotified.empty());
}

TEST_F(GameMenuModsPage, DisableAllUnchecksEveryBoxGreysEveryRowAndGreysItself)
{
    // The page builds the active list in list order, "a;b;c", while "a;c;b" is stored. The same
    // mods are enabled but the texts differ, and that counts as a change.
    Ptr<CGameMenuMods> page = ThreeMods("a;c;b");
    EXPECT_EQ(Shown(*page), (std::vector<std::string>{"+ALPHA", "+BETA", "+C"}));
    // The stored text is in another order than the list: OK is offered at once.
    EXPECT_FALSE(page->m_okButton->m_readOnly);
    // The page is told of a button press through the same call as any other changed control, so
    // the test passes the button itself.
    page->OnControlValueChanged(Ptr<CUIControl>(page->m_disableAllButton));
    EXPECT_EQ(Shown(*page), (std::vector<std::string>{"ALPHA", "BETA", "C"}));
    for (uint32_t r = 0; r < 3; ++r)
    {
        EXPECT_EQ(page->m_mods[r].m_captionLabel->m_textColor, ModPrimaryRO);
        EXPECT_EQ(page->m_mods[r].m_infoLabel->m_textColor, ModPrimaryRO);
    }
    EXPECT_TRUE(page->m_disableAllButton->m_readOnly);
    EXPECT_EQ(page->m_active, String(""));
    // The change is only in the page so far. The variables are written when OK is pressed.
    EXPECT_TRUE(GNotified.empty());
}

TEST_F(GameMenuModsPage, OkStoresActiveThenOrderAndAnUnchangedOneNotifiesNobody)
{
    Ptr<CGameMenuMods> page = ThreeMods("b;a");
    // Stored as b;a, listed as a, b: OK is usable without a change.
    EXPECT_FALSE(page->m_okButton->m_readOnly);
    page->OnControlValueChanged(Ptr<CUIControl>(page->m_okButton));
    EXPECT_EQ(VModsActive.GetValue(), String("a;b"));
    EXPECT_EQ(VModsOrder.GetValue(), String("a;b;c"));
    // The order was "a;b;c" before and after, so only the active list is notified, although OK
    // stores both.
    EXPECT_EQ(GNotified, (std::vector<std::string>{"g_mods_active"}));
    EXPECT_EQ(TakeLog(), "Pop");
    EXPECT_TRUE(page->IsDestroyLater());
    Close(*page);

    GNotified.clear();
    // OK has taken the page off the script's stack, so the stack is set up again before a second
    // page is opened.
    ASSERT_TRUE(Run("::stack <- [\"main\", \"mods\"];"));
    page = Page();
    // c moves up past b, giving a, c, b, and then a is unchecked. Both lists differ now, and the
    // active one is notified first.
    page->Move(2, -1);
    page->m_mods[0].m_checkBox->SetValue(false);
    page->OnControlValueChanged(Ptr<CUIControl>(page->m_okButton));
    EXPECT_EQ(VModsActive.GetValue(), String("b"));
    EXPECT_EQ(VModsOrder.GetValue(), String("a;c;b"));
    EXPECT_EQ(GNotified, (std::vector<std::string>{"g_mods_active", "g_mods_order"}));
}

TEST_F(GameMenuModsPage, CancelEscapeAndPadBackStoreNothing)
{
    // 0 stands for the Cancel button, the other two are keys sent to the page. All three have to
    // leave in the same way.
    for (const int way : {0, CGameMenu::KeyEscape, CGameMenu::KeyPadBack})
    {
        SCOPED_TRACE(way);
        std::filesystem::remove_all(Mods());
        Ptr<CGameMenuMods> page = ThreeMods();
        // Both kinds of change are made first, a move and a check box, so that leaving has
        // something to throw away.
        page->Move(0, +1);
        page->m_mods[2].m_checkBox->SetValue(true);
        if (way == 0)
            page->OnControlValueChanged(Ptr<CUIControl>(page->m_cancelButton));
        else
            EXPECT_TRUE(page->OnKeyEvent(way, true));
        EXPECT_EQ(TakeLog(), "Pop");
        EXPECT_TRUE(GNotified.empty());
        EXPECT_EQ(VModsActive.GetValue(), String(""));
        EXPECT_EQ(VModsOrder.GetValue(), String("a;b;c"));
        Close(*page);
        // Each way of leaving pops the page, so the stack is built again for the next pass.
        ASSERT_TRUE(Run("::stack <- [\"main\", \"mods\"];"));
    }
}

TEST_F(GameMenuModsPage, ArrowsMoveOnThePressOfTheirKeysAndClicksOnly)
{
    struct SCase
    {
        const char* name;
        int key; // -1: a click
        bool pressed;
        bool moves;
    };
    // Only the press acts. If letting go acted too, one click or key stroke would move the mod
    // twice. Other keys leave the order alone.
    const SCase cases[] = {
        {"Enter", 13, true, true},          {"Space", 32, true, true},        {"pad accept", 182, true, true},
        {"Enter let go", 13, false, false}, {"another key", 65, true, false}, {"click", -1, true, true},
        {"click let go", -1, false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(Mods());
        Ptr<CGameMenuMods> page = ThreeMods();
        // The up arrow of the second row, so a successful move gives "b;a;c".
        const Ptr<CUIControl> up(page->m_mods[1].m_upIcon);
        if (c.key < 0)
            page->OnControlMouseClicked(up, Vec2(1.0f, 1.0f), c.pressed);
        else
            page->OnControlKeyEvent(up, c.key, c.pressed);
        EXPECT_EQ(page->m_order, String(c.moves ? "b;a;c" : "a;b;c"));
        Close(*page);
    }
    // The first row's invisible up arrow and a check box move nothing.
    Ptr<CGameMenuMods> page = ThreeMods();
    auto* grid = dynamic_cast<CUIContainerGrid*>(page->m_mods[0].m_captionLabel->m_parent.Get());
    ASSERT_NE(grid, nullptr);
    // The first mod has no m_upIcon, so its invisible arrow is fetched from the grid cell. Even an
    // event sent to it directly must not move a mod.
    page->OnControlKeyEvent(Ptr<CUIControl>(dynamic_cast<CUIControl*>(At(*grid, 0, 1))), 13, true);
    page->OnControlMouseClicked(Ptr<CUIControl>(dynamic_cast<CUIControl*>(At(*grid, 0, 1))), Vec2(0.0f, 0.0f), true);
    page->OnControlKeyEvent(Ptr<CUIControl>(page->m_mods[1].m_checkBox), 13, true);
    EXPECT_EQ(page->m_order, String("a;b;c"));
}

TEST_F(GameMenuModsPage, WithoutModsOkStoresEmptyListsWhenModsWereActive)
{
    // Without folders both built lists are empty. An old order alone does not make OK usable, but
    // an active mod that no longer exists does, and OK then empties both variables.
    for (const char* active : {"", "gone"})
    {
        SCOPED_TRACE(active);
        VModsActive.ForceSet(active);
        VModsOrder.ForceSet("gone");
        GNotified.clear();
        Ptr<CGameMenuMods> page = Page();
        EXPECT_EQ(page->m_mods.Count(), 0u);
        // Disable all goes by the mods found, so it stays read-only even when the stored active
        // list still names one.
        EXPECT_TRUE(page->m_disableAllButton->m_readOnly);
        const bool offered = *active != '\0';
        EXPECT_EQ(page->m_okButton->m_readOnly, !offered);
        if (offered)
        {
            page->OnControlValueChanged(Ptr<CUIControl>(page->m_okButton));
            EXPECT_EQ(VModsActive.GetValue(), String(""));
            EXPECT_EQ(VModsOrder.GetValue(), String(""));
            EXPECT_EQ(GNotified, (std::vector<std::string>{"g_mods_active", "g_mods_order"}));
        }
        Close(*page);
    }
}
} // namespace
