// The binary object file: its byte layout, round trips matched by name, type
// changes, bracket markers, and refusal of foreign and damaged files.
#include "tests/engine/reflection/ReflectionTestSupport.h"

#include <map>

namespace
{

using ObjectFile = CReflectionTest;

// The type table of a whole file, by name.
std::map<std::string, uint32_t> TypeTable(const std::string& file, uint32_t& tableOffset)
{
    // The last eight bytes of a file are the offset of the type table and its entry count. The
    // file must hold at least these eight bytes, which the caller has to check first.
    uint32_t count = 0;
    std::memcpy(&tableOffset, file.data() + file.size() - 8, 4);
    std::memcpy(&count, file.data() + file.size() - 4, 4);
    std::map<std::string, uint32_t> table;
    size_t at = tableOffset;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t length = 0;
        uint32_t size = 0;
        std::memcpy(&length, file.data() + at, 4);
        const std::string name = file.substr(at + 4, length);
        std::memcpy(&size, file.data() + at + 4 + length, 4);
        // An entry is a four-byte name length, the name without a terminator and a four-byte size,
        // so "Float" takes 8 + 5 = 13 bytes.
        at += 8 + length;
        table[name] = size;
    }
    // The entries must end exactly where the trailer begins; a gap or an overlap means the count
    // or a length is wrong.
    EXPECT_EQ(at, file.size() - 8);
    return table;
}

// A whole file: header, body, the given type table, trailer.
std::string MakeFile(const std::string& body, const std::vector<std::pair<std::string, uint32_t>>& types)
{
    SBytes bytes;
    bytes.Text("CObj").U32(1).Text(body);
    // The offset is taken after the body and before the first entry, and counts from the start of
    // the file, so an empty body gives 8. The types are not compared with the body, which lets
    // tests build files whose table and records disagree.
    const uint32_t tableOffset = bytes.Size();
    for (const auto& [name, size] : types)
        bytes.Str(name).U32(size);
    bytes.U32(tableOffset).U32(static_cast<uint32_t>(types.size()));
    return bytes.m_bytes;
}

TEST_F(ObjectFile, WriterThatWritesNothingLeavesASixteenByteFile)
{
    const std::string file = WriteFile([](CObjectSerializerBinaryFile&) {});
    // Four bytes each for the magic, the version, the table offset and the entry count. The table
    // would start right after the eight-byte header, hence offset 8 with count 0.
    EXPECT_EQ(file, SBytes().Text("CObj").U32(1).U32(8).U32(0).m_bytes);
}

TEST_F(ObjectFile, ObjectRecordIsClassNameCountAndPropertyRecords)
{
    CProbe probe;
    probe.m_float = 0.1f;
    probe.m_vec3 = Vec3(1.0f, 2.0f, 3.0f);
    probe.m_scaling = EFoliageScaling::ScaleXY;
    probe.m_string = String("bark.dds");
    TDynArray<CProperty> properties;
    AddProperty(properties, "Float", "size", &CProbe::m_float);
    AddProperty(properties, "Vec3", "scaleMin", &CProbe::m_vec3);
    AddProperty(properties, "EFoliageScaling", "scaleWithDistanceMode", &CProbe::m_scaling);
    AddProperty(properties, "String", "texture", &CProbe::m_string);
    AddProperty(properties, "*Float", "pointer", &CProbe::m_pointer);
    // The override is a pointer to a local list, so the list has to outlive each Serialize and
    // Deserialize that uses it. The order of the list is the order of the records.
    CProbe::s_override = &properties;

    const std::string file = WriteFile(
        [&](CObjectSerializerBinaryFile& writer)
        {
            probe.Serialize(writer);
            probe.Serialize(writer); // a second object adds no table entries
        });
    SBytes record;
    record.Str("CProbe").U32(4); // the pointer member is neither stored nor counted
    record.Str("size").Str("Float").F32(0.1f);
    record.Str("scaleMin").Str("Vec3").F32(1.0f).F32(2.0f).F32(3.0f);
    // An enumeration is stored under its type name with a leading $, and its value is written as
    // the name of the enumerator, not as a number.
    record.Str("scaleWithDistanceMode").Str("$EFoliageScaling").Str("ScaleXY");
    record.Str("texture").Str("String").Str("bark.dds");
    const std::string body = record.m_bytes + record.m_bytes;
    // Checked with ASSERT because the substr calls and TypeTable below depend on it: 8 bytes of
    // header, the body and 8 bytes of trailer.
    ASSERT_GE(file.size(), 8 + body.size() + 8);
    EXPECT_EQ(file.substr(0, 8), SBytes().Text("CObj").U32(1).m_bytes);
    EXPECT_EQ(file.substr(8, body.size()), body);
    uint32_t tableOffset = 0;
    const auto table = TypeTable(file, tableOffset);
    EXPECT_EQ(tableOffset, 8 + body.size());
    // For enumerations and strings the size in the table is not the length of the stored value:
    // "ScaleXY" takes 4 + 7 = 11 bytes in the body although its type is listed with 4.
    const std::map<std::string, uint32_t> expected = {
        {"Float", 4}, {"Vec3", 12}, {"$EFoliageScaling", 4}, {"String", 8}};
    EXPECT_EQ(table, expected);

    // Both objects read back: the reader empties its records between them.
    auto reader = OpenReader(file);
    for (int i = 0; i < 2; ++i)
    {
        // Serialize writes the class name itself, but Deserialize expects it to be read already.
        // Without this call the object would take the name for its property count.
        EXPECT_STREQ(reader->ReadClassName().c_str(), "CProbe");
        CProbe read;
        read.Deserialize(*reader);
        EXPECT_EQ(read.m_float, 0.1f);
        EXPECT_EQ(read.m_vec3.z, 3.0f);
        EXPECT_EQ(read.m_scaling, EFoliageScaling::ScaleXY);
        EXPECT_STREQ(read.m_string.c_str(), "bark.dds");
    }
    EXPECT_TRUE(reader->m_valid);
}

TEST_F(ObjectFile, ObjectWithoutPropertiesIsItsClassNameAndZero)
{
    const TDynArray<CProperty> none;
    // A pointer to an empty list differs from a null override: null gives the probe its own
    // properties back, while this leaves it with none.
    CProbe::s_override = &none;
    CProbe probe;
    const std::string file = WriteFile([&](CObjectSerializerBinaryFile& writer) { probe.Serialize(writer); });
    EXPECT_EQ(file, MakeFile(SBytes().Str("CProbe").U32(0).m_bytes, {}));
}

TEST_F(ObjectFile, MarkersAreTheirNamesAndNumbers)
{
    const std::string file = WriteFile(
        [](CObjectSerializerBinaryFile& writer)
        {
            writer.WriteTableBegin(3);
            writer.WriteArrayBegin(String("Blocks"), 2);
            writer.WriteTableBegin(String("Quad"));
            // The end markers add no bytes: in the expected body "Quad" is followed directly by
            // 14. A reader therefore finds the end of a table or array only by reading what was
            // written, in the same order.
            writer.WriteTableEnd();
            writer.WriteArrayEnd();
            writer.WriteUInt32(14);
            writer.WriteInt32(-2);
            writer.WriteBinaryData("xyz", 3);
        });
    // A table is marked by its index or its name, an array by its name and count. -2 is stored as
    // 0xFFFFFFFE, and the binary data has no length in front, so the reader must know how many
    // bytes to ask for.
    const std::string body =
        SBytes().U32(3).Str("Blocks").U32(2).Str("Quad").U32(14).U32(0xFFFFFFFE).Text("xyz").m_bytes;
    EXPECT_EQ(file.substr(8, body.size()), body);
    // Markers and raw numbers enter no type into the table, so only the header and the trailer are
    // added to the body.
    EXPECT_EQ(file.size(), 8 + body.size() + 8);
}

TEST_F(ObjectFile, EveryValueTypeRoundTrips)
{
    // The values are picked so that a wrong width or sign shows: 250 does not fit a signed byte,
    // 60000 no signed 16-bit number, and -(1ll << 40) needs more than 32 bits.
    CProbe written;
    written.m_bool = true;
    written.m_int8 = -5;
    written.m_uint8 = 250;
    written.m_int16 = -30000;
    written.m_uint16 = 60000;
    written.m_int = -7;
    written.m_uint = 0xDEADBEEF;
    written.m_int64 = -(1ll << 40);
    written.m_uint64 = 0xFEDCBA9876543210ull;
    written.m_float = 0.25f;
    written.m_double = 1e300;
    written.m_vec2 = Vec2(3.0f, 4.0f);
    written.m_vec3 = Vec3(-1.0f, 0.0f, 2.0f);
    written.m_vec4 = Vec4(1.0f, 2.0f, 3.0f, 4.0f);
    written.m_quaternion = Quaternion(0.5f, 0.5f, -0.5f, 0.5f);
    written.m_string = String("leaf");
    written.m_scaling = EFoliageScaling::Dissolve;
    // The pointer and the array are given contents before writing, so that finding them null and
    // empty afterwards proves they were left out of the file.
    float target = 0.0f;
    written.m_pointer = &target;
    written.m_array.PushBack(9);
    // The same object is read once straight from the file and once after preloading; both ways
    // must give equal results.
    for (bool preload : {false, true})
    {
        SCOPED_TRACE(preload ? "preloaded" : "from the file");
        auto read = RoundTrip(written, preload);
        EXPECT_EQ(read->m_bool, true);
        EXPECT_EQ(read->m_int8, -5);
        EXPECT_EQ(read->m_uint8, 250);
        EXPECT_EQ(read->m_int16, -30000);
        EXPECT_EQ(read->m_uint16, 60000);
        EXPECT_EQ(read->m_int, -7);
        EXPECT_EQ(read->m_uint, 0xDEADBEEFu);
        EXPECT_EQ(read->m_int64, -(1ll << 40));
        EXPECT_EQ(read->m_uint64, 0xFEDCBA9876543210ull);
        EXPECT_EQ(read->m_float, 0.25f);
        EXPECT_EQ(read->m_double, 1e300);
        EXPECT_EQ(std::memcmp(&read->m_vec2, &written.m_vec2, sizeof(Vec2)), 0);
        EXPECT_EQ(std::memcmp(&read->m_vec3, &written.m_vec3, sizeof(Vec3)), 0);
        EXPECT_EQ(std::memcmp(&read->m_vec4, &written.m_vec4, sizeof(Vec4)), 0);
        EXPECT_EQ(std::memcmp(&read->m_quaternion, &written.m_quaternion, sizeof(Quaternion)), 0);
        EXPECT_STREQ(read->m_string.c_str(), "leaf");
        EXPECT_EQ(read->m_scaling, EFoliageScaling::Dissolve);
        // Pointer and array members are not stored.
        EXPECT_EQ(read->m_pointer, nullptr);
        EXPECT_EQ(read->m_array.Count(), 0u);
    }
    // Leaving out the pointer and the array is not reported. The log is not emptied between the
    // two passes, so this covers both.
    EXPECT_TRUE(LogTexts().empty());
}

TEST_F(ObjectFile, PropertiesAreMatchedByNameWhateverTheirOrder)
{
    // Stored: "gone" (a Float the class no longer has), then "uint", "float".
    const std::string body = SBytes()
                                 .Str("CProbe")
                                 .U32(3)
                                 .Str("gone")
                                 .Str("Float")
                                 .F32(9.0f)
                                 .Str("uint")
                                 .Str("UInt")
                                 .U32(77)
                                 .Str("float")
                                 .Str("Float")
                                 .F32(2.5f)
                                 .U32(14)
                                 .m_bytes;
    // Two records are of type Float, yet the table names each type once. The reader can pass over
    // "gone" because its type and size are still listed here.
    auto reader = OpenReader(MakeFile(body, {{"Float", 4}, {"UInt", 4}}));
    ASSERT_TRUE(reader->m_valid);
    EXPECT_STREQ(reader->ReadClassName().c_str(), "CProbe");
    CProbe probe;
    probe.Deserialize(*reader);
    EXPECT_EQ(probe.m_uint, 77u);
    EXPECT_EQ(probe.m_float, 2.5f);
    EXPECT_EQ(probe.m_int, 3); // not in the file: the constructor's value
    unsigned marker = 0;
    reader->ReadUInt32(marker); // still in step after the ignored record
    EXPECT_EQ(marker, 14u);
    EXPECT_TRUE(reader->m_valid);
    EXPECT_TRUE(LogTexts().empty());
}

TEST_F(ObjectFile, ChangedTypeIsReportedToTheObjectAndChangedSizeIsSkipped)
{
    TDynArray<CProperty> old;
    AddProperty(old, "Vec4", "scaleMin", &CProbe::m_vec4);
    AddProperty(old, "UInt", "mode", &CProbe::m_uint);
    AddProperty(old, "String", "name", &CProbe::m_string);
    CProbe written;
    written.m_vec4 = Vec4(2.0f, 3.0f, 4.0f, 5.0f);
    written.m_uint = 2;
    written.m_string = String("n");
    CProbe::s_override = &old;
    // The file is written under the old list, and the override is switched before reading. This
    // plays the part of a class whose properties changed type after the file was stored.
    const std::string file = WriteFile([&](CObjectSerializerBinaryFile& writer) { written.Serialize(writer); });

    TDynArray<CProperty> current;
    AddProperty(current, "Vec3", "scaleMin", &CProbe::m_vec3);
    AddProperty(current, "EFoliageScaling", "mode", &CProbe::m_scaling);
    AddProperty(current, "Int", "name", &CProbe::m_int);
    CProbe::s_override = &current;
    auto reader = OpenReader(file);
    reader->ReadClassName();
    CProbe read;
    read.Deserialize(*reader);
    // A value of another type is not converted into the member, which keeps the constructor's 1.0.
    // The object is told of the change instead and can convert the value itself.
    EXPECT_EQ(read.m_vec3.x, 1.0f); // untouched
    ASSERT_EQ(read.m_changes.size(), 3u);
    EXPECT_EQ(read.m_changes[0].m_property, "scaleMin");
    EXPECT_EQ(read.m_changes[0].m_storedType, "Vec4");
    EXPECT_TRUE(read.m_changes[0].m_hasValue);
    float x = 0.0f;
    // The first word is the raw first four bytes of the stored value. Copied into a float it gives
    // 2.0, the x of the stored Vec4.
    std::memcpy(&x, &read.m_changes[0].m_firstWord, 4);
    EXPECT_EQ(x, 2.0f);
    EXPECT_EQ(read.m_changes[1].m_storedType, "UInt");
    EXPECT_EQ(read.m_changes[1].m_firstWord, 2u);
    // A stored string has no bytes to hand over.
    EXPECT_EQ(read.m_changes[2].m_storedType, "String");
    EXPECT_FALSE(read.m_changes[2].m_hasValue);
    const std::vector<std::string> expected = {
        "CObjectSerializerBinaryFile::Deserialize property scaleMin type changed from Vec4 to Vec3\n",
        "CObjectSerializerBinaryFile::Deserialize property mode type changed from UInt to $EFoliageScaling\n",
        "CObjectSerializerBinaryFile::Deserialize property name type changed from String to Int\n"};
    EXPECT_EQ(LogTexts(), expected);
    EXPECT_EQ(m_log.m_messages[0].m_priority, LOG_INFO);

    // Same type name, another stored size: skipped without a word.
    const std::string body = SBytes().Str("CProbe").U32(1).Str("float").Str("Float").U32(1).U32(2).m_bytes;
    // The record holds eight bytes for a Float and the table agrees, so the file is consistent in
    // itself. Only the class's own Float has another size.
    auto resized = OpenReader(MakeFile(body, {{"Float", 8}}));
    resized->ReadClassName();
    CProbe skipped;
    // Null returns the probe to its own property list, which has the "float" this file stores; the
    // list set above does not have it.
    CProbe::s_override = nullptr;
    skipped.Deserialize(*resized);
    EXPECT_EQ(skipped.m_float, 0.5f);
    EXPECT_TRUE(skipped.m_changes.empty());
    // The three messages are those of the type changes above; the resized value added none.
    EXPECT_EQ(LogTexts().size(), 3u);
}

TEST_F(ObjectFile, EnumerationValuesAreStoredByName)
{
    struct SCase
    {
        const char* m_stored;
        EFoliageScaling m_expected;
        bool m_logged;
    };
    const SCase cases[] = {
        {"ScaleXY", EFoliageScaling::ScaleXY, false},
        {"scalexy", EFoliageScaling::ScaleZ, true}, // names compare exactly
        {"", EFoliageScaling::ScaleZ, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_stored);
        m_log.m_messages.clear();
        const std::string body =
            SBytes().Str("CProbe").U32(1).Str("scaling").Str("$EFoliageScaling").Str(c.m_stored).m_bytes;
        auto reader = OpenReader(MakeFile(body, {{"$EFoliageScaling", 4}}));
        reader->ReadClassName();
        CProbe probe;
        // The member starts at a value that no case stores, so an unknown name shows as ScaleZ
        // left unchanged, while a known one replaces it.
        probe.m_scaling = EFoliageScaling::ScaleZ;
        probe.Deserialize(*reader);
        EXPECT_EQ(probe.m_scaling, c.m_expected);
        if (c.m_logged)
        {
            ASSERT_EQ(LogTexts().size(), 1u);
            EXPECT_EQ(LogTexts()[0], "CRTTIEnumTyped::Deserialize value " + std::string(c.m_stored) +
                                         " not found in enum $EFoliageScaling\n");
            EXPECT_EQ(m_log.m_messages[0].m_priority, LOG_INFO);
        }
        else
            EXPECT_TRUE(LogTexts().empty());
    }

    // A value without a name is written with the empty name.
    CProbe unnamed;
    unnamed.m_scaling = static_cast<EFoliageScaling>(7);
    const std::string file = WriteFile([&](CObjectSerializerBinaryFile& writer) { unnamed.Serialize(writer); });
    // Looks for the type name followed by a length of zero. Read back, such a record leaves the
    // member as it was and logs a message, as the empty name in the cases above does.
    EXPECT_NE(file.find(SBytes().Str("$EFoliageScaling").Str("").m_bytes), std::string::npos);
}

TEST_F(ObjectFile, StoredBoolIsTrueForAnyByteButZero)
{
    // The byte 2 is neither of the values a bool is normally stored as, so the reader has to test
    // for nonzero instead of copying the byte into the member.
    const std::string body = SBytes().Str("CProbe").U32(1).Str("bool").Str("Bool").Text("\x02").m_bytes;
    auto reader = OpenReader(MakeFile(body, {{"Bool", 1}}));
    reader->ReadClassName();
    CProbe probe;
    probe.Deserialize(*reader);
    EXPECT_TRUE(probe.m_bool);
}

TEST_F(ObjectFile, MarkerWithAnotherNameOrIndexIsLoggedAndReadingGoesOn)
{
    // The calls below use this up in order: "Items" by ReadArrayBegin, 5 by ReadUInt32, "Other" by
    // the named table, 4 by the indexed table, and 9 by the last ReadUInt32.
    const std::string body = SBytes().Str("Items").U32(5).Str("Other").U32(4).U32(9).m_bytes;
    auto reader = OpenReader(MakeFile(body, {}));
    // On a mismatch the name is consumed and 0 is returned, so a loop over the returned count does
    // nothing.
    EXPECT_EQ(reader->ReadArrayBegin(String("Blocks")), 0);
    unsigned count = 0;
    reader->ReadUInt32(count); // the count after the name stays unread
    EXPECT_EQ(count, 5u);
    reader->ReadTableBegin(String("Table"));
    reader->ReadTableBegin(3);
    reader->ReadUInt32(count);
    EXPECT_EQ(count, 9u);
    // A marker that does not match is no damage: it is logged as an error, but the reader stays
    // valid and later reads still work.
    EXPECT_TRUE(reader->m_valid);
    const std::vector<std::string> expected = {"ReadArrayBegin 'Blocks' array not found\n",
                                               "ReadTableBegin 'Table' table not found\n",
                                               "ReadTableBegin '3' table not found\n"};
    EXPECT_EQ(LogTexts(), expected);
    for (const auto& message : m_log.m_messages)
        EXPECT_EQ(message.m_priority, LOG_ERROR);
}

TEST_F(ObjectFile, ForeignHeadersAreRefused)
{
    struct SCase
    {
        const char* m_what;
        std::string m_bytes;
        const char* m_message;
    };
    // The cases keep only a pointer into this string, so it has to live as long as they do.
    const std::string header = "CObjectSerializerBinaryFile file header not matched\n";
    // A file too short for the magic gets the header message, not the one for damage. The version
    // is reported on its own, once the magic has matched.
    const SCase cases[] = {
        {"one letter in another case", SBytes().Text("CObJ").U32(1).U32(8).U32(0).m_bytes, header.c_str()},
        {"empty file", "", header.c_str()},
        {"shorter than the magic", "CO", header.c_str()},
        {"version 2", SBytes().Text("CObj").U32(2).U32(8).U32(0).m_bytes,
         "CObjectSerializerBinaryFile file version not matched\n"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_what);
        m_log.m_messages.clear();
        auto reader = OpenReader(c.m_bytes);
        EXPECT_FALSE(reader->m_valid);
        EXPECT_EQ(LogTexts(), std::vector<std::string>{c.m_message});
        // A refused reader can still be called; it returns an empty class name.
        EXPECT_TRUE(reader->ReadClassName().IsEmpty());
    }
}

TEST_F(ObjectFile, DamagedFilesMakeTheReaderInvalidWithoutReadingOutOfStep)
{
    // One whole record followed by the marker 14. With the table {"Float", 4} this body is in
    // order, so the cases built on it fail only through what they change in the table or the
    // trailer.
    const std::string good = SBytes().Str("CProbe").U32(1).Str("float").Str("Float").F32(2.0f).U32(14).m_bytes;
    struct SCase
    {
        const char* m_what;
        std::string m_bytes;
        bool m_validAfterOpening;
    };
    std::string truncatedTrailer = MakeFile(good, {{"Float", 4}});
    // With one byte gone, the last eight bytes begin one byte too early. The table offset 48 is
    // then read as 48 * 256 = 12288 on a little-endian machine, far past the 68 bytes left.
    truncatedTrailer.resize(truncatedTrailer.size() - 1);
    // The first six cases break the trailer or the type table, which is checked on opening. The
    // last three have a table that passes, and are found out only while the object is read.
    const SCase cases[] = {
        {"table offset past the file", SBytes().Text("CObj").U32(1).U32(1000).U32(0).m_bytes, false},
        {"table offset inside the header", SBytes().Text("CObj").U32(1).U32(4).U32(0).m_bytes, false},
        {"count beyond the table", SBytes().Text("CObj").U32(1).U32(8).U32(0x10000000).m_bytes, false},
        {"type size beyond the body", MakeFile(good, {{"Float", 0x7FFFFFFF}}), false},
        {"type name longer than the table", SBytes().Text("CObj").U32(1).U32(0xFFFF).U32(0).U32(8).U32(1).m_bytes,
         false},
        {"trailer cut short", truncatedTrailer, false},
        {"record of a type the table lacks", MakeFile(good, {{"Vec3", 12}}), true},
        {"more records than the body holds",
         MakeFile(SBytes().Str("CProbe").U32(3).Str("float").Str("Float").F32(2.0f).m_bytes, {{"Float", 4}}), true},
        {"string longer than the body",
         MakeFile(SBytes().Str("CProbe").U32(1).U32(5000).Text("float").m_bytes, {{"Float", 4}}), true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_what);
        m_log.m_messages.clear();
        auto reader = OpenReader(c.m_bytes);
        EXPECT_EQ(reader->m_valid, c.m_validAfterOpening);
        reader->ReadClassName();
        CProbe probe;
        probe.Deserialize(*reader);
        EXPECT_FALSE(reader->m_valid);
        // The member keeps the constructor's value even where a whole "float" record comes before
        // the damage, as in the case with a count of 3: nothing from a damaged object is applied.
        EXPECT_EQ(probe.m_float, 0.5f);
        unsigned marker = 0;
        reader->ReadUInt32(marker); // an invalid reader reads nothing more
        EXPECT_EQ(marker, 0u);
        EXPECT_EQ(reader->ReadArrayBegin(String("Blocks")), 0);
        // The damage is logged once, although several more reads are tried after it.
        EXPECT_EQ(LogTexts(), std::vector<std::string>{"CObjectSerializerBinaryFile file damaged\n"});
    }
}

TEST_F(ObjectFile, ArrayCountBeyondTheBodyIsRefused)
{
    auto reader = OpenReader(MakeFile(SBytes().Str("Blocks").U32(0x7FFFFFFF).m_bytes, {}));
    // The array's name matches, but no bytes follow the count. The result is 0 as for a wrong
    // name, yet here the reader becomes invalid.
    EXPECT_EQ(reader->ReadArrayBegin(String("Blocks")), 0);
    EXPECT_FALSE(reader->m_valid);
}

TEST_F(ObjectFile, WriterOnAFileThatDidNotOpenWritesNothing)
{
    CVirtualFileStorage empty; // an empty in-memory file is not valid
    {
        // The inner scope destroys the writer before the storage is counted, so anything written
        // on closing would show as well. Not even the sixteen bytes of an otherwise empty file may
        // appear.
        CObjectSerializerBinaryFile writer(
            Ptr<CFileWriterContainer>(new CFileWriterContainer(new CFileVirtual(empty))));
        EXPECT_FALSE(writer.m_valid);
        CProbe().Serialize(writer);
    }
    EXPECT_EQ(empty.Count(), 0u);
}

} // namespace
