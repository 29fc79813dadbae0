// The byte encodings of the reader and writer containers, their positioning
// and preloading, over disk files of a temporary folder.
#include "core/base/BitSet.h"
#include "core/math/Vector.h"
#include "tests/core/files/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace
{

class FileContainersTest : public CFileSystemTest
{
protected:
    // The bytes that write leaves in a fresh disk file.
    std::string Encode(const std::function<void(CFileWriterContainer&)>& write)
    {
        {
            auto writer = Files().OpenFileForWrite(Game("out.bin"));
            EXPECT_TRUE(writer->GetFile()->IsValid());
            write(*writer);
        }
        return ReadText("out.bin");
    }

    // A reader over a disk file holding bytes.
    Ptr<CFileReaderContainer, PtrGuardianMultiThreadsSafe> Decode(const std::string& bytes, bool preload)
    {
        WriteText("in.bin", bytes);
        auto reader = Files().OpenFileForRead(Game("in.bin"), preload);
        EXPECT_EQ(reader->IsPreloaded(), preload && !bytes.empty());
        return reader;
    }

    template <class T>
    void ExpectEncoding(const T& value, const std::string& bytes)
    {
        SCOPED_TRACE(testing::PrintToString(bytes));
        EXPECT_EQ(Encode([&](CFileWriterContainer& writer) { EXPECT_EQ(writer.Put(value), sizeof(T)); }), bytes);
        for (bool preload : {false, true})
        {
            auto reader = Decode(bytes, preload);
            T back{};
            EXPECT_EQ(reader->Get(back), sizeof(T));
            EXPECT_EQ(std::memcmp(&back, &value, sizeof(T)), 0);
            EXPECT_TRUE(reader->Eof());
        }
    }

    static std::string Length(uint32_t length) { return std::string(reinterpret_cast<const char*>(&length), 4); }
};

TEST_F(FileContainersTest, PlainValuesAreTheirLittleEndianBytes)
{
    ExpectEncoding<int8_t>(-2, "\xFE");
    ExpectEncoding<uint16_t>(0x1234, "\x34\x12");
    ExpectEncoding<int32_t>(-2, "\xFE\xFF\xFF\xFF");
    ExpectEncoding<uint64_t>(0x0102030405060708ull, "\x08\x07\x06\x05\x04\x03\x02\x01");
    ExpectEncoding<bool>(true, "\x01");
    ExpectEncoding<float>(1.0f, std::string("\x00\x00\x80\x3F", 4));
    ExpectEncoding<double>(-2.0, std::string("\x00\x00\x00\x00\x00\x00\x00\xC0", 8));
    ExpectEncoding<Vec3>(Vec3(1.0f, 2.0f, -1.0f), std::string("\x00\x00\x80\x3F\x00\x00\x00\x40\x00\x00\x80\xBF", 12));
}

TEST_F(FileContainersTest, ShortPlainReadKeepsTheBytesThatWereThere)
{
    for (bool preload : {false, true})
    {
        auto reader = Decode("\x01\x02", preload);
        uint32_t value = 0;
        EXPECT_EQ(reader->Get(value), 2u);
        EXPECT_EQ(value, 0x0201u);
        EXPECT_TRUE(reader->Eof());
    }
}

TEST_F(FileContainersTest, StringIsItsLengthThenItsBytes)
{
    struct Case
    {
        const char* text;
        std::string bytes;
    };
    const Case cases[] = {
        {"", std::string(4, '\0')},
        {"abc", Length(3) + "abc"},
        {"data\\textures\\rock.dds", Length(22) + "data\\textures\\rock.dds"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const String text(c.text);
        EXPECT_EQ(Encode([&](CFileWriterContainer& writer) { EXPECT_EQ(writer.Put(text), uint32_t(text.Length())); }),
                  c.bytes);
        for (bool preload : {false, true})
        {
            auto reader = Decode(c.bytes, preload);
            String back("unchanged");
            EXPECT_EQ(reader->Get(back), uint32_t(text.Length()));
            EXPECT_EQ(back, text);
            EXPECT_TRUE(reader->Eof());
        }
    }
}

TEST_F(FileContainersTest, StringsAboveTheLimitOrBeyondTheDataAreFailedReads)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        uint32_t result;
        int32_t position; // after the read
    };
    const std::string longest(CFileReaderContainer::MaxStringLength, 'x');
    const Case cases[] = {
        {"longest", Length(65536) + longest, 65536, 65540},
        // The refused length stays consumed.
        {"one above the limit", Length(65537) + longest + "x", 0, 4},
        {"length beyond the data", Length(10) + "abc", 0, 7},
        {"length field cut short", std::string("\x03\x00", 2), 0, 2},
    };
    for (const Case& c : cases)
    {
        for (bool preload : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (preload ? ", preloaded" : ""));
            auto reader = Decode(c.bytes, preload);
            String back("unchanged");
            EXPECT_EQ(reader->Get(back), c.result);
            EXPECT_EQ(back.Length(), c.result ? int(c.result) : 9);
            EXPECT_EQ(reader->Tell(), c.position);
        }
    }
}

TEST_F(FileContainersTest, PathIsAComponentCountThenLengthPrefixedComponents)
{
    CPath path;
    path.Set("data\\textures/rock.dds");
    const std::string bytes = std::string("\x03", 1) + "\x04"
                                                       "data"
                                                       "\x08"
                                                       "textures"
                                                       "\x08"
                                                       "rock.dds";
    EXPECT_EQ(Encode([&](CFileWriterContainer& writer) { EXPECT_EQ(writer.Put(path), uint32_t(bytes.size())); }),
              bytes);

    for (bool preload : {false, true})
    {
        auto reader = Decode(bytes, preload);
        CPath back;
        EXPECT_EQ(reader->Get(back), 1u);
        EXPECT_EQ(back, path);
        EXPECT_TRUE(reader->Eof());
    }

    // The empty path is one 0 byte; reading it appends nothing.
    EXPECT_EQ(Encode([](CFileWriterContainer& writer) { EXPECT_EQ(writer.Put(CPath()), 1u); }), std::string(1, '\0'));
    auto reader = Decode(std::string(1, '\0'), false);
    CPath back;
    back.Set("kept");
    EXPECT_EQ(reader->Get(back), 1u);
    EXPECT_STREQ(back.AsString().c_str(), "kept");
}

// A component or count that runs past the data is a failed read that leaves
// the path as it was, not a path holding a partial component.
TEST_F(FileContainersTest, PathCutShortIsAFailedRead)
{
    const std::string cases[] = {
        "",
        std::string("\x02\x04"
                    "data",
                    6),
        std::string("\x01\x08"
                    "tex",
                    5),
        std::string("\x01", 1),
    };
    for (const std::string& bytes : cases)
    {
        for (bool preload : {false, true})
        {
            SCOPED_TRACE(testing::PrintToString(bytes));
            auto reader = Decode(bytes, preload);
            CPath back;
            back.Set("kept");
            EXPECT_EQ(reader->Get(back), 0u);
            EXPECT_STREQ(back.AsString().c_str(), "kept");
        }
    }
}

// The encoding holds 255 components of 255 bytes; a larger path is refused
// whole instead of being written cut down.
TEST_F(FileContainersTest, PathTheEncodingCannotHoldIsRefused)
{
    CPath longComponent;
    longComponent.PushBack(String(std::string(256, 'a').c_str()));
    CPath manyComponents;
    for (int i = 0; i < 256; ++i)
        manyComponents.PushBack(StringA);
    CPath largest;
    for (int i = 0; i < 255; ++i)
        largest.PushBack(String(std::string(255, 'b').c_str()));

    EXPECT_EQ(Encode([&](CFileWriterContainer& writer) { EXPECT_EQ(writer.Put(longComponent), 0u); }), "");
    EXPECT_EQ(Encode([&](CFileWriterContainer& writer) { EXPECT_EQ(writer.Put(manyComponents), 0u); }), "");
    const std::string bytes =
        Encode([&](CFileWriterContainer& writer) { EXPECT_EQ(writer.Put(largest), 1u + 255u * 256u); });
    auto reader = Decode(bytes, true);
    CPath back;
    EXPECT_EQ(reader->Get(back), 1u);
    EXPECT_EQ(back, largest);
}

TEST_F(FileContainersTest, PreloadedReaderClampsItsPositionToTheData)
{
    auto reader = Decode("\x01\x02\x03\x04\x05\x06\x07\x08", true);
    uint32_t value = 0;
    EXPECT_EQ(reader->Get(value), 4u);
    EXPECT_EQ(reader->Get(value), 4u);
    EXPECT_EQ(reader->Get(value), 0u);
    EXPECT_TRUE(reader->Eof());

    EXPECT_TRUE(reader->Seek(-4, 2));
    EXPECT_EQ(reader->Get(value), 4u);
    EXPECT_EQ(value, 0x08070605u);

    EXPECT_TRUE(reader->Seek(-100, 1));
    EXPECT_EQ(reader->Tell(), 0);
    EXPECT_TRUE(reader->Seek(100, 0));
    EXPECT_EQ(reader->Tell(), 8);
    EXPECT_FALSE(reader->Seek(0, 3));
    EXPECT_EQ(reader->GetBytesLeft(), 0u);
}

TEST_F(FileContainersTest, UnpreloadedReaderPositionsThroughTheFile)
{
    auto reader = Decode("\x01\x02\x03\x04\x05\x06\x07\x08", false);
    EXPECT_TRUE(reader->Seek(2, 0));
    EXPECT_EQ(reader->Tell(), 2);
    EXPECT_TRUE(reader->Seek(1, 1));
    EXPECT_EQ(reader->GetBytesLeft(), 5u);
    EXPECT_TRUE(reader->Seek(-1, 2));
    uint8_t last = 0;
    EXPECT_EQ(reader->Get(last), 1u);
    EXPECT_EQ(last, 8);
    EXPECT_TRUE(reader->Eof());

    // After Close nothing more is read.
    EXPECT_TRUE(reader->Seek(0, 0));
    EXPECT_TRUE(reader->Close());
    EXPECT_EQ(reader->Get(last), 0u);
    EXPECT_FALSE(reader->GetFile()->IsValid());
}

TEST_F(FileContainersTest, PreloadRefusesEmptyAndOversizedFilesAndReadsFromTheFile)
{
    auto empty = Decode("", true);
    EXPECT_FALSE(empty->Preload());
    EXPECT_TRUE(empty->GetFile()->IsValid());

    // A sparse file one byte above 256 MiB takes no disk space.
    WriteText("large.bin", "");
    std::filesystem::resize_file(Path("large.bin"), uint64_t(CFileReaderContainer::MaxPreloadSize) + 1);
    auto large = Files().OpenFileForRead(Game("large.bin"), true);
    EXPECT_FALSE(large->IsPreloaded());
    EXPECT_FALSE(large->Preload());
    uint32_t value = 1;
    EXPECT_EQ(large->Get(value), 4u);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(large->Tell(), 4);
}

TEST_F(FileContainersTest, PrintfWritesAtMost16383Characters)
{
    const std::string text(20000, 'p');
    const std::string written = Encode(
        [&](CFileWriterContainer& writer)
        {
            EXPECT_TRUE(writer.Printf("%s", text.c_str()));
            EXPECT_TRUE(writer.Printf("[%d]", 42));
        });
    EXPECT_EQ(written, std::string(CFileWriterContainer::MaxPrintfLength, 'p') + "[42]");
}

// The containers are the byte source and sink of the core types' file forms.
TEST_F(FileContainersTest, BitSetReadsAndWritesThroughTheContainers)
{
    CBitSet bits(70);
    bits.SetIndex(0);
    bits.SetIndex(33);
    bits.SetIndex(69);
    const std::string bytes = Encode([&](CFileWriterContainer& writer) { EXPECT_TRUE(bits.Write(writer)); });
    ASSERT_EQ(bytes.size(), 4u + 12u);

    for (bool preload : {false, true})
    {
        auto reader = Decode(bytes, preload);
        CBitSet back;
        EXPECT_TRUE(back.Read(*reader));
        EXPECT_EQ(back.GetBitCount(), 70u);
        EXPECT_TRUE(back.GetIndex(0) && back.GetIndex(33) && back.GetIndex(69));
        EXPECT_FALSE(back.GetIndex(1));

        // Words announced but not all there: refused before anything is read.
        auto cut = Decode(bytes.substr(0, 12), preload);
        CBitSet refused;
        EXPECT_FALSE(refused.Read(*cut));
    }
}

} // namespace
