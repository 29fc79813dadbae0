/*
 * Feeds hand-assembled instructions to the virtual machine and compares the shown result or the
 * error text with what is expected. A test describes a function as SProtoParts, turns it into a
 * closure and runs it; register 0 holds this and the arguments follow from register 1. Script
 * functions and natives find each other through globals in the root table. Some natives note what
 * they saw in file-level variables, which tests reset before relying on them. Those that hold
 * script objects must also be emptied before the test ends, since they keep references.
 */
#include "tests/external/squirrel/ScriptAssembler.h"
#include "tests/external/squirrel/ScriptCompile.h"

#include "external/squirrel/squirrel/sqarray.h"
#include "external/squirrel/squirrel/sqclass.h"
#include "external/squirrel/squirrel/sqstate.h"
#include "external/squirrel/squirrel/sqtable.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace
{
using ScriptExec = ScriptRunTest;
using O = SQOpcode;

SQObjectPtr Int(SQInteger i) { return SQObjectPtr(i); }
SQObjectPtr Flt(SQFloat f) { return SQObjectPtr(f); }

// A value as "i:3", "f:0.5", "s:text", "b:true", or its type name.
std::string Show(const SQObjectPtr& o)
{
    // Returning the buffer builds a std::string from it, so the text outlives this local array.
    char buffer[64];
    switch (sq_type(o))
    {
        case OT_INTEGER: return "i:" + std::to_string(_integer(o));
        // %g drops trailing zeros, so 2.0 becomes "f:2"; the prefix is what separates it from the
        // integer "i:2".
        case OT_FLOAT: std::snprintf(buffer, sizeof(buffer), "f:%g", static_cast<double>(_float(o))); return buffer;
        case OT_STRING: return std::string("s:") + _stringval(o);
        case OT_BOOL: return _integer(o) ? "b:true" : "b:false";
        default: return GetTypeName(o);
    }
}

// f(this, l, r): R3 = l op r; return R3.
SProtoParts Binary(SQOpcode op, SQInteger c) { return Fn(3, 4, {Op(op, 3, 2, 1, c), Op(O::RETURN_VALUE, 1, 3)}); }

// The meaning of c depends on op: the operator's character for ARITHMETIC, a BW_ value for
// BITWISE, a CMP_ value for COMPARE, and 0 for the equality tests.
struct SBinaryCase
{
    SQOpcode op;
    SQInteger c;
    SQObjectPtr left, right;
    const char* expected; // shown result, or the error text
};

// Integer results wrap at 32 bits: INT_MAX * 2 is 2^32 - 2, which reads as -2. Division cuts
// toward zero and the remainder takes the sign of the left operand, so -7 / 2 is -3 and -7 % 2 is
// -1. Division by an integer zero is an error between integers, but gives infinity once the left
// side is a float.
TEST_F(ScriptExec, ArithmeticBitwiseAndComparisonFollowTheNumberRules)
{
    const SQObjectPtr s = Str("s"), abc = Str("abc"), abd = Str("abd");
    const SQFloat nan = std::numeric_limits<SQFloat>::quiet_NaN();
    // Shifts use the low five bits of the count: 33 acts as 1 and -1 as 31. An unsigned shift of
    // -8 by 28 leaves the top four bits, which is 15. An ordered comparison puts NaN above 1 and
    // null below 0. The equality test tells 0.0 from -0.0 and finds NaN equal to itself, yet
    // integer 1 equals float 1.
    const SBinaryCase cases[] = {
        {O::ARITHMETIC, '/', Int(7), Int(2), "i:3"},
        {O::ARITHMETIC, '/', Int(-7), Int(2), "i:-3"},
        {O::ARITHMETIC, '%', Int(-7), Int(2), "i:-1"},
        {O::ARITHMETIC, '/', Int(7), Int(0), "division by zero"},
        {O::ARITHMETIC, '%', Int(7), Int(0), "division by zero"},
        {O::ARITHMETIC, '/', Flt(7), Int(0), "f:inf"},
        {O::ARITHMETIC, '%', Int(7), Flt(2.5f), "f:2"},
        {O::ARITHMETIC, '/', Int(INT_MIN), Int(-1), "i:-2147483648"},
        {O::ARITHMETIC, '%', Int(INT_MIN), Int(-1), "i:0"},
        {O::ARITHMETIC, '+', Int(INT_MAX), Int(1), "i:-2147483648"},
        {O::ARITHMETIC, '-', Int(INT_MIN), Int(1), "i:2147483647"},
        {O::ARITHMETIC, '*', Int(INT_MAX), Int(2), "i:-2"},
        {O::ARITHMETIC, '*', Int(INT_MIN), Int(-1), "i:-2147483648"},
        {O::ARITHMETIC, '-', Int(0), Int(INT_MIN), "i:-2147483648"},
        {O::ARITHMETIC, '/', Int(INT_MIN), Int(2), "i:-1073741824"},
        {O::ARITHMETIC, '%', Int(7), Int(-2), "i:1"},
        {O::ARITHMETIC, '%', Int(-7), Int(-2), "i:-1"},
        {O::ARITHMETIC, '%', Int(INT_MIN), Int(3), "i:-2"},
        {O::ARITHMETIC, '/', Int(0), Int(0), "division by zero"},
        {O::ARITHMETIC, '%', Int(INT_MIN), Int(0), "division by zero"},
        {O::ARITHMETIC, '%', Flt(-7), Int(2), "f:-1"},
        {O::ARITHMETIC, '+', Flt(0.5f), Int(1), "f:1.5"},
        {O::ARITHMETIC, '+', s, Int(1), "s:s1"},
        {O::ARITHMETIC, '+', Int(1), s, "s:1s"},
        {O::ARITHMETIC, '+', Flt(0.5f), s, "s:0.5s"},
        {O::ARITHMETIC, '-', s, Int(1), "arith op - on between 'string' and 'integer'"},
        {O::ARITHMETIC, '*', _null_, Int(1), "arith op * on between 'null' and 'integer'"},
        {O::BITWISE, BW_SHIFTL, Int(1), Int(33), "i:2"},
        {O::BITWISE, BW_SHIFTR, Int(-8), Int(1), "i:-4"},
        {O::BITWISE, BW_USHIFTR, Int(-8), Int(28), "i:15"},
        {O::BITWISE, BW_SHIFTL, Int(1), Int(31), "i:-2147483648"},
        {O::BITWISE, BW_SHIFTL, Int(3), Int(32), "i:3"},
        {O::BITWISE, BW_SHIFTL, Int(1), Int(-1), "i:-2147483648"},
        {O::BITWISE, BW_SHIFTR, Int(INT_MIN), Int(31), "i:-1"},
        {O::BITWISE, BW_SHIFTR, Int(-8), Int(33), "i:-4"},
        {O::BITWISE, BW_USHIFTR, Int(INT_MIN), Int(31), "i:1"},
        {O::BITWISE, BW_USHIFTR, Int(-1), Int(0), "i:-1"},
        {O::BITWISE, BW_XOR, Int(-1), Int(INT_MAX), "i:-2147483648"},
        {O::BITWISE, BW_AND, Int(6), Int(3), "i:2"},
        {O::BITWISE, BW_OR, Int(6), Int(3), "i:7"},
        {O::BITWISE, BW_XOR, Int(6), Int(3), "i:5"},
        {O::BITWISE, BW_AND, Flt(1), Int(1), "bitwise op between 'float' and 'integer'"},
        {O::BITWISE, BW_SHIFTL, Int(1), s, "bitwise op between 'integer' and 'string'"},
        {O::COMPARE, CMP_G, Int(INT_MAX), Int(-1), "b:true"},
        {O::COMPARE, CMP_L, Int(INT_MIN), Int(INT_MAX), "b:true"},
        {O::COMPARE, CMP_GE, Int(1), Flt(1), "b:true"},
        {O::COMPARE, CMP_G, Int(1), Flt(1), "b:false"},
        {O::COMPARE, CMP_L, _null_, Int(0), "b:true"},
        {O::COMPARE, CMP_LE, abc, abd, "b:true"},
        {O::COMPARE, CMP_G, Flt(nan), Flt(1), "b:true"},
        {O::COMPARE, CMP_L, abc, Int(1), "comparsion between 'abc' and '1'"},
        {O::TEST_EQUAL, 0, Int(1), Flt(1), "b:true"},
        {O::TEST_EQUAL, 0, Flt(0.0f), Flt(-0.0f), "b:false"},
        {O::TEST_EQUAL, 0, Flt(nan), Flt(nan), "b:true"},
        {O::TEST_EQUAL, 0, Str("lit"), Str("lit"), "b:true"},
        {O::TEST_EQUAL, 0, SQObjectPtr(SQArray::Create(ss, 0)), SQObjectPtr(SQArray::Create(ss, 0)), "b:false"},
        {O::TEST_EQUAL, 0, _null_, _false_, "b:false"},
        {O::TEST_NOT_EQUAL, 0, Int(1), Int(2), "b:true"},
    };
    // Each as assembled and with the loop's own form of its operator.
    for (const SBinaryCase& c : cases)
    {
        for (const bool fused : {false, true})
        {
            // Built anew for each pass, because fusing changes the function prototype and would
            // otherwise carry over.
            const SQObjectPtr f = Closure(Binary(c.op, c.c));
            if (fused)
                _funcproto(_closure(f)->_function)->FuseInstructions();
            SQObjectPtr result;
            const bool ok = Run(f, {c.left, c.right}, result);
            const std::string got = ok ? Show(result) : LastError();
            // The operator is printed as a number in the failure text, so '+' appears as 43.
            EXPECT_EQ(got, c.expected) << Show(c.left) << " op " << c.c << " " << Show(c.right) << " fused " << fused;
        }
    }
}

TEST_F(ScriptExec, TruthOfValues)
{
    // return R1 ? true : false
    SProtoParts s;
    s.params = 2;
    s.stack = 3;
    // R2 is set to true first. A true R1 falls through to the first return; a false one jumps over
    // that return to where R2 is overwritten with false.
    s.code = {Op(O::LOAD_BOOLEAN, 2, 1), Op(O::JUMP_IF_FALSE, 1, 1), Op(O::RETURN_VALUE, 1, 2),
              Op(O::LOAD_BOOLEAN, 2, 0), Op(O::RETURN_VALUE, 1, 2)};
    const struct
    {
        // The float cases show that truth does not follow the bits or an ordinary comparison: -0.0
        // has its sign bit set and is still false, while NaN is true.
        SQObjectPtr value;
        bool truth;
    } cases[] = {{Flt(-0.0f), false},
                 {Flt(std::numeric_limits<SQFloat>::quiet_NaN()), true},
                 {Flt(0.5f), true},
                 {Str(""), true},
                 {SQObjectPtr(SQTable::Create(ss, 0)), true},
                 {Int(0), false},
                 {_null_, false},
                 {_false_, false}};
    for (const auto& c : cases)
    {
        SQObjectPtr result;
        ASSERT_TRUE(Run(s, {c.value}, result));
        EXPECT_EQ(Show(result), c.truth ? "b:true" : "b:false") << Show(c.value);
    }
}

// The result shown, arrays element by element, or the error.
std::string Outcome(bool ok, const SQObjectPtr& result, const std::string& error)
{
    // On failure the result register holds nothing worth showing, so the error text is returned
    // alone.
    if (!ok)
        return error;
    if (sq_type(result) != OT_ARRAY)
        return Show(result);
    // Elements are separated by one space: the array [5, true, 1] becomes "i:5 b:true i:1".
    std::string shown;
    for (SQInteger i = 0; i < _array(result)->Size(); i++)
        shown += (i ? " " : "") + Show(_array(result)->_values[i]);
    return shown;
}

// Code ending in: return [R2, R3, R4].
std::vector<SQInstruction> ReturningRegisters(std::vector<SQInstruction> code)
{
    // The array is built in R5, so the given code must leave its results in R2 to R4. A branch
    // that goes just past the end of the given code lands on the NEW_ARRAY, which lets programs
    // skip their last instruction.
    for (const SQInstruction& i : {Op(O::NEW_ARRAY, 5, 3), Op(O::ARRAY_APPEND, 5, 2), Op(O::ARRAY_APPEND, 5, 3),
                                   Op(O::ARRAY_APPEND, 5, 4), Op(O::RETURN_VALUE, 1, 5)})
        code.push_back(i);
    return code;
}

TEST_F(ScriptExec, FusedPairsRunAsThePairsTheyStandFor)
{
    // f(this, x). Each program runs as assembled and again after fusing; both
    // must leave the same registers or raise the same error.
    struct SProgram
    {
        // fuses states whether at least one instruction is expected to change. Without it, a
        // program that quietly stopped fusing would still pass, since both runs would then execute
        // the same instructions.
        std::vector<SQInstruction> code;
        bool fuses;
        std::vector<SQObjectPtr> inputs = {}; // none: every x below
    };
    std::vector<SProgram> programs;
    // With t = 2 the result overwrites the register of the constant; with t = 3 the constant must
    // still be in R2 afterwards. A fused form that forgot to write one of the registers would show
    // up in one of the two.
    for (SQInteger t : {2, 3})
    {
        // For x = 3, CMP_L and t = 3 the test 3 < 5 holds, R4 becomes 1 and the jump skips the
        // load of 0, giving "i:5 b:true i:1". When the test fails, the jump by 2 passes over both
        // the load of 1 and that jump.
        for (SQInteger kind : {CMP_G, CMP_GE, CMP_L, CMP_LE})
        {
            // R2 = 5; R[t] = x <kind> R2; R4 = which branch ran.
            programs.push_back({ReturningRegisters({Op(O::LOAD_INTEGER, 2, 5), Op(O::COMPARE, t, 2, 1, kind),
                                                    Op(O::JUMP_IF_FALSE, t, 2), Op(O::LOAD_INTEGER, 4, 1),
                                                    Op(O::JUMP, 0, 1), Op(O::LOAD_INTEGER, 4, 0)}),
                                true});
        }
        const struct
        {
            SQOpcode op;
            SQInteger c;
        } operators[] = {{O::ARITHMETIC, '+'},    {O::ARITHMETIC, '-'},    {O::ARITHMETIC, '*'},
                         {O::ARITHMETIC, '/'},    {O::ARITHMETIC, '%'},    {O::BITWISE, BW_AND},
                         {O::BITWISE, BW_OR},     {O::BITWISE, BW_XOR},    {O::BITWISE, BW_SHIFTL},
                         {O::BITWISE, BW_SHIFTR}, {O::BITWISE, BW_USHIFTR}};
        for (const auto& o : operators)
        {
            // The constants reach the edges of the operators: 0 makes division and remainder fail,
            // -1 meets the smallest integer among the inputs, and 31 and 33 lie on either side of
            // the 32-bit shift width.
            for (SQInteger k : {7, -3, 0, -1, 31, 33, INT_MIN})
            {
                // R2 = k; R[t] = x op R2 (every operator takes its own opcode, so all fuse).
                programs.push_back({ReturningRegisters({Op(O::LOAD_INTEGER, 2, k), Op(o.op, t, 2, 1, o.c)}), true});
            }
            // R[t] = x op x, and R2 = 9; R[t] = R2 op x, the constant on the left.
            programs.push_back({ReturningRegisters({Op(o.op, t, 1, 1, o.c)}), true});
            // The instruction names the right operand before the left, so 1, 2 means R2 op R1.
            // With x = 3 and '-' the result is 9 - 3 = 6.
            programs.push_back({ReturningRegisters({Op(O::LOAD_INTEGER, 2, 9), Op(o.op, t, 1, 2, o.c)}), true});
        }
    }
    // R4 = x; R2 = k; R3 = (R4 op= R2): a compound assignment of a local.
    for (SQInteger op : {'+', '-', '*', '/', '%'})
    {
        // With x = 5, k = 7 and '+', R4 becomes 12 and R3 receives the same value, so the outcome
        // is "i:7 i:12 i:12". The zero makes '/' and '%' raise their error from the compound form.
        for (SQInteger k : {7, 0, -1})
            programs.push_back({ReturningRegisters({Op(O::COPY_REGISTER, 4, 1), Op(O::LOAD_INTEGER, 2, k),
                                                    Op(O::COMPOUND_LOCAL, 3, 4, 2, op)}),
                                true});
    }
    // A jump onto the operator after a constant runs it alone: R3 = x - 9.
    programs.push_back({ReturningRegisters({Op(O::LOAD_INTEGER, 2, 9), Op(O::JUMP, 0, 1), Op(O::LOAD_INTEGER, 2, 5),
                                            Op(O::ARITHMETIC, 3, 2, 1, '-')}),
                        true});
    // A compare whose result is kept, not jumped on, stays as it is.
    programs.push_back(
        {ReturningRegisters({Op(O::LOAD_INTEGER, 2, 5), Op(O::COMPARE, 3, 2, 1, CMP_L), Op(O::LOAD_INTEGER, 4, 1)}),
         false});
    // A jump onto the second word of a pair runs that word alone: R2 stays 9.
    programs.push_back(
        {ReturningRegisters({Op(O::LOAD_INTEGER, 2, 9), Op(O::JUMP, 0, 1), Op(O::LOAD_INTEGER, 2, 5),
                             Op(O::COMPARE, 3, 2, 1, CMP_L), Op(O::JUMP_IF_FALSE, 3, 1), Op(O::LOAD_INTEGER, 4, 1)}),
         true});
    // for (R4 = 0; R4 < 3; R4++) x += step, a post-increment before the back jump.
    for (SQInteger step : {1, -1})
    {
        // Jump distances count from the following instruction, so -6 leads back to the load of 3;
        // it must be repeated because the compare put its result into R2. Three rounds with x = 5
        // and step 1 leave x at 8, the value before the last increment, 7, in R3, and 3 in R4.
        programs.push_back(
            {ReturningRegisters({Op(O::LOAD_INTEGER, 4, 0), Op(O::LOAD_INTEGER, 2, 3), Op(O::COMPARE, 2, 2, 4, CMP_L),
                                 Op(O::JUMP_IF_FALSE, 2, 3), Op(O::POST_INCREMENT_LOCAL, 6, 4, 0, 1),
                                 Op(O::POST_INCREMENT_LOCAL, 3, 1, 0, step), Op(O::JUMP, 0, -6),
                                 Op(O::COPY_REGISTER, 2, 1)}),
             true});
    }

    // for (R4 = x; R4 < 3; R3 = R4++): the step jumps back onto the test of R4.
    programs.push_back(
        {ReturningRegisters({Op(O::COPY_REGISTER, 4, 1), Op(O::LOAD_INTEGER, 2, 3), Op(O::COMPARE, 2, 2, 4, CMP_L),
                             Op(O::JUMP_IF_FALSE, 2, 2), Op(O::POST_INCREMENT_LOCAL, 3, 4, 0, 1), Op(O::JUMP, 0, -5)}),
         true,
         {Int(-2), Int(3), Int(5), Flt(0.5f), Str("s"), _null_}});
    // R2 = x.len, R3 = x: the function of a call and its this.
    programs.push_back({ReturningRegisters({Op(O::PREPARE_CALL_LITERAL, 2, 0, 1, 3)}), true});
    // Here the function and its this share R2, and the instruction is expected to stay as
    // assembled.
    programs.push_back({ReturningRegisters({Op(O::PREPARE_CALL_LITERAL, 2, 0, 1, 2)}), false});
    // R3 = "len"; R2 = x[R3], or R3 = x[R3] where the target is the key's register.
    programs.push_back({ReturningRegisters({Op(O::LOAD_LITERAL, 3, 0), Op(O::GET_SLOT, 2, 1, 3)}), true});
    programs.push_back({ReturningRegisters({Op(O::LOAD_LITERAL, 3, 0), Op(O::GET_SLOT, 3, 1, 3)}), false});

    // Three kinds of table for the member reads: one with its own "len", one that finds it through
    // its delegate, and an empty one without a delegate. The list of inputs takes references to
    // the raw pointers.
    SQTable* own = SQTable::Create(ss, 0);
    own->NewSlot(Str("len"), Int(1));
    SQTable* inherits = SQTable::Create(ss, 0);
    inherits->SetDelegate(own);
    const SQObjectPtr xs[] = {Int(3),
                              Int(5),
                              Int(7),
                              Int(-7),
                              Int(std::numeric_limits<SQInteger>::min()),
                              Int(std::numeric_limits<SQInteger>::max()),
                              Flt(4.5f),
                              Str("s"),
                              _null_,
                              SQObjectPtr(own),
                              SQObjectPtr(inherits),
                              SQObjectPtr(SQTable::Create(ss, 0))};
    for (const SProgram& p : programs)
    {
        SProtoParts parts = Fn(2, 8, p.code);
        parts.literals = {Str("len")};
        // Two closures from the same parts, each with its own function prototype, so fusing one
        // leaves the other as the reference.
        const SQObjectPtr plain = Closure(parts), fused = Closure(parts);
        SQFunctionProto* f = _funcproto(_closure(fused)->_function);
        f->FuseInstructions();
        bool changed = false;
        // The stored opcode is compared with the one that Instruction(n) reports; a difference at
        // some position shows that fusing took place.
        for (SQInteger n = 0; n < f->_ninstructions; n++)
            changed |= f->_instructions[n].op != f->Instruction(n).op;
        ASSERT_EQ(changed, p.fuses) << Disassemble(f)[1];
        const std::vector<SQObjectPtr> inputs =
            p.inputs.empty() ? std::vector<SQObjectPtr>(std::begin(xs), std::end(xs)) : p.inputs;
        for (const SQObjectPtr& x : inputs)
        {
            SQObjectPtr a, b;
            const bool aok = Run(plain, {x}, a);
            // Read before the second run, which may put its own error in the machine.
            const std::string aerror = aok ? "" : LastError();
            const bool bok = Run(fused, {x}, b);
            const std::string expected = Outcome(aok, a, aerror);
            // The plain run sets the expectation, so no outcome has to be written by hand for the
            // many combinations of program and input.
            EXPECT_EQ(Outcome(bok, b, bok ? "" : LastError()), expected) << Disassemble(f)[1] << " x " << Show(x);
        }
    }
}

// count(n): n == 0 ? "done" : this.count(n - 1), as a tail call or an ordinary one.
SProtoParts Countdown(SQOpcode call)
{
    SProtoParts s;
    s.params = 2;
    s.stack = 6;
    // Two null places that the caller must fill with "done" and "count", in this order, since the
    // code addresses them as 0 and 1.
    s.literals = {SQObjectPtr(), SQObjectPtr()};
    // For n = 0 the jump is not taken and literal 0 is returned. Otherwise it skips those two
    // instructions, R2 receives this.count, and R3 and R4 are filled with this and n - 1 as the
    // two arguments of the call.
    s.code = {Op(O::LOAD_INTEGER, 2, 0),  Op(O::TEST_EQUAL, 3, 2, 1, 0), Op(O::JUMP_IF_FALSE, 3, 2),
              Op(O::LOAD_LITERAL, 4, 0),  Op(O::RETURN_VALUE, 1, 4),     Op(O::GET_LITERAL_KEY, 2, 1, 0),
              Op(O::COPY_REGISTER, 3, 0), Op(O::LOAD_INTEGER, 5, 1),     Op(O::ARITHMETIC, 4, 5, 1, '-'),
              Op(call, 2, 2, 3, 2),       Op(O::RETURN_VALUE, 1, 2)};
    return s;
}

TEST_F(ScriptExec, TailCallReusesTheFrameAndOrdinaryCallsStack)
{
    for (SQOpcode call : {O::TAIL_CALL, O::CALL_FUNCTION})
    {
        SProtoParts s = Countdown(call);
        s.literals = {Str("done"), Str("count")};
        SQObjectPtr count = Closure(s);
        SetGlobal("count", count);
        SQObjectPtr result;
        // The tail call gets a count that is out of proportion to a frame stack of 4 entries. The
        // ordinary call counts from 200 down to 0, which takes 201 frames at once and is enough to
        // force the stack to grow.
        const SQInteger depth = call == O::TAIL_CALL ? 100000 : 200;
        ASSERT_TRUE(Run(count, {Int(depth)}, result)) << LastError();
        EXPECT_EQ(Show(result), "s:done");
        if (call == O::TAIL_CALL)
            EXPECT_EQ(vm->_alloccallsstacksize, 4) << "a tail call must not push frames";
        else
            EXPECT_GE(vm->_alloccallsstacksize, 200);
        // Each pass registers its own closure under this name, and the root table would hold on to
        // the last one.
        _table(vm->_roottable)->Remove(Str("count"));
    }
}

TEST_F(ScriptExec, DefaultParametersAndVarargsMeetTheArgumentCount)
{
    // f(a, b = 2) returns b.
    SProtoParts s;
    // The count includes this, so a and b are registers 1 and 2.
    s.params = 3;
    s.stack = 3;
    s.defaults = {0};
    s.code = {Op(O::RETURN_VALUE, 1, 2)};
    SQObjectPtr f = Closure(s);
    // No MAKE_CLOSURE runs for a closure built here, so the default value has to be supplied by
    // hand.
    _closure(f)->_defaultparams.push_back(Int(2));

    // g(...) returns vargv[R1] after counting them into R2.
    SProtoParts v;
    // this and R1 are the fixed parameters; further arguments become vargv. With the arguments 1,
    // 10, 20 the index is 1 and vargv is [10, 20], so 20 is returned, while index 2 is already out
    // of range.
    v.params = 2;
    v.stack = 4;
    v.varargs = true;
    v.code = {Op(O::VARARG_COUNT, 2), Op(O::VARARG_GET, 3, 1), Op(O::RETURN_VALUE, 1, 3)};
    SQObjectPtr g = Closure(v);

    const struct
    {
        SQObjectPtr callee;
        // The arguments after this. f accepts one or two of them, and g needs at least one as its
        // index; the wrong counts must be refused before the body runs.
        std::vector<SQObjectPtr> args;
        const char* expected;
    } cases[] = {
        {f, {Int(1)}, "i:2"},
        {f, {Int(1), Int(5)}, "i:5"},
        {f, {}, "wrong number of parameters"},
        {f, {Int(1), Int(2), Int(3)}, "wrong number of parameters"},
        {g, {Int(1), Int(10), Int(20)}, "i:20"},
        {g, {Int(2), Int(10), Int(20)}, "vargv index out of range"},
        {g, {Str("x"), Int(10)}, "indexing 'vargv' with string"},
        {g, {Int(0)}, "the function doesn't have var args"},
        {g, {}, "wrong number of parameters"},
    };
    for (const auto& c : cases)
    {
        SQObjectPtr result;
        bool ok;
        // The argument count is fixed by each braced list, so every length has its own call. The
        // default branch reads three arguments, which is the most that a case above supplies.
        switch (c.args.size())
        {
            case 0: ok = Run(c.callee, {}, result); break;
            case 1: ok = Run(c.callee, {c.args[0]}, result); break;
            case 2: ok = Run(c.callee, {c.args[0], c.args[1]}, result); break;
            default: ok = Run(c.callee, {c.args[0], c.args[1], c.args[2]}, result); break;
        }
        EXPECT_EQ(ok ? Show(result) : LastError(), c.expected) << c.args.size() << " arguments";
    }
}

// Natives that record what they saw.
struct SSeen
{
    // calls adds up until the whole record is replaced, while selfType and args describe the
    // latest call alone.
    SQInteger calls = 0;
    SQObjectType selfType = OT_NULL;
    std::vector<SQObjectPtr> args;
} GSeen;

SQInteger RecordCall(HSQUIRRELVM v)
{
    GSeen.calls++;
    // The slot at _stackbase holds this, and the arguments lie after it up to _top. They are
    // stored as SQObjectPtr and therefore keep their objects alive until GSeen is reset.
    GSeen.selfType = sq_type(v->_stack[v->_stackbase]);
    GSeen.args.clear();
    for (SQInteger i = v->_stackbase + 1; i < v->_top; i++)
        GSeen.args.push_back(v->_stack[i]);
    // The value 77 is returned so that a test can recognise a result that came from this native.
    v->Push(SQObjectPtr(SQInteger(77)));
    return 1;
}

SQInteger FailWithBoom(HSQUIRRELVM v)
{
    // The message has to be raised before returning; the negative result tells the machine that
    // the call failed.
    v->Raise_Error("boom");
    return -1;
}

SQInteger ReturnNothing(HSQUIRRELVM v)
{
    // Leaves a value on the stack but reports no result, to show that the returned count decides
    // and not the stack.
    v->Push(SQObjectPtr(SQInteger(5)));
    return 0;
}

// f(this, callee, x): return callee(this, x)
SProtoParts CallWithOneArgument()
{
    // The arguments of a call must lie in consecutive registers: R4 receives this and R5 receives
    // x, and the call names R4 as the start and 2 as the count.
    return Fn(3, 6,
              {Op(O::COPY_REGISTER, 4, 0), Op(O::COPY_REGISTER, 5, 2), Op(O::CALL_FUNCTION, 3, 1, 4, 2),
               Op(O::RETURN_VALUE, 1, 3)});
}

TEST_F(ScriptExec, CallsOfTablesClassesAndNativesTakeTheirFallbacks)
{
    GSeen = SSeen();
    // The table has no call behaviour of its own; _call sits in its delegate, where the machine
    // looks for metamethods.
    SQObjectPtr callable(SQTable::Create(ss, 0)), del(SQTable::Create(ss, 0));
    _table(del)->NewSlot(Str("_call"), Native(RecordCall));
    _table(callable)->SetDelegate(_table(del));
    SQObjectPtr failing(SQTable::Create(ss, 0)), failDel(SQTable::Create(ss, 0));
    _table(failDel)->NewSlot(Str("_call"), Native(FailWithBoom));
    _table(failing)->SetDelegate(_table(failDel));

    SQObjectPtr plainClass(SQClass::Create(ss, nullptr)), builtClass(SQClass::Create(ss, nullptr));
    // The other class keeps no constructor, so the two cover creation with and without one.
    _class(builtClass)->NewSlot(ss, Str("constructor"), Native(RecordCall), false);

    SQObjectPtr f = Closure(CallWithOneArgument());
    SQObjectPtr result;

    // The table's _call sees the table as this, then the caller's this and arguments.
    ASSERT_TRUE(Run(f, {callable, Int(9)}, result)) << LastError();
    EXPECT_EQ(Show(result), "i:77");
    EXPECT_EQ(GSeen.selfType, OT_TABLE);
    ASSERT_EQ(GSeen.args.size(), 2u);
    EXPECT_EQ(sq_type(GSeen.args[0]), OT_TABLE);
    EXPECT_EQ(_table(GSeen.args[0]), _table(vm->_roottable));
    EXPECT_EQ(Show(GSeen.args[1]), "i:9");

    EXPECT_FALSE(Run(f, {failing, Int(9)}, result));
    // The "boom" raised inside _call does not reach the caller; a failed _call is reported as if
    // the table could not be called at all.
    EXPECT_EQ(LastError(), "attempt to call 'table'");
    EXPECT_FALSE(Run(f, {Int(3), Int(9)}, result));
    EXPECT_EQ(LastError(), "attempt to call 'integer'");

    // Without a constructor the extra argument is accepted and ignored, and the new instance is
    // the result.
    ASSERT_TRUE(Run(f, {plainClass, Int(9)}, result));
    EXPECT_EQ(sq_type(result), OT_INSTANCE);
    // Cleared so that the count of 1 belongs to the constructor and does not include the earlier
    // _call.
    GSeen = SSeen();
    ASSERT_TRUE(Run(f, {builtClass, Int(9)}, result));
    EXPECT_EQ(sq_type(result), OT_INSTANCE) << "the constructor's own result is dropped";
    EXPECT_EQ(GSeen.calls, 1);
    EXPECT_EQ(GSeen.selfType, OT_INSTANCE);

    // A native returning 0 gives null, whatever it pushed.
    ASSERT_TRUE(Run(f, {Native(ReturnNothing), Int(9)}, result));
    EXPECT_EQ(sq_type(result), OT_NULL);
    // The recorded arguments hold references, which must be gone before the fixture takes the
    // machine down.
    GSeen = SSeen();
}

TEST_F(ScriptExec, ArithmeticAndNegationFallBackToMetamethods)
{
    SQObjectPtr del(SQTable::Create(ss, 0)), t(SQTable::Create(ss, 0));
    // Only subtraction is provided, so '-' succeeds on the table while '+' and negation must still
    // fail with their own messages.
    _table(del)->NewSlot(Str("_sub"), Native(RecordCall));
    _table(t)->SetDelegate(_table(del));
    SQObjectPtr cls(SQClass::Create(ss, nullptr));
    _class(cls)->NewSlot(ss, Str("_unm"), Native(RecordCall), false);
    SQObjectPtr inst(_class(cls)->CreateInstance());

    SQObjectPtr result;
    GSeen = SSeen();
    ASSERT_TRUE(Run(Binary(O::ARITHMETIC, '-'), {t, Int(4)}, result)) << LastError();
    EXPECT_EQ(Show(result), "i:77");
    EXPECT_EQ(GSeen.selfType, OT_TABLE);
    // The table itself arrives as this, which leaves the right operand as the single argument.
    ASSERT_EQ(GSeen.args.size(), 1u);
    EXPECT_EQ(Show(GSeen.args[0]), "i:4");
    EXPECT_FALSE(Run(Binary(O::ARITHMETIC, '+'), {t, Int(4)}, result));
    EXPECT_EQ(LastError(), "arith op + on between 'table' and 'integer'");

    SProtoParts neg;
    neg.params = 2;
    neg.stack = 3;
    neg.code = {Op(O::NEGATE, 2, 1), Op(O::RETURN_VALUE, 1, 2)};
    ASSERT_TRUE(Run(neg, {inst}, result));
    EXPECT_EQ(Show(result), "i:77");
    ASSERT_TRUE(Run(neg, {Flt(0.0f)}, result));
    // Negative zero compares equal to zero, so the sign bit has to be examined to see that the
    // float was negated.
    EXPECT_TRUE(std::signbit(_float(result)));
    // The smallest integer has no positive counterpart in 32 bits, so negation gives the same
    // value back.
    ASSERT_TRUE(Run(neg, {Int(INT_MIN)}, result));
    EXPECT_EQ(Show(result), "i:-2147483648");
    EXPECT_FALSE(Run(neg, {t}, result));
    EXPECT_EQ(LastError(), "attempt to negate a table");
    GSeen = SSeen();
}

// thrower(x): throw x
SProtoParts Thrower() { return Fn(2, 2, {Op(O::THROW_VALUE, 1), Op(O::RETURN_VALUE, SQ_NO_REGISTER)}); }

// middle(x): return this.thrower(x)
SProtoParts Middle(const SQObjectPtr& name)
{
    // The function is looked up in this under literal 0. R3 and R4 then carry this and x on to it,
    // so the thrown value has to leave two script frames before a trap in the outer caller can see
    // it.
    return Fn(2, 5,
              {Op(O::GET_LITERAL_KEY, 2, 0, 0), Op(O::COPY_REGISTER, 3, 0), Op(O::COPY_REGISTER, 4, 1),
               Op(O::CALL_FUNCTION, 2, 2, 3, 2), Op(O::RETURN_VALUE, 1, 2)},
              {name});
}

// try { return this.middle(x) } catch (e) { return e }
SProtoParts Catcher(const SQObjectPtr& name)
{
    // The trap names R5 for the error and a distance of 6, counted from the next instruction,
    // which leads to the last return. On the normal path POP_TRAPS removes the trap before R2 is
    // returned.
    return Fn(2, 6,
              {Op(O::PUSH_TRAP, 5, 6), Op(O::GET_LITERAL_KEY, 2, 0, 0), Op(O::COPY_REGISTER, 3, 0),
               Op(O::COPY_REGISTER, 4, 1), Op(O::CALL_FUNCTION, 2, 2, 3, 2), Op(O::POP_TRAPS, 1),
               Op(O::RETURN_VALUE, 1, 2), Op(O::RETURN_VALUE, 1, 5)},
              {name});
}

// Counts the handler's calls, so a test can tell an error reported once from one reported twice or
// not at all.
SQInteger GHandled = 0;
SQObjectPtr GHandledError;
SQInteger RecordError(HSQUIRRELVM v)
{
    GHandled++;
    // The error is the first argument after this. It is kept as a counted reference, so the test
    // must release it afterwards.
    GHandledError = v->_stack[v->_stackbase + 1];
    return 0;
}

TEST_F(ScriptExec, TrapsCatchThrowsFromNestedCalls)
{
    SetGlobal("thrower", Closure(Thrower()));
    SetGlobal("middle", Closure(Middle(Str("thrower"))));
    SQObjectPtr catcher = Closure(Catcher(Str("middle")));
    GHandled = 0;
    // Installed before the caught throws as well, so that a handler called for them by mistake
    // would raise the count.
    vm->_errorhandler = Native(RecordError);

    SQObjectPtr table(SQTable::Create(ss, 0));
    for (const SQObjectPtr& thrown : {Int(42), Str("text"), table})
    {
        SQObjectPtr result;
        ASSERT_TRUE(Run(catcher, {thrown}, result, true)) << LastError();
        EXPECT_EQ(sq_type(result), sq_type(thrown));
        // Comparing the raw values shows that the table arrives as the same object and not as a
        // copy.
        EXPECT_EQ(_rawval(result), _rawval(thrown));
    }
    EXPECT_EQ(GHandled, 0) << "a caught error reaches no handler";

    // Uncaught, the error leaves the run and reaches the handler once.
    SQObjectPtr result;
    SQObjectPtr middle = Closure(Middle(Str("thrower")));
    EXPECT_FALSE(Run(middle, {Int(7)}, result, true));
    EXPECT_EQ(GHandled, 1);
    EXPECT_EQ(Show(GHandledError), "i:7");
    EXPECT_EQ(Show(vm->_lasterror), "i:7");
    // The last argument of Run decides whether the handler hears of an uncaught error; with false
    // the run still fails but the count stays at 1.
    EXPECT_FALSE(Run(middle, {Int(7)}, result, false));
    EXPECT_EQ(GHandled, 1);
    // The handler and the recorded error are script objects held outside the test's locals, so
    // they are released here.
    vm->_errorhandler.Null();
    GHandledError.Null();
}

TEST_F(ScriptExec, ReturnFromInsideTrapsLeavesNoTrapBehind)
{
    // try { try { return 1 } } ..., with and without the traps popped first.
    for (bool popFirst : {true, false})
    {
        SProtoParts s;
        s.params = 1;
        s.stack = 4;
        // Both traps lead to the last return: 4 from the first instruction and 3 from the second
        // arrive at the same place. LINE_MARK takes the place of POP_TRAPS in the second pass, so
        // these distances hold for both variants and the return meets two open traps.
        s.code = {Op(O::PUSH_TRAP, 2, 4),    Op(O::PUSH_TRAP, 3, 3),
                  Op(O::LOAD_INTEGER, 1, 1), Op(popFirst ? O::POP_TRAPS : O::LINE_MARK, 2),
                  Op(O::RETURN_VALUE, 1, 1), Op(O::RETURN_VALUE, 1, 2)};
        SQObjectPtr result;
        ASSERT_TRUE(Run(s, {}, result));
        EXPECT_EQ(Show(result), "i:1");
        // Holds in both variants: without POP_TRAPS, the return itself has to drop the traps of
        // the frame that it leaves.
        EXPECT_EQ(vm->_etraps.size(), 0u);
    }
    // An error after that is not caught by a stale trap.
    SQObjectPtr result;
    // A leftover trap would catch this throw and turn the failure into a success.
    EXPECT_FALSE(Run(Closure(Thrower()), {Int(3)}, result));
}

TEST_F(ScriptExec, ErrorInsideAMetamethodLeavesItsOwnRunFirst)
{
    // The table's _get throws; the getter's own trap is outside that run, so
    // the read sees a missing member and the outer trap catches the index error.
    SProtoParts getter = Thrower();
    getter.params = 2;
    // The member is absent from the table and from its delegate, so the read has to fall back to
    // _get.
    SQObjectPtr del(SQTable::Create(ss, 0)), t(SQTable::Create(ss, 0));
    _table(del)->NewSlot(Str("_get"), Closure(getter));
    _table(t)->SetDelegate(_table(del));

    SProtoParts s;
    s.params = 2;
    s.stack = 4;
    s.literals = {Str("missing")};
    // The trap writes the error to R3 and continues 2 past the next instruction, at the return of
    // R3. The value thrown by _get was the key itself, so the expected text proves that the index
    // error arrived instead.
    s.code = {Op(O::PUSH_TRAP, 3, 2), Op(O::GET_LITERAL_KEY, 2, 0, 1), Op(O::RETURN_VALUE, 1, 2),
              Op(O::RETURN_VALUE, 1, 3)};
    SQObjectPtr result;
    ASSERT_TRUE(Run(s, {t}, result));
    EXPECT_EQ(Show(result), "s:the index 'missing' does not exist");
}

// Calls R1() from script: only a script call makes a generator.
SQObjectPtr MakeGenerator(ScriptRunTest* t, const SQObjectPtr& genfunc, bool& ok)
{
    SProtoParts s;
    s.params = 2;
    s.stack = 4;
    // R1 holds the generator function and R3 passes this as the sole argument. Returning R2 hands
    // the generator object out to the native side.
    s.code = {Op(O::COPY_REGISTER, 3, 0), Op(O::CALL_FUNCTION, 2, 1, 3, 1), Op(O::RETURN_VALUE, 1, 2)};
    SQObjectPtr gen;
    // Success is passed out through ok, because ASSERT macros work only in functions that return
    // void. The caller has to check it before using the result.
    ok = t->RunScript(s, genfunc, gen);
    return gen;
}

SQInteger GMarks = 0;
// Counts how often a generator's body has passed its opening call.
SQInteger Mark(HSQUIRRELVM)
{
    GMarks++;
    return 0;
}

// mark(); yield 1; yield 2; yield 3
SProtoParts Generator()
{
    SProtoParts s;
    s.params = 1;
    s.stack = 3;
    s.generator = true;
    // A place for the name "mark", which the tests must fill before building the closure.
    s.literals = {SQObjectPtr()};
    // The call of mark comes before the first yield, so the count shows when the body begins to
    // run. The final return has no register and therefore gives null.
    s.code = {Op(O::GET_LITERAL_KEY, 1, 0, 0),    Op(O::COPY_REGISTER, 2, 0), Op(O::CALL_FUNCTION, 1, 1, 2, 1),
              Op(O::LOAD_INTEGER, 1, 1),          Op(O::YIELD_VALUE, 1, 1),   Op(O::LOAD_INTEGER, 1, 2),
              Op(O::YIELD_VALUE, 1, 1),           Op(O::LOAD_INTEGER, 1, 3),  Op(O::YIELD_VALUE, 1, 1),
              Op(O::RETURN_VALUE, SQ_NO_REGISTER)};
    return s;
}

// Collects key and value of every foreach step over R1 into an array.
SProtoParts Collect()
{
    SProtoParts s;
    s.params = 2;
    s.stack = 6;
    // R2, R3 and R4 start as null for the key, the value and the position of the iteration. A
    // finished walk jumps to the return, and the jump by -5 leads back to FOREACH_STEP. A
    // generator turns out to be finished only after it was resumed past its last yield, so
    // FOREACH_GENERATOR_END checks for that before the pair is appended.
    s.code = {Op(O::NEW_ARRAY, 5),          Op(O::LOAD_NULLS, 2, 3),
              Op(O::FOREACH_STEP, 1, 4, 2), Op(O::FOREACH_GENERATOR_END, 1, 4),
              Op(O::ARRAY_APPEND, 5, 2),    Op(O::ARRAY_APPEND, 5, 3),
              Op(O::JUMP, 0, -5),           Op(O::RETURN_VALUE, 1, 5)};
    return s;
}

std::string ShowArray(const SQObjectPtr& a)
{
    // The value must be an array: unlike Outcome, nothing here checks its type.
    std::string text;
    for (SQInteger i = 0; i < _array(a)->Size(); i++)
        text += (i ? " " : "") + Show(_array(a)->_values[i]);
    return text;
}

TEST_F(ScriptExec, GeneratorsRunOnlyWhenResumed)
{
    // The generator state changes with each resume, so the order of the steps in this test
    // matters.
    SProtoParts s = Generator();
    s.literals = {Str("mark")};
    SetGlobal("mark", Native(Mark));
    GMarks = 0;
    bool ok;
    SQObjectPtr gen = MakeGenerator(this, Closure(s), ok);
    ASSERT_TRUE(ok) << LastError();
    ASSERT_EQ(sq_type(gen), OT_GENERATOR);
    EXPECT_EQ(GMarks, 0) << "calling a generator function runs none of its body";
    EXPECT_EQ(_generator(gen)->_state, SQGenerator::eSuspended);

    SProtoParts resume;
    resume.params = 2;
    resume.stack = 3;
    resume.code = {Op(O::RESUME_GENERATOR, 2, 1), Op(O::RETURN_VALUE, 1, 2)};
    SQObjectPtr resumer = Closure(resume);
    // Five resumes of one generator: three yields, then the plain return that gives null, and then
    // the error for a generator that is already dead.
    const char* expected[] = {"i:1", "i:2", "i:3", "null", "resuming dead generator"};
    for (const char* e : expected)
    {
        SQObjectPtr result;
        const bool ok = Run(resumer, {gen}, result);
        EXPECT_EQ(ok ? Show(result) : LastError(), e);
    }
    // Later resumes continue after the yield where the body stopped, so its opening call ran a
    // single time.
    EXPECT_EQ(GMarks, 1);
    EXPECT_EQ(_generator(gen)->_state, SQGenerator::eDead);

    // Called from native code, a generator function runs as a plain one.
    SQObjectPtr result;
    // Run enters the function directly from native code, so no generator object exists and its
    // first yield is an error.
    EXPECT_FALSE(Run(s, {}, result));
    EXPECT_EQ(LastError(), "trying to yield a 'generator',only genenerator can be yielded");
    EXPECT_FALSE(Run(resumer, {Int(1)}, result));
    EXPECT_EQ(LastError(), "trying to resume a 'integer',only genenerator can be resumed");
}

TEST_F(ScriptExec, ForeachWalksGeneratorsAndContainers)
{
    SProtoParts s = Generator();
    s.literals = {Str("mark")};
    SetGlobal("mark", Native(Mark));
    bool ok;
    SQObjectPtr result, gen = MakeGenerator(this, Closure(s), ok);
    ASSERT_TRUE(ok) << LastError();
    SQObjectPtr collect = Closure(Collect());
    ASSERT_TRUE(Run(collect, {gen}, result)) << LastError();
    // Keys and values alternate. For a generator the key is a running count from 0, so the yields
    // 1, 2, 3 give the pairs 0 1, 1 2 and 2 3.
    EXPECT_EQ(ShowArray(result), "i:0 i:1 i:1 i:2 i:2 i:3");

    SQObjectPtr arr(SQArray::Create(ss, 0));
    _array(arr)->Append(Int(10));
    _array(arr)->Append(Str("x"));
    ASSERT_TRUE(Run(collect, {arr}, result));
    EXPECT_EQ(ShowArray(result), "i:0 i:10 i:1 s:x");
    ASSERT_TRUE(Run(collect, {Str("ab")}, result));
    // Walking a string gives character codes and not one-letter strings: 97 for "a" and 98 for
    // "b".
    EXPECT_EQ(ShowArray(result), "i:0 i:97 i:1 i:98");

    EXPECT_FALSE(Run(collect, {Int(3)}, result));
    EXPECT_EQ(LastError(), "cannot iterate integer");
}

// try { yield 1; throw "x" } catch (e) { yield e }
TEST_F(ScriptExec, TrapInsideAGeneratorCatchesWhereverItIsResumed)
{
    SProtoParts g;
    g.params = 1;
    g.stack = 4;
    g.generator = true;
    g.literals = {Str("x")};
    // R3 receives 11 before the first yield and is read only in the handler, so "11x" appears only
    // if the registers survive the suspension. The trap puts the error into R2 and leads 5 past
    // the next instruction, to the addition of R3 and R2. It is set before the yield and has to
    // work in a later resume.
    g.code = {Op(O::PUSH_TRAP, 2, 5),          Op(O::LOAD_INTEGER, 3, 11), Op(O::LOAD_INTEGER, 1, 1),
              Op(O::YIELD_VALUE, 1, 1),        Op(O::LOAD_LITERAL, 1, 0),  Op(O::THROW_VALUE, 1),
              Op(O::ARITHMETIC, 1, 2, 3, '+'), Op(O::YIELD_VALUE, 1, 1),   Op(O::RETURN_VALUE, SQ_NO_REGISTER)};

    // Through foreach.
    bool ok;
    SQObjectPtr result, gen = MakeGenerator(this, Closure(g), ok);
    ASSERT_TRUE(ok) << LastError();
    ASSERT_TRUE(Run(Closure(Collect()), {gen}, result)) << LastError();
    EXPECT_EQ(ShowArray(result), "i:0 i:1 i:1 s:11x");

    // Resumed first from a small frame, then from a deep one.
    gen = MakeGenerator(this, Closure(g), ok);
    ASSERT_TRUE(ok);
    // The same generator is resumed from frames of 3 and 60 registers, so its own frame starts at
    // a different place on the stack the second time. The trap was set during the first resume and
    // must still find the right registers in the second.
    for (SQInteger stack : {3, 60})
    {
        SProtoParts resume;
        resume.params = 2;
        resume.stack = stack;
        resume.code = {Op(O::RESUME_GENERATOR, 2, 1), Op(O::RETURN_VALUE, 1, 2)};
        ASSERT_TRUE(Run(resume, {gen}, result)) << LastError();
        // The first resume stops at the yield of 1; the second runs into the throw, and the
        // handler yields the joined text.
        EXPECT_EQ(Show(result), stack == 3 ? "i:1" : "s:11x");
    }
}

// Keeps the refusal's text outside the machine, where a later error can replace _lasterror.
std::string GSuspendError;
SQInteger SuspendHere(HSQUIRRELVM v)
{
    // The result is passed on unchanged, because the machine recognises a suspension by the value
    // that the native returns.
    const SQInteger r = v->Suspend();
    if (r == SQ_ERROR)
        GSuspendError = _stringval(v->_lasterror);
    return r;
}

TEST_F(ScriptExec, SuspendedRunWakesUpAfterTheCall)
{
    // return suspend() + 1
    SProtoParts s;
    s.params = 1;
    s.stack = 4;
    s.literals = {Str("suspend")};
    // The addition after the call takes R1, the target of the call, as its left operand, so the
    // value given on waking becomes part of the result.
    s.code = {Op(O::GET_LITERAL_KEY, 1, 0, 0), Op(O::COPY_REGISTER, 2, 0),      Op(O::CALL_FUNCTION, 1, 1, 2, 1),
              Op(O::LOAD_INTEGER, 3, 1),       Op(O::ARITHMETIC, 1, 3, 1, '+'), Op(O::RETURN_VALUE, 1, 1)};
    SetGlobal("suspend", Native(SuspendHere));
    SQObjectPtr f = Closure(s), result;
    // The root table serves as this, and the call finds its single argument at _top - 1. It stays
    // on the stack during the suspension and is popped at the end.
    vm->Push(vm->_roottable);
    // Call reports success although the function has not finished; _suspended is what tells the
    // two apart.
    ASSERT_TRUE(vm->Call(f, 1, vm->_top - 1, result, SQFalse));
    EXPECT_TRUE(vm->_suspended);
    // The frame of the suspended function remains in place, which is what allows the run to
    // continue later.
    EXPECT_EQ(vm->_callsstacksize, 1);
    EXPECT_EQ(vm->Suspend(), SQ_ERROR);
    EXPECT_EQ(LastError(), "cannot suspend an already suspended vm");

    // Waking up puts the value in the call's target and goes on after the call.
    vm->_stack[vm->_stackbase + vm->_suspended_target] = Int(41);
    // Continues after the call with 41 in its target register, so the function returns 41 + 1 =
    // 42.
    ASSERT_TRUE(vm->Execute(f, 0, 0, 0, result, SQFalse, SQVM::ET_RESUME_VM)) << LastError();
    EXPECT_EQ(Show(result), "i:42");
    EXPECT_FALSE(vm->_suspended);
    vm->Pop(1);
}

TEST_F(ScriptExec, SuspendThroughAMetamethodIsRefused)
{
    // A script _get that calls the suspending native.
    SProtoParts getter;
    getter.params = 2;
    getter.stack = 4;
    getter.literals = {Str("suspend")};
    // The native is looked up in the root table, because this is the table being read; a missing
    // name there would lead into _get once more.
    getter.code = {Op(O::LOAD_ROOT, 2), Op(O::GET_LITERAL_KEY, 3, 0, 2), Op(O::CALL_FUNCTION, 3, 3, 2, 1),
                   Op(O::RETURN_VALUE, 1, 3)};
    SetGlobal("suspend", Native(SuspendHere));
    // Cleared first, so the text checked at the end cannot stem from another test.
    GSuspendError.clear();
    SQObjectPtr del(SQTable::Create(ss, 0)), t(SQTable::Create(ss, 0));
    _table(del)->NewSlot(Str("_get"), Closure(getter));
    _table(t)->SetDelegate(_table(del));

    SProtoParts s;
    s.params = 2;
    s.stack = 3;
    s.literals = {Str("k")};
    s.code = {Op(O::GET_LITERAL_KEY, 2, 0, 1), Op(O::RETURN_VALUE, 1, 2)};
    SQObjectPtr result;
    EXPECT_FALSE(Run(s, {t}, result));
    // The refused request must leave no suspended state behind, or the machine could not be used
    // normally afterwards.
    EXPECT_FALSE(vm->_suspended);
    // The failed _get counts as missing; its message is lost to the index error.
    EXPECT_EQ(LastError(), "the index 'k' does not exist");
    EXPECT_EQ(GSuspendError, "cannot suspend through native calls/metamethods");
}

SQInteger Recurse(HSQUIRRELVM v)
{
    SQObjectPtr f;
    // Looks the function up by name on each call, so the recursion passes through the root table
    // and needs no shared variable.
    _table(v->_roottable)->Get(SQObjectPtr(SQString::Create(v->_sharedstate, "f")), f);
    SQObjectPtr res;
    v->Push(v->_roottable);
    // Starts a nested run of the machine on the native stack, unlike a call from script to script,
    // which only adds a frame.
    const bool ok = v->Call(f, 1, v->_top - 1, res, SQFalse);
    // Removes the pushed this on both paths, before the outcome is examined, so the stack is
    // balanced when an error passes through.
    v->Pop(1);
    if (!ok)
        return -1;
    // Pushed after the pop, so that the result is on top when the native reports one value.
    v->Push(res);
    return 1;
}

TEST_F(ScriptExec, NestedRunsStopAtTheNativeDepthLimit)
{
    // f() returns recurse(), which calls f again.
    SProtoParts s;
    s.params = 1;
    s.stack = 3;
    s.literals = {Str("recurse")};
    s.code = {Op(O::GET_LITERAL_KEY, 1, 0, 0), Op(O::COPY_REGISTER, 2, 0), Op(O::CALL_FUNCTION, 1, 1, 2, 1),
              Op(O::RETURN_VALUE, 1, 1)};
    SQObjectPtr f = Closure(s);
    SetGlobal("f", f);
    SetGlobal("recurse", Native(Recurse));
    SQObjectPtr result;
    // Each round adds a native call and another run, and nothing in the script ends the recursion.
    // The limit raises the error in the innermost call, and each level passes it on as a failure.
    EXPECT_FALSE(Run(f, {}, result));
    EXPECT_EQ(LastError(), "Native stack overflow");
    // f was put into the root table as a global, which would otherwise keep holding it after the
    // test.
    _table(vm->_roottable)->Remove(Str("f"));
}

TEST_F(ScriptExec, ClosuresCaptureOuterValuesAndDefaults)
{
    // inner() returns its outer value 0 plus outer value 1 (a symbol of this).
    SProtoParts inner;
    inner.params = 2;
    inner.stack = 4;
    // The first outer value is a local of the enclosing function, given by its register 1; the
    // second is given by its name "g" and is found through this.
    inner.outers = {SQOuterVar(Str("a"), Int(1), otLOCAL), SQOuterVar(Str("g"), Str("g"), otSYMBOL)};
    // The default value for R1 comes from register 2 of the enclosing function, which is d.
    inner.defaults = {2};
    // For a = 5, g = 100 and d = 1000, the first addition gives 105 and the second adds the
    // default in R1, giving 1105.
    inner.code = {Op(O::LOAD_OUTER, 2, 0), Op(O::LOAD_OUTER, 3, 1), Op(O::ARITHMETIC, 2, 3, 2, '+'),
                  Op(O::ARITHMETIC, 2, 1, 2, '+'), Op(O::RETURN_VALUE, 1, 2)};
    // outer(a, d): return (closure of inner)()
    SProtoParts outer;
    outer.params = 3;
    outer.stack = 6;
    outer.functions = {BuildProto(ss, inner)};
    // The call passes this alone, so the inner function has to fall back on its default for R1.
    outer.code = {Op(O::MAKE_CLOSURE, 3, 0), Op(O::COPY_REGISTER, 4, 0), Op(O::CALL_FUNCTION, 3, 3, 4, 1),
                  Op(O::RETURN_VALUE, 1, 3)};
    SetGlobal("g", Int(100));
    SQObjectPtr result;
    ASSERT_TRUE(Run(outer, {Int(5), Int(1000)}, result)) << LastError();
    EXPECT_EQ(Show(result), "i:1105");

    // The next run makes a new closure, and without the global its outer value cannot be found.
    _table(vm->_roottable)->Remove(Str("g"));
    EXPECT_FALSE(Run(outer, {Int(5), Int(1000)}, result));
    EXPECT_EQ(LastError(), "the index 'g' does not exist");
}
} // namespace
