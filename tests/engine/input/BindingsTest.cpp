// Key bindings: the slots that binding keys address, finding, listing,
// clearing and saving bindings, and the press-command lookup.
#include "core/files/FileSystem.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/engine/console/ConsoleTestSupport.h"
#include "tests/engine/input/ClientTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// Follows a binding from its key text to one slot of GClient.m_binds and on to the views built
// from the slots. A key has a press, a release and a plain slot for each modifier set, and one
// primary flag shared by them all. The tests bind by text, then compare GetAllBindings, FindBind
// and the m_commandKeys lookup with the slots, or save the bindings and execute the file to get
// them back. m_commandKeys is read only after RefreshCommandToKey, while the other views are read
// straight after a change. The fixture starts each test with nothing bound.
struct SBindCase
{
    const char* key;
    // Index into m_binds. Character keys use their character value, so w is 'w'; mouse_left is 164
    // and f5 is 153.
    int code;
    char kind; // 'p' press, 'r' release, 'n' plain
    // Sum of the modifiers held: shift 1, alt 2, ctrl 4. ctrl+alt is 6 and ctrl+shift is 5.
    int set;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SBindCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const SBindCase& c, std::ostream* out) { *out << testing::PrintToString(c.key); }

// CClientTest is a plain fixture, so the parameter has to come in through the interface class.
class BindingKeys : public CClientTest, public ::testing::WithParamInterface<SBindCase>
{
};

TEST_P(BindingKeys, AddressOneSlot)
{
    // The first binding reads the key, the second finds it again.
    const SBindCase& c = GetParam();
    for (const char* command : {"cmd", "again"})
    {
        SCOPED_TRACE(command);
        // Clears what the previous round bound, so that the count of filled slots below starts
        // from zero.
        GClient.UnbindAll();
        ASSERT_TRUE(GClient.Bind(String(c.key), String(command), true));
        const CClient::CBindInfo& bind = GClient.m_binds[c.code];
        const String* slots = c.kind == 'p' ? bind.m_press : c.kind == 'r' ? bind.m_release : bind.m_plain;
        EXPECT_STREQ(slots[c.set].c_str(), command);
        int filled = 0;
        // Looks through all keys, sets and kinds. A total of 1 shows that the key text reached the
        // expected slot and no other.
        for (const CClient::CBindInfo& any : GClient.m_binds)
        {
            for (int set = 0; set < CClient::ModifierSetCount; ++set)
                filled += !any.m_press[set].IsEmpty() + !any.m_release[set].IsEmpty() + !any.m_plain[set].IsEmpty();
        }
        EXPECT_EQ(filled, 1);
    }
}

// A leading + or - picks the press or release slot, and no sign picks the plain one. The order of
// modifiers does not matter, and a repeated one counts once: shift+shift+a is set 1, not 1 + 1 =
// 2, which would be alt. Modifier names are case-sensitive, so "Shift+a" still finds a but in set
// 0.
INSTANTIATE_TEST_SUITE_P(Cases, BindingKeys,
                         ::testing::Values(SBindCase{"+mouse_left", 164, 'p', 0}, SBindCase{"-mouse_left", 164, 'r', 0},
                                           SBindCase{"-shift+w", 'w', 'r', 1}, SBindCase{"ctrl+alt+f5", 153, 'n', 6},
                                           SBindCase{"+ctrl+f5", 153, 'p', 4}, SBindCase{"ctrl+shift+a", 'a', 'n', 5},
                                           SBindCase{"shift+ctrl+a", 'a', 'n', 5},
                                           SBindCase{"shift+shift+a", 'a', 'n', 1}, SBindCase{"Shift+a", 'a', 'n', 0},
                                           SBindCase{"+shift+alt+'", '\'', 'p', 3}, SBindCase{"\\", '\\', 'n', 0},
                                           // "-" alone is the minus key itself.
                                           SBindCase{"-", '-', 'n', 0}, SBindCase{"--", '-', 'r', 0},
                                           SBindCase{"+-", '-', 'p', 0},
                                           // The spelling binding lines write for the backslash key.
                                           SBindCase{"backslash", '\\', 'n', 0},
                                           SBindCase{"-alt+backslash", '\\', 'r', 2}));

TEST_F(CClientTest, UnknownKeyNamesAreRefused)
{
    // Key names are case-sensitive too, hence "A" and "ctrl+Space". Modifiers with no key after
    // them are refused, and so is "+" alone, although "-" alone names the minus key.
    for (const char* key : {"+nokey", "shift+", "A", "+", "", "shift+ctrl+", "ctrl+Space"})
        EXPECT_FALSE(GClient.Bind(String(key), String("cmd"), true)) << key;
    TMap<String, CCommandBind> bound;
    GClient.GetAllBindings(bound, nullptr);
    // A refused key must not leave anything behind in a slot.
    EXPECT_EQ(bound.Count(), 0u);
}

TEST_F(CClientTest, EmptyCommandClearsASlotAndPrimaryFlagCoversTheKey)
{
    GClient.Bind(String("a"), String("x"), true);
    // Clearing is an ordinary binding with an empty command and also reports success.
    EXPECT_TRUE(GClient.Bind(String("a"), StringEmpty, true));
    EXPECT_EQ(Plain("a"), "");

    GClient.Bind(String("+k"), String("+use"), true);
    // Another slot of k, bound as secondary. m_primary is kept per key and not per slot, so +k
    // loses its primary flag although its command stays.
    GClient.Bind(String("-shift+k"), String("-use"), false);
    TMap<String, CCommandBind> bound;
    GClient.GetAllBindings(bound, nullptr);
    ASSERT_EQ(bound.Count(), 2u);
    EXPECT_FALSE(bound.Find(String("+k"))->second.m_primary);
    EXPECT_FALSE(bound.Find(String("-shift+k"))->second.m_primary);
    EXPECT_STREQ(bound.Find(String("+k"))->second.m_command.c_str(), "+use");
}

TEST_F(CClientTest, FreshClientListsEveryEmptySlotAsUnbound)
{
    TMap<String, CCommandBind> bound;
    TMap<String, bool> unbound;
    GClient.GetAllBindings(bound, &unbound);
    EXPECT_EQ(bound.Count(), 0u);
    // 107 named keys, 8 modifier sets and 3 kinds of slot make 2568 names. Codes without a name
    // are not listed.
    EXPECT_EQ(unbound.Count(), 107u * 8u * 3u);
    EXPECT_NE(unbound.Find(String("+shift+ctrl+alt+mouse_wheel_up")), nullptr);
    EXPECT_NE(unbound.Find(String("ctrl+f1")), nullptr);
    // Listed names spell the modifiers in one fixed order, shift, ctrl, alt. A lookup in the map
    // has to use that spelling, even though Bind accepts other orders.
    EXPECT_EQ(unbound.Find(String("alt+ctrl+f1")), nullptr);
}

TEST_F(CClientTest, FindBindListsKeysBySetWithDisplayNames)
{
    GClient.Bind(String("+mouse_left"), String("+attack"), true);
    GClient.Bind(String("+shift+mouse_left"), String("+attack"), true);
    GClient.Bind(String("k"), String("+attack"), false);
    // Same key and set as the plain binding above. FindBind gives one entry for each key and set,
    // not one for each slot, so four bindings make three entries.
    GClient.Bind(String("-k"), String("+attack"), false);
    TDynArray<CKeyBind> found;
    GClient.FindBind(String("+attack"), found);
    ASSERT_EQ(found.Count(), 3u);
    // Ordered by key code, then by modifier set: k (107) comes before mouse_left (164), although
    // it was bound last.
    const struct
    {
        int key;
        const char* name;
        bool primary;
    } expected[] = {{'k', "k", false}, {164, "mouse_left", true}, {164, "Shift+mouse_left", true}};
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(found[i].m_key, expected[i].key);
        EXPECT_STREQ(found[i].m_name.c_str(), expected[i].name);
        EXPECT_EQ(found[i].m_primary, expected[i].primary);
    }
}

namespace
{
// FindBind's entries as text, one per line: key, set, display name,
// primary flag.
std::string BindsText(const TDynArray<CKeyBind>& binds)
{
    std::string text;
    for (const CKeyBind& bind : binds)
        text += std::to_string(bind.m_key) + " " + std::to_string(bind.m_modifiers) + " " + bind.m_name.c_str() +
                (bind.m_primary ? " primary\n" : "\n");
    return text;
}

// What FindBind must answer, read from the slots themselves.
std::string ScannedBindsText(const String& command)
{
    TDynArray<CKeyBind> binds;
    // Covers codes that have no key name as well, since their empty slots count when the empty
    // command is looked up.
    for (int code = 0; code < CClient::KeyCount; ++code)
    {
        const CClient::CBindInfo& bind = GClient.m_binds[code];
        for (int set = 0; set < CClient::ModifierSetCount; ++set)
        {
            // The three kinds are joined with "or", so a command in both the press and release
            // slot of one set gives a single entry, as FindBind has to give.
            if (bind.m_press[set] == command || bind.m_release[set] == command || bind.m_plain[set] == command)
                binds.PushBack(
                    {code, CClient::KeyModifiersPrefix(set) + GClient.m_keyStates[code].m_name, bind.m_primary, set});
        }
    }
    return BindsText(binds);
}
} // namespace

// Every way of changing bindings, one after the other: after each, FindBind
// of every command involved (and of the empty one) lists what the slots hold.
TEST_F(CClientTest, FindBindFollowsEveryChangeOfTheBindings)
{
    // Kept across the steps, as the key bindings page keeps it between saves.
    CClient::CCommandEntry attack(String("+attack"));
    // The steps build on each other and nothing is cleared between them, so adding or moving one
    // changes what the later ones start from.
    const struct
    {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"a press slot", [] { GClient.Bind(String("+mouse_left"), String("+attack"), true); }},
        {"the release slot of the same key and set",
         [] { GClient.Bind(String("-mouse_left"), String("+attack"), true); }},
        {"the press slot taken by another command", [] { GClient.Bind(String("+mouse_left"), String("+use"), false); }},
        {"the last slot of the key and set taken",
         [] { GClient.Bind(String("-mouse_left"), String("-attack"), true); }},
        {"other sets and a lower key",
         []
         {
             // k is bound before j, in sets 6, 1 and 0. The answer must still come out by key and
             // set, not in the order of binding.
             GClient.Bind(String("+ctrl+alt+k"), String("+attack"), true);
             GClient.Bind(String("shift+k"), String("+attack"), false);
             GClient.Bind(String("j"), String("+attack"), true);
             GClient.Bind(String("k"), String("+use"), true);
         }},
        {"a slot bound twice to the same command", [] { GClient.Bind(String("j"), String("+attack"), false); }},
        {"a slot emptied", [] { GClient.Bind(String("j"), StringEmpty, true); }},
        {"an unknown key", [] { GClient.Bind(String("+nokey"), String("+attack"), true); }},
        {"a command unbound", [] { GClient.UnbindCommand(String("+attack")); }},
        {"the action table's default keys", [] { GClient.RefreshBindings(); }},
        {"a binding line", [] { RunLine("bind +f5 +use 0"); }},
        {"everything unbound", [] { GClient.UnbindAll(); }},
        {"bound again after that", [] { GClient.Bind(String("+alt+mouse_left"), String("+attack"), true); }},
        {"through a kept entry and a found slot",
         [&] { EXPECT_TRUE(GClient.Bind(GClient.FindBindingSlot(String("+k")), attack, true)); }},
        {"the entry's last slots taken by another command, then bound through it",
         [&]
         {
             // +alt+mouse_left and +k are all that +attack holds here. Taking both leaves the kept
             // entry without a slot, and the next call shows that it can still be bound through.
             GClient.Bind(String("+alt+mouse_left"), String("+use"), true);
             GClient.Bind(String("+k"), String("+use"), true);
             EXPECT_TRUE(GClient.Bind(GClient.FindBindingSlot(String("-j")), attack, false));
         }},
        {"an unknown key through the entry",
         [&] { EXPECT_FALSE(GClient.Bind(GClient.FindBindingSlot(String("+nokey")), attack, true)); }},
        {"unbound through the entry", [&] { GClient.UnbindCommand(attack); }},
        {"everything unbound, then bound through the entry",
         [&]
         {
             // The entry was created long before this UnbindAll and must stay usable after it,
             // without being looked up again.
             GClient.Bind(String("+h"), String("+attack"), true);
             GClient.UnbindAll();
             EXPECT_TRUE(GClient.Bind(GClient.FindBindingSlot(String("shift+h")), attack, true));
         }},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.change();
        // Commands a step did not touch are checked as well, because taking over a slot also
        // changes what its former command holds. The empty command must list each key and set that
        // has at least one empty slot.
        for (const char* command : {"+attack", "-attack", "+use", "+jump", "never bound", ""})
        {
            SCOPED_TRACE(command);
            TDynArray<CKeyBind> found;
            GClient.FindBind(String(command), found);
            // Comparing text checks order, names and flags at once, and a failure shows both lists
            // in full.
            EXPECT_EQ(BindsText(found), ScannedBindsText(String(command)));
        }
    }
}

TEST_F(CClientTest, ThePressLookupFollowsEveryChangeAsARebuildWould)
{
    // After each refresh the lookup lists, for every text in a press slot,
    // the keys holding it once per set, ascending, and nothing else.
    const auto scanned = []
    {
        std::map<std::string, std::vector<int>> keys;
        for (int code = 0; code < CClient::KeyCount; ++code)
        {
            // The outer loop runs by code, so each list comes out ascending, and a key holding the
            // text in two sets is added twice. Empty slots are gathered under the empty text.
            for (int set = 0; set < CClient::ModifierSetCount; ++set)
                keys[GClient.m_binds[code].m_press[set].c_str()].push_back(code);
        }
        return keys;
    };
    const auto listed = []
    {
        std::map<std::string, std::vector<int>> keys;
        // Entries are copied even when their list is empty. Such an entry would have no
        // counterpart in the scan, so a command that lost its last key must vanish from the lookup
        // altogether.
        for (const auto& entry : GClient.m_commandKeys)
            keys[entry.first.c_str()] = std::vector<int>(entry.second.begin(), entry.second.end());
        return keys;
    };
    // Ten keys in eight sets change 80 press slots between two refreshes. With an empty command
    // the same call empties them again.
    const auto bindMany = [](const char* command)
    {
        for (const char* key : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"})
        {
            for (const char* set :
                 {"", "shift+", "ctrl+", "alt+", "shift+ctrl+", "shift+alt+", "ctrl+alt+", "shift+ctrl+alt+"})
                GClient.Bind(String("+") + set + key, String(command), true);
        }
    };
    const struct
    {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"the first refresh", [] {}},
        {"a press slot", [] { GClient.Bind(String("+k"), String("+attack"), true); }},
        {"another set and a lower key",
         []
         {
             GClient.Bind(String("+alt+k"), String("+attack"), true);
             GClient.Bind(String("+j"), String("+attack"), true);
         }},
        {"release and plain slots only",
         []
         {
             // Neither binding may show in the lookup. The second puts +attack in a plain slot,
             // which must not add another k to its list.
             GClient.Bind(String("-k"), String("-attack"), true);
             GClient.Bind(String("k"), String("+attack"), true);
         }},
        {"unbound and bound back as it was",
         []
         {
             // The slots end up as they were at the last refresh, so the lists must neither lose
             // these keys nor hold them twice.
             GClient.UnbindCommand(String("+attack"));
             GClient.Bind(String("+k"), String("+attack"), true);
             GClient.Bind(String("+alt+k"), String("+attack"), true);
             GClient.Bind(String("+j"), String("+attack"), true);
         }},
        {"a slot changed twice",
         []
         {
             // The refresh sees only the final state: j has to leave +attack and join +jump, and
             // +use, which held the slot in between, must get no entry.
             GClient.Bind(String("+j"), String("+use"), true);
             GClient.Bind(String("+j"), String("+jump"), true);
         }},
        {"a command's last key unbound", [] { GClient.UnbindCommand(String("+jump")); }},
        {"that command bound again after its list went", [] { GClient.Bind(String("+h"), String("+jump"), true); }},
        {"a binding line", [] { RunLine("bind +f5 +use 0"); }},
        {"more slots than are moved one by one", [&] { bindMany("+sprint"); }},
        {"every one of them taken back", [&] { bindMany(""); }},
        {"everything unbound", [] { GClient.UnbindAll(); }},
        {"bound after that", [] { GClient.Bind(String("+alt+mouse_left"), String("+attack"), true); }},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.change();
        // The steps change slots only, so the lookup is brought up to date here before the
        // comparison.
        GClient.RefreshCommandToKey();
        EXPECT_EQ(listed(), scanned());
    }
}

TEST_F(CClientTest, PressCommandsListTheirKeysOncePerModifierSet)
{
    GClient.Bind(String("+mouse_left"), String("+attack"), true);
    GClient.Bind(String("+k"), String("+attack"), true);
    GClient.Bind(String("+alt+k"), String("+attack"), true);
    // A release slot holding the same command must not add j to the list.
    GClient.Bind(String("-j"), String("+attack"), true);
    GClient.RefreshCommandToKey();
    const TDynArray<int>& keys = GClient.m_commandKeys.Find(String("+attack"))->second;
    // k appears twice, once for set 0 and once for alt, set 2. Callers cannot take the list as
    // free of duplicates.
    EXPECT_EQ(std::vector<int>(keys.begin(), keys.end()), (std::vector<int>{'k', 'k', 164}));
    EXPECT_EQ(GClient.m_commandKeys.Find(String("+attack"))->second.Count(), 3u);
    // The empty text lists the unused press slots of all 256 codes, named or not: 2048 less the 3
    // in use, so 2045.
    EXPECT_EQ(GClient.m_commandKeys.Find(StringEmpty)->second.Count(), 256u * 8u - 3u);
}

TEST_F(CClientTest, UnbindingClearsSlotsButUnbindCommandKeepsTheKeysFlag)
{
    GClient.Bind(String("+e"), String("+use"), false);
    GClient.Bind(String("-e"), String("-use"), false);
    GClient.Bind(String("alt+e"), String("+use"), false);
    // Clears each slot holding exactly this text, here the press slot and the plain slot under
    // alt. "-use" is a different command and keeps its slot.
    GClient.UnbindCommand(String("+use"));
    EXPECT_EQ(Press("e"), "");
    EXPECT_EQ(Plain("e", 2), "");
    EXPECT_EQ(Release("e"), "-use");
    // The key keeps its secondary flag after UnbindCommand. Only UnbindAll below puts it back to
    // primary, the state of a key with nothing bound.
    EXPECT_FALSE(GClient.m_binds[int('e')].m_primary);

    GClient.UnbindAll();
    EXPECT_TRUE(GClient.m_binds[int('e')].IsEmpty());
    EXPECT_TRUE(GClient.m_binds[int('e')].m_primary);
}

TEST_F(CClientTest, BindingFileReadsBackToTheSameBindings)
{
    struct SBinding
    {
        const char* key;
        const char* command;
        bool primary;
        const char* readBack; // null: left out of the file
    };
    // Quotes, backslashes, a semicolon and a line feed are what quoting has to carry through the
    // file. The two backslash-key bindings agree on the primary flag, since they share it.
    const SBinding bindings[] = {
        {"+mouse_left", "+attack", true, "+attack"},
        {"-shift+'", "say \"hi\"; quit", false, "say \"hi\"; quit"},
        {"ctrl+alt+semicolon", "it's \\' \\\"", false, "it's \\' \\\""},
        {"f6", "exec cfg\\new.cfg", false, "exec cfg\\new.cfg"},
        {"-", "end\\", true, "end\\"},
        {"f7", "line\nbreak", true, "linebreak"},
        // The backslash key is spelled out; a command ending in a backslash
        // has to end its line, which the secondary flag would not let it.
        {"\\", "x", true, "x"},
        {"+shift+\\", "+jump", true, "+jump"},
        {"-space", "-jump", true, "-jump"},
        {"f8", "end\\", false, nullptr},
    };
    for (const SBinding& binding : bindings)
        GClient.Bind(String(binding.key), String(binding.command), binding.primary);

    const String path("memory:binds.cfg");
    // The virtual file has to exist before the path is opened for writing, so that the save stays
    // in memory.
    GFileSystem.SetVirtualFile(path, nullptr, 4096);
    CRecordingLog log(LOG_WARNING);
    GLogSystem.TraceLog(&log);
    EXPECT_TRUE(GClient.SaveBindingsToFile(GFileSystem.OpenFileForWrite(path)));
    // Must come before log goes out of scope, as the log system was handed its address.
    GLogSystem.UnTraceLog(&log);
    const String text = GFileSystem.ReadFileToString(path);
    GFileSystem.RemoveVirtualFile(path);
    EXPECT_NE(std::string(text.c_str()).find("bind +mouse_left \"+attack\"\r\n"), std::string::npos) << text.c_str();
    // A secondary binding ends in "0", while a primary one has no flag word. This key is quoted
    // because it contains a quote character.
    EXPECT_NE(std::string(text.c_str()).find("bind \"-shift+'\" \"say \\\"hi\\\"; quit\" \"0\"\r\n"), std::string::npos)
        << text.c_str();
    EXPECT_NE(std::string(text.c_str()).find("bind +shift+backslash \"+jump\"\r\n"), std::string::npos) << text.c_str();
    // Two bindings do not come back as given: f7 loses its line feed and f8 is left out.
    EXPECT_EQ(log.m_messages.size(), 2u);

    // Without this the old bindings would still be in place and the checks below would pass
    // whatever the file held.
    GClient.UnbindAll();
    GCommands.ExecuteFileAsString(text);
    TMap<String, CCommandBind> after;
    GClient.GetAllBindings(after, nullptr);
    // Ten bindings were made and f8 was not written.
    EXPECT_EQ(after.Count(), 9u);
    for (const SBinding& binding : bindings)
    {
        // The map lists the backslash key as the character itself, although the file spells it
        // out, so the original key text still finds it.
        const auto* read = after.Find(String(binding.key));
        if (!binding.readBack)
        {
            EXPECT_EQ(read, nullptr) << binding.key;
            continue;
        }
        ASSERT_NE(read, nullptr) << binding.key;
        EXPECT_STREQ(read->second.m_command.c_str(), binding.readBack) << binding.key;
        EXPECT_EQ(read->second.m_primary, binding.primary) << binding.key;
    }
}

// Every named key, the awkward ones included (quote, backslash, minus,
// semicolon, space, backquote), in every kind of slot under a modifier set
// that changes from key to key, saves and executes back to the same
// bindings.
TEST_F(CClientTest, EveryKeyInEverySlotReadsBackFromTheBindingFile)
{
    int n = 0;
    for (TMap<String, int>::const_iterator it(GClient.m_keyCodes); !it.IsEnd(); ++it, ++n)
    {
        // The modifier set cycles with 8 and the primary flag with 3, so the pairing of the two
        // shifts from key to key. The number and the sign in the command make it unique, and a
        // mix-up of slots would show.
        const String key = CClient::BindModifiersPrefix(n % CClient::ModifierSetCount) + it->first;
        for (const char* kind : {"+", "-", ""})
            ASSERT_TRUE(
                GClient.Bind(String(kind) + key, String(("say " + std::to_string(n) + kind).c_str()), n % 3 != 0))
                << kind << key.c_str();
    }
    TMap<String, CCommandBind> before;
    GClient.GetAllBindings(before, nullptr);
    // No binding may have overwritten another, or the comparison below would cover fewer slots
    // than intended.
    ASSERT_EQ(before.Count(), 3u * GClient.m_keyCodes.Count());

    const String path("memory:binds.cfg");
    GFileSystem.SetVirtualFile(path, nullptr, 65536);
    EXPECT_TRUE(GClient.SaveBindingsToFile(GFileSystem.OpenFileForWrite(path)));
    const String text = GFileSystem.ReadFileToString(path);
    GFileSystem.RemoveVirtualFile(path);
    GClient.UnbindAll();
    GCommands.ExecuteFileAsString(text);

    TMap<String, CCommandBind> after;
    GClient.GetAllBindings(after, nullptr);
    // Equal counts, together with finding each earlier binding again, rule out extra bindings
    // after the read.
    EXPECT_EQ(after.Count(), before.Count()) << text.c_str();
    for (TMap<String, CCommandBind>::const_iterator it(before); !it.IsEnd(); ++it)
    {
        const auto* read = after.Find(it->first);
        ASSERT_NE(read, nullptr) << it->first.c_str();
        EXPECT_STREQ(read->second.m_command.c_str(), it->second.m_command.c_str()) << it->first.c_str();
        EXPECT_EQ(read->second.m_primary, it->second.m_primary) << it->first.c_str();
    }
}

TEST_F(CClientTest, InvalidBindingFileIsNotWritten)
{
    // A null writer is reported as a failure. So is the next one, whose folder does not exist and
    // cannot be created under /proc.
    EXPECT_FALSE(GClient.SaveBindingsToFile(Ptr<CFileWriterContainer, PtrGuardianMultiThreadsSafe>()));
    EXPECT_FALSE(GClient.SaveBindingsToFile(GFileSystem.OpenFileForWrite(String("/proc/no/such/folder/binds.cfg"))));
}

TEST_F(CClientTest, BindCommandSetsSlotsAndReportsUnknownKeys)
{
    // The word after the command is the primary flag, and 0 makes the key secondary. ctrl alone is
    // set 4.
    EXPECT_EQ(RunLine("bind +ctrl+f5 quicksave 0"), (SCommandAnswer{true, ""}));
    EXPECT_EQ(Press("f5", 4), "quicksave");
    EXPECT_FALSE(GClient.m_binds[153].m_primary);
    EXPECT_EQ(RunLine("bind f5 load 1"), (SCommandAnswer{true, ""}));
    // The plain binding of f5 changed the flag that the earlier ctrl binding had cleared, as both
    // share the key.
    EXPECT_TRUE(GClient.m_binds[153].m_primary);
    // With no command given, the slot is emptied and the line still succeeds.
    EXPECT_EQ(RunLine("bind f5"), (SCommandAnswer{true, ""}));
    EXPECT_EQ(Plain("f5"), "");
    EXPECT_EQ(RunLine("bind F5 load"), (SCommandAnswer{false, "Unknown key code: F5"}));
}

namespace
{
// HoldsExactly over "+jump" on space's press slot (and, with k, on k's),
// after each binding set-up: true only when the slots named are all the
// command holds, in the kinds named.
TEST_F(CClientTest, HoldsExactlyOnlyTheSlotsNamed)
{
    // The order of the places does not matter, a place named twice counts once, and one whose key
    // is unknown is passed over. A slot of +jump that is not named makes the answer false,
    // whatever its kind or modifier set.
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> binds; // binding key, command
        std::vector<const char*> places;
        bool holds;
    } cases[] = {
        {"the one slot", {{"+space", "+jump"}}, {"+space"}, true},
        {"nothing bound, nothing named", {}, {}, true},
        {"nothing bound, a slot named", {}, {"+space"}, false},
        {"bound, nothing named", {{"+space", "+jump"}}, {}, false},
        {"a second key", {{"+space", "+jump"}, {"+k", "+jump"}}, {"+space"}, false},
        {"both keys named", {{"+space", "+jump"}, {"+k", "+jump"}}, {"+k", "+space"}, true},
        {"its release slot too", {{"+space", "+jump"}, {"-space", "+jump"}}, {"+space"}, false},
        {"a plain binding of the key", {{"+space", "+jump"}, {"space", "+jump"}}, {"+space"}, false},
        {"on a modifier set of the key", {{"+shift+space", "+jump"}}, {"+space"}, false},
        {"in the release slot instead", {{"-space", "+jump"}}, {"+space"}, false},
        {"another command beside it", {{"+space", "+jump"}, {"-space", "-jump"}}, {"+space"}, true},
        {"an unknown key named", {{"+space", "+jump"}}, {"+space", "+no_such_key"}, true},
        {"the same slot named twice", {{"+space", "+jump"}}, {"+space", "+space"}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases are independent, so the slots of the previous one have to go first.
        GClient.UnbindAll();
        for (const auto& [key, command] : c.binds)
            ASSERT_TRUE(GClient.Bind(String(key), String(command), true));
        std::vector<CClient::SBindingSlot> places;
        for (const char* place : c.places)
            places.push_back(GClient.FindBindingSlot(String(place)));
        CClient::CCommandEntry jump(String("+jump"));
        // For a case without places the vector is empty and data() may be null, so the count of 0
        // has to decide.
        EXPECT_EQ(GClient.HoldsExactly(jump, places.data(), int(places.size())), c.holds);
    }
    GClient.UnbindAll();
}
} // namespace
