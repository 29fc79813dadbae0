// The execution loop: one function, one switch over the opcode. Script calls,
// returns, yields, resumes and exception handling stay inside one run; only
// native functions and metamethods start nested runs.
#include "external/squirrel/squirrel/sqvm.h"

#include "external/squirrel/squirrel/sqarray.h"
#include "external/squirrel/squirrel/sqclass.h"
#include "external/squirrel/squirrel/sqclosure.h"
#include "external/squirrel/squirrel/sqstate.h"
#include "external/squirrel/squirrel/sqstring.h"
#include "external/squirrel/squirrel/sqtable.h"

#include <bit>
#include <cmath>

namespace
{
// Truth of a value: a float by its value (-0.0 is false, NaN true), anything else by its payload.
inline bool IsFalse(const SQObject& o)
{
    return sq_type(o) == OT_FLOAT ? _float(o) == 0.0f : _rawval(o) == 0;
}

// Same type and payload, or numerically equal across integer and float.
inline bool IsEqual(const SQObject& a, const SQObject& b)
{
    if (sq_type(a) == sq_type(b))
        return _rawval(a) == _rawval(b);
    if (sq_type(a) & sq_type(b) & SQOBJECT_NUMERIC)
        return tofloat(a) == tofloat(b);
    return false;
}

// 32-bit wrapping arithmetic without signed overflow.
inline SQInteger WrapAdd(SQInteger a, SQInteger b)
{
    return static_cast<SQInteger>(static_cast<SQUnsignedInteger>(a) + static_cast<SQUnsignedInteger>(b));
}
inline SQInteger WrapSub(SQInteger a, SQInteger b)
{
    return static_cast<SQInteger>(static_cast<SQUnsignedInteger>(a) - static_cast<SQUnsignedInteger>(b));
}
inline SQInteger WrapMul(SQInteger a, SQInteger b)
{
    return static_cast<SQInteger>(static_cast<SQUnsignedInteger>(a) * static_cast<SQUnsignedInteger>(b));
}

// The integer and float cases of an arithmetic op, computed in place; false
// leaves everything else (mixed types, strings, metamethods, division by zero
// or by -1, unknown ops) to ARITH_OP, which gives the same results for these.
inline bool FastArith(SQInteger op, const SQObject& l, const SQObject& r, SQObjectPtr& trg)
{
    if (sq_type(l) == OT_INTEGER && sq_type(r) == OT_INTEGER)
    {
        const SQInteger a = _integer(l), b = _integer(r);
        switch (op)
        {
        case '+': trg = WrapAdd(a, b); return true;
        case '-': trg = WrapSub(a, b); return true;
        case '*': trg = WrapMul(a, b); return true;
        case '/':
            if (b == 0 || b == -1)
                return false;
            trg = a / b;
            return true;
        case '%':
            if (b == 0 || b == -1)
                return false;
            trg = a % b;
            return true;
        default: return false;
        }
    }
    if (sq_type(l) == OT_FLOAT && sq_type(r) == OT_FLOAT)
    {
        const SQFloat a = _float(l), b = _float(r);
        switch (op)
        {
        case '+': trg = a + b; return true;
        case '-': trg = a - b; return true;
        case '*': trg = a * b; return true;
        case '/': trg = a / b; return true;
        default: return false;
        }
    }
    return false;
}

// A key present in the table itself, read without leaving the loop; a miss
// (delegates, metamethods, other kinds) goes on to the full SQVM::Get.
inline bool TableGet(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest)
{
    return sq_type(self) == OT_TABLE && _table(self)->Get(key, dest);
}

// Keeps the native-call depth for the length of a run.
struct SQDepthGuard
{
    explicit SQDepthGuard(SQInteger& depth) : _depth(depth) { ++_depth; }
    ~SQDepthGuard() { --_depth; }
    SQInteger& _depth;
};
} // namespace

bool SQVM::ARITH_OP(SQUnsignedInteger op, SQObjectPtr& trg, const SQObjectPtr& o1, const SQObjectPtr& o2)
{
    if (sq_type(o1) & sq_type(o2) & SQOBJECT_NUMERIC)
    {
        if (sq_type(o1) == OT_INTEGER && sq_type(o2) == OT_INTEGER)
        {
            const SQInteger i1 = _integer(o1), i2 = _integer(o2);
            SQInteger res;
            switch (op)
            {
            case '-': res = WrapSub(i1, i2); break;
            case '*': res = WrapMul(i1, i2); break;
            case '/':
            case '%':
                if (i2 == 0)
                {
                    Raise_Error("division by zero");
                    return false;
                }
                // The most negative integer over -1 wraps instead of trapping.
                if (i2 == -1)
                    res = op == '/' ? WrapSub(0, i1) : 0;
                else
                    res = op == '/' ? i1 / i2 : i1 % i2;
                break;
            default: res = WrapAdd(i1, i2); break;
            }
            trg = res;
            return true;
        }
        const SQFloat f1 = tofloat(o1), f2 = tofloat(o2);
        SQFloat res;
        switch (op)
        {
        case '-': res = f1 - f2; break;
        case '*': res = f1 * f2; break;
        case '/': res = f1 / f2; break;
        case '%': res = std::fmod(f1, f2); break;
        default: res = f1 + f2; break;
        }
        trg = res;
        return true;
    }
    if (op == '+' && (sq_type(o1) == OT_STRING || sq_type(o2) == OT_STRING))
    {
        StringCat(o1, o2, trg);
        return true;
    }
    const SQObjectPtr left(o1), right(o2);
    if (!ArithMetaMethod(static_cast<SQInteger>(op), left, right, trg))
    {
        Raise_Error("arith op %c on between '%s' and '%s'", static_cast<int>(op), GetTypeName(left),
            GetTypeName(right));
        return false;
    }
    return true;
}

bool SQVM::BW_OP(SQUnsignedInteger op, SQObjectPtr& trg, const SQObjectPtr& o1, const SQObjectPtr& o2)
{
    if (sq_type(o1) != OT_INTEGER || sq_type(o2) != OT_INTEGER)
    {
        Raise_Error("bitwise op between '%s' and '%s'", GetTypeName(o1), GetTypeName(o2));
        return false;
    }
    const SQInteger i1 = _integer(o1), i2 = _integer(o2);
    const SQUnsignedInteger u1 = static_cast<SQUnsignedInteger>(i1), shift = static_cast<SQUnsignedInteger>(i2) & 31u;
    SQInteger res;
    switch (op)
    {
    case BW_OR: res = i1 | i2; break;
    case BW_XOR: res = i1 ^ i2; break;
    case BW_SHIFTL: res = static_cast<SQInteger>(u1 << shift); break;
    case BW_SHIFTR: res = i1 >> shift; break;
    case BW_USHIFTR: res = static_cast<SQInteger>(u1 >> shift); break;
    default: res = i1 & i2; break;
    }
    trg = res;
    return true;
}

bool SQVM::NEG_OP(SQObjectPtr& trg, const SQObjectPtr& o)
{
    switch (sq_type(o))
    {
    case OT_INTEGER: trg = WrapSub(0, _integer(o)); return true;
    case OT_FLOAT: trg = std::bit_cast<SQFloat>(std::bit_cast<uint32_t>(_float(o)) ^ 0x80000000u); return true;
    case OT_TABLE:
    case OT_USERDATA:
    case OT_INSTANCE:
    {
        const SQObjectPtr obj(o);
        SQObjectPtr mm;
        if (FindMetaMethod(obj, MT_UNM, mm) && CallMetaMethod(mm, trg, obj))
            return true;
        Raise_Error("attempt to negate a %s", GetTypeName(obj));
        return false;
    }
    default: Raise_Error("attempt to negate a %s", GetTypeName(o)); return false;
    }
}

bool SQVM::CLOSURE_OP(SQObjectPtr& target, SQFunctionProto* func)
{
    SQObjectPtr nc(SQClosure::Create(_sharedstate, func));
    SQClosure* closure = _closure(nc);
    const SQClosure* running = _closure(ci->_closure);
    for (SQInteger i = 0; i < func->_noutervalues; i++)
    {
        const SQOuterVar& v = func->_outervalues[i];
        switch (v._type)
        {
        case otLOCAL: closure->_outervalues.push_back(_stack._vals[_stackbase + _integer(v._src)]); break;
        case otSYMBOL:
        {
            SQObjectPtr val;
            if (!Get(_stack._vals[_stackbase], v._src, val, false, true))
            {
                Raise_IdxError(v._src);
                return false;
            }
            closure->_outervalues.push_back(val);
            break;
        }
        case otOUTER:
        {
            // A loaded closure has no outer values of its own: its nested functions capture null.
            const SQUnsignedInteger idx = static_cast<SQUnsignedInteger>(_integer(v._src));
            closure->_outervalues.push_back(idx < running->_outervalues.size() ? running->_outervalues[idx] : _null_);
            break;
        }
        }
    }
    for (SQInteger i = 0; i < func->_ndefaultparams; i++)
        closure->_defaultparams.push_back(_stack._vals[_stackbase + func->_defaultparams[i]]);
    target = nc;
    return true;
}

bool SQVM::GETVARGV_OP(SQObjectPtr& target, const SQObjectPtr& index, CallInfo* frame)
{
    if (frame->_vargs.size == 0)
    {
        Raise_Error("the function doesn't have var args");
        return false;
    }
    if (!(sq_type(index) & SQOBJECT_NUMERIC))
    {
        Raise_Error("indexing 'vargv' with %s", GetTypeName(index));
        return false;
    }
    const SQInteger idx = tointeger(index);
    if (idx < 0 || idx >= frame->_vargs.size)
    {
        Raise_Error("vargv index out of range");
        return false;
    }
    target = _vargsstack[frame->_vargs.base + idx];
    return true;
}

bool SQVM::CLASS_OP(SQObjectPtr& target, SQInteger baseclass, SQInteger attributes)
{
    SQClass* base = nullptr;
    SQObjectPtr attrs;
    if (baseclass != -1)
    {
        const SQObjectPtr& b = _stack._vals[_stackbase + baseclass];
        if (sq_type(b) != OT_CLASS)
        {
            Raise_Error("trying to inherit from a %s", GetTypeName(b));
            return false;
        }
        base = _class(b);
    }
    if (attributes != SQ_NO_REGISTER)
        attrs = _stack._vals[_stackbase + attributes];
    SQObjectPtr newclass(SQClass::Create(_sharedstate, base));
    const SQObjectPtr inherited(_class(newclass)->_metamethods[MT_INHERITED]);
    if (sq_type(inherited) != OT_NULL)
    {
        SQObjectPtr ret;
        CallMetaMethod(inherited, ret, newclass, attrs);
    }
    _class(newclass)->_attributes = attrs;
    target = newclass;
    return true;
}

bool SQVM::DELEGATE_OP(SQObjectPtr& trg, const SQObjectPtr& o1, const SQObjectPtr& o2)
{
    if (sq_type(o1) != OT_TABLE)
    {
        Raise_Error("delegating a '%s'", GetTypeName(o1));
        return false;
    }
    switch (sq_type(o2))
    {
    case OT_TABLE:
        if (!_table(o1)->SetDelegate(_table(o2)))
        {
            Raise_Error("delegate cycle detected");
            return false;
        }
        break;
    case OT_NULL: _table(o1)->SetDelegate(nullptr); break;
    default: Raise_Error("using '%s' as delegate", GetTypeName(o2)); return false;
    }
    trg = o1;
    return true;
}

bool SQVM::GETPARENT_OP(const SQObjectPtr& o, SQObjectPtr& target)
{
    switch (sq_type(o))
    {
    case OT_CLASS:
        if (_class(o)->_base)
            target = _class(o)->_base;
        else
            target.Null();
        return true;
    case OT_TABLE:
        if (_table(o)->_delegate)
            target = _table(o)->_delegate;
        else
            target.Null();
        return true;
    default: Raise_Error("the %s type doesn't have a parent slot", GetTypeName(o)); return false;
    }
}

bool SQVM::NEWSLOTA_OP(SQInteger flags, const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val,
    const SQObjectPtr& attrs)
{
    const SQObjectPtr obj(self), k(key), v(val), a(attrs);
    if (sq_type(obj) == OT_CLASS)
    {
        const SQObjectPtr mm(_class(obj)->_metamethods[MT_NEWMEMBER]);
        SQObjectPtr res;
        if (sq_type(mm) != OT_NULL && CallMetaMethod(mm, res, obj, k, v, a))
            return true;
    }
    if (!NewSlot(obj, k, v, (flags & NEW_SLOT_STATIC_FLAG) != 0))
        return false;
    if ((flags & NEW_SLOT_ATTRIBUTES_FLAG) && sq_type(obj) == OT_CLASS)
        _class(obj)->SetAttributes(k, a);
    return true;
}

// Dispatch: with GCC or Clang each handler jumps straight to the next one
// through a table of label addresses, which predicts far better than the one
// shared jump of a switch; elsewhere the switch is the whole dispatch.
#if defined(__GNUC__) && !defined(SQ_NO_COMPUTED_GOTO)
#define SQ_COMPUTED_GOTO 1
#else
#define SQ_COMPUTED_GOTO 0
#endif

#define SQ_FETCH()                                                                                             \
    do                                                                                                         \
    {                                                                                                          \
        _i_ = *ci->_ip++;                                                                                      \
        arg0 = _i_._arg0;                                                                                      \
        arg1 = _i_._arg1;                                                                                      \
        arg2 = _i_._arg2;                                                                                      \
        arg3 = _i_._arg3;                                                                                      \
    } while (0)

#if SQ_COMPUTED_GOTO
#define SQ_OP(name)                                                                                            \
    case SQOpcode::name:                                                                                       \
    op_##name
#define SQ_OP_DEFAULT                                                                                          \
    default:                                                                                                   \
    op_DEFAULT
#define SQ_NEXT()                                                                                              \
    do                                                                                                         \
    {                                                                                                          \
        SQ_FETCH();                                                                                            \
        goto* dispatch[_i_.op < SQ_OPCODE_COUNT ? _i_.op : SQ_OPCODE_COUNT];                                   \
    } while (0)
#else
#define SQ_OP(name) case SQOpcode::name
#define SQ_OP_DEFAULT default
#define SQ_NEXT() continue
#endif

// From a handler holding script values of its own: a computed goto would skip
// their destructors, so these go back through the loop head.
#define SQ_NEXT_SCOPED() continue

#define STK(a) _stack._vals[_stackbase + (a)]
#define TARGET STK(arg0)
#define _GUARD(exp)                                                                                            \
    {                                                                                                          \
        if (!(exp))                                                                                            \
            goto exception_trap;                                                                               \
    }

bool SQVM::Execute(SQObjectPtr& closure, SQInteger target, SQInteger nargs, SQInteger stackbase, SQObjectPtr& outres,
    SQBool raiseerror, ExecutionType et)
{
    if (_nnativecalls + 1 > MAX_NATIVE_CALLS)
    {
        Raise_Error("Native stack overflow");
        return false;
    }
    SQDepthGuard depth(_nnativecalls);
    // Traps pushed by the frames of this run and still active.
    SQInteger traps = 0;
    // The instruction being run and its operands.
    SQInstruction _i_;
    SQInteger arg0, arg1, arg2, arg3;
#if SQ_COMPUTED_GOTO
    // Handler address per opcode; the last entry takes any invalid opcode.
    static const void* const dispatch[SQ_OPCODE_COUNT + 1] = {
        &&op_LINE_MARK,
        &&op_LOAD_LITERAL,
        &&op_LOAD_INTEGER,
        &&op_LOAD_FLOAT,
        &&op_LOAD_TWO_LITERALS,
        &&op_TAIL_CALL,
        &&op_CALL_FUNCTION,
        &&op_PREPARE_CALL,
        &&op_PREPARE_CALL_LITERAL,
        &&op_GET_LITERAL_KEY,
        &&op_COPY_REGISTER,
        &&op_NEW_SLOT,
        &&op_DELETE_SLOT,
        &&op_SET_SLOT,
        &&op_GET_SLOT,
        &&op_TEST_EQUAL,
        &&op_TEST_NOT_EQUAL,
        &&op_ARITHMETIC,
        &&op_BITWISE,
        &&op_RETURN_VALUE,
        &&op_LOAD_NULLS,
        &&op_LOAD_ROOT,
        &&op_LOAD_BOOLEAN,
        &&op_COPY_TWO_REGISTERS,
        &&op_JUMP,
        &&op_JUMP_IF_TRUE,
        &&op_JUMP_IF_FALSE,
        &&op_LOAD_OUTER,
        &&op_VARARG_COUNT,
        &&op_VARARG_GET,
        &&op_NEW_TABLE,
        &&op_NEW_ARRAY,
        &&op_ARRAY_APPEND,
        &&op_GET_BASE,
        &&op_COMPOUND_SLOT,
        &&op_COMPOUND_LOCAL,
        &&op_INCREMENT_SLOT,
        &&op_INCREMENT_LOCAL,
        &&op_POST_INCREMENT_SLOT,
        &&op_POST_INCREMENT_LOCAL,
        &&op_COMPARE,
        &&op_HAS_KEY,
        &&op_INSTANCE_OF,
        &&op_AND_JUMP,
        &&op_OR_JUMP,
        &&op_NEGATE,
        &&op_LOGICAL_NOT,
        &&op_BITWISE_NOT,
        &&op_MAKE_CLOSURE,
        &&op_YIELD_VALUE,
        &&op_RESUME_GENERATOR,
        &&op_FOREACH_STEP,
        &&op_FOREACH_GENERATOR_END,
        &&op_SET_DELEGATE,
        &&op_CLONE_VALUE,
        &&op_TYPE_OF,
        &&op_PUSH_TRAP,
        &&op_POP_TRAPS,
        &&op_THROW_VALUE,
        &&op_MAKE_CLASS,
        &&op_NEW_SLOT_WITH_ATTRIBUTES,
        &&op_DEFAULT};
#endif

    switch (et)
    {
    case ET_CALL:
        if (!StartCall(_closure(closure), _top - nargs, nargs, stackbase, false))
        {
            if (!ci)
                CallErrorHandler(_lasterror);
            return false;
        }
        ci->_root = SQTrue;
        break;
    case ET_RESUME_GENERATOR:
        if (!_generator(closure)->Resume(this, target))
            return false;
        ci->_root = SQTrue;
        traps += ci->_etraps;
        break;
    case ET_RESUME_VM:
        if (!_suspended || !ci)
        {
            Raise_Error("cannot resume a vm that is not running any code");
            return false;
        }
        traps = _suspended_traps;
        ci->_root = _suspended_root;
        ci->_vargs = _suspend_varargs;
        _suspended = SQFalse;
        break;
    }

exception_restore:
    for (;;)
    {
        SQ_FETCH();
        switch (static_cast<SQOpcode>(_i_.op))
        {
        SQ_OP(LINE_MARK): SQ_NEXT();
        SQ_OP(LOAD_LITERAL): TARGET = ci->_literals[arg1]; SQ_NEXT();
        SQ_OP(LOAD_INTEGER): TARGET = SQInteger(arg1); SQ_NEXT();
        SQ_OP(LOAD_FLOAT): TARGET = std::bit_cast<SQFloat>(_i_._arg1); SQ_NEXT();
        SQ_OP(LOAD_TWO_LITERALS):
            TARGET = ci->_literals[arg1];
            STK(arg2) = ci->_literals[arg3];
            SQ_NEXT();
        SQ_OP(TAIL_CALL):
        {
            const SQObjectPtr& t = STK(arg1);
            // A generator function or a frame with active traps takes the ordinary call.
            if (sq_type(t) == OT_CLOSURE && !_funcproto(_closure(t)->_function)->_bgenerator && ci->_etraps == 0)
            {
                temp_reg = t;
                PopVarArgs(ci->_vargs);
                ci->_vargs = VarArgs();
                for (SQInteger i = 0; i < arg3; i++)
                    STK(i) = STK(arg2 + i);
                _GUARD(StartCall(_closure(temp_reg), ci->_target, arg3, _stackbase, true));
                SQ_NEXT();
            }
        }
            [[fallthrough]];
        SQ_OP(CALL_FUNCTION):
        {
            SQInteger tgt = arg0;
            temp_reg = STK(arg1);
        common_call:
            switch (sq_type(temp_reg))
            {
            case OT_CLOSURE:
                _GUARD(StartCall(_closure(temp_reg), tgt, arg3, _stackbase + arg2, false));
                if (_funcproto(_closure(temp_reg)->_function)->_bgenerator)
                {
                    // The call makes the generator; its body waits for the first resume.
                    SQObjectPtr gen(SQGenerator::Create(_sharedstate, _closure(temp_reg)));
                    _GUARD(_generator(gen)->Yield(this));
                    Return(SQ_NO_REGISTER, 0, temp_reg);
                    if (tgt != -1)
                        STK(tgt) = gen;
                }
                SQ_NEXT();
            case OT_NATIVECLOSURE:
            {
                bool suspend;
                _GUARD(CallNative(_nativeclosure(temp_reg), arg3, _stackbase + arg2, temp_reg, suspend));
                if (suspend)
                {
                    _suspended = SQTrue;
                    _suspended_target = tgt;
                    _suspended_root = ci->_root;
                    _suspended_traps = traps;
                    _suspend_varargs = ci->_vargs;
                    outres = temp_reg;
                    return true;
                }
                if (tgt != -1)
                    STK(tgt) = temp_reg;
                SQ_NEXT();
            }
            case OT_CLASS:
            {
                SQObjectPtr inst, constr;
                CreateClassInstance(_class(temp_reg), inst, constr);
                if (tgt != -1)
                    STK(tgt) = inst;
                if (sq_type(constr) != OT_NULL)
                {
                    STK(arg2) = inst;
                    temp_reg = constr;
                    tgt = -1;
                    goto common_call;
                }
                SQ_NEXT_SCOPED();
            }
            case OT_TABLE:
            case OT_USERDATA:
            case OT_INSTANCE:
            {
                const SQObjectPtr obj(temp_reg);
                SQObjectPtr mm, res;
                if (FindMetaMethod(obj, MT_CALL, mm))
                {
                    EnsureStackSpace(arg3 + 1);
                    Push(obj);
                    for (SQInteger i = 0; i < arg3; i++)
                        Push(STK(arg2 + i));
                    const bool ok = Call(mm, arg3 + 1, _top - (arg3 + 1), res, SQFalse);
                    Pop(arg3 + 1);
                    if (ok)
                    {
                        if (tgt != -1)
                            STK(tgt) = res;
                        SQ_NEXT_SCOPED();
                    }
                }
                Raise_Error("attempt to call '%s'", GetTypeName(obj));
                goto exception_trap;
            }
            default: Raise_Error("attempt to call '%s'", GetTypeName(temp_reg)); goto exception_trap;
            }
        }
        SQ_OP(PREPARE_CALL):
        SQ_OP(PREPARE_CALL_LITERAL):
        {
            const bool literal = static_cast<SQOpcode>(_i_.op) == SQOpcode::PREPARE_CALL_LITERAL;
            if (TableGet(STK(arg2), literal ? ci->_literals[arg1] : STK(arg1), temp_reg) ||
                Get(STK(arg2), literal ? ci->_literals[arg1] : STK(arg1), temp_reg, false, true))
            {
                STK(arg3) = sq_type(STK(arg2)) == OT_CLASS ? STK(0) : STK(arg2);
                TARGET = temp_reg;
                SQ_NEXT();
            }
            const SQObjectPtr& key = literal ? ci->_literals[arg1] : STK(arg1);
            if (sq_type(STK(arg2)) == OT_CLASS && sq_type(_sharedstate->_class_default_delegate) == OT_TABLE &&
                _table(_sharedstate->_class_default_delegate)->Get(key, temp_reg))
            {
                STK(arg3) = STK(arg2);
                TARGET = temp_reg;
                SQ_NEXT();
            }
            Raise_IdxError(key);
            goto exception_trap;
        }
        SQ_OP(GET_LITERAL_KEY):
            if (!TableGet(STK(arg2), ci->_literals[arg1], temp_reg) &&
                !Get(STK(arg2), ci->_literals[arg1], temp_reg, false, true))
            {
                Raise_IdxError(ci->_literals[arg1]);
                goto exception_trap;
            }
            TARGET = temp_reg;
            SQ_NEXT();
        SQ_OP(COPY_REGISTER): TARGET = STK(arg1); SQ_NEXT();
        SQ_OP(NEW_SLOT):
            _GUARD(NewSlot(STK(arg1), STK(arg2), STK(arg3), false));
            if (arg0 != arg3)
                TARGET = STK(arg3);
            SQ_NEXT();
        SQ_OP(DELETE_SLOT):
            _GUARD(DeleteSlot(STK(arg1), STK(arg2), temp_reg));
            TARGET = temp_reg;
            SQ_NEXT();
        SQ_OP(SET_SLOT):
            if (!Set(STK(arg1), STK(arg2), STK(arg3), true))
            {
                Raise_IdxError(STK(arg2));
                goto exception_trap;
            }
            if (arg0 != arg3)
                TARGET = STK(arg3);
            SQ_NEXT();
        SQ_OP(GET_SLOT):
            if (!TableGet(STK(arg1), STK(arg2), temp_reg) && !Get(STK(arg1), STK(arg2), temp_reg, false, true))
            {
                Raise_IdxError(STK(arg2));
                goto exception_trap;
            }
            TARGET = temp_reg;
            SQ_NEXT();
        SQ_OP(TEST_EQUAL):
        SQ_OP(TEST_NOT_EQUAL):
        {
            const bool equal = IsEqual(STK(arg2), arg3 ? ci->_literals[arg1] : STK(arg1));
            TARGET = (equal == (static_cast<SQOpcode>(_i_.op) == SQOpcode::TEST_EQUAL)) ? _true_ : _false_;
            SQ_NEXT();
        }
        SQ_OP(ARITHMETIC):
        {
            const SQObjectPtr& l = STK(arg2);
            const SQObjectPtr& r = STK(arg1);
            if (FastArith(arg3, l, r, TARGET))
                SQ_NEXT();
            _GUARD(ARITH_OP(static_cast<SQUnsignedInteger>(arg3), temp_reg, l, r));
            TARGET = temp_reg;
            SQ_NEXT();
        }
        SQ_OP(BITWISE):
            _GUARD(BW_OP(static_cast<SQUnsignedInteger>(arg3), TARGET, STK(arg2), STK(arg1)));
            SQ_NEXT();
        SQ_OP(RETURN_VALUE):
            if (ci->_generator)
                ci->_generator->Kill();
            if (ci->_etraps > 0)
            {
                // Traps left by the returning frame go with it.
                for (SQInteger i = 0; i < ci->_etraps; i++)
                    _etraps.pop_back();
                traps -= ci->_etraps;
                ci->_etraps = 0;
            }
            if (Return(arg0, arg1, temp_reg))
            {
                outres = temp_reg;
                return true;
            }
            SQ_NEXT();
        SQ_OP(LOAD_NULLS):
            for (SQInteger n = 0; n < arg1; n++)
                STK(arg0 + n).Null();
            SQ_NEXT();
        SQ_OP(LOAD_ROOT): TARGET = _roottable; SQ_NEXT();
        SQ_OP(LOAD_BOOLEAN): TARGET = arg1 ? _true_ : _false_; SQ_NEXT();
        SQ_OP(COPY_TWO_REGISTERS):
            TARGET = STK(arg1);
            STK(arg2) = STK(arg3);
            SQ_NEXT();
        SQ_OP(JUMP): ci->_ip += arg1; SQ_NEXT();
        SQ_OP(JUMP_IF_TRUE):
            if (!IsFalse(STK(arg0)))
                ci->_ip += arg1;
            SQ_NEXT();
        SQ_OP(JUMP_IF_FALSE):
            if (IsFalse(STK(arg0)))
                ci->_ip += arg1;
            SQ_NEXT();
        SQ_OP(LOAD_OUTER):
        {
            // A loaded closure carries no outer values: reading one gives null.
            const SQObjectPtrVec& outers = _closure(ci->_closure)->_outervalues;
            TARGET = static_cast<SQUnsignedInteger>(arg1) < outers.size() ? outers[arg1] : _null_;
            SQ_NEXT();
        }
        SQ_OP(VARARG_COUNT): TARGET = SQInteger(ci->_vargs.size); SQ_NEXT();
        SQ_OP(VARARG_GET): _GUARD(GETVARGV_OP(TARGET, STK(arg1), ci)); SQ_NEXT();
        SQ_OP(NEW_TABLE): TARGET = SQTable::Create(_sharedstate, arg1 > 0 ? arg1 : 0); SQ_NEXT();
        SQ_OP(NEW_ARRAY):
        {
            SQArray* a = SQArray::Create(_sharedstate, 0);
            a->_values.reserve(static_cast<SQUnsignedInteger>(arg1 > 0 ? arg1 : 4));
            TARGET = a;
            SQ_NEXT();
        }
        SQ_OP(ARRAY_APPEND):
            // Only an array literal under construction is ever the target.
            if (sq_type(TARGET) == OT_ARRAY)
                _array(TARGET)->Append(arg3 ? ci->_literals[arg1] : STK(arg1));
            SQ_NEXT();
        SQ_OP(GET_BASE):
            _GUARD(GETPARENT_OP(STK(arg1), temp_reg));
            TARGET = temp_reg;
            SQ_NEXT();
        SQ_OP(COMPOUND_SLOT):
        {
            // Object and key are read before the target is written: it may share their register.
            const SQObjectPtr self(STK((arg1 >> 16) & 0xFFFF)), key(STK(arg2));
            if (!Get(self, key, temp_reg, false, true))
            {
                Raise_IdxError(key);
                goto exception_trap;
            }
            _GUARD(ARITH_OP(static_cast<SQUnsignedInteger>(arg3), temp_reg, temp_reg, STK(arg1 & 0xFFFF)));
            TARGET = temp_reg;
            Set(self, key, temp_reg, true);
            SQ_NEXT_SCOPED();
        }
        SQ_OP(COMPOUND_LOCAL):
            if (FastArith(arg3, STK(arg1), STK(arg2), STK(arg1)))
            {
                TARGET = STK(arg1);
                SQ_NEXT();
            }
            _GUARD(ARITH_OP(static_cast<SQUnsignedInteger>(arg3), temp_reg, STK(arg1), STK(arg2)));
            TARGET = temp_reg;
            STK(arg1) = temp_reg;
            SQ_NEXT();
        SQ_OP(INCREMENT_SLOT):
        SQ_OP(POST_INCREMENT_SLOT):
        {
            const SQObjectPtr self(STK(arg1)), key(STK(arg2)), step(SQInteger(static_cast<signed char>(arg3)));
            if (!Get(self, key, temp_reg, false, true))
            {
                Raise_IdxError(key);
                goto exception_trap;
            }
            if (static_cast<SQOpcode>(_i_.op) == SQOpcode::INCREMENT_SLOT)
            {
                _GUARD(ARITH_OP('+', temp_reg, temp_reg, step));
                TARGET = temp_reg;
            }
            else
            {
                const SQObjectPtr old(temp_reg);
                TARGET = old;
                _GUARD(ARITH_OP('+', temp_reg, old, step));
            }
            Set(self, key, temp_reg, true);
            SQ_NEXT_SCOPED();
        }
        SQ_OP(INCREMENT_LOCAL):
        {
            const SQInteger step = static_cast<signed char>(arg3);
            if (sq_type(STK(arg1)) == OT_INTEGER)
            {
                TARGET = WrapAdd(_integer(STK(arg1)), step);
                STK(arg1) = TARGET;
                SQ_NEXT();
            }
            _GUARD(ARITH_OP('+', temp_reg, STK(arg1), SQObjectPtr(step)));
            TARGET = temp_reg;
            STK(arg1) = temp_reg;
            SQ_NEXT();
        }
        SQ_OP(POST_INCREMENT_LOCAL):
        {
            const SQInteger step = static_cast<signed char>(arg3);
            if (sq_type(STK(arg1)) == OT_INTEGER)
            {
                const SQInteger old = _integer(STK(arg1));
                TARGET = old;
                STK(arg1) = WrapAdd(old, step);
                SQ_NEXT();
            }
            const SQObjectPtr old(STK(arg1));
            TARGET = old;
            _GUARD(ARITH_OP('+', temp_reg, old, SQObjectPtr(step)));
            STK(arg1) = temp_reg;
            SQ_NEXT_SCOPED();
        }
        SQ_OP(COMPARE):
        {
            SQInteger r;
            const SQObjectPtr& l = STK(arg2);
            const SQObjectPtr& rt = STK(arg1);
            if (sq_type(l) == OT_INTEGER && sq_type(rt) == OT_INTEGER)
                r = _integer(l) < _integer(rt) ? -1 : (_integer(l) == _integer(rt) ? 0 : 1);
            else
                _GUARD(ObjCmp(l, rt, r));
            bool res;
            switch (arg3)
            {
            case CMP_G: res = r > 0; break;
            case CMP_GE: res = r >= 0; break;
            case CMP_L: res = r < 0; break;
            case CMP_LE: res = r <= 0; break;
            default: res = false; break;
            }
            TARGET = res ? _true_ : _false_;
            SQ_NEXT();
        }
        SQ_OP(HAS_KEY): TARGET = Exist(STK(arg1), STK(arg2)) ? _true_ : _false_; SQ_NEXT();
        SQ_OP(INSTANCE_OF):
            if (sq_type(STK(arg1)) != OT_CLASS || sq_type(STK(arg2)) != OT_INSTANCE)
            {
                Raise_Error("cannot apply instanceof between a %s and a %s", GetTypeName(STK(arg1)),
                    GetTypeName(STK(arg2)));
                goto exception_trap;
            }
            TARGET = _instance(STK(arg2))->InstanceOf(_class(STK(arg1))) ? _true_ : _false_;
            SQ_NEXT();
        SQ_OP(AND_JUMP):
            if (IsFalse(STK(arg2)))
            {
                TARGET = STK(arg2);
                ci->_ip += arg1;
            }
            SQ_NEXT();
        SQ_OP(OR_JUMP):
            if (!IsFalse(STK(arg2)))
            {
                TARGET = STK(arg2);
                ci->_ip += arg1;
            }
            SQ_NEXT();
        SQ_OP(NEGATE):
            _GUARD(NEG_OP(temp_reg, STK(arg1)));
            TARGET = temp_reg;
            SQ_NEXT();
        SQ_OP(LOGICAL_NOT): TARGET = IsFalse(STK(arg1)) ? _true_ : _false_; SQ_NEXT();
        SQ_OP(BITWISE_NOT):
            if (sq_type(STK(arg1)) != OT_INTEGER)
            {
                Raise_Error("attempt to perform a bitwise op on a %s", GetTypeName(STK(arg1)));
                goto exception_trap;
            }
            TARGET = SQInteger(~_integer(STK(arg1)));
            SQ_NEXT();
        SQ_OP(MAKE_CLOSURE):
            _GUARD(CLOSURE_OP(temp_reg, _funcproto(_funcproto(_closure(ci->_closure)->_function)->_functions[arg1])));
            TARGET = temp_reg;
            SQ_NEXT();
        SQ_OP(YIELD_VALUE):
        {
            if (!ci->_generator)
            {
                Raise_Error("trying to yield a '%s',only genenerator can be yielded", "generator");
                goto exception_trap;
            }
            if (arg1 != SQ_NO_REGISTER)
                temp_reg = STK(arg1);
            const SQInteger frametraps = ci->_etraps;
            _GUARD(ci->_generator->Yield(this));
            traps -= frametraps;
            if (arg1 != SQ_NO_REGISTER)
                STK(arg1) = temp_reg;
            if (Return(arg0, arg1, temp_reg))
            {
                outres = temp_reg;
                return true;
            }
            SQ_NEXT();
        }
        SQ_OP(RESUME_GENERATOR):
            if (sq_type(STK(arg1)) != OT_GENERATOR)
            {
                Raise_Error("trying to resume a '%s',only genenerator can be resumed", GetTypeName(STK(arg1)));
                goto exception_trap;
            }
            _GUARD(_generator(STK(arg1))->Resume(this, arg0));
            traps += ci->_etraps;
            SQ_NEXT();
        SQ_OP(FOREACH_STEP):
        {
            const SQInteger frames = _callsstacksize;
            SQInteger jump;
            _GUARD(FOREACH_OP(STK(arg0), STK(arg2), STK(arg2 + 1), STK(arg2 + 2), arg2, arg1, jump));
            // A resumed generator brings its traps into this run.
            if (_callsstacksize != frames)
                traps += ci->_etraps;
            ci->_ip += jump;
            SQ_NEXT();
        }
        SQ_OP(FOREACH_GENERATOR_END):
            if (sq_type(STK(arg0)) == OT_GENERATOR && _generator(STK(arg0))->_state == SQGenerator::eDead)
                ci->_ip += arg1 - 1;
            SQ_NEXT();
        SQ_OP(SET_DELEGATE): _GUARD(DELEGATE_OP(TARGET, STK(arg1), STK(arg2))); SQ_NEXT();
        SQ_OP(CLONE_VALUE):
            if (!Clone(STK(arg1), temp_reg))
            {
                Raise_Error("cloning a %s", GetTypeName(STK(arg1)));
                goto exception_trap;
            }
            TARGET = temp_reg;
            SQ_NEXT();
        SQ_OP(TYPE_OF):
            TypeOf(STK(arg1), temp_reg);
            TARGET = temp_reg;
            SQ_NEXT();
        SQ_OP(PUSH_TRAP):
            _etraps.push_back(TrapRecord(_stackbase, _top, ci->_ip + arg1, arg0));
            traps++;
            ci->_etraps++;
            SQ_NEXT();
        SQ_OP(POP_TRAPS):
            // Never more than the frame's own traps.
            for (SQInteger i = 0; i < arg0 && ci->_etraps > 0; i++)
            {
                _etraps.pop_back();
                traps--;
                ci->_etraps--;
            }
            SQ_NEXT();
        SQ_OP(THROW_VALUE): Raise_Error(TARGET); goto exception_trap;
        SQ_OP(MAKE_CLASS):
            _GUARD(CLASS_OP(temp_reg, arg1, arg2));
            TARGET = temp_reg;
            SQ_NEXT();
        SQ_OP(NEW_SLOT_WITH_ATTRIBUTES):
            _GUARD(NEWSLOTA_OP(arg0, STK(arg1), STK(arg2), STK(arg3),
                (arg0 & NEW_SLOT_ATTRIBUTES_FLAG) ? STK(arg2 - 1) : _null_));
            SQ_NEXT();
        SQ_OP_DEFAULT: Raise_Error("unknown opcode %d", static_cast<int>(_i_.op)); goto exception_trap;
        }
    }

exception_trap:
{
    const SQObjectPtr currerror(_lasterror);
    SQInteger last_top = _top;
    if (ci)
    {
        if (_sharedstate->_notifyallexceptions)
            CallErrorHandler(const_cast<SQObjectPtr&>(currerror));
        if (traps == 0 && raiseerror && !_sharedstate->_notifyallexceptions)
            CallErrorHandler(const_cast<SQObjectPtr&>(currerror));
        // Pop frames down to the innermost trap of this run, or out of the run.
        for (;;)
        {
            if (traps > 0 && ci->_etraps > 0)
            {
                const TrapRecord et = _etraps.top();
                _etraps.pop_back();
                traps--;
                ci->_etraps--;
                ci->_ip = et._ip;
                // The frame's own stack base, kept right while frames are popped: a
                // generator's trap may have been pushed where it ran before.
                _top = _stackbase + (et._stacksize - et._stackbase);
                STK(et._extarget) = currerror;
                while (last_top > _top)
                    _stack._vals[--last_top].Null();
                _lasterror = currerror;
                goto exception_restore;
            }
            const SQBool wasroot = ci->_root;
            if (ci->_generator)
                ci->_generator->Kill();
            _stackbase -= ci->_prevstkbase;
            _top = _stackbase + ci->_prevtop;
            PopVarArgs(ci->_vargs);
            PopCallInfo();
            if (wasroot || !ci || sq_type(ci->_closure) != OT_CLOSURE)
                break;
        }
        while (last_top > _top)
            _stack._vals[--last_top].Null();
    }
    _lasterror = currerror;
    return false;
}
}
