#include "external/squirrel/squirrel/sqfuncstate.h"

#include "external/squirrel/squirrel/sqstate.h"
#include "external/squirrel/squirrel/sqstring.h"
#include "external/squirrel/squirrel/sqtable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void DumpLiteral(SQObjectPtr& o)
{
    switch (sq_type(o))
    {
        case OT_STRING: std::printf("\"%s\"", _stringval(o)); break;
        case OT_FLOAT: std::printf("{%f}", static_cast<double>(_float(o))); break;
        case OT_INTEGER: std::printf("{%d}", _integer(o)); break;
        case OT_BOOL: std::printf("%s", _integer(o) ? "true" : "false"); break;
        default: std::printf("(%s %p)", GetTypeName(o), _userpointer(o)); break;
    }
}

SQFuncState::SQFuncState(SQSharedState* ss, SQFuncState* parent, SQCompileErrorFunc efunc, void* ed)
    : _returnexp(0)
    , _stacksize(0)
    , _varparams(false)
    , _bgenerator(false)
    , _nliterals(0)
    , _parent(parent)
    , _lastline(0)
    , _traps(0)
    , _optimization(true)
    , _sharedstate(ss)
    , _errfunc(efunc)
    , _errtarget(ed)
{
    _literals = SQTable::Create(ss, 0);
    _strings = SQTable::Create(ss, 0);
}

SQFuncState::~SQFuncState()
{
    while (_childstates.size() > 0)
        PopChildState();
}

void SQFuncState::Error(const SQChar* err)
{
    _errfunc(_errtarget, err);
    // The error function leaves the compilation; it cannot come back here.
    std::abort();
}

SQFuncState* SQFuncState::PushChildState(SQSharedState* ss)
{
    SQFuncState* child = sq_construct<SQFuncState>(ss, this, _errfunc, _errtarget);
    _childstates.push_back(child);
    return child;
}

void SQFuncState::PopChildState()
{
    SQFuncState* child = _childstates.back();
    sq_destruct(child);
    _childstates.pop_back();
}

SQInteger SQFuncState::PushSlot(const SQObject& name)
{
    const SQInteger pos = static_cast<SQInteger>(_vlocals.size());
    SQLocalVarInfo lvi;
    lvi._name = name;
    lvi._start_op = static_cast<SQUnsignedInteger>(Count());
    lvi._pos = static_cast<SQUnsignedInteger>(pos);
    _vlocals.push_back(lvi);
    if (static_cast<SQInteger>(_vlocals.size()) > _stacksize)
    {
        if (_vlocals.size() > SQ_MAX_FUNC_STACKSIZE)
            Error("internal compiler error: too many locals");
        _stacksize = static_cast<SQInteger>(_vlocals.size());
    }
    return pos;
}

SQInteger SQFuncState::AllocStackPos() { return PushSlot(_null_); }

SQInteger SQFuncState::PushTarget(SQInteger n)
{
    if (n != -1)
    {
        _targetstack.push_back(n);
        return n;
    }
    n = AllocStackPos();
    _targetstack.push_back(n);
    return n;
}

SQInteger SQFuncState::PopTarget()
{
    const SQInteger npos = _targetstack.back();
    // Temporaries are always the topmost slots when they are popped.
    if (static_cast<SQUnsignedInteger>(npos) < _vlocals.size() && sq_type(_vlocals[npos]._name) == OT_NULL)
        _vlocals.pop_back();
    _targetstack.pop_back();
    return npos;
}

void SQFuncState::SetStackSize(SQInteger n)
{
    while (static_cast<SQInteger>(_vlocals.size()) > n)
    {
        SQLocalVarInfo& lvi = _vlocals.back();
        if (sq_type(lvi._name) != OT_NULL)
        {
            lvi._end_op = static_cast<SQUnsignedInteger>(GetCurrentPos());
            _localvarinfos.push_back(lvi);
        }
        _vlocals.pop_back();
    }
}

bool SQFuncState::IsLocal(SQUnsignedInteger stkpos)
{
    return stkpos < _vlocals.size() && sq_type(_vlocals[stkpos]._name) != OT_NULL;
}

SQInteger SQFuncState::PushLocalVariable(const SQObject& name) { return PushSlot(name); }

SQInteger SQFuncState::FindLocal(const sqvector<SQLocalVarInfo>& locals, const SQObject& name)
{
    for (SQInteger i = static_cast<SQInteger>(locals.size()) - 1; i >= 0; i--)
    {
        const SQLocalVarInfo& lvi = locals[i];
        if (sq_type(lvi._name) == OT_STRING && _string(lvi._name) == _string(name))
            return i;
    }
    return -1;
}

SQInteger SQFuncState::GetLocalVariable(const SQObject& name) { return FindLocal(_vlocals, name); }

void SQFuncState::AddParameter(const SQObject& name)
{
    PushLocalVariable(name);
    _parameters.push_back(name);
}

SQInteger SQFuncState::GetOuterVariable(const SQObject& name)
{
    for (SQUnsignedInteger i = 0; i < _outervalues.size(); i++)
    {
        if (_string(_outervalues[i]._name) == _string(name))
            return static_cast<SQInteger>(i);
    }
    return -1;
}

void SQFuncState::AddOuterValue(const SQObject& name)
{
    if (_parent)
    {
        const SQInteger pos = FindLocal(_parent->_vlocals, name);
        if (pos != -1)
        {
            _outervalues.push_back(SQOuterVar(name, SQObjectPtr(pos), otLOCAL));
            return;
        }
        const SQInteger outer = _parent->GetOuterVariable(name);
        if (outer != -1)
        {
            _outervalues.push_back(SQOuterVar(name, SQObjectPtr(outer), otOUTER));
            return;
        }
    }
    _outervalues.push_back(SQOuterVar(name, name, otSYMBOL));
}

bool SQFuncState::IsConstant(const SQObject& name, SQObjectPtr& e)
{
    SQObjectPtr val;
    if (_table(_sharedstate->_consts)->Get(SQObjectPtr(name), val))
    {
        e = val;
        return true;
    }
    return false;
}

SQInteger SQFuncState::GetConstant(const SQObject& cons)
{
    SQObjectPtr key(cons), val;
    if (!_table(_literals)->Get(key, val))
    {
        val = _nliterals;
        _table(_literals)->NewSlot(key, val);
        _nliterals++;
    }
    return _integer(val);
}

SQInteger SQFuncState::GetNumericConstant(SQInteger cons) { return GetConstant(SQObjectPtr(cons)); }

SQInteger SQFuncState::GetNumericConstant(SQFloat cons) { return GetConstant(SQObjectPtr(cons)); }

SQObject SQFuncState::CreateString(const SQChar* s, SQInteger len)
{
    SQObjectPtr ns(SQString::Create(_sharedstate, s, len));
    _table(_strings)->NewSlot(ns, SQObjectPtr(static_cast<SQInteger>(1)));
    return ns;
}

SQObject SQFuncState::CreateTable()
{
    SQObjectPtr nt(SQTable::Create(_sharedstate, 0));
    _table(_strings)->NewSlot(nt, SQObjectPtr(static_cast<SQInteger>(1)));
    return nt;
}

void SQFuncState::SetIntructionParams(SQInteger pos, SQInteger arg0, SQInteger arg1, SQInteger arg2, SQInteger arg3)
{
    SQInstruction& i = _instructions[pos];
    i._arg0 = static_cast<unsigned char>(arg0);
    i._arg1 = static_cast<SQInt32>(arg1);
    i._arg2 = static_cast<unsigned char>(arg2);
    i._arg3 = static_cast<unsigned char>(arg3);
}

void SQFuncState::SetIntructionParam(SQInteger pos, SQInteger arg, SQInteger val)
{
    SQInstruction& i = _instructions[pos];
    switch (arg)
    {
        case 0: i._arg0 = static_cast<unsigned char>(val); break;
        case 1: i._arg1 = static_cast<SQInt32>(val); break;
        case 2: i._arg2 = static_cast<unsigned char>(val); break;
        case 3: i._arg3 = static_cast<unsigned char>(val); break;
    }
}

void SQFuncState::AddLineInfos(SQInteger line, bool lineop, bool force)
{
    if (_lastline == line && !force)
        return;
    SQLineInfo li;
    li._line = line;
    li._op = Count();
    if (lineop)
        AddInstruction(SQOpcode::LINE_MARK, 0, line);
    _lineinfos.push_back(li);
    _lastline = line;
}

void SQFuncState::AddInstruction(SQOpcode op, SQInteger arg0, SQInteger arg1, SQInteger arg2, SQInteger arg3)
{
    SQInstruction i(op, static_cast<unsigned char>(arg0), static_cast<SQInt32>(arg1), static_cast<unsigned char>(arg2),
                    static_cast<unsigned char>(arg3));
    AddInstruction(i);
}

void SQFuncState::PushInstructions(const sqvector<SQInstruction>& code)
{
    for (SQUnsignedInteger i = 0; i < code.size(); i++)
        _instructions.push_back(code[i]);
    // Nothing that follows folds into the last of them.
    _optimization = false;
}

bool SQFuncState::LoadsLiteralInto(const SQInstruction& pi, SQInteger slot)
{
    return static_cast<SQOpcode>(pi.op) == SQOpcode::LOAD_LITERAL && pi._arg0 == slot && !IsLocal(pi._arg0);
}

void SQFuncState::AddInstruction(SQInstruction& i)
{
    const SQInteger size = Count();
    if (size > 0 && _optimization)
    {
        SQInstruction& pi = _instructions[size - 1];
        const SQOpcode pop = static_cast<SQOpcode>(pi.op);
        switch (static_cast<SQOpcode>(i.op))
        {
            case SQOpcode::LINE_MARK:
                // A marker that marks no code gives way to the next one.
                if (pop == SQOpcode::LINE_MARK)
                {
                    _instructions.pop_back();
                    _lineinfos.pop_back();
                }
                break;
            case SQOpcode::LOAD_LITERAL:
                if (pop == SQOpcode::LOAD_LITERAL && i._arg1 <= 255)
                {
                    pi.op = static_cast<unsigned char>(SQOpcode::LOAD_TWO_LITERALS);
                    pi._arg2 = i._arg0;
                    pi._arg3 = static_cast<unsigned char>(i._arg1);
                    return;
                }
                break;
            case SQOpcode::PREPARE_CALL:
                if (LoadsLiteralInto(pi, i._arg1))
                {
                    pi.op = static_cast<unsigned char>(SQOpcode::PREPARE_CALL_LITERAL);
                    pi._arg0 = i._arg0;
                    pi._arg2 = i._arg2;
                    pi._arg3 = i._arg3;
                    return;
                }
                break;
            case SQOpcode::COPY_REGISTER:
                if ((pop == SQOpcode::GET_SLOT || pop == SQOpcode::ARITHMETIC || pop == SQOpcode::BITWISE) &&
                    pi._arg0 == i._arg1)
                {
                    // Retarget the result instead of copying it.
                    pi._arg0 = i._arg0;
                    _optimization = false;
                    return;
                }
                if (pop == SQOpcode::COPY_REGISTER)
                {
                    pi.op = static_cast<unsigned char>(SQOpcode::COPY_TWO_REGISTERS);
                    pi._arg2 = i._arg0;
                    pi._arg3 = static_cast<unsigned char>(i._arg1);
                    return;
                }
                break;
            case SQOpcode::GET_SLOT:
                if (LoadsLiteralInto(pi, i._arg2))
                {
                    pi.op = static_cast<unsigned char>(SQOpcode::GET_LITERAL_KEY);
                    pi._arg0 = i._arg0;
                    pi._arg2 = static_cast<unsigned char>(i._arg1);
                    return;
                }
                break;
            case SQOpcode::TEST_EQUAL:
            case SQOpcode::TEST_NOT_EQUAL:
                if (LoadsLiteralInto(pi, i._arg1))
                {
                    pi.op = i.op;
                    pi._arg0 = i._arg0;
                    pi._arg2 = i._arg2;
                    pi._arg3 = SQ_NO_REGISTER;
                    return;
                }
                break;
            case SQOpcode::RETURN_VALUE:
                // A call whose value is returned directly becomes a tail call.
                if (_parent && i._arg0 != SQ_NO_REGISTER && pop == SQOpcode::CALL_FUNCTION && _returnexp < size - 1)
                    pi.op = static_cast<unsigned char>(SQOpcode::TAIL_CALL);
                break;
            case SQOpcode::LOAD_NULLS:
                if (pop == SQOpcode::LOAD_NULLS && pi._arg0 + pi._arg1 == i._arg0)
                {
                    pi._arg1 += 1;
                    return;
                }
                break;
            case SQOpcode::ARRAY_APPEND:
                if (LoadsLiteralInto(pi, i._arg1))
                {
                    pi.op = static_cast<unsigned char>(SQOpcode::ARRAY_APPEND);
                    pi._arg0 = i._arg0;
                    pi._arg2 = SQ_NO_REGISTER;
                    pi._arg3 = SQ_NO_REGISTER;
                    return;
                }
                break;
            default: break;
        }
    }
    _optimization = true;
    _instructions.push_back(i);
}

SQFunctionProto* SQFuncState::BuildProto()
{
    SQFunctionProto* f = SQFunctionProto::Create(
        Count(), _nliterals, static_cast<SQInteger>(_parameters.size()), static_cast<SQInteger>(_functions.size()),
        static_cast<SQInteger>(_outervalues.size()), static_cast<SQInteger>(_lineinfos.size()),
        static_cast<SQInteger>(_localvarinfos.size()), static_cast<SQInteger>(_defaultparams.size()));

    f->_stacksize = _stacksize;
    f->_sourcename = _sourcename;
    f->_bgenerator = _bgenerator;
    f->_name = _name;

    SQObjectPtr refidx, key, val;
    SQInteger idx;
    while ((idx = _table(_literals)->Next(false, refidx, key, val)) != -1)
    {
        f->_literals[_integer(val)] = key;
        refidx = idx;
    }
    for (SQUnsignedInteger nf = 0; nf < _functions.size(); nf++)
        f->_functions[nf] = _functions[nf];
    for (SQUnsignedInteger np = 0; np < _parameters.size(); np++)
        f->_parameters[np] = _parameters[np];
    for (SQUnsignedInteger no = 0; no < _outervalues.size(); no++)
        f->_outervalues[no] = _outervalues[no];
    for (SQUnsignedInteger nl = 0; nl < _localvarinfos.size(); nl++)
        f->_localvarinfos[nl] = _localvarinfos[nl];
    for (SQUnsignedInteger ni = 0; ni < _lineinfos.size(); ni++)
        f->_lineinfos[ni] = _lineinfos[ni];
    for (SQUnsignedInteger nd = 0; nd < _defaultparams.size(); nd++)
        f->_defaultparams[nd] = _defaultparams[nd];
    if (_instructions.size() > 0)
    {
        std::memcpy(static_cast<void*>(f->_instructions), &_instructions[0],
                    _instructions.size() * sizeof(SQInstruction));
    }
    f->FuseInstructions();
    f->_varparams = _varparams;
    return f;
}
