#pragma once
// One script machine (a "thread" value): its value stack, call frames, vararg
// stack, exception traps, root table and last error. This header holds the
// record and the members that the value containers call; the interpreter's
// sources define the out-of-line members and add the calls, the execution
// loop and the object operations.

#include "external/squirrel/squirrel/sqobject.h"
#include "external/squirrel/squirrel/sqopcodes.h"

// An active exception trap.
struct TrapRecord
{
    TrapRecord() : _stackbase(0), _stacksize(0), _ip(nullptr), _extarget(0) {}
    TrapRecord(SQInteger stackbase, SQInteger stacksize, SQInstruction* ip, SQInteger extarget)
        : _stackbase(stackbase), _stacksize(stacksize), _ip(ip), _extarget(extarget)
    {
    }

    SQInteger _stackbase;
    SQInteger _stacksize;
    SQInstruction* _ip;
    SQInteger _extarget;
};

typedef sqvector<TrapRecord> TrapRecordVec;

struct SQVM : public SQRefCounted
{
    // The varargs of one frame: their count and where they start in the vararg stack.
    struct VarArgs
    {
        VarArgs() : size(0), base(0) {}
        unsigned short size;
        unsigned short base;
    };

    struct CallInfo
    {
        CallInfo()
            : _ip(nullptr), _literals(nullptr), _etraps(0), _prevstkbase(0), _prevtop(0), _target(-1), _ncalls(0),
              _root(SQFalse)
        {
            _generator = nullptr;
        }
        SQInstruction* _ip;
        SQObjectPtr* _literals;
        SQObjectPtr _closure;
        SQGenerator* _generator;
        SQInt32 _etraps;
        SQInt32 _prevstkbase;
        SQInt32 _prevtop;
        SQInt32 _target;
        SQInt32 _ncalls;
        SQBool _root;
        VarArgs _vargs;
    };

    typedef sqvector<CallInfo> CallInfoVec;

    explicit SQVM(SQSharedState* ss);
    ~SQVM();
    void Finalize();
    void Release() override;

    // Sets the last error to the formatted text.
    void Raise_Error(const SQChar* s, ...) __attribute__((format(printf, 2, 3)));
    // Sets the last error to the value.
    void Raise_Error(const SQObjectPtr& desc);
    // Ordering comparison; false after raising an error.
    bool ObjCmp(const SQObjectPtr& o1, const SQObjectPtr& o2, SQInteger& res);

    // Stack access; pushes do not grow the stack.
    void Push(const SQObjectPtr& o) { _stack._vals[_top++] = o; }
    void Pop()
    {
        _stack._vals[--_top].Null();
    }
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
    CallInfo* PushCallInfo()
    {
        if (_callsstacksize == _alloccallsstacksize)
        {
            _alloccallsstacksize = _alloccallsstacksize ? _alloccallsstacksize * 2 : 4;
            _callstackdata.resize(_alloccallsstacksize);
            _callsstack = _callstackdata._vals;
        }
        ci = &_callsstack[_callsstacksize++];
        return ci;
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
    SQSharedState* _sharedstate;
    SQInteger _nnativecalls;
    SQBool _suspended;
    SQBool _suspended_root;
    SQInteger _suspended_target;
    SQInteger _suspended_traps;
    VarArgs _suspend_varargs;
};
