// Damaged compressed entries read through the file system: the streaming
// reader fails from the damage on (never a normal end), and whole-file reads
// fail outright instead of returning damaged bytes.
#include "PackageTestSupport.h"

#include "core/files/FileDataKeyValue.h"
#include "tests/core/log/LogTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
constexpr uint32_t EntrySize = 1048576;
// Offsets in a package of the one entry "data\a.txt".
constexpr size_t SizeField = 18;
constexpr size_t PackedSizeField = 22;
// The size field follows 4 bytes of count, 4 of name length and 10 of name. From there 4 + 4 + 8 +
// 8 + 4 bytes of entry fields and data start lead to 46.
constexpr size_t DataStart = 46;

// Key-value text of exactly EntrySize bytes.
std::string KeyValueText()
{
    std::string text;
    for (int line = 0; text.size() < EntrySize; ++line)
        text += "key" + std::to_string(line) + " = " + std::to_string(line * 2654435761u) + "\n";
    // The loop may overshoot, so the last line is cut to leave room for exactly one closing
    // newline.
    text.resize(EntrySize - 1);
    return text + "\n";
}

uint32_t GetU32(const std::string& bytes, size_t offset)
{
    uint32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

void AddToU32(std::string& bytes, size_t offset, int32_t delta)
{
    // A negative delta works through unsigned wraparound: 1048576 plus 0xFFFFFFFF gives 1048575.
    const uint32_t value = GetU32(bytes, offset) + static_cast<uint32_t>(delta);
    std::memcpy(bytes.data() + offset, &value, 4);
}

struct SDamageCase
{
    const char* name;
    void (*damage)(std::string& package);
    // Selects which half of each test applies: full success or failure.
    bool damaged;
};

const SDamageCase DamageCases[] = {
    {"Sound", [](std::string&) {}, false},
    {"SixteenBytesFlipped",
     [](std::string& b)
     {
         // A packed size of 400000 would put the flipped bytes at 200046 to 200061, well inside
         // the stream. The two size cases below leave the stream intact and change only what the
         // head claims about it.
         const size_t middle = DataStart + GetU32(b, PackedSizeField) / 2;
         for (size_t i = middle; i < middle + 16; ++i)
             b[i] = static_cast<char>(b[i] ^ 0xFF);
     },
     true},
    {"SizeOneShort", [](std::string& b) { AddToU32(b, SizeField, -1); }, true},
    {"SizeOneLong", [](std::string& b) { AddToU32(b, SizeField, 1); }, true},
};

class DamagedEntry : public CPackageTest, public ::testing::WithParamInterface<SDamageCase>
{
protected:
    void SetUp() override
    {
        CPackageTest::SetUp();
        GLogSystem.TraceLog(&m_log);
        Pack("data0.bin", {}, {{"data/a.txt", m_content}});
        std::string bytes = ReadText("data/data0.bin");
        // Guards the fixed offsets: if the layout moves, setup stops here instead of damaging some
        // other field.
        ASSERT_EQ(GetU32(bytes, SizeField), EntrySize);
        GetParam().damage(bytes);
        WriteText("data/data0.bin", bytes);
        // Read after the damage, so this is the claimed size, 1048575 for SizeOneShort, and not
        // the length of m_content.
        m_size = GetU32(bytes, SizeField);
    }

    void TearDown() override
    {
        // The log is a member of this fixture, so it must be unregistered before the fixture is
        // destroyed.
        GLogSystem.UnTraceLog(&m_log);
        CPackageTest::TearDown();
    }

    // Log lines that name the package and the entry as damaged.
    int DamageLines() const
    {
        int lines = 0;
        // Each line adds 1 only if all three words occur in it together.
        for (const std::string& text : m_log.Texts())
            lines += text.find("data0.bin") != std::string::npos && text.find("a.txt") != std::string::npos &&
                     text.find("damaged") != std::string::npos;
        return lines;
    }

    const std::string m_content = KeyValueText();
    uint32_t m_size = 0;
    CRecordingLog m_log;
};

TEST_P(DamagedEntry, StreamingReadsFailFromTheDamageOnAndNeverEndNormally)
{
    auto reader = Files().OpenFileForRead(String("data\\a.txt"), false);
    ASSERT_TRUE(reader->GetFile()->IsValid());
    std::string got;
    std::vector<char> chunk(65536);
    // A read of 0 ends the loop for a failure as well as for the end of the entry; Eof tells the
    // two apart below.
    while (uint32_t read = reader->Read(chunk.data(), uint32_t(chunk.size())))
        got.append(chunk.data(), read);
    if (!GetParam().damaged)
    {
        EXPECT_TRUE(got == m_content);
        EXPECT_TRUE(reader->Eof());
        EXPECT_EQ(DamageLines(), 0);
        return;
    }
    // Even with the size one short, fewer bytes than claimed may come out, at most 1048574: the
    // reader must not deliver the whole claimed size and then fail.
    EXPECT_LT(got.size(), m_size);
    EXPECT_FALSE(reader->Eof());
    EXPECT_EQ(reader->Read(chunk.data(), 1), 0u); // and every later read
    EXPECT_FALSE(reader->Eof());
    reader->Seek(0, 2); // even placed at the end, it is no normal end
    EXPECT_FALSE(reader->Eof());
    // The later read and the seek add no second log line for the same open file.
    EXPECT_EQ(DamageLines(), 1);
}

TEST_P(DamagedEntry, WholeFileReadsSucceedOnlyOnSoundData)
{
    const String path("data\\a.txt");
    // Two spare bytes make room even for the entry that claims 1048577, so a failure cannot come
    // from a buffer that is too small.
    std::vector<char> buffer(EntrySize + 2);
    const int32_t whole = Files().ReadFileToBuffer(path, buffer.data(), uint32_t(buffer.size()));
    const int32_t front = Files().ReadFileToBuffer(path, buffer.data(), 100);
    CKeyValueData data;
    const bool loaded = Files().LoadData(path, data);
    if (!GetParam().damaged)
    {
        EXPECT_EQ(whole, int32_t(EntrySize));
        EXPECT_EQ(front, 100);
        EXPECT_EQ(Files().ReadFileToString(path).Length(), int(EntrySize));
        EXPECT_TRUE(loaded);
        EXPECT_EQ(Files().Md5(path).Length(), 32);
        return;
    }
    EXPECT_EQ(whole, -1);
    EXPECT_EQ(front, -1); // a read of the front checks the entry whole
    EXPECT_TRUE(Files().ReadFileToString(path).IsEmpty());
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(Files().Md5(path).IsEmpty());
    // Several separate reads ran above and each may report the damage, so only a minimum is
    // checked.
    EXPECT_GE(DamageLines(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedEntry, ::testing::ValuesIn(DamageCases),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
