#include "external/squirrel/squirrel/sqarray.h"

#include "external/squirrel/squirrel/sqvm.h"

SQArray::SQArray(SQSharedState* ss, SQInteger nsize)
    : _sharedstate(ss)
{
    _values.resize(static_cast<SQUnsignedInteger>(nsize));
}

SQArray* SQArray::Create(SQSharedState* ss, SQInteger nInitialSize) { return sq_construct<SQArray>(ss, nInitialSize); }

void SQArray::Release() { sq_destruct(this); }

void SQArray::Extend(const SQArray* a)
{
    const SQInteger xlen = a->Size();
    for (SQInteger i = 0; i < xlen; i++)
        Append(a->_values[i]);
}

SQInteger SQArray::Next(const SQObjectPtr& refpos, SQObjectPtr& outkey, SQObjectPtr& outval)
{
    const SQInteger idx = TranslateIndex(refpos);
    if (idx < 0 || idx >= Size())
        return -1;
    outkey = idx;
    outval = _realval(_values[idx]);
    return idx + 1;
}

SQArray* SQArray::Clone()
{
    SQArray* anew = Create(_sharedstate, 0);
    anew->_values.copy(_values);
    return anew;
}

SQArray* SQArray::DeepClone(SQVM* v)
{
    SQPathMark mark(this, SQ_MARK_DEEPCLONE);
    if (!mark.Entered())
    {
        v->Raise_Error(SQ_DEEPCLONE_CYCLE_ERROR);
        return nullptr;
    }
    SQArray* anew = Create(_sharedstate, Size());
    for (SQInteger i = 0; i < Size() && i < anew->Size(); i++)
    {
        if (!SQDeepClone(v, _values[i], anew->_values[i]))
        {
            SQReleaseObject(anew);
            return nullptr;
        }
    }
    return anew;
}

SQInteger SQArray::FindInternal(SQVM* v, const SQObjectPtr& o, SQInteger start, SQInteger end, SQInteger step)
{
    if (start == end || step == 0)
        return -1;
    // The comparison may run a metamethod that changes the array: read each
    // element afresh and stop when the walk leaves the array.
    const SQObjectPtr sought(o);
    for (SQInteger idx = start;; idx += step)
    {
        if (idx < 0 || idx >= Size())
            return -1;
        const SQObjectPtr element(_values[idx]);
        if (sq_type(element) == sq_type(sought) ||
            ((sq_type(element) & SQOBJECT_NUMERIC) && (sq_type(sought) & SQOBJECT_NUMERIC)))
        {
            SQInteger res;
            if (!v->ObjCmp(element, sought, res))
                return -1;
            if (res == 0)
                return idx;
        }
        if (idx == end - step)
            return -1;
    }
}
