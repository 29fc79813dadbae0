// The io layer of the script library over the engine's script file hooks.
#include "external/squirrel/sqstdlib/sqstdio.h"

#include "external/squirrel/sqstdlib/sqstdstream.h"
#include "squirrel/files/SquirrelFiles.h"

#include <climits>

// --- C-style file functions --------------------------------------------------

SQUserPointer sqstd_fopen(const SQChar* path, const SQChar* mode) { return GSquirrelOpenFile(path, mode); }

namespace
{
// size * count must be a byte count that fits: no negative or overflowing request.
bool IsTransferSize(SQInteger size, SQInteger count) { return size > 0 && count >= 0 && count <= INT_MAX / size; }
} // namespace

SQInteger sqstd_fread(SQUserPointer buffer, SQInteger size, SQInteger count, SQUserPointer file)
{
    // The product is tested by division, as size * count itself could overflow: with size 4 and
    // count 536870912 the limit INT_MAX / 4 is 536870911, so the request is refused and 0
    // returned.
    if (!IsTransferSize(size, count))
        return 0;
    return GSquirrelFileRead(buffer, size, count, file);
}

SQInteger sqstd_fwrite(const SQUserPointer buffer, SQInteger size, SQInteger count, SQUserPointer file)
{
    if (!IsTransferSize(size, count))
        return 0;
    return GSquirrelFileWrite(buffer, size, count, file);
}

SQInteger sqstd_fseek(SQUserPointer file, SQInteger offset, SQInteger origin)
{
    // The library's origins name current, end and start; the hooks number
    // them start, current and end.
    int hookOrigin;
    switch (origin)
    {
        case SQ_SEEK_CUR: hookOrigin = 1; break;
        case SQ_SEEK_END: hookOrigin = 2; break;
        case SQ_SEEK_SET: hookOrigin = 0; break;
        default: return -1;
    }
    return GSquirrelFileSeek(file, offset, hookOrigin);
}

SQInteger sqstd_ftell(SQUserPointer file) { return GSquirrelFTell(file); }

SQInteger sqstd_fflush(SQUserPointer file) { return GSquirrelFFlush(file); }

SQInteger sqstd_fclose(SQUserPointer file) { return GSquirrelFClose(file); }

SQInteger sqstd_feof(SQUserPointer file) { return GSquirrelFEOF(file); }

// An item size of 1 makes count and result plain bytes. A short read still returns its count; a
// read of nothing becomes -1, so that sq_readclosure sees a failure rather than an empty success.
SQInteger file_read(SQUserPointer file, SQUserPointer buffer, SQInteger size)
{
    const SQInteger read = sqstd_fread(buffer, 1, size, file);
    return read != 0 ? read : -1;
}

SQInteger file_write(SQUserPointer file, SQUserPointer buffer, SQInteger size)
{
    return sqstd_fwrite(buffer, 1, size, file);
}

// --- Character feeds of the loader -------------------------------------------
// Each gives the lexer the next character code, or 0 at the end of the file.
// The lexer asks for one character at a time; the feeds take the file's bytes
// from a block read through the hooks, as each read looks the file up.

namespace
{

// The state of one load, handed to the feeds as their opaque pointer. The bytes from at up to
// filled are still to be given, and both start at 0, so the first request fills the block. The
// file's own position runs ahead of the characters given, so nothing else may read the file while
// a feed is in use.
struct SFeedSource
{
    SQUserPointer file;
    SQInteger at = 0;
    SQInteger filled = 0;
    unsigned char block[4096];
};

bool ReadByte(SQUserPointer feed, unsigned char* byte)
{
    SFeedSource& source = *static_cast<SFeedSource*>(feed);
    if (source.at == source.filled)
    {
        source.at = 0;
        source.filled = sqstd_fread(source.block, 1, sizeof(source.block), source.file);
        // A failed read may give a negative count. filled goes back to 0 to equal at, so a later
        // call tries to read again; left at -1 it would differ from at, and block[0] would be
        // handed out as fresh data.
        if (source.filled <= 0)
        {
            source.filled = 0;
            return false;
        }
    }
    *byte = source.block[source.at++];
    return true;
}

SQInteger FeedPlainBytes(SQUserPointer feed)
{
    unsigned char c;
    return ReadByte(feed, &c) ? static_cast<signed char>(c) : 0;
}

// One 2-byte unit; only its low-order byte reaches the lexer.
SQInteger FeedUcs2(SQUserPointer feed, int lowByte)
{
    // Both bytes are read even though one is used, or the next unit would start in the middle of
    // this one. A file that ends after half a unit ends the input there.
    unsigned char unit[2];
    if (!ReadByte(feed, &unit[0]) || !ReadByte(feed, &unit[1]))
        return 0;
    return static_cast<signed char>(unit[lowByte]);
}

SQInteger FeedUcs2BigEndian(SQUserPointer feed) { return FeedUcs2(feed, 1); }

SQInteger FeedUcs2LittleEndian(SQUserPointer feed) { return FeedUcs2(feed, 0); }

// A whole code point; a continuation byte in lead position ends the input.
SQInteger FeedUtf8(SQUserPointer feed)
{
    unsigned char lead;
    if (!ReadByte(feed, &lead))
        return 0;
    if (lead < 0x80)
        return lead;
    if (lead < 0xC0)
        return 0;
    int following;
    SQInteger code;
    if (lead < 0xE0)
    {
        following = 1;
        code = lead & 0x1F;
    }
    else if (lead < 0xF0)
    {
        following = 2;
        code = lead & 0x0F;
    }
    else
    {
        following = 3;
        code = lead & 0x07;
    }
    for (int i = 0; i < following; ++i)
    {
        unsigned char next;
        if (!ReadByte(feed, &next))
            return 0;
        // Each following byte adds 6 bits. E2 82 AC starts with 2, becomes 2 * 64 + 2 = 130 and
        // then 130 * 64 + 44 = 8364, the code 0x20AC.
        code = code * 64 + (next & 0x3F);
    }
    return code;
}

} // namespace

// --- Loading and writing -----------------------------------------------------

SQRESULT sqstd_loadfile(HSQUIRRELVM v, const SQChar* filename, SQBool printerror, SQBool real)
{
    SQUserPointer file = sqstd_fopen(filename, real ? "rb" : "rbV");
    if (!file)
        return sq_throwerror(v, "cannot open the file");

    // The mark decides how the file is read. got must be 2 for a mark to count, so an empty or
    // one-byte file falls to the last branch and is compiled as plain bytes from its start. From
    // here on each way out has to close the file.
    unsigned char mark[2] = {0, 0};
    const SQInteger got = sqstd_fread(mark, 1, 2, file);
    SQLexReadFunction feed = FeedPlainBytes;
    if (got == 2 && mark[0] == 0xFA && mark[1] == 0xFA)
    {
        // Back to the start, as sq_readclosure is to get the whole stream with the two mark bytes.
        // This path reads through file_read and uses no feed block.
        sqstd_fseek(file, 0, SQ_SEEK_SET);
        const SQRESULT result = sq_readclosure(v, file_read, file);
        sqstd_fclose(file);
        return result >= 0 ? SQ_OK : SQ_ERROR;
    }
    // This mark is three bytes long and two have been read, so the third is fetched on its own.
    // The position then stands behind the mark, and the compiler never sees it.
    if (got == 2 && mark[0] == 0xEF && mark[1] == 0xBB)
    {
        unsigned char third;
        if (sqstd_fread(&third, 1, 1, file) != 1)
        {
            sqstd_fclose(file);
            return sq_throwerror(v, "io error");
        }
        if (third != 0xBF)
        {
            sqstd_fclose(file);
            return sq_throwerror(v, "Unrecognozed ecoding");
        }
        feed = FeedUtf8;
    }
    else if (got == 2 && mark[0] == 0xFE && mark[1] == 0xFF)
        feed = FeedUcs2BigEndian;
    else if (got == 2 && mark[0] == 0xFF && mark[1] == 0xFE)
        feed = FeedUcs2LittleEndian;
    else
        sqstd_fseek(file, 0, SQ_SEEK_SET);

    SFeedSource source;
    source.file = file;
    const SQRESULT result = sq_compile(v, feed, &source, filename, printerror);
    sqstd_fclose(file);
    return result >= 0 ? SQ_OK : SQ_ERROR;
}

SQRESULT sqstd_dofile(HSQUIRRELVM v, const SQChar* filename, SQBool retval, SQBool printerror)
{
    if (sqstd_loadfile(v, filename, printerror, SQTrue) < 0)
        return SQ_ERROR;
    // The stack goes from this, closure to this, closure, this; sq_call takes the last as its
    // argument and adds the result if retval is set. The closure is still there after the call, so
    // both outcomes must remove it: from under the result, or from the top.
    sq_push(v, -2);
    if (sq_call(v, 1, retval, SQTrue) < 0)
    {
        sq_pop(v, 1);
        return SQ_ERROR;
    }
    sq_remove(v, retval ? -2 : -1);
    return 1;
}

SQRESULT sqstd_writeclosuretofile(HSQUIRRELVM v, const SQChar* filename, SQBool real)
{
    SQUserPointer file = sqstd_fopen(filename, real ? "wb+" : "wbV+");
    if (!file)
        return sq_throwerror(v, "cannot open the file");
    const SQRESULT result = sq_writeclosure(v, file_write, file);
    sqstd_fclose(file);
    return result >= 0 ? SQ_OK : SQ_ERROR;
}

// --- The script class `file` ------------------------------------------------

namespace
{

// A file of the engine file system named by a script file handle.
struct SQFile : public SQStream
{
    SQFile(SQUserPointer handle, bool owns)
        : _handle(handle)
        , _owns(owns)
    {
    }
    ~SQFile() override
    {
        if (_handle && _owns)
            sqstd_fclose(_handle);
    }

    SQInteger Read(void* buffer, SQInteger size) override { return sqstd_fread(buffer, 1, size, _handle); }
    SQInteger Write(void* buffer, SQInteger size) override { return sqstd_fwrite(buffer, 1, size, _handle); }
    SQInteger Flush() override { return sqstd_fflush(_handle); }
    SQInteger Tell() override { return sqstd_ftell(_handle); }
    SQInteger Len() override
    {
        // The length is found by moving: with the position at 10 in a file of 100 bytes it notes
        // 10, seeks to the end, reads 100 and seeks back to 10. Without the last seek a length
        // query would lose the reader's place.
        const SQInteger position = Tell();
        sqstd_fseek(_handle, 0, SQ_SEEK_END);
        const SQInteger size = Tell();
        sqstd_fseek(_handle, position, SQ_SEEK_SET);
        return size;
    }
    SQInteger Seek(SQInteger offset, SQInteger origin) override { return sqstd_fseek(_handle, offset, origin); }
    bool IsValid() override { return _handle != nullptr; }
    bool EOS() override { return Tell() == Len(); }

    SQUserPointer _handle;
    bool _owns;
};

SQInteger _file_releasehook(SQUserPointer p, SQInteger)
{
    sqstd_delete(static_cast<SQFile*>(p));
    return 1;
}

// Takes a path and a mode, both strings, or a handle as user pointer followed by a value that is
// null when the file must not be closed with the object. sqstd_createfile uses the second form.
SQInteger _file_constructor(HSQUIRRELVM v)
{
    SQUserPointer handle = nullptr;
    bool owns = true;
    if (sq_gettype(v, 2) == OT_STRING && sq_gettype(v, 3) == OT_STRING)
    {
        const SQChar* path = nullptr;
        const SQChar* mode = nullptr;
        sq_getstring(v, 2, &path);
        sq_getstring(v, 3, &mode);
        handle = sqstd_fopen(path, mode);
        if (!handle)
            return sq_throwerror(v, "cannot open file");
    }
    else if (sq_gettype(v, 2) == OT_USERPOINTER)
    {
        sq_getuserpointer(v, 2, &handle);
        owns = sq_gettype(v, 3) != OT_NULL;
    }
    else
        return sq_throwerror(v, "wrong parameter");
    SQFile* file = sqstd_new<SQFile>(handle, owns);
    if (sq_setinstanceup(v, 1, file) < 0)
    {
        sqstd_delete(file);
        return sq_throwerror(v, "cannot create file");
    }
    sq_setreleasehook(v, 1, _file_releasehook);
    return 0;
}

SQInteger _file__typeof(HSQUIRRELVM v)
{
    sq_pushstring(v, "file", -1);
    return 1;
}

// The mask checks `this` alone, because the types of the two arguments differ between the
// constructor's forms and are tested there.
const SQRegFunction _file_methods[] = {
    {"constructor", _file_constructor, 3, "x"},
    {"_typeof", _file__typeof, 1, "x"},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace

SQRESULT sqstd_createfile(HSQUIRRELVM v, SQUserPointer file, SQBool own)
{
    const SQInteger top = sq_gettop(v);
    sq_pushregistrytable(v);
    sq_pushstring(v, "std_file", -1);
    if (sq_get(v, -2) >= 0)
    {
        // With the registry table gone, the class lies under three arguments: the root table in
        // the place of `this`, the handle and the ownership marker.
        sq_remove(v, -2);
        sq_pushroottable(v);
        sq_pushuserpointer(v, file);
        if (own)
            sq_pushinteger(v, 1);
        else
            sq_pushnull(v);
        if (sq_call(v, 3, SQTrue, SQFalse) >= 0)
        {
            sq_remove(v, -2);
            return SQ_OK;
        }
    }
    sq_settop(v, top);
    return SQ_ERROR;
}

// The handle stays with the `file`: an owning one closes it on release, so the caller must not
// close it.
SQRESULT sqstd_getfile(HSQUIRRELVM v, SQInteger idx, SQUserPointer* file)
{
    SQUserPointer p = nullptr;
    if (sq_gettype(v, idx) == OT_INSTANCE && sq_getinstanceup(v, idx, &p, SQSTD_FILE_TYPE_TAG) >= 0 && p)
    {
        *file = static_cast<SQFile*>(p)->_handle;
        return SQ_OK;
    }
    return sq_throwerror(v, "not a file");
}

// --- Script functions --------------------------------------------------------

namespace
{

// The optional printerror argument at index 3.
SQBool PrintErrorArgument(HSQUIRRELVM v)
{
    SQBool printerror = SQFalse;
    if (sq_gettop(v) >= 3)
        sq_getbool(v, 3, &printerror);
    return printerror;
}

SQInteger LoadFile(HSQUIRRELVM v, SQBool real)
{
    const SQChar* filename = nullptr;
    sq_getstring(v, 2, &filename);
    if (sqstd_loadfile(v, filename, PrintErrorArgument(v), real) < 0)
        return SQ_ERROR;
    return 1;
}

SQInteger _g_io_loadfile(HSQUIRRELVM v) { return LoadFile(v, SQTrue); }

SQInteger _g_io_loadfileVirtual(HSQUIRRELVM v) { return LoadFile(v, SQFalse); }

SQInteger _g_io_dofile(HSQUIRRELVM v)
{
    const SQChar* filename = nullptr;
    sq_getstring(v, 2, &filename);
    const SQBool printerror = PrintErrorArgument(v);
    // sqstd_dofile takes the value on the stack top as `this`, so the caller's own `this` is
    // copied there.
    sq_push(v, 1);
    if (sqstd_dofile(v, filename, SQTrue, printerror) < 0)
        return SQ_ERROR;
    return 1;
}

SQInteger WriteClosureToFile(HSQUIRRELVM v, SQBool real)
{
    const SQChar* filename = nullptr;
    sq_getstring(v, 2, &filename);
    if (sqstd_writeclosuretofile(v, filename, real) < 0)
        return SQ_ERROR;
    return 1;
}

SQInteger _g_io_writeclosuretofile(HSQUIRRELVM v) { return WriteClosureToFile(v, SQTrue); }

SQInteger _g_io_writeclosuretofileVirtual(HSQUIRRELVM v) { return WriteClosureToFile(v, SQFalse); }

// Counts include `this`; -2 means two or more, which leaves printerror optional. The exact 3 of
// the writing functions puts the closure on the stack top, where sqstd_writeclosuretofile looks
// for it.
const SQRegFunction iolib_funcs[] = {
    {"loadfile", _g_io_loadfile, -2, ".sb"},
    {"dofile", _g_io_dofile, -2, ".sb"},
    {"writeclosuretofile", _g_io_writeclosuretofile, 3, ".sc"},
    {"writeclosuretofileVirtual", _g_io_writeclosuretofileVirtual, 3, ".sc"},
    {"loadfileVirtual", _g_io_loadfileVirtual, -2, ".sb"},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace

SQRESULT sqstd_register_iolib(HSQUIRRELVM v)
{
    const SQInteger top = sq_gettop(v);
    const SQRESULT result = declare_stream(v, "file", SQSTD_FILE_TYPE_TAG, "std_file", _file_methods, iolib_funcs);
    sq_settop(v, top);
    return result;
}
