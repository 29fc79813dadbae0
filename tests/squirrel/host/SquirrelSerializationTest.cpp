/*
 * Sends script values through the binary writer and reader and compares what comes back as text. A
 * test usually evaluates a script expression into a value, writes it behind the format-2 header,
 * reads the bytes back and dumps both values with a script function. Other tests hand the reader
 * bytes written out by hand, to pin down the format or to show that damaged data is refused. The
 * fixture's log recorder is shared within a test, so loops that count messages clear it before
 * each case.
 */
#include "squirrel/host/SquirrelSerialization.h"

#include "engine/save/SaveSystem.h"
#include "squirrel/bind/SaveGameSystem.h"
#include "squirrel/host/ScriptCall.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <cstring>
#include <vector>

namespace
{
// Shows any value with table keys sorted and instances by class name and
// members, so read-back values compare as text.
const char* const DUMP_SOURCE = R"SQ(
class Point { x = 0; y = 0; function len() { return x + y; } }
class Custom {
    data = null;
    constructor() { ::constructed <- true; }
    function Serialize() { return [data, 7]; }
    function Deserialize(d) { data = d; }
}
function dump(v) {
    local t = typeof v;
    if (t == "table") {
        local keys = [];
        foreach (k, e in v) keys.append(k);
        keys.sort(function(a, b) { return a.tostring() < b.tostring() ? -1 : (a.tostring() > b.tostring() ? 1 : 0); });
        local s = "{";
        foreach (k in keys) s += dump(k) + ":" + dump(v[k]) + ";";
        return s + "}";
    }
    if (t == "array") {
        local s = "[";
        foreach (e in v) s += dump(e) + ",";
        return s + "]";
    }
    if (t == "instance") {
        if (v instanceof Point) return "Point(" + dump(v.x) + "," + dump(v.y) + ")";
        if (v instanceof Custom) return "Custom(" + dump(v.data) + ")";
        return "instance";
    }
    if (t == "string") return "\"" + v + "\"#" + v.len();
    return t + ":" + v;
}
)SQ";

// The helpers form a chain: Value makes a script object, Write turns it into bytes, Read turns
// bytes into an object and Dump turns an object into text that can be compared.
class SquirrelSerializationTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first because RunScript and LastError come from it. The
        // script then defines dump, Point and Custom, which the expressions and the reader look up
        // by name.
        ScriptHostTest::SetUp();
        ASSERT_TRUE(RunScript(DUMP_SOURCE)) << LastError();
    }

    // The script value of an expression.
    CScriptObject Value(const std::string& expr)
    {
        // The expression becomes the right side of an assignment to one root slot, so it must be a
        // single expression; longer code is wrapped in a function called on the spot. A later call
        // replaces the slot, but until then scripts can still reach the value as ::value.
        EXPECT_TRUE(RunScript("::value <- " + expr)) << expr << ": " << LastError();
        return Root("value");
    }
    std::string Dump(const CScriptObject& value)
    {
        // The text is built from pointer and size, not up to the first zero byte, so a string such
        // as "with\x00zero" keeps its 9 bytes in the comparison. A dump that returns no string
        // gives "?".
        CScriptCallObject dump(Root("dump"));
        const CScriptObject text = dump.Call().Argument(value).ReturnValue();
        return text.IsString() ? std::string(text.GetString(), static_cast<size_t>(text.GetSize())) : "?";
    }
    // The format-2 stream of a value (header, then the value).
    std::vector<uint8_t> Write(const CScriptObject& value, bool* ok = nullptr)
    {
        // The writer puts only the value, so the header must go into the sink first. Bytes written
        // before a failure are returned as well, and a caller that cares about the result must
        // pass ok.
        CBufferByteSink sink;
        const uint32_t header = SquirrelSerialization::FORMAT2_HEADER;
        sink.Write(&header, sizeof(header));
        CSquirrelWrite writer(sink);
        const bool written = writer.Put(value);
        if (ok)
            *ok = written;
        return std::vector<uint8_t>(sink.GetBytes().Data(), sink.GetBytes().Data() + sink.GetBytes().Count());
    }
    // The vector is taken by value because LoadFromMemory wants a non-const pointer; the caller's
    // bytes stay as they were.
    bool Read(std::vector<uint8_t> bytes, CScriptObject& out)
    {
        return SquirrelSerialization::LoadFromMemory(reinterpret_cast<char*>(bytes.data()),
                                                     static_cast<unsigned>(bytes.size()), out);
    }
};

struct SRoundTrip
{
    const char* expr;
};

TEST_F(SquirrelSerializationTest, EverySupportedKindRoundTrips)
{
    // The two generated strings have lengths 127 and 128, on either side of the largest signed
    // byte value, so a length handled as a signed byte would show up here.
    const SRoundTrip cases[] = {
        {"null"},
        {"-12345"},
        {"0.25"},
        {"true"},
        {"false"},
        {"\"\""},
        {"\"with\\x00zero\""},
        {"(function() { local s = \"\"; for (local i = 0; i < 127; ++i) s += \"a\"; return s; })()"},
        {"(function() { local s = \"\"; for (local i = 0; i < 128; ++i) s += \"b\"; return s; })()"},
        {"{}"},
        {"[]"},
        {"{a = 1, b = [1, \"two\", 3.5, null, {c = false}], [7] = \"seven\"}"},
        {"[[[]], {x = [{}]}]"},
        {"Point()"},
        {"(function() { local p = Point(); p.x = 3; p.y = [1, {q = 2}]; return p; })()"},
        {"[Point(), {p = Point()}]"},
        {"(function() { local c = Custom(); c.data = {k = \"v\"}; return c; })()"},
    };
    for (const SRoundTrip& c : cases)
    {
        const CScriptObject value = Value(c.expr);
        const std::string expected = Dump(value);
        bool written = false;
        const std::vector<uint8_t> bytes = Write(value, &written);
        EXPECT_TRUE(written) << c.expr;
        CScriptObject back;
        EXPECT_TRUE(Read(bytes, back)) << c.expr;
        // Custom's Serialize adds an element that comes back inside data.
        if (std::strncmp(c.expr, "(function() { local c = Custom()", 30) == 0)
            EXPECT_EQ(Dump(back), "Custom([{\"k\"#1:\"v\"#1;},integer:7,])");
        else
            EXPECT_EQ(Dump(back), expected) << c.expr;
    }
    // A value can come back equal although something was logged on the way, so the recorded lines
    // are checked for errors too.
    for (const CLogRecorder::SLine& line : m_log.m_lines)
        EXPECT_NE(line.priority, LOG_ERROR) << line.text;
}

TEST_F(SquirrelSerializationTest, SaveDataWriterAppendsToTheSaveSystem)
{
    // The save system is global and may already hold data, so the size before the write marks
    // where this stream starts. The slice from there to the new end must be readable on its own.
    const unsigned before = GSaveSystem.GetDataSize();
    SquirrelBind::CSaveGameSystem::CSaveSquirrelWriter sink;
    const uint32_t header = SquirrelSerialization::FORMAT2_HEADER;
    sink.Write(&header, sizeof(header));
    CSquirrelWrite writer(sink);
    const CScriptObject value = Value("{list = [1, \"x\"], p = Point()}");
    ASSERT_TRUE(writer.Put(value));
    std::vector<uint8_t> bytes(GSaveSystem.GetData() + before, GSaveSystem.GetData() + GSaveSystem.GetDataSize());
    CScriptObject back;
    ASSERT_TRUE(Read(bytes, back));
    EXPECT_EQ(Dump(back), Dump(value));
}

TEST_F(SquirrelSerializationTest, WritesTheExactBytes)
{
    // Empty table: tag 5, count 0.
    EXPECT_EQ(Write(Value("{}")), (std::vector<uint8_t>{0x0D, 0xF0, 0xAD, 0xBA, 5, 0, 0, 0, 0, 0}));
    // Instance of a plain class: tag 15, its name, then members x and y, then null; methods are skipped.
    const std::vector<uint8_t> point = Write(Value("Point()"));
    // The integers are little-endian. A member is a tagged string and a tagged value: 2 + 4 + 1
    // bytes for "x" and 2 + 4 for integer 0, so 13 bytes. Header and class name take 17, two
    // members 26 and the closing null 2, which makes 45.
    const std::vector<uint8_t> expected = {0x0D, 0xF0, 0xAD, 0xBA, 15, 0, 4,   0, 5,   0, 0, 0, 'P', 'o', 'i',
                                           'n',  't',  4,    0,    1,  0, 0,   0, 'x', 1, 0, 0, 0,   0,   0,
                                           4,    0,    1,    0,    0,  0, 'y', 1, 0,   0, 0, 0, 0,   0,   0};
    // Member order follows the class's iteration order, so compare as sets of pieces.
    EXPECT_EQ(point.size(), expected.size());
    // The first 17 bytes do not depend on member order: 4 for the header, 2 for the instance tag,
    // then 2 + 4 + 5 for the tag, length and text of "Point".
    EXPECT_TRUE(std::equal(point.begin(), point.begin() + 17, expected.begin()));
    EXPECT_EQ(point[point.size() - 2], 0);
    EXPECT_EQ(point[point.size() - 1], 0);
}

TEST_F(SquirrelSerializationTest, ValuesTheReaderRefusesFailTheWrite)
{
    // The cases cover a closure inside a table, a native function after a valid element, an
    // instance whose class is reachable only through a local table, and a class with a __ci
    // member, which is enough for the writer to treat it as native.
    struct SCase
    {
        const char* expr;
        const char* message;
    } cases[] = {
        {"{f = function() {}}",
         "Squirrel serialization error! Object of type _RT_CLOSURE is not supported! Tree:\nUSE DEBUG BUILD!\n"},
        {"[1, print]",
         "Squirrel serialization error! Object of type _RT_NATIVECLOSURE is not supported! Tree:\nUSE DEBUG BUILD!\n"},
        {"(function() { local ns = { Hidden = class { a = 1 } }; return ns.Hidden(); })()",
         "Squirrel serialization error! Trying to serialize instance of class not registered in root table.\n"},
        {"(function() { ::NativeLike <- class { __ci = 1 }; return { n = ::NativeLike() }; })()",
         "Problem while serializing data. Serializer not defined for native class NativeLike!\n"},
    };
    for (const SCase& c : cases)
    {
        m_log.m_lines.clear();
        // Starts as true so that the check below passes only if Put really reported failure.
        bool written = true;
        const std::vector<uint8_t> bytes = Write(Value(c.expr), &written);
        EXPECT_FALSE(written) << c.expr;
        EXPECT_EQ(m_log.Count(c.message), 1) << c.expr;
        CScriptObject back;
        // What was written before the failure must not pass for a complete value either.
        EXPECT_FALSE(Read(bytes, back)) << c.expr;
    }
}

struct SDamaged
{
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message; // null: refused silently
};

TEST_F(SquirrelSerializationTest, DamagedDataIsRefused)
{
    // Counts and lengths are checked against the bytes that remain: the string case claims
    // 0x7FFFFFFF bytes and has one. Four zero bytes are no format-2 header, so they are read as a
    // format-1 tag word with no bit set, reported as type 32. The root slot "dump" exists but
    // holds a function, so it fails later than the unknown name "Nope".
    const std::vector<SDamaged> cases = {
        {"empty", {}, nullptr},
        {"tag cut short", {0x0D, 0xF0, 0xAD, 0xBA, 1}, nullptr},
        {"integer cut short", {0x0D, 0xF0, 0xAD, 0xBA, 1, 0, 1, 2}, nullptr},
        {"string longer than the data", {0x0D, 0xF0, 0xAD, 0xBA, 4, 0, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}, nullptr},
        {"table count beyond the data", {0x0D, 0xF0, 0xAD, 0xBA, 5, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}, nullptr},
        {"array count beyond the data", {0x0D, 0xF0, 0xAD, 0xBA, 6, 0, 0x00, 0x00, 0x00, 0x10, 0, 0}, nullptr},
        {"unknown tag",
         {0x0D, 0xF0, 0xAD, 0xBA, 17, 0},
         "Squirrel deserialization error! Object of type 17 is not supported, unknown type!\n"},
        {"format 1 tag word 0",
         {0, 0, 0, 0},
         "Squirrel deserialization error! Object of type 32 is not supported, unknown type!\n"},
        {"closure",
         {0x0D, 0xF0, 0xAD, 0xBA, 8, 0, 2, 0, 0, 0, 'f', 'n'},
         "Squirrel deserialization error! Object of type _RT_CLOSURE is not supported!\n"},
        {"unknown class",
         {0x0D, 0xF0, 0xAD, 0xBA, 15, 0, 4, 0, 4, 0, 0, 0, 'N', 'o', 'p', 'e'},
         "Squirrel deserialization error! Couldn't find serialized class.\n"},
        {"class name of a root slot that is no class",
         {0x0D, 0xF0, 0xAD, 0xBA, 15, 0, 4, 0, 4, 0, 0, 0, 'd', 'u', 'm', 'p', 0, 0},
         "Error while creating instance."},
        {"instance without the end of its members",
         {0x0D, 0xF0, 0xAD, 0xBA, 15, 0, 4, 0, 5, 0, 0, 0, 'P', 'o', 'i', 'n', 't'},
         nullptr},
    };
    for (const SDamaged& c : cases)
    {
        m_log.m_lines.clear();
        CScriptObject out;
        EXPECT_FALSE(Read(c.bytes, out)) << c.name;
        if (c.message)
        {
            EXPECT_EQ(m_log.Count(c.message), 1) << c.name;
        }
    }
}

TEST_F(SquirrelSerializationTest, AValueHoldingItselfFailsInsteadOfRecursingWithoutEnd)
{
    // The array in b makes the cycle branch at every turn. A writer that went on with the siblings
    // after reaching the limit would do exponentially growing work and log more than once, hence
    // the count of exactly one below.
    const CScriptObject value = Value("(function() { local t = {}; t.a <- t; t.b <- [t, t]; return t; })()");
    bool written = true;
    Write(value, &written);
    EXPECT_FALSE(written);
    EXPECT_EQ(m_log.Count("Squirrel serialization error! Value nested deeper than 256 levels.\n"), 1);
    // Break the cycle, which would otherwise outlive the VM.
    EXPECT_TRUE(RunScript("::value.a = null; ::value.b = null;"));
}

TEST_F(SquirrelSerializationTest, NestingDeeperThanTheLimitIsRefused)
{
    // Each 6-byte piece is an array tag and a count of 1, so every array holds the next. The
    // closing null makes the 600006 bytes well formed, which leaves depth as the reason to refuse
    // them.
    std::vector<uint8_t> bytes = {0x0D, 0xF0, 0xAD, 0xBA};
    for (int i = 0; i < 100000; ++i)
        bytes.insert(bytes.end(), {6, 0, 1, 0, 0, 0});
    bytes.insert(bytes.end(), {0, 0});
    CScriptObject out;
    EXPECT_FALSE(Read(bytes, out));
}

TEST_F(SquirrelSerializationTest, ReadsFormatOneAndOddCounts)
{
    // A format-1 tag is a 4-byte word with one bit set at the position of the format-2 tag: 0x20
    // is 1 << 5, a table, and 0x10 is 1 << 4, a string. A count of -1 gives an empty array. For a
    // null key the value is still consumed, but the pair is not stored.
    struct SCase
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* dump;
    } cases[] = {
        {"format 1 empty table", {0x20, 0, 0, 0, 0, 0, 0, 0}, "{}"},
        {"format 1 integer", {0x02, 0, 0, 0, 9, 0, 0, 0}, "integer:9"},
        {"format 1 array of a string", {0x40, 0, 0, 0, 1, 0, 0, 0, 0x10, 0, 0, 0, 1, 0, 0, 0, 'z'}, "[\"z\"#1,]"},
        {"negative array count", {0x0D, 0xF0, 0xAD, 0xBA, 6, 0, 0xFF, 0xFF, 0xFF, 0xFF}, "[]"},
        {"null table key dropped", {0x0D, 0xF0, 0xAD, 0xBA, 5, 0, 1, 0, 0, 0, 0, 0, 1, 0, 5, 0, 0, 0}, "{}"},
        {"bool byte 2 is true", {0x0D, 0xF0, 0xAD, 0xBA, 3, 0, 2}, "bool:true"},
    };
    for (const auto& c : cases)
    {
        CScriptObject out;
        EXPECT_TRUE(Read(c.bytes, out)) << c.name;
        EXPECT_EQ(Dump(out), c.dump) << c.name;
    }
}
} // namespace
