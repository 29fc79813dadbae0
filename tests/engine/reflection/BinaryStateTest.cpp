// The binary state stream: its layout, records by object id, checksums,
// chunked reading, and refusal of damaged streams.
#include "engine/reflection/BinaryStateSerializer.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/engine/reflection/ProbeObject.h"
#include "tests/engine/reflection/StateStreamSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace BinarySerialization;

namespace
{

// The writer and reader that the save system puts over its archive entry.
class CStringWriter : public IWriter
{
public:
    bool Write(const void* bytes, unsigned count) override
    {
        // The limit counts bytes already taken plus this write: with m_failAt at 10 and 8 bytes
        // held, a write of 2 passes and one of 3 is refused whole, appending nothing. A negative
        // limit turns the check off.
        if (m_failAt >= 0 && m_bytes.size() + count > static_cast<size_t>(m_failAt))
            return false;
        m_bytes.append(static_cast<const char*>(bytes), count);
        return true;
    }
    std::string m_bytes;
    long m_failAt = -1; // refuse writes that reach this many bytes
};

// A reader over its own copy of the bytes.
struct SOwnedBytes
{
    std::string m_bytes;
};

// The bytes sit in a base class, not a member, because bases are built in the order listed and
// before members. CBytesReader is given a pointer into m_bytes, so the string must exist first;
// swapping the two bases would hand it a pointer from an unbuilt string.
class CStringReader : private SOwnedBytes, public CBytesReader
{
public:
    explicit CStringReader(std::string bytes)
        : SOwnedBytes{std::move(bytes)}
        , CBytesReader(m_bytes.data(), m_bytes.size())
    {
    }
    using SOwnedBytes::m_bytes;
};

// A skeleton-like object: one chunk holding its weights, a name and two
// checksums, as the animated skeleton stores its state.
struct STestSkeleton
{
    TDynArray<float> m_weights;
    String m_name;
    uint32_t m_nodeChecksum = 0;
    uint32_t m_controllerChecksum = 0;

    // The order of the puts is the record's layout. DeserializeState must take the fields in the
    // same order, since nothing in the bytes names them.
    void SerializeState(CSerializationBuffer& buffer) const
    {
        buffer.PutChunk();
        buffer.PutArray(m_weights);
        buffer.Put(m_name);
        buffer.Put(m_nodeChecksum);
        buffer.Put(m_controllerChecksum);
        buffer.ClosePutChunk();
    }
    void DeserializeState(const CDeserializationBuffer& buffer)
    {
        // Without a readable chunk the object keeps the values it had, which is how the damaged
        // stream tests see that nothing was delivered.
        if (!buffer.GetChunk())
            return;
        buffer.GetArray(m_weights);
        buffer.Get(m_name);
        buffer.Get(m_nodeChecksum);
        buffer.Get(m_controllerChecksum);
        buffer.CloseGetChunk();
    }
};

STestSkeleton MakeSkeleton(float weight, const char* name, uint32_t checksum)
{
    STestSkeleton skeleton;
    skeleton.m_weights.PushBack(weight);
    skeleton.m_weights.PushBack(1.0f - weight);
    skeleton.m_name = String(name);
    skeleton.m_nodeChecksum = checksum;
    // The two checksums differ by one so that a swapped or repeated read shows: 90 is stored as 90
    // and 91.
    skeleton.m_controllerChecksum = checksum + 1;
    return skeleton;
}

// The stream of a serializer given the strings and then the records, in order.
std::string SaveStream(const std::vector<std::pair<unsigned, STestSkeleton>>& records,
                       const std::vector<const char*>& strings = {})
{
    // String ids follow the order of first use, so the strings are registered before any record is
    // added and land in the table in the caller's order.
    CBinarySerializer serializer;
    for (const char* text : strings)
        serializer.GetStringId(String(text));
    for (const auto& [id, skeleton] : records)
        serializer.AddToSerialization(id, &skeleton);
    CStringWriter writer;
    // EXPECT, not ASSERT: the fatal form returns without a value and does not compile in a
    // function that returns a string.
    EXPECT_TRUE(serializer.Save(writer));
    return writer.m_bytes;
}

// A deserializer over record bytes alone, for the chunk reading tests.
struct SRecordStream
{
    explicit SRecordStream(const std::string& record)
    {
        const uint32_t length = static_cast<uint32_t>(record.size());
        SBytes stream;
        // A header with no strings and one index entry: id 1, offset 0, the length and the record
        // checksum. The record is the whole data block, so the same bytes are summed twice, once
        // with each seed. Both sums are right even for malformed records, so that Load accepts
        // them and the failure comes from the chunk reading under test.
        stream.U16(13).U16(0).U16(1).U32(1).U32(0).U32(length).U32(Checksum(record.data(), length, RecordSeed));
        stream.U32(length).Text(record).U32(Checksum(record.data(), length, DataSeed));
        // The reader and its bytes are gone when the constructor returns, so Read depends on the
        // deserializer still holding the data after Load.
        CStringReader reader(stream.m_bytes);
        EXPECT_TRUE(m_deserializer.Load(reader));
    }
    // Runs read on the buffer positioned at the record.
    template <class F>
    void Read(F read)
    {
        // Adapts any callable to the DeserializeState member that the deserializer calls. It holds
        // a reference, which is enough because it is used up within this call.
        struct SReader
        {
            F& m_read;
            void DeserializeState(const CDeserializationBuffer& buffer) { m_read(buffer); }
        } reader{read};
        // True here means the record was found and its checksum matched. It says nothing of the
        // reads inside: the out-of-bounds cases fail theirs and still pass this line.
        EXPECT_TRUE(m_deserializer.DeserializeState(1, &reader));
    }
    CBinaryDeserializer m_deserializer;
};

const char* const InvalidRead = "Invalid chunk read operation while deserializing animation state!\n";

using BinaryState = CRecordingLogTest;

TEST_F(BinaryState, EmptySerializerSavesFourteenBytes)
{
    CBinarySerializer serializer;
    CStringWriter writer;
    EXPECT_TRUE(serializer.Save(writer));
    // Version, string count and record count take 2 bytes each, data size and data checksum 4
    // each: 2 + 2 + 2 + 4 + 4 = 14. The checksum over no bytes is still written.
    EXPECT_EQ(writer.m_bytes, SBytes().U16(13).U16(0).U16(0).U32(0).U32(Checksum("", 0, DataSeed)).m_bytes);
    EXPECT_NE(RecordSeed, DataSeed);
}

TEST_F(BinaryState, RecordsAreWrittenInAddOrderAndIndexedByAscendingId)
{
    CBinarySerializer serializer;
    EXPECT_EQ(serializer.GetStringId(String("walk")), 0u);
    EXPECT_EQ(serializer.GetStringId(String("run")), 1u);
    // A string seen before gives back its first id, so the table written below holds two strings,
    // not three.
    EXPECT_EQ(serializer.GetStringId(String("walk")), 0u);
    const STestSkeleton nine = MakeSkeleton(0.25f, "nine", 90);
    const STestSkeleton two = MakeSkeleton(0.75f, "", 20);
    // Id 9 goes in before id 2, so that the order of the data block (9, 2) and the order of the
    // index (2, 9) differ and can be checked apart.
    serializer.AddToSerialization(9, &nine);
    serializer.AddToSerialization(2, &two);
    CStringWriter writer;
    ASSERT_TRUE(serializer.Save(writer));

    // Header, strings by id, the index ascending.
    SBytes head;
    // Table strings carry a 16-bit length and no terminator, unlike strings inside records, which
    // have a 32-bit length that counts one.
    head.U16(13).U16(2).U16(4).Text("walk").U16(3).Text("run").U16(2);
    // The 32 bytes are two index entries of 16. This must be fatal, since the copy below would
    // otherwise read past a short stream.
    ASSERT_GT(writer.m_bytes.size(), head.Size() + 32);
    EXPECT_EQ(writer.m_bytes.substr(0, head.Size()), head.m_bytes);
    uint32_t index[8];
    // Each entry is four words: id, offset, length, checksum. Words 0 to 3 therefore describe id 2
    // and words 4 to 7 id 9.
    std::memcpy(index, writer.m_bytes.data() + head.Size(), sizeof(index));
    EXPECT_EQ(index[0], 2u);
    EXPECT_EQ(index[4], 9u);
    EXPECT_EQ(index[5], 0u);       // nine was added first
    // Records are packed without padding: the first takes 37 bytes, so the second starts at offset
    // 37, which is not a multiple of four.
    EXPECT_EQ(index[1], index[6]); // two follows it
    // One record: chunk marker, length, 2 weights, "nine\0", two checksums.
    EXPECT_EQ(index[6], 8 + 4 + 8 + 4 + 5 + 8u);

    CBinaryDeserializer deserializer;
    CStringReader reader(writer.m_bytes);
    ASSERT_TRUE(deserializer.Load(reader));
    // Load consumes the stream to its last byte, the data checksum included.
    EXPECT_EQ(reader.Position(), reader.m_bytes.size());
    ASSERT_EQ(deserializer.GetStrings().Count(), 2u);
    EXPECT_STREQ(deserializer.GetStrings()[1].c_str(), "run");
    // Restoring does not use a record up; the second pass must give the same values.
    for (int twice = 0; twice < 2; ++twice)
    {
        STestSkeleton back;
        ASSERT_TRUE(deserializer.DeserializeState(9, &back));
        ASSERT_EQ(back.m_weights.Count(), 2u);
        EXPECT_EQ(back.m_weights[0], 0.25f);
        EXPECT_STREQ(back.m_name.c_str(), "nine");
        EXPECT_EQ(back.m_controllerChecksum, 91u);
    }
    STestSkeleton back;
    ASSERT_TRUE(deserializer.DeserializeState(2, &back));
    EXPECT_TRUE(back.m_name.IsEmpty());
    EXPECT_EQ(back.m_nodeChecksum, 20u);
    EXPECT_TRUE(m_recorder.Texts().empty());
}

TEST_F(BinaryState, SameIdTwiceKeepsTheSecondRecordInTheIndexOnly)
{
    // Both names have five letters, so both records have the same size: 8 + 4 + 8 + 4 + 6 + 8 = 38
    // bytes. That lets the checks below expect a data size of 76 and the second record at offset
    // 38.
    const std::string stream = SaveStream({{5, MakeSkeleton(0.1f, "first", 1)}, {5, MakeSkeleton(0.2f, "other", 2)}});
    uint32_t entry[4];
    // The index begins at byte 6, after the three 16-bit fields, as there are no strings; its
    // single entry of 16 bytes is followed by the data size.
    std::memcpy(entry, stream.data() + 6, sizeof(entry));
    EXPECT_EQ(stream.substr(4, 2), SBytes().U16(1).m_bytes);
    uint32_t dataSize = 0;
    std::memcpy(&dataSize, stream.data() + 6 + 16, 4);
    EXPECT_EQ(dataSize, 2 * entry[2]); // both records stay in the data block
    EXPECT_EQ(entry[1], entry[2]);     // the index points at the second

    CBinaryDeserializer deserializer;
    CStringReader reader(stream);
    ASSERT_TRUE(deserializer.Load(reader));
    STestSkeleton back;
    ASSERT_TRUE(deserializer.DeserializeState(5, &back));
    EXPECT_STREQ(back.m_name.c_str(), "other");
}

TEST_F(BinaryState, IndexStoredOutOfOrderIsSearchedAscending)
{
    const std::string a = SBytes().U32(111).m_bytes;
    const std::string b = SBytes().U32(222).m_bytes;
    const std::string data = a + b;
    SBytes stream;
    stream.U16(13).U16(0).U16(3);
    // The ids are stored as 0x90000000, 7, 3. The first and last entries share the four bytes at
    // offset 4, so entries may overlap in the data block.
    stream.U32(0x90000000).U32(4).U32(4).U32(Checksum(b.data(), 4, RecordSeed));
    stream.U32(7).U32(0).U32(4).U32(Checksum(a.data(), 4, RecordSeed));
    stream.U32(3).U32(4).U32(4).U32(Checksum(b.data(), 4, RecordSeed));
    stream.U32(8).Text(data).U32(Checksum(data.data(), 8, DataSeed));
    CBinaryDeserializer deserializer;
    CStringReader reader(stream.m_bytes);
    ASSERT_TRUE(deserializer.Load(reader));
    struct SWord
    {
        uint32_t m_value = 0;
        void DeserializeState(const CDeserializationBuffer& buffer) { buffer.Get(m_value); }
    };
    // 0x90000000 is negative as a signed int and would sort before 3; finding it needs ids
    // compared as unsigned.
    const std::pair<unsigned, uint32_t> cases[] = {{3, 222}, {7, 111}, {0x90000000u, 222}};
    for (const auto& [id, value] : cases)
    {
        SWord word;
        EXPECT_TRUE(deserializer.DeserializeState(id, &word));
        EXPECT_EQ(word.m_value, value);
    }
}

TEST_F(BinaryState, UnknownIdAndDamagedRecordAreNotRestored)
{
    // The final 4 bytes are the data checksum, so the fifth from the end belongs to record 2.
    // Flipping a bit there breaks the data checksum and record 2's own, but leaves record 1's
    // intact.
    std::string stream = SaveStream({{1, MakeSkeleton(0.5f, "one", 1)}, {2, MakeSkeleton(0.5f, "two", 2)}});
    // Spoil the last byte of record 2 (just before the data checksum).
    stream[stream.size() - 5] ^= 0x40;

    CBinaryDeserializer deserializer;
    CStringReader reader(stream);
    EXPECT_FALSE(deserializer.Load(reader)); // the data checksum fails...
    STestSkeleton back;
    EXPECT_TRUE(deserializer.DeserializeState(1, &back)); // ...the records stay readable
    EXPECT_FALSE(deserializer.DeserializeState(2, &back));
    // The refused restore of record 2 left the object as record 1 had filled it.
    EXPECT_STREQ(back.m_name.c_str(), "one");
    // A record with a bad checksum is refused silently; the warning below is for ids the index
    // does not hold.
    EXPECT_TRUE(m_recorder.Texts().empty());
    EXPECT_FALSE(deserializer.DeserializeState(3000000000u, &back));
    // The id is printed as signed: 3000000000 - 4294967296 = -1294967296.
    EXPECT_EQ(m_recorder.Texts(), std::vector<std::string>{"Deserialization: Cannot deserialize state -1294967296.\n"});
    EXPECT_FALSE(deserializer.DeserializeState(4, &back));
    EXPECT_EQ(m_recorder.Texts().back(), "Deserialization: Cannot deserialize state 4.\n");
    EXPECT_EQ(m_recorder.m_messages.back().m_priority, LOG_WARNING);
}

TEST_F(BinaryState, OtherVersionsAreRejectedWithNothingElseRead)
{
    for (uint16_t version : {12, 14})
    {
        CStringReader reader(SBytes().U16(version).U16(0).U16(0).U32(0).U32(0).m_bytes);
        CBinaryDeserializer deserializer;
        EXPECT_FALSE(deserializer.Load(reader));
        // Only the 2 bytes of the version were taken, yet GetVersion still reports the refused
        // number.
        EXPECT_EQ(reader.Position(), 2u);
        EXPECT_EQ(deserializer.GetVersion(), version);
        STestSkeleton back;
        EXPECT_FALSE(deserializer.DeserializeState(0, &back));
    }
}

TEST_F(BinaryState, DamagedStreamsHoldNoRecords)
{
    const std::string good = SaveStream({{1, MakeSkeleton(0.5f, "one", 1)}}, {"idle"});

    std::vector<std::pair<std::string, std::string>> cases;
    // The good stream is 78 bytes, so the cuts run from 2 to 77. The last one lacks a single byte
    // of the data checksum and must drop strings and records alike, whereas a complete but wrong
    // checksum leaves the records readable.
    for (size_t cut = 2; cut < good.size(); cut += 3)
        cases.push_back({"cut at " + std::to_string(cut), good.substr(0, cut)});
    std::string pastData = good;
    const uint32_t hugeLength = 0x10000;
    std::memcpy(pastData.data() + 2 + 2 + 2 + 4 + 2 + 4 + 4, &hugeLength, 4); // the record's length
    cases.push_back({"record reaching past the data", pastData});
    cases.push_back({"data size beyond the stream", SBytes().U16(13).U16(0).U16(0).U32(0xFFFFFFF0).m_bytes});
    // All 5000 characters are present, so it is the length limit that refuses this stream and not
    // its end.
    cases.push_back(
        {"string longer than its limit", SBytes().U16(13).U16(1).U16(5000).Text(std::string(5000, 'a')).m_bytes});
    for (const auto& [what, bytes] : cases)
    {
        SCOPED_TRACE(what);
        CStringReader reader(bytes);
        CBinaryDeserializer deserializer;
        EXPECT_FALSE(deserializer.Load(reader));
        EXPECT_EQ(deserializer.GetStrings().Count(), 0u);
        STestSkeleton back;
        EXPECT_FALSE(deserializer.DeserializeState(1, &back));
        EXPECT_EQ(back.m_weights.Count(), 0u);
    }
}

TEST_F(BinaryState, SaveReportsFailedWritesAndTablesTooLargeForTheStream)
{
    CBinarySerializer serializer;
    serializer.GetStringId(String("idle"));
    const STestSkeleton one = MakeSkeleton(0.5f, "one", 1);
    serializer.AddToSerialization(1, &one);
    CStringWriter complete;
    ASSERT_TRUE(serializer.Save(complete));
    // Every limit tried is below the full size, so some write must be refused, and Save has to
    // pass on that failure wherever it falls.
    for (long failAt = 0; failAt < static_cast<long>(complete.m_bytes.size()); failAt += 5)
    {
        CStringWriter writer;
        writer.m_failAt = failAt;
        EXPECT_FALSE(serializer.Save(writer)) << failAt;
    }

    CBinarySerializer tooManyStrings;
    // 0x10000 distinct strings are one more than the 16-bit count can hold; stored, the count
    // would wrap to 0.
    for (int i = 0; i < 0x10000; ++i)
        tooManyStrings.GetStringId(String::PrintfToString("s%d", i));
    CStringWriter writer;
    EXPECT_FALSE(tooManyStrings.Save(writer));

    CBinarySerializer longString;
    longString.GetStringId(String(std::string(MaxStringLength + 1, 'x').c_str()));
    // This writer has no limit set, so the refusal comes from the string's length and not from a
    // failed write.
    EXPECT_FALSE(longString.Save(writer));
}

TEST_F(BinaryState, ChunksBoundEveryRead)
{
    // An empty chunk, then a chunk with two values of which one is read.
    const std::string record = SBytes().U32(ChunkMarker).U32(8).U32(ChunkMarker).U32(16).U32(1).U32(2).U32(3).m_bytes;
    // A chunk's length counts its own 8-byte header: 8 is an empty chunk, 16 one with two values.
    // The second chunk spans bytes 8 to 24 and the value 3 lies after it.
    SRecordStream stream(record);
    stream.Read(
        [](const CDeserializationBuffer& buffer)
        {
            EXPECT_TRUE(buffer.GetChunk());
            buffer.CloseGetChunk();
            EXPECT_EQ(buffer.GetPosition(), 8u);
            EXPECT_TRUE(buffer.GetChunk());
            uint32_t value = 0;
            EXPECT_TRUE(buffer.Get(value));
            EXPECT_EQ(value, 1u);
            buffer.CloseGetChunk(); // skips the unread value
            // Closing moved the position to 24, the chunk's end. With no chunk open, a read is
            // bounded by the data instead.
            EXPECT_TRUE(buffer.Get(value));
            EXPECT_EQ(value, 3u);
        });
    EXPECT_TRUE(m_recorder.Texts().empty());
}

TEST_F(BinaryState, BytesTakeOneByteEach)
{
    CBinarySerializer serializer;
    struct SFlags
    {
        void SerializeState(CSerializationBuffer& buffer) const
        {
            buffer.PutChunk();
            buffer.Put(uint8_t{1});
            buffer.Put(uint8_t{0});
            buffer.Put(uint32_t{7});
            buffer.ClosePutChunk();
        }
    } flags;
    serializer.AddToSerialization(1, &flags);
    CStringWriter writer;
    ASSERT_TRUE(serializer.Save(writer));
    // The length is 8 + 1 + 1 + 4 = 14, so the 32-bit value follows the two bytes unaligned. The
    // explicit count of 2 keeps the zero byte, at which a plain literal would end.
    const std::string chunk = SBytes().U32(ChunkMarker).U32(14).Text(std::string("\1\0", 2)).U32(7).m_bytes;
    EXPECT_NE(writer.m_bytes.find(chunk), std::string::npos);

    SRecordStream stream(chunk);
    stream.Read(
        [](const CDeserializationBuffer& buffer)
        {
            uint8_t first = 0;
            // Starts non-zero so that reading the stored 0 is seen to change it.
            uint8_t second = 5;
            uint32_t next = 0;
            EXPECT_TRUE(buffer.GetChunk());
            EXPECT_TRUE(buffer.Get(first) && buffer.Get(second) && buffer.Get(next));
            EXPECT_EQ(first, 1u);
            EXPECT_EQ(second, 0u);
            EXPECT_EQ(next, 7u);
        });
    EXPECT_TRUE(m_recorder.Texts().empty());
}

TEST_F(BinaryState, ReadsOutsideTheChunkOrDataDeliverNothing)
{
    struct SCase
    {
        const char* m_what;
        std::string m_record;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        bool (*m_read)(const CDeserializationBuffer&);
    };
    const SCase cases[] = {
        {"wrong marker", SBytes().U32(0xFEFEFEFD).U32(8).m_bytes,
         [](const CDeserializationBuffer& b) { return b.GetChunk(); }},
        {"chunk past the data", SBytes().U32(ChunkMarker).U32(12).m_bytes,
         [](const CDeserializationBuffer& b) { return b.GetChunk(); }},
        {"chunk shorter than its header", SBytes().U32(ChunkMarker).U32(4).m_bytes,
         [](const CDeserializationBuffer& b) { return b.GetChunk(); }},
        {"chunk past its enclosing chunk", SBytes().U32(ChunkMarker).U32(16).U32(ChunkMarker).U32(12).U32(0).m_bytes,
         [](const CDeserializationBuffer& b) { return b.GetChunk() && b.GetChunk(); }},
        {"value past the chunk", SBytes().U32(ChunkMarker).U32(8).U32(5).m_bytes,
         [](const CDeserializationBuffer& b)
         {
             // The chunk is valid but empty, and four more bytes lie behind it in the record. The
             // read must stop at the chunk's end, not the data's, and leave the 9 in place.
             uint32_t value = 9;
             const bool read = b.GetChunk() && b.Get(value);
             EXPECT_EQ(value, 9u);
             return read;
         }},
        {"byte past the chunk", SBytes().U32(ChunkMarker).U32(8).U32(1).m_bytes,
         [](const CDeserializationBuffer& b)
         {
             uint8_t value = 9;
             const bool read = b.GetChunk() && b.Get(value);
             EXPECT_EQ(value, 9u);
             return read;
         }},
        {"array past the data", SBytes().U32(8).F32(1.0f).m_bytes,
         [](const CDeserializationBuffer& b)
         {
             // The prefix asks for more than the 4 bytes that follow. The element already in the
             // array must survive, so the size has to be checked before the array is cleared or
             // resized.
             TDynArray<float> values;
             values.PushBack(4.0f);
             const bool read = b.GetArray(values);
             EXPECT_EQ(values.Count(), 1u);
             return read;
         }},
        {"string past the data", SBytes().U32(0xFFFFFFFF).Text("abc").m_bytes,
         [](const CDeserializationBuffer& b)
         {
             // A length of 0xFFFFFFFF added to position 4 wraps to 3 in 32 bits, so a bound check
             // made with such a sum would let it through.
             String text("kept");
             const bool read = b.Get(text);
             EXPECT_STREQ(text.c_str(), "kept");
             return read;
         }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_what);
        // The recorder lives for the whole test; without clearing, the exact comparison below
        // would also see the messages of earlier cases.
        m_recorder.m_messages.clear();
        SRecordStream stream(c.m_record);
        stream.Read([&](const CDeserializationBuffer& buffer) { EXPECT_FALSE(c.m_read(buffer)); });
        // Exactly one message: each case stops at its first failed read, because && skips the
        // rest.
        EXPECT_EQ(m_recorder.Texts(), std::vector<std::string>{InvalidRead});
    }
}

TEST_F(BinaryState, StringsKeepTheirTerminatorAndStayInsideTheirBytes)
{
    CBinarySerializer serializer;
    struct SStrings
    {
        void SerializeState(CSerializationBuffer& buffer) const
        {
            // An empty string still takes a length of 1 and its zero byte. These values are put
            // straight into the record, without a chunk around them.
            buffer.Put(String());
            buffer.Put(String("ab"));
        }
    } strings;
    serializer.AddToSerialization(1, &strings);
    CStringWriter writer;
    ASSERT_TRUE(serializer.Save(writer));
    EXPECT_NE(
        writer.m_bytes.find(SBytes().U32(1).Text(std::string(1, '\0')).U32(3).Text(std::string("ab\0", 3)).m_bytes),
        std::string::npos);

    // Stored without a terminator: the text ends with its byte count.
    SRecordStream stream(SBytes().U32(2).Text("xy").U32(7).m_bytes);
    // The next value follows "xy" at once, so the length of 2 alone has to end the text, and the
    // position must then stand exactly at the 7.
    stream.Read(
        [](const CDeserializationBuffer& buffer)
        {
            String text;
            EXPECT_TRUE(buffer.Get(text));
            EXPECT_STREQ(text.c_str(), "xy");
            uint32_t next = 0;
            EXPECT_TRUE(buffer.Get(next));
            EXPECT_EQ(next, 7u);
        });
}

} // namespace
