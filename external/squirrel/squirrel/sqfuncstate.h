#pragma once
// The compile-time state of one function: stack slots for locals and
// temporaries, the target stack through which expressions hand over their
// results, literals, nested functions, parameters, default values, outer
// values and debug records, and the instruction list with its merging of
// common pairs. BuildProto turns it into the function's prototype.

#include "external/squirrel/squirrel/sqfuncproto.h"
#include "external/squirrel/squirrel/sqlexer.h"
#include "external/squirrel/squirrel/sqopcodes.h"

// Slot numbers are single bytes in most operands.
#define SQ_MAX_FUNC_STACKSIZE 256

struct SQFuncState
{
    SQFuncState(SQSharedState* ss, SQFuncState* parent, SQCompileErrorFunc efunc, void* ed);
    // Destroys the child states still open.
    ~SQFuncState();
    SQFuncState(const SQFuncState&) = delete;
    SQFuncState& operator=(const SQFuncState&) = delete;

    // --- Child states (nested functions being compiled) ---
    SQFuncState* PushChildState(SQSharedState* ss);
    void PopChildState();

    // --- Slots and targets ---
    // A new temporary slot on top of the locals stack.
    SQInteger AllocStackPos();
    // Pushes a slot (a new temporary for -1) on the target stack and returns it.
    SQInteger PushTarget(SQInteger n = -1);
    // Pops the top target; a temporary's slot is freed.
    SQInteger PopTarget();
    SQInteger TopTarget() { return _targetstack.back(); }
    // The target n places below the top.
    SQInteger GetUpTarget(SQInteger n) { return _targetstack[_targetstack.size() - 1 - n]; }
    // Slots in use right now.
    SQInteger GetStackSize() { return static_cast<SQInteger>(_vlocals.size()); }
    // Frees the slots from n up; named locals end their scope here.
    void SetStackSize(SQInteger n);
    // Drops the top target without freeing its slot.
    void DiscardTarget() { _targetstack.pop_back(); }

    // --- Names ---
    SQInteger PushLocalVariable(const SQObject& name);
    // Slot of the innermost local of that name, or -1.
    SQInteger GetLocalVariable(const SQObject& name);
    // True for the slot of a named local.
    bool IsLocal(SQUnsignedInteger stkpos);
    void AddParameter(const SQObject& name);
    // Index of this function's outer value of that name, or -1.
    SQInteger GetOuterVariable(const SQObject& name);
    // Declares an outer value: a local of the parent, an outer value of the
    // parent, or else a symbol looked up when the closure is made.
    void AddOuterValue(const SQObject& name);
    void AddDefaultParam(SQInteger trg) { _defaultparams.push_back(trg); }
    // Value of a constant or enum of the shared state.
    bool IsConstant(const SQObject& name, SQObjectPtr& e);

    // --- Literals and objects ---
    // Index of a literal, added when new.
    SQInteger GetConstant(const SQObject& cons);
    SQInteger GetNumericConstant(SQInteger cons);
    SQInteger GetNumericConstant(SQFloat cons);
    // A string or table kept alive by this state; the caller gets no reference.
    SQObject CreateString(const SQChar* s, SQInteger len = -1);
    SQObject CreateTable();

    // --- Code ---
    // Appends an instruction, merging it with the previous one where a rule allows.
    void AddInstruction(SQInstruction& i);
    void AddInstruction(SQOpcode op, SQInteger arg0 = 0, SQInteger arg1 = 0, SQInteger arg2 = 0, SQInteger arg3 = 0);
    // Sets all four operands (A, W, B, C) of an emitted instruction.
    void SetIntructionParams(SQInteger pos, SQInteger arg0, SQInteger arg1, SQInteger arg2 = 0, SQInteger arg3 = 0);
    // Sets one operand: 0 A, 1 W, 2 B, 3 C.
    void SetIntructionParam(SQInteger pos, SQInteger arg, SQInteger val);
    SQInstruction& GetInstruction(SQInteger pos) { return _instructions[pos]; }
    void PopInstructions(SQInteger size)
    {
        for (SQInteger i = 0; i < size; i++)
            _instructions.pop_back();
    }
    // Appends code taken off earlier with PopInstructions as it stands. It was
    // merged when first emitted; merging it again could shorten it under its
    // own jumps, or retarget a result a second time so that the local it was
    // first retargeted to is never written.
    void PushInstructions(const sqvector<SQInstruction>& code);
    // Index of the last instruction.
    SQInteger GetCurrentPos() { return static_cast<SQInteger>(_instructions.size()) - 1; }
    // The number of instructions: the index the next one gets.
    SQInteger Count() { return static_cast<SQInteger>(_instructions.size()); }
    // The next instruction is not merged with the one before.
    void SnoozeOpt() { _optimization = false; }
    // Records a line change; emits a line marker when asked.
    void AddLineInfos(SQInteger line, bool lineop, bool force = false);

    // Builds the prototype; the caller takes the first reference.
    SQFunctionProto* BuildProto();
    [[noreturn]] void Error(const SQChar* err);

    SQInteger _returnexp;
    // One entry per slot in use; a null name marks a temporary.
    sqvector<SQLocalVarInfo> _vlocals;
    SQIntVec _targetstack;
    SQInteger _stacksize;
    bool _varparams;
    bool _bgenerator;
    SQIntVec _unresolvedbreaks;
    SQIntVec _unresolvedcontinues;
    SQObjectPtrVec _functions;
    SQObjectPtrVec _parameters;
    sqvector<SQOuterVar> _outervalues;
    sqvector<SQInstruction> _instructions;
    sqvector<SQLocalVarInfo> _localvarinfos;
    // Literal value to index.
    SQObjectPtr _literals;
    // Keeps every string and table made here alive.
    SQObjectPtr _strings;
    SQObjectPtr _name;
    SQObjectPtr _sourcename;
    SQInteger _nliterals;
    sqvector<SQLineInfo> _lineinfos;
    SQFuncState* _parent;
    // Per enclosing breakable construct: the try blocks opened inside it so far.
    SQIntVec _breaktargets;
    SQIntVec _continuetargets;
    SQIntVec _defaultparams;
    SQInteger _lastline;
    // Try blocks open at this point.
    SQInteger _traps;
    bool _optimization;
    SQSharedState* _sharedstate;
    sqvector<SQFuncState*> _childstates;

private:
    // pi loads a literal into slot, which is no named local: the literal can
    // be folded into the instruction that uses the slot.
    bool LoadsLiteralInto(const SQInstruction& pi, SQInteger slot);
    // Appends a named or temporary entry to the locals stack.
    SQInteger PushSlot(const SQObject& name);
    // Slot of the innermost local of that name in a locals stack, or -1.
    static SQInteger FindLocal(const sqvector<SQLocalVarInfo>& locals, const SQObject& name);

    SQCompileErrorFunc _errfunc;
    void* _errtarget;
};

// Prints one literal to standard output (a debugging aid).
void DumpLiteral(SQObjectPtr& o);
