// The bitmap font reader: the signature, blocks in any order, records counted
// by the block size, and damaged files read within their data with one
// warning per damage.
#include "core/files/FileReaderContainer.h"
#include "core/files/FileSystem.h"
#include "engine/resource/BitmapFont.h"
#include "tests/engine/resource/FontTestSupport.h"
#include "tests/engine/resource/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace FontTestSupport;
using FontWriter::Append;
using FontWriter::Block;

// The damage test searches each warning for this path, so the name the file is opened under and
// the name handed to the reader have to stay the same.
constexpr const char* FilePath = "data/fonts_unicode/reader.fnt";

// One reader serves every load of a test, so a later load has to replace what an earlier one left.
// A test that compares two loads copies the first result before it starts the second.
class BitmapFont : public CResourceTest
{
protected:
    // Puts the bytes into the test's file system under FilePath and reads them back through
    // GFileSystem, so the reader gets a real file container. The result is the reader's own: false
    // for a refused file, true for a damaged file that still loads.
    bool Load(const std::vector<uint8_t>& bytes)
    {
        AddFile(FilePath, FileText(bytes));
        Ptr<CFileReaderContainer, PtrGuardianMultiThreadsSafe> file = GFileSystem.OpenFileForRead(FilePath, true);
        return m_font.Load(file, String(FilePath));
    }

    // Small enough to count by hand: three character records of 20 bytes make a 60-byte chars
    // block, and two kerning pairs of 10 bytes make a 20-byte one. The damage table's sizes and
    // expected counts rest on these numbers.
    static FontWriter::SFontFile Sample()
    {
        FontWriter::SFontFile font = Font("sample", {32, 65, 86});
        font.kerning = {{65, 86, -2}, {86, 65, -1}};
        return font;
    }

    // The recorder keeps messages from all loads of a test, so a count per load needs m_recorder
    // cleared first.
    std::vector<std::string> Warnings() const { return Logged(LOG_WARNING); }

    CBitmapFont m_font;
};

std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> values) { return std::vector<uint8_t>(values); }

TEST_F(BitmapFont, SignatureAndVersionDecide)
{
    // Three letters and the version byte 3 are a whole file, even with no block after them. The
    // version 2 case goes on with a complete empty block, five bytes of type and size, so it is
    // the version and not the length that refuses it.
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool loads;
    } cases[] = {
        {"signature alone", Bytes({'B', 'M', 'F', 3}), true},
        {"version 2", Bytes({'B', 'M', 'F', 2, 1, 0, 0, 0, 0}), false},
        {"version 4", Bytes({'B', 'M', 'F', 4}), false},
        {"text variant", Bytes({'i', 'n', 'f', 'o', ' ', 'f', 'a', 'c', 'e', '=', '"', 'x', '"'}), false},
        {"three bytes", Bytes({'B', 'M', 'F'}), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(c.bytes), c.loads);
        EXPECT_EQ(m_font.m_charCount, 0u);
        EXPECT_EQ(m_font.m_kerningPairCount, 0u);
        EXPECT_EQ(m_font.m_pageNamesSize, 0u);
        EXPECT_EQ(m_font.m_chars, nullptr);
    }
    // Nothing clears the recorder between the cases, so this one check covers all five loads.
    EXPECT_TRUE(Warnings().empty()) << "refusals are silent";
}

TEST_F(BitmapFont, BlocksInAnyOrderLoadTheSame)
{
    const FontWriter::SFontFile font = Sample();
    ASSERT_TRUE(Load(FontWriter::Write(font)));
    // These are copies because the next Load works on the same m_font, and its names and records
    // are reached through pointers. The strings are built with their sizes, since page names
    // contain zero bytes.
    const SBitmapFontCommon common = m_font.m_common;
    const std::string pages(m_font.m_pageNames, m_font.m_pageNamesSize);
    const std::vector<SBitmapFontChar> chars(m_font.m_chars, m_font.m_chars + m_font.m_charCount);
    const std::string name(m_font.m_fontName, m_font.m_fontNameSize);

    // Same contents as above, but common comes before info and chars before pages. A reader that
    // needed an earlier block to interpret a later one would give a different result here.
    std::vector<uint8_t> shuffled = FontWriter::Signature();
    Append(shuffled, Block(CBitmapFont::eBlockCommon, FontWriter::CommonContent(font)));
    Append(shuffled, Block(CBitmapFont::eBlockInfo, FontWriter::InfoContent(font)));
    Append(shuffled, Block(CBitmapFont::eBlockChars, FontWriter::CharsContent(font)));
    Append(shuffled, Block(CBitmapFont::eBlockPages, FontWriter::PagesContent(font)));
    Append(shuffled, Block(CBitmapFont::eBlockKerningPairs, FontWriter::KerningContent(font)));
    ASSERT_TRUE(Load(shuffled));

    EXPECT_EQ(std::memcmp(&m_font.m_common, &common, sizeof(common)), 0);
    EXPECT_EQ(std::memcmp(&m_font.m_info, &font.info, sizeof(font.info)), 0);
    EXPECT_EQ(std::string(m_font.m_fontName, m_font.m_fontNameSize), name);
    EXPECT_EQ(std::string(m_font.m_pageNames, m_font.m_pageNamesSize), pages);
    // The length 13 takes in the terminating zero after the 12 letters, because the page name size
    // counts it.
    EXPECT_EQ(pages, std::string("sample_0.dds", 13));
    ASSERT_EQ(m_font.m_charCount, 3u);
    EXPECT_EQ(std::memcmp(m_font.m_chars, chars.data(), 3 * sizeof(SBitmapFontChar)), 0);
    ASSERT_EQ(m_font.m_kerningPairCount, 2u);
    // The unary plus makes a temporary, as EXPECT_EQ takes its arguments by reference and a packed
    // field can't be bound to one.
    EXPECT_EQ(+m_font.m_kerningPairs[1].first, 86u); // packed fields are read as values
    EXPECT_EQ(+m_font.m_kerningPairs[1].amount, -1);
    EXPECT_EQ(+m_font.m_common.lineHeight, 16);
    EXPECT_TRUE(Warnings().empty());
}

// Each damaged file still loads, keeps what is whole and logs one warning.
TEST_F(BitmapFont, DamageIsReadWithinTheDataWithOneWarning)
{
    const FontWriter::SFontFile font = Sample();
    const std::vector<uint8_t> chars = FontWriter::CharsContent(font); // 3 records
    std::vector<uint8_t> charsAndSeven = chars;
    // 67 bytes hold three whole records and 7 bytes over.
    charsAndSeven.insert(charsAndSeven.end(), 7, 0xAB);
    std::vector<uint8_t> common20 = FontWriter::CommonContent(font);
    common20.insert(common20.end(), 5, 0xCD);

    // A three-argument Block states a size of its own, which may differ from the bytes that
    // follow. The smaller of the stated size and the bytes present gives the count, rounded down:
    // 100 stated with 60 present is 3 records, 60 stated with 50 present is 2. A repeated block
    // replaces and doesn't add, so 3 records and then 1 leave 1.
    const struct
    {
        const char* name;
        std::vector<uint8_t> blocks;
        uint32_t charCount;
        uint32_t kerningCount;
        int warnings;
    } cases[] = {
        {"chars of 20 n", Block(CBitmapFont::eBlockChars, chars), 3, 0, 0},
        {"chars of 20 n + 7", Block(CBitmapFont::eBlockChars, charsAndSeven), 3, 0, 1},
        {"common of size 20, then chars",
         [&]
         {
             // The chars block is found only if the reader moves on by the stated 20 bytes and not
             // by the 15 it uses. The five extra bytes are as long as a block header and would
             // otherwise be read as one.
             std::vector<uint8_t> bytes = Block(CBitmapFont::eBlockCommon, common20);
             Append(bytes, Block(CBitmapFont::eBlockChars, chars));
             return bytes;
         }(),
         3, 0, 1},
        {"chars cut short by the end of the data", Block(CBitmapFont::eBlockChars, 100, chars), 3, 0, 1},
        {"chars cut inside a record",
         Block(CBitmapFont::eBlockChars, 60, std::vector<uint8_t>(chars.begin(), chars.begin() + 50)), 2, 0, 1},
        {"unknown type skipped by its size",
         [&]
         {
             std::vector<uint8_t> bytes = Block(9, std::vector<uint8_t>(12, 0x04));
             Append(bytes, Block(CBitmapFont::eBlockChars, chars));
             return bytes;
         }(),
         3, 0, 1},
        {"kerning of 5 bytes skipped",
         [&]
         {
             // Five bytes are less than one pair, so no pair is kept, and the chars block behind
             // them must still be reached.
             std::vector<uint8_t> bytes = Block(CBitmapFont::eBlockKerningPairs, std::vector<uint8_t>(5, 0x04));
             Append(bytes, Block(CBitmapFont::eBlockChars, chars));
             return bytes;
         }(),
         3, 0, 1},
        {"kerning of 10 n + 3",
         [&]
         {
             // 23 bytes give two pairs and a rest of 3.
             std::vector<uint8_t> pairs = FontWriter::KerningContent(font);
             pairs.insert(pairs.end(), 3, 0);
             return Block(CBitmapFont::eBlockKerningPairs, pairs);
         }(),
         0, 2, 1},
        {"repeated chars block replaces the earlier",
         [&]
         {
             std::vector<uint8_t> bytes = Block(CBitmapFont::eBlockChars, chars);
             Append(bytes, Block(CBitmapFont::eBlockChars, std::vector<uint8_t>(chars.begin(), chars.begin() + 20)));
             return bytes;
         }(),
         1, 0, 1},
        {"header cut short", Bytes({CBitmapFont::eBlockChars, 20, 0}), 0, 0, 1},
        {"size past any data", Block(CBitmapFont::eBlockPages, 0xFFFFFFF0u, Bytes({'a', 0})), 0, 0, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this the warnings of earlier cases would be counted again.
        m_recorder.m_messages.clear();
        std::vector<uint8_t> bytes = FontWriter::Signature();
        Append(bytes, c.blocks);
        EXPECT_TRUE(Load(bytes));
        EXPECT_EQ(m_font.m_charCount, c.charCount);
        EXPECT_EQ(m_font.m_kerningPairCount, c.kerningCount);
        // The last kept record shows that records are 20 bytes apart: its id is 86 for three
        // records, 65 for two and 32 for one. With a count of 0 the index would wrap, hence the
        // condition.
        if (c.charCount)
        {
            EXPECT_EQ(+m_font.m_chars[c.charCount - 1].id, +font.chars[c.charCount - 1].id);
        }
        const std::vector<std::string> warnings = Warnings();
        ASSERT_EQ(static_cast<int>(warnings.size()), c.warnings);
        for (const std::string& warning : warnings)
            EXPECT_NE(warning.find(FilePath), std::string::npos) << warning;
    }
}

// The table above checks that the surplus is stepped over and warned about; this checks the
// values, so none of the 0xCD bytes may reach m_common.
TEST_F(BitmapFont, CommonBlockIsFifteenBytesWhateverItsSize)
{
    const FontWriter::SFontFile font = Sample();
    std::vector<uint8_t> common = FontWriter::CommonContent(font);
    common.insert(common.end(), 5, 0xCD);
    std::vector<uint8_t> bytes = FontWriter::Signature();
    Append(bytes, Block(CBitmapFont::eBlockCommon, common));
    Append(bytes, Block(CBitmapFont::eBlockPages, FontWriter::PagesContent(font)));
    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(std::memcmp(&m_font.m_common, &font.common, sizeof(font.common)), 0);
    EXPECT_EQ(std::string(m_font.m_pageNames, m_font.m_pageNamesSize), std::string("sample_0.dds", 13));
}

TEST_F(BitmapFont, ShortInfoBlockKeepsAnEmptyName)
{
    std::vector<uint8_t> bytes = FontWriter::Signature();
    // Nine bytes are too few for the fixed part of the info block. None of the sevens may be taken
    // over: the font size stays 0 and the name stays null, while the chars block after it loads as
    // usual.
    Append(bytes, Block(CBitmapFont::eBlockInfo, std::vector<uint8_t>(9, 7)));
    Append(bytes, Block(CBitmapFont::eBlockChars, FontWriter::CharsContent(Sample())));
    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(m_font.m_fontNameSize, 0u);
    EXPECT_EQ(m_font.m_fontName, nullptr);
    EXPECT_EQ(+m_font.m_info.fontSize, 0);
    EXPECT_EQ(m_font.m_charCount, 3u);
    EXPECT_EQ(Warnings().size(), 1u);
}
} // namespace
