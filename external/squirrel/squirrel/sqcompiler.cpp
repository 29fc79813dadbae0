// One pass from tokens to instructions. Each operand leaves its value on the target stack, and its expression
// state says what that is: a local's slot, a member (or its object and key, kept for a store) or a temporary.
#include "external/squirrel/squirrel/sqcompiler.h"

#include "external/squirrel/squirrel/sqstate.h"
#include "external/squirrel/squirrel/sqstring.h"
#include "external/squirrel/squirrel/sqtable.h"
#include "external/squirrel/squirrel/sqvm.h"

#include <bit>
#include <cstdarg>
#include <cstdio>

namespace
{
// Thrown by SQCompiler::Error and caught in SQCompiler::Compile; it never
// leaves the compiler. Unwinding runs every destructor on the way.
struct SQCompileError
{
};
} // namespace

// Runs one compilation with a parser that lives on this stack frame. The result is assigned to out
// as the last step of a successful run, so a false return leaves out as it was and the message is
// in the vm's _lasterror.
bool Compile(SQVM* vm, SQLexReadFunction rg, SQUserPointer up, const SQChar* sourcename, SQObjectPtr& out,
             bool raiseerror, bool lineinfo)
{
    SQCompiler p(vm, rg, up, sourcename, raiseerror, lineinfo);
    return p.Compile(out);
}

SQCompiler::SQCompiler(SQVM* v, SQLexReadFunction rg, SQUserPointer up, const SQChar* sourcename, bool raiseerror,
                       bool lineinfo)
    : _token(0)
    , _fs(nullptr)
    , _lineinfo(lineinfo)
    , _raiseerror(raiseerror)
    , _depth(0)
    , _vm(v)
    , _ss(v->_sharedstate)
    , _readf(rg)
    , _up(up)
{
    _sourcename = SQString::Create(_ss, sourcename);
    _compilererror[0] = 0;
}

// Formats into the fixed buffer, where a longer message is cut off, and throws. Control does not
// come back to the caller, so code after a call to Error can rely on the tested condition not
// holding.
void SQCompiler::Error(const SQChar* s, ...)
{
    va_list vl;
    va_start(vl, s);
    std::vsnprintf(_compilererror, sizeof(_compilererror), s, vl);
    va_end(vl);
    throw SQCompileError();
}

// The callback form of Error handed to the lexer and the function state, with the compiler itself
// as ud. The message goes through "%s" so that a percent sign in it is not read as a format.
void SQCompiler::ThrowError(void* ud, const SQChar* s) { static_cast<SQCompiler*>(ud)->Error("%s", s); }

// Bounds the native recursion of the parser. Statement, Expression, UnaryOp, EmitShortCircuit and
// MarkedOperand each hold one of these while they run, so deeply nested source ends in a compile
// error before it can exhaust the C++ stack. A new recursive path through the grammar has to pass
// one of them.
SQCompiler::SQNestingLevel::SQNestingLevel(SQCompiler& compiler)
    : _compiler(compiler)
{
    // The error ends the compilation, so the count is never undone then.
    if (++_compiler._depth > MAX_SYNTAX_DEPTH)
        _compiler.Error("nesting too deep");
}

bool SQCompiler::Compile(SQObjectPtr& o)
{
    // Declared outside the try block with this as the error callback's data, so errors raised by
    // the function state reach the same catch as the parser's own. _fs points at it until
    // CreateFunction switches to a child state.
    SQFuncState funcstate(_ss, nullptr, ThrowError, this);
    try
    {
        funcstate._name = funcstate.CreateString("main");
        _fs = &funcstate;
        // The implicit first parameter takes slot 0. The rest of the compiler relies on that when
        // it uses register 0 as this, for example in FunctionStatement, IdentifierFactor and plain
        // calls.
        _fs->AddParameter(_fs->CreateString("this"));
        _fs->_sourcename = _sourcename;
        const SQInteger stacksize = _fs->GetStackSize();
        // The lexer reads the first character here, inside the error path.
        _lex.Init(_ss, _readf, _up, ThrowError, this);
        // Reads the first token. From here on _token holds the next token not yet consumed, which
        // is what the parsing methods expect on entry.
        Lex();
        while (_token > 0)
        {
            Statement();
            TopLevelStatementEnd();
        }
        // Drops the script's top-level locals but keeps this, then adds a return without a value
        // for a script that runs off its end. The last slot is dropped just before the prototype
        // is built.
        _fs->SetStackSize(stacksize);
        _fs->AddLineInfos(_lex._currentline, _lineinfo, true);
        _fs->AddInstruction(SQOpcode::RETURN_VALUE, SQ_NO_REGISTER, 0);
        _fs->SetStackSize(0);
        o = _fs->BuildProto();
    }
    catch (const SQCompileError&)
    {
        // The handler is called only when the caller asked for it and one is set, while _lasterror
        // is written either way. The source name is checked for being a string because it may be
        // missing.
        if (_raiseerror && _ss->_compilererrorhandler)
        {
            _ss->_compilererrorhandler(_vm, _compilererror,
                                       sq_type(_sourcename) == OT_STRING ? _stringval(_sourcename) : "unknown",
                                       _lex._currentline, _lex._currentcolumn);
        }
        _vm->_lasterror = SQString::Create(_ss, _compilererror, -1);
        return false;
    }
    return true;
}

// --- Tokens ---

SQObjectPtr SQCompiler::Expect(SQInteger tok)
{
    if (_token != tok && !(tok == TK_IDENTIFIER && _token == TK_CONSTRUCTOR))
    {
        // Single-character tokens are their own character code, so they can be printed with %c.
        // Tokens above 255 need a name, and one that Tok2Str cannot name is shown as an empty
        // string.
        if (tok > 255)
        {
            const SQChar* etypename;
            switch (tok)
            {
                case TK_IDENTIFIER: etypename = "IDENTIFIER"; break;
                case TK_STRING_LITERAL: etypename = "STRING_LITERAL"; break;
                case TK_INTEGER: etypename = "INTEGER"; break;
                case TK_FLOAT: etypename = "FLOAT"; break;
                default: etypename = _lex.Tok2Str(tok); break;
            }
            Error("expected '%s'", etypename ? etypename : "");
        }
        Error("expected '%c'", static_cast<int>(tok));
    }
    // The value has to be taken before Lex, which moves the lexer on to the next token. String
    // literals are created with their explicit length, so a zero character inside one does not cut
    // it short.
    SQObjectPtr ret;
    switch (tok)
    {
        case TK_IDENTIFIER: ret = _fs->CreateString(_lex._svalue); break;
        case TK_STRING_LITERAL: ret = _fs->CreateString(_lex._svalue, _lex.StringLength()); break;
        case TK_INTEGER: ret = SQObjectPtr(_lex._nvalue); break;
        case TK_FLOAT: ret = SQObjectPtr(_lex._fvalue); break;
    }
    Lex();
    return ret;
}

// Reads the constant that const and enum accept: an integer, a float or a string, with an optional
// minus before the two numbers. It is evaluated here and emits no instruction, so an expression
// such as 1 + 2 is not possible in its place.
SQObjectPtr SQCompiler::ExpectScalar()
{
    SQObjectPtr val;
    switch (_token)
    {
        case TK_INTEGER: val = SQObjectPtr(_lex._nvalue); break;
        case TK_FLOAT: val = SQObjectPtr(_lex._fvalue); break;
        case TK_STRING_LITERAL: val = _fs->CreateString(_lex._svalue, _lex.StringLength()); break;
        case '-':
            Lex();
            switch (_token)
            {
                case TK_INTEGER:
                    // Negating as unsigned wraps instead of overflowing, so the smallest integer
                    // maps to itself without undefined behaviour. For 5 the result is the bit
                    // pattern of -5.
                    val = SQObjectPtr(static_cast<SQInteger>(0u - static_cast<SQUnsignedInteger>(_lex._nvalue)));
                    break;
                case TK_FLOAT:
                    // Flipping the sign bit also turns 0.0 into -0.0, which subtracting from zero
                    // would not do.
                    val = SQObjectPtr(std::bit_cast<SQFloat>(std::bit_cast<uint32_t>(_lex._fvalue) ^ 0x80000000u));
                    break;
                default: Error("scalar expected : integer,float");
            }
            break;
        default: Error("scalar expected : integer,float or string");
    }
    Lex();
    return val;
}

// A statement ends at a line break before the current token, at the end of the input, before a
// closing brace or at a semicolon. The token is only looked at; OptionalSemicolon is what consumes
// a semicolon.
bool SQCompiler::IsEndOfStatement() { return _lex._prevtoken == '\n' || _token == 0 || _token == '}' || _token == ';'; }

void SQCompiler::OptionalSemicolon()
{
    if (_token == ';')
    {
        Lex();
        return;
    }
    if (!IsEndOfStatement())
        Error("end of statement expected (; or lf)");
}

// A statement that ended in a closing brace needs no terminator, so another one may follow on the
// same line.
void SQCompiler::TopLevelStatementEnd()
{
    if (_lex._prevtoken != '}')
        OptionalSemicolon();
}

// Inside a block a statement may already have taken its semicolon, as the empty statement and
// const do. Asking for a second terminator would then reject valid source.
void SQCompiler::BlockStatementEnd()
{
    if (_lex._prevtoken != '}' && _lex._prevtoken != ';')
        OptionalSemicolon();
}

// --- Statements ---

void SQCompiler::Statement()
{
    const SQNestingLevel level(*this);
    _fs->AddLineInfos(_lex._currentline, _lineinfo);
    switch (_token)
    {
        case ';': Lex(); break;
        case TK_IF: IfStatement(); break;
        case TK_WHILE: WhileStatement(); break;
        case TK_DO: DoWhileStatement(); break;
        case TK_FOR: ForStatement(); break;
        case TK_FOREACH: ForEachStatement(); break;
        case TK_SWITCH: SwitchStatement(); break;
        case TK_LOCAL: LocalDeclStatement(); break;
        case TK_RETURN:
        case TK_YIELD: ReturnStatement(); break;
        case TK_BREAK:
            BreakContinueStatement(_fs->_breaktargets, _fs->_unresolvedbreaks, "'break' has to be in a loop block");
            break;
        case TK_CONTINUE:
            BreakContinueStatement(_fs->_continuetargets, _fs->_unresolvedcontinues,
                                   "'continue' has to be in a loop block");
            break;
        case TK_FUNCTION: FunctionStatement(); break;
        case TK_CLASS: ClassStatement(); break;
        case TK_ENUM: EnumStatement(); break;
        case '{':
        {
            // Locals declared in the braces end with them: resetting the stack size frees their
            // slots for the code that follows.
            const SQInteger stacksize = _fs->GetStackSize();
            Lex();
            Statements();
            Expect('}');
            _fs->SetStackSize(stacksize);
            break;
        }
        case TK_TRY: TryCatchStatement(); break;
        case TK_THROW:
            Lex();
            CommaExpr();
            _fs->AddInstruction(SQOpcode::THROW_VALUE, _fs->PopTarget());
            break;
        case TK_CONST: ConstStatement(); break;
        default:
            CommaExpr();
            // An expression statement's value is not used, but its target must still be popped or
            // the following statements would work one slot too high.
            _fs->PopTarget();
            break;
    }
    // Stops the next instruction from being folded into this statement's last one. Callers take
    // Count() right after a statement as a jump target, and that position must stay the start of a
    // separate instruction.
    _fs->SnoozeOpt();
}

// Stops in front of a closing brace, case or default without consuming it, so blocks and switch
// bodies can share it. At the end of the input the call to Statement raises "expression expected",
// so an unclosed block cannot loop forever.
void SQCompiler::Statements()
{
    while (_token != '}' && _token != TK_CASE && _token != TK_DEFAULT)
    {
        Statement();
        BlockStatementEnd();
    }
}

// Emits a jump whose destination is not known yet and records its position. The construct that
// owns the target fills in the offset through ResolveJumps when it ends. targets has one entry per
// enclosing construct, and its top counts the try blocks opened since that construct began.
void SQCompiler::BreakContinueStatement(SQIntVec& targets, SQIntVec& unresolved, const SQChar* error)
{
    if (targets.size() == 0)
        Error("%s", error);
    // Leaving the construct leaves the try blocks opened inside it.
    if (targets.top() > 0)
        _fs->AddInstruction(SQOpcode::POP_TRAPS, targets.top(), 0);
    // The operand is a placeholder; ResolveJumps overwrites it with the real offset.
    _fs->AddInstruction(SQOpcode::JUMP, 0, -1234);
    unresolved.push_back(_fs->GetCurrentPos());
    Lex();
}

// Evaluates the constant at compile time and stores it in the shared state's table, with no
// instruction emitted. IdentifierFactor later loads the value directly wherever the name is not a
// local or an outer value.
void SQCompiler::ConstStatement()
{
    Lex();
    SQObjectPtr id = Expect(TK_IDENTIFIER);
    Expect('=');
    SQObjectPtr val = ExpectScalar();
    OptionalSemicolon();
    _table(_ss->_consts)->NewSlot(id, val);
}

void SQCompiler::ReturnStatement()
{
    SQOpcode op = SQOpcode::RETURN_VALUE;
    if (_token == TK_YIELD)
    {
        op = SQOpcode::YIELD_VALUE;
        // One yield is enough to mark the function being compiled as a generator.
        _fs->_bgenerator = true;
    }
    Lex();
    // A return leaves the function's open try blocks for good, so their traps are removed. A yield
    // keeps them, because the function resumes inside the same try blocks.
    const bool popTraps = op == SQOpcode::RETURN_VALUE && _fs->_traps > 0;
    // The value must start on the same line as the keyword. A return followed by a line break
    // returns nothing, and the next line is compiled as a separate statement.
    if (_lex._prevtoken != '\n' && _token != 0 && _token != ';' && _token != '}')
    {
        // The position where the expression's code starts is kept for _returnexp, which is -1 when
        // there is no value.
        const SQInteger retexp = _fs->Count();
        // The value is computed before the traps are popped, so an exception thrown by the
        // expression is still caught by the surrounding try.
        CommaExpr();
        if (popTraps)
            _fs->AddInstruction(SQOpcode::POP_TRAPS, _fs->_traps, 0);
        _fs->_returnexp = retexp;
        _fs->AddInstruction(op, 1, _fs->PopTarget());
    }
    else
    {
        if (popTraps)
            _fs->AddInstruction(SQOpcode::POP_TRAPS, _fs->_traps, 0);
        _fs->_returnexp = -1;
        _fs->AddInstruction(op, SQ_NO_REGISTER, 0);
    }
}

// Compiles the condition, a jump over the body and, with an else, a second jump over that branch.
// Both jumps are emitted without an offset and patched once the code after them has been measured.
void SQCompiler::IfStatement()
{
    Lex();
    Expect('(');
    CommaExpr();
    Expect(')');
    _fs->AddInstruction(SQOpcode::JUMP_IF_FALSE, _fs->PopTarget());
    const SQInteger jnepos = _fs->GetCurrentPos();
    SQInteger stacksize = _fs->GetStackSize();

    Statement();
    // The semicolon has to be consumed before looking for else, so that "if (a) b; else c" works.
    // Directly before else or a closing brace no terminator is needed.
    if (_token == ';')
        Lex();
    else if (_token != '}' && _token != TK_ELSE)
        TopLevelStatementEnd();
    _fs->SetStackSize(stacksize);
    const SQInteger endifblock = _fs->Count();

    bool haselse = false;
    if (_token == TK_ELSE)
    {
        haselse = true;
        stacksize = _fs->GetStackSize();
        _fs->AddInstruction(SQOpcode::JUMP);
        const SQInteger jmppos = _fs->GetCurrentPos();
        Lex();
        Statement();
        OptionalSemicolon();
        _fs->SetStackSize(stacksize);
        _fs->SetIntructionParam(jmppos, 1, JumpOffset(jmppos, _fs->Count()));
    }
    // With an else, a false condition must land one instruction further on, past the jump that
    // ends the first branch. If the test is at 5 and the body takes 6 to 8, endifblock is 9, the
    // jump sits at 9 and the else branch starts at 10.
    _fs->SetIntructionParam(jnepos, 1, JumpOffset(jnepos, endifblock + (haselse ? 1 : 0)));
}

// Opens a construct that break, and optionally continue, can leave. The caller keeps the two
// counts of pending jumps and hands them to EndBreakableBlock, which treats whatever was added
// since as its own. The pushed zeros say that no try block is open inside it yet.
void SQCompiler::BeginBreakableBlock(SQInteger& nbreaks, SQInteger& ncontinues, bool continuable)
{
    nbreaks = static_cast<SQInteger>(_fs->_unresolvedbreaks.size());
    ncontinues = static_cast<SQInteger>(_fs->_unresolvedcontinues.size());
    _fs->_breaktargets.push_back(0);
    if (continuable)
        _fs->_continuetargets.push_back(0);
}

// Patches the last count entries of jumps to lead to target and removes them. Inner constructs
// have already removed theirs, so the entries at the back belong to the construct now ending.
void SQCompiler::ResolveJumps(SQIntVec& jumps, SQInteger count, SQInteger target)
{
    while (count-- > 0)
    {
        const SQInteger pos = jumps.back();
        _fs->SetIntructionParams(pos, 0, JumpOffset(pos, target), 0, 0);
        jumps.pop_back();
    }
}

// Must be called after the construct's last instruction is emitted, because breaks are sent to
// Count(), the position that follows. A continuetarget of -1 means no continue target was pushed,
// so none is popped and pending continues stay for an enclosing loop.
void SQCompiler::EndBreakableBlock(SQInteger nbreaks, SQInteger ncontinues, SQInteger continuetarget)
{
    if (continuetarget != -1)
    {
        ResolveJumps(_fs->_unresolvedcontinues, static_cast<SQInteger>(_fs->_unresolvedcontinues.size()) - ncontinues,
                     continuetarget);
    }
    ResolveJumps(_fs->_unresolvedbreaks, static_cast<SQInteger>(_fs->_unresolvedbreaks.size()) - nbreaks, _fs->Count());
    _fs->_breaktargets.pop_back();
    if (continuetarget != -1)
        _fs->_continuetargets.pop_back();
}

// With debug information every loop pass and every function entry passes a
// line mark, so a debug hook sees all code that runs repeatedly.
void SQCompiler::LoopMark()
{
    if (!_lineinfo)
        return;
    // Not folded into a marker before it: the loop's jump target may lie
    // between the two.
    _fs->SnoozeOpt();
    _fs->AddLineInfos(_lex._currentline, true, true);
}

// The condition is compiled at the top and the body ends in a jump back to it, so continue leads
// to the same place and tests the condition again.
void SQCompiler::WhileStatement()
{
    const SQInteger jmppos = _fs->Count();
    Lex();
    Expect('(');
    CommaExpr();
    Expect(')');

    SQInteger nbreaks, ncontinues;
    BeginBreakableBlock(nbreaks, ncontinues, true);
    _fs->AddInstruction(SQOpcode::JUMP_IF_FALSE, _fs->PopTarget());
    const SQInteger jzpos = _fs->GetCurrentPos();
    const SQInteger stacksize = _fs->GetStackSize();
    LoopMark();
    Statement();
    _fs->SetStackSize(stacksize);
    // The back jump is added before the exit is patched. Otherwise a false condition would land on
    // this jump and run the loop again.
    _fs->AddInstruction(SQOpcode::JUMP, 0, JumpOffset(_fs->Count(), jmppos));
    _fs->SetIntructionParam(jzpos, 1, JumpOffset(jzpos, _fs->Count()));
    EndBreakableBlock(nbreaks, ncontinues, jmppos);
}

// The body comes first and the test jumps back to it when true. Continue leads to the start of the
// condition rather than of the body, so it still decides whether another pass runs.
void SQCompiler::DoWhileStatement()
{
    Lex();
    const SQInteger jzpos = _fs->Count();
    const SQInteger stacksize = _fs->GetStackSize();
    SQInteger nbreaks, ncontinues;
    BeginBreakableBlock(nbreaks, ncontinues, true);
    LoopMark();
    Statement();
    _fs->SetStackSize(stacksize);
    Expect(TK_WHILE);
    const SQInteger continuetrg = _fs->Count();
    Expect('(');
    CommaExpr();
    Expect(')');
    // Count() is the position this jump is about to take, so the offset back to the body can be
    // computed before the instruction exists.
    _fs->AddInstruction(SQOpcode::JUMP_IF_TRUE, _fs->PopTarget(), JumpOffset(_fs->Count(), jzpos));
    EndBreakableBlock(nbreaks, ncontinues, continuetrg);
}

// The code is laid out as initializer, condition, body, step and jump back to the condition.
// Variables of the initializer keep their slots for the whole loop and are dropped after the back
// jump.
void SQCompiler::ForStatement()
{
    Lex();
    const SQInteger stacksize = _fs->GetStackSize();
    Expect('(');
    if (_token == TK_LOCAL)
        LocalDeclStatement();
    else if (_token != ';')
    {
        CommaExpr();
        _fs->PopTarget();
    }
    Expect(';');
    // The condition is the target of the back jump, so its first instruction must not be merged
    // with the end of the initializer.
    _fs->SnoozeOpt();

    const SQInteger jmppos = _fs->Count();
    // Stays -1 when the condition is empty. A test for zero would not do, since 0 is a valid
    // instruction position.
    SQInteger jzpos = -1;
    if (_token != ';')
    {
        CommaExpr();
        _fs->AddInstruction(SQOpcode::JUMP_IF_FALSE, _fs->PopTarget());
        jzpos = _fs->GetCurrentPos();
    }
    Expect(';');
    _fs->SnoozeOpt();

    // The step is compiled here but runs after the body: keep its code aside.
    const SQInteger expstart = _fs->Count();
    if (_token != ')')
    {
        CommaExpr();
        _fs->PopTarget();
    }
    Expect(')');
    // Keeps the step a whole number of separate instructions, which the count taken next depends
    // on. Its inner jumps are relative, so the block can be moved as a unit without patching them.
    _fs->SnoozeOpt();
    const SQInteger expsize = _fs->Count() - expstart;
    sqvector<SQInstruction> exp;
    for (SQInteger i = 0; i < expsize; i++)
        exp.push_back(_fs->GetInstruction(expstart + i));
    _fs->PopInstructions(expsize);

    SQInteger nbreaks, ncontinues;
    BeginBreakableBlock(nbreaks, ncontinues, true);
    LoopMark();
    Statement();
    // Taken after the body and before the step is put back, so continue runs the step before
    // testing the condition.
    const SQInteger continuetrg = _fs->Count();
    _fs->PushInstructions(exp);
    _fs->AddInstruction(SQOpcode::JUMP, 0, JumpOffset(_fs->Count(), jmppos));
    // A loop without a condition has no exit jump; the one with a condition
    // is patched even when it is the function's first instruction.
    if (jzpos != -1)
        _fs->SetIntructionParam(jzpos, 1, JumpOffset(jzpos, _fs->Count()));
    _fs->SetStackSize(stacksize);
    EndBreakableBlock(nbreaks, ncontinues, continuetrg);
}

// Keeps the container on the target stack and its loop state in three locals behind it. The step
// instruction at the top either prepares the next pass or leaves the loop, and continue goes back
// to it.
void SQCompiler::ForEachStatement()
{
    SQObjectPtr idxname, valname;
    Lex();
    Expect('(');
    valname = Expect(TK_IDENTIFIER);
    if (_token == ',')
    {
        idxname = valname;
        Lex();
        valname = Expect(TK_IDENTIFIER);
    }
    else
        idxname = _fs->CreateString("@INDEX@");
    Expect(TK_IN);

    const SQInteger stacksize = _fs->GetStackSize();
    Expression();
    Expect(')');
    const SQInteger container = _fs->TopTarget();

    // Key, value and iteration position take three consecutive slots.
    const SQInteger indexpos = _fs->PushLocalVariable(idxname);
    _fs->AddInstruction(SQOpcode::LOAD_NULLS, indexpos, 1);
    const SQInteger valuepos = _fs->PushLocalVariable(valname);
    _fs->AddInstruction(SQOpcode::LOAD_NULLS, valuepos, 1);
    const SQInteger itrpos = _fs->PushLocalVariable(_fs->CreateString("@ITERATOR@"));
    _fs->AddInstruction(SQOpcode::LOAD_NULLS, itrpos, 1);

    // Taken after the three slots are cleared, so the clearing runs once and the later passes keep
    // the iteration position.
    const SQInteger jmppos = _fs->Count();
    _fs->AddInstruction(SQOpcode::FOREACH_STEP, container, 0, indexpos);
    const SQInteger foreachpos = _fs->GetCurrentPos();
    _fs->AddInstruction(SQOpcode::FOREACH_GENERATOR_END, container, 0, indexpos);

    SQInteger nbreaks, ncontinues;
    BeginBreakableBlock(nbreaks, ncontinues, true);
    LoopMark();
    Statement();
    _fs->AddInstruction(SQOpcode::JUMP, 0, JumpOffset(_fs->Count(), jmppos));
    // Both leave to the first instruction after the loop; the interpreter
    // takes 1 off the generator end's offset.
    _fs->SetIntructionParam(foreachpos, 1, _fs->Count() - foreachpos - 1);
    _fs->SetIntructionParam(foreachpos + 1, 1, _fs->Count() - foreachpos - 1);
    _fs->SetStackSize(stacksize);
    // The container's slot ended with the loop: drop its target too, so that
    // no stale target is left for an enclosing construct to pop.
    _fs->DiscardTarget();
    EndBreakableBlock(nbreaks, ncontinues, jmppos);
}

// Compares the value with one case after another in source order, without a jump table. The value
// stays on the target stack until the closing brace, so each test can read it. Only a break target
// is pushed, so a continue in a case belongs to the loop around the switch.
void SQCompiler::SwitchStatement()
{
    Lex();
    Expect('(');
    CommaExpr();
    Expect(')');
    Expect('{');
    const SQInteger expr = _fs->TopTarget();
    bool bfirst = true;
    SQInteger tonextcondjmp = -1;
    SQInteger skipcondjmp = -1;
    const SQInteger nbreaks = static_cast<SQInteger>(_fs->_unresolvedbreaks.size());
    _fs->_breaktargets.push_back(0);
    while (_token == TK_CASE)
    {
        if (!bfirst)
        {
            // The previous case's body falls through past this test.
            _fs->AddInstruction(SQOpcode::JUMP, 0, 0);
            skipcondjmp = _fs->GetCurrentPos();
            // The previous case's failed test comes here, to the next test. Example: a test jump
            // at 12 with its body at 13 and 14 is followed by the skip jump at 15, so the failed
            // test goes to 16. If the next test jump is at 18, the skip jump at 15 leads to 19,
            // the second body.
            _fs->SetIntructionParam(tonextcondjmp, 1, JumpOffset(tonextcondjmp, _fs->Count()));
        }
        Lex();
        Expression();
        Expect(':');
        const SQInteger trg = _fs->PopTarget();
        // The case value's temporary also receives the result of the comparison. It is already
        // popped, so the body can use the slot again.
        _fs->AddInstruction(SQOpcode::TEST_EQUAL, trg, trg, expr, 0);
        _fs->AddInstruction(SQOpcode::JUMP_IF_FALSE, trg, 0);
        if (skipcondjmp != -1)
            _fs->SetIntructionParam(skipcondjmp, 1, JumpOffset(skipcondjmp, _fs->Count()));
        tonextcondjmp = _fs->GetCurrentPos();
        const SQInteger stacksize = _fs->GetStackSize();
        Statements();
        _fs->SetStackSize(stacksize);
        bfirst = false;
    }
    // A failed last test leads to the default body, or to the end when there is none. The last
    // case's body runs straight into the same place without a jump.
    if (tonextcondjmp != -1)
        _fs->SetIntructionParam(tonextcondjmp, 1, JumpOffset(tonextcondjmp, _fs->Count()));
    // Default has to come last. A case after it stops Statements and then fails the check for the
    // closing brace.
    if (_token == TK_DEFAULT)
    {
        Lex();
        Expect(':');
        const SQInteger stacksize = _fs->GetStackSize();
        Statements();
        _fs->SetStackSize(stacksize);
    }
    Expect('}');
    _fs->PopTarget();
    ResolveJumps(_fs->_unresolvedbreaks, static_cast<SQInteger>(_fs->_unresolvedbreaks.size()) - nbreaks, _fs->Count());
    _fs->_breaktargets.pop_back();
}

// Compiles one or more variables separated by commas. The name is registered after its
// initializer, so in "local a = a" the right side still means whatever a meant before.
void SQCompiler::LocalDeclStatement()
{
    do
    {
        Lex();
        SQObjectPtr varname = Expect(TK_IDENTIFIER);
        if (_token == '=')
        {
            Lex();
            Expression();
            // Popping and pushing again yields the slot the new variable will take. A temporary is
            // already there and needs no copy, but in "local b = a" the source is the slot of a,
            // and without the copy both names would share one register.
            const SQInteger src = _fs->PopTarget();
            const SQInteger dest = _fs->PushTarget();
            if (dest != src)
                _fs->AddInstruction(SQOpcode::COPY_REGISTER, dest, src);
        }
        else
            _fs->AddInstruction(SQOpcode::LOAD_NULLS, _fs->PushTarget(), 1);
        // Gives the slot back as a temporary so that the variable declared next takes the same
        // one, with the value already in it.
        _fs->PopTarget();
        _fs->PushLocalVariable(varname);
    } while (_token == ',');
}

// Stores a new closure as a member of this, or of the object reached through a path. For "function
// A::B::f()" it loads A from this, then B from A, and leaves B and the key "f" on the target stack
// for the store. The last name also becomes the function's name.
void SQCompiler::FunctionStatement()
{
    Lex();
    SQObjectPtr id = Expect(TK_IDENTIFIER);
    _fs->PushTarget(0);
    _fs->AddInstruction(SQOpcode::LOAD_LITERAL, _fs->PushTarget(), _fs->GetConstant(id));
    while (_token == TK_DOUBLE_COLON)
    {
        EmitMemberOp(SQOpcode::GET_SLOT);
        Lex();
        id = Expect(TK_IDENTIFIER);
        _fs->AddInstruction(SQOpcode::LOAD_LITERAL, _fs->PushTarget(), _fs->GetConstant(id));
    }
    Expect('(');
    CreateFunction(id);
    _fs->AddInstruction(SQOpcode::MAKE_CLOSURE, _fs->PushTarget(), static_cast<SQInteger>(_fs->_functions.size()) - 1);
    EmitDerefOp(SQOpcode::NEW_SLOT);
    _fs->PopTarget();
}

// Compiles the name as a marked operand, so its object and key stay on the target stack. ClassExp
// puts the class on top of them and the store takes all three. Locals, outer values and constants
// have no such pair and are rejected.
void SQCompiler::ClassStatement()
{
    const SQExpState es = MarkedOperand();
    if (es._deref == DEREF_NO_DEREF)
        Error("invalid class name");
    if (es._deref != DEREF_FIELD)
        Error("cannot create a class in a local with the syntax(class <local>)");
    ClassExp();
    EmitDerefOp(SQOpcode::NEW_SLOT);
    _fs->PopTarget();
}

// Builds the table at compile time and stores it among the constants; no instruction is emitted.
// In "enum E { A, B = 10, C }" A is 0, B is 10 and C is 1, because an explicit value does not move
// the counter. Commas between members are optional.
void SQCompiler::EnumStatement()
{
    Lex();
    SQObjectPtr id = Expect(TK_IDENTIFIER);
    Expect('{');
    SQObjectPtr table = _fs->CreateTable();
    // The counter moves only when it gives a value.
    SQInteger nval = 0;
    while (_token != '}')
    {
        SQObjectPtr key = Expect(TK_IDENTIFIER);
        SQObjectPtr val;
        if (_token == '=')
        {
            Lex();
            val = ExpectScalar();
        }
        else
            val = SQObjectPtr(nval++);
        _table(table)->NewSlot(key, val);
        if (_token == ',')
            Lex();
    }
    _table(_ss->_consts)->NewSlot(id, table);
    Lex();
}

// Guards the first statement with a trap and jumps over the handler when it completes. The trap
// counts are raised only while that statement is compiled, so return, break and continue in it
// remove the trap first; in the handler the counts are back to their earlier values.
void SQCompiler::TryCatchStatement()
{
    Lex();
    // Both operands are unknown here. The offset of the handler and the slot of the exception
    // variable are filled in below, once the guarded code and the catch clause have been read.
    _fs->AddInstruction(SQOpcode::PUSH_TRAP, 0, 0);
    _fs->_traps++;
    if (_fs->_breaktargets.size())
        _fs->_breaktargets.top()++;
    if (_fs->_continuetargets.size())
        _fs->_continuetargets.top()++;
    const SQInteger trappos = _fs->GetCurrentPos();
    Statement();
    _fs->_traps--;
    _fs->AddInstruction(SQOpcode::POP_TRAPS, 1, 0);
    if (_fs->_breaktargets.size())
        _fs->_breaktargets.top()--;
    if (_fs->_continuetargets.size())
        _fs->_continuetargets.top()--;
    _fs->AddInstruction(SQOpcode::JUMP, 0, 0);
    const SQInteger jmppos = _fs->GetCurrentPos();
    // The handler starts right after the jump over it.
    _fs->SetIntructionParam(trappos, 1, JumpOffset(trappos, jmppos + 1));
    Expect(TK_CATCH);
    Expect('(');
    SQObjectPtr exid = Expect(TK_IDENTIFIER);
    Expect(')');
    const SQInteger stacksize = _fs->GetStackSize();
    const SQInteger ex_target = _fs->PushLocalVariable(exid);
    _fs->SetIntructionParam(trappos, 0, ex_target);
    Statement();
    _fs->SetIntructionParams(jmppos, 0, JumpOffset(jmppos, _fs->Count()), 0, 0);
    _fs->SetStackSize(stacksize);
}

// --- Expressions ---

void SQCompiler::PushExpState(bool classordelete, bool funcarg)
{
    SQExpState es;
    es._class_or_delete = classordelete;
    es._funcarg = funcarg;
    _expstates.push_back(es);
}

// Skips the keyword or operator and compiles the operand of class, delete or a prefix ++ or --.
// The mark makes NeedGet hold back the read of the last member, so the object and key remain on
// the target stack. The returned state tells the caller whether that is what it got.
SQExpState SQCompiler::MarkedOperand()
{
    const SQNestingLevel level(*this);
    Lex();
    PushExpState(true);
    PrefixedExpr();
    return PopExpState();
}

SQExpState SQCompiler::PopExpState()
{
    const SQExpState es = _expstates.back();
    _expstates.pop_back();
    return es;
}

void SQCompiler::CommaExpr()
{
    // Only the last expression's value stays.
    for (Expression(); _token == ','; Expression())
    {
        _fs->PopTarget();
        Lex();
    }
}

// Compiles one full expression, with assignment and the conditional operator on top of the binary
// levels, and leaves one value on the target stack. The right side is compiled by a recursive
// call, so "a = b = c" assigns b first and then gives its value to a.
void SQCompiler::Expression(bool funcarg)
{
    const SQNestingLevel level(*this);
    PushExpState(false, funcarg);
    LogicalOrExp();
    switch (_token)
    {
        case '=':
        case TK_NEWSLOT:
        case TK_MINUSEQ:
        case TK_PLUSEQ:
        case TK_MULEQ:
        case TK_DIVEQ:
        case TK_MODEQ:
        {
            // The operator is saved because _token moves on while the right side is compiled.
            const SQInteger op = _token;
            const SQInteger ds = ES()._deref;
            const bool freevar = ES()._freevar;
            if (ds == DEREF_NO_DEREF)
                Error("can't assign expression");
            Lex();
            Expression();
            switch (op)
            {
                // Creating a slot needs an object and a key, so only a member can be its left
                // side.
                case TK_NEWSLOT:
                    if (freevar)
                        Error("free variables cannot be modified");
                    if (ds != DEREF_FIELD)
                        Error("can't 'create' a local slot");
                    EmitDerefOp(SQOpcode::NEW_SLOT);
                    break;
                case '=':
                    // The flag covers outer values and constants alike: what the name left on the
                    // stack is a copy in a temporary, and storing there would not reach the
                    // original.
                    if (freevar)
                        Error("free variables cannot be modified");
                    if (ds == DEREF_FIELD)
                        EmitDerefOp(SQOpcode::SET_SLOT);
                    else
                    {
                        // The local's slot stays the target: it is the value of the assignment.
                        const SQInteger src = _fs->PopTarget();
                        _fs->AddInstruction(SQOpcode::COPY_REGISTER, _fs->TopTarget(), src);
                    }
                    break;
                default: EmitCompoundArith(op, ds == DEREF_FIELD); break;
            }
            break;
        }
        case '?':
        {
            Lex();
            _fs->AddInstruction(SQOpcode::JUMP_IF_FALSE, _fs->PopTarget());
            const SQInteger jzpos = _fs->GetCurrentPos();
            // Both branches must leave their value in this one slot, as the code after the
            // expression cannot tell which of them ran. Hence the copies when a branch ended in
            // another register, such as that of a local.
            const SQInteger trg = _fs->PushTarget();
            Expression();
            const SQInteger first_exp = _fs->PopTarget();
            if (trg != first_exp)
                _fs->AddInstruction(SQOpcode::COPY_REGISTER, trg, first_exp);
            const SQInteger endfirstexp = _fs->Count();
            _fs->AddInstruction(SQOpcode::JUMP, 0, 0);
            const SQInteger jmppos = _fs->GetCurrentPos();
            Expect(':');
            Expression();
            const SQInteger second_exp = _fs->PopTarget();
            if (trg != second_exp)
                _fs->AddInstruction(SQOpcode::COPY_REGISTER, trg, second_exp);
            _fs->SetIntructionParam(jmppos, 1, JumpOffset(jmppos, _fs->Count()));
            // A false condition skips the first branch and the jump that ends it, hence the 1. If
            // that jump is at 12, the second branch starts at 13.
            _fs->SetIntructionParam(jzpos, 1, JumpOffset(jzpos, endfirstexp + 1));
            // The next instruction is where the first branch's jump lands, so it must not be
            // folded into the second branch's last one.
            _fs->SnoozeOpt();
            break;
        }
    }
    _expstates.pop_back();
}

// Shared by && and ||. The left value is moved to the result slot, then the right side is
// evaluated over it unless the operation jumps to the end. The operation is given the result slot
// as well as the left operand, because its jump passes over the copy that follows it.
void SQCompiler::EmitShortCircuit(SQOpcode op, void (SQCompiler::*rest)())
{
    const SQNestingLevel level(*this);
    const SQInteger first_exp = _fs->PopTarget();
    const SQInteger trg = _fs->PushTarget();
    _fs->AddInstruction(op, trg, 0, first_exp, 0);
    const SQInteger jpos = _fs->GetCurrentPos();
    if (trg != first_exp)
        _fs->AddInstruction(SQOpcode::COPY_REGISTER, trg, first_exp);
    Lex();
    (this->*rest)();
    _fs->SnoozeOpt();
    const SQInteger second_exp = _fs->PopTarget();
    if (trg != second_exp)
        _fs->AddInstruction(SQOpcode::COPY_REGISTER, trg, second_exp);
    _fs->SnoozeOpt();
    _fs->SetIntructionParam(jpos, 1, JumpOffset(jpos, _fs->Count()));
}

void SQCompiler::LogicalOrExp()
{
    LogicalAndExp();
    // Right-associative: the whole right side is one operand.
    if (_token == TK_OR)
        EmitShortCircuit(SQOpcode::OR_JUMP, &SQCompiler::LogicalOrExp);
}

// in and instanceof sit on the same level as && but take a tighter right operand, so "a in b && c"
// means "(a in b) && c". The right side of && is compiled by this same method, so "a && b in c"
// means "a && (b in c)".
void SQCompiler::LogicalAndExp()
{
    BitwiseOrExp();
    for (;;)
    {
        switch (_token)
        {
            case TK_AND: EmitShortCircuit(SQOpcode::AND_JUMP, &SQCompiler::LogicalAndExp); break;
            case TK_IN: BinaryOp(SQOpcode::HAS_KEY, &SQCompiler::BitwiseOrExp); break;
            case TK_INSTANCEOF: BinaryOp(SQOpcode::INSTANCE_OF, &SQCompiler::BitwiseOrExp); break;
            default: return;
        }
    }
}

void SQCompiler::BitwiseOrExp()
{
    BitwiseXorExp();
    while (_token == '|')
        BinaryOp(SQOpcode::BITWISE, &SQCompiler::BitwiseXorExp, BW_OR);
}

void SQCompiler::BitwiseXorExp()
{
    BitwiseAndExp();
    while (_token == '^')
        BinaryOp(SQOpcode::BITWISE, &SQCompiler::BitwiseAndExp, BW_XOR);
}

// As in C, the bitwise operators bind less tightly than comparison: "a & b == c" means "a & (b ==
// c)".
void SQCompiler::BitwiseAndExp()
{
    CompExp();
    while (_token == '&')
        BinaryOp(SQOpcode::BITWISE, &SQCompiler::CompExp, BW_AND);
}

// Equality and ordering share one level and group from the left, so "a < b == c" compares the
// result of a < b with c. The kind of ordering test travels in the last operand.
void SQCompiler::CompExp()
{
    ShiftExp();
    for (;;)
    {
        switch (_token)
        {
            case TK_EQ: BinaryOp(SQOpcode::TEST_EQUAL, &SQCompiler::ShiftExp); break;
            case TK_NE: BinaryOp(SQOpcode::TEST_NOT_EQUAL, &SQCompiler::ShiftExp); break;
            case '<': BinaryOp(SQOpcode::COMPARE, &SQCompiler::ShiftExp, CMP_L); break;
            case '>': BinaryOp(SQOpcode::COMPARE, &SQCompiler::ShiftExp, CMP_G); break;
            case TK_LE: BinaryOp(SQOpcode::COMPARE, &SQCompiler::ShiftExp, CMP_LE); break;
            case TK_GE: BinaryOp(SQOpcode::COMPARE, &SQCompiler::ShiftExp, CMP_GE); break;
            default: return;
        }
    }
}

// Addition binds tighter than a shift, so "1 << 2 + 1" is 1 << 3, which is 8.
void SQCompiler::ShiftExp()
{
    PlusExp();
    for (;;)
    {
        switch (_token)
        {
            case TK_SHIFTL: BinaryOp(SQOpcode::BITWISE, &SQCompiler::PlusExp, BW_SHIFTL); break;
            case TK_SHIFTR: BinaryOp(SQOpcode::BITWISE, &SQCompiler::PlusExp, BW_SHIFTR); break;
            case TK_USHIFTR: BinaryOp(SQOpcode::BITWISE, &SQCompiler::PlusExp, BW_USHIFTR); break;
            default: return;
        }
    }
}

// The operator character itself is the instruction's last operand. It is passed by value before
// BinaryOp moves to the next token. The loop groups from the left: 10 - 4 - 3 is 6 - 3, which is
// 3.
void SQCompiler::PlusExp()
{
    MultExp();
    while (_token == '+' || _token == '-')
        BinaryOp(SQOpcode::ARITHMETIC, &SQCompiler::MultExp, _token);
}

void SQCompiler::MultExp()
{
    PrefixedExpr();
    while (_token == '*' || _token == '/' || _token == '%')
        BinaryOp(SQOpcode::ARITHMETIC, &SQCompiler::PrefixedExpr, _token);
}

// Expects the left value on the target stack and the operator as the current token. operand is the
// next tighter level, which is what keeps a chain of equal operators grouped from the left.
void SQCompiler::BinaryOp(SQOpcode op, void (SQCompiler::*operand)(), SQInteger arg3)
{
    Lex();
    (this->*operand)();
    // The right value is on top and so comes off first. Both are popped before the result is
    // pushed, which lets the result reuse a temporary's slot, while the slot of a local operand is
    // left alone.
    const SQInteger right = _fs->PopTarget();
    const SQInteger left = _fs->PopTarget();
    _fs->AddInstruction(op, _fs->PushTarget(), right, left, arg3);
}

// The operand is a whole postfix chain, so "-a.b" negates the member. It recurses for stacked
// operators such as "!!a", which is why it takes a nesting level.
void SQCompiler::UnaryOp(SQOpcode op)
{
    const SQNestingLevel level(*this);
    Lex();
    PrefixedExpr();
    const SQInteger src = _fs->PopTarget();
    _fs->AddInstruction(op, _fs->PushTarget(), src);
    // The operand shares the expression state; its member or local kind must
    // not outlive it, since the result is a plain value in one slot.
    ES()._deref = DEREF_NO_DEREF;
}

// Stores a value in a member. Needs object, key and value on the target stack in that order, with
// the value on top, and replaces them with one target for the result.
void SQCompiler::EmitDerefOp(SQOpcode op)
{
    const SQInteger val = _fs->PopTarget();
    const SQInteger key = _fs->PopTarget();
    const SQInteger src = _fs->PopTarget();
    _fs->AddInstruction(op, _fs->PushTarget(), src, key, val);
}

// Like EmitDerefOp but without a value: takes object and key and leaves one target. It must run
// only when the read was held back or has not happened yet, since otherwise there is no key to
// pop.
void SQCompiler::EmitMemberOp(SQOpcode op, SQInteger arg3)
{
    const SQInteger key = _fs->PopTarget();
    const SQInteger src = _fs->PopTarget();
    _fs->AddInstruction(op, _fs->PushTarget(), src, key, arg3);
}

void SQCompiler::EmitCompoundArith(SQInteger tok, bool deref)
{
    // Stands for += as well, which has no case of its own below.
    SQInteger oper = '+';
    switch (tok)
    {
        case TK_MINUSEQ: oper = '-'; break;
        case TK_MULEQ: oper = '*'; break;
        case TK_DIVEQ: oper = '/'; break;
        case TK_MODEQ: oper = '%'; break;
    }
    if (deref)
    {
        const SQInteger val = _fs->PopTarget();
        const SQInteger key = _fs->PopTarget();
        const SQInteger src = _fs->PopTarget();
        // Object and value registers share W: object in the high half.
        _fs->AddInstruction(SQOpcode::COMPOUND_SLOT, _fs->PushTarget(), (src << 16) | val, key, oper);
    }
    else
    {
        const SQInteger src = _fs->PopTarget();
        const SQInteger var = _fs->PopTarget();
        _fs->AddInstruction(SQOpcode::COMPOUND_LOCAL, _fs->PushTarget(), var, src, oper);
    }
}

// Decides from the next token whether a member just named is read now. Before an assignment, ++,
// -- or a call the object and key must stay on the target stack, because the store or the method
// call needs both. In a marked operand the last member stays unread too: "delete a.b.c" reads a
// and b but not c.
bool SQCompiler::NeedGet()
{
    switch (_token)
    {
        case '=':
        case '(':
        case TK_NEWSLOT:
        case TK_PLUSEQ:
        case TK_MINUSEQ:
        case TK_MULEQ:
        case TK_DIVEQ:
        case TK_MODEQ:
        case TK_PLUSPLUS:
        case TK_MINUSMINUS: return false;
    }
    return !ES()._class_or_delete || _token == '.' || _token == '[';
}

// Compiles a factor and the member accesses, calls and increments after it, from left to right.
// pos tells a callee already in a register from a member: a name found as a local, an outer value
// or a constant gives its slot, while member access sets -1.
void SQCompiler::PrefixedExpr()
{
    // A negative factor result is no local slot.
    SQInteger pos = Factor();
    for (;;)
    {
        switch (_token)
        {
            case '.':
                pos = -1;
                Lex();
                if (_token == TK_PARENT)
                {
                    Lex();
                    if (!NeedGet())
                        Error("parent cannot be set");
                    const SQInteger src = _fs->PopTarget();
                    _fs->AddInstruction(SQOpcode::GET_BASE, _fs->PushTarget(), src);
                }
                else
                {
                    _fs->AddInstruction(SQOpcode::LOAD_LITERAL, _fs->PushTarget(),
                                        _fs->GetConstant(Expect(TK_IDENTIFIER)));
                    if (NeedGet())
                        EmitMemberOp(SQOpcode::GET_SLOT);
                }
                // The next token's handler reads this state, so it is set even when the member has
                // already been fetched.
                ES()._deref = DEREF_FIELD;
                ES()._freevar = false;
                break;
            case '[':
                if (_lex._prevtoken == '\n')
                    Error("cannot brake deref/or comma needed after [exp]=exp slot declaration");
                Lex();
                Expression();
                Expect(']');
                pos = -1;
                if (NeedGet())
                    EmitMemberOp(SQOpcode::GET_SLOT);
                ES()._deref = DEREF_FIELD;
                ES()._freevar = false;
                break;
            case TK_MINUSMINUS:
            case TK_PLUSPLUS:
                if (ES()._deref != DEREF_NO_DEREF && _lex._prevtoken != '\n')
                {
                    // 0xFF is the one-byte bit pattern of -1, so both directions share an opcode
                    // and differ in the step alone.
                    const SQInteger step = _token == TK_MINUSMINUS ? 0xFF : 1;
                    Lex();
                    if (ES()._deref == DEREF_FIELD)
                        EmitMemberOp(SQOpcode::POST_INCREMENT_SLOT, step);
                    else
                    {
                        const SQInteger src = _fs->PopTarget();
                        _fs->AddInstruction(SQOpcode::POST_INCREMENT_LOCAL, _fs->PushTarget(), src, 0, step);
                    }
                    // The old value is a plain value in one slot.
                    ES()._deref = DEREF_NO_DEREF;
                }
                return;
            case '(':
                // Here the object and key are still separate on the stack, as NeedGet held the
                // read back before the parenthesis. After a call the state is a plain value, so in
                // "f()()" the second call takes the other branch.
                if (ES()._deref != DEREF_NO_DEREF && pos < 0)
                {
                    // A method call: the object becomes this.
                    const SQInteger key = _fs->PopTarget();
                    const SQInteger table = _fs->PopTarget();
                    // The closure and its this go to two newly pushed targets, and the arguments
                    // are pushed after them. FunctionCallArgs depends on this order when it pops
                    // them.
                    const SQInteger closure = _fs->PushTarget();
                    const SQInteger ttarget = _fs->PushTarget();
                    _fs->AddInstruction(SQOpcode::PREPARE_CALL, closure, key, table, ttarget);
                }
                else
                    _fs->AddInstruction(SQOpcode::COPY_REGISTER, _fs->PushTarget(), 0);
                ES()._deref = DEREF_NO_DEREF;
                Lex();
                FunctionCallArgs();
                break;
            default: return;
        }
    }
}

// Small values travel inside the instruction: a float as its 32 raw bits, a non-negative integer
// as it is. Negative integers, strings and other values go through the function's literal table.
void SQCompiler::EmitLoadConstant(const SQObject& value, SQInteger target)
{
    if (sq_type(value) == OT_FLOAT)
        _fs->AddInstruction(SQOpcode::LOAD_FLOAT, target, std::bit_cast<SQInt32>(_float(value)));
    else if (sq_type(value) == OT_INTEGER && _integer(value) >= 0)
        _fs->AddInstruction(SQOpcode::LOAD_INTEGER, target, _integer(value));
    else
        _fs->AddInstruction(SQOpcode::LOAD_LITERAL, target, _fs->GetConstant(value));
}

// Resolves a name in a fixed order: local, outer value, constant, then member of this. A local
// therefore hides a constant of the same name, and an unknown name is no compile error but a
// member lookup at run time. The result is the slot for the first three and DEREF_FIELD for a
// member.
SQInteger SQCompiler::IdentifierFactor()
{
    SQObjectPtr id;
    switch (_token)
    {
        case TK_IDENTIFIER: id = _fs->CreateString(_lex._svalue); break;
        case TK_THIS: id = _fs->CreateString("this"); break;
        case TK_CONSTRUCTOR: id = _fs->CreateString("constructor"); break;
    }
    ES()._freevar = false;
    Lex();
    SQInteger pos;
    SQObjectPtr constant;
    if ((pos = _fs->GetLocalVariable(id)) != -1)
    {
        // Pushes the local's own slot rather than a copy, so assignments reach the variable
        // itself. Code that needs a private copy has to make one, as LocalDeclStatement and
        // FunctionCallArgs do.
        _fs->PushTarget(pos);
        ES()._deref = pos;
    }
    else if ((pos = _fs->GetOuterVariable(id)) != -1)
    {
        ES()._deref = _fs->PushTarget();
        _fs->AddInstruction(SQOpcode::LOAD_OUTER, ES()._deref, pos);
        ES()._freevar = true;
    }
    else if (_fs->IsConstant(id, constant))
    {
        SQObjectPtr constval;
        if (sq_type(constant) == OT_TABLE)
        {
            // An enum: the member named after the dot.
            Expect('.');
            SQObjectPtr constid = Expect(TK_IDENTIFIER);
            if (!_table(constant)->Get(constid, constval))
                Error("invalid constant [%s.%s]", _stringval(id), _stringval(constid));
        }
        else
            constval = constant;
        ES()._deref = _fs->PushTarget();
        EmitLoadConstant(constval, ES()._deref);
        ES()._freevar = true;
    }
    else
    {
        // A member of this.
        _fs->PushTarget(0);
        _fs->AddInstruction(SQOpcode::LOAD_LITERAL, _fs->PushTarget(), _fs->GetConstant(id));
        if (NeedGet())
            EmitMemberOp(SQOpcode::GET_SLOT);
        ES()._deref = DEREF_FIELD;
    }
    return ES()._deref;
}

// Compiles the smallest unit of an expression and leaves its value on the target stack. The result
// is -1 for everything but names, which tells PrefixedExpr that no named register holds it.
SQInteger SQCompiler::Factor()
{
    ES()._deref = DEREF_NO_DEREF;
    switch (_token)
    {
        case TK_STRING_LITERAL:
            _fs->AddInstruction(SQOpcode::LOAD_LITERAL, _fs->PushTarget(),
                                _fs->GetConstant(_fs->CreateString(_lex._svalue, _lex.StringLength())));
            Lex();
            break;
        case TK_INTEGER:
            EmitLoadConstant(SQObjectPtr(_lex._nvalue), _fs->PushTarget());
            Lex();
            break;
        case TK_FLOAT:
            EmitLoadConstant(SQObjectPtr(_lex._fvalue), _fs->PushTarget());
            Lex();
            break;
        case TK_TRUE:
        case TK_FALSE:
            _fs->AddInstruction(SQOpcode::LOAD_BOOLEAN, _fs->PushTarget(), _token == TK_TRUE ? 1 : 0);
            Lex();
            break;
        case TK_NULL:
            _fs->AddInstruction(SQOpcode::LOAD_NULLS, _fs->PushTarget(), 1);
            Lex();
            break;
        case TK_IDENTIFIER:
        case TK_THIS:
        case TK_CONSTRUCTOR: return IdentifierFactor();
        case TK_DOUBLE_COLON:
            // "::name" reads name from the root table.
            _fs->AddInstruction(SQOpcode::LOAD_ROOT, _fs->PushTarget());
            ES()._deref = DEREF_FIELD;
            // Turns the token into a dot without reading on. The loop in PrefixedExpr then handles
            // the name as a member access on the root table just loaded, with assignment and calls
            // working as for any member.
            _token = '.';
            break;
        case TK_PARENT:
            Lex();
            _fs->AddInstruction(SQOpcode::GET_BASE, _fs->PushTarget(), 0);
            break;
        case TK_VARGC:
            Lex();
            _fs->AddInstruction(SQOpcode::VARARG_COUNT, _fs->PushTarget());
            break;
        case TK_VARGV:
        {
            Lex();
            // vargv has no value of its own; it must be followed by an index.
            Expect('[');
            Expression();
            Expect(']');
            const SQInteger src = _fs->PopTarget();
            _fs->AddInstruction(SQOpcode::VARARG_GET, _fs->PushTarget(), src);
            break;
        }
        case '[':
        {
            _fs->AddInstruction(SQOpcode::NEW_ARRAY, _fs->PushTarget());
            // The array is created before its length is known, so the position is kept and the
            // element count filled in after the loop. "[1, 2, 3]" ends with 3 there.
            const SQInteger apos = _fs->GetCurrentPos();
            SQInteger key = 0;
            Lex();
            while (_token != ']')
            {
                Expression();
                if (_token == ',')
                    Lex();
                const SQInteger val = _fs->PopTarget();
                // The element is popped first, which leaves the array on top to append to. It
                // stays there as the value of the whole literal.
                const SQInteger array = _fs->TopTarget();
                _fs->AddInstruction(SQOpcode::ARRAY_APPEND, array, val);
                key++;
            }
            _fs->SetIntructionParam(apos, 1, key);
            Lex();
            break;
        }
        case '{':
            _fs->AddInstruction(SQOpcode::NEW_TABLE, _fs->PushTarget());
            Lex();
            ParseTableOrClass(',', '}');
            break;
        case TK_FUNCTION:
        {
            Lex();
            Expect('(');
            // A function expression has no name, so the null object is passed in its place.
            SQObject dummy = _null_;
            CreateFunction(dummy);
            _fs->AddInstruction(SQOpcode::MAKE_CLOSURE, _fs->PushTarget(),
                                static_cast<SQInteger>(_fs->_functions.size()) - 1);
            break;
        }
        case TK_CLASS:
            Lex();
            ClassExp();
            break;
        case '-': UnaryOp(SQOpcode::NEGATE); break;
        case '!': UnaryOp(SQOpcode::LOGICAL_NOT); break;
        case '~': UnaryOp(SQOpcode::BITWISE_NOT); break;
        case TK_TYPEOF: UnaryOp(SQOpcode::TYPE_OF); break;
        case TK_RESUME: UnaryOp(SQOpcode::RESUME_GENERATOR); break;
        case TK_CLONE: UnaryOp(SQOpcode::CLONE_VALUE); break;
        case TK_MINUSMINUS:
        case TK_PLUSPLUS: PrefixIncDec(_token); break;
        case TK_DELETE: DeleteExpr(); break;
        case TK_DELEGATE:
        {
            Lex();
            CommaExpr();
            Expect(':');
            CommaExpr();
            const SQInteger table = _fs->PopTarget();
            const SQInteger delegate = _fs->PopTarget();
            _fs->AddInstruction(SQOpcode::SET_DELEGATE, _fs->PushTarget(), table, delegate);
            break;
        }
        case '(':
            Lex();
            CommaExpr();
            Expect(')');
            break;
        default: Error("expression expected");
    }
    return -1;
}

// Expects the closure and the this value as the top two targets. With them in slots 4 and 5, two
// arguments go to 6 and 7, and the call gets stack base 5 and a count of 3. The result can then
// take slot 4 again if the closure was a temporary.
void SQCompiler::FunctionCallArgs()
{
    SQInteger nargs = 1; // this
    while (_token != ')')
    {
        Expression(true);
        // The call reads its arguments from consecutive slots after this. An argument that is just
        // a local would be represented by the variable's own slot and leave a gap, so it is
        // copied.
        MoveIfCurrentTargetIsLocal();
        nargs++;
        if (_token == ',')
        {
            Lex();
            if (_token == ')')
                Error("expression expected, found ')'");
        }
    }
    Lex();
    for (SQInteger i = 0; i < nargs - 1; i++)
        _fs->PopTarget();
    const SQInteger stackbase = _fs->PopTarget();
    const SQInteger closure = _fs->PopTarget();
    _fs->AddInstruction(SQOpcode::CALL_FUNCTION, _fs->PushTarget(), closure, stackbase, nargs);
}

// Popping a local's target frees nothing, so the push that follows yields a fresh temporary. A
// target that is already a temporary is left as it is.
void SQCompiler::MoveIfCurrentTargetIsLocal()
{
    const SQInteger trg = _fs->TopTarget();
    if (_fs->IsLocal(trg))
    {
        _fs->PopTarget();
        _fs->AddInstruction(SQOpcode::COPY_REGISTER, _fs->PushTarget(), trg);
    }
}

void SQCompiler::PrefixIncDec(SQInteger token)
{
    const SQInteger step = token == TK_MINUSMINUS ? 0xFF : 1;
    const SQExpState es = MarkedOperand();
    if (es._deref == DEREF_FIELD)
        EmitMemberOp(SQOpcode::INCREMENT_SLOT, step);
    else
    {
        // An outer value, a constant or a computed value changes only its temporary.
        const SQInteger src = _fs->PopTarget();
        _fs->AddInstruction(SQOpcode::INCREMENT_LOCAL, _fs->PushTarget(), src, 0, step);
    }
}

// The operand is compiled as marked, so its object and key are still on the stack and the last
// member is not read first. The result of the deletion takes their place as the expression's
// value.
void SQCompiler::DeleteExpr()
{
    const SQExpState es = MarkedOperand();
    if (es._deref == DEREF_NO_DEREF)
        Error("can't delete an expression");
    if (es._deref != DEREF_FIELD)
        Error("cannot delete a local");
    EmitMemberOp(SQOpcode::DELETE_SLOT);
}

// Fills the table or class on top of the target stack, entry by entry, up to terminator. A comma
// as separator means a table or an attribute list, a semicolon a class body; the separator itself
// may be omitted between entries.
void SQCompiler::ParseTableOrClass(SQInteger separator, SQInteger terminator)
{
    // The instruction that creates the container must be the last one emitted before the call,
    // since this position is where the size is written at the end.
    const SQInteger tpos = _fs->GetCurrentPos();
    SQInteger nkeys = 0;
    while (_token != terminator)
    {
        bool hasattrs = false;
        bool isstatic = false;
        // Class members may carry attributes and "static".
        if (separator == ';')
        {
            if (_token == TK_ATTR_OPEN)
            {
                // Goes on the stack before the key and value and is filled by a nested call, so
                // the three end up in consecutive order: attributes, key, value.
                _fs->AddInstruction(SQOpcode::NEW_TABLE, _fs->PushTarget());
                Lex();
                ParseTableOrClass(',', TK_ATTR_CLOSE);
                hasattrs = true;
            }
            if (_token == TK_STATIC)
            {
                isstatic = true;
                Lex();
            }
        }
        switch (_token)
        {
            case TK_FUNCTION:
            case TK_CONSTRUCTOR:
            {
                const SQInteger tk = _token;
                Lex();
                // The keyword constructor is its own name, so no identifier is read after it.
                SQObjectPtr id =
                    tk == TK_FUNCTION ? Expect(TK_IDENTIFIER) : SQObjectPtr(_fs->CreateString("constructor"));
                Expect('(');
                _fs->AddInstruction(SQOpcode::LOAD_LITERAL, _fs->PushTarget(), _fs->GetConstant(id));
                CreateFunction(id);
                _fs->AddInstruction(SQOpcode::MAKE_CLOSURE, _fs->PushTarget(),
                                    static_cast<SQInteger>(_fs->_functions.size()) - 1);
                break;
            }
            case '[':
                Lex();
                CommaExpr();
                Expect(']');
                Expect('=');
                Expression();
                break;
            default:
                _fs->AddInstruction(SQOpcode::LOAD_LITERAL, _fs->PushTarget(), _fs->GetConstant(Expect(TK_IDENTIFIER)));
                Expect('=');
                Expression();
                break;
        }
        if (_token == separator)
            Lex();
        nkeys++;
        const SQInteger val = _fs->PopTarget();
        const SQInteger key = _fs->PopTarget();
        // The attribute table sits in the slot just below the key.
        if (hasattrs)
            _fs->PopTarget();
        const SQInteger flags = (hasattrs ? NEW_SLOT_ATTRIBUTES_FLAG : 0) | (isstatic ? NEW_SLOT_STATIC_FLAG : 0);
        // With the entry's targets popped, the container is on top again and stays there for the
        // next entry. This instruction's first operand carries the flags instead of a result slot.
        const SQInteger table = _fs->TopTarget();
        _fs->AddInstruction(SQOpcode::NEW_SLOT_WITH_ATTRIBUTES, flags, table, key, val);
    }
    // Tables and attribute lists get their size hint.
    if (separator == ',')
        _fs->SetIntructionParam(tpos, 1, nkeys);
    Lex();
}

// Compiles the part of a class after its name: optional base, optional attributes and the body. It
// leaves the class on the target stack, for use as a value or for ClassStatement to store.
void SQCompiler::ClassExp()
{
    SQInteger base = -1;
    SQInteger attrs = -1;
    if (_token == TK_EXTENDS)
    {
        Lex();
        Expression();
        base = _fs->TopTarget();
    }
    if (_token == TK_ATTR_OPEN)
    {
        Lex();
        _fs->AddInstruction(SQOpcode::NEW_TABLE, _fs->PushTarget());
        ParseTableOrClass(',', TK_ATTR_CLOSE);
        attrs = _fs->TopTarget();
    }
    Expect('{');
    // Popped in the reverse order of pushing. The registers still hold their values, because no
    // instruction comes between here and MAKE_CLASS, and the class can then take the lowest of
    // these slots.
    if (attrs != -1)
        _fs->PopTarget();
    if (base != -1)
        _fs->PopTarget();
    _fs->AddInstruction(SQOpcode::MAKE_CLASS, _fs->PushTarget(), base, attrs != -1 ? attrs : SQ_NO_REGISTER);
    ParseTableOrClass(';', '}');
}

// Compiles parameters, outer values and body into a child state, with the opening parenthesis
// already consumed. The finished prototype becomes the last entry of the enclosing function's
// list, which is why callers emit MAKE_CLOSURE with size() - 1 right after.
void SQCompiler::CreateFunction(SQObject& name)
{
    SQFuncState* funcstate = _fs->PushChildState(_ss);
    funcstate->_name = name;
    funcstate->AddParameter(funcstate->CreateString("this"));
    funcstate->_sourcename = _sourcename;
    SQInteger defparams = 0;
    while (_token != ')')
    {
        if (_token == TK_VARPARAMS)
        {
            if (defparams > 0)
                Error("function with default parameters cannot have variable number of parameters");
            funcstate->_varparams = true;
            Lex();
            if (_token != ')')
                Error("expected ')'");
            break;
        }
        SQObjectPtr paramname = Expect(TK_IDENTIFIER);
        funcstate->AddParameter(paramname);
        if (_token == '=')
        {
            // The default value is computed by the enclosing function.
            Lex();
            Expression();
            // Records the enclosing function's register, not a value. Targets are left on the
            // stack until the list ends, so a later default cannot overwrite an earlier one.
            funcstate->AddDefaultParam(_fs->TopTarget());
            defparams++;
        }
        else if (defparams > 0)
            Error("expected '='");
        if (_token == ',')
            Lex();
        else if (_token != ')')
            Error("expected ')' or ','");
    }
    Expect(')');
    // The default values stay in their slots for MAKE_CLOSURE to read.
    for (SQInteger n = 0; n < defparams; n++)
        _fs->PopTarget();

    if (_token == ':')
    {
        Lex();
        Expect('(');
        while (_token != ')')
        {
            SQObjectPtr outername = Expect(TK_IDENTIFIER);
            funcstate->AddOuterValue(outername);
            if (_token == ',')
                Lex();
            else if (_token != ')')
                Error("expected ')' or ','");
        }
        Lex();
    }

    SQFuncState* currchunk = _fs;
    // From here the parsing methods emit into the child, so the enclosing function's registers and
    // instructions stay untouched while the body is compiled. An error leaves _fs unrestored, but
    // the handler in Compile does not use it.
    _fs = funcstate;
    LoopMark();
    Statement();
    // If a line break precedes the current token, the lexer is already on a later line, so the end
    // of the function is marked with the line of the last token instead.
    funcstate->AddLineInfos(_lex._prevtoken == '\n' ? _lex._lasttokenline : _lex._currentline, _lineinfo, true);
    // Reached when the body runs off its end: the function then returns without a value.
    funcstate->AddInstruction(SQOpcode::RETURN_VALUE, SQ_NO_REGISTER, 0);
    funcstate->SetStackSize(0);
    SQFunctionProto* func = funcstate->BuildProto();
    _fs = currchunk;
    // Stored in a counted reference in the enclosing function before the child state is removed,
    // so the prototype has an owner by then.
    _fs->_functions.push_back(SQObjectPtr(func));
    _fs->PopChildState();
}
