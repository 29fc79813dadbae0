#pragma once
// One script machine (a "thread" value): its value stack, call frames, vararg
// stack, exception traps, root table, last error, error handler and
// suspension state. sqvm.cpp holds the machine, calls and errors, sqexec.cpp
// the execution loop and sqobjectops.cpp the operations on values of any kind.

#include "external/squirrel/squirrel/sqobject.h"
#include "external/squirrel/squirrel/sqopcodes.h"

// An active exception trap.
struct TrapRecord
{
    TrapRecord()
        : _stackbase(0)
        , _stacksize(0)
        , _ip(nullptr)
        , _extarget(0)
    {
    }
    TrapRecord(SQInteger stackbase, SQInteger stacksize, SQInstruction* ip, SQInteger extarget)
        : _stackbase(stackbase)
        , _stacksize(stacksize)
        , _ip(ip)
        , _extarget(extarget)
    {
    }

    SQInteger _stackbase;
    SQInteger _stacksize;
    SQInstruction* _ip;
    SQInteger _extarget;
};

typedef sqvector<TrapRecord> TrapRecordVec;

// The most nested interpreter runs and native calls a machine allows.
#define MAX_NATIVE_CALLS 100
// The most value-stack slots script calls may take: tens of thousands of
// nested calls, far past any sane script, yet endless recursion stops with
// "stack overflow" within some 14 MB of stack and frames.
#define MAX_STACK_SLOTS (1 << 18)

struct SQClass;

struct SQVM : public SQRefCounted
{
    // What a run of the execution loop starts with.
    enum ExecutionType
    {
        ET_CALL = 0,             // a new frame for a script closure
        ET_RESUME_GENERATOR = 1, // a suspended generator (the closure argument holds it)
        ET_RESUME_VM = 2         // the frame where the machine suspended
    };

    // The varargs of one frame: their count and where they start in the vararg stack.
    struct VarArgs
    {
        VarArgs()
            : size(0)
            , base(0)
        {
        }
        unsigned short size;
        unsigned short base;
    };

    struct CallInfo
    {
        CallInfo()
            : _ip(nullptr)
            , _literals(nullptr)
            , _etraps(0)
            , _prevstkbase(0)
            , _prevtop(0)
            , _target(-1)
            , _ncalls(0)
            , _root(SQFalse)
            , _borrowed(false)
        {
            _generator = nullptr;
        }
        // Empties _closure without a count change when the frame only borrowed it.
        void DropClosure()
        {
            if (_borrowed)
            {
                _closure._type = OT_NULL;
                _closure._unVal.raw = 0;
                _borrowed = false;
            }
            else
                _closure.Null();
        }
        // Holds the closure without a count of its own (see _closure).
        void BorrowClosure(SQClosure* closure)
        {
            _closure._type = OT_CLOSURE;
            _closure._unVal.raw = 0;
            _closure._unVal.pClosure = closure;
            _borrowed = true;
        }
        SQInstruction* _ip;
        SQObjectPtr* _literals;
        // Counted by the frame unless _borrowed: a script call whose callee
        // register lies below the new frame leaves the count to that register,
        // which nothing writes before the frame is popped.
        SQObjectPtr _closure;
        SQGenerator* _generator;
        SQInt32 _etraps;
        SQInt32 _prevstkbase;
        SQInt32 _prevtop;
        SQInt32 _target;
        SQInt32 _ncalls;
        SQBool _root;
        bool _borrowed;
        VarArgs _vargs;
    };

    typedef sqvector<CallInfo> CallInfoVec;

    // A machine with no stack, no frames and no root table; Init makes it usable.
    explicit SQVM(SQSharedState* ss);
    ~SQVM();
    // Sizes the stack and the frame storage; the root table and error handler
    // come from the friend machine when there is one, else a new root table.
    // The base library is then (re)registered into that root table.
    bool Init(SQVM* friendvm, SQInteger stacksize);
    // Drops the root table, errors, frames and every stack value.
    void Finalize();
    void Release() override;

    // --- Calls (sqvm.cpp) ---
    // Pushes (or, for a tail call, reuses) the frame of a script call whose n
    // arguments sit from stackbase on; false with "wrong number of parameters"
    // or "stack overflow", the frames as they were. The frame counts its
    // closure. Defined with the execution loop, its only caller.
    inline bool StartCall(SQClosure* closure, SQInteger target, SQInteger nargs, SQInteger stackbase, bool tailcall);
    // The common script call, inside a run of the loop: a closure that is no
    // generator and has no weak environment, given exactly its parameters
    // from above its own register. That register keeps the closure alive for
    // the whole frame, which borrows it. False with "stack overflow", the
    // frames as they were.
    inline bool StartExactCall(SQClosure* closure, const SQFunctionProto* func, SQInteger target, SQInteger stackbase);
    // Pops the current frame and delivers its value (register, or none for
    // flag 255); true when the frame was the root of a run. Defined with the
    // execution loop.
    inline bool Return(SQInteger _arg0, SQInteger _arg1, SQObjectPtr& retval);
    // The less common part of starting a call: default values for missing
    // arguments, extra arguments moved to the vararg stack (nargs is updated)
    // and a weak environment read into the this slot.
    bool AdjustCallArgs(SQClosure* closure, SQInteger& nargs, SQInteger stackbase);
    // Grows the stack so that a frame of framesize values ending at newtop has
    // twice its size free above it; false with "stack overflow" when that
    // passes MAX_STACK_SLOTS.
    bool GrowStack(SQInteger newtop, SQInteger framesize);
    // The check before a script frame ending at newtop: grows the stack only when short.
    [[gnu::always_inline]] bool RoomForFrame(SQInteger newtop, SQInteger framesize)
    {
        if (_stack.size() >= static_cast<SQUnsignedInteger>(newtop + framesize * 2)) [[likely]]
            return true;
        return GrowStack(newtop, framesize);
    }
    // Calls a class, native closure or script closure with n arguments at stackbase.
    // A class whose constructor is a class nests in C: each such step counts
    // as a native call.
    bool Call(SQObjectPtr& closure, SQInteger nparams, SQInteger stackbase, SQObjectPtr& outres, SQBool raiseerror);
    // How a call went, for the execution loop.
    enum CallOutcome
    {
        CALL_FAILED,   // the error is set
        CALL_DONE,     // nothing left to deliver: a frame was pushed, or the result is in place
        CALL_RESULT,   // the result waits where the caller asked (temp_reg for the loop)
        CALL_SUSPENDED // a native function suspended the machine; its value waits like a result
    };
    // Runs a native closure with n arguments at stackbase; its result goes to
    // retval, also when it suspends the machine.
    CallOutcome CallNative(SQNativeClosure* nclosure, SQInteger nargs, SQInteger stackbase, SQObjectPtr& retval);
    // Hands the error to the error handler, if one is set.
    void CallErrorHandler(SQObjectPtr& e);
    // The suspend code, or -1 with the error set when suspending is not allowed here.
    SQInteger Suspend();
    void PopVarArgs(VarArgs& vargs);
    // Removes one stack value; negative indexes count from top, 1 is this.
    void Remove(SQInteger n);

    // --- Errors (sqvm.cpp) ---
    // Sets the last error to the formatted text.
    void Raise_Error(const SQChar* s, ...) __attribute__((format(printf, 2, 3)));
    // Sets the last error to the value.
    void Raise_Error(const SQObjectPtr& desc);
    void Raise_IdxError(const SQObject& o);
    void Raise_CompareError(const SQObject& o1, const SQObject& o2);
    void Raise_ParamTypeError(SQInteger nparam, SQInteger typemask, SQInteger type);
    // Whether more nested native calls fit under MAX_NATIVE_CALLS; false with
    // "Native stack overflow" when not.
    bool NativeDepthLeftFor(SQInteger more)
    {
        if (_nnativecalls + more <= MAX_NATIVE_CALLS) [[likely]]
            return true;
        Raise_Error("Native stack overflow");
        return false;
    }
    // Text of a value for error messages: numbers and strings as such, else the type name.
    SQString* PrintObjVal(const SQObject& o);

    // --- Execution loop (sqexec.cpp) ---
    // Runs until the root frame of this run returns or the machine suspends
    // (true), or an error leaves the run (false, error in the last error).
    bool Execute(SQObjectPtr& closure, SQInteger target, SQInteger nargs, SQInteger stackbase, SQObjectPtr& outres,
                 SQBool raiseerror, ExecutionType et = ET_CALL);
    bool ARITH_OP(SQUnsignedInteger op, SQObjectPtr& trg, const SQObjectPtr& o1, const SQObjectPtr& o2);
    bool BW_OP(SQUnsignedInteger op, SQObjectPtr& trg, const SQObjectPtr& o1, const SQObjectPtr& o2);
    bool NEG_OP(SQObjectPtr& trg, const SQObjectPtr& o1);
    bool CLOSURE_OP(SQObjectPtr& target, SQFunctionProto* func);
    bool GETVARGV_OP(SQObjectPtr& target, const SQObjectPtr& idx, CallInfo* ci);
    bool CLASS_OP(SQObjectPtr& target, SQInteger baseclass, SQInteger attributes);
    bool DELEGATE_OP(SQObjectPtr& trg, const SQObjectPtr& o1, const SQObjectPtr& o2);
    bool GETPARENT_OP(const SQObjectPtr& o, SQObjectPtr& target);
    bool NEWSLOTA_OP(SQInteger flags, const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val,
                     const SQObjectPtr& attrs);
    // Every call of the loop but a plain script call: a generator, a script
    // function given other than its parameters, a native function, a class
    // (the instance goes to the target, then its constructor runs) or a value
    // with a call metamethod. The target is a register of the current frame;
    // it is -1 on return when the call no longer has one.
    CallOutcome CALL_OP(SQInteger& target, const SQObjectPtr& callee, SQInteger stackbase, SQInteger nargs);
    // A compound assignment to a member through Get and Set, metamethods
    // included: self[key] op= operand. The target gets the new value, or the
    // old one for a post-increment.
    bool COMPOUND_SLOT_OP(SQInteger op, SQInteger target, const SQObjectPtr& self, const SQObjectPtr& key,
                          const SQObjectPtr& operand, bool post);

    // --- Operations on values (sqobjectops.cpp) ---
    // Member read with delegation; raw skips metamethods and default
    // delegates; root fallback tries the root table when self is this.
    bool Get(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest, bool raw, bool fetchroot);
    // Replaces an existing member only.
    bool Set(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val, bool fetchroot);
    bool NewSlot(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val, bool bstatic);
    bool DeleteSlot(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& res);
    // The in operator; never raises an error.
    bool Exist(const SQObjectPtr& self, const SQObjectPtr& key);
    bool ArithMetaMethod(SQInteger op, const SQObjectPtr& o1, const SQObjectPtr& o2, SQObjectPtr& dest);
    // Ordering comparison; false after raising an error.
    bool ObjCmp(const SQObjectPtr& o1, const SQObjectPtr& o2, SQInteger& res);
    void ToString(const SQObjectPtr& o, SQObjectPtr& res);
    void StringCat(const SQObjectPtr& str, const SQObjectPtr& obj, SQObjectPtr& dest);
    void TypeOf(const SQObjectPtr& obj1, SQObjectPtr& dest);
    bool Clone(const SQObjectPtr& self, SQObjectPtr& target);
    // False (error set) only for a structure that contains itself.
    bool DeepClone(const SQObjectPtr& self, SQObjectPtr& target);
    // False when the values differ or (with the error set) a structure contains itself.
    bool IsDeeplyEqual(const SQObject& o1, const SQObject& o2);
    bool CreateClassInstance(SQClass* theclass, SQObjectPtr& inst, SQObjectPtr& constructor);
    // One foreach step; jump is the exit offset at the end, 1 to go on, 0
    // after resuming a generator.
    bool FOREACH_OP(SQObjectPtr& o1, SQObjectPtr& o2, SQObjectPtr& o3, SQObjectPtr& o4, SQInteger arg_2,
                    SQInteger exitpos, SQInteger& jump);

    // The metamethod of a table or userdata (raw look-up in its delegate) or
    // of an instance (its class's entry); false when there is none.
    bool FindMetaMethod(const SQObjectPtr& o, SQInteger mm, SQObjectPtr& closure);
    // Pushes the arguments (the object first, as this), calls the metamethod
    // without reporting errors and pops them again; outres is written only on success.
    template <typename... Args>
    bool CallMetaMethod(const SQObjectPtr& mm, SQObjectPtr& outres, Args... args);

    // Makes room for n more values above top.
    void EnsureStackSpace(SQInteger n)
    {
        if (static_cast<SQUnsignedInteger>(_top + n) > _stack.size())
            _stack.resize(static_cast<SQUnsignedInteger>(_top + n));
    }

    // Stack access; pushes do not grow the stack.
    void Push(const SQObjectPtr& o) { _stack._vals[_top++] = o; }
    void Pop() { _stack._vals[--_top].Null(); }
    void Pop(SQInteger n)
    {
        for (SQInteger i = 0; i < n; i++)
            _stack._vals[--_top].Null();
    }
    SQObjectPtr& Top() { return _stack._vals[_top - 1]; }
    SQObjectPtr& GetUp(SQInteger n) { return _stack._vals[_top + n]; }
    SQObjectPtr& GetAt(SQInteger n) { return _stack._vals[n]; }

    // Pushes a frame record and makes it current; the storage doubles when
    // every record is in use.
    [[gnu::always_inline]] CallInfo* PushCallInfo()
    {
        if (_callsstacksize == _alloccallsstacksize)
            GrowCallInfo();
        ci = &_callsstack[_callsstacksize++];
        return ci;
    }
    // Fills the frame record of a call whose registers start at stackbase,
    // from the current base and top; its closure, code and varargs are left
    // to the caller.
    [[gnu::always_inline]] void OpenFrame(CallInfo* frame, SQInteger target, SQInteger stackbase)
    {
        frame->_generator = nullptr;
        frame->_etraps = 0;
        frame->_prevstkbase = static_cast<SQInt32>(stackbase - _stackbase);
        frame->_prevtop = static_cast<SQInt32>(_top - _stackbase);
        frame->_target = static_cast<SQInt32>(target);
        frame->_ncalls = 1;
        frame->_root = SQFalse;
    }
    // Doubles the frame storage; the current frame stays current at its new place.
    void GrowCallInfo();
    // Pops the current frame record (ci is always the last one in use): its
    // closure is dropped and the record below becomes current. Records not in
    // use hold no closure and borrow nothing.
    [[gnu::always_inline]] void PopCallInfo()
    {
        CallInfo* popped = ci;
        --_callsstacksize;
        popped->DropClosure();
        ci = _callsstacksize ? popped - 1 : nullptr;
    }

    SQObjectPtrVec _stack;
    SQObjectPtrVec _vargsstack;
    SQInteger _top;
    SQInteger _stackbase;
    SQObjectPtr _roottable;
    SQObjectPtr _lasterror;
    SQObjectPtr _errorhandler;
    SQObjectPtr temp_reg;
    CallInfo* _callsstack;
    SQInteger _callsstacksize;
    SQInteger _alloccallsstacksize;
    CallInfoVec _callstackdata;
    TrapRecordVec _etraps;
    CallInfo* ci;
    void* _foreignptr;
    SQNATIVEDEBUGHOOK _nativedebughook;
    SQUserPointer _nativedebughookuser;
    SQSharedState* _sharedstate;
    SQInteger _nnativecalls;
    SQBool _suspended;
    SQBool _suspended_root;
    SQInteger _suspended_target;
    SQInteger _suspended_traps;
    VarArgs _suspend_varargs;
};

template <typename... Args>
bool SQVM::CallMetaMethod(const SQObjectPtr& mm, SQObjectPtr& outres, Args... args)
{
    // Arguments arrive as copies: the stack may move while the call runs.
    constexpr SQInteger nargs = sizeof...(Args);
    SQObjectPtr closure(mm), res;
    EnsureStackSpace(nargs);
    (Push(args), ...);
    const bool ok = Call(closure, nargs, _top - nargs, res, SQFalse);
    Pop(nargs);
    if (ok)
        outres = res;
    return ok;
}
