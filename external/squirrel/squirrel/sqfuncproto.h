#pragma once
// A compiled function: instructions, constants, parameter names, nested
// functions, captured-variable descriptions, default-parameter registers and
// debug information, all in one block after the record. Immutable once built.

#include "external/squirrel/squirrel/sqobject.h"
#include "external/squirrel/squirrel/sqopcodes.h"

// Where a closure's outer value comes from when the closure is made.
enum SQOuterType
{
    otLOCAL = 0,  // a register of the enclosing function (source: its position)
    otSYMBOL = 1, // a key looked up in the enclosing function's this (source: the key)
    otOUTER = 2   // an outer value of the enclosing closure (source: its position)
};

struct SQOuterVar
{
    SQOuterVar()
        : _type(otLOCAL)
    {
    }
    SQOuterVar(const SQObjectPtr& name, const SQObjectPtr& src, SQOuterType t)
        : _type(t)
        , _name(name)
        , _src(src)
    {
    }

    SQOuterType _type;
    SQObjectPtr _name;
    SQObjectPtr _src;
};

// A local variable: its register and the instruction range where it lives (inclusive).
struct SQLocalVarInfo
{
    SQLocalVarInfo()
        : _start_op(0)
        , _end_op(0)
        , _pos(0)
    {
    }

    SQObjectPtr _name;
    SQUnsignedInteger _start_op;
    SQUnsignedInteger _end_op;
    SQUnsignedInteger _pos;
};

// The source line where instruction _op starts it.
struct SQLineInfo
{
    SQInteger _line;
    SQInteger _op;
};

struct SQFunctionProto : public SQRefCounted
{
    // A prototype with every value null, the given counts, stack size 0 and both flags false.
    static SQFunctionProto* Create(SQInteger ninstructions, SQInteger nliterals, SQInteger nparameters,
                                   SQInteger nfunctions, SQInteger noutervalues, SQInteger nlineinfos,
                                   SQInteger nlocalvarinfos, SQInteger ndefaultparams);
    // Size of the block for these counts.
    static SQUnsignedInteger BlockSize(SQInteger ninstructions, SQInteger nliterals, SQInteger nparameters,
                                       SQInteger nfunctions, SQInteger noutervalues, SQInteger nlineinfos,
                                       SQInteger nlocalvarinfos, SQInteger ndefaultparams);
    ~SQFunctionProto();
    void Release() override;

    // Pushes the nseq-th local variable live at instruction nop (registers from
    // stackbase) and returns its name; null and nothing pushed when there is none.
    const SQChar* GetLocal(SQVM* v, SQUnsignedInteger stackbase, SQUnsignedInteger nseq, SQUnsignedInteger nop);
    // Source line of an instruction of this function; 0 without line information.
    SQInteger GetLine(const SQInstruction* curr) const;

    // Gives the instructions the loop runs in a shorter form their fused
    // opcodes (see SQOpcode). Called once the instructions are final: by the
    // compiler and by the stream reader after its checks.
    void FuseInstructions();
    // Instruction n as it was compiled, before fusing.
    SQInstruction Instruction(SQInteger n) const
    {
        SQInstruction i = _instructions[n];
        i.op = static_cast<unsigned char>(SqUnfusedOpcode(static_cast<SQOpcode>(i.op)));
        return i;
    }

    // Writes this prototype and its nested prototypes to a closure stream.
    bool Save(SQVM* v, SQUserPointer up, SQStreamFunction write);
    // Reads one prototype (with its nested ones) and checks it against itself;
    // a stream that fails any check is refused with the error set.
    static bool Load(SQVM* v, SQUserPointer up, SQStreamFunction read, SQObjectPtr& ret);

    SQObjectPtr _sourcename;
    SQObjectPtr _name;
    SQInteger _stacksize;
    bool _bgenerator;
    bool _varparams;

    SQInteger _nlocalvarinfos;
    SQLocalVarInfo* _localvarinfos;
    SQInteger _nlineinfos;
    SQLineInfo* _lineinfos;
    SQInteger _nliterals;
    SQObjectPtr* _literals;
    SQInteger _nparameters;
    SQObjectPtr* _parameters;
    SQInteger _nfunctions;
    SQObjectPtr* _functions;
    SQInteger _noutervalues;
    SQOuterVar* _outervalues;
    SQInteger _ndefaultparams;
    SQInteger* _defaultparams;
    SQInteger _ninstructions;
    SQInstruction* _instructions;

private:
    SQFunctionProto();
};
