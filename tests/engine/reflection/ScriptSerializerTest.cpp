// The script serializer: the table form of an object, round trips, the
// conversion of fields of other kinds, nested arrays and tables, and tables
// from scripts that lack fields or hold the wrong kind of value.
#include "engine/reflection/ObjectSerializerScript.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/engine/reflection/ProbeObject.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace
{

// A script machine with the script class Vector and a registry holding CProbe.
class ScriptForm : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        GClassManager.Init();
        CProbe::Register();
        ASSERT_TRUE(RunScript("class Vector { X = 0.0; Y = 0.0; Z = 0.0 }")) << LastError();
    }

    void TearDown() override
    {
        CProbe::s_override = nullptr;
        GClassManager.Shutdown();
        CProbe::s_classDescCProbe = nullptr;
        ScriptHostTest::TearDown();
    }

    // The root-table slot t after running "t <- <expr>".
    CScriptObject ScriptValue(const std::string& expr)
    {
        EXPECT_TRUE(RunScript("t <- " + expr)) << LastError();
        return Root("t");
    }

    // Reads table (class name first) into a copy of start.
    CProbe ReadInto(CScriptObject table, const CProbe& start = CProbe())
    {
        CProbe probe = start;
        CObjectSerializerScript reader(table);
        reader.ReadClassName();
        probe.Deserialize(reader);
        return probe;
    }

    int LogCount(const std::string& text, eLogSystemPriority priority = LOG_ERROR) const
    {
        int count = 0;
        for (const CLogRecorder::SLine& line : m_log.m_lines)
            count += line.text == text && line.priority == priority && line.channel.empty() ? 1 : 0;
        return count;
    }
};

// A probe whose members all differ from a fresh one.
CProbe ChangedProbe()
{
    CProbe probe;
    probe.m_bool = true;
    probe.m_int8 = -7;
    probe.m_uint8 = 200;
    probe.m_int16 = -300;
    probe.m_uint16 = 60000;
    probe.m_int = -42;
    probe.m_uint = 0xFFFFFFF0u;
    probe.m_int64 = 1LL << 40;
    probe.m_uint64 = 5;
    probe.m_float = 0.1f;
    probe.m_double = 2.5;
    probe.m_vec2 = Vec2(3.0f, 4.0f);
    probe.m_vec3 = Vec3(-1.0f, 2.5f, 8.0f);
    probe.m_vec4 = Vec4(1.0f, 2.0f, 3.0f, 4.0f);
    probe.m_quaternion = Quaternion(0.0f, 1.0f, 0.0f, 0.0f);
    probe.m_string = String("flare_glow.dds");
    probe.m_scaling = EFoliageScaling::ScaleXY;
    return probe;
}

// The members with a script form, compared.
void ExpectScriptTypedEqual(const CProbe& read, const CProbe& expected, const std::string& context = "")
{
    EXPECT_EQ(read.m_bool, expected.m_bool) << context;
    EXPECT_EQ(read.m_int, expected.m_int) << context;
    EXPECT_EQ(read.m_uint, expected.m_uint) << context;
    EXPECT_EQ(read.m_float, expected.m_float) << context;
    EXPECT_EQ(read.m_string, expected.m_string) << context;
    EXPECT_EQ(read.m_vec2, expected.m_vec2) << context;
    EXPECT_EQ(read.m_vec3, expected.m_vec3) << context;
}

// The members without a script form, compared with a fresh probe's.
void ExpectOtherTypesFresh(const CProbe& probe)
{
    const CProbe fresh;
    EXPECT_EQ(probe.m_int8, fresh.m_int8);
    EXPECT_EQ(probe.m_uint8, fresh.m_uint8);
    EXPECT_EQ(probe.m_int16, fresh.m_int16);
    EXPECT_EQ(probe.m_uint16, fresh.m_uint16);
    EXPECT_EQ(probe.m_int64, fresh.m_int64);
    EXPECT_EQ(probe.m_uint64, fresh.m_uint64);
    EXPECT_EQ(probe.m_double, fresh.m_double);
    EXPECT_EQ(probe.m_vec4, fresh.m_vec4);
    EXPECT_EQ(probe.m_quaternion.w, fresh.m_quaternion.w);
    EXPECT_EQ(probe.m_quaternion.x, fresh.m_quaternion.x);
    EXPECT_EQ(probe.m_scaling, fresh.m_scaling);
}

TEST_F(ScriptForm, ObjectBecomesTableOfClassNameAndScriptTypedFields)
{
    CProbe probe = ChangedProbe();
    CScriptObject table = CScriptObject::CreateTable();
    {
        CObjectSerializerScript writer(table);
        probe.Serialize(writer);
    }
    EXPECT_STREQ(table.GetString("className"), "CProbe");
    EXPECT_EQ(table.GetSubElement("bool").GetType(), CScriptObject::TYPE_BOOL);
    EXPECT_TRUE(table.GetBool("bool"));
    EXPECT_EQ(table.GetSubElement("int").GetType(), CScriptObject::TYPE_INTEGER);
    EXPECT_EQ(table.GetInt("int"), -42);
    EXPECT_EQ(table.GetSubElement("uint").GetType(), CScriptObject::TYPE_INTEGER);
    EXPECT_EQ(static_cast<unsigned>(table.GetInt("uint")), 0xFFFFFFF0u);
    EXPECT_EQ(table.GetSubElement("float").GetType(), CScriptObject::TYPE_FLOAT);
    EXPECT_EQ(table.GetFloat("float"), 0.1f);
    EXPECT_STREQ(table.GetString("string"), "flare_glow.dds");
    for (const char* name : {"vec2", "vec3"})
    {
        const CScriptObject vector = table.GetSubElement(name);
        EXPECT_EQ(vector.GetType(), CScriptObject::TYPE_INSTANCE) << name;
        EXPECT_EQ(std::string(vector.GetInstanceClass().c_str()), "Vector") << name;
    }
    EXPECT_EQ(table.GetSubElement("vec2").GetVector(), Vec3(3.0f, 4.0f, 0.0f));
    EXPECT_EQ(table.GetSubElement("vec3").GetVector(), Vec3(-1.0f, 2.5f, 8.0f));
    for (const char* name : {"int8", "uint8", "int16", "uint16", "int64", "uint64", "double", "vec4", "quaternion",
                             "scaling", "pointer", "array"})
        EXPECT_FALSE(table.RawExist(name)) << name;
    EXPECT_EQ(table.GetSize(), 8); // className and the seven script-typed fields
}

TEST_F(ScriptForm, ScriptTypedMembersRoundTripAndOthersAreNotRead)
{
    CProbe written = ChangedProbe();
    CScriptObject table = CScriptObject::CreateTable();
    {
        CObjectSerializerScript writer(table);
        written.Serialize(writer);
    }
    // Fields under the names of the other members are not read either.
    CScriptObject(table).Set("int8", 9);
    CScriptObject(table).Set("double", 7.0f);
    CScriptObject(table).Set("scaling", "ScaleXY");
    CScriptObject(table).SetValue("vec4", CScriptObject(Vec3(9.0f, 9.0f, 9.0f)));

    const CProbe read = ReadInto(table);
    ExpectScriptTypedEqual(read, written);
    ExpectOtherTypesFresh(read);
    EXPECT_TRUE(m_log.m_lines.empty());
}

// A field of another kind than its property is converted, never refused; a
// null field is absent.
TEST_F(ScriptForm, FieldsOfOtherKindsAreConverted)
{
    struct SCase
    {
        const char* field;
        const char* value; // script expression
        std::function<bool(const CProbe&)> holds;
    };
    const std::vector<SCase> cases = {
        {"int", "2.7", [](const CProbe& p) { return p.m_int == 2; }},
        {"int", "-2.7", [](const CProbe& p) { return p.m_int == -2; }},
        {"int", "1e30", [](const CProbe& p) { return p.m_int == INT32_MIN; }}, // out of range: the VM's fixed answer
        {"int", "true", [](const CProbe& p) { return p.m_int == 0; }},
        {"int", "null", [](const CProbe& p) { return p.m_int == CProbe().m_int; }},
        {"uint", "-1", [](const CProbe& p) { return p.m_uint == 0xFFFFFFFFu; }},
        {"uint", "7.9", [](const CProbe& p) { return p.m_uint == 7u; }},
        {"uint", "{}", [](const CProbe& p) { return p.m_uint == 0u; }},
        {"float", "3", [](const CProbe& p) { return p.m_float == 3.0f; }},
        {"float", "\"3.5\"", [](const CProbe& p) { return p.m_float == 0.0f; }},
        {"string", "42", [](const CProbe& p) { return p.m_string == String("42"); }},
        {"string", "true", [](const CProbe& p) { return p.m_string == String("true"); }},
        {"string", "\"\"", [](const CProbe& p) { return p.m_string == String(""); }},
        {"vec2", "{ X = 1, Y = 2.5, Z = 9 }", [](const CProbe& p) { return p.m_vec2 == Vec2(1.0f, 2.5f); }},
        {"vec2", "5", [](const CProbe& p) { return p.m_vec2 == Vec2(0.0f, 0.0f); }},
        {"vec3", "{ Y = 2 }", [](const CProbe& p) { return p.m_vec3 == Vec3(0.0f, 2.0f, 0.0f); }},
        {"vec3", "\"X\"", [](const CProbe& p) { return p.m_vec3 == Vec3(0.0f, 0.0f, 0.0f); }},
        {"vec3", "[1, 2, 3]", [](const CProbe& p) { return p.m_vec3 == Vec3(0.0f, 0.0f, 0.0f); }},
    };
    CProbe start;
    start.m_float = 9.0f;
    for (const SCase& c : cases)
    {
        const CProbe read = ReadInto(ScriptValue(std::string("{ ") + c.field + " = " + c.value + " }"), start);
        EXPECT_TRUE(c.holds(read)) << c.field << " = " << c.value;
    }
    EXPECT_EQ(LogCount("CObjectSerializerScript::ReadClassName className not defined\n"),
              static_cast<int>(cases.size()));
}

// Only false, the integer 0 and the float 0.0 read as false, whatever the
// member held before.
TEST_F(ScriptForm, BoolFieldsAreTrueUnlessFalseOrZero)
{
    const std::vector<std::pair<const char*, bool>> cases = {
        {"false", false}, {"0", false},   {"0.0", false},      {"true", true}, {"-1", true},
        {"0.5", true},    {"\"\"", true}, {"\"false\"", true}, {"[]", true},   {"{}", true},
    };
    for (const auto& [value, expected] : cases)
    {
        for (const bool before : {false, true})
        {
            CProbe start;
            start.m_bool = before;
            const CProbe read = ReadInto(ScriptValue(std::string("{ bool = ") + value + " }"), start);
            EXPECT_EQ(read.m_bool, expected) << value << " over " << before;
        }
    }
}

// Tables from scripts that are empty, or not tables at all, change nothing.
TEST_F(ScriptForm, MissingFieldsAndNonTablesLeaveMembersAlone)
{
    const CProbe start = ChangedProbe();
    for (const char* expr : {"{}", "{ className = 5 }", "[1, 2]", "12", "\"text\"", "null", "Vector()"})
    {
        m_log.m_lines.clear();
        const CProbe read = ReadInto(ScriptValue(expr), start);
        EXPECT_EQ(LogCount("CObjectSerializerScript::ReadClassName className not defined\n"), 1) << expr;
        ExpectScriptTypedEqual(read, start, expr);
    }
}

// Names that the VM's built-in delegates answer ("len", "tostring",
// "weakref") with a native function are not fields: the member stays as it
// was. A delegate that the scripts set is read through.
TEST_F(ScriptForm, BuiltInDelegateMembersAreNotFields)
{
    TDynArray<CProperty> properties;
    AddProperty(properties, "String", "len", &CProbe::m_string);
    AddProperty(properties, "Int", "tostring", &CProbe::m_int);
    AddProperty(properties, "Float", "weakref", &CProbe::m_float);
    AddProperty(properties, "UInt", "uint", &CProbe::m_uint);
    CProbe::s_override = &properties;
    CProbe start;
    start.m_string = String("keep");
    start.m_int = 77;
    start.m_float = 2.5f;
    for (const char* expr : {"{}", "Vector()", "[]", "\"text\""})
    {
        CProbe read = ReadInto(ScriptValue(expr), start);
        EXPECT_EQ(read.m_string, String("keep")) << expr;
        EXPECT_EQ(read.m_int, 77) << expr;
        EXPECT_EQ(read.m_float, 2.5f) << expr;
    }

    CScriptObject table = ScriptValue("{ className = \"CProbe\" }");
    ASSERT_TRUE(table.SetDelegate(ScriptValue("{ uint = 6, len = \"own\" }")));
    const CProbe read = ReadInto(table, start);
    EXPECT_EQ(read.m_uint, 6u);
    EXPECT_EQ(read.m_string, String("own"));
    EXPECT_EQ(read.m_int, 77);
}

// An owner with children, as a node graph stores itself: its object, then
// "Blocks" with one table per item.
void WriteGraph(IObjectSerializer& serializer, CProbe& owner, std::vector<CProbe>& items)
{
    owner.Serialize(serializer);
    serializer.WriteArrayBegin(String("Blocks"), static_cast<int>(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
    {
        serializer.WriteTableBegin(static_cast<int>(i));
        items[i].Serialize(serializer);
        serializer.WriteTableEnd();
    }
    serializer.WriteArrayEnd();
}

std::vector<CProbe> ReadGraph(IObjectSerializer& serializer, CProbe& owner)
{
    owner.Deserialize(serializer);
    std::vector<CProbe> items(static_cast<size_t>(serializer.ReadArrayBegin(String("Blocks"))));
    for (size_t i = 0; i < items.size(); ++i)
    {
        serializer.ReadTableBegin(static_cast<int>(i));
        if (std::string(serializer.ReadClassName().c_str()) == "CProbe")
            items[i].Deserialize(serializer);
        serializer.ReadTableEnd();
    }
    serializer.ReadArrayEnd();
    return items;
}

TEST_F(ScriptForm, NestedArraysAndTablesRoundTrip)
{
    CProbe owner = ChangedProbe();
    std::vector<CProbe> items(2);
    items[0].m_int = 10;
    items[1].m_string = String("second");
    CScriptObject table = CScriptObject::CreateTable();
    {
        CObjectSerializerScript writer(table);
        WriteGraph(writer, owner, items);
        writer.WriteTableBegin(String("extra")); // a named table is a field of its parent
        writer.WriteClassName(String("Extra"));
        writer.WriteTableEnd();
        writer.WriteClassName(String("Owner")); // back at the root
    }
    EXPECT_STREQ(table.GetString("className"), "Owner");
    EXPECT_STREQ(table.GetSubElement("extra").GetString("className"), "Extra");
    const CScriptObject blocks = table.GetSubElement("Blocks");
    ASSERT_TRUE(blocks.IsArray());
    ASSERT_EQ(blocks.GetSize(), 2);
    EXPECT_EQ(blocks.GetSubElement(0).GetInt("int"), 10);
    EXPECT_STREQ(blocks.GetSubElement(1).GetString("string"), "second");

    CProbe readOwner;
    CObjectSerializerScript reader(table);
    const std::vector<CProbe> read = ReadGraph(reader, readOwner);
    EXPECT_EQ(readOwner.m_vec3, owner.m_vec3);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].m_int, 10);
    EXPECT_EQ(read[1].m_string, String("second"));
    EXPECT_STREQ(reader.ReadClassName().c_str(), "Owner"); // the stack is back at the root
    EXPECT_TRUE(m_log.m_lines.empty());
}

TEST_F(ScriptForm, IndexedTableInATableIsKeyedByItsText)
{
    CScriptObject table = CScriptObject::CreateTable();
    CObjectSerializerScript serializer(table);
    serializer.WriteTableBegin(0);
    serializer.WriteClassName(String("Item"));
    serializer.WriteTableEnd();
    EXPECT_STREQ(table.GetSubElement("0").GetString("className"), "Item");
    EXPECT_TRUE(table.IsNull(0));

    serializer.ReadTableBegin(0);
    EXPECT_EQ(LogCount("ReadTableBegin '0' not a table\n"), 1);
    EXPECT_TRUE(serializer.ReadClassName().IsEmpty());
    serializer.ReadTableEnd();

    serializer.ReadTableBegin(String("0"));
    EXPECT_STREQ(serializer.ReadClassName().c_str(), "Item");
    serializer.ReadTableEnd();
    serializer.ReadTableBegin(String("missing"));
    EXPECT_EQ(LogCount("ReadTableBegin 'missing' not a table\n"), 1);
    serializer.ReadTableEnd();
}

// Graphs from scripts whose "Blocks" is missing, of the wrong kind, or holds
// elements that are not tables: logged, read as empty, never a crash.
TEST_F(ScriptForm, MalformedChildrenAreLoggedAndReadAsEmpty)
{
    struct SCase
    {
        const char* blocks; // script expression, or null for no field
        size_t items;
        int arrayLogs;
        int tableLogs;
    };
    const std::vector<SCase> cases = {
        {nullptr, 0, 1, 0},
        {"5", 0, 1, 0},
        {"{ a = 1 }", 0, 1, 0},
        {"\"Blocks\"", 0, 1, 0},
        {"[]", 0, 0, 0},
        {"[1, null, \"x\", [], { className = \"CProbe\", int = 4 }]", 5, 0, 4},
        {"[{ int = 4 }]", 1, 0, 0},
    };
    for (const SCase& c : cases)
    {
        m_log.m_lines.clear();
        const std::string expr = std::string("{ className = \"CProbe\", float = 1.5") +
                                 (c.blocks ? std::string(", Blocks = ") + c.blocks : "") + " }";
        CScriptObject table = ScriptValue(expr);
        CProbe owner;
        CObjectSerializerScript reader(table);
        const std::vector<CProbe> items = ReadGraph(reader, owner);
        EXPECT_EQ(owner.m_float, 1.5f) << expr;
        EXPECT_EQ(items.size(), c.items) << expr;
        EXPECT_EQ(LogCount("ReadArrayBegin 'Blocks' not an array\n"), c.arrayLogs) << expr;
        int tableLogs = 0;
        for (size_t i = 0; i < items.size(); ++i)
            tableLogs += LogCount("ReadTableBegin '" + std::to_string(i) + "' not a table\n");
        EXPECT_EQ(tableLogs, c.tableLogs) << expr;
        for (const CProbe& item : items)
            EXPECT_TRUE(item.m_int == 4 || item.m_int == CProbe().m_int) << expr;
        EXPECT_STREQ(reader.ReadClassName().c_str(), "CProbe") << expr; // back at the root
    }
}

TEST_F(ScriptForm, EndsWithoutBeginsKeepTheRoot)
{
    CScriptObject table = CScriptObject::CreateTable();
    CObjectSerializerScript serializer(table);
    serializer.ReadTableEnd();
    serializer.ReadArrayEnd();
    serializer.WriteTableEnd();
    serializer.WriteArrayEnd();
    serializer.WriteClassName(String("Root"));
    EXPECT_STREQ(table.GetString("className"), "Root");
}

TEST_F(ScriptForm, VectorsAreNullWithoutTheVectorClass)
{
    CScriptObject(GetScriptHostRootTable()).DeleteField("Vector");
    CProbe probe = ChangedProbe();
    CScriptObject table = CScriptObject::CreateTable();
    {
        CObjectSerializerScript writer(table);
        probe.Serialize(writer);
    }
    EXPECT_TRUE(table.IsNull("vec2"));
    EXPECT_TRUE(table.IsNull("vec3"));
    EXPECT_EQ(table.GetFloat("float"), 0.1f);
    EXPECT_TRUE(m_log.m_lines.empty());
}

TEST_F(ScriptForm, PlainIntegersAndBytesAreNotStored)
{
    CScriptObject table = CScriptObject::CreateTable();
    CObjectSerializerScript serializer(table);
    const char bytes[4] = {1, 2, 3, 4};
    serializer.WriteUInt32(7);
    serializer.WriteInt32(-7);
    serializer.WriteBinaryData(bytes, sizeof(bytes));
    EXPECT_EQ(table.GetSize(), 0);

    unsigned int marker = 0xABCDu;
    int value = -5;
    char read[4] = {9, 9, 9, 9};
    serializer.ReadUInt32(marker);
    serializer.ReadInt32(value);
    serializer.ReadBinaryData(read, sizeof(read));
    EXPECT_EQ(marker, 0xABCDu);
    EXPECT_EQ(value, -5);
    EXPECT_EQ(std::string(read, 4), std::string(4, '\x09'));
}

} // namespace
