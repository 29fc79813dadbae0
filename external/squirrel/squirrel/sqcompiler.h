#pragma once
// The script compiler: one pass from source text to the prototype of an
// implicit main function. There is no syntax tree; every construct emits its
// instructions into the current function state the moment it is recognised.

#include "external/squirrel/squirrel/sqfuncstate.h"
#include "external/squirrel/squirrel/sqlexer.h"

struct SQVM;

// Compiles the source delivered by rg into a main-function prototype. On
// failure returns false with the message in the machine's last error (and,
// with raiseerror, handed to the shared state's compile error handler first);
// out is then untouched.
bool Compile(SQVM* vm, SQLexReadFunction rg, SQUserPointer up, const SQChar* sourcename, SQObjectPtr& out,
             bool raiseerror, bool lineinfo);

// Dereference kinds of an expression state; 0 and up is the slot of a local.
#define DEREF_NO_DEREF (-1)
#define DEREF_FIELD (-2)

// What the expression being compiled turned out to be.
struct SQExpState
{
    SQExpState()
        : _deref(DEREF_NO_DEREF)
        , _class_or_delete(false)
        , _freevar(false)
        , _funcarg(false)
    {
    }
    SQInteger _deref;
    // Set for the operand of class, delete and prefix ++/--: the final
    // member read is left out so that object and key stay on the target stack.
    bool _class_or_delete;
    // The value is an outer value or a constant: it cannot be assigned.
    bool _freevar;
    bool _funcarg;
};

class SQCompiler
{
public:
    SQCompiler(SQVM* v, SQLexReadFunction rg, SQUserPointer up, const SQChar* sourcename, bool raiseerror,
               bool lineinfo);
    SQCompiler(const SQCompiler&) = delete;
    SQCompiler& operator=(const SQCompiler&) = delete;

    bool Compile(SQObjectPtr& o);

    // Formats the message and leaves the compilation; never returns.
    [[noreturn]] void Error(const SQChar* s, ...) __attribute__((format(printf, 2, 3)));
    // The error function of the lexer and the function states.
    [[noreturn]] static void ThrowError(void* ud, const SQChar* s);

private:
    // --- Tokens ---
    void Lex() { _token = _lex.Lex(); }
    // Checks the current token (an identifier also accepts "constructor"),
    // returns its value and reads the next token.
    SQObjectPtr Expect(SQInteger tok);
    SQObjectPtr ExpectScalar();
    // ";" (consumed), a line break before the token, the end or "}".
    bool IsEndOfStatement();
    void OptionalSemicolon();
    // The end-of-statement rule after a statement at top level and in blocks.
    void TopLevelStatementEnd();
    void BlockStatementEnd();

    // --- Statements ---
    void Statement();
    // Statements up to "}", "case" or "default".
    void Statements();
    void IfStatement();
    void LoopMark();
    void WhileStatement();
    void DoWhileStatement();
    void ForStatement();
    void ForEachStatement();
    void SwitchStatement();
    void LocalDeclStatement();
    void FunctionStatement();
    void ClassStatement();
    void EnumStatement();
    void TryCatchStatement();
    void ReturnStatement();
    void BreakContinueStatement(SQIntVec& targets, SQIntVec& unresolved, const SQChar* error);
    void ConstStatement();
    // Loop bookkeeping: push the targets, then resolve the jumps and pop them.
    void BeginBreakableBlock(SQInteger& nbreaks, SQInteger& ncontinues, bool continuable);
    void EndBreakableBlock(SQInteger nbreaks, SQInteger ncontinues, SQInteger continuetarget);
    void ResolveJumps(SQIntVec& jumps, SQInteger count, SQInteger target);
    // Offset of a jump emitted at pos that lands on target.
    static SQInteger JumpOffset(SQInteger pos, SQInteger target) { return target - pos - 1; }

    // --- Expressions, table and class literals, nested functions ---
    void CommaExpr();
    void Expression(bool funcarg = false);
    void LogicalOrExp();
    void LogicalAndExp();
    void BitwiseOrExp();
    void BitwiseXorExp();
    void BitwiseAndExp();
    void CompExp();
    void ShiftExp();
    void PlusExp();
    void MultExp();
    void PrefixedExpr();
    // An operand; returns its dereference kind (a local's slot, DEREF_FIELD or DEREF_NO_DEREF).
    SQInteger Factor();
    // A name as an operand: a local, an outer value, a constant (an enum's
    // member after its dot) or else a member of this.
    SQInteger IdentifierFactor();
    void FunctionCallArgs();
    void PrefixIncDec(SQInteger token);
    void DeleteExpr();
    void EmitCompoundArith(SQInteger tok, bool deref);
    void ParseTableOrClass(SQInteger separator, SQInteger terminator);
    void ClassExp();
    void CreateFunction(SQObject& name);
    // The read rule: false when the consumer needs object and key.
    bool NeedGet();
    // Compiles the operand with the given level, then emits op into a new target (W right, B left).
    void BinaryOp(SQOpcode op, void (SQCompiler::*operand)(), SQInteger arg3 = 0);
    void UnaryOp(SQOpcode op);
    // Pops value, key and object and emits op into a new target (W object, B key, C value).
    void EmitDerefOp(SQOpcode op);
    // Pops key and object and emits op into a new target (W object, B key, C arg3).
    void EmitMemberOp(SQOpcode op, SQInteger arg3 = 0);
    // Copies a named local into a new temporary so that call arguments are consecutive.
    void MoveIfCurrentTargetIsLocal();
    // Loads a literal value: LOAD_FLOAT, LOAD_INTEGER for 0 and up, else LOAD_LITERAL.
    void EmitLoadConstant(const SQObject& value, SQInteger target);
    // The logical jump operators.
    void EmitShortCircuit(SQOpcode op, void (SQCompiler::*rest)());
    SQExpState& ES() { return _expstates.back(); }
    void PushExpState(bool classordelete, bool funcarg = false);
    SQExpState PopExpState();
    // Reads over class, delete or prefix ++/-- and compiles the operand with
    // the class-or-delete mark; returns the operand's expression state.
    SQExpState MarkedOperand();

    // One level of nesting (a statement, an expression, a unary or logical
    // operand), counted while it is compiled. The compiler recurses once per
    // level, so past MAX_SYNTAX_DEPTH it fails with "nesting too deep"
    // instead of running out of native stack.
    class SQNestingLevel
    {
    public:
        explicit SQNestingLevel(SQCompiler& compiler);
        ~SQNestingLevel() { _compiler._depth--; }
        SQNestingLevel(const SQNestingLevel&) = delete;
        SQNestingLevel& operator=(const SQNestingLevel&) = delete;

    private:
        SQCompiler& _compiler;
    };
    static constexpr SQInteger MAX_SYNTAX_DEPTH = 200;

    SQInteger _token;
    SQFuncState* _fs;
    SQObjectPtr _sourcename;
    SQLexer _lex;
    bool _lineinfo;
    bool _raiseerror;
    sqvector<SQExpState> _expstates;
    // Levels of nesting open now (SQNestingLevel).
    SQInteger _depth;
    // Text of the last compile error; longer messages are cut.
    SQChar _compilererror[256];
    SQVM* _vm;
    SQSharedState* _ss;
    SQLexReadFunction _readf;
    SQUserPointer _up;
};
