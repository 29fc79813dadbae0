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
#define _RAW_TYPE(type) ((type) & _RT_MASK)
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

#define ISREFCOUNTED(t) ((t) & SQOBJECT_REF_COUNTED)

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
