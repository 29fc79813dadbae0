// Key-value data files: the line rules of the reader, sections, the exact
// text of the writer, and reading and writing through the file system.
#include "core/files/FileDataKeyValue.h"
#include "core/files/FileWriterContainer.h"
#include "tests/core/files/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Checks the key-value format on text in memory first, then through files. Entries and Sections
// copy the parsed containers into standard ones, so that a whole result is compared in one
// expectation, and ParseFlat joins parsing and copying for the line rules. The KeyValueFiles tests
// save and load in a temporary folder through the fixture's file system, comparing either the
// exact text written or the containers read back.
std::map<std::string, std::string> Entries(const CKeyValueData& data)
{
    std::map<std::string, std::string> entries;
    // The std::map sorts by key, so comparisons built on it say nothing about the order of
    // entries.
    for (const auto& entry : data)
        entries[entry.first.c_str()] = entry.second.c_str();
    return entries;
}

std::map<std::string, std::string> ParseFlat(const char* text)
{
    CKeyValueData data;
    ParseKeyValueText(text, data);
    return Entries(data);
}

using Section = std::pair<std::string, std::map<std::string, std::string>>;

std::vector<Section> Sections(const CKeyValueSections& sections)
{
    // A vector of pairs, not a map, keeps file order and lets two sections of the same name stay
    // apart.
    std::vector<Section> result;
    for (const auto& section : sections)
        result.emplace_back(section.first.c_str(), Entries(section.second));
    return result;
}

struct SLineCase
{
    const char* text;
    std::map<std::string, std::string> entries;
};

TEST(KeyValueText, LinesAreTrimmedCutAtTheFirstEqualsAndCommentsSkipped)
{
    // The first equals sign splits the line, so "key = a = b" gives the key "key" and the value "a
    // = b". Control bytes such as \x01 and \x1f are trimmed like spaces. A hash starts a comment
    // only at the start of a trimmed line. "[x" has no equals sign and so adds nothing.
    const SLineCase cases[] = {
        {"key = a = b", {{"key", "a = b"}}},
        {"  # x = 1", {}},
        {"x = 1 # note", {{"x", "1 # note"}}},
        {"=5", {{"", "5"}}},
        {"x =", {{"x", ""}}},
        {"no equals sign", {}},
        {"\t\x01 k\t=\x1f v \x02", {{"k", "v"}}},
        {"k\xa0 = \xa0v", {{"k\xa0", "\xa0v"}}}, // bytes from 128 up are text
        {"k = 1\nk = 2", {{"k", "2"}}},
        {"[a] = 1\n[x", {{"[a]", "1"}}},
        {"[S]\na = 1\n[T]\nb = 2", {{"a", "1"}, {"b", "2"}}}, // headers are skipped by the flat form
        {"", {}},
        {"\n\n  \n", {}},
    };
    for (const SLineCase& c : cases)
        EXPECT_EQ(ParseFlat(c.text), c.entries) << "text: " << c.text;
}

TEST(KeyValueText, LineEndsAndAMissingLastLineFeedReadAlike)
{
    // With "\r\n" the carriage return must not stay in the value: "1" is expected, not "1\r".
    const std::map<std::string, std::string> expected = {{"a", "1"}, {"b", "2"}};
    EXPECT_EQ(ParseFlat("a = 1\nb = 2\n"), expected);
    EXPECT_EQ(ParseFlat("a = 1\r\nb = 2\r\n"), expected);
    EXPECT_EQ(ParseFlat("a = 1\nb = 2"), expected);
}

TEST(KeyValueText, ReadingAddsToWhatTheMapHolds)
{
    // Parsing does not clear the map first: "old" survives, while "k", found in both, takes the
    // parsed value.
    CKeyValueData data;
    data.Insert(String("old"), String("1"));
    data.Insert(String("k"), String("before"));
    ParseKeyValueText("k = after", data);
    EXPECT_EQ(Entries(data), (std::map<std::string, std::string>{{"old", "1"}, {"k", "after"}}));
}

TEST(KeyValueSections, HeadersOpenNewSectionsInFileOrder)
{
    CKeyValueSections sections;
    // The second [A] opens another section instead of adding to the first. A header's name is kept
    // as written, so "[ a ]" gives " a " with its blanks, and "[]" opens a section with an empty
    // name.
    ParseKeyValueSections("[A]\na = 1\n[B]\n[A]\na = 2\n[ a ]\n[]\nz = 0\n", sections);
    const std::vector<Section> expected = {
        {"A", {{"a", "1"}}}, {"B", {}}, {"A", {{"a", "2"}}}, {" a ", {}}, {"", {{"z", "0"}}},
    };
    EXPECT_EQ(Sections(sections), expected);
}

TEST(KeyValueSections, KeysBeforeTheFirstHeaderNeverReachEarlierSections)
{
    CKeyValueSections sections;
    // A section already in the list before parsing. "stray" comes before a header of the new text,
    // so it must be dropped and not land in "Held", the last section at that point.
    sections.PushBack({String("Held"), CKeyValueData()});
    ParseKeyValueSections("stray = 1\n[New]\nk = v\n", sections);
    const std::vector<Section> expected = {{"Held", {}}, {"New", {{"k", "v"}}}};
    EXPECT_EQ(Sections(sections), expected);
}

TEST(KeyValueSections, BracketLineWithoutClosingBracketIsAKeyLine)
{
    CKeyValueSections sections;
    // "[a] = 1" starts with a bracket but does not end with one, so it is an entry of S whose key
    // is "[a]". "[x" is no header either and, lacking an equals sign, is skipped.
    ParseKeyValueSections("[S]\n[a] = 1\n[x\n", sections);
    const std::vector<Section> expected = {{"S", {{"[a]", "1"}}}};
    EXPECT_EQ(Sections(sections), expected);
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class KeyValueFiles : public CFileSystemTest
{
};

TEST_F(KeyValueFiles, WritingGivesExactlyOneLinePerEntryAndHeaderPerSection)
{
    CKeyValueData data;
    data.Insert(String("k"), String("v"));
    ASSERT_TRUE(SaveKeyValueData(Files(), Game("flat.txt"), data));
    EXPECT_EQ(ReadText("flat.txt"), "k = v\n");

    CKeyValueSections sections;
    sections.PushBack({String("S"), data});
    // A section without entries still writes its header line, otherwise it would be lost on
    // reading back.
    sections.PushBack({String("T"), CKeyValueData()});
    ASSERT_TRUE(SaveKeyValueSections(Files(), Game("sections.txt"), sections));
    EXPECT_EQ(ReadText("sections.txt"), "[S]\nk = v\n[T]\n");
}

TEST_F(KeyValueFiles, SectionsRoundTripThroughAFile)
{
    CKeyValueSections written;
    CKeyValueData first;
    // Quotes, brackets and commas mean nothing to the format and must come back unchanged as part
    // of the value.
    first.Insert(String("Name"), String("\"stone\""));
    first.Insert(String("Size"), String("( 1, 2 )"));
    written.PushBack({String("Material"), first});
    // The same name again, this time with no entries: the round trip must neither merge the two
    // nor drop the empty one.
    written.PushBack({String("Material"), CKeyValueData()});
    ASSERT_TRUE(SaveKeyValueSections(Files(), Game("m.matset"), written));

    CKeyValueSections read;
    ASSERT_TRUE(LoadKeyValueSections(Files(), Game("m.matset"), read));
    EXPECT_EQ(Sections(read), Sections(written));
    // Only two sections were read, yet the list must have room for at least the reserved number.
    EXPECT_GE(read.Capacity(), KeyValueReservedSections);
}

TEST_F(KeyValueFiles, MissingOrEmptyFilesReadAsFailureAndChangeNothing)
{
    // Both containers start with something in them, so a failing load that cleared or added to
    // them would show.
    CKeyValueData data;
    data.Insert(String("kept"), String("1"));
    CKeyValueSections sections;
    sections.PushBack({String("Kept"), CKeyValueData()});

    EXPECT_FALSE(LoadKeyValueData(Files(), Game("missing.txt"), data));
    EXPECT_FALSE(LoadKeyValueSections(Files(), Game("missing.txt"), sections));

    // An empty map writes an empty file, which then reads as missing.
    ASSERT_TRUE(SaveKeyValueData(Files(), Game("empty.txt"), CKeyValueData()));
    EXPECT_EQ(ReadText("empty.txt"), "");
    EXPECT_FALSE(LoadKeyValueData(Files(), Game("empty.txt"), data));
    ASSERT_TRUE(SaveKeyValueSections(Files(), Game("empty2.txt"), CKeyValueSections()));
    EXPECT_FALSE(LoadKeyValueSections(Files(), Game("empty2.txt"), sections));

    // Four loads have failed by now, two on a missing file and two on empty ones.
    EXPECT_EQ(Entries(data), (std::map<std::string, std::string>{{"kept", "1"}}));
    EXPECT_EQ(Sections(sections), (std::vector<Section>{{"Kept", {}}}));

    // Blank lines are a successful read of nothing.
    WriteText("blank.txt", "\n  \r\n");
    EXPECT_TRUE(LoadKeyValueData(Files(), Game("blank.txt"), data));
    // The one entry is still "kept": a successful load adds to the map and does not empty it.
    EXPECT_EQ(Entries(data).size(), 1u);
}

TEST_F(KeyValueFiles, InMemoryFilesAreReadLikeDiskFiles)
{
    const char text[] = "a = 1\r\nb = 2";
    // The size leaves out the literal's closing zero byte. The text mixes "\r\n" with a last line
    // that has no line feed, so the line rules are tested on this route too.
    Files().SetVirtualFile(String("cfg\\mem.txt"), text, sizeof(text) - 1);
    CKeyValueData data;
    ASSERT_TRUE(LoadKeyValueData(Files(), String("cfg\\mem.txt"), data));
    EXPECT_EQ(Entries(data), (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));
}

TEST_F(KeyValueFiles, FileThatCannotBeOpenedForWritingIsAFailure)
{
    // A folder that already has the file's name makes opening it for writing fail.
    std::filesystem::create_directory(Path("folder.txt"));
    CKeyValueData data;
    data.Insert(String("k"), String("v"));
    EXPECT_FALSE(SaveKeyValueData(Files(), Game("folder.txt"), data));
    // An empty list has nothing to write, but the failed opening must still be reported.
    EXPECT_FALSE(SaveKeyValueSections(Files(), Game("folder.txt"), CKeyValueSections()));
}

} // namespace
