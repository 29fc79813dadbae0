#pragma once
// The script array: a vector of values. Element reads, writes, insertion,
// removal, resizing and sorting work on _values directly.

#include "external/squirrel/squirrel/sqobject.h"

struct SQArray : public SQRefCounted
{
    static SQArray* Create(SQSharedState* ss, SQInteger nInitialSize);
    // Use Create: objects live in machine memory.
    SQArray(SQSharedState* ss, SQInteger nsize);
    void Release() override;

    SQInteger Size() const { return static_cast<SQInteger>(_values.size()); }
    void Append(const SQObject& o) { _values.push_back(o); }
    // Appends every element of a; the count is taken first, so a self-extend doubles once.
    void Extend(const SQArray* a);
    // Inserts before pos; pos equal to the size appends. False outside [0, size].
    bool Insert(SQInteger pos, const SQObject& o)
    {
        if (pos < 0 || pos > Size())
            return false;
        _values.insert(static_cast<SQUnsignedInteger>(pos), o);
        return true;
    }
    // Removes the element at pos; false outside [0, size).
    bool Remove(SQInteger pos)
    {
        if (pos < 0 || pos >= Size())
            return false;
        _values.remove(static_cast<SQUnsignedInteger>(pos));
        ShrinkIfNeeded();
        return true;
    }
    // After a removal: storage four or more times the size of more than 4
    // elements is cut to the size.
    void ShrinkIfNeeded()
    {
        if (_values.size() > 4 && _values.capacity() >= _values.size() * 4)
            _values.shrinktofit();
    }
    // Key the position, value the element (a weakref gives its referent); -1 at the end.
    SQInteger Next(const SQObjectPtr& refpos, SQObjectPtr& outkey, SQObjectPtr& outval);
    SQArray* Clone();
    // Null after raising an error when the array contains itself.
    SQArray* DeepClone(SQVM* v);
    // Index of the first element from start by step, stopping before end, that
    // the machine's comparison finds equal to o (numbers of either kind, or the
    // same type word); -1 when none or when a comparison fails.
    SQInteger FindInternal(SQVM* v, const SQObjectPtr& o, SQInteger start, SQInteger end, SQInteger step);

    SQObjectPtrVec _values;

private:
    SQSharedState* _sharedstate;
};
