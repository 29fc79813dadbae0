// The localisation file parser: commands, strings and comments, the errors
// that fail a load, the order of named files, overriding and conditional
// reads, and decoding across chunk boundaries.
#include "core/localisation/LocStringParser.h"
#include "tests/core/localisation/TestLocalisationSettings.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Tests register texts as in-memory files, Load reads one back by name into m_entries, and Entry
// and Entries expose the result as standard strings.
class LocStringParserTest : public CLocSettingsTest
{
protected:
    // Reads name into a fresh map; the result of the load.
    bool Load(const char* name)
    {
        // Entries of an earlier Load in the same test must not satisfy a later check. The parser
        // fills the fixture's map, so what a failed load stored can still be inspected.
        m_entries.Clear();
        CLocStringParser parser(m_entries);
        return parser.ReadFile(String(name));
    }

    std::map<std::string, std::wstring> Entries() const
    {
        std::map<std::string, std::wstring> entries;
        for (const auto& entry : m_entries)
            entries[entry.first.c_str()] = Wide(entry.second);
        return entries;
    }

    std::wstring Entry(const char* key) const
    {
        const auto* entry = m_entries.Find(String(key));
        return entry ? Wide(entry->second) : L"<missing>";
    }

    TMap<String, UniString> m_entries;
};

TEST_F(LocStringParserTest, CommandsDefineEntries)
{
    // Commas are optional between key and text and between pairs, one may trail the last pair,
    // stray semicolons are skipped, and an empty table is valid.
    SetFile("main", L"AddStringTable(A = \"x\", B = \"y\",)\n"
                    L";;AddString(C, \"z\") AddString(D \"w\");\n"
                    L"AddStringTable() AddStringTable(E = \"1\" F = @\"2\")");
    ASSERT_TRUE(Load("main"));
    const std::map<std::string, std::wstring> expected = {
        {"A", L"x"}, {"B", L"y"}, {"C", L"z"}, {"D", L"w"}, {"E", L"1"}, {"F", L"2"},
    };
    EXPECT_EQ(Entries(), expected);
}

TEST_F(LocStringParserTest, StringsEscapesLineBreaksAndVerbatimQuotes)
{
    // In a plain string a real line break becomes a space, while a carriage return stays. In a
    // verbatim string the break and the backslash stay as they are, and a doubled quote mark gives
    // one.
    SetFile("main", L"AddString(Q, \"a\\\"b\\\\c\\nd\\te\")\n"
                    L"AddString(L, \"one\ntwo\r\")\n"
                    L"AddString(V, @\"x\"\"y\\n\nz\")\n"
                    L"AddString(Keys-and_1, \"k\")");
    ASSERT_TRUE(Load("main"));
    EXPECT_EQ(Entry("Q"), L"a\"b\\c\nd\te");
    EXPECT_EQ(Entry("L"), L"one two\r");
    EXPECT_EQ(Entry("V"), L"x\"y\\n\nz");
    EXPECT_EQ(Entry("Keys-and_1"), L"k");
}

TEST_F(LocStringParserTest, CommentsStandAnywhereBetweenTokens)
{
    // A comment ends at a star directly followed by a slash, so "* /" does not close it.
    SetFile("main", L"// heading\nAddString /* a */ ( /**/ A /* b * / */ , \"x\" ) // tail\n"
                    L"/* last */");
    ASSERT_TRUE(Load("main"));
    EXPECT_EQ(Entry("A"), L"x");
}

TEST_F(LocStringParserTest, LexicalAndSyntaxErrorsFailTheLoadKeepingEarlierEntries)
{
    // Each text defines K before its error, to show that entries stored earlier survive the
    // failure.
    const wchar_t* const cases[] = {
        L"AddString(K, \"v\") AddString(X, \"x\"", // closing parenthesis missing at the end
        L"AddString(K, \"v\") / x",                // a lone slash
        L"AddString(K, \"v\") 5",                  // a digit
        L"AddString(K, \"v\") Unknown()",
        L"AddString(K, \"v\") \"text\"",
        L"AddString(K, \"v\") )",
        L"AddString(K, \"v\") AddString(X, \"\\q\")",
        L"AddString(K, \"v\") AddString(X, @\"open",
        L"AddString(K, \"v\") AddString(X, @x)",
        L"AddString(K, \"v\") ReadFile(\"\")",
        L"AddString(K, \"v\") ReadFileConditional(\"\", \"pad\")",
        L"AddString(K, \"v\") ReadFile(other)",
        L"AddString(K, \"v\") AddString(\"X\", \"x\")",
        L"AddString(K, \"v\") AddString(\u00e9t\u00e9, \"x\")", // no 8-bit key
        L"AddString(K, \"v\") AddStringTable(= \"x\")",
        L"AddString(K, \"v\") AddStringTable(X \"x\")",
        L"AddString(K, \"v\") addstring(X, \"x\")", // commands are case-sensitive
    };
    for (const wchar_t* text : cases)
    {
        SetFile("main", text);
        EXPECT_FALSE(Load("main")) << std::string(text, text + wcslen(text));
        EXPECT_EQ(Entry("K"), L"v");
        // In the first case the key and text of X are complete, yet X is absent: AddString stores
        // its entry after reading the closing parenthesis.
        EXPECT_EQ(Entry("X"), L"<missing>");
    }
}

TEST_F(LocStringParserTest, ARefusedFileIsLoggedOnceWithItsReasonAndLine)
{
    const std::string folder = "data\\localisation_unicode\\";
    SetFile("syntax", L"AddString(K, \"v\")\n// two\n\nAddString(X 5)\nAddString(Y, \"y\")");
    SetFile("lexical", L"AddString(K, \"multi\nline\")\nAddString(X, \"\\q\")");
    SetRawFile("big", "\xFE\xFF" + Utf16(L"AddString(K, \"v\")"));
    const std::pair<const char*, std::string> cases[] = {
        {"syntax", folder + "syntax.uni(4): the localisation file cannot be parsed on this line\n"},
        {"lexical", folder + "lexical.uni(3): the localisation file cannot be parsed on this line\n"},
        {"big",
         folder + "big.uni: the localisation file is not UTF-16 little-endian text (no byte-order mark FF FE)\n"},
        {"absent", folder + "absent.uni: the localisation file cannot be opened\n"},
    };
    for (const auto& [name, line] : cases)
    {
        SCOPED_TRACE(name);
        // Each case gets its own log, compared as a whole list, so a second message for one
        // failure would fail the test.
        CWarningLog log(LOG_WARNING | LOG_ERROR);
        EXPECT_FALSE(Load(name));
        EXPECT_EQ(log.m_lines, std::vector<std::string>{line});
    }
}

TEST_F(LocStringParserTest, ByteOrderMarkDecidesWhetherAFileIsRead)
{
    // The text behind the mark is little-endian here, so the mark alone is what differs from a
    // readable file.
    SetRawFile("big", "\xFE\xFF" + Utf16(L"AddString(K, \"v\")"));
    EXPECT_FALSE(Load("big"));
    SetRawFile("empty", "");
    EXPECT_FALSE(Load("empty"));
    SetRawFile("half", "\xFF");
    EXPECT_FALSE(Load("half"));
    EXPECT_FALSE(Load("absent"));
    // A mark with nothing after it is a valid file without entries.
    SetRawFile("mark", "\xFF\xFE");
    EXPECT_TRUE(Load("mark"));
    EXPECT_TRUE(m_entries.Empty());
}

TEST_F(LocStringParserTest, NamedFilesAreReadAfterTheNamingFileInTheOrderNamed)
{
    // Named files queue up: main queues a and b, then a queues c behind b, giving main, a, b, c.
    // AddString replaces, so the last file read decides Order; reading c straight after a would
    // leave "b".
    SetFile("main", L"ReadFile(\"a\") ReadFile(\"b\") AddString(Order, \"main\") AddString(Main, \"1\")");
    SetFile("a", L"ReadFile(\"c\") AddString(Order, \"a\")");
    SetFile("b", L"AddString(Order, \"b\")");
    SetFile("c", L"AddString(Order, \"c\")");
    ASSERT_TRUE(Load("main"));
    EXPECT_EQ(Entry("Order"), L"c");
    EXPECT_EQ(Entry("Main"), L"1");
}

TEST_F(LocStringParserTest, SlashesInFileNamesOpenTheSameFile)
{
    // The file is registered under a backslash and named with a forward slash, so the name must be
    // converted before the lookup.
    SetFile("menus\\hud", L"AddString(Hud, \"h\")");
    SetFile("main", L"ReadFile(\"menus/hud\")");
    ASSERT_TRUE(Load("main"));
    EXPECT_EQ(Entry("Hud"), L"h");
}

TEST_F(LocStringParserTest, AFailedFileDoesNotStopTheOthers)
{
    // Both failures come before good, so its entry shows that reading went on, although the load
    // as a whole reports false.
    SetFile("main", L"ReadFile(\"missing\") ReadFile(\"broken\") ReadFile(\"good\")");
    SetFile("broken", L"AddString(Early, \"e\") ???");
    SetFile("good", L"AddString(Good, \"g\")");
    EXPECT_FALSE(Load("main"));
    EXPECT_EQ(Entry("Early"), L"e");
    EXPECT_EQ(Entry("Good"), L"g");
}

TEST_F(LocStringParserTest, FilesNamingEachOtherAreReadOnce)
{
    // Each file names itself and the other, so without a check for repeats the load would not end.
    // A second pass over main would also set Count back to "main".
    SetFile("main", L"ReadFile(\"main\") ReadFile(\"other\") AddString(Count, \"main\")");
    SetFile("other", L"ReadFile(\"main\") ReadFile(\"other\") AddString(Count, \"other\")");
    ASSERT_TRUE(Load("main"));
    EXPECT_EQ(Entry("Count"), L"other");
}

TEST_F(LocStringParserTest, OnlyOverridingFilesReplaceTableEntries)
{
    // In a file named by ReadFile, AddStringTable fills gaps: it adds New but leaves K. Within one
    // table the first of two equal keys stays.
    SetFile("main", L"AddStringTable(K = \"one\", Twice = \"first\", Twice = \"second\") ReadFile(\"plain\")");
    SetFile("plain", L"AddStringTable(K = \"two\", New = \"n\")");
    ASSERT_TRUE(Load("main"));
    EXPECT_EQ(Entry("K"), L"one");
    EXPECT_EQ(Entry("New"), L"n");
    EXPECT_EQ(Entry("Twice"), L"first");

    // The same file named through a condition that holds is an overriding one, so its K replaces
    // "one".
    SetForceCondition(L"demo");
    SetFile("main", L"AddStringTable(K = \"one\") ReadFileConditional(\"plain\", \"demo\")");
    ASSERT_TRUE(Load("main"));
    EXPECT_EQ(Entry("K"), L"two");

    // AddString sets its entry whatever came before, in either kind of file.
    SetFile("main", L"AddStringTable(K = \"one\") ReadFile(\"adds\")");
    SetFile("adds", L"AddString(K, \"three\")");
    ASSERT_TRUE(Load("main"));
    EXPECT_EQ(Entry("K"), L"three");
}

struct SConditionCase
{
    const wchar_t* forced;
    const wchar_t* condition;
    bool read;
};

TEST_F(LocStringParserTest, ConditionalFilesAreReadOnlyWhenTheConditionHolds)
{
    SetFile("extra", L"AddString(Extra, \"yes\")");
    // A forced condition must match exactly, case included. An empty condition does not hold even
    // when the forced one is empty too.
    const SConditionCase cases[] = {
        {L"", L"pad", false}, // the pad-oriented interface is off on this system
        {L"pad", L"pad", true},  {L"abc", L"abc", true}, {L"abc", L"pad", false},
        {L"abc", L"ABC", false}, {L"", L"", false},      {L"abc", L"", false},
    };
    for (const SConditionCase& c : cases)
    {
        SetForceCondition(c.forced);
        SetFile("main", std::wstring(L"ReadFileConditional(\"extra\", \"") + c.condition + L"\")");
        // A condition that does not hold skips the file without failing the load.
        EXPECT_TRUE(Load("main"));
        EXPECT_EQ(m_entries.Find(String("Extra")) != nullptr, c.read)
            << "forced '" << std::string(c.forced, c.forced + wcslen(c.forced)) << "'";
    }
}

TEST_F(LocStringParserTest, TextSpanningManyChunksDecodesWhole)
{
    // The text spans about five chunks of 4,096 units. That is no multiple of 7, so the pattern
    // meets each boundary at another offset and a lost or repeated unit shows.
    std::wstring text(20000, L'\u00e9');
    for (size_t i = 0; i < text.size(); i += 7)
        text[i] = L'\u4e2d';
    SetFile("main", L"AddString(Long, \"" + text + L"\")");
    ASSERT_TRUE(Load("main"));
    EXPECT_EQ(Entry("Long"), text);
}

TEST_F(LocStringParserTest, SurrogatePairSplitBetweenChunksComesOutWhole)
{
    // The first chunk holds the bytes after the mark; its last unit (index
    // 4095) is the high half of the pair.
    const std::wstring head = L"AddString(K, \"";
    // The head is 14 units, so 4,096 - 1 - 14 = 4,081 letters fill the chunk up to index 4094.
    const std::wstring padding(CLocStringParser::ChunkBytes / 2 - 1 - head.size(), L'a');
    const std::wstring smile = L"\U0001F600";
    SetFile("main", head + padding + smile + L"b\")");
    ASSERT_TRUE(Load("main"));
    EXPECT_EQ(Entry("K"), padding + smile + L"b");

    // Halves without their partner read as U+FFFD.
    const std::string lowHalf = "\xFF\xDF";
    // The explicit length is needed because the first byte is zero and would otherwise end the
    // literal.
    const std::string highHalf("\x00\xD8", 2);
    SetRawFile("halves", "\xFF\xFE" + Utf16(L"AddString(K, \"a") + lowHalf + Utf16(L"b") + highHalf + Utf16(L"c\")"));
    EXPECT_TRUE(Load("halves"));
    EXPECT_EQ(Entry("K"), L"a\uFFFDb\uFFFDc");

    // A lone high half at the very end is dropped.
    SetRawFile("lone", "\xFF\xFE" + Utf16(L"AddString(K, \"x\")") + "\x3D\xD8");
    EXPECT_TRUE(Load("lone"));
    EXPECT_EQ(Entry("K"), L"x");
}

TEST_F(LocStringParserTest, AnOddLastByteIsDropped)
{
    SetRawFile("odd", "\xFF\xFE" + Utf16(L"AddString(K, \"x\")") + "A");
    EXPECT_TRUE(Load("odd"));
    EXPECT_EQ(Entry("K"), L"x");
}

} // namespace
