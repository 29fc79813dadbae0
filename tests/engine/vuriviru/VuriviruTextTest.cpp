// The texts of Vuriviru nodes: "LOC:" keys through the localisation table,
// a node's text from a key with its parameters and optional blocks, the
// time a text stays, the markup taken out into attribute words, and the
// room kept for button images.
#include "core/localisation/LocStringTable.h"
#include "engine/console/CVar.h"
#include "engine/vuriviru/VuriviruObject.h"
#include "engine/vuriviru/VuriviruText.h"
#include "tests/core/localisation/LocFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Console variables are global to the process, so a test that forces one puts the old value back
// before it ends. The checks in between are EXPECTs, which do not return early, so the restoring
// line is reached even when one fails.
extern CVar VTextDefaultTimeLongWord;
extern CVar VUIPadIconSpaces;

namespace
{
std::wstring Wide(const UniString& text) { return std::wstring(text.c_str(), static_cast<size_t>(text.Length())); }

class VuriviruText : public CLocFilesTest
{
protected:
    void SetUp() override
    {
        // %1 and %2 stand for parameters, and %[[ to ]]% encloses an optional block. The last
        // entry opens a block and has no ]]% to close it.
        SetFile("vuriviru_text", L"AddString(sample_title, \"Vexmoor\")\n"
                                 L"AddString(sample_item, \"Lantern\")\n"
                                 L"AddString(sample_found, \"Found %[[%1 of %2]]% items\")\n"
                                 L"AddString(sample_carry, \"Carry %1\")\n"
                                 L"AddString(sample_open, \"Open %[[%1 and no end\")\n");
        ASSERT_TRUE(GLocStringTable.ReadFile(String("vuriviru_text")));
        m_node = CVuriviruObjectPtr(new CVuriviruObject(String("text")));
    }
    void TearDown() override
    {
        m_node->Destroy();
        // The table is global too; without this the entries would still be there for whichever
        // test runs next.
        GLocStringTable.Clear();
        CLocFilesTest::TearDown();
    }

    CVuriviruObjectPtr m_node;
};

// An unknown key comes back as its own name without the "LOC:", and text that holds no key passes
// unchanged.
TEST_F(VuriviruText, KeysResolveThroughTheTable)
{
    const struct
    {
        const wchar_t* text;
        const wchar_t* shown;
    } cases[] = {
        {L"LOC:sample_title", L"Vexmoor"},    {L"Press LOC:sample_title", L"Vexmoor"}, // what stands before the key is dropped
        {L"LOC:no_such_key", L"no_such_key"}, {L"plain words", L"plain words"},        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Wide(GetLocString(UniString(c.text))), c.shown) << Wide(UniString(c.text));
}

TEST_F(VuriviruText, ParametersFillTheKeysText)
{
    m_node->SetText(String("LOC:sample_found"));
    EXPECT_EQ(Wide(m_node->text), L"Found  items") << "the optional block goes, both spaces stay";
    // With parameters given, the block's content stays and only its %[[ and ]]% marks go.
    m_node->SetTextPrintf2(String("LOC:sample_found"), String("3"), String("7"));
    EXPECT_EQ(Wide(m_node->text), L"Found 3 of 7 items");
    // A parameter may itself be a key: it is looked up before it is shown.
    m_node->SetTextPrintf1(String("LOC:sample_carry"), String("LOC:sample_item"));
    EXPECT_EQ(Wide(m_node->text), L"Carry Lantern");
    // Parameters go in one after the other: %1 first gives "Found %2 or of %2 items", then 7 fills
    // both %2.
    m_node->SetTextPrintf2(String("LOC:sample_found"), String("%2 or"), String("7"));
    EXPECT_EQ(Wide(m_node->text), L"Found 7 or of 7 items") << "the second parameter replaces a %2 of the first";
    // Parameters without a placeholder in the text are ignored, here b and c.
    m_node->SetTextPrintf3(String("LOC:sample_carry"), String("a"), String("b"), String("c"));
    EXPECT_EQ(Wide(m_node->text), L"Carry a");
    m_node->SetText(String("LOC:sample_open"));
    EXPECT_EQ(Wide(m_node->text), L"Open %[[%1 and no end") << "a block without its end stays";
}

TEST_F(VuriviruText, ReadingTimeCountsShortAndLongWords)
{
    // Five words of 2, 2, 3, 1 and 4 characters: four short ones and a long one.
    const String text("Go to the <BTN>A</BTN> door");
    // The tags are not counted, so the button's word is just "A"; "door" with its 4 characters is
    // the long one.
    EXPECT_FLOAT_EQ(GetLocStringDefaultTime(text), 3.3f);
    const String before = VTextDefaultTimeLongWord.GetValue();
    VTextDefaultTimeLongWord.ForceSet(1.0f);
    // One long word at 1.0 adds 0.5 to the total, so it counted 0.5 before.
    EXPECT_FLOAT_EQ(GetLocStringDefaultTime(text), 3.8f);
    VTextDefaultTimeLongWord.ForceSet(before);
    EXPECT_FLOAT_EQ(GetLocStringDefaultTime(String("LOC:sample_title")), 2.5f);
}

TEST(VuriviruMarkup, TagsBecomeAttributeWords)
{
    // The top byte, 0x80, must not reach the words: there the attribute takes its place above the
    // 24 colour bits.
    constexpr uint32_t Colour = 0x80123456u;
    const uint32_t button2 = 0x03000000u | (Colour & 0xFFFFFFu);
    // The attribute byte is the number plus 1 for a button and plus 33 for italics, so <BTN2>
    // gives 3 and <I2> gives 35. This is why <BTN32> is refused, as its 33 would read as a plain
    // <I>, and <I250>, as 283 does not fit in a byte.
    const uint32_t italic0 = 33u << 24 | (Colour & 0xFFFFFFu);
    const uint32_t italic2 = 35u << 24 | (Colour & 0xFFFFFFu);
    struct SCase
    {
        const wchar_t* text;
        const wchar_t* prepared;
        // One word for each character of the prepared text, not of the source; characters outside
        // a tag have 0.
        std::vector<uint32_t> words; // empty: none made
        // Set by an accepted button tag only; italics and a refused <BTN32> leave it false.
        bool button;
    };
    const SCase cases[] = {
        {L"Press <BTN2>   </BTN> now",
         L"Press     now",
         {0, 0, 0, 0, 0, 0, button2, button2, button2, 0, 0, 0, 0},
         true},
        {L"<I>hello</I>", L"hello", {italic0, italic0, italic0, italic0, italic0}, false},
        {L"<I2>ab</I>", L"ab", {italic2, italic2}, false},
        {L"an <Item> alone", L"an <Item> alone", {}, false},
        {L"<Item>x</I>", L"x", {italic0}, false}, // "tem" counts as 0
        {L"<I250>x</I>", L"<I250>x</I>", {}, false},
        {L"<I-1>x</I>", L"<I-1>x</I>", {}, false},
        {L"<BTN32>x</BTN>", L"<BTN32>x</BTN>", {}, false},
        {L"<BTN x", L"<BTN x", {}, false}, // no end of the opening tag
        // The skipped tag's closing tag stays; the next opening one is matched.
        {L"<I250>a</I><I>b</I>", L"<I250>a</I>b", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, italic0}, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + std::wcslen(c.text)));
        // A new array for each case, because words already in it would be kept.
        TDynArray<uint32_t> words;
        bool button = false;
        const UniString prepared = GPrepareTextSpecial(UniString(c.text), Colour, words, button);
        EXPECT_EQ(Wide(prepared), c.prepared);
        EXPECT_EQ(std::vector<uint32_t>(words.Data(), words.Data() + words.Count()), c.words);
        EXPECT_EQ(button, c.button);
    }
}

TEST(VuriviruMarkup, AShortAttributeArrayIsSizedToTheText)
{
    TDynArray<uint32_t> words;
    // One word for a text that comes out five characters long, so the array has to grow by four.
    words.PushBack(7u);
    bool button = false;
    const UniString prepared = GPrepareTextSpecial(UniString(L"ab <I>cd</I>"), 0u, words, button);
    EXPECT_EQ(Wide(prepared), L"ab cd");
    ASSERT_EQ(words.Count(), 5u);
    EXPECT_EQ(words[0], 7u) << "the caller's words are kept";
    // With a colour of 0 only the attribute byte is left.
    EXPECT_EQ(words[3], 33u << 24);
}

// Exactly three spaces between a ">" and "</BTN>" are replaced by as many no-break markers as the
// variable says, even without an opening tag before them. The text layout does not break a line at
// these markers and prints them as spaces, so the button's room stays in one piece.
TEST(VuriviruMarkup, ButtonPlaceholdersKeepTheirRoom)
{
    const int before = VUIPadIconSpaces.GetInt();
    struct SCase
    {
        int spaces;
        const wchar_t* text;
        const wchar_t* spaced;
    };
    const SCase cases[] = {
        {3, L"a <BTN1>   </BTN> b >   </BTN>", L"a <BTN1>\u00AC\u00AC\u00AC</BTN> b >\u00AC\u00AC\u00AC</BTN>"},
        {5, L">   </BTN>", L">\u00AC\u00AC\u00AC\u00AC\u00AC</BTN>"},
        {0, L">   </BTN>", L"></BTN>"},
        {3, L">  </BTN>", L">  </BTN>"},
    };
    for (const SCase& c : cases)
    {
        VUIPadIconSpaces.ForceSet(c.spaces);
        EXPECT_EQ(Wide(PadIconSpacing(UniString(c.text))), c.spaced);
    }
    VUIPadIconSpaces.ForceSet(before);
}
} // namespace
