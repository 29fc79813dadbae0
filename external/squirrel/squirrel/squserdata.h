#pragma once
// User data: a block of native bytes with a delegate, a type tag and a
// release hook; record and bytes are one allocation.

#include "external/squirrel/squirrel/sqobject.h"

struct SQUserData : SQDelegable
{
    // A user data of size bytes (not cleared), no delegate, hook or type tag.
    static SQUserData* Create(SQSharedState* ss, SQUnsignedInteger size);
    ~SQUserData();
    // Calls the release hook with the bytes and their size, then frees the block.
    void Release() override;

    static SQUnsignedInteger BlockSize(SQUnsignedInteger size) { return sizeof(SQUserData) + size; }

    SQUnsignedInteger _size;
    SQReleaseHook _hook;
    SQUserPointer _typetag;
    SQChar _val[1];

private:
    SQUserData()
        : _size(0)
        , _hook(nullptr)
        , _typetag(nullptr)
    {
    }
};
