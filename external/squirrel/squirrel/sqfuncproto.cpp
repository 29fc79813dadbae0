#include "external/squirrel/squirrel/sqfuncproto.h"

#include "external/squirrel/squirrel/sqstring.h"
#include "external/squirrel/squirrel/sqvm.h"

#include <cstring>

namespace
{
template <typename T>
void ConstructItems(T* items, SQInteger count)
{
    for (SQInteger i = 0; i < count; i++)
        new (static_cast<void*>(&items[i])) T;
}

// The next part of the prototype's block: count items of T.
template <typename T>
T* TakePart(unsigned char*& part, SQInteger count)
{
    T* items = reinterpret_cast<T*>(part);
    part += count * sizeof(T);
    return items;
}

template <typename T>
void DestroyItems(T* items, SQInteger count)
{
    for (SQInteger i = 0; i < count; i++)
        items[i].~T();
}
} // namespace

SQFunctionProto::SQFunctionProto()
    : _stacksize(0)
    , _bgenerator(false)
    , _varparams(false)
{
}

SQUnsignedInteger SQFunctionProto::BlockSize(SQInteger ninstructions, SQInteger nliterals, SQInteger nparameters,
                                             SQInteger nfunctions, SQInteger noutervalues, SQInteger nlineinfos,
                                             SQInteger nlocalvarinfos, SQInteger ndefaultparams)
{
    // Every part but the last holds items whose size is a multiple of 8, so each part stays aligned.
    static_assert(sizeof(SQFunctionProto) % 8 == 0 && sizeof(SQOuterVar) % 8 == 0 && sizeof(SQLocalVarInfo) % 8 == 0 &&
                      sizeof(SQLineInfo) % 8 == 0,
                  "prototype parts keep 8-byte alignment");
    return sizeof(SQFunctionProto) + ninstructions * sizeof(SQInstruction) + nliterals * sizeof(SQObjectPtr) +
           nparameters * sizeof(SQObjectPtr) + nfunctions * sizeof(SQObjectPtr) + noutervalues * sizeof(SQOuterVar) +
           nlineinfos * sizeof(SQLineInfo) + nlocalvarinfos * sizeof(SQLocalVarInfo) +
           ndefaultparams * sizeof(SQInteger);
}

SQFunctionProto* SQFunctionProto::Create(SQInteger ninstructions, SQInteger nliterals, SQInteger nparameters,
                                         SQInteger nfunctions, SQInteger noutervalues, SQInteger nlineinfos,
                                         SQInteger nlocalvarinfos, SQInteger ndefaultparams)
{
    const SQUnsignedInteger size = BlockSize(ninstructions, nliterals, nparameters, nfunctions, noutervalues,
                                             nlineinfos, nlocalvarinfos, ndefaultparams);
    SQFunctionProto* f = static_cast<SQFunctionProto*>(sq_vm_malloc(size));
    new (f) SQFunctionProto;

    unsigned char* part = reinterpret_cast<unsigned char*>(f + 1);
    f->_instructions = TakePart<SQInstruction>(part, f->_ninstructions = ninstructions);
    f->_literals = TakePart<SQObjectPtr>(part, f->_nliterals = nliterals);
    f->_parameters = TakePart<SQObjectPtr>(part, f->_nparameters = nparameters);
    f->_functions = TakePart<SQObjectPtr>(part, f->_nfunctions = nfunctions);
    f->_outervalues = TakePart<SQOuterVar>(part, f->_noutervalues = noutervalues);
    f->_lineinfos = TakePart<SQLineInfo>(part, f->_nlineinfos = nlineinfos);
    f->_localvarinfos = TakePart<SQLocalVarInfo>(part, f->_nlocalvarinfos = nlocalvarinfos);
    f->_defaultparams = TakePart<SQInteger>(part, f->_ndefaultparams = ndefaultparams);

    ConstructItems(f->_instructions, ninstructions);
    ConstructItems(f->_literals, nliterals);
    ConstructItems(f->_parameters, nparameters);
    ConstructItems(f->_functions, nfunctions);
    ConstructItems(f->_outervalues, noutervalues);
    std::memset(static_cast<void*>(f->_lineinfos), 0, nlineinfos * sizeof(SQLineInfo));
    ConstructItems(f->_localvarinfos, nlocalvarinfos);
    std::memset(static_cast<void*>(f->_defaultparams), 0, ndefaultparams * sizeof(SQInteger));
    return f;
}

SQFunctionProto::~SQFunctionProto()
{
    DestroyItems(_literals, _nliterals);
    DestroyItems(_parameters, _nparameters);
    DestroyItems(_functions, _nfunctions);
    DestroyItems(_outervalues, _noutervalues);
    DestroyItems(_localvarinfos, _nlocalvarinfos);
}

void SQFunctionProto::Release()
{
    const SQUnsignedInteger size = BlockSize(_ninstructions, _nliterals, _nparameters, _nfunctions, _noutervalues,
                                             _nlineinfos, _nlocalvarinfos, _ndefaultparams);
    this->~SQFunctionProto();
    sq_vm_free(this, size);
}

const SQChar* SQFunctionProto::GetLocal(SQVM* vm, SQUnsignedInteger stackbase, SQUnsignedInteger nseq,
                                        SQUnsignedInteger nop)
{
    const SQUnsignedInteger nvars = static_cast<SQUnsignedInteger>(_nlocalvarinfos);
    if (nvars == 0 || nseq > nvars)
        return nullptr;
    for (SQUnsignedInteger i = 0; i < nvars; i++)
    {
        const SQLocalVarInfo& info = _localvarinfos[i];
        if (info._start_op > nop || info._end_op < nop)
            continue;
        if (nseq == 0)
        {
            vm->Push(vm->_stack[stackbase + info._pos]);
            return _stringval(info._name);
        }
        nseq--;
    }
    return nullptr;
}

namespace
{
// An integer operation the fused pair can do without an error: division and
// remainder by 0 or -1 take the full path.
bool FusableArithmetic(SQInteger op, SQInteger k)
{
    switch (op)
    {
        case '+':
        case '-':
        case '*': return true;
        case '/':
        case '%': return k != 0 && k != -1;
        default: return false;
    }
}

// The place of ARITHMETIC or BITWISE with operand C among SQ_OPERATOR_FORMS,
// or -1 for other instructions and operators.
int OperatorForm(SQOpcode op, SQInteger c)
{
    int form = 0;
#define SQ_OPERATOR_FORM_PLACE(name, instruction, operand) \
    if (op == SQOpcode::instruction && c == (operand))     \
        return form;                                       \
    ++form;
    SQ_OPERATOR_FORMS(SQ_OPERATOR_FORM_PLACE)
#undef SQ_OPERATOR_FORM_PLACE
    return -1;
}

unsigned char FormOpcode(SQOpcode first, int form)
{
    return static_cast<unsigned char>(static_cast<int>(first) + form);
}
} // namespace

// Four passes. First, a call's function looked up by a constant name, or a
// member read, goes straight to its target register when no operand shares
// that register. Then the pairs: only the first word of a pair changes, and
// only its opcode, so the second word still stands alone for a jump that
// lands on it and the first maps back. Each pair needs the constant's
// register to differ from the other operand, so the constant is loaded after
// that operand is read without changing it; a compare with a constant fuses
// only when the conditional jump on its result follows, and runs all three.
// Then the loops: a step whose back jump lands on the test of its variable.
// Last, every arithmetic or bitwise operator and every compound assignment of
// a local gets the opcode of its operator.
void SQFunctionProto::FuseInstructions()
{
    for (SQInteger n = 0; n < _ninstructions; n++)
    {
        SQInstruction& one = _instructions[n];
        const SQOpcode op = static_cast<SQOpcode>(one.op);
        if (op == SQOpcode::PREPARE_CALL_LITERAL && one._arg0 != one._arg2 && one._arg0 != one._arg3)
            one.op = static_cast<unsigned char>(SQOpcode::PREPARE_CALL_DIRECT);
        else if (op == SQOpcode::GET_SLOT && one._arg0 != one._arg1 && one._arg0 != one._arg2)
            one.op = static_cast<unsigned char>(SQOpcode::GET_SLOT_DIRECT);
    }
    for (SQInteger n = 0; n + 1 < _ninstructions; n++)
    {
        SQInstruction& first = _instructions[n];
        const SQInstruction& second = _instructions[n + 1];
        const SQOpcode next = static_cast<SQOpcode>(second.op);
        switch (static_cast<SQOpcode>(first.op))
        {
            case SQOpcode::LOAD_INTEGER:
            {
                if (second._arg1 != first._arg0 || second._arg2 == first._arg0)
                    break;
                const int form = OperatorForm(next, second._arg3);
                if (next == SQOpcode::COMPARE && n + 2 < _ninstructions &&
                    _instructions[n + 2].op == static_cast<unsigned char>(SQOpcode::JUMP_IF_FALSE) &&
                    _instructions[n + 2]._arg0 == second._arg0)
                    first.op = static_cast<unsigned char>(SQOpcode::LOAD_INTEGER_COMPARE);
                else if (form >= 0 && (next == SQOpcode::BITWISE || FusableArithmetic(second._arg3, first._arg1)))
                    first.op = FormOpcode(SQOpcode::LOAD_INTEGER_ADD, form);
                break;
            }
            case SQOpcode::POST_INCREMENT_LOCAL:
                if (next == SQOpcode::JUMP)
                    first.op = static_cast<unsigned char>(SQOpcode::POST_INCREMENT_LOCAL_JUMP);
                break;
            default: break;
        }
    }
    for (SQInteger n = 0; n + 1 < _ninstructions; n++)
    {
        SQInstruction& step = _instructions[n];
        if (static_cast<SQOpcode>(step.op) != SQOpcode::POST_INCREMENT_LOCAL_JUMP)
            continue;
        const SQInteger to = n + 2 + _instructions[n + 1]._arg1;
        if (to >= 0 && to < _ninstructions &&
            static_cast<SQOpcode>(_instructions[to].op) == SQOpcode::LOAD_INTEGER_COMPARE &&
            _instructions[to + 1]._arg2 == step._arg1)
            step.op = static_cast<unsigned char>(SQOpcode::POST_INCREMENT_LOCAL_LOOP);
    }
    for (SQInteger n = 0; n < _ninstructions; n++)
    {
        SQInstruction& one = _instructions[n];
        const SQOpcode op = static_cast<SQOpcode>(one.op);
        if (const int form = OperatorForm(op, one._arg3); form >= 0)
            one.op = FormOpcode(SQOpcode::ADD, form);
        else if (const int arithmetic = OperatorForm(SQOpcode::ARITHMETIC, one._arg3);
                 op == SQOpcode::COMPOUND_LOCAL && arithmetic >= 0)
            one.op = FormOpcode(SQOpcode::COMPOUND_LOCAL_ADD, arithmetic);
    }
}

SQInteger SQFunctionProto::GetLine(const SQInstruction* curr) const
{
    if (_nlineinfos == 0)
        return 0;
    const SQInteger op = static_cast<SQInteger>(curr - _instructions);
    SQInteger line = _lineinfos[0]._line;
    for (SQInteger i = 1; i < _nlineinfos; i++)
    {
        if (_lineinfos[i]._op >= op)
            return line;
        line = _lineinfos[i]._line;
    }
    return line;
}
