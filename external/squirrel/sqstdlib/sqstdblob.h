// The script class `blob`: a growable in-memory byte buffer that is also a
// stream, with the blob library's byte-order functions.
#pragma once

#include "external/squirrel/include/squirrel.h"

// Declares `blob` and casti2f, castf2i, swap2, swap4 and swapfloat into the
// table on the stack top.
SQRESULT sqstd_register_bloblib(HSQUIRRELVM v);
// Makes a zeroed blob of size bytes (called with stack position 1 as `this`)
// and leaves it pushed; its buffer, or null with the stack restored.
SQUserPointer sqstd_createblob(HSQUIRRELVM v, SQInteger size);
// The buffer of the blob at idx; -1 when the value is not a blob.
SQRESULT sqstd_getblob(HSQUIRRELVM v, SQInteger idx, SQUserPointer* ptr);
// The length of the blob at idx; -1 when the value is not a blob.
SQInteger sqstd_getblobsize(HSQUIRRELVM v, SQInteger idx);
