// Key placeholders in texts: the bound key's name between the button tags,
// the pad's buttons while the pad is in use.
#include "engine/input/Client.h"
#include "engine/input/GamepadInput.h"
#include "engine/input/Input.h"
#include "game/GlobalNames.h"
#include "game/GlobalVars.h"
#include "tests/engine/menus/GameMenuManagerFixture.h"

#include <cctype>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Fixture for the placeholder tests. Each test starts with no bindings and the pad out of use,
// binds keys on the global client, and compares the text returned by Check with the exact string
// expected. The client is initialised once for the whole suite, so bindings would pass from test
// to test if SetUp and TearDown did not clear them.
class GameMenuKeyCodes : public GameMenuManagerTest
{
protected:
    static void SetUpTestSuite() { GClient.Init(); }
    void SetUp() override
    {
        GameMenuManagerTest::SetUp();
        // Off by default, since with 1 the unassigned text would come out as "NOT SET". This also
        // undoes the value that the last step of the bindings test leaves behind.
        VUIFontAlwaysUpper.ForceSet(0);
        SetTexts({{"UI_keys_move", L"W A S D"},
                  {"UI_keyname_unassigned", L"not set"},
                  {"UI_keyname_mouse_left", L"left mouse"}});
        GClient.UnbindAll();
        GInput.m_padActive = false;
    }
    void TearDown() override
    {
        GClient.UnbindAll();
        GInput.m_padActive = false;
        GameMenuManagerTest::TearDown();
    }
    static std::wstring Check(const wchar_t* text)
    {
        // The result is copied into the returned wstring before the temporary that owns the
        // characters is gone.
        return GGameMenuManager.MessageCheckKeyCodes(UniString(text)).c_str();
    }
};
} // namespace

TEST_F(GameMenuKeyCodes, PlaceholdersNameTheBoundKeys)
{
    struct SCase
    {
        const char* name;
        std::vector<std::pair<const char*, bool>> binds; // key, primary; all to "+jump"
        const wchar_t* text;
        const wchar_t* expected;
    };
    const SCase cases[] = {
        {"a key without a localised name",
         {{"space", true}},
         L"Jump: $KEY_JUMP$",
         L"Jump: <BTN>\u00ACSPACE\u00AC</BTN>"},
        {"a localised name, its blanks no-break",
         {{"mouse_left", true}},
         L"$KEY_JUMP$",
         L"<BTN>\u00ACLEFT\u00ACMOUSE\u00AC</BTN>"},
        {"unbound: the unassigned text, blanks kept", {}, L"$KEY_JUMP$", L"<BTN>\u00ACnot set\u00AC</BTN>"},
        {"a first binding without the primary flag yields",
         {{"j", false}, {"k", true}},
         L"$KEY_JUMP$",
         L"<BTN>\u00ACK\u00AC</BTN>"},
        {"the first binding when it is primary",
         {{"j", true}, {"k", true}},
         L"$KEY_JUMP$",
         L"<BTN>\u00ACJ\u00AC</BTN>"},
        {"the movement keys' text, without tags", {{"space", true}}, L"Move $KEYS_MOVE$", L"Move W A S D"},
        {"twice replaced twice",
         {{"space", true}},
         L"$KEY_JUMP$ or $KEY_JUMP$",
         L"<BTN>\u00ACSPACE\u00AC</BTN> or <BTN>\u00ACSPACE\u00AC</BTN>"},
        {"other text between dollars stays", {{"space", true}}, L"$5 and $KEY_NONE$", L"$5 and $KEY_NONE$"},
        {"no dollar: unchanged", {{"space", true}}, L"KEY_JUMP", L"KEY_JUMP"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Bindings add up and the first primary one wins, so a "space" left from an earlier case
        // would hide the key of the next.
        GClient.UnbindAll();
        for (const auto& [key, primary] : c.binds)
            ASSERT_TRUE(GClient.Bind(String(key), String("+jump"), primary));
        EXPECT_EQ(Check(c.text), c.expected);
    }
}

TEST_F(GameMenuKeyCodes, WithThePadInUseThePadsButtonsAndNoBinding)
{
    // The key is bound on purpose: SPACE would appear if the bindings were still read while the
    // pad is in use.
    ASSERT_TRUE(GClient.Bind(String("space"), String("+jump"), true));
    GInput.m_padActive = true;
    // The expected names come from the pad's own table, so the test does not depend on their
    // wording. They go into the text as they stand, with no button tags added around them.
    TMap<UniString, UniString> pad;
    GGamepadInput.GetKeysNames(pad);
    const std::wstring jump = pad[GMenuGameKeyCodeJump].c_str();
    const std::wstring move = pad[GMenuGameKeysMove].c_str();
    EXPECT_EQ(Check(L"$KEY_JUMP$ / $KEYS_MOVE$"), jump + L" / " + move);
    EXPECT_EQ(Check(L"no placeholder"), L"no placeholder");
}

TEST_F(GameMenuKeyCodes, AnyKeyDownIsAHeldKeyOrAPadButton)
{
    GClient.m_heldKeys.Clear();
    // Both sources are cleared first and then set one at a time, so each has to be enough by
    // itself.
    GGamepadInput.m_anyButtonDown = false;
    EXPECT_FALSE(GGameMenuManager.AnyKeyDown());
    GClient.m_heldKeys.Insert(GClient.FindKeyCode(String("space")));
    EXPECT_TRUE(GGameMenuManager.AnyKeyDown());
    GClient.m_heldKeys.Clear();
    GGamepadInput.m_anyButtonDown = true;
    EXPECT_TRUE(GGameMenuManager.AnyKeyDown());
    // Neither the held keys nor this flag is reset by TearDown, so the test leaves both cleared.
    GGamepadInput.m_anyButtonDown = false;
}

// Placeholders that share a "$", or a replacement that joins the texts
// around it into a placeholder: each placeholder is still replaced in turn,
// through the whole text.
TEST_F(GameMenuKeyCodes, ReplacementsThatMeetAreMadeInTurn)
{
    ASSERT_TRUE(GClient.Bind(String("space"), String("+jump"), true));
    const struct
    {
        const char* name;
        const wchar_t* keysMove;
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {"a sign shared by the same placeholder twice", L"W A S D", L"$KEY_JUMP$KEY_JUMP$ and $KEY_JUMP$",
         L"<BTN>\u00ACSPACE\u00AC</BTN>KEY_JUMP$ and <BTN>\u00ACSPACE\u00AC</BTN>"},
        {"the movement keys' text completing a placeholder", L"JU", L"$KEY_$KEYS_MOVE$MP$",
         L"<BTN>\u00ACSPACE\u00AC</BTN>"},
    };
    // In the first case the first placeholder uses up the shared sign, leaving "KEY_JUMP$ and
    // $KEY_JUMP$", where only the last part is still a placeholder. In the second, "JU" put in
    // place of $KEYS_MOVE$ turns "$KEY_" and "MP$" into $KEY_JUMP$, which is then replaced as
    // well.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetTexts({{"UI_keys_move", c.keysMove}});
        EXPECT_EQ(Check(c.text), c.expected);
    }
}

// Every placeholder of the table names its own command's key.
TEST_F(GameMenuKeyCodes, EachPlaceholderNamesItsCommandsKey)
{
    const char* const keys[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
    // Each entry of the table takes one key, so a table of more than 26 entries would read past
    // the end of the array.
    ASSERT_LE(GGameMenuManager.m_keyCodes.Count(), std::size(keys));
    size_t next = 0;
    std::vector<std::pair<std::wstring, std::wstring>> expected;
    // All commands are bound before any text is checked, so a placeholder tied to another's
    // command shows the wrong letter instead of "not set". Two placeholders with the same command
    // would fail, because the key bound first would win for both.
    for (const auto& [placeholder, command] : GGameMenuManager.m_keyCodes)
    {
        const char* key = keys[next++];
        ASSERT_TRUE(GClient.Bind(String("+") + key, command.ToString(), true));
        expected.push_back(
            {placeholder.c_str(), std::wstring(L"<BTN>\u00AC") + wchar_t(std::toupper(*key)) + L"\u00AC</BTN>"});
    }
    for (const auto& [placeholder, button] : expected)
    {
        SCOPED_TRACE(std::string(placeholder.begin(), placeholder.end()));
        // The signs around the placeholder show that the characters next to it are kept.
        EXPECT_EQ(Check((L"<" + placeholder + L">").c_str()), L"<" + button + L">");
    }
}

// One text checked after each change of what it names: the bindings
// changed by every way there is, and the localised names.
TEST_F(GameMenuKeyCodes, TheNamesFollowEveryChangeOfTheBindingsAndTheTexts)
{
    // The steps build on each other and their order matters, as nothing is reset between them.
    // Clearing the flag of "space" gives J although "j" has no flag either: a first binding that
    // is not primary yields to the next one.
    const struct
    {
        const char* name;
        std::function<void()> change;
        const wchar_t* expected;
    } steps[] = {
        {"bound", [] { GClient.Bind(String("space"), String("+jump"), true); }, L"SPACE"},
        {"a secondary key added after it", [] { GClient.Bind(String("+j"), String("+jump"), false); }, L"SPACE"},
        {"the first key's flag cleared", [] { GClient.Bind(String("space"), String("+jump"), false); }, L"J"},
        {"through a found slot",
         []
         {
             // Writes the command straight into a slot instead of naming the key, so this way of
             // binding has to be noticed as well. The command is unbound first, otherwise its
             // older keys would still be there.
             CClient::CCommandEntry jump(String("+jump"));
             GClient.UnbindCommand(jump);
             GClient.Bind(GClient.FindBindingSlot(String("+mouse_left")), jump, true);
         },
         L"LEFT\u00ACMOUSE"},
        {"the key's localised name changed",
         [this] {
             SetTexts({{"UI_keyname_mouse_left", L"primary"}, {"UI_keyname_unassigned", L"not set"}});
         },
         L"PRIMARY"},
        {"unbound by command", [] { GClient.UnbindCommand(String("+jump")); }, L"not set"},
        {"bound again, then everything unbound",
         []
         {
             // Bound and unbound within one step, with no check between, so the text must come
             // back to "not set" without the K ever having been shown.
             GClient.Bind(String("k"), String("+jump"), true);
             GClient.UnbindAll();
         },
         L"not set"},
        {"the texts given their capitals",
         [this]
         {
             // The letter tables alone leave the unassigned text in small letters. It is the next
             // step, setting the font variable to 1, that turns the same text into "NOT SET".
             SetTexts({{"UI_keyname_unassigned", L"not set"},
                       {"UI_letters_lowercase", L"abcdefghijklmnopqrstuvwxyz"},
                       {"UI_letters_uppercase", L"ABCDEFGHIJKLMNOPQRSTUVWXYZ"}});
         },
         L"not set"},
        {"a font of capitals only", [] { VUIFontAlwaysUpper.ForceSet(1); }, L"NOT SET"},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.change();
        // The text is the same at every step, so a result remembered for it would show up as the
        // previous step's name.
        EXPECT_EQ(Check(L"Jump: $KEY_JUMP$"), std::wstring(L"Jump: <BTN>\u00AC") + step.expected + L"\u00AC</BTN>");
    }
}

// A text naming two actions, checked after each change: a result kept
// from before a change gives way as soon as one of its names differs, and
// only then.
TEST_F(GameMenuKeyCodes, AKeptResultFollowsEachOfItsNamesAlone)
{
    // These steps add up too. Most change one name and leave the other, so a replacement refreshed
    // for only one of the two placeholders, or for the wrong one, gives a mismatch.
    const struct
    {
        const char* name;
        std::function<void()> change;
        const wchar_t* jump;
        const wchar_t* use;
    } steps[] = {
        {"both bound",
         []
         {
             GClient.Bind(String("+space"), String("+jump"), true);
             GClient.Bind(String("+e"), String("+use"), true);
         },
         L"SPACE", L"E"},
        {"the same key bound again", [] { GClient.Bind(String("+space"), String("+jump"), true); }, L"SPACE", L"E"},
        {"an unrelated key bound", [] { GClient.Bind(String("+k"), String("+sprint"), true); }, L"SPACE", L"E"},
        {"the second name's key moved",
         []
         {
             // The old key has to go first: "e" was bound first and is primary, so adding "f"
             // beside it would still show E.
             GClient.UnbindCommand(String("+use"));
             GClient.Bind(String("+f"), String("+use"), true);
         },
         L"SPACE", L"F"},
        {"a secondary key added", [] { GClient.Bind(String("+j"), String("+jump"), false); }, L"SPACE", L"F"},
        {"the first key's flag cleared", [] { GClient.Bind(String("+space"), String("+jump"), false); }, L"J", L"F"},
        {"moved to a modifier set of the same key",
         []
         {
             // The key stays "f" and only the modifier is new, so comparing the key alone would
             // miss the change from F to SHIFT+F.
             GClient.UnbindCommand(String("+use"));
             GClient.Bind(String("+shift+f"), String("+use"), true);
         },
         L"J", L"SHIFT+F"},
        {"a localised name given",
         [this] {
             // No binding changes here. J becomes JAY through the texts alone, while SHIFT+F must
             // stay as it was.
             SetTexts({{"UI_keyname_j", L"jay"}, {"UI_keyname_unassigned", L"not set"}});
         },
         L"JAY", L"SHIFT+F"},
        {"the first one unbound", [] { GClient.UnbindCommand(String("+jump")); }, L"not set", L"SHIFT+F"},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.change();
        const std::wstring button = L"<BTN>\u00AC";
        const std::wstring close = L"\u00AC</BTN>";
        EXPECT_EQ(Check(L"$KEY_JUMP$ or $KEY_USE$"),
                  button + step.jump + close + L" or " + button + std::wstring(step.use) + close);
    }
}

namespace
{
// More texts than a text's last result is kept for, each checked twice in
// turn: every text gets its own replacement, whichever result was kept.
TEST_F(GameMenuKeyCodes, ManyTextsEachKeepTheirOwnReplacement)
{
    ASSERT_TRUE(GClient.Bind(String("space"), String("+jump"), true));
    // By the second round, 199 other texts have been checked since each text was last seen, so its
    // result may or may not still be kept.
    for (int round = 0; round < 2; ++round)
    {
        for (int i = 0; i < 200; ++i)
        {
            // The number makes each text and its result unique: a result returned for the wrong
            // text would begin with the wrong number.
            const std::wstring number = std::to_wstring(i);
            EXPECT_EQ(Check((number + L" $KEY_JUMP$").c_str()), number + L" <BTN>\u00ACSPACE\u00AC</BTN>");
        }
    }
}
} // namespace
