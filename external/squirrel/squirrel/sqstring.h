#pragma once
// Interned script strings and the string table that owns them. There is at
// most one string object per distinct byte sequence in a shared state, so
// string equality is pointer identity.

#include "external/squirrel/squirrel/sqobject.h"

// Hash of a byte string: every byte below 64 bytes, about 32 bytes of longer texts.
inline SQHash _hashstr(const SQChar* s, SQInteger len)
{
    SQHash h = static_cast<SQHash>(len);
    const SQUnsignedInteger step = (static_cast<SQUnsignedInteger>(len) >> 5) | 1;
    for (SQUnsignedInteger l = static_cast<SQUnsignedInteger>(len); l >= step; l -= step)
        h = h ^ ((h << 5) + (h >> 2) + static_cast<unsigned short>(static_cast<signed char>(*(s++))));
    return h;
}

// An immutable byte string; record and text are one block. The text may hold
// zero bytes; the length bounds it and one zero byte follows it.
struct SQString : public SQRefCounted
{
    // The interned string of the first len bytes (len < 0: zero-terminated).
    static SQString* Create(SQSharedState* ss, const SQChar* s, SQInteger len = -1);
    // Iteration over the bytes: key the position, value the byte as a signed integer.
    SQInteger Next(const SQObjectPtr& refpos, SQObjectPtr& outkey, SQObjectPtr& outval);
    // Unlinks the string from its table and frees it.
    void Release() override;

    // Block size of a string of len bytes.
    static SQUnsignedInteger BlockSize(SQInteger len) { return sizeof(SQString) + static_cast<SQUnsignedInteger>(len); }

    SQSharedState* _sharedstate;
    SQString* _next;
    SQInteger _len;
    SQHash _hash;
    SQChar _val[1];
};

// The chained hash set of a shared state's strings; grows, never shrinks.
struct StringTable
{
    StringTable();
    // Frees the bucket array only; strings still alive then are not freed.
    ~StringTable();
    SQString* Add(const SQChar* news, SQInteger len);
    void Remove(SQString* bs);
    void Resize(SQUnsignedInteger size);

    SQString** _strings;
    SQUnsignedInteger _numofslots;
    SQUnsignedInteger _slotused;

private:
    void AllocNodes(SQUnsignedInteger size);
};
