/*
 * Ends the life of script objects and walks whole values. A count that drops to 0 comes in through
 * SQReleaseDead; SQReleaseObject destroys the object on the spot or queues it for the outermost
 * release on the same thread, and either way its weak reference reads null afterwards. Delegate
 * links are checked for loops before any count changes. Deep equality calls itself on members and
 * marks the containers on its current path, so a structure that contains itself ends in an error.
 */
#include "external/squirrel/squirrel/sqobject.h"

#include "external/squirrel/squirrel/sqarray.h"
#include "external/squirrel/squirrel/sqclass.h"
#include "external/squirrel/squirrel/sqtable.h"
#include "external/squirrel/squirrel/sqvm.h"

constinit const SQObjectPtr _null_;
constinit const SQObjectPtr _true_(true);
constinit const SQObjectPtr _false_(false);
constinit const SQObjectPtr _one_(SQInteger(1));
constinit const SQObjectPtr _minusone_(SQInteger(-1));

const SQChar* IdType2Name(SQObjectType type)
{
    switch (_RAW_TYPE(type))
    {
        case _RT_NULL: return "null";
        case _RT_INTEGER: return "integer";
        case _RT_FLOAT: return "float";
        case _RT_BOOL: return "bool";
        case _RT_STRING: return "string";
        case _RT_TABLE: return "table";
        case _RT_ARRAY: return "array";
        case _RT_GENERATOR: return "generator";
        case _RT_CLOSURE:
        case _RT_NATIVECLOSURE:
        case _RT_FUNCPROTO: return "function";
        case _RT_USERDATA:
        case _RT_USERPOINTER: return "userdata";
        case _RT_THREAD: return "thread";
        case _RT_CLASS: return "class";
        case _RT_INSTANCE: return "instance";
        case _RT_WEAKREF: return "weakref";
        default: return nullptr;
    }
}

const SQChar* GetTypeName(const SQObject& obj) { return IdType2Name(sq_type(obj)); }

SQInteger TranslateIndex(const SQObject& idx) { return sq_type(idx) == OT_INTEGER ? _integer(idx) : 0; }

namespace
{
// Releases nested deeper than this wait in the queue. Shallow structures, by
// far the most, are destroyed exactly in the order of the cascade.
constexpr unsigned MAX_NESTED_RELEASES = 128;

// Per thread: a machine is used by one thread at a time, not always the same.
thread_local unsigned tNestedReleases = 0;
// Head and tail of the queue, both null while it is empty. New entries join at the tail, so
// objects die in the order they began to wait.
thread_local SQRefCounted* tFirstWaiting = nullptr;
thread_local SQRefCounted* tLastWaiting = nullptr;

void Defer(SQRefCounted* object)
{
    // Dead from here on: its weak reference reads null, and the field links
    // the queue.
    if (object->_weakref)
    {
        object->_weakref->_obj._type = OT_NULL;
        object->_weakref->_obj._unVal.raw = 0;
    }
    // Shares its storage with _weakref, so this write has to come after the weak reference is cut;
    // any earlier, the pointer would be lost.
    object->_nextrelease = nullptr;
    if (tLastWaiting)
        tLastWaiting->_nextrelease = object;
    else
        tFirstWaiting = object;
    tLastWaiting = object;
}
} // namespace

// In a chain of 300 nested containers, releases 1 to 128 nest and the 129th object is queued. Once
// the stack has unwound to the outermost call, the loop destroys that object with the counter at
// 1, so 127 more can nest under it before object 257 is queued for the next round.
void SQReleaseObject(SQRefCounted* object)
{
    if (tNestedReleases >= MAX_NESTED_RELEASES)
    {
        Defer(object);
        return;
    }
    tNestedReleases++;
    object->Release();
    // The outermost release destroys what waits, and what that leaves waiting.
    if (tNestedReleases == 1)
        while (SQRefCounted* next = tFirstWaiting)
        {
            tFirstWaiting = next->_nextrelease;
            if (!tFirstWaiting)
                tLastWaiting = nullptr;
            // The field still holds the queue link. Left there, the destructor would take the next
            // waiting object for a weak reference and write into it.
            next->_weakref = nullptr;
            next->Release();
        }
    tNestedReleases--;
}

void SQReleaseDead(SQObjectType type, SQRefCounted* object)
{
    if (type == OT_STRING || type == OT_WEAKREF)
        object->Release();
    else
        SQReleaseObject(object);
}

SQRefCounted::~SQRefCounted()
{
    if (_weakref)
    {
        _weakref->_obj._type = OT_NULL;
        _weakref->_obj._unVal.raw = 0;
    }
}

// A new weak reference starts with count 0, so the caller has to put it in a holder. Its _obj is a
// plain SQObject, so it adds nothing to the referent's count.
SQWeakRef* SQRefCounted::GetWeakRef(SQObjectType type)
{
    if (!_weakref)
    {
        sq_new(_weakref, SQWeakRef);
        _weakref->_obj._type = type;
        _weakref->_obj._unVal.raw = 0;
        _weakref->_obj._unVal.pRefCounted = this;
    }
    return _weakref;
}

// A referent that is still alive must forget this weak reference, or its next GetWeakRef would
// return freed memory. One that died first has already set _obj to null, which leaves nothing to
// clear.
void SQWeakRef::Release()
{
    if (ISREFCOUNTED(_obj._type))
        _obj._unVal.pRefCounted->_weakref = nullptr;
    SQWeakRef* self = this;
    sq_delete(self, SQWeakRef);
}

bool SQDelegable::SetDelegate(SQTable* mt)
{
    // Follows the chain upward from mt. With A already delegating to B, B.SetDelegate(A) visits A,
    // then B, finds itself and refuses; such a loop would keep a search along the delegates from
    // ending.
    for (SQTable* temp = mt; temp; temp = temp->_delegate)
        if (temp == this)
            return false;
    // Counted before the old delegate is released, so setting the same table again cannot destroy
    // it.
    if (mt)
        __ObjAddRef(mt);
    SQTable* old = _delegate;
    _delegate = mt;
    if (old)
    {
        __ObjRelease(old);
    }
    return true;
}

namespace
{
// Stores a container's deep clone; false when it could not be made.
template <typename T>
bool StoreClone(T* copy, SQObjectPtr& dest)
{
    if (!copy)
        return false;
    dest = copy;
    return true;
}
} // namespace

bool SQDeepClone(SQVM* v, const SQObject& self, SQObjectPtr& dest)
{
    switch (sq_type(self))
    {
        case OT_TABLE: return StoreClone(_table(self)->DeepClone(v), dest);
        case OT_ARRAY: return StoreClone(_array(self)->DeepClone(v), dest);
        case OT_INSTANCE: return StoreClone(_instance(self)->DeepClone(v), dest);
        default: dest = self; return true;
    }
}

namespace
{
// Marks both sides as on the path; false after raising the error when either side comes back.
struct SQComparePath
{
    // The sides use separate bits, so comparing an object with itself sets both and is no cycle.
    SQComparePath(SQVM* v, const SQObject& left, const SQObject& right)
        : _left(_refcounted(left), SQ_MARK_COMPARE_LEFT)
        , _right(_refcounted(right), SQ_MARK_COMPARE_RIGHT)
    {
        _ok = _left.Entered() && _right.Entered();
        if (!_ok)
            v->Raise_Error(SQ_DEEPEQUAL_CYCLE_ERROR);
    }
    SQPathMark _left;
    SQPathMark _right;
    bool _ok;
};

// Compares count values pairwise; false after an error.
bool DeepEqualValues(SQVM* v, const SQObjectPtr* a, const SQObjectPtr* b, SQUnsignedInteger count, bool& equal)
{
    equal = true;
    for (SQUnsignedInteger i = 0; i < count && equal; i++)
        if (!SQDeepEqual(v, a[i], b[i], equal))
            return false;
    return true;
}
} // namespace

bool SQDeepEqual(SQVM* v, const SQObject& left, const SQObject& right, bool& equal)
{
    // The return value says only whether the comparison could finish. The verdict goes into equal,
    // which starts false so that a mismatch in type or size can return at once.
    equal = false;
    switch (sq_type(left))
    {
        case OT_ARRAY:
        {
            if (sq_type(right) != OT_ARRAY || _array(left)->Size() != _array(right)->Size())
                return true;
            SQComparePath path(v, left, right);
            if (!path._ok)
                return false;
            return DeepEqualValues(v, _array(left)->_values._vals, _array(right)->_values._vals,
                                   _array(left)->_values.size(), equal);
        }
        case OT_INSTANCE:
        {
            SQInstance* a = _instance(left);
            // The class supplies the number of values, so an instance without one equals nothing,
            // not even itself.
            if (sq_type(right) != OT_INSTANCE || !a->_class || a->_class != _instance(right)->_class)
                return true;
            SQComparePath path(v, left, right);
            if (!path._ok)
                return false;
            return DeepEqualValues(v, a->_values, _instance(right)->_values, a->_class->_defaultvalues.size(), equal);
        }
        case OT_TABLE:
        {
            if (sq_type(right) != OT_TABLE || _table(left)->CountUsed() != _table(right)->CountUsed())
                return true;
            SQComparePath path(v, left, right);
            if (!path._ok)
                return false;
            SQObjectPtr refpos, key, val, other;
            SQInteger ridx;
            while ((ridx = _table(left)->Next(false, refpos, key, val)) != -1)
            {
                if (!_table(right)->Get(key, other))
                    return true;
                if (!SQDeepEqual(v, val, other, equal))
                    return false;
                if (!equal)
                    return true;
                refpos = ridx;
            }
            equal = true;
            return true;
        }
        default:
            // Strings match by address, since the string table keeps one object for each text.
            // Integer 3 and float 3.0 differ in type but compare equal as floats.
            if (sq_type(left) == sq_type(right))
                equal = _rawval(left) == _rawval(right);
            else if ((sq_type(left) & SQOBJECT_NUMERIC) && (sq_type(right) & SQOBJECT_NUMERIC))
                equal = tofloat(left) == tofloat(right);
            return true;
    }
}
