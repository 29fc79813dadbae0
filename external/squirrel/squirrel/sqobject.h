#pragma once
// Script values: the reference-counted base of every object, weak references,
// delegation, the owning value holder SQObjectPtr, and value-level deep clone
// and deep equality.
//
// There is no collector: an object dies on the release that brings its count
// to 0. Counts are plain integers; one thread at a time uses a machine and
// everything it reaches.

#include "external/squirrel/include/squirrel.h"
#include "external/squirrel/squirrel/squtils.h"

#include <bit>

struct SQSharedState;

// Payload access.
#define sq_type(obj) ((obj)._type)
#define _rawval(obj) ((obj)._unVal.raw)
#define _integer(obj) ((obj)._unVal.nInteger)
#define _float(obj) ((obj)._unVal.fFloat)
#define _string(obj) ((obj)._unVal.pString)
#define _table(obj) ((obj)._unVal.pTable)
#define _array(obj) ((obj)._unVal.pArray)
#define _closure(obj) ((obj)._unVal.pClosure)
#define _generator(obj) ((obj)._unVal.pGenerator)
#define _nativeclosure(obj) ((obj)._unVal.pNativeClosure)
#define _userdata(obj) ((obj)._unVal.pUserData)
#define _userpointer(obj) ((obj)._unVal.pUserPointer)
#define _thread(obj) ((obj)._unVal.pThread)
#define _funcproto(obj) ((obj)._unVal.pFunctionProto)
#define _class(obj) ((obj)._unVal.pClass)
#define _instance(obj) ((obj)._unVal.pInstance)
#define _delegable(obj) ((obj)._unVal.pDelegable)
#define _weakref(obj) ((obj)._unVal.pWeakRef)
#define _refcounted(obj) ((obj)._unVal.pRefCounted)
#define _stringval(obj) ((obj)._unVal.pString->_val)
#define _userdataval(obj) ((obj)._unVal.pUserData->_val)
#define tofloat(num) ((sq_type(num) == OT_INTEGER) ? static_cast<SQFloat>(_integer(num)) : _float(num))
#define tointeger(num) ((sq_type(num) == OT_FLOAT) ? sq_float_to_int(_float(num)) : _integer(num))

// A weak reference reads as its referent.
#define _realval(o) (sq_type((o)) != OT_WEAKREF ? static_cast<const SQObject&>(o) : _weakref(o)->_obj)

// Raw payload of a 32-bit value: the low half, the high half zero.
constexpr uint64_t sq_raw32(uint32_t bits) { return bits; }

// Float to integer, truncating toward zero; NaN and values outside the 32-bit
// range give 0x80000000, as the x86 conversion does.
inline SQInteger sq_float_to_int(SQFloat f)
{
    if (f > -2147483648.0f - 1.0f && f < 2147483648.0f)
        return static_cast<SQInteger>(f);
    return static_cast<SQInteger>(0x80000000u);
}

// Marks on the current path of a deep clone or deep comparison.
#define SQ_MARK_DEEPCLONE 0x1
#define SQ_MARK_COMPARE_LEFT 0x2
#define SQ_MARK_COMPARE_RIGHT 0x4

// Base of every script object.
struct SQRefCounted
{
    SQRefCounted()
        : _uiRef(0)
        , _uiMarks(0)
    {
        _weakref = nullptr;
    }
    // Makes the object's weak reference read as null.
    virtual ~SQRefCounted();
    // Destroys the object and frees its memory with its exact size.
    virtual void Release() = 0;

    // The object's one weak reference, made on first request; type is the object's own word.
    SQWeakRef* GetWeakRef(SQObjectType type);

    SQUnsignedInteger _uiRef;
    // Path marks of deep clone and deep comparison (SQ_MARK_*); kept in the
    // padding beside the count.
    SQUnsignedInteger _uiMarks;
    union
    {
        SQWeakRef* _weakref;
        // While the object waits among the deferred releases (its weak
        // reference already cut): the next object waiting.
        SQRefCounted* _nextrelease;
    };
};

// Destroys an object whose count reached 0. Destruction releases what the
// object holds, so releases nest as deep as the structure is; past a fixed
// nesting the dead objects wait in a queue instead, destroyed in turn before
// the outermost release returns. A chain of containers of any length thus
// dies on a bounded native stack, and every object of it still dies, release
// hook first, within the release that brought it to 0. Strings and weak
// references, which hold nothing and can be found again while they wait
// (the string table, the referent's pointer), are destroyed at once.
void SQReleaseObject(SQRefCounted* object);
// The same for an object of any type; out of line, to keep the many inlined
// releases of the interpreter small.
void SQReleaseDead(SQObjectType type, SQRefCounted* object);

[[gnu::always_inline]] inline void __AddRef(SQObjectType type, const SQObjectValue& unval)
{
    if (ISREFCOUNTED(type))
        unval.pRefCounted->_uiRef++;
}

[[gnu::always_inline]] inline void __Release(SQObjectType type, const SQObjectValue& unval)
{
    if (ISREFCOUNTED(type) && --unval.pRefCounted->_uiRef == 0)
        SQReleaseDead(type, unval.pRefCounted);
}

// Counting of a container held by a typed pointer (a table or a class).
#define __ObjAddRef(obj) ((obj)->_uiRef++)
#define __ObjRelease(obj)                  \
    {                                      \
        if ((obj) && --(obj)->_uiRef == 0) \
        {                                  \
            SQReleaseObject(obj);          \
        }                                  \
        (obj) = nullptr;                   \
    }

// Refers to an object without keeping it alive; reads as null once the
// referent died. The weakref value counts this object, not the referent.
struct SQWeakRef : SQRefCounted
{
    void Release() override;
    SQObject _obj;
};

// Owning value holder: holds one reference while its type word is reference-counted.
struct SQObjectPtr : public SQObject
{
    constexpr SQObjectPtr()
        : SQObject{OT_NULL, {}}
    {
        _unVal.raw = 0;
    }
    SQObjectPtr(const SQObjectPtr& o)
        : SQObject(o)
    {
        __AddRef(_type, _unVal);
    }
    SQObjectPtr(const SQObject& o)
        : SQObject(o)
    {
        __AddRef(_type, _unVal);
    }
    constexpr SQObjectPtr(SQInteger nInteger)
        : SQObject{OT_INTEGER, {}}
    {
        _unVal.raw = sq_raw32(static_cast<uint32_t>(nInteger));
    }
    constexpr SQObjectPtr(SQFloat fFloat)
        : SQObject{OT_FLOAT, {}}
    {
        _unVal.raw = sq_raw32(std::bit_cast<uint32_t>(fFloat));
    }
    constexpr explicit SQObjectPtr(bool bBool)
        : SQObject{OT_BOOL, {}}
    {
        _unVal.raw = bBool ? 1 : 0;
    }
    SQObjectPtr(SQUserPointer pUserPointer)
        : SQObject{OT_USERPOINTER, {}}
    {
        _unVal.pUserPointer = pUserPointer;
    }
    // Holders of an object: made from it, or given it in place of their value
    // with one count change and no temporary holder.
#define SQ_OBJECT_HOLDER(T, type)                                         \
    SQObjectPtr(T* p) { Init(type, reinterpret_cast<SQRefCounted*>(p)); } \
    [[gnu::always_inline]] SQObjectPtr& operator=(T* p)                   \
    {                                                                     \
        return AssignObject(type, reinterpret_cast<SQRefCounted*>(p));    \
    }
    SQ_OBJECT_HOLDER(SQTable, OT_TABLE)
    SQ_OBJECT_HOLDER(SQArray, OT_ARRAY)
    SQ_OBJECT_HOLDER(SQString, OT_STRING)
    SQ_OBJECT_HOLDER(SQUserData, OT_USERDATA)
    SQ_OBJECT_HOLDER(SQClosure, OT_CLOSURE)
    SQ_OBJECT_HOLDER(SQNativeClosure, OT_NATIVECLOSURE)
    SQ_OBJECT_HOLDER(SQGenerator, OT_GENERATOR)
    SQ_OBJECT_HOLDER(SQVM, OT_THREAD)
    SQ_OBJECT_HOLDER(SQFunctionProto, OT_FUNCPROTO)
    SQ_OBJECT_HOLDER(SQClass, OT_CLASS)
    SQ_OBJECT_HOLDER(SQInstance, OT_INSTANCE)
    SQ_OBJECT_HOLDER(SQWeakRef, OT_WEAKREF)
#undef SQ_OBJECT_HOLDER
    [[gnu::always_inline]] ~SQObjectPtr() { __Release(_type, _unVal); }

    [[gnu::always_inline]] SQObjectPtr& operator=(const SQObjectPtr& obj) { return Assign(obj); }
    [[gnu::always_inline]] SQObjectPtr& operator=(const SQObject& obj) { return Assign(obj); }
    // Numbers are stored in place, without a temporary holder.
    [[gnu::always_inline]] SQObjectPtr& operator=(SQInteger n)
    {
        return AssignPlain(OT_INTEGER, sq_raw32(static_cast<uint32_t>(n)));
    }
    [[gnu::always_inline]] SQObjectPtr& operator=(SQFloat f)
    {
        return AssignPlain(OT_FLOAT, sq_raw32(std::bit_cast<uint32_t>(f)));
    }
    // A boolean value in place.
    [[gnu::always_inline]] void SetBool(bool b) { AssignPlain(OT_BOOL, b ? 1 : 0); }
    [[gnu::always_inline]] void Null() { AssignPlain(OT_NULL, 0); }

private:
    // The object types above are only forward-declared here; every one of them
    // has SQRefCounted as its first and only base, so the cast is an identity.
    void Init(SQObjectType type, SQRefCounted* p)
    {
        _type = type;
        _unVal.raw = 0;
        _unVal.pRefCounted = p;
        __AddRef(_type, _unVal);
    }
    // Count the new value first, so assigning a holder to itself keeps the object.
    [[gnu::always_inline]] SQObjectPtr& Assign(const SQObject& obj)
    {
        SQObjectType tOldType = _type;
        SQObjectValue unOldVal = _unVal;
        _unVal = obj._unVal;
        _type = obj._type;
        __AddRef(_type, _unVal);
        __Release(tOldType, unOldVal);
        return *this;
    }
    [[gnu::always_inline]] SQObjectPtr& AssignObject(SQObjectType type, SQRefCounted* p)
    {
        SQObjectType tOldType = _type;
        SQObjectValue unOldVal = _unVal;
        _type = type;
        _unVal.raw = 0;
        _unVal.pRefCounted = p;
        p->_uiRef++;
        __Release(tOldType, unOldVal);
        return *this;
    }
    // A value that holds no reference; the old value's payload is read only
    // when it has a count to release.
    [[gnu::always_inline]] SQObjectPtr& AssignPlain(SQObjectType type, uint64_t raw)
    {
        if (ISREFCOUNTED(_type)) [[unlikely]]
        {
            const SQObjectType oldType = _type;
            SQRefCounted* old = _unVal.pRefCounted;
            _type = type;
            _unVal.raw = raw;
            if (--old->_uiRef == 0)
                SQReleaseDead(oldType, old);
            return *this;
        }
        _type = type;
        _unVal.raw = raw;
        return *this;
    }
};

typedef sqvector<SQObjectPtr> SQObjectPtrVec;
typedef sqvector<SQInteger> SQIntVec;

// Objects with a delegate table for look-ups that miss.
struct SQDelegable : public SQRefCounted
{
    SQDelegable()
        : _delegate(nullptr)
    {
    }
    // Sets a counted delegate (or none); false when the delegate chain would reach this object.
    bool SetDelegate(SQTable* m);
    SQTable* _delegate;
};

// The shared constant values.
extern const SQObjectPtr _null_;
extern const SQObjectPtr _true_;
extern const SQObjectPtr _false_;
extern const SQObjectPtr _one_;
extern const SQObjectPtr _minusone_;

// Printed name of a type word's index, or null above 16.
const SQChar* IdType2Name(SQObjectType type);
const SQChar* GetTypeName(const SQObject& obj);
// Iteration position: an integer's payload, 0 for anything else.
SQInteger TranslateIndex(const SQObject& idx);

// Deep clone of a value: tables, arrays and instances are copied with each
// member deep-cloned; every other value is shared. A structure that contains
// itself raises an error on the machine and gives false.
bool SQDeepClone(SQVM* v, const SQObject& self, SQObjectPtr& dest);
// Deep equality (no metamethods): arrays element by element, instances of one
// class field by field, tables by entry count and every key of left; other
// values by type and payload, or numerically across integer and float. A
// structure that contains itself raises an error and gives false.
bool SQDeepEqual(SQVM* v, const SQObject& left, const SQObject& right, bool& equal);

// Texts of the errors raised for structures that contain themselves.
#define SQ_DEEPCLONE_CYCLE_ERROR "cannot deep clone a structure that contains itself"
#define SQ_DEEPEQUAL_CYCLE_ERROR "cannot deep compare a structure that contains itself"

// Sets a path mark on an object for the life of the guard; Entered() is false
// when the mark was already set (the path came back to the object).
class SQPathMark
{
public:
    SQPathMark(SQRefCounted* object, SQUnsignedInteger mark)
        : _object(object)
        , _mark(mark)
        , _entered(!(object->_uiMarks & mark))
    {
        _object->_uiMarks |= mark;
    }
    ~SQPathMark()
    {
        if (_entered)
            _object->_uiMarks &= ~_mark;
    }
    SQPathMark(const SQPathMark&) = delete;
    SQPathMark& operator=(const SQPathMark&) = delete;
    bool Entered() const { return _entered; }

private:
    SQRefCounted* _object;
    SQUnsignedInteger _mark;
    bool _entered;
};
