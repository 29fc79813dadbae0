// The script library's io layer: C-style file functions over the engine's
// script file hooks, the script loader (compiled closures and source in plain
// bytes, UTF-8 or UCS-2), closure writing and the io library's global script
// functions.
#pragma once

#include "external/squirrel/include/squirrel.h"

// File functions; a size or count that is negative or whose product overflows
// transfers nothing. A file is a script file handle passed as an opaque pointer.
SQUserPointer sqstd_fopen(const SQChar* path, const SQChar* mode);
// Returns bytes read, not items.
SQInteger sqstd_fread(SQUserPointer buffer, SQInteger size, SQInteger count, SQUserPointer file);
SQInteger sqstd_fwrite(const SQUserPointer buffer, SQInteger size, SQInteger count, SQUserPointer file);
// origin: SQ_SEEK_CUR, SQ_SEEK_END or SQ_SEEK_SET; any other origin returns -1.
SQInteger sqstd_fseek(SQUserPointer file, SQInteger offset, SQInteger origin);
SQInteger sqstd_ftell(SQUserPointer file);
SQInteger sqstd_fflush(SQUserPointer file);
SQInteger sqstd_fclose(SQUserPointer file);
SQInteger sqstd_feof(SQUserPointer file);

#define SQ_SEEK_CUR 0
#define SQ_SEEK_END 1
#define SQ_SEEK_SET 2

// Closure stream callbacks over a file handle (read: 0 bytes is -1).
SQInteger file_read(SQUserPointer file, SQUserPointer buffer, SQInteger size);
SQInteger file_write(SQUserPointer file, SQUserPointer buffer, SQInteger size);

// Loads a script file: one starting with FA FA is read as a compiled closure,
// anything else is compiled as source (its mark EF BB BF, FE FF or FF FE picks
// UTF-8, big- or little-endian UCS-2). `real` reads through the file system
// with preloading; otherwise the in-memory ("V") mode is used. 0 with the
// closure pushed, or -1 with the last error set.
SQRESULT sqstd_loadfile(HSQUIRRELVM v, const SQChar* filename, SQBool printerror, SQBool real);
// Loads and calls the file with the value on the stack top as `this`; the
// result stays pushed when retval. 1 on success, -1 on failure.
SQRESULT sqstd_dofile(HSQUIRRELVM v, const SQChar* filename, SQBool retval, SQBool printerror);
// Writes the closure on the stack top to filename ("wb+", or "wbV+" when not
// real: an in-memory file). 0 or -1.
SQRESULT sqstd_writeclosuretofile(HSQUIRRELVM v, const SQChar* filename, SQBool real);

// Declares the script class `file` (a stream over a file handle) and the
// functions loadfile, dofile, writeclosuretofile, writeclosuretofileVirtual
// and loadfileVirtual into the table on the stack top; the stack is left as
// it was.
SQRESULT sqstd_register_iolib(HSQUIRRELVM v);
// Pushes a new `file` over handle (closed with it when own); 0, or -1 with
// the stack restored.
SQRESULT sqstd_createfile(HSQUIRRELVM v, SQUserPointer file, SQBool own);
// The handle of the `file` at idx; otherwise throws "not a file".
SQRESULT sqstd_getfile(HSQUIRRELVM v, SQInteger idx, SQUserPointer* file);
