// The code generator pinned by source snippets and the instruction listings
// they compile to (line markers off unless a case says otherwise).
#include "tests/external/squirrel/ScriptCompile.h"
#include "tests/external/squirrel/ScriptMachineTest.h"

#include "external/squirrel/squirrel/sqtable.h"

#include <initializer_list>

namespace
{
using Listing = std::vector<std::string>;

class ScriptCompiler : public ScriptMachineTest
{
protected:
    // Compiles source; the prototype is kept to the end of the test.
    const SQFunctionProto* Build(const std::string& source, bool lineinfo = false)
    {
        SQObjectPtr proto;
        // CompileText puts its result in proto, which holds a reference only until this method
        // returns.
        if (!CompileText(vm, source, proto, lineinfo))
        {
            // A fatal assertion can't be used in a function that returns a value, so the failure
            // is recorded and nullptr returned. Callers that go on to read the prototype check for
            // it first.
            ADD_FAILURE() << "compile error: " << LastError() << "\n" << source;
            return nullptr;
        }
        // The raw pointer returned below owns nothing. This copy keeps the prototype alive, and
        // with it the nested prototypes reached through Nested.
        held.push_back(proto);
        return _funcproto(proto);
    }
    // Nested functions are numbered from 0 in the order in which the source defines them, and n
    // must be below their count. The result is borrowed from f and lives as long as f does.
    const SQFunctionProto* Nested(const SQFunctionProto* f, SQInteger n) { return _funcproto(f->_functions[n]); }
    // A wrong type becomes a readable mismatch in the test output instead of a read of string data
    // from an object that has none.
    std::string Text(const SQObject& o) { return sq_type(o) == OT_STRING ? _stringval(o) : "<not a string>"; }
};

// Each line of a listing is an instruction name and its four operands, with literals in quotes.
// The first operand is mostly the target register: "ARITHMETIC 1 2 1 43", from "1 + 2", puts its
// result in register 1, with the right operand in register 2, the left one in register 1, and 43
// as the character code of "+".
struct SCodeCase
{
    const char* source;
    // The top level of the source compiles to a function of its own, and this is its listing. It
    // ends in "RETURN_VALUE 255 0 0 0", where 255 in place of a register means that there is no
    // value; a bare "yield" uses the same mark.
    Listing main;
    // The first nested function's listing, where the case is about it.
    Listing nested{};
};

// Whole listings are compared, so a change in register use, in the merging of neighbouring
// instructions or in a jump distance fails the case even when the script would behave the same.
// Register 0 holds "this", so the first local is in register 1 and temporaries go above the locals
// in use. A global x is therefore read as a key of register 0: "GET_LITERAL_KEY 1 'x' 0 0".
TEST_F(ScriptCompiler, EmitsTheListingOfEachConstruct)
{
    // Jump distances count from the instruction after the jump. In the if/else row "JUMP_IF_FALSE
    // 1 4" stands at index 1 and lands on 2 + 4 = 6, the start of the else branch; in the while
    // row "JUMP 0 -10" at index 9 goes back to 0. COMPOUND_SLOT packs two registers into its
    // second operand: 65539 is 1 * 65536 + 3, object in 1 and value in 3. A step of -1 is listed
    // as 255. A last operand of 255 in "TEST_EQUAL 2 'b' 1 255" goes with a literal in place of a
    // register.
    const SCodeCase cases[] = {
        // Locals and merged loads.
        {"local a, b, c", {"LOAD_NULLS 1 3 0 0", "RETURN_VALUE 255 0 0 0"}},
        {"local x = 1 + 2",
         {"LOAD_INTEGER 1 1 0 0", "LOAD_INTEGER 2 2 0 0", "ARITHMETIC 1 2 1 43", "RETURN_VALUE 255 0 0 0"}},
        {"local x = -1", {"LOAD_INTEGER 1 1 0 0", "NEGATE 1 1 0 0", "RETURN_VALUE 255 0 0 0"}},
        {"local t = {}\nlocal x = t.y", {"NEW_TABLE 1 0 0 0", "GET_LITERAL_KEY 2 'y' 1 0", "RETURN_VALUE 255 0 0 0"}},
        {"local a; local b; local x; x = a + b",
         {"LOAD_NULLS 1 1 0 0", "LOAD_NULLS 2 1 0 0", "LOAD_NULLS 3 1 0 0", "ARITHMETIC 3 2 1 43",
          "RETURN_VALUE 255 0 0 0"}},
        {"local a = 1; local b = a; f(a, b); a = b",
         {"LOAD_INTEGER 1 1 0 0", "COPY_REGISTER 2 1 0 0", "PREPARE_CALL_LITERAL 3 'f' 0 4",
          "COPY_TWO_REGISTERS 5 1 6 2", "CALL_FUNCTION 3 3 4 3", "COPY_REGISTER 1 2 0 0", "RETURN_VALUE 255 0 0 0"}},
        {"local x = \"s\" == y; local z = 1.5; local w = 1.0; local u = 1; local n = 0xFFFFFFFF",
         {"LOAD_TWO_LITERALS 1 's' 2 'y'", "GET_SLOT 2 0 2 0", "TEST_EQUAL 1 2 1 0", "LOAD_FLOAT 2 1.5f 0 0",
          "LOAD_FLOAT 3 1f 0 0", "LOAD_INTEGER 4 1 0 0", "LOAD_LITERAL 5 -1 0 0", "RETURN_VALUE 255 0 0 0"}},
        {"local x = 1; x = x | 2 ^ 3 & 4 == 5 < 6 << 7 + 8 * 9",
         {"LOAD_INTEGER 1 1 0 0", "LOAD_INTEGER 2 2 0 0", "LOAD_INTEGER 3 3 0 0", "LOAD_INTEGER 4 4 0 0",
          "LOAD_INTEGER 5 5 0 0", "TEST_EQUAL 4 5 4 0", "LOAD_INTEGER 5 6 0 0", "LOAD_INTEGER 6 7 0 0",
          "LOAD_INTEGER 7 8 0 0", "LOAD_INTEGER 8 9 0 0", "ARITHMETIC 7 8 7 42", "ARITHMETIC 6 7 6 43",
          "BITWISE 5 6 5 4", "COMPARE 4 5 4 3", "BITWISE 3 4 3 0", "BITWISE 2 3 2 3", "BITWISE 1 2 1 2",
          "RETURN_VALUE 255 0 0 0"}},
        // Members, calls and the root table.
        {"::print(1)",
         {"LOAD_ROOT 1 0 0 0", "PREPARE_CALL_LITERAL 1 'print' 1 2", "LOAD_INTEGER 3 1 0 0", "CALL_FUNCTION 1 1 2 2",
          "RETURN_VALUE 255 0 0 0"}},
        {"local t; t.x <- 1; t[0] = 2",
         {"LOAD_NULLS 1 1 0 0", "LOAD_LITERAL 2 'x' 0 0", "LOAD_INTEGER 3 1 0 0", "NEW_SLOT 2 1 2 3",
          "LOAD_INTEGER 2 0 0 0", "LOAD_INTEGER 3 2 0 0", "SET_SLOT 2 1 2 3", "RETURN_VALUE 255 0 0 0"}},
        {"local a; a += 2; a.b -= 3; a.b[1] *= 4",
         {"LOAD_NULLS 1 1 0 0", "LOAD_INTEGER 2 2 0 0", "COMPOUND_LOCAL 2 1 2 43", "LOAD_LITERAL 2 'b' 0 0",
          "LOAD_INTEGER 3 3 0 0", "COMPOUND_SLOT 2 65539 2 45", "GET_LITERAL_KEY 2 'b' 1 0", "LOAD_INTEGER 3 1 0 0",
          "LOAD_INTEGER 4 4 0 0", "COMPOUND_SLOT 2 131076 3 42", "RETURN_VALUE 255 0 0 0"}},
        {"local t; delete t.x; ++t.y; --t; local s = t[\"k\"]",
         {"LOAD_NULLS 1 1 0 0", "LOAD_LITERAL 2 'x' 0 0", "DELETE_SLOT 2 1 2 0", "LOAD_LITERAL 2 'y' 0 0",
          "INCREMENT_SLOT 2 1 2 1", "INCREMENT_LOCAL 2 1 0 255", "GET_LITERAL_KEY 2 'k' 1 0",
          "RETURN_VALUE 255 0 0 0"}},
        {"local r = x in y && z instanceof w; local s = typeof x; local c = clone x; local g = resume x",
         {"GET_LITERAL_KEY 1 'x' 0 0", "GET_LITERAL_KEY 2 'y' 0 0", "HAS_KEY 1 2 1 0", "AND_JUMP 1 4 1 0",
          "GET_LITERAL_KEY 2 'z' 0 0", "GET_LITERAL_KEY 3 'w' 0 0", "INSTANCE_OF 2 3 2 0", "COPY_REGISTER 1 2 0 0",
          "GET_LITERAL_KEY 2 'x' 0 0", "TYPE_OF 2 2 0 0", "GET_LITERAL_KEY 3 'x' 0 0", "CLONE_VALUE 3 3 0 0",
          "GET_LITERAL_KEY 4 'x' 0 0", "RESUME_GENERATOR 4 4 0 0", "RETURN_VALUE 255 0 0 0"}},
        {"local t = delegate p : q\nlocal b = t.parent\nlocal c = parent",
         {"GET_LITERAL_KEY 1 'p' 0 0", "GET_LITERAL_KEY 2 'q' 0 0", "SET_DELEGATE 1 2 1 0", "GET_BASE 2 1 0 0",
          "GET_BASE 3 0 0 0", "RETURN_VALUE 255 0 0 0"}},
        // Assignments chain to the right; the two copies merge.
        {"local a, b, c; a = b = c", {"LOAD_NULLS 1 3 0 0", "COPY_TWO_REGISTERS 2 3 1 2", "RETURN_VALUE 255 0 0 0"}},
        // A "++" on the next line is no postfix step: it starts the next statement.
        {"x\n++y",
         {"LOAD_LITERAL 1 'x' 0 0", "LOAD_LITERAL 1 'y' 0 0", "INCREMENT_SLOT 1 0 1 1", "RETURN_VALUE 255 0 0 0"}},
        {"x.y + (f)(1)",
         {"GET_LITERAL_KEY 1 'x' 0 0", "GET_LITERAL_KEY 1 'y' 1 0", "GET_LITERAL_KEY 2 'f' 0 0",
          "COPY_REGISTER 3 0 0 0", "LOAD_INTEGER 4 1 0 0", "CALL_FUNCTION 2 2 3 2", "ARITHMETIC 1 2 1 43",
          "RETURN_VALUE 255 0 0 0"}},
        // Constants and enums are folded into loads; a compound assignment changes only the copy.
        {"const C = 5\nlocal x = C; x = C += 1",
         {"LOAD_INTEGER 1 5 0 0", "LOAD_INTEGER 2 5 0 0", "LOAD_INTEGER 3 1 0 0", "COMPOUND_LOCAL 2 2 3 43",
          "COPY_REGISTER 1 2 0 0", "RETURN_VALUE 255 0 0 0"}},
        {"enum E { A, B = 10, C }\nlocal x = E.C", {"LOAD_INTEGER 1 1 0 0", "RETURN_VALUE 255 0 0 0"}},
        // Literals: tables, arrays.
        {"local t = { a = 1, [2] = 3, function f() {} }",
         {"NEW_TABLE 1 3 0 0", "LOAD_LITERAL 2 'a' 0 0", "LOAD_INTEGER 3 1 0 0", "NEW_SLOT_WITH_ATTRIBUTES 0 1 2 3",
          "LOAD_INTEGER 2 2 0 0", "LOAD_INTEGER 3 3 0 0", "NEW_SLOT_WITH_ATTRIBUTES 0 1 2 3", "LOAD_LITERAL 2 'f' 0 0",
          "MAKE_CLOSURE 3 0 0 0", "NEW_SLOT_WITH_ATTRIBUTES 0 1 2 3", "RETURN_VALUE 255 0 0 0"}},
        {"local a = [1 2 \"s\" \"t\"]",
         {"NEW_ARRAY 1 4 0 0", "LOAD_INTEGER 2 1 0 0", "ARRAY_APPEND 1 2 0 0", "LOAD_INTEGER 2 2 0 0",
          "ARRAY_APPEND 1 2 0 0", "ARRAY_APPEND 1 's' 255 255", "ARRAY_APPEND 1 't' 255 255",
          "RETURN_VALUE 255 0 0 0"}},
        // Jumps.
        {"if (x) a = 1 else b = 2",
         {"GET_LITERAL_KEY 1 'x' 0 0", "JUMP_IF_FALSE 1 4 0 0", "LOAD_LITERAL 1 'a' 0 0", "LOAD_INTEGER 2 1 0 0",
          "SET_SLOT 1 0 1 2", "JUMP 0 3 0 0", "LOAD_LITERAL 1 'b' 0 0", "LOAD_INTEGER 2 2 0 0", "SET_SLOT 1 0 1 2",
          "RETURN_VALUE 255 0 0 0"}},
        {"while (i < 3) { if (i) break; i++ }",
         {"GET_LITERAL_KEY 1 'i' 0 0", "LOAD_INTEGER 2 3 0 0", "COMPARE 1 2 1 3", "JUMP_IF_FALSE 1 6 0 0",
          "GET_LITERAL_KEY 1 'i' 0 0", "JUMP_IF_FALSE 1 1 0 0", "JUMP 0 3 0 0", "LOAD_LITERAL 1 'i' 0 0",
          "POST_INCREMENT_SLOT 1 0 1 1", "JUMP 0 -10 0 0", "RETURN_VALUE 255 0 0 0"}},
        {"do { x++ } while (x < 3)",
         {"LOAD_LITERAL 1 'x' 0 0", "POST_INCREMENT_SLOT 1 0 1 1", "GET_LITERAL_KEY 1 'x' 0 0", "LOAD_INTEGER 2 3 0 0",
          "COMPARE 1 2 1 3", "JUMP_IF_TRUE 1 -6 0 0", "RETURN_VALUE 255 0 0 0"}},
        // The step runs after the body; continue lands on it.
        {"for (local i = 0; i < 3; i += 1) { if (i) continue; x = i }",
         {"LOAD_INTEGER 1 0 0 0", "LOAD_INTEGER 2 3 0 0", "COMPARE 2 2 1 3", "JUMP_IF_FALSE 2 7 0 0",
          "JUMP_IF_FALSE 1 1 0 0", "JUMP 0 2 0 0", "LOAD_LITERAL 2 'x' 0 0", "SET_SLOT 2 0 2 1", "LOAD_INTEGER 2 1 0 0",
          "COMPOUND_LOCAL 2 1 2 43", "JUMP 0 -10 0 0", "RETURN_VALUE 255 0 0 0"}},
        {"foreach (k, v in [1]) {}",
         {"NEW_ARRAY 1 1 0 0", "LOAD_INTEGER 2 1 0 0", "ARRAY_APPEND 1 2 0 0", "LOAD_NULLS 2 3 0 0",
          "FOREACH_STEP 1 2 2 0", "FOREACH_GENERATOR_END 1 2 2 0", "JUMP 0 -3 0 0", "RETURN_VALUE 255 0 0 0"}},
        {"switch (x) { case 1: a(); case \"b\": break; default: c() }",
         {"GET_LITERAL_KEY 1 'x' 0 0", "LOAD_INTEGER 2 1 0 0", "TEST_EQUAL 2 2 1 0", "JUMP_IF_FALSE 2 3 0 0",
          "PREPARE_CALL_LITERAL 2 'a' 0 3", "CALL_FUNCTION 2 2 3 1", "JUMP 0 2 0 0", "TEST_EQUAL 2 'b' 1 255",
          "JUMP_IF_FALSE 2 1 0 0", "JUMP 0 2 0 0", "PREPARE_CALL_LITERAL 2 'c' 0 3", "CALL_FUNCTION 2 2 3 1",
          "RETURN_VALUE 255 0 0 0"}},
        // The inner OR_JUMP lands after the inner copy, the outer one after the outer copy.
        {"a || b || c",
         {"GET_LITERAL_KEY 1 'a' 0 0", "OR_JUMP 1 5 1 0", "GET_LITERAL_KEY 2 'b' 0 0", "OR_JUMP 2 2 2 0",
          "GET_LITERAL_KEY 3 'c' 0 0", "COPY_REGISTER 2 3 0 0", "COPY_REGISTER 1 2 0 0", "RETURN_VALUE 255 0 0 0"}},
        {"local x = a ? b : c",
         {"GET_LITERAL_KEY 1 'a' 0 0", "JUMP_IF_FALSE 1 3 0 0", "GET_LITERAL_KEY 2 'b' 0 0", "COPY_REGISTER 1 2 0 0",
          "JUMP 0 2 0 0", "GET_LITERAL_KEY 2 'c' 0 0", "COPY_REGISTER 1 2 0 0", "RETURN_VALUE 255 0 0 0"}},
        // Exception traps.
        {"try { throw 1 } catch (e) { e }",
         {"PUSH_TRAP 1 4 0 0", "LOAD_INTEGER 1 1 0 0", "THROW_VALUE 1 0 0 0", "POP_TRAPS 1 0 0 0", "JUMP 0 0 0 0",
          "RETURN_VALUE 255 0 0 0"}},
        {"while (1) { try { break } catch (e) {} }",
         {"LOAD_INTEGER 1 1 0 0", "JUMP_IF_FALSE 1 6 0 0", "PUSH_TRAP 1 4 0 0", "POP_TRAPS 1 0 0 0", "JUMP 0 3 0 0",
          "POP_TRAPS 1 0 0 0", "JUMP 0 0 0 0", "JUMP 0 -8 0 0", "RETURN_VALUE 255 0 0 0"}},
        // Tail calls: only a directly returned call in a nested function.
        {"return g(1)",
         {"PREPARE_CALL_LITERAL 1 'g' 0 2", "LOAD_INTEGER 3 1 0 0", "CALL_FUNCTION 1 1 2 2", "RETURN_VALUE 1 1 0 0",
          "RETURN_VALUE 255 0 0 0"}},
        {"function f(x) { return g(x) }",
         {"LOAD_LITERAL 1 'f' 0 0", "MAKE_CLOSURE 2 0 0 0", "NEW_SLOT 1 0 1 2", "RETURN_VALUE 255 0 0 0"},
         {"PREPARE_CALL_LITERAL 2 'g' 0 3", "COPY_REGISTER 4 1 0 0", "TAIL_CALL 2 2 3 2", "RETURN_VALUE 1 2 0 0",
          "RETURN_VALUE 255 0 0 0"}},
        {"function f() { try { try { return 1 } catch (e) {} } catch (e) {} }",
         {"LOAD_LITERAL 1 'f' 0 0", "MAKE_CLOSURE 2 0 0 0", "NEW_SLOT 1 0 1 2", "RETURN_VALUE 255 0 0 0"},
         {"PUSH_TRAP 1 8 0 0", "PUSH_TRAP 1 5 0 0", "LOAD_INTEGER 1 1 0 0", "POP_TRAPS 2 0 0 0", "RETURN_VALUE 1 1 0 0",
          "POP_TRAPS 1 0 0 0", "JUMP 0 0 0 0", "POP_TRAPS 1 0 0 0", "JUMP 0 0 0 0", "RETURN_VALUE 255 0 0 0"}},
        // The exit jump is patched although it is the function's first instruction.
        {"function f(n) { for (; n; ) n--; }",
         {"LOAD_LITERAL 1 'f' 0 0", "MAKE_CLOSURE 2 0 0 0", "NEW_SLOT 1 0 1 2", "RETURN_VALUE 255 0 0 0"},
         {"JUMP_IF_FALSE 1 2 0 0", "POST_INCREMENT_LOCAL 2 1 0 255", "JUMP 0 -3 0 0", "RETURN_VALUE 255 0 0 0"}},
        {"function g() { yield 1; yield }",
         {"LOAD_LITERAL 1 'g' 0 0", "MAKE_CLOSURE 2 0 0 0", "NEW_SLOT 1 0 1 2", "RETURN_VALUE 255 0 0 0"},
         {"LOAD_INTEGER 1 1 0 0", "YIELD_VALUE 1 1 0 0", "YIELD_VALUE 255 0 0 0", "RETURN_VALUE 255 0 0 0"}},
        {"function v(...) { return vargv[vargc - 1] }",
         {"LOAD_LITERAL 1 'v' 0 0", "MAKE_CLOSURE 2 0 0 0", "NEW_SLOT 1 0 1 2", "RETURN_VALUE 255 0 0 0"},
         {"VARARG_COUNT 1 0 0 0", "LOAD_INTEGER 2 1 0 0", "ARITHMETIC 1 2 1 45", "VARARG_GET 1 1 0 0",
          "RETURN_VALUE 1 1 0 0", "RETURN_VALUE 255 0 0 0"}},
        {"function a::b::c() {}",
         {"GET_LITERAL_KEY 1 'a' 0 0", "GET_LITERAL_KEY 1 'b' 1 0", "LOAD_LITERAL 2 'c' 0 0", "MAKE_CLOSURE 3 0 0 0",
          "NEW_SLOT 1 1 2 3", "RETURN_VALUE 255 0 0 0"},
         {"RETURN_VALUE 255 0 0 0"}},
        // Default values are computed by the enclosing function and left in its slots.
        {"local f = function(a, b = 2) : (c) { return a }",
         {"LOAD_INTEGER 1 2 0 0", "MAKE_CLOSURE 1 0 0 0", "RETURN_VALUE 255 0 0 0"},
         {"RETURN_VALUE 1 1 0 0", "RETURN_VALUE 255 0 0 0"}},
        // Class bodies: base, members, constructor, attributes, static.
        {"class A extends B { x = 1; constructor(a) { this.x = a } </ tag = 1 /> static function s() {} }",
         {"LOAD_TWO_LITERALS 1 'A' 2 'B'", "GET_SLOT 2 0 2 0", "MAKE_CLASS 2 2 255 0", "LOAD_LITERAL 3 'x' 0 0",
          "LOAD_INTEGER 4 1 0 0", "NEW_SLOT_WITH_ATTRIBUTES 0 2 3 4", "LOAD_LITERAL 3 'constructor' 0 0",
          "MAKE_CLOSURE 4 0 0 0", "NEW_SLOT_WITH_ATTRIBUTES 0 2 3 4", "NEW_TABLE 3 1 0 0", "LOAD_LITERAL 4 'tag' 0 0",
          "LOAD_INTEGER 5 1 0 0", "NEW_SLOT_WITH_ATTRIBUTES 0 3 4 5", "LOAD_LITERAL 4 's' 0 0", "MAKE_CLOSURE 5 1 0 0",
          "NEW_SLOT_WITH_ATTRIBUTES 3 2 4 5", "NEW_SLOT 1 0 1 2", "RETURN_VALUE 255 0 0 0"},
         {"LOAD_LITERAL 2 'x' 0 0", "SET_SLOT 2 0 2 1", "RETURN_VALUE 255 0 0 0"}},
        {"local c = class </ a = 1 /> { }",
         {"NEW_TABLE 1 1 0 0", "LOAD_LITERAL 2 'a' 0 0", "LOAD_INTEGER 3 1 0 0", "NEW_SLOT_WITH_ATTRIBUTES 0 1 2 3",
          "MAKE_CLASS 1 -1 1 0", "RETURN_VALUE 255 0 0 0"}},
        // Outer values: a local of the parent, an outer value of the parent, a symbol.
        {"local a = 1; local f = function() : (a) { local g = function() : (a, b) { return a + b } }",
         {"LOAD_INTEGER 1 1 0 0", "MAKE_CLOSURE 2 0 0 0", "RETURN_VALUE 255 0 0 0"},
         {"MAKE_CLOSURE 1 0 0 0", "RETURN_VALUE 255 0 0 0"}},
    };
    for (const SCodeCase& c : cases)
    {
        // Build has already recorded the failure when it returns nullptr, so the loop skips this
        // row and still checks the rest.
        const SQFunctionProto* f = Build(c.source);
        if (!f)
            continue;
        EXPECT_EQ(Disassemble(f), c.main) << c.source;
        // An empty nested listing means that the row makes no claim about a nested function, not
        // that the function is expected to be empty; even an empty body compiles to one
        // RETURN_VALUE.
        if (!c.nested.empty())
        {
            EXPECT_EQ(DisassembleNested(f, 0), c.nested) << c.source;
        }
    }
}

TEST_F(ScriptCompiler, OuterValuesNameTheirSource)
{
    // The variable a is passed down through two functions. The outer one takes it from a register
    // of the main function, the inner one from the outer function's own list of outer values, so
    // the same name gets two different kinds of source.
    const SQFunctionProto* f =
        Build("local a = 1; local f = function() : (a) { local g = function() : (a, b) { return a + b } }");
    // The reads below go through this pointer, so the test has to stop here if the source did not
    // compile.
    ASSERT_TRUE(f);
    const SQFunctionProto* outer = Nested(f, 0);
    const SQFunctionProto* inner = Nested(outer, 0);
    // The counts are asserted before the arrays are indexed, as a shorter array would be read past
    // its end.
    ASSERT_EQ(outer->_noutervalues, 1);
    EXPECT_EQ(outer->_outervalues[0]._type, otLOCAL);
    // For a local the source is a register of the enclosing function: "this" is in 0, so a is in
    // 1.
    EXPECT_EQ(_integer(outer->_outervalues[0]._src), 1);
    ASSERT_EQ(inner->_noutervalues, 2);
    EXPECT_EQ(inner->_outervalues[0]._type, otOUTER);
    // Here 0 is not a register but an index into the outer values of the enclosing function, whose
    // entry 0 is a.
    EXPECT_EQ(_integer(inner->_outervalues[0]._src), 0);
    // A variable two functions out is a symbol unless the function in between declares it.
    EXPECT_EQ(inner->_outervalues[1]._type, otSYMBOL);
    // A symbol has no register or index to refer to, so its source is the name itself, the same
    // string as the name it goes by inside the function.
    EXPECT_EQ(Text(inner->_outervalues[1]._src), "b");
    EXPECT_EQ(Text(inner->_outervalues[1]._name), "b");
}

TEST_F(ScriptCompiler, PrototypeRecordsNamesParametersDefaultsAndFlags)
{
    // The three lines cover a default that is a local, a default that is a constant, a generator
    // and variable arguments, so one build gives both settings of each flag to compare.
    const SQFunctionProto* f = Build("local d = 3\nfunction f(a, b = d, c = 4) { yield a }\nfunction v(x, ...) {}");
    ASSERT_TRUE(f);
    EXPECT_EQ(Text(f->_name), "main");
    // No name is passed to CompileText here, so this is its default source name. The nested
    // function below must carry the same one.
    EXPECT_EQ(Text(f->_sourcename), "test");
    // The main function is written without parameters, but "this" is counted as one.
    EXPECT_EQ(f->_nparameters, 1);
    const SQFunctionProto* g = Nested(f, 0);
    EXPECT_EQ(Text(g->_name), "f");
    EXPECT_EQ(Text(g->_sourcename), "test");
    // The hidden "this" comes first, then a, b and c, so c is at index 3.
    ASSERT_EQ(g->_nparameters, 4);
    EXPECT_EQ(Text(g->_parameters[0]), "this");
    EXPECT_EQ(Text(g->_parameters[3]), "c");
    // b's default is the local d itself; c's is a temporary above the slots
    // that hold this and the name being defined.
    ASSERT_EQ(g->_ndefaultparams, 2);
    // Defaults are recorded as registers of the enclosing function, not as values. There "this" is
    // in 0, d in 1 and the name "f", loaded for the new slot, in 2, which leaves 3 for the
    // constant 4.
    EXPECT_EQ(g->_defaultparams[0], 1);
    EXPECT_EQ(g->_defaultparams[1], 3);
    // The "yield" in the body sets this flag; the source has no other sign that f is a generator.
    EXPECT_TRUE(g->_bgenerator);
    EXPECT_FALSE(g->_varparams);
    const SQFunctionProto* v = Nested(f, 1);
    EXPECT_TRUE(v->_varparams);
    EXPECT_FALSE(v->_bgenerator);
    // These are "this" and x. The "..." sets the flag above and adds no parameter.
    EXPECT_EQ(v->_nparameters, 2);
}

TEST_F(ScriptCompiler, LiteralsAreSharedByValueAndKind)
{
    // Small integers are loaded straight from the instruction and take no place among the
    // literals. 0xFFFFFFFF and '\xFF' are used because both come out as -1, which is loaded from
    // the literal list.
    const SQFunctionProto* f = Build("local a = \"s\", b = \"s\", c = 0xFFFFFFFF, d = '\\xFF', e = \"t\"");
    ASSERT_TRUE(f);
    // One "s"; -1 from a hexadecimal literal and from a character constant is one literal.
    ASSERT_EQ(f->_nliterals, 3);
    // Literals are numbered in the order of their first use, so the second "s" and the second -1
    // leave no gap and "t" gets index 2.
    EXPECT_EQ(Text(f->_literals[0]), "s");
    EXPECT_EQ(_integer(f->_literals[1]), -1);
    EXPECT_EQ(Text(f->_literals[2]), "t");

    // A function state without a parent, used on its own to ask for literal indexes directly. The
    // callback fails the test if the state reports an error.
    SQFuncState fs(
        ss, nullptr, [](void*, const SQChar*) { FAIL(); }, nullptr);
    // The cast picks the integer overload. Integer 1 gets index 0 and float 1.0 gets index 1:
    // equal in value, they are still kept apart by type, since sharing one entry would turn one
    // into the other. Asking for the integer again has to find index 0.
    EXPECT_EQ(fs.GetNumericConstant(static_cast<SQInteger>(1)), 0);
    EXPECT_EQ(fs.GetNumericConstant(1.0f), 1);
    EXPECT_EQ(fs.GetNumericConstant(static_cast<SQInteger>(1)), 0);
    // Strings share the numbering with the numbers, so "k" follows at 2. The second request makes
    // the string anew and must still find the same entry.
    EXPECT_EQ(fs.GetConstant(fs.CreateString("k")), 2);
    EXPECT_EQ(fs.GetConstant(fs.CreateString("k")), 2);
}

// A marker is an instruction in the code, while a line record is a table entry that pairs a line
// with an instruction index. The test checks both and then shows that the records don't depend on
// the markers.
TEST_F(ScriptCompiler, LineMarkersAndRecordsFollowStatements)
{
    // Two statements on one line: one record. The block's marker that marks
    // no code gives way to its first statement's.
    const SQFunctionProto* f = Build("a = 1; b = 2\n{\nc = 3 }", true);
    ASSERT_TRUE(f);
    EXPECT_EQ(Disassemble(f),
              (Listing{"LINE_MARK 0 1 0 0", "LOAD_LITERAL 1 'a' 0 0", "LOAD_INTEGER 2 1 0 0", "SET_SLOT 1 0 1 2",
                       "LOAD_LITERAL 1 'b' 0 0", "LOAD_INTEGER 2 2 0 0", "SET_SLOT 1 0 1 2", "LINE_MARK 0 3 0 0",
                       "LOAD_LITERAL 1 'c' 0 0", "LOAD_INTEGER 2 3 0 0", "SET_SLOT 1 0 1 2", "LINE_MARK 0 3 0 0",
                       "RETURN_VALUE 255 0 0 0"}));
    ASSERT_EQ(f->_nlineinfos, 3);
    EXPECT_EQ(f->_lineinfos[0]._line, 1);
    EXPECT_EQ(f->_lineinfos[0]._op, 0);
    EXPECT_EQ(f->_lineinfos[1]._line, 3);
    EXPECT_EQ(f->_lineinfos[2]._line, 3);
    // The last record belongs to the closing return. The marker and three instructions for each of
    // a and b fill indexes 0 to 6, the marker and three for c fill 7 to 10, so the final marker is
    // at 11.
    EXPECT_EQ(f->_lineinfos[2]._op, 11);

    // Without markers the records are still made; an empty source is one return.
    const SQFunctionProto* bare = Build("x = 1\n\ny = 2");
    ASSERT_TRUE(bare);
    // One record for each of the two statements and one for the closing return.
    EXPECT_EQ(bare->_nlineinfos, 3);
    EXPECT_EQ(bare->_lineinfos[1]._line, 3);
    EXPECT_EQ(bare->_lineinfos[1]._op, 3);
    EXPECT_EQ(Disassemble(Build("")), (Listing{"RETURN_VALUE 255 0 0 0"}));
    // With markers on, even a source without statements gets a marker for its closing return.
    EXPECT_EQ(Disassemble(Build("", true)), (Listing{"LINE_MARK 0 1 0 0", "RETURN_VALUE 255 0 0 0"}));
}

TEST_F(ScriptCompiler, LocalsEndWithTheirBlock)
{
    // The code is a load for a at 0, a load for b at 1, the copy "a = b" at 2 and a load for c at
    // 3; the indexes checked below refer to these.
    const SQFunctionProto* f = Build("local a = 1\n{ local b = 2; a = b }\nlocal c = 3");
    ASSERT_TRUE(f);
    // b ends with its block and gives its slot to c.
    ASSERT_EQ(f->_nlocalvarinfos, 4);
    // Entries are written when a variable ends, not when it is declared. So b comes first, and the
    // ones still open at the end follow from the highest slot down: c, a and "this".
    EXPECT_EQ(Text(f->_localvarinfos[0]._name), "b");
    EXPECT_EQ(f->_localvarinfos[0]._pos, 2u);
    // The range starts after the load that gives b its value and ends with the last instruction of
    // the block. Here both are the copy at index 2.
    EXPECT_EQ(f->_localvarinfos[0]._start_op, 2u);
    EXPECT_EQ(f->_localvarinfos[0]._end_op, 2u);
    EXPECT_EQ(Text(f->_localvarinfos[1]._name), "c");
    // The same slot as b. A slot number alone does not name a variable; the instruction range is
    // needed to tell the two apart.
    EXPECT_EQ(f->_localvarinfos[1]._pos, 2u);
    EXPECT_EQ(Text(f->_localvarinfos[2]._name), "a");
    EXPECT_EQ(Text(f->_localvarinfos[3]._name), "this");
    // Slots for "this", for a and for the one that b and c share. Without the reuse this would be
    // 4.
    EXPECT_EQ(f->_stacksize, 3);
}

TEST_F(ScriptCompiler, StackOfTwoHundredFiftySixSlotsCompiles)
{
    // The locals have no initial values, so no temporary is needed above them and the stack size
    // is just the number of slots.
    std::string source = "local v0";
    for (int i = 1; i < 255; i++)
        source += ", v" + std::to_string(i);
    // this and 255 locals: 256 slots.
    const SQFunctionProto* f = Build(source);
    ASSERT_TRUE(f);
    // The largest frame accepted: one more local gives "internal compiler error: too many locals",
    // as the compile error tests check.
    EXPECT_EQ(f->_stacksize, 256);
}

TEST_F(ScriptCompiler, ConstantsOutliveAFailedCompilationAndReachLaterOnes)
{
    SQObjectPtr proto;
    // The error has to come after the declarations: both are complete when the unfinished "K +" on
    // the third line fails. Constants are stored as they are declared and are not taken back when
    // the rest of the source fails.
    EXPECT_FALSE(CompileText(vm, "const K = 7\nenum E { A, B }\nlocal x = K +", proto));
    EXPECT_EQ(sq_type(proto), OT_NULL);
    const SQFunctionProto* f = Build("local x = K, y = E.B");
    ASSERT_TRUE(f);
    // K and E.B are replaced by their values 7 and 1 while compiling, so the listing has no
    // look-up by name. That is possible only if the second compile found what the failed one had
    // declared.
    EXPECT_EQ(Disassemble(f), (Listing{"LOAD_INTEGER 1 7 0 0", "LOAD_INTEGER 2 1 0 0", "RETURN_VALUE 255 0 0 0"}));
    SQObjectPtr value;
    // The constant is also read straight from the table in ss, which shows where it is kept
    // between compiles.
    ASSERT_TRUE(_table(ss->_consts)->Get(Str("K"), value));
    EXPECT_EQ(_integer(value), 7);
}

// A for loop's step is compiled before the body and moved after it. Moved,
// it must stay the code it was: the same as the step written as the last
// statement of a while loop's body, whether or not it jumps inside itself.
TEST_F(ScriptCompiler, ForStepKeepsItsCodeWhenMovedAfterTheBody)
{
    // The steps differ in what moving them could disturb: plain instructions, results whose target
    // register is changed after they were emitted, and jumps within the step, whose distances must
    // still fit at the new place.
    const char* const steps[] = {
        // No jumps: the code did not change when the move was mended.
        "x--",
        "x += 2",
        "x = x - 1",
        "x = t.n, y = x",
        "f(x, y)",
        // A member read or arithmetic result retargeted into a local, then copied on.
        "y = x = x - 1",
        "x = t[x], y = x",
        // Jumps inside the step.
        "x = x > 0 ? x - 1 : null",
        "x = x > 0 ? null : x - 1",
        "x = x == 0 ? null : x > 5 ? x - 5 : x - 1",
        "x = x && x - 1",
        "x = y || x - 1",
        "x = f(x > 0 ? x - 1 : null)",
        "t.n = x ? 1 : 2",
        "x--, y = x ? y : 0",
    };
    for (const char* step : steps)
    {
        // x, y and t are declared as locals so that the steps work on registers; f is left
        // undeclared and is looked up when called.
        const std::string head = "local x = 3, y = 0, t = {}\n";
        const SQFunctionProto* loop = Build(head + "for (; x != null; " + step + ") y++");
        // Here the step is compiled in its final place and nothing is moved, so its listing serves
        // as the expected result. Condition and body match those of the for loop, and line markers
        // are off in both, so any difference comes from the step.
        const SQFunctionProto* reference = Build(head + "while (x != null) { y++; " + step + " }");
        if (loop && reference)
        {
            // The whole listings are compared, so the loop's exit jump and its jump back are
            // checked along with the step.
            EXPECT_EQ(Disassemble(loop), Disassemble(reference)) << step;
        }
    }
}

TEST_F(ScriptCompiler, ForeachInsideASwitchCaseLeavesTheTestedValue)
{
    // The loop's container is a temporary; the switch must still pop its own value.
    const SQFunctionProto* f = Build("switch (v) { case 1: foreach (x in [1]) {} }\nlocal after = 2");
    ASSERT_TRUE(f);
    // Register 1 holds the tested value v, 2 the array being looped over and 3 to 5 the loop's own
    // variables. "after" is then loaded into register 1, which shows that both the array and v
    // were released; if one were left behind, the local would land in a higher register. The
    // case's JUMP_IF_FALSE at index 3 lands on 4 + 7 = 11, that same load.
    EXPECT_EQ(Disassemble(f),
              (Listing{"GET_LITERAL_KEY 1 'v' 0 0", "LOAD_INTEGER 2 1 0 0", "TEST_EQUAL 2 2 1 0",
                       "JUMP_IF_FALSE 2 7 0 0", "NEW_ARRAY 2 1 0 0", "LOAD_INTEGER 3 1 0 0", "ARRAY_APPEND 2 3 0 0",
                       "LOAD_NULLS 3 3 0 0", "FOREACH_STEP 2 2 3 0", "FOREACH_GENERATOR_END 2 2 3 0", "JUMP 0 -3 0 0",
                       "LOAD_INTEGER 1 2 0 0", "RETURN_VALUE 255 0 0 0"}));
}
} // namespace
