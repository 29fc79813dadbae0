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
#include <cstddef>
#include <cstdint>

namespace
{
// Truth of a value: a float by its value (-0.0 is false, NaN true), anything else by its payload.
[[gnu::always_inline]] inline bool IsFalse(const SQObject& o)
{
    return sq_type(o) == OT_FLOAT ? _float(o) == 0.0f : _rawval(o) == 0;
}

// Same type and payload, or numerically equal across integer and float.
[[gnu::always_inline]] inline bool IsEqual(const SQObject& a, const SQObject& b)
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

// The integer and float cases of an arithmetic op; false leaves everything
// else (mixed types, strings, metamethods, division by zero or by -1, unknown
// ops) to ARITH_OP, which gives the same results for these. SafeDivisor: b is
// known not to be 0 or -1 (a constant the instruction was fused with).
template <bool SafeDivisor = false>
[[gnu::always_inline]] inline bool IntArith(SQInteger op, SQInteger a, SQInteger b, SQInteger& res)
{
    switch (op)
    {
        case '+': res = WrapAdd(a, b); return true;
        case '-': res = WrapSub(a, b); return true;
        case '*': res = WrapMul(a, b); return true;
        case '/':
            if (!SafeDivisor && (b == 0 || b == -1))
                return false;
            res = a / b;
            return true;
        case '%':
            if (!SafeDivisor && (b == 0 || b == -1))
                return false;
            res = a % b;
            return true;
        default: return false;
    }
}

// A bitwise op on two integers; shift counts use their low 5 bits.
[[gnu::always_inline]] inline SQInteger IntBitwise(SQInteger kind, SQInteger a, SQInteger b)
{
    const SQUnsignedInteger u = static_cast<SQUnsignedInteger>(a), shift = static_cast<SQUnsignedInteger>(b) & 31u;
    switch (kind)
    {
        case BW_OR: return a | b;
        case BW_XOR: return a ^ b;
        case BW_SHIFTL: return static_cast<SQInteger>(u << shift);
        case BW_SHIFTR: return a >> shift;
        case BW_USHIFTR: return static_cast<SQInteger>(u >> shift);
        default: return a & b;
    }
}

// The integer case of ARITHMETIC or BITWISE with operand C; false as for IntArith.
template <SQOpcode Instruction, bool SafeDivisor = false>
[[gnu::always_inline]] inline bool IntOperator(SQInteger c, SQInteger a, SQInteger b, SQInteger& res)
{
    if constexpr (Instruction == SQOpcode::BITWISE)
    {
        res = IntBitwise(c, a, b);
        return true;
    }
    else
        return IntArith<SafeDivisor>(c, a, b, res);
}

[[gnu::always_inline]] inline bool FloatArith(SQInteger op, SQFloat a, SQFloat b, SQFloat& res)
{
    switch (op)
    {
        case '+': res = a + b; return true;
        case '-': res = a - b; return true;
        case '*': res = a * b; return true;
        case '/': res = a / b; return true;
        default: return false;
    }
}

// The result goes to every target given (a compound assignment writes the
// variable and the expression's register), as a plain number each time.
template <typename... Targets>
[[gnu::always_inline]] inline bool FastArith(SQInteger op, const SQObject& l, const SQObject& r, Targets&... trg)
{
    if (sq_type(l) == OT_INTEGER && sq_type(r) == OT_INTEGER)
    {
        SQInteger res;
        if (!IntArith(op, _integer(l), _integer(r), res))
            return false;
        ((trg = res), ...);
        return true;
    }
    if (sq_type(l) == OT_FLOAT && sq_type(r) == OT_FLOAT)
    {
        SQFloat res;
        if (!FloatArith(op, _float(l), _float(r), res))
            return false;
        ((trg = res), ...);
        return true;
    }
    return false;
}

// COMPARE's test (its C operand) of two integers.
[[gnu::always_inline]] inline uint64_t IntTest(SQInteger kind, SQInteger a, SQInteger b)
{
    switch (kind)
    {
        case CMP_G: return a > b;
        case CMP_GE: return a >= b;
        case CMP_L: return a < b;
        case CMP_LE: return a <= b;
        default: return 0;
    }
}

// COMPARE's test (its C operand) on an ordering; a full word, so a spill
// around the target's release reloads at the width it was stored.
[[gnu::always_inline]] inline uint64_t OrderTest(SQInteger kind, SQInteger order)
{
    switch (kind)
    {
        case CMP_G: return order > 0;
        case CMP_GE: return order >= 0;
        case CMP_L: return order < 0;
        case CMP_LE: return order <= 0;
        default: return 0;
    }
}

// Runs a fused LOAD_INTEGER_COMPARE at `at` (LOAD_INTEGER r, k; COMPARE t, r,
// x; JUMP_IF_FALSE t) for x holding the integer given; returns where the jump
// goes on.
[[gnu::always_inline]] inline SQInstruction* IntCompareAndJump(SQObjectPtr* stk, SQInstruction* at, SQInteger x)
{
    const SQInstruction &load = at[0], &compare = at[1], &jump = at[2];
    const SQInteger k = load._arg1;
    const uint64_t res = IntTest(compare._arg3, x, k);
    if (compare._arg0 != load._arg0)
        stk[load._arg0] = k;
    stk[compare._arg0].SetBool(res != 0);
    return at + (res ? 3 : 3 + jump._arg1);
}

// The element a numeric key names in an array, or null for other keys and
// positions outside the array.
[[gnu::always_inline]] inline SQObjectPtr* ArrayElement(SQArray* a, const SQObjectPtr& key)
{
    if (!(sq_type(key) & SQOBJECT_NUMERIC))
        return nullptr;
    const SQInteger idx = tointeger(key);
    return idx >= 0 && idx < a->Size() ? &a->_values[idx] : nullptr;
}

// A key held by a table itself, a member of an instance's class, an array
// element or an array method, read without leaving the loop; a miss
// (delegates, metamethods, other kinds) goes on to the full SQVM::Get, which
// starts with these same look-ups. NamedKey: the key is nearly always a
// string (a name from the literals), whose case goes first.
template <bool NamedKey = false>
[[gnu::always_inline]] inline bool FastGet(const SQSharedState* ss, const SQObjectPtr& self, const SQObjectPtr& key,
                                           SQObjectPtr& dest)
{
    switch (sq_type(self))
    {
        case OT_TABLE:
            if constexpr (NamedKey)
                if (sq_type(key) == OT_STRING) [[likely]]
                    return _table(self)->GetByName(key, dest);
            return _table(self)->Get(key, dest);
        case OT_INSTANCE: return _instance(self)->Get(key, dest);
        case OT_ARRAY:
            if (sq_type(key) & SQOBJECT_NUMERIC)
            {
                const SQObjectPtr* e = ArrayElement(_array(self), key);
                if (!e)
                    return false;
                dest = _realval(*e);
                return true;
            }
            return sq_type(ss->_array_default_delegate) == OT_TABLE &&
                   _table(ss->_array_default_delegate)->Get(key, dest);
        default: return false;
    }
}

// Where a table keeps a key's value, an instance a field's or an array an
// element, for updating in place; null when the member is found elsewhere or
// not at all.
[[gnu::always_inline]] inline SQObjectPtr* MemberSlot(const SQObjectPtr& self, const SQObjectPtr& key)
{
    switch (sq_type(self))
    {
        case OT_TABLE: return _table(self)->Slot(key);
        case OT_INSTANCE: return _instance(self)->Field(key);
        case OT_ARRAY: return ArrayElement(_array(self), key);
        default: return nullptr;
    }
}

// Puts a returning frame's value (none when src is null) where the caller receives it.
[[gnu::always_inline]] inline void DeliverResult(SQObjectPtr& dst, const SQObjectPtr* src)
{
    if (!src)
        dst.Null();
    else
        dst = *src;
}

// Releases what a returning frame left in the slots from top up to its own top;
// the registers it never used are null already and stay untouched.
[[gnu::always_inline]] inline void ReleaseSlots(SQObjectPtr* top, SQObjectPtr* frametop)
{
    for (SQObjectPtr* p = frametop; p > top;)
        if (sq_type(*--p) != OT_NULL)
            p->Null();
}

// Keeps the native-call depth for the length of a run.
struct SQDepthGuard
{
    explicit SQDepthGuard(SQInteger& depth)
        : _depth(depth)
    {
        ++_depth;
    }
    ~SQDepthGuard() { --_depth; }
    SQInteger& _depth;
};
} // namespace

[[gnu::always_inline]] inline bool SQVM::StartCall(SQClosure* closure, SQInteger target, SQInteger nargs,
                                                   SQInteger stackbase, bool tailcall)
{
    SQFunctionProto* func = _funcproto(closure->_function);
    // Room first, so that a call refused for want of it has changed nothing;
    // the limit is checked only when the stack must grow.
    const SQInteger newtop = stackbase + func->_stacksize;
    if (!RoomForFrame(newtop, func->_stacksize))
        return false;
    // Most calls pass exactly the parameters to a closure without a weak environment.
    SQInteger nvargs = 0;
    if (func->_nparameters != nargs || sq_type(closure->_env) == OT_WEAKREF) [[unlikely]]
    {
        if (!AdjustCallArgs(closure, nargs, stackbase))
            return false;
        nvargs = nargs - func->_nparameters;
    }
    if (tailcall)
    {
        ci->_ncalls++;
        // A borrowed frame's callee register no longer holds the new closure: the frame counts it.
        if (ci->_borrowed)
            ci->DropClosure();
    }
    else
        OpenFrame(PushCallInfo(), target, stackbase);
    ci->_vargs.size = static_cast<unsigned short>(nvargs);
    ci->_vargs.base = static_cast<unsigned short>(_vargsstack.size() - static_cast<SQUnsignedInteger>(nvargs));
    ci->_closure = closure;
    ci->_literals = func->_literals;
    ci->_ip = func->_instructions;
    _top = newtop;
    _stackbase = stackbase;
    return true;
}

[[gnu::always_inline]] inline bool SQVM::StartExactCall(SQClosure* closure, const SQFunctionProto* func,
                                                        SQInteger target, SQInteger stackbase)
{
    const SQInteger newtop = stackbase + func->_stacksize;
    if (!RoomForFrame(newtop, func->_stacksize))
        return false;
    if (_callsstacksize == _alloccallsstacksize) [[unlikely]]
        GrowCallInfo();
    // The current frame is the last record in use: the next one follows it.
    CallInfo* const frame = ci + 1;
    OpenFrame(frame, target, stackbase);
    ++_callsstacksize;
    ci = frame;
    frame->_vargs = VarArgs();
    frame->BorrowClosure(closure);
    frame->_literals = func->_literals;
    frame->_ip = func->_instructions;
    _top = newtop;
    _stackbase = stackbase;
    return true;
}

[[gnu::always_inline]] inline bool SQVM::Return(SQInteger _arg0, SQInteger _arg1, SQObjectPtr& retval)
{
    const SQBool broot = ci->_root;
    const SQInteger target = ci->_target;
    const SQInteger oldtop = _top;
    const SQInteger oldstackbase = _stackbase;
    _stackbase -= ci->_prevstkbase;
    _top = _stackbase + ci->_prevtop;
    if (ci->_vargs.size)
        PopVarArgs(ci->_vargs);
    PopCallInfo();
    SQObjectPtr* const vals = _stack._vals;
    const SQObjectPtr* const src = _arg0 == SQ_NO_REGISTER ? nullptr : vals + oldstackbase + _arg1;
    if (broot)
        DeliverResult(retval, src);
    else if (target != -1)
        DeliverResult(vals[_stackbase + target], src);
    // The callee's values above the caller's top die now.
    ReleaseSlots(vals + _top, vals + oldtop);
    return broot;
}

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
    trg = IntBitwise(static_cast<SQInteger>(op), _integer(o1), _integer(o2));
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
                closure->_outervalues.push_back(idx < running->_outervalues.size() ? running->_outervalues[idx]
                                                                                   : _null_);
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

[[gnu::noinline]] SQVM::CallOutcome SQVM::CALL_OP(SQInteger& target, const SQObjectPtr& callee, SQInteger stackbase,
                                                  SQInteger nargs)
{
    // A started call's frame holds its closure: the callee needs no copy.
    if (sq_type(callee) == OT_NATIVECLOSURE)
        return CallNative(_nativeclosure(callee), nargs, stackbase, temp_reg);
    switch (sq_type(callee))
    {
        case OT_CLOSURE:
        {
            SQClosure* closure = _closure(callee);
            if (!StartCall(closure, target, nargs, stackbase, false))
                return CALL_FAILED;
            if (!_funcproto(closure->_function)->_bgenerator)
                return CALL_DONE;
            // The call makes the generator; its body waits for the first resume.
            SQObjectPtr gen(SQGenerator::Create(_sharedstate, closure));
            if (!_generator(gen)->Yield(this))
                return CALL_FAILED;
            Return(SQ_NO_REGISTER, 0, temp_reg);
            temp_reg = gen;
            return CALL_RESULT;
        }
        case OT_CLASS:
        {
            // The instance is the result; the constructor's is dropped.
            SQObjectPtr inst, constr;
            CreateClassInstance(_class(callee), inst, constr);
            if (target != -1)
                _stack._vals[_stackbase + target] = inst;
            if (sq_type(constr) == OT_NULL)
                return CALL_DONE;
            _stack._vals[stackbase] = inst;
            target = -1;
            // A class as constructor nests this function in C: it counts as a native call.
            const SQInteger nested = sq_type(constr) == OT_CLASS ? 1 : 0;
            if (!NativeDepthLeftFor(nested))
                return CALL_FAILED;
            _nnativecalls += nested;
            const CallOutcome outcome = CALL_OP(target, constr, stackbase, nargs);
            _nnativecalls -= nested;
            return outcome == CALL_RESULT ? CALL_DONE : outcome;
        }
        case OT_TABLE:
        case OT_USERDATA:
        case OT_INSTANCE:
        {
            const SQObjectPtr obj(callee);
            SQObjectPtr mm;
            if (FindMetaMethod(obj, MT_CALL, mm))
            {
                EnsureStackSpace(nargs + 1);
                Push(obj);
                for (SQInteger i = 0; i < nargs; i++)
                    Push(_stack._vals[stackbase + i]);
                const bool ok = Call(mm, nargs + 1, _top - (nargs + 1), temp_reg, SQFalse);
                Pop(nargs + 1);
                if (ok)
                    return CALL_RESULT;
            }
            Raise_Error("attempt to call '%s'", GetTypeName(obj));
            return CALL_FAILED;
        }
        default: Raise_Error("attempt to call '%s'", GetTypeName(callee)); return CALL_FAILED;
    }
}

[[gnu::noinline]] bool SQVM::COMPOUND_SLOT_OP(SQInteger op, SQInteger target, const SQObjectPtr& self,
                                              const SQObjectPtr& key, const SQObjectPtr& operand, bool post)
{
    // Copies first: the target may share their registers, and Get may move the stack.
    const SQObjectPtr obj(self), k(key), rhs(operand);
    if (!Get(obj, k, temp_reg, false, true))
    {
        Raise_IdxError(k);
        return false;
    }
    if (post)
    {
        const SQObjectPtr old(temp_reg);
        _stack._vals[_stackbase + target] = old;
        if (!ARITH_OP(static_cast<SQUnsignedInteger>(op), temp_reg, old, rhs))
            return false;
    }
    else
    {
        if (!ARITH_OP(static_cast<SQUnsignedInteger>(op), temp_reg, temp_reg, rhs))
            return false;
        _stack._vals[_stackbase + target] = temp_reg;
    }
    Set(obj, k, temp_reg, true);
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

// The running frame's instruction pointer and stack base live in locals while
// the loop runs. Anything that can run other code, move the stack or look at
// the frame (calls, metamethods, errors, suspension) sees them only after
// SQ_SAVE(); after it returns, SQ_LOAD() picks up whatever frame is current.
#define SQ_SAVE() (ci->_ip = ip)
#define SQ_LOAD() (ip = ci->_ip, stk = _stack._vals + _stackbase)

// The instruction being run is one 64-bit word in a register; its fields are
// cut out where a handler uses them (ARG1 in the low half, then the opcode,
// ARG0, ARG2 and ARG3 one byte each, as the instruction lies in memory).
static_assert(std::endian::native == std::endian::little, "instruction fields are cut from a little-endian word");
#define SQ_FETCH() (insn = std::bit_cast<uint64_t>(*ip++))
// After a call that left the frame in place, the instruction is read again
// instead of kept: nothing cut from it has to live across the call, which
// leaves the fast path its registers.
#define SQ_REFETCH() (insn = std::bit_cast<uint64_t>(ip[-1]))
#define OPCODE static_cast<unsigned>((insn >> 32) & 0xFF)
#define ARG0 static_cast<std::ptrdiff_t>((insn >> 40) & 0xFF)
#define ARG1 static_cast<SQInt32>(static_cast<uint32_t>(insn))
#define ARG2 static_cast<std::ptrdiff_t>((insn >> 48) & 0xFF)
#define ARG3 static_cast<std::ptrdiff_t>(insn >> 56)

// The case macros end in labels, which the formatter would join to the next line.
// clang-format off
#if SQ_COMPUTED_GOTO
#define SQ_OP(name)                                                                                            \
    case SQOpcode::name:                                                                                       \
    op_##name
#define SQ_OP_DEFAULT                                                                                          \
    default:                                                                                                   \
    op_DEFAULT
// The next handler is found from the opcode byte read on its own (the fifth
// byte of the instruction just fetched): one load in place of a shift and a
// mask of the fetched word on the way to the jump.
#define SQ_NEXT()                                                                                              \
    do                                                                                                         \
    {                                                                                                          \
        SQ_FETCH();                                                                                            \
        goto* dispatch[reinterpret_cast<const unsigned char*>(ip)[-4]];                                        \
    } while (0)
#else
#define SQ_OP(name) case SQOpcode::name
#define SQ_OP_DEFAULT default
#define SQ_NEXT() continue
#endif
// clang-format on

// From a handler holding script values of its own: a computed goto would skip
// their destructors, so these go back through the loop head.
#define SQ_NEXT_SCOPED() continue

#define STK(a) stk[(a)]
#define TARGET STK(ARG0)
// Runs a call out of the loop; a failure goes to the error trap with the
// frame as the call left it.
#define _GUARD(exp)              \
    {                            \
        SQ_SAVE();               \
        if (!(exp))              \
            goto exception_trap; \
        SQ_LOAD();               \
    }
// A test is nearly always followed by the conditional jump on its result:
// that jump is taken here, without a dispatch of its own.
#define SQ_JUMP_ON_RESULT(res)                                                                 \
    if (const uint64_t next = std::bit_cast<uint64_t>(*ip);                                    \
        ((next >> 32) & 0xFFFF) ==                                                             \
        ((static_cast<uint64_t>(ARG0) << 8) | static_cast<uint64_t>(SQOpcode::JUMP_IF_FALSE))) \
    {                                                                                          \
        ip += (res) ? 1 : 1 + static_cast<SQInt32>(static_cast<uint32_t>(next));               \
        SQ_NEXT();                                                                             \
    }
// An error raised by the loop itself.
#define SQ_THROW() goto exception_save

bool SQVM::Execute(SQObjectPtr& closure, SQInteger target, SQInteger nargs, SQInteger stackbase, SQObjectPtr& outres,
                   SQBool raiseerror, ExecutionType et)
{
    if (!NativeDepthLeftFor(1))
        return false;
    SQDepthGuard depth(_nnativecalls);
    // Traps pushed by the frames of this run and still active.
    SQInteger traps = 0;
    uint64_t insn;
    SQInstruction* ip;
    SQObjectPtr* stk;
#if SQ_COMPUTED_GOTO
#define SQ_BAD4 &&op_DEFAULT, &&op_DEFAULT, &&op_DEFAULT, &&op_DEFAULT
#define SQ_BAD16 SQ_BAD4, SQ_BAD4, SQ_BAD4, SQ_BAD4
#define SQ_BAD64 SQ_BAD16, SQ_BAD16, SQ_BAD16, SQ_BAD16
    // Handler address per opcode byte; every byte past the set takes the unknown-opcode error.
    // clang-format off
    static const void* const dispatch[] = {
        &&op_LINE_MARK, &&op_LOAD_LITERAL, &&op_LOAD_INTEGER, &&op_LOAD_FLOAT, &&op_LOAD_TWO_LITERALS, &&op_TAIL_CALL,
        &&op_CALL_FUNCTION, &&op_PREPARE_CALL, &&op_PREPARE_CALL_LITERAL, &&op_GET_LITERAL_KEY, &&op_COPY_REGISTER,
        &&op_NEW_SLOT, &&op_DELETE_SLOT, &&op_SET_SLOT, &&op_GET_SLOT, &&op_TEST_EQUAL, &&op_TEST_NOT_EQUAL,
        &&op_ARITHMETIC, &&op_BITWISE, &&op_RETURN_VALUE, &&op_LOAD_NULLS, &&op_LOAD_ROOT, &&op_LOAD_BOOLEAN,
        &&op_COPY_TWO_REGISTERS, &&op_JUMP, &&op_JUMP_IF_TRUE, &&op_JUMP_IF_FALSE, &&op_LOAD_OUTER, &&op_VARARG_COUNT,
        &&op_VARARG_GET, &&op_NEW_TABLE, &&op_NEW_ARRAY, &&op_ARRAY_APPEND, &&op_GET_BASE, &&op_COMPOUND_SLOT,
        &&op_COMPOUND_LOCAL, &&op_INCREMENT_SLOT, &&op_INCREMENT_LOCAL, &&op_POST_INCREMENT_SLOT,
        &&op_POST_INCREMENT_LOCAL, &&op_COMPARE, &&op_HAS_KEY, &&op_INSTANCE_OF, &&op_AND_JUMP, &&op_OR_JUMP,
        &&op_NEGATE, &&op_LOGICAL_NOT, &&op_BITWISE_NOT, &&op_MAKE_CLOSURE, &&op_YIELD_VALUE, &&op_RESUME_GENERATOR,
        &&op_FOREACH_STEP, &&op_FOREACH_GENERATOR_END, &&op_SET_DELEGATE, &&op_CLONE_VALUE, &&op_TYPE_OF,
        &&op_PUSH_TRAP, &&op_POP_TRAPS, &&op_THROW_VALUE, &&op_MAKE_CLASS, &&op_NEW_SLOT_WITH_ATTRIBUTES,
        &&op_LOAD_INTEGER_COMPARE, &&op_POST_INCREMENT_LOCAL_JUMP, &&op_PREPARE_CALL_DIRECT,
        &&op_POST_INCREMENT_LOCAL_LOOP, &&op_GET_SLOT_DIRECT,
#define SQ_FORM_ADDRESS(name, instruction, c) &&op_##name,
        SQ_OPERATOR_FORMS(SQ_FORM_ADDRESS)
#undef SQ_FORM_ADDRESS
#define SQ_FORM_ADDRESS(name, instruction, c) &&op_LOAD_INTEGER_##name,
        SQ_OPERATOR_FORMS(SQ_FORM_ADDRESS)
#undef SQ_FORM_ADDRESS
#define SQ_FORM_ADDRESS(name, instruction, c) &&op_COMPOUND_LOCAL_##name,
        SQ_ARITHMETIC_FORMS(SQ_FORM_ADDRESS)
#undef SQ_FORM_ADDRESS
        // 93 opcodes above, 163 bad bytes below.
        SQ_BAD64, SQ_BAD64, SQ_BAD16, SQ_BAD16, &&op_DEFAULT, &&op_DEFAULT, &&op_DEFAULT};
    // clang-format on
    static_assert(SQ_LOOP_OPCODE_COUNT == 93, "one handler address per opcode");
    static_assert(sizeof(dispatch) / sizeof(dispatch[0]) == 256, "one handler address per opcode byte");
#undef SQ_BAD4
#undef SQ_BAD16
#undef SQ_BAD64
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
    SQ_LOAD();
    for (;;)
    {
        SQ_FETCH();
        switch (static_cast<SQOpcode>(OPCODE))
        {
            SQ_OP(LINE_MARK)
                : if (_nativedebughook) [[unlikely]] _GUARD(_nativedebughook(this, ARG1, _nativedebughookuser) >= 0);
            SQ_NEXT();
            SQ_OP(LOAD_LITERAL)
                : TARGET = ci->_literals[ARG1];
            SQ_NEXT();
            SQ_OP(LOAD_INTEGER)
                : load_integer : TARGET = SQInteger(ARG1);
            SQ_NEXT();
            SQ_OP(LOAD_INTEGER_COMPARE)
                :
            {
                // LOAD_INTEGER r, k; COMPARE t, r, x; JUMP_IF_FALSE t, when x is an integer.
                const SQObjectPtr& x = STK(ip[0]._arg2);
                if (sq_type(x) != OT_INTEGER) [[unlikely]]
                    goto load_integer;
                ip = IntCompareAndJump(stk, ip - 1, _integer(x));
                SQ_NEXT();
            }
// An operator with its operator in the opcode: the integer case here, anything
// else through the instruction it stands for. After a LOAD_INTEGER, x op k
// when x is an integer (k is never a divisor that fails; the unfused pair
// would report it).
// clang-format off
#define SQ_FORM_HANDLERS(name, instruction, c)                                                                     \
    SQ_OP(name):                                                                                                   \
    {                                                                                                              \
        const SQObjectPtr& l = STK(ARG2);                                                                          \
        const SQObjectPtr& r = STK(ARG1);                                                                          \
        SQInteger res;                                                                                             \
        if (sq_type(l) != OT_INTEGER || sq_type(r) != OT_INTEGER ||                                                \
            !IntOperator<SQOpcode::instruction>(c, _integer(l), _integer(r), res)) [[unlikely]]                    \
            goto instruction##_any;                                                                                \
        TARGET = res;                                                                                              \
        SQ_NEXT();                                                                                                 \
    }                                                                                                              \
    SQ_OP(LOAD_INTEGER_##name):                                                                                    \
    {                                                                                                              \
        const SQInstruction& second = *ip;                                                                         \
        const SQObjectPtr& x = STK(second._arg2);                                                                  \
        SQInteger res;                                                                                             \
        if (sq_type(x) != OT_INTEGER || !IntOperator<SQOpcode::instruction, true>(c, _integer(x), ARG1, res))      \
            [[unlikely]]                                                                                           \
            goto load_integer;                                                                                     \
        if (second._arg0 != ARG0)                                                                                  \
            TARGET = SQInteger(ARG1);                                                                              \
        STK(second._arg0) = res;                                                                                   \
        ip++;                                                                                                      \
        SQ_NEXT();                                                                                                 \
    }
            SQ_OPERATOR_FORMS(SQ_FORM_HANDLERS)
#undef SQ_FORM_HANDLERS
// A compound assignment of a local with its operator in the opcode: two integers here.
#define SQ_FORM_HANDLERS(name, instruction, c)                                                                     \
    SQ_OP(COMPOUND_LOCAL_##name):                                                                                  \
    {                                                                                                              \
        SQObjectPtr& v = STK(ARG1);                                                                                \
        const SQObjectPtr& r = STK(ARG2);                                                                          \
        SQInteger res;                                                                                             \
        if (sq_type(v) != OT_INTEGER || sq_type(r) != OT_INTEGER || !IntArith(c, _integer(v), _integer(r), res))   \
            [[unlikely]]                                                                                           \
            goto compound_local_any;                                                                               \
        v = res;                                                                                                   \
        TARGET = res;                                                                                              \
        SQ_NEXT();                                                                                                 \
    }
            SQ_ARITHMETIC_FORMS(SQ_FORM_HANDLERS)
#undef SQ_FORM_HANDLERS
            // clang-format on
            SQ_OP(LOAD_FLOAT)
                : TARGET = std::bit_cast<SQFloat>(static_cast<uint32_t>(insn));
            SQ_NEXT();
            SQ_OP(LOAD_TWO_LITERALS)
                : TARGET = ci->_literals[ARG1];
            STK(ARG2) = ci->_literals[ARG3];
            SQ_NEXT();
            SQ_OP(TAIL_CALL)
                :
            {
                const SQObjectPtr& t = STK(ARG1);
                // A generator function or a frame with active traps takes the ordinary call.
                if (sq_type(t) == OT_CLOSURE && !_funcproto(_closure(t)->_function)->_bgenerator && ci->_etraps == 0)
                {
                    temp_reg = t;
                    SQ_SAVE();
                    PopVarArgs(ci->_vargs);
                    ci->_vargs = VarArgs();
                    for (SQInteger i = 0; i < ARG3; i++)
                        STK(i) = STK(ARG2 + i);
                    _GUARD(StartCall(_closure(temp_reg), ci->_target, ARG3, _stackbase, true));
                    SQ_NEXT();
                }
            }
            [[fallthrough]];
            SQ_OP(CALL_FUNCTION)
                :
            {
                // The common call: a script function that is no generator and has
                // no weak environment, given exactly its parameters from above its
                // own register (see StartExactCall).
                if (sq_type(STK(ARG1)) == OT_CLOSURE && ARG1 < ARG2)
                {
                    SQClosure* callee = _closure(STK(ARG1));
                    const SQFunctionProto* func = _funcproto(callee->_function);
                    if (!func->_bgenerator && func->_nparameters == ARG3 && sq_type(callee->_env) != OT_WEAKREF)
                    {
                        SQ_SAVE();
                        if (!StartExactCall(callee, func, ARG0, _stackbase + ARG2))
                            goto exception_trap;
                        // The new frame starts at the function's first instruction:
                        // taken from the prototype, not read back from the frame.
                        ip = func->_instructions;
                        stk = _stack._vals + _stackbase;
                        SQ_NEXT();
                    }
                }
                SQ_SAVE();
                SQInteger target = ARG0;
                const CallOutcome outcome = CALL_OP(target, STK(ARG1), _stackbase + ARG2, ARG3);
                if (outcome == CALL_RESULT)
                {
                    SQ_LOAD();
                    TARGET = temp_reg;
                    SQ_NEXT();
                }
                if (outcome == CALL_DONE)
                {
                    SQ_LOAD();
                    SQ_NEXT();
                }
                if (outcome == CALL_FAILED)
                    goto exception_trap;
                // A native function suspended the machine: the run ends, and a wakeup goes on after the call.
                _suspended = SQTrue;
                _suspended_target = target;
                _suspended_root = ci->_root;
                _suspended_traps = traps;
                _suspend_varargs = ci->_vargs;
                outres = temp_reg;
                return true;
            }
            SQ_OP(PREPARE_CALL_DIRECT)
                : // No register shared: a member found at once goes straight to the target.
                if (FastGet<true>(_sharedstate, STK(ARG2), ci->_literals[ARG1], TARGET))
            {
                // A call in a loop finds its this already in place: no count changes then.
                if (!SameKey(STK(ARG3), STK(ARG2)))
                    STK(ARG3) = STK(ARG2);
                SQ_NEXT();
            }
            goto prepare_call_full;
            SQ_OP(PREPARE_CALL)
                : SQ_OP(PREPARE_CALL_LITERAL)
                : prepare_call_full:
            {
                const bool literal = static_cast<SQOpcode>(OPCODE) != SQOpcode::PREPARE_CALL;
                const SQObjectPtr& key = literal ? ci->_literals[ARG1] : STK(ARG1);
                bool found = FastGet<true>(_sharedstate, STK(ARG2), key, temp_reg);
                if (!found)
                {
                    SQ_SAVE();
                    found = Get(STK(ARG2), key, temp_reg, false, true);
                    SQ_LOAD();
                }
                if (found)
                {
                    STK(ARG3) = sq_type(STK(ARG2)) == OT_CLASS ? STK(0) : STK(ARG2);
                    TARGET = temp_reg;
                    SQ_NEXT();
                }
                const SQObjectPtr& k = literal ? ci->_literals[ARG1] : STK(ARG1);
                if (sq_type(STK(ARG2)) == OT_CLASS && sq_type(_sharedstate->_class_default_delegate) == OT_TABLE &&
                    _table(_sharedstate->_class_default_delegate)->Get(k, temp_reg))
                {
                    STK(ARG3) = STK(ARG2);
                    TARGET = temp_reg;
                    SQ_NEXT();
                }
                Raise_IdxError(k);
                SQ_THROW();
            }
            SQ_OP(GET_LITERAL_KEY)
                : if (!FastGet<true>(_sharedstate, STK(ARG2), ci->_literals[ARG1], temp_reg))
            {
                SQ_SAVE();
                const bool found = Get(STK(ARG2), ci->_literals[ARG1], temp_reg, false, true);
                SQ_LOAD();
                if (!found)
                {
                    Raise_IdxError(ci->_literals[ARG1]);
                    SQ_THROW();
                }
            }
            TARGET = temp_reg;
            SQ_NEXT();
            SQ_OP(COPY_REGISTER)
                : TARGET = STK(ARG1);
            SQ_NEXT();
            SQ_OP(NEW_SLOT)
                : // A table without a delegate has no _newslot to ask.
                if (sq_type(STK(ARG1)) == OT_TABLE && !_table(STK(ARG1))->_delegate && sq_type(STK(ARG2)) != OT_NULL)
                    _table(STK(ARG1))
                        ->NewSlot(STK(ARG2), STK(ARG3));
            else _GUARD(NewSlot(STK(ARG1), STK(ARG2), STK(ARG3), false));
            if (ARG0 != ARG3)
                TARGET = STK(ARG3);
            SQ_NEXT();
            SQ_OP(DELETE_SLOT)
                : _GUARD(DeleteSlot(STK(ARG1), STK(ARG2), temp_reg));
            TARGET = temp_reg;
            SQ_NEXT();
            SQ_OP(SET_SLOT)
                :
            {
                SQ_SAVE();
                const bool done = Set(STK(ARG1), STK(ARG2), STK(ARG3), true);
                SQ_LOAD();
                if (!done)
                {
                    Raise_IdxError(STK(ARG2));
                    SQ_THROW();
                }
                if (ARG0 != ARG3)
                    TARGET = STK(ARG3);
                SQ_NEXT();
            }
            SQ_OP(GET_SLOT_DIRECT)
                : // No register shared: a member found at once goes straight to the target.
                if (FastGet(_sharedstate, STK(ARG1), STK(ARG2), TARGET)) SQ_NEXT();
            goto get_slot_full;
            SQ_OP(GET_SLOT)
                : if (FastGet(_sharedstate, STK(ARG1), STK(ARG2), temp_reg))
            {
                TARGET = temp_reg;
                SQ_NEXT();
            }
        get_slot_full:
        {
            SQ_SAVE();
            const bool found = Get(STK(ARG1), STK(ARG2), temp_reg, false, true);
            SQ_LOAD();
            if (!found)
            {
                Raise_IdxError(STK(ARG2));
                SQ_THROW();
            }
            TARGET = temp_reg;
            SQ_NEXT();
        }
            SQ_OP(TEST_EQUAL)
                : SQ_OP(TEST_NOT_EQUAL)
                :
            {
                const bool equal = IsEqual(STK(ARG2), ARG3 ? ci->_literals[ARG1] : STK(ARG1));
                // A full word, as in COMPARE.
                const uint64_t res = equal == (static_cast<SQOpcode>(OPCODE) == SQOpcode::TEST_EQUAL);
                TARGET.SetBool(res != 0);
                SQ_JUMP_ON_RESULT(res);
                SQ_NEXT();
            }
            SQ_OP(ARITHMETIC)
                : ARITHMETIC_any:
            {
                const SQObjectPtr& l = STK(ARG2);
                const SQObjectPtr& r = STK(ARG1);
                if (FastArith(ARG3, l, r, TARGET)) [[likely]]
                    SQ_NEXT();
                _GUARD(ARITH_OP(static_cast<SQUnsignedInteger>(ARG3), temp_reg, l, r));
                TARGET = temp_reg;
                SQ_NEXT();
            }
            SQ_OP(BITWISE)
                : BITWISE_any:
            {
                if (!BW_OP(static_cast<SQUnsignedInteger>(ARG3), TARGET, STK(ARG2), STK(ARG1)))
                    SQ_THROW();
                SQ_NEXT();
            }
            SQ_OP(RETURN_VALUE)
                :
            {
                // The common return: to a caller in this run, with no generator, traps or varargs to undo.
                CallInfo* const frame = ci;
                if ((frame->_root | frame->_etraps | frame->_vargs.size) == 0 && !frame->_generator) [[likely]]
                {
                    SQObjectPtr* const vals = _stack._vals;
                    SQObjectPtr* const frametop = vals + _top;
                    const SQInteger target = frame->_target;
                    _stackbase -= frame->_prevstkbase;
                    _top = _stackbase + frame->_prevtop;
                    --_callsstacksize;
                    frame->DropClosure();
                    CallInfo* const caller = frame - 1;
                    ci = caller;
                    SQObjectPtr* const callerstk = vals + _stackbase;
                    if (target != -1)
                    {
                        if (ARG0 == SQ_NO_REGISTER)
                            callerstk[target].Null();
                        else
                            callerstk[target] = STK(ARG1);
                    }
                    ReleaseSlots(vals + _top, frametop);
                    ip = caller->_ip;
                    stk = callerstk;
                    SQ_NEXT();
                }
            }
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
            SQ_SAVE();
            if (Return(ARG0, ARG1, temp_reg))
            {
                outres = temp_reg;
                return true;
            }
            SQ_LOAD();
            SQ_NEXT();
            SQ_OP(LOAD_NULLS)
                : for (SQInteger n = 0; n < ARG1; n++) STK(ARG0 + n).Null();
            SQ_NEXT();
            SQ_OP(LOAD_ROOT)
                : TARGET = _roottable;
            SQ_NEXT();
            SQ_OP(LOAD_BOOLEAN)
                : TARGET = ARG1 ? _true_ : _false_;
            SQ_NEXT();
            SQ_OP(COPY_TWO_REGISTERS)
                : TARGET = STK(ARG1);
            STK(ARG2) = STK(ARG3);
            SQ_NEXT();
            SQ_OP(JUMP)
                : ip += ARG1;
            SQ_NEXT();
            SQ_OP(JUMP_IF_TRUE)
                : if (!IsFalse(STK(ARG0))) ip += ARG1;
            SQ_NEXT();
            SQ_OP(JUMP_IF_FALSE)
                : if (IsFalse(STK(ARG0))) ip += ARG1;
            SQ_NEXT();
            SQ_OP(LOAD_OUTER)
                :
            {
                // A loaded closure carries no outer values: reading one gives null.
                const SQObjectPtrVec& outers = _closure(ci->_closure)->_outervalues;
                TARGET = static_cast<SQUnsignedInteger>(ARG1) < outers.size() ? outers[ARG1] : _null_;
                SQ_NEXT();
            }
            SQ_OP(VARARG_COUNT)
                : TARGET = SQInteger(ci->_vargs.size);
            SQ_NEXT();
            SQ_OP(VARARG_GET)
                : if (!GETVARGV_OP(TARGET, STK(ARG1), ci)) SQ_THROW();
            SQ_NEXT();
            SQ_OP(NEW_TABLE)
                : TARGET = SQTable::Create(_sharedstate, ARG1 > 0 ? ARG1 : 0);
            SQ_NEXT();
            SQ_OP(NEW_ARRAY)
                :
            {
                SQArray* a = SQArray::Create(_sharedstate, 0);
                a->_values.reserve(static_cast<SQUnsignedInteger>(ARG1 > 0 ? ARG1 : 4));
                TARGET = a;
                SQ_NEXT();
            }
            SQ_OP(ARRAY_APPEND)
                : // Only an array literal under construction is ever the target.
                if (sq_type(TARGET) == OT_ARRAY) _array(TARGET)->Append(ARG3 ? ci->_literals[ARG1] : STK(ARG1));
            SQ_NEXT();
            SQ_OP(GET_BASE)
                : if (!GETPARENT_OP(STK(ARG1), temp_reg)) SQ_THROW();
            TARGET = temp_reg;
            SQ_NEXT();
            SQ_OP(COMPOUND_SLOT)
                :
            {
                // Numbers in a table's own slot or an instance's field are updated in place.
                if (SQObjectPtr* m = MemberSlot(STK((ARG1 >> 16) & 0xFFFF), STK(ARG2));
                    m && FastArith(ARG3, *m, STK(ARG1 & 0xFFFF), *m, TARGET))
                    SQ_NEXT();
                _GUARD(COMPOUND_SLOT_OP(ARG3, ARG0, STK((ARG1 >> 16) & 0xFFFF), STK(ARG2), STK(ARG1 & 0xFFFF), false));
                SQ_NEXT();
            }
            SQ_OP(COMPOUND_LOCAL)
                : compound_local_any:
            {
                if (FastArith(ARG3, STK(ARG1), STK(ARG2), STK(ARG1), TARGET)) [[likely]]
                    SQ_NEXT();
                _GUARD(ARITH_OP(static_cast<SQUnsignedInteger>(ARG3), temp_reg, STK(ARG1), STK(ARG2)));
                SQ_REFETCH();
                TARGET = temp_reg;
                STK(ARG1) = temp_reg;
                SQ_NEXT();
            }
            SQ_OP(INCREMENT_SLOT)
                : SQ_OP(POST_INCREMENT_SLOT)
                :
            {
                if (SQObjectPtr* m = MemberSlot(STK(ARG1), STK(ARG2)); m && sq_type(*m) == OT_INTEGER)
                {
                    const SQInteger old = _integer(*m);
                    *m = WrapAdd(old, static_cast<signed char>(ARG3));
                    if (static_cast<SQOpcode>(OPCODE) == SQOpcode::INCREMENT_SLOT)
                        TARGET = *m;
                    else
                        TARGET = old;
                    SQ_NEXT();
                }
                _GUARD(COMPOUND_SLOT_OP('+', ARG0, STK(ARG1), STK(ARG2),
                                        SQObjectPtr(SQInteger(static_cast<signed char>(ARG3))),
                                        static_cast<SQOpcode>(OPCODE) == SQOpcode::POST_INCREMENT_SLOT));
                SQ_NEXT();
            }
            SQ_OP(INCREMENT_LOCAL)
                :
            {
                const SQInteger step = static_cast<signed char>(ARG3);
                if (sq_type(STK(ARG1)) == OT_INTEGER)
                {
                    TARGET = WrapAdd(_integer(STK(ARG1)), step);
                    STK(ARG1) = TARGET;
                    SQ_NEXT();
                }
                _GUARD(ARITH_OP('+', temp_reg, STK(ARG1), SQObjectPtr(step)));
                TARGET = temp_reg;
                STK(ARG1) = temp_reg;
                SQ_NEXT();
            }
            SQ_OP(POST_INCREMENT_LOCAL_JUMP)
                : SQ_OP(POST_INCREMENT_LOCAL_LOOP)
                : // POST_INCREMENT_LOCAL of an integer, then the JUMP after it; in a
                // loop the jump lands on the test of the variable just stepped.
                if (sq_type(STK(ARG1)) == OT_INTEGER) [[likely]]
            {
                const SQInteger old = _integer(STK(ARG1));
                const SQInteger now = WrapAdd(old, static_cast<signed char>(ARG3));
                ip += 1 + ip[0]._arg1;
                const bool loop = static_cast<SQOpcode>(OPCODE) == SQOpcode::POST_INCREMENT_LOCAL_LOOP;
                // The old value is not written where the test's result lands at once.
                if (!loop || ARG0 != ip[1]._arg0)
                    TARGET = old;
                STK(ARG1) = now;
                if (loop)
                    ip = IntCompareAndJump(stk, ip, now);
                SQ_NEXT();
            }
            goto post_increment_local;
            SQ_OP(POST_INCREMENT_LOCAL)
                : post_increment_local:
            {
                const SQInteger step = static_cast<signed char>(ARG3);
                if (sq_type(STK(ARG1)) == OT_INTEGER)
                {
                    const SQInteger old = _integer(STK(ARG1));
                    TARGET = old;
                    STK(ARG1) = WrapAdd(old, step);
                    SQ_NEXT();
                }
                const SQObjectPtr old(STK(ARG1));
                TARGET = old;
                _GUARD(ARITH_OP('+', temp_reg, old, SQObjectPtr(step)));
                STK(ARG1) = temp_reg;
                SQ_NEXT_SCOPED();
            }
            SQ_OP(COMPARE)
                :
            {
                // A full word: if it is spilled around the target's release, it
                // reloads at the width it was stored.
                uint64_t res;
                const SQObjectPtr& l = STK(ARG2);
                const SQObjectPtr& rt = STK(ARG1);
                if (sq_type(l) == OT_INTEGER && sq_type(rt) == OT_INTEGER) [[likely]]
                    res = IntTest(ARG3, _integer(l), _integer(rt));
                else
                {
                    // Its own variable: one whose address is taken would live in memory on the fast path too.
                    SQInteger cmp;
                    _GUARD(ObjCmp(l, rt, cmp));
                    res = OrderTest(ARG3, cmp);
                }
                TARGET.SetBool(res != 0);
                SQ_JUMP_ON_RESULT(res);
                SQ_NEXT();
            }
            SQ_OP(HAS_KEY)
                :
            {
                SQ_SAVE();
                const bool exists = Exist(STK(ARG1), STK(ARG2));
                SQ_LOAD();
                TARGET = exists ? _true_ : _false_;
                SQ_NEXT();
            }
            SQ_OP(INSTANCE_OF)
                : if (sq_type(STK(ARG1)) != OT_CLASS || sq_type(STK(ARG2)) != OT_INSTANCE)
            {
                Raise_Error("cannot apply instanceof between a %s and a %s", GetTypeName(STK(ARG1)),
                            GetTypeName(STK(ARG2)));
                SQ_THROW();
            }
            TARGET = _instance(STK(ARG2))->InstanceOf(_class(STK(ARG1))) ? _true_ : _false_;
            SQ_NEXT();
            SQ_OP(AND_JUMP)
                : if (IsFalse(STK(ARG2)))
            {
                TARGET = STK(ARG2);
                ip += ARG1;
            }
            SQ_NEXT();
            SQ_OP(OR_JUMP)
                : if (!IsFalse(STK(ARG2)))
            {
                TARGET = STK(ARG2);
                ip += ARG1;
            }
            SQ_NEXT();
            SQ_OP(NEGATE)
                : _GUARD(NEG_OP(temp_reg, STK(ARG1)));
            TARGET = temp_reg;
            SQ_NEXT();
            SQ_OP(LOGICAL_NOT)
                : TARGET = IsFalse(STK(ARG1)) ? _true_ : _false_;
            SQ_NEXT();
            SQ_OP(BITWISE_NOT)
                : if (sq_type(STK(ARG1)) != OT_INTEGER)
            {
                Raise_Error("attempt to perform a bitwise op on a %s", GetTypeName(STK(ARG1)));
                SQ_THROW();
            }
            TARGET = SQInteger(~_integer(STK(ARG1)));
            SQ_NEXT();
            SQ_OP(MAKE_CLOSURE)
                : _GUARD(CLOSURE_OP(temp_reg,
                                    _funcproto(_funcproto(_closure(ci->_closure)->_function)->_functions[ARG1])));
            TARGET = temp_reg;
            SQ_NEXT();
            SQ_OP(YIELD_VALUE)
                :
            {
                if (!ci->_generator)
                {
                    Raise_Error("trying to yield a '%s',only genenerator can be yielded", "generator");
                    SQ_THROW();
                }
                if (ARG1 != SQ_NO_REGISTER)
                    temp_reg = STK(ARG1);
                const SQInteger frametraps = ci->_etraps;
                SQ_SAVE();
                if (!ci->_generator->Yield(this))
                    goto exception_trap;
                traps -= frametraps;
                if (ARG1 != SQ_NO_REGISTER)
                    _stack._vals[_stackbase + ARG1] = temp_reg;
                if (Return(ARG0, ARG1, temp_reg))
                {
                    outres = temp_reg;
                    return true;
                }
                SQ_LOAD();
                SQ_NEXT();
            }
            SQ_OP(RESUME_GENERATOR)
                : if (sq_type(STK(ARG1)) != OT_GENERATOR)
            {
                Raise_Error("trying to resume a '%s',only genenerator can be resumed", GetTypeName(STK(ARG1)));
                SQ_THROW();
            }
            _GUARD(_generator(STK(ARG1))->Resume(this, ARG0));
            traps += ci->_etraps;
            SQ_NEXT();
            SQ_OP(FOREACH_STEP)
                :
            {
                // An array steps without leaving the loop: key, value and next position.
                if (sq_type(STK(ARG0)) == OT_ARRAY)
                {
                    SQArray* a = _array(STK(ARG0));
                    const SQObjectPtr& pos = STK(ARG2 + 2);
                    const SQInteger idx = sq_type(pos) == OT_INTEGER ? _integer(pos) : 0;
                    if (idx < 0 || idx >= a->Size())
                    {
                        ip += ARG1;
                        SQ_NEXT();
                    }
                    STK(ARG2) = idx;
                    STK(ARG2 + 1) = _realval(a->_values[idx]);
                    STK(ARG2 + 2) = idx + 1;
                    ip += 1;
                    SQ_NEXT();
                }
                const SQInteger frames = _callsstacksize;
                SQInteger jump;
                _GUARD(FOREACH_OP(STK(ARG0), STK(ARG2), STK(ARG2 + 1), STK(ARG2 + 2), ARG2, ARG1, jump));
                // A resumed generator brings its traps into this run.
                if (_callsstacksize != frames)
                    traps += ci->_etraps;
                ip += jump;
                SQ_NEXT();
            }
            SQ_OP(FOREACH_GENERATOR_END)
                : if (sq_type(STK(ARG0)) == OT_GENERATOR && _generator(STK(ARG0))->_state == SQGenerator::eDead) ip +=
                ARG1 - 1;
            SQ_NEXT();
            SQ_OP(SET_DELEGATE)
                : if (!DELEGATE_OP(TARGET, STK(ARG1), STK(ARG2))) SQ_THROW();
            SQ_NEXT();
            SQ_OP(CLONE_VALUE)
                :
            {
                SQ_SAVE();
                const bool cloned = Clone(STK(ARG1), temp_reg);
                SQ_LOAD();
                if (!cloned)
                {
                    Raise_Error("cloning a %s", GetTypeName(STK(ARG1)));
                    SQ_THROW();
                }
                TARGET = temp_reg;
                SQ_NEXT();
            }
            SQ_OP(TYPE_OF)
                : SQ_SAVE();
            TypeOf(STK(ARG1), temp_reg);
            SQ_LOAD();
            TARGET = temp_reg;
            SQ_NEXT();
            SQ_OP(PUSH_TRAP)
                : _etraps.push_back(TrapRecord(_stackbase, _top, ip + ARG1, ARG0));
            traps++;
            ci->_etraps++;
            SQ_NEXT();
            SQ_OP(POP_TRAPS)
                : // Never more than the frame's own traps.
                for (SQInteger i = 0; i < ARG0 && ci->_etraps > 0; i++)
            {
                _etraps.pop_back();
                traps--;
                ci->_etraps--;
            }
            SQ_NEXT();
            SQ_OP(THROW_VALUE)
                : Raise_Error(TARGET);
            SQ_THROW();
            SQ_OP(MAKE_CLASS)
                : _GUARD(CLASS_OP(temp_reg, ARG1, ARG2));
            TARGET = temp_reg;
            SQ_NEXT();
            SQ_OP(NEW_SLOT_WITH_ATTRIBUTES)
                : _GUARD(NEWSLOTA_OP(ARG0, STK(ARG1), STK(ARG2), STK(ARG3),
                                     (ARG0 & NEW_SLOT_ATTRIBUTES_FLAG) ? STK(ARG2 - 1) : _null_));
            SQ_NEXT();
        SQ_OP_DEFAULT:
            Raise_Error("unknown opcode %d", static_cast<int>(OPCODE));
            SQ_THROW();
        }
    }

exception_save:
    SQ_SAVE();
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
                _stack._vals[_stackbase + et._extarget] = currerror;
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
