// SQStream: the native byte stream behind the script classes `blob` and
// `file`, and the script class `stream` whose methods (reads, writes,
// positioning) work on any of them through the stream's virtual operations.
#pragma once

#include "external/squirrel/include/squirrel.h"

#include <new>
#include <utility>

// Seek origins: SQ_SEEK_CUR (0), SQ_SEEK_END (1), SQ_SEEK_SET (2), as the io
// layer numbers them.
#include "external/squirrel/sqstdlib/sqstdio.h"

struct SQStream
{
    virtual SQInteger Read(void* buffer, SQInteger size) = 0;
    virtual SQInteger Write(void* buffer, SQInteger size) = 0;
    // 0 on success.
    virtual SQInteger Flush() = 0;
    virtual SQInteger Tell() = 0;
    virtual SQInteger Len() = 0;
    // 0 on success, -1 on failure.
    virtual SQInteger Seek(SQInteger offset, SQInteger origin) = 0;
    virtual bool IsValid() = 0;
    virtual bool EOS() = 0;
    virtual ~SQStream() = default;
};

// Type tags of the classes; a stream method accepts any class derived from
// the stream base.
#define SQSTD_STREAM_TYPE_TAG reinterpret_cast<SQUserPointer>(static_cast<uintptr_t>(0x80000000u))
#define SQSTD_FILE_TYPE_TAG reinterpret_cast<SQUserPointer>(static_cast<uintptr_t>(0x80000001u))
#define SQSTD_BLOB_TYPE_TAG reinterpret_cast<SQUserPointer>(static_cast<uintptr_t>(0x80000002u))

// Native stream objects live in the VM's memory: made with sqstd_new, and
// deleted by their instances' release hooks with sqstd_delete.
template <typename T, typename... Args>
T* sqstd_new(Args&&... args)
{
    return new (sq_malloc(sizeof(T))) T(std::forward<Args>(args)...);
}
template <typename T>
void sqstd_delete(T* p)
{
    p->~T();
    sq_free(p, sizeof(T));
}

// Registers a table of records into the table on the stack top (name, native
// closure, parameter check, and the closure's name when setnames).
void sqstd_registerfunctions(HSQUIRRELVM v, const SQRegFunction* functions, bool setnames);

// Creates (once) the stream base class in the registry ("std_stream") and the
// root table ("stream"), then a class derived from it under regkey in the
// registry with the type tag and methods, registers globals into the table
// on the stack top and sets its slot name to the class. 0, or -1 with
// "table expected" when the stack top is not a table.
SQRESULT declare_stream(HSQUIRRELVM v, const SQChar* name, SQUserPointer typetag, const SQChar* regkey,
                        const SQRegFunction* methods, const SQRegFunction* globals);
