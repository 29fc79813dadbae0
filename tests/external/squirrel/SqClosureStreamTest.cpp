/*
 * Saves function prototypes to a byte stream, loads them back and checks that the copy equals the
 * original and runs to the same result. Most prototypes are put together by hand from SProtoParts,
 * which also allows code that the loader must refuse; the last tests use compiled text and seed
 * files. Save turns parts into bytes, and LoadError turns bytes into an error text or a closure.
 * The corruption tests start from a stream that loads, make one change and expect a certain error,
 * so a refusal can be traced to that change.
 */
#include "tests/external/squirrel/ClosureStream.h"
#include "tests/external/squirrel/ScriptAssembler.h"
#include "tests/external/squirrel/ScriptCompile.h"

#include "external/squirrel/squirrel/sqstate.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace
{
using ScriptClosureStream = ScriptRunTest;
using O = SQOpcode;

SQObjectPtr Int(SQInteger i) { return SQObjectPtr(i); }

// main(): inner() + 7, where inner(d = 7) returns d * 2.
SProtoParts InnerParts()
{
    SProtoParts inner;
    inner.name = "inner";
    // Register 0 is this and register 1 is d, so the one declared argument makes two parameters.
    inner.params = 2;
    inner.stack = 3;
    // A default is given as a register of the enclosing function, read when the closure is made.
    // Register 1 of main holds 7 at that point, and so d becomes 7.
    inner.defaults = {1};
    inner.code = {Op(O::LOAD_INTEGER, 2, 2), Op(O::ARITHMETIC, 1, 2, 1, '*'), Op(O::RETURN_VALUE, 1, 1)};
    return inner;
}

SProtoParts MainParts(SQSharedState* ss, const SProtoParts& inner)
{
    SProtoParts s;
    s.name = "main";
    s.params = 1;
    s.stack = 5;
    // The code reads only the first literal. The others take a float, a string, an empty string
    // and a null through the stream.
    s.literals = {Int(7), SQObjectPtr(0.5f), SQObjectPtr(SQString::Create(ss, "text")),
                  SQObjectPtr(SQString::Create(ss, "")), SQObjectPtr()};
    s.functions = {BuildProto(ss, inner)};
    s.lines = {{1, 0}, {2, 3}};
    SQLocalVarInfo x;
    x._name = SQString::Create(ss, "x");
    x._pos = 1;
    x._start_op = 0;
    x._end_op = 5;
    s.locals = {x};
    // Register 1 gets 7, register 2 the closure, and register 3 a copy of this as the call's only
    // argument. With d left at its default the call puts 7 * 2 = 14 into register 2, and the sum
    // is 21.
    s.code = {Op(O::LOAD_LITERAL, 1, 0),        Op(O::MAKE_CLOSURE, 2, 0),       Op(O::COPY_REGISTER, 3, 0),
              Op(O::CALL_FUNCTION, 2, 2, 3, 1), Op(O::ARITHMETIC, 2, 1, 2, '+'), Op(O::RETURN_VALUE, 1, 2)};
    return s;
}

// The counts are asserted before the loops, which index both prototypes by the counts of a. A
// failed assertion leaves only the current call, so after a mismatch in a nested function the
// outer comparison still goes on.
void ExpectSameProto(const SQFunctionProto* a, const SQFunctionProto* b)
{
    ASSERT_EQ(a->_ninstructions, b->_ninstructions);
    ASSERT_EQ(a->_nliterals, b->_nliterals);
    ASSERT_EQ(a->_nparameters, b->_nparameters);
    ASSERT_EQ(a->_nfunctions, b->_nfunctions);
    ASSERT_EQ(a->_noutervalues, b->_noutervalues);
    ASSERT_EQ(a->_nlineinfos, b->_nlineinfos);
    ASSERT_EQ(a->_nlocalvarinfos, b->_nlocalvarinfos);
    ASSERT_EQ(a->_ndefaultparams, b->_ndefaultparams);
    EXPECT_EQ(a->_stacksize, b->_stacksize);
    EXPECT_EQ(a->_bgenerator, b->_bgenerator);
    EXPECT_EQ(a->_varparams, b->_varparams);
    // Compares the raw value, which for strings is the pointer. Equal strings match only because
    // both prototypes belong to one machine, which interns them.
    const auto same = [](const SQObject& x, const SQObject& y)
    { return sq_type(x) == sq_type(y) && _rawval(x) == _rawval(y); };
    EXPECT_TRUE(same(a->_name, b->_name));
    EXPECT_TRUE(same(a->_sourcename, b->_sourcename));
    for (SQInteger i = 0; i < a->_ninstructions; i++)
    {
        const SQInstruction x = a->Instruction(i), y = b->Instruction(i);
        EXPECT_EQ(std::memcmp(&x, &y, sizeof(SQInstruction)), 0) << "instruction " << i;
    }
    for (SQInteger i = 0; i < a->_nliterals; i++)
        EXPECT_TRUE(same(a->_literals[i], b->_literals[i])) << "literal " << i;
    for (SQInteger i = 0; i < a->_nparameters; i++)
        EXPECT_TRUE(same(a->_parameters[i], b->_parameters[i]));
    for (SQInteger i = 0; i < a->_noutervalues; i++)
    {
        EXPECT_EQ(a->_outervalues[i]._type, b->_outervalues[i]._type);
        EXPECT_TRUE(same(a->_outervalues[i]._name, b->_outervalues[i]._name));
        EXPECT_TRUE(same(a->_outervalues[i]._src, b->_outervalues[i]._src));
    }
    for (SQInteger i = 0; i < a->_nlineinfos; i++)
    {
        EXPECT_EQ(a->_lineinfos[i]._line, b->_lineinfos[i]._line);
        EXPECT_EQ(a->_lineinfos[i]._op, b->_lineinfos[i]._op);
    }
    for (SQInteger i = 0; i < a->_nlocalvarinfos; i++)
    {
        EXPECT_TRUE(same(a->_localvarinfos[i]._name, b->_localvarinfos[i]._name));
        EXPECT_EQ(a->_localvarinfos[i]._pos, b->_localvarinfos[i]._pos);
        EXPECT_EQ(a->_localvarinfos[i]._start_op, b->_localvarinfos[i]._start_op);
        EXPECT_EQ(a->_localvarinfos[i]._end_op, b->_localvarinfos[i]._end_op);
    }
    for (SQInteger i = 0; i < a->_ndefaultparams; i++)
        EXPECT_EQ(a->_defaultparams[i], b->_defaultparams[i]);
    // Nested functions are compared in full as well, down to the innermost.
    for (SQInteger i = 0; i < a->_nfunctions; i++)
        ExpectSameProto(_funcproto(a->_functions[i]), _funcproto(b->_functions[i]));
}

class ClosureStreamTest : public ScriptRunTest
{
protected:
    // The failure is reported with EXPECT, as ASSERT needs a function that returns nothing.
    // Callers then get whatever bytes were written up to that point.
    SMemoryStream Save(const SProtoParts& parts)
    {
        SMemoryStream stream;
        SQObjectPtr c = Closure(parts);
        EXPECT_TRUE(_closure(c)->Save(vm, &stream, SMemoryStream::Write)) << LastError();
        return stream;
    }
    // Loads the bytes; the error text, or "" on success.
    std::string LoadError(std::vector<uint8_t> bytes, SQObjectPtr* loaded = nullptr)
    {
        SMemoryStream stream;
        stream.bytes = std::move(bytes);
        SQObjectPtr c;
        // Cleared so that a failed load is judged by its own message and not by one left over from
        // an earlier call.
        vm->_lasterror.Null();
        if (!SQClosure::Load(vm, &stream, SMemoryStream::Read, c))
            return LastError();
        // Checked on success only: a refused stream may stop at any byte, but an accepted one must
        // leave nothing unread.
        EXPECT_EQ(stream.readPos, stream.bytes.size()) << "the whole stream is read";
        if (loaded)
            *loaded = c;
        return "";
    }
};

TEST_F(ClosureStreamTest, SavedClosureLoadsEqualAndRuns)
{
    const SProtoParts parts = MainParts(ss, InnerParts());
    SMemoryStream stream = Save(parts);
    SQObjectPtr loaded;
    ASSERT_EQ(LoadError(stream.bytes, &loaded), "");
    // Built a second time from the same parts, in the same machine, so that the loaded copy is
    // compared with something that never went through the stream.
    SQObjectPtr original = BuildProto(ss, parts);
    ExpectSameProto(_funcproto(original), _funcproto(_closure(loaded)->_function));
    EXPECT_EQ(_string(_funcproto(_closure(loaded)->_function)->_literals[2]), _string(Str("text")))
        << "strings are interned in the loading machine";
    EXPECT_EQ(sq_type(_closure(loaded)->_env), OT_NULL);
    EXPECT_EQ(_closure(loaded)->_outervalues.size(), 0u);

    SQObjectPtr result;
    ASSERT_TRUE(Run(loaded, {}, result)) << LastError();
    EXPECT_EQ(_integer(result), 21);
}

TEST_F(ClosureStreamTest, EmptyBlocksAreStillWrittenWithTheirTags)
{
    SProtoParts s;
    s.code = {Op(O::RETURN_VALUE, SQ_NO_REGISTER)};
    SMemoryStream stream = Save(s);
    EXPECT_EQ(stream.emptyWrites, 2u) << "line and default-parameter blocks";
    unsigned tags = 0;
    const uint8_t trap[] = {'T', 'R', 'A', 'P'};
    // Adding 4 to i, instead of subtracting it from the size, keeps the unsigned bound right for a
    // stream shorter than a tag.
    for (size_t i = 0; i + 4 <= stream.bytes.size(); i++)
        tags += std::memcmp(&stream.bytes[i], trap, 4) == 0;
    EXPECT_EQ(tags, 10u);
    EXPECT_EQ(std::memcmp(stream.bytes.data(), "RIQS", 4), 0);
    EXPECT_EQ(std::memcmp(stream.bytes.data() + stream.bytes.size() - 4, "LIAT", 4), 0);
    EXPECT_EQ(LoadError(stream.bytes), "");
}

TEST_F(ClosureStreamTest, OnlyNullsNumbersAndStringsAreCarried)
{
    SProtoParts s;
    s.literals = {_true_};
    s.code = {Op(O::RETURN_VALUE, SQ_NO_REGISTER)};
    SMemoryStream stream;
    SQObjectPtr c = Closure(s);
    EXPECT_FALSE(_closure(c)->Save(vm, &stream, SMemoryStream::Write));
    EXPECT_EQ(LastError(), "cannot serialize a bool");
    ASSERT_GE(stream.bytes.size(), 2u);
    // The type index takes two bytes with the low one first, so the 3 for a bool is the last but
    // one.
    EXPECT_EQ(stream.bytes[stream.bytes.size() - 2], 3) << "the type index was written first";

    // The limit makes the write callback fail partway, and Save has to pass that on as an error of
    // its own.
    stream.limit = 10;
    EXPECT_FALSE(_closure(Closure(MainParts(ss, InnerParts())))->Save(vm, &stream, SMemoryStream::Write));
    EXPECT_EQ(LastError(), "io error (write function failure)");
}

TEST_F(ClosureStreamTest, EveryTruncationIsRefused)
{
    const std::vector<uint8_t> full = Save(MainParts(ss, InnerParts())).bytes;
    // Runs from the empty stream to one that lacks only its last byte. The reader must notice the
    // missing bytes before it judges the content, since the expected error is the read failure and
    // not the one for corruption.
    for (size_t n = 0; n < full.size(); n++)
    {
        const std::string error = LoadError(std::vector<uint8_t>(full.begin(), full.begin() + n));
        ASSERT_EQ(error, "io error, read function failure, the origin stream could be corrupted/trucated")
            << "cut at " << n;
    }
}

// Offsets in a stream of a prototype named "fn" from "test.nut".
constexpr size_t SOURCE_TYPE = 12, SOURCE_LENGTH = 14, LITERAL_COUNT = 38;

// The offsets are often not multiples of 4, such as 14 and 38, so the value is copied bytewise. 38
// follows from the names: the text of "test.nut" begins at 14 + 4 = 18 and ends at 26, "fn" with
// its type and length takes 2 + 4 + 2 up to 34, and a four-byte tag comes before the count. Other
// names would move it.
void PutInt(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); }

TEST_F(ClosureStreamTest, CorruptedStreamsAreRefused)
{
    const char* corrupted = "invalid or corrupted closure stream";
    SProtoParts base;
    // Three registers, 0 to 2, and one literal are the limits that the faults overstep, for
    // instance with register 3 or literal 1.
    base.stack = 3;
    base.literals = {Int(1)};
    // The jump in the middle goes to the next instruction and serves as a filler for the faults to
    // replace. Its target is its own index + 1 + the offset: from index 1, offset 0 leads to 2,
    // offset 1 to 3, past the end, and offset -3 to -1. The largest offset would overflow if that
    // sum were taken in 32 bits.
    base.code = {Op(O::LOAD_LITERAL, 1, 0), Op(O::JUMP, 0, 0), Op(O::RETURN_VALUE, 1, 1)};
    // The unchanged base has to load, otherwise the refusals below would prove nothing about the
    // faults.
    ASSERT_EQ(LoadError(Save(base).bytes), "");

    // Prototypes the compiler never makes.
    const std::function<void(SProtoParts&)> protoFaults[] = {
        [](SProtoParts& s) { s.code[1] = Op(static_cast<SQOpcode>(SQ_LOOP_OPCODE_COUNT)); },
        [](SProtoParts& s) { s.code[0] = Op(O::LOAD_LITERAL, 3, 0); },
        [](SProtoParts& s) { s.code[0] = Op(O::LOAD_LITERAL, 1, 1); },
        [](SProtoParts& s) { s.code[1] = Op(O::JUMP, 0, 1); },
        [](SProtoParts& s) { s.code[1] = Op(O::JUMP, 0, -3); },
        [](SProtoParts& s) { s.code[2] = Op(O::LINE_MARK); },
        [](SProtoParts& s) { s.code[1] = Op(O::COPY_REGISTER, 1, 3); },
        [](SProtoParts& s) { s.code[1] = Op(O::CALL_FUNCTION, 1, 1, 2, 2); },
        // A call whose frame starts at the caller's own base never grows the stack.
        [](SProtoParts& s) { s.code[1] = Op(O::CALL_FUNCTION, 1, 1, 0, 1); },
        [](SProtoParts& s) { s.code[1] = Op(O::TAIL_CALL, 1, 1, 0, 1); },
        [](SProtoParts& s) { s.code[1] = Op(O::MAKE_CLOSURE, 1, 0); },
        [](SProtoParts& s) { s.code[1] = Op(O::NEW_TABLE, 1, 1000); },
        [](SProtoParts& s) { s.code[1] = Op(O::FOREACH_STEP, 1, 0, 1); },
        [](SProtoParts& s) { s.code[1] = Op(O::YIELD_VALUE, 1, SQ_NO_REGISTER); },
        [](SProtoParts& s) { s.code[1] = Op(O::YIELD_VALUE, 1, 3); },
        [](SProtoParts& s) { s.code[1] = Op(O::YIELD_VALUE, SQ_NO_REGISTER, 3); },
        // The target of a jump by the lowest offset lies below every instruction.
        [](SProtoParts& s) { s.code[1] = Op(O::FOREACH_GENERATOR_END, 1, INT32_MIN); },
        [](SProtoParts& s) { s.code[1] = Op(O::JUMP, 0, INT32_MAX); },
        [](SProtoParts& s) { s.stack = 0; },
        [](SProtoParts& s) { s.stack = 300; },
        [](SProtoParts& s) { s.params = 4; },
        [](SProtoParts& s) { s.literals = {}; },
        [this](SProtoParts& s)
        {
            SQLocalVarInfo v;
            v._name = Str("v");
            // The highest register is 2, so a local at 3 lies outside the frame.
            v._pos = 3;
            s.locals = {v};
        },
        [this](SProtoParts& s)
        {
            SProtoParts nested;
            nested.params = 2;
            // The default would be read from register 5 of the enclosing function, which has only
            // three.
            nested.defaults = {5};
            nested.code = {Op(O::RETURN_VALUE, SQ_NO_REGISTER)};
            s.functions = {BuildProto(ss, nested)};
        },
    };
    int i = 0;
    for (const auto& fault : protoFaults)
    {
        // Each fault works on a fresh copy, so that faults do not add up.
        SProtoParts s = base;
        fault(s);
        EXPECT_EQ(LoadError(Save(s).bytes), corrupted) << "fault " << i;
        i++;
    }

    // Damaged bytes.
    const std::vector<uint8_t> good = Save(base).bytes;
    // Pairs a change to the bytes with the error it must give. A type index that is known but not
    // carried in streams is named in the message, while 40 is just corruption. A literal count of
    // 2 makes the loader take the following tag for a literal, and the huge count must be refused
    // as corrupt instead of ending in a read failure.
    const struct
    {
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* error;
    } byteFaults[] = {
        {[](std::vector<uint8_t>& b) { b[0] ^= 1; }, corrupted},
        {[](std::vector<uint8_t>& b) { PutInt(b, 4, 2); }, corrupted},
        {[](std::vector<uint8_t>& b) { b[8] ^= 1; }, corrupted},
        {[](std::vector<uint8_t>& b) { b[b.size() - 1] ^= 1; }, corrupted},
        {[](std::vector<uint8_t>& b) { b[b.size() - 6] = 2; }, corrupted},
        {[](std::vector<uint8_t>& b) { b[SOURCE_TYPE] = 3; }, "cannot serialize a bool"},
        {[](std::vector<uint8_t>& b) { b[SOURCE_TYPE] = 5; }, "cannot serialize a table"},
        {[](std::vector<uint8_t>& b) { b[SOURCE_TYPE] = 40; }, corrupted},
        {[](std::vector<uint8_t>& b) { PutInt(b, SOURCE_LENGTH, -1); }, corrupted},
        {[](std::vector<uint8_t>& b) { PutInt(b, LITERAL_COUNT, -1); }, corrupted},
        {[](std::vector<uint8_t>& b) { PutInt(b, LITERAL_COUNT, 0x7FFFFFFF); }, corrupted},
        {[](std::vector<uint8_t>& b) { PutInt(b, LITERAL_COUNT, 2); }, corrupted},
    };
    i = 0;
    for (const auto& f : byteFaults)
    {
        std::vector<uint8_t> bytes = good;
        f.damage(bytes);
        EXPECT_EQ(LoadError(bytes), f.error) << "damage " << i;
        i++;
    }

    // The loop's own fused opcodes are not opcodes of a stream.
    const uint8_t jump[8] = {0, 0, 0, 0, static_cast<uint8_t>(O::JUMP), 0, 0, 0};
    // Finds the filler jump by its eight bytes: a four-byte operand, the opcode at byte 4, then
    // three one-byte operands, with only the opcode not zero.
    const auto at = std::search(good.begin(), good.end(), std::begin(jump), std::end(jump));
    ASSERT_NE(at, good.end());
    std::vector<uint8_t> valid = good;
    // A plain load into register 0 is valid there, so a stream that still loads confirms that the
    // right byte was found.
    valid[(at - good.begin()) + 4] = static_cast<uint8_t>(O::LOAD_INTEGER);
    ASSERT_EQ(LoadError(valid), "") << "the patched byte is the jump's opcode";
    for (const O fused : {O::LOAD_INTEGER_COMPARE, O::LOAD_INTEGER_ADD, O::POST_INCREMENT_LOCAL_JUMP, O::SHIFT_LEFT})
    {
        std::vector<uint8_t> bytes = good;
        // Nothing but this byte differs from the good stream, so the refusal rests on the opcode.
        bytes[(at - good.begin()) + 4] = static_cast<uint8_t>(fused);
        EXPECT_EQ(LoadError(bytes), corrupted) << static_cast<int>(fused);
    }
}

TEST_F(ClosureStreamTest, EmptyStringConstantRoundTrips)
{
    SProtoParts s;
    s.stack = 2;
    s.literals = {Str("")};
    s.code = {Op(O::LOAD_LITERAL, 1, 0), Op(O::RETURN_VALUE, 1, 1)};
    SQObjectPtr loaded, result;
    ASSERT_EQ(LoadError(Save(s).bytes, &loaded), "");
    ASSERT_TRUE(Run(loaded, {}, result));
    // An empty string must come back as a string of length 0 and not as null, so the type is
    // checked before the length is read.
    ASSERT_EQ(sq_type(result), OT_STRING);
    EXPECT_EQ(_string(result)->_len, 0);
}

TEST_F(ClosureStreamTest, CompiledYieldsLoad)
{
    // A yield's A operand is a flag, not a register: here it is 1 in a
    // function whose only register is this.
    SQObjectPtr main;
    ASSERT_TRUE(CompileText(vm, "function g() { yield this }", main)) << LastError();
    const SQFunctionProto* g = _funcproto(_funcproto(main)->_functions[0]);
    // These two assertions pin down the case: with register 0 alone, a loader that took the flag 1
    // for a register would refuse the stream. If the compiler used more registers, the test would
    // no longer show this.
    ASSERT_EQ(g->_stacksize, 1);
    ASSERT_EQ(Disassemble(g)[0], "YIELD_VALUE 1 0 0 0");

    SMemoryStream stream;
    const SQObjectPtr closure(SQClosure::Create(ss, _funcproto(main)));
    ASSERT_TRUE(_closure(closure)->Save(vm, &stream, SMemoryStream::Write)) << LastError();
    EXPECT_EQ(LoadError(stream.bytes), "");
}

TEST_F(ClosureStreamTest, CompiledCallsLoadAndRun)
{
    // Plain calls, a tail call and a method call, as the compiler makes them.
    SQObjectPtr main;
    ASSERT_TRUE(CompileText(vm,
                            "function down(n) { if (n == 0) return 0; return down(n - 1); }\n"
                            "local t = { function twice(x) { return x * 2; } };\n"
                            "return t.twice(down(3) + 21);",
                            main))
        << LastError();
    const std::vector<std::string> down = Disassemble(_funcproto(_funcproto(main)->_functions[0]));
    // Makes sure that the text really compiles to a tail call, so that the load below covers one.
    ASSERT_NE(std::find_if(down.begin(), down.end(), [](const std::string& i) { return i.starts_with("TAIL_CALL"); }),
              down.end());
    SMemoryStream stream;
    const SQObjectPtr closure(SQClosure::Create(ss, _funcproto(main)));
    ASSERT_TRUE(_closure(closure)->Save(vm, &stream, SMemoryStream::Write)) << LastError();
    SQObjectPtr loaded, result;
    ASSERT_EQ(LoadError(stream.bytes, &loaded), "");
    ASSERT_TRUE(Run(loaded, {}, result)) << LastError();
    // down(3) counts down to 0, and twice(0 + 21) gives 42.
    EXPECT_EQ(_integer(result), 42);
}

// Seeds named "refused-..." are inputs that once got past the checks.
TEST_F(ClosureStreamTest, SeedCorpusStreamsLoadOrAreRefused)
{
    const std::filesystem::path folder = std::filesystem::path(SQ_TEST_CORPUS_DIR) / "closure";
    unsigned seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const bool refused = entry.path().filename().string().starts_with("refused-");
        EXPECT_EQ(LoadError(bytes), refused ? "invalid or corrupted closure stream" : "") << entry.path().filename();
        seeds++;
    }
    // An empty folder would pass the loop without checking anything.
    EXPECT_GT(seeds, 0u);
}
} // namespace
