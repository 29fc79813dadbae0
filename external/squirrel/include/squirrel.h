#pragma once
// Public types of the script virtual machine: the scalar types, the type words
// that every value carries, the value record and the callback types through
// which native code meets the machine.
//
// Script integers and floats are 32-bit on every platform; a value's payload
// is wide enough for a pointer.

#include <cstdint>

typedef int SQInteger;
typedef unsigned int SQUnsignedInteger;
typedef unsigned int SQHash;
typedef int SQInt32;
typedef unsigned int SQUnsignedInteger32;
typedef float SQFloat;
typedef unsigned int SQBool;
typedef SQInteger SQRESULT;
typedef char SQChar;
typedef void* SQUserPointer;

static_assert(sizeof(SQInteger) == 4 && sizeof(SQFloat) == 4, "script numbers are 32-bit");

#define SQTrue (1)
#define SQFalse (0)
#define SQ_OK (0)
#define SQ_ERROR (-1)
// Returned by a native function that suspends the machine.
#define SQ_SUSPEND_FLAG (-666)

struct SQVM;
struct SQTable;
struct SQArray;
struct SQString;
struct SQClosure;
struct SQGenerator;
struct SQNativeClosure;
struct SQUserData;
struct SQFunctionProto;
struct SQRefCounted;
struct SQClass;
struct SQInstance;
struct SQDelegable;
struct SQWeakRef;

typedef SQVM* HSQUIRRELVM;

// Flag bits of a type word (bits 16-20).
#define SQOBJECT_CANBEFALSE 0x00010000
#define SQOBJECT_DELEGABLE 0x00020000
#define SQOBJECT_NUMERIC 0x00040000
#define SQOBJECT_REF_COUNTED 0x00080000
#define SQOBJECT_DEEPCLONABLE 0x00100000

// Type indexes (bits 0-15 of a type word).
#define _RT_MASK 0x0000FFFF
#define _RAW_TYPE(type) ((type)&_RT_MASK)
#define _RT_NULL 0
#define _RT_INTEGER 1
#define _RT_FLOAT 2
#define _RT_BOOL 3
#define _RT_STRING 4
#define _RT_TABLE 5
#define _RT_ARRAY 6
#define _RT_USERDATA 7
#define _RT_CLOSURE 8
#define _RT_NATIVECLOSURE 9
#define _RT_GENERATOR 10
#define _RT_USERPOINTER 11
#define _RT_THREAD 12
#define _RT_FUNCPROTO 13
#define _RT_CLASS 14
#define _RT_INSTANCE 15
#define _RT_WEAKREF 16
#define _RT_COUNT 17

// The whole type word of each kind; a kind test compares the whole word.
enum tagSQObjectType : SQUnsignedInteger
{
    OT_NULL = (_RT_NULL | SQOBJECT_CANBEFALSE),
    OT_INTEGER = (_RT_INTEGER | SQOBJECT_NUMERIC | SQOBJECT_CANBEFALSE),
    OT_FLOAT = (_RT_FLOAT | SQOBJECT_NUMERIC | SQOBJECT_CANBEFALSE),
    OT_BOOL = (_RT_BOOL | SQOBJECT_CANBEFALSE),
    OT_STRING = (_RT_STRING | SQOBJECT_REF_COUNTED),
    OT_TABLE = (_RT_TABLE | SQOBJECT_REF_COUNTED | SQOBJECT_DELEGABLE | SQOBJECT_DEEPCLONABLE),
    OT_ARRAY = (_RT_ARRAY | SQOBJECT_REF_COUNTED | SQOBJECT_DEEPCLONABLE),
    OT_USERDATA = (_RT_USERDATA | SQOBJECT_REF_COUNTED | SQOBJECT_DELEGABLE),
    OT_CLOSURE = (_RT_CLOSURE | SQOBJECT_REF_COUNTED),
    OT_NATIVECLOSURE = (_RT_NATIVECLOSURE | SQOBJECT_REF_COUNTED),
    OT_GENERATOR = (_RT_GENERATOR | SQOBJECT_REF_COUNTED),
    OT_USERPOINTER = _RT_USERPOINTER,
    OT_THREAD = (_RT_THREAD | SQOBJECT_REF_COUNTED),
    OT_FUNCPROTO = (_RT_FUNCPROTO | SQOBJECT_REF_COUNTED),
    OT_CLASS = (_RT_CLASS | SQOBJECT_REF_COUNTED),
    OT_INSTANCE = (_RT_INSTANCE | SQOBJECT_REF_COUNTED | SQOBJECT_DELEGABLE | SQOBJECT_DEEPCLONABLE),
    OT_WEAKREF = (_RT_WEAKREF | SQOBJECT_REF_COUNTED)
};
typedef tagSQObjectType SQObjectType;

#define ISREFCOUNTED(t) ((t)&SQOBJECT_REF_COUNTED)

// The payload. A 32-bit payload (integer, float, bool) sits in the low half of
// `raw` with the high half zero, so that two values are the same exactly when
// their type words and raw payloads are equal.
union tagSQObjectValue
{
    SQTable* pTable;
    SQArray* pArray;
    SQClosure* pClosure;
    SQGenerator* pGenerator;
    SQNativeClosure* pNativeClosure;
    SQString* pString;
    SQUserData* pUserData;
    SQInteger nInteger;
    SQFloat fFloat;
    SQUserPointer pUserPointer;
    SQFunctionProto* pFunctionProto;
    SQRefCounted* pRefCounted;
    SQDelegable* pDelegable;
    SQVM* pThread;
    SQClass* pClass;
    SQInstance* pInstance;
    SQWeakRef* pWeakRef;
    uint64_t raw;
};
typedef tagSQObjectValue SQObjectValue;

// A value: type word and payload. The plain record does not own its object.
struct tagSQObject
{
    SQObjectType _type;
    SQObjectValue _unVal;
};
typedef tagSQObject SQObject;

// Call-frame information for diagnostics.
struct SQStackInfos
{
    const SQChar* funcname;
    const SQChar* source;
    SQInteger line;
};

// Callback types.
typedef SQInteger (*SQNativeFunction)(HSQUIRRELVM);
typedef SQInteger (*SQReleaseHook)(SQUserPointer, SQInteger size);
typedef void (*SQCompilerErrorFunction)(HSQUIRRELVM, const SQChar* error, const SQChar* source, SQInteger line,
                                        SQInteger column);
typedef void (*SQPrintFunction)(HSQUIRRELVM, const SQChar* format, ...);
// Called at every line mark of code compiled with debug information (each
// statement on a new line, each loop pass and each function entry): a
// failed result (after sq_throwerror) raises that error in the script.
typedef SQRESULT (*SQNATIVEDEBUGHOOK)(HSQUIRRELVM v, SQInteger line, SQUserPointer user);
typedef SQInteger (*SQStreamFunction)(SQUserPointer, SQUserPointer, SQInteger);
typedef SQInteger (*SQLexReadFunction)(SQUserPointer);

// A registration record; a table of them ends with a record whose name is null.
struct tagSQRegFunction
{
    const SQChar* name;
    SQNativeFunction f;
    SQInteger nparamscheck;
    const SQChar* typemask;
};
typedef tagSQRegFunction SQRegFunction;

// ---------------------------------------------------------------------------
// The embedding interface. Stack indices: 1 is `this` of the current native
// call, -1 the top; 0 is never passed. Functions that can fail return 0 or -1
// with the message in the machine's last error; none calls the error handler.

// Machine lifetime and settings.
HSQUIRRELVM sq_open(SQInteger initialstacksize);
HSQUIRRELVM sq_newthread(HSQUIRRELVM friendvm, SQInteger initialstacksize);
void sq_close(HSQUIRRELVM v);
// 2 suspended, 1 running a call, 0 idle.
SQInteger sq_getvmstate(HSQUIRRELVM v);
void sq_seterrorhandler(HSQUIRRELVM v);
void sq_setdebughook(HSQUIRRELVM v);
// The native hook with its value (a null hook removes it).
void sq_setnativedebughook(HSQUIRRELVM v, SQNATIVEDEBUGHOOK hook, SQUserPointer user);
void sq_setcompilererrorhandler(HSQUIRRELVM v, SQCompilerErrorFunction f);
void sq_enabledebuginfo(HSQUIRRELVM v, SQBool enable);
SQBool sq_isdebuginfoenabled(HSQUIRRELVM v);
void sq_notifyallexceptions(HSQUIRRELVM v, SQBool enable);
void sq_setprintfunc(HSQUIRRELVM v, SQPrintFunction printfunc);
SQPrintFunction sq_getprintfunc(HSQUIRRELVM v);
void sq_setforeignptr(HSQUIRRELVM v, SQUserPointer p);
SQUserPointer sq_getforeignptr(HSQUIRRELVM v);
SQChar* sq_getscratchpad(HSQUIRRELVM v, SQInteger minsize);
// No collector: always -1.
SQInteger sq_collectgarbage(HSQUIRRELVM v);
SQRESULT sq_resurrectunreachable(HSQUIRRELVM v);

// Stack.
SQInteger sq_gettop(HSQUIRRELVM v);
void sq_settop(HSQUIRRELVM v, SQInteger newtop);
void sq_pop(HSQUIRRELVM v, SQInteger nelemstopop);
void sq_poptop(HSQUIRRELVM v);
void sq_remove(HSQUIRRELVM v, SQInteger idx);
void sq_push(HSQUIRRELVM v, SQInteger idx);
void sq_move(HSQUIRRELVM dest, HSQUIRRELVM src, SQInteger idx);
void sq_reservestack(HSQUIRRELVM v, SQInteger nsize);
void sq_pushnull(HSQUIRRELVM v);
void sq_pushstring(HSQUIRRELVM v, const SQChar* s, SQInteger len);
void sq_pushinteger(HSQUIRRELVM v, SQInteger n);
void sq_pushbool(HSQUIRRELVM v, SQBool b);
void sq_pushfloat(HSQUIRRELVM v, SQFloat f);
void sq_pushuserpointer(HSQUIRRELVM v, SQUserPointer p);
void sq_pushobject(HSQUIRRELVM v, SQObject obj);
SQRESULT sq_getstackobj(HSQUIRRELVM v, SQInteger idx, SQObject* po);
void sq_resetobject(SQObject* po);
void sq_addref(HSQUIRRELVM v, SQObject* po);
void sq_release(HSQUIRRELVM v, SQObject* po);
const SQChar* sq_objtostring(const SQObject* o);
SQInteger sq_objtointeger(const SQObject* o);
SQFloat sq_objtofloat(const SQObject* o);
SQBool sq_objtobool(const SQObject* o);
void sq_pushroottable(HSQUIRRELVM v);
void sq_pushregistrytable(HSQUIRRELVM v);
void sq_pushconsttable(HSQUIRRELVM v);
SQRESULT sq_setroottable(HSQUIRRELVM v);
SQRESULT sq_setconsttable(HSQUIRRELVM v);

// Errors.
SQRESULT sq_throwerror(HSQUIRRELVM v, const SQChar* err);
void sq_getlasterror(HSQUIRRELVM v);
void sq_reseterror(HSQUIRRELVM v);
SQRESULT sq_aux_throwobject(HSQUIRRELVM v, const SQObject& e);
SQRESULT sq_aux_invalidtype(HSQUIRRELVM v, SQObjectType type);

// Calls, suspension and wake-up.
SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror);
SQRESULT sq_resume(HSQUIRRELVM v, SQBool retval, SQBool raiseerror);
SQRESULT sq_suspendvm(HSQUIRRELVM v);
SQRESULT sq_wakeupvm(HSQUIRRELVM v, SQBool wakeupret, SQBool retval, SQBool raiseerror);

// Compiling and compiled-closure streams (tag bytes FA FA).
SQRESULT sq_compile(HSQUIRRELVM v, SQLexReadFunction read, SQUserPointer p, const SQChar* sourcename,
                    SQBool raiseerror);
SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar* s, SQInteger size, const SQChar* sourcename, SQBool raiseerror);
// The source of sq_compilebuffer: text, read position and size.
struct SQBufState
{
    const SQChar* buf;
    SQInteger ptr;
    SQInteger size;
};
SQInteger buf_lexfeed(SQUserPointer file);
SQRESULT sq_writeclosure(HSQUIRRELVM v, SQStreamFunction writef, SQUserPointer up);
SQRESULT sq_readclosure(HSQUIRRELVM v, SQStreamFunction readf, SQUserPointer up);

// Memory, with the exact block size on reallocation and free.
void* sq_malloc(SQUnsignedInteger size);
void* sq_realloc(void* p, SQUnsignedInteger oldsize, SQUnsignedInteger newsize);
void sq_free(void* p, SQUnsignedInteger size);

// Typed reads and conversions.
SQObjectType sq_gettype(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger* i);
SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat* f);
SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool* b);
SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar** c);
SQRESULT sq_getthread(HSQUIRRELVM v, SQInteger idx, HSQUIRRELVM* thread);
SQRESULT sq_getuserpointer(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p);
void sq_tobool(HSQUIRRELVM v, SQInteger idx, SQBool* b);
void sq_tostring(HSQUIRRELVM v, SQInteger idx);
SQInteger sq_getsize(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_clone(HSQUIRRELVM v, SQInteger idx);
SQInteger sq_cmp(HSQUIRRELVM v);
SQBool sq_isequal(HSQUIRRELVM v, const SQObject* o1, const SQObject* o2);

// Containers and slots.
void sq_newtable(HSQUIRRELVM v);
void sq_newarray(HSQUIRRELVM v, SQInteger size);
SQRESULT sq_newslot(HSQUIRRELVM v, SQInteger idx, SQBool bstatic);
SQRESULT sq_deleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval);
SQRESULT sq_set(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_rawset(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_rawget(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_rawdeleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval);
// 1 when the key at -1 exists in the object (a truth value).
SQBool sq_exist(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_next(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_clear(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_arrayappend(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_arraypop(HSQUIRRELVM v, SQInteger idx, SQBool pushval);
SQRESULT sq_arrayresize(HSQUIRRELVM v, SQInteger idx, SQInteger newsize);
SQRESULT sq_arrayreverse(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_arrayremove(HSQUIRRELVM v, SQInteger idx, SQInteger itemidx);
SQRESULT sq_arrayinsert(HSQUIRRELVM v, SQInteger idx, SQInteger destpos);
SQRESULT sq_setdelegate(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getdelegate(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getdefaultdelegate(HSQUIRRELVM v, SQObjectType t);

// Classes, instances and user data.
SQRESULT sq_newclass(HSQUIRRELVM v, SQBool hasbase);
SQBool sq_instanceof(HSQUIRRELVM v);
SQRESULT sq_createinstance(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getclass(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getbase(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getattributes(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_setattributes(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_settypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag);
SQRESULT sq_gettypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer* typetag);
SQRESULT sq_getobjtypetag(const SQObject* o, SQUserPointer* typetag);
SQRESULT sq_setinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer p);
SQRESULT sq_getinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer typetag);
void sq_setreleasehook(HSQUIRRELVM v, SQInteger idx, SQReleaseHook hook);
SQUserPointer sq_newuserdata(HSQUIRRELVM v, SQUnsignedInteger size);
SQRESULT sq_getuserdata(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer* typetag);

// Native closures, closures, frames and weak references.
void sq_newclosure(HSQUIRRELVM v, SQNativeFunction func, SQUnsignedInteger nfreevars);
SQRESULT sq_setparamscheck(HSQUIRRELVM v, SQInteger nparamscheck, const SQChar* typemask);
SQRESULT sq_setnativeclosurename(HSQUIRRELVM v, SQInteger idx, const SQChar* name);
SQRESULT sq_getclosureinfo(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger* nparams, SQUnsignedInteger* nfreevars);
SQRESULT sq_bindenv(HSQUIRRELVM v, SQInteger idx);
const SQChar* sq_getfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval);
SQRESULT sq_setfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval);
const SQChar* sq_getlocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger idx);
// Frame information: level 0 is the current frame; -1 when the level does not exist.
SQInteger sq_stackinfos(HSQUIRRELVM v, SQInteger level, SQStackInfos* si);
void sq_weakref(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getweakrefval(HSQUIRRELVM v, SQInteger idx);

// Puts the base library's functions and constants into the root table.
SQRESULT sq_base_register(HSQUIRRELVM v);
