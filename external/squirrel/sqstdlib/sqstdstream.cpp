// The script class `stream`: the reading, writing and positioning methods
// shared by `blob` and `file`.
#include "external/squirrel/sqstdlib/sqstdstream.h"

#include "external/squirrel/sqstdlib/sqstdblob.h"

#include <cstring>

namespace
{

// Fetches the stream of `this` (any class derived from the stream base).
SQStream* GetStream(HSQUIRRELVM v)
{
    // Null means failure, and each method then returns SQ_ERROR before touching the stream. The
    // cast from the raw pointer is correct only if the instance stored an SQStream*, so a derived
    // class must not store a pointer of another type.
    SQUserPointer p = nullptr;
    if (sq_getinstanceup(v, 1, &p, SQSTD_STREAM_TYPE_TAG) < 0)
        return nullptr;
    SQStream* stream = static_cast<SQStream*>(p);
    if (!stream || !stream->IsValid())
    {
        sq_throwerror(v, "the stream is invalid");
        return nullptr;
    }
    return stream;
}

SQInteger _stream_readblob(HSQUIRRELVM v)
{
    SQStream* self = GetStream(v);
    if (!self)
        return SQ_ERROR;
    SQInteger size = 0;
    // The result goes unchecked because the "xn" mask in _stream_methods has already required a
    // number here.
    sq_getinteger(v, 2, &size);
    // A count of zero or less would ask the scratch pad for no or negative room.
    if (size <= 0)
        return sq_throwerror(v, "invalid parameter");
    // The limit is the whole length, not what remains after the current position. With 100 bytes
    // and the position at 90, a request for 50 stays 50, and the count Read returns sets the
    // blob's size.
    const SQInteger len = self->Len();
    if (size > len)
        size = len;
    if (size <= 0)
        return sq_throwerror(v, "no data left to read");
    // The bytes pass through the VM's scratch pad because the blob is created only once the number
    // actually read is known.
    SQChar* data = sq_getscratchpad(v, size);
    const SQInteger read = self->Read(data, size);
    if (read <= 0)
        return sq_throwerror(v, "no data left to read");
    SQUserPointer blob = sqstd_createblob(v, read);
    if (!blob)
        return SQ_ERROR;
    memcpy(blob, data, static_cast<size_t>(read));
    return 1;
}

// Bytes of a number format, or 0 for an unknown letter.
SQInteger FormatSize(SQInteger format)
{
    // Zero doubles as the error mark. Both callers copy into an 8-byte buffer, so a format larger
    // than 8 bytes needs bigger buffers there too.
    switch (format)
    {
        case 'i':
        case 'l':
        case 'f': return 4;
        case 's':
        case 'w': return 2;
        case 'c':
        case 'b': return 1;
        case 'd': return 8;
        default: return 0;
    }
}

SQInteger _stream_readn(HSQUIRRELVM v)
{
    SQStream* self = GetStream(v);
    if (!self)
        return SQ_ERROR;
    SQInteger format = 0;
    sq_getinteger(v, 2, &format);
    const SQInteger size = FormatSize(format);
    if (size == 0)
        return sq_throwerror(v, "invalid format");
    unsigned char bytes[8] = {};
    // A short read is an error, so no number is built from partly filled bytes.
    if (self->Read(bytes, size) != size)
        return sq_throwerror(v, "io error");
    // Formats of equal size differ in sign: the bytes FF FF give -1 for 's' and 65535 for 'w', and
    // a single FF gives -1 for 'c' and 255 for 'b'.
    switch (format)
    {
        case 'i':
        case 'l':
        {
            int32_t i;
            memcpy(&i, bytes, 4);
            sq_pushinteger(v, i);
            break;
        }
        case 's':
        {
            int16_t s;
            memcpy(&s, bytes, 2);
            sq_pushinteger(v, s);
            break;
        }
        case 'w':
        {
            uint16_t w;
            memcpy(&w, bytes, 2);
            sq_pushinteger(v, w);
            break;
        }
        case 'c': sq_pushinteger(v, static_cast<signed char>(bytes[0])); break;
        case 'b': sq_pushinteger(v, bytes[0]); break;
        case 'f':
        {
            float f;
            memcpy(&f, bytes, 4);
            sq_pushfloat(v, f);
            break;
        }
        // Only 'd' arrives here, since FormatSize has turned away unknown letters. A letter added
        // there without its own case would be decoded as a double.
        default:
        {
            double d;
            memcpy(&d, bytes, 8);
            sq_pushfloat(v, static_cast<SQFloat>(d));
            break;
        }
    }
    return 1;
}

SQInteger _stream_writeblob(HSQUIRRELVM v)
{
    SQStream* self = GetStream(v);
    if (!self)
        return SQ_ERROR;
    SQUserPointer data = nullptr;
    if (sqstd_getblob(v, 2, &data) < 0)
        return sq_throwerror(v, "invalid parameter");
    const SQInteger size = sqstd_getblobsize(v, 2);
    if (self->Write(data, size) != size)
        return sq_throwerror(v, "io error");
    sq_pushinteger(v, size);
    return 1;
}

SQInteger _stream_writen(HSQUIRRELVM v)
{
    SQStream* self = GetStream(v);
    if (!self)
        return SQ_ERROR;
    SQInteger format = 0;
    sq_getinteger(v, 3, &format);
    const SQInteger size = FormatSize(format);
    if (size == 0)
        return sq_throwerror(v, "invalid format");
    unsigned char bytes[8] = {};
    // The value is fetched both as integer and as float because the mask admits either kind: 3.9
    // written as 'i' is stored as 3, and 3 written as 'f' as 3.0.
    SQInteger i = 0;
    SQFloat f = 0;
    sq_getinteger(v, 2, &i);
    sq_getfloat(v, 2, &f);
    // Integers too wide for the format are cut, not rejected: 300 is 0x012C, so 'b' stores 0x2C,
    // which is 44.
    if (format == 'f')
        memcpy(bytes, &f, 4);
    else if (format == 'd')
    {
        const double d = f;
        memcpy(bytes, &d, 8);
    }
    else
        // Little-endian: the low bytes of the integer come first.
        memcpy(bytes, &i, static_cast<size_t>(size));
    self->Write(bytes, size);
    return 0;
}

SQInteger _stream_seek(HSQUIRRELVM v)
{
    SQStream* self = GetStream(v);
    if (!self)
        return SQ_ERROR;
    SQInteger offset = 0;
    sq_getinteger(v, 2, &offset);
    SQInteger origin = SQ_SEEK_SET;
    // The stack count includes `this`, so more than 2 means an origin was passed; seek(10) alone
    // counts from the start.
    if (sq_gettop(v) > 2)
    {
        SQInteger letter = 0;
        sq_getinteger(v, 3, &letter);
        switch (letter)
        {
            case 'b': origin = SQ_SEEK_SET; break;
            case 'c': origin = SQ_SEEK_CUR; break;
            case 'e': origin = SQ_SEEK_END; break;
            default: return sq_throwerror(v, "invalid origin");
        }
    }
    // The result of Seek is handed over as it is, so a failed seek raises no script error.
    sq_pushinteger(v, self->Seek(offset, origin));
    return 1;
}

SQInteger _stream_tell(HSQUIRRELVM v)
{
    SQStream* self = GetStream(v);
    if (!self)
        return SQ_ERROR;
    sq_pushinteger(v, self->Tell());
    return 1;
}

SQInteger _stream_len(HSQUIRRELVM v)
{
    SQStream* self = GetStream(v);
    if (!self)
        return SQ_ERROR;
    sq_pushinteger(v, self->Len());
    return 1;
}

SQInteger _stream_eos(HSQUIRRELVM v)
{
    SQStream* self = GetStream(v);
    if (!self)
        return SQ_ERROR;
    // End of stream gives 1 and anything else null, which a script condition takes as true and
    // false.
    if (self->EOS())
        sq_pushinteger(v, 1);
    else
        sq_pushnull(v);
    return 1;
}

SQInteger _stream_flush(HSQUIRRELVM v)
{
    SQStream* self = GetStream(v);
    if (!self)
        return SQ_ERROR;
    // Flush reports success as zero, so the test turns it into the same 1 or null that eos gives.
    if (self->Flush() == 0)
        sq_pushinteger(v, 1);
    else
        sq_pushnull(v);
    return 1;
}

// Counts include `this`; a negative count is a minimum, which makes the origin of seek optional.
// In the masks x is an instance and n an integer or float. The row with the null name ends the
// registration loop.
const SQRegFunction _stream_methods[] = {
    {"readblob", _stream_readblob, 2, "xn"},
    {"readn", _stream_readn, 2, "xn"},
    {"writeblob", _stream_writeblob, -2, "xx"},
    {"writen", _stream_writen, 3, "xnn"},
    {"seek", _stream_seek, -2, "xnn"},
    {"tell", _stream_tell, 1, "x"},
    {"len", _stream_len, 1, "x"},
    {"eos", _stream_eos, 1, "x"},
    {"flush", _stream_flush, 1, "x"},
    {nullptr, nullptr, 0, nullptr},
};

// Creates the stream base once: in the registry as "std_stream" and in the
// root table as "stream".
void init_streamclass(HSQUIRRELVM v)
{
    const SQInteger top = sq_gettop(v);
    sq_pushregistrytable(v);
    sq_pushstring(v, "std_stream", -1);
    if (sq_get(v, -2) < 0)
    {
        // The failed lookup consumed the key and left an error in the VM, so the error is cleared
        // and the key pushed again for the final sq_newslot.
        sq_reseterror(v);
        sq_pushstring(v, "std_stream", -1);
        sq_newclass(v, SQFalse);
        sq_settypetag(v, -1, SQSTD_STREAM_TYPE_TAG);
        sqstd_registerfunctions(v, _stream_methods, false);
        sq_pushroottable(v);
        sq_pushstring(v, "stream", -1);
        // The stack is now registry, key, class, root table, "stream", so -3 is the class. Copying
        // it leaves the original in place for the registry slot.
        sq_push(v, -3);
        sq_newslot(v, -3, SQFalse);
        sq_poptop(v);
        sq_newslot(v, -3, SQFalse);
    }
    // Drops the registry table and, when the class already existed, the class that the lookup
    // pushed.
    sq_settop(v, top);
}

} // namespace

// The target table or class must be on the stack top. Key and closure go above it, which puts it
// at -3, and sq_newslot pops both, so each round starts from the same stack.
void sqstd_registerfunctions(HSQUIRRELVM v, const SQRegFunction* functions, bool setnames)
{
    for (const SQRegFunction* f = functions; f->name; ++f)
    {
        sq_pushstring(v, f->name, -1);
        sq_newclosure(v, f->f, 0);
        sq_setparamscheck(v, f->nparamscheck, f->typemask);
        if (setnames)
            sq_setnativeclosurename(v, -1, f->name);
        sq_newslot(v, -3, SQFalse);
    }
}

SQRESULT declare_stream(HSQUIRRELVM v, const SQChar* name, SQUserPointer typetag, const SQChar* regkey,
                        const SQRegFunction* methods, const SQRegFunction* globals)
{
    if (sq_gettype(v, -1) != OT_TABLE)
        return sq_throwerror(v, "table expected");
    const SQInteger top = sq_gettop(v);
    // Must come before the "std_stream" lookup below, which fails if the base class was never
    // registered.
    init_streamclass(v);

    sq_pushregistrytable(v);
    // The key goes in beneath the base class, so once sq_newclass has replaced the base with the
    // new class, the stack is registry, key, class, as sq_newslot needs.
    sq_pushstring(v, regkey, -1);
    sq_pushstring(v, "std_stream", -1);
    if (sq_get(v, -3) < 0)
    {
        sq_settop(v, top);
        return SQ_ERROR;
    }
    // SQTrue takes the class on the stack top as the base, which gives the new class the shared
    // methods and lets its instances pass the tag check in GetStream.
    sq_newclass(v, SQTrue);
    sq_settypetag(v, -1, typetag);
    sqstd_registerfunctions(v, methods, true);
    sq_newslot(v, -3, SQFalse);
    sq_poptop(v);

    // With the registry popped, the caller's table is on top again and receives the global
    // functions.
    sqstd_registerfunctions(v, globals, true);
    sq_pushstring(v, name, -1);
    sq_pushregistrytable(v);
    sq_pushstring(v, regkey, -1);
    sq_get(v, -2);
    // Removing the registry from under the fetched class leaves table, name, class, so the slot
    // goes into the caller's table and both names refer to one class.
    sq_remove(v, -2);
    sq_newslot(v, -3, SQFalse);
    sq_settop(v, top);
    return SQ_OK;
}
