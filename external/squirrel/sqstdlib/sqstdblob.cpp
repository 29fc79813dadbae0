// The script class `blob` and the blob library's functions.
#include "external/squirrel/sqstdlib/sqstdblob.h"

#include "external/squirrel/sqstdlib/sqstdstream.h"

#include <cstring>

namespace
{

// A byte buffer from the VM's allocator; size bytes in use of allocated.
struct SQBlob : public SQStream
{
    explicit SQBlob(SQInteger size)
    {
        _size = size;
        _allocated = size;
        _buf = static_cast<unsigned char*>(sq_malloc(static_cast<SQUnsignedInteger>(size)));
        memset(_buf, 0, static_cast<size_t>(size));
        _ptr = 0;
        _owns = true;
    }
    ~SQBlob() override
    {
        // sq_free is given the byte count of the block, so _allocated must stay equal to what
        // sq_malloc was last asked for; _size may be smaller.
        if (_owns)
            sq_free(_buf, static_cast<SQUnsignedInteger>(_allocated));
    }

    SQInteger Read(void* buffer, SQInteger size) override
    {
        // Cuts the request to what is left after the position. With 10 bytes in use and the
        // position at 8, a request for 5 copies 2 and returns 2.
        if (size > _size - _ptr)
            size = _size - _ptr;
        if (size <= 0)
            return 0;
        memcpy(buffer, _buf + _ptr, static_cast<size_t>(size));
        _ptr += size;
        return size;
    }
    SQInteger Write(void* buffer, SQInteger size) override
    {
        if (size <= 0)
            return 0;
        const SQInteger need = _ptr + size;
        if (need > _size)
        {
            // Growth doubles the length in use, so that a run of small writes does not copy the
            // buffer each time. With 4 of 4 bytes in use and the position at 4, writing 2 bytes
            // allocates 8 and sets the length to 6, while writing 10 needs 14 and allocates
            // exactly that. Either size exceeds _allocated, so this call never shrinks the buffer.
            if (need > _allocated && !Resize(_size * 2 < need ? need : _size * 2))
                return 0;
            _size = need;
        }
        memcpy(_buf + _ptr, buffer, static_cast<size_t>(size));
        _ptr += size;
        return size;
    }
    // A new zeroed buffer of n bytes keeps the first min(n, size) bytes; the
    // size is never raised.
    bool Resize(SQInteger n)
    {
        if (!_owns)
            return false;
        if (n == _allocated)
            return true;
        unsigned char* next = static_cast<unsigned char*>(sq_malloc(static_cast<SQUnsignedInteger>(n)));
        memset(next, 0, static_cast<size_t>(n));
        memcpy(next, _buf, static_cast<size_t>(_size < n ? _size : n));
        sq_free(_buf, static_cast<SQUnsignedInteger>(_allocated));
        _buf = next;
        _allocated = n;
        if (_size > n)
            _size = n;
        if (_ptr > n)
            _ptr = n;
        return true;
    }
    SQInteger Flush() override { return 0; }
    SQInteger Tell() override { return _ptr; }
    SQInteger Len() override { return _size; }
    SQInteger Seek(SQInteger offset, SQInteger origin) override
    {
        SQInteger target;
        switch (origin)
        {
            case SQ_SEEK_CUR: target = _ptr + offset; break;
            case SQ_SEEK_SET: target = offset; break;
            case SQ_SEEK_END:
                if (offset > 0)
                    return -1;
                target = _size + offset;
                break;
            default: return -1;
        }
        // The position may stand on the end (target equal to _size) but not past it, so no gap of
        // unwritten bytes can arise before the next write. A refused seek leaves the position
        // where it was.
        if (target < 0 || target > _size)
            return -1;
        _ptr = target;
        return 0;
    }
    bool IsValid() override { return _buf != nullptr; }
    bool EOS() override { return _ptr == _size; }

    // 0 <= _ptr <= _size <= _allocated holds between calls; Read, Write and the index methods rely
    // on it to stay inside the buffer.
    SQInteger _size;
    SQInteger _allocated;
    SQInteger _ptr;
    unsigned char* _buf;
    bool _owns;
};

// Fetches the blob of `this`; an instance of any other class is refused.
SQBlob* GetBlob(HSQUIRRELVM v)
{
    SQUserPointer p = nullptr;
    if (sq_getinstanceup(v, 1, &p, SQSTD_BLOB_TYPE_TAG) < 0)
        return nullptr;
    SQBlob* blob = static_cast<SQBlob*>(p);
    if (!blob || !blob->IsValid())
    {
        sq_throwerror(v, "the stream is invalid");
        return nullptr;
    }
    return blob;
}

SQInteger _blob_releasehook(SQUserPointer p, SQInteger)
{
    sqstd_delete(static_cast<SQBlob*>(p));
    return 1;
}

SQInteger _blob_constructor(HSQUIRRELVM v)
{
    SQInteger size = 0;
    if (sq_gettop(v) == 2)
    {
        sq_getinteger(v, 2, &size);
        if (size < 0)
            return sq_throwerror(v, "cannot create blob with negative size");
    }
    SQBlob* blob = sqstd_new<SQBlob>(size);
    // Until the instance has accepted the pointer nothing else owns the blob, so a failure must
    // delete it here. The release hook follows the success, as from then on the instance owns it.
    if (sq_setinstanceup(v, 1, blob) < 0)
    {
        sqstd_delete(blob);
        return sq_throwerror(v, "cannot create blob");
    }
    sq_setreleasehook(v, 1, _blob_releasehook);
    return 0;
}

SQInteger _blob_resize(HSQUIRRELVM v)
{
    SQBlob* self = GetBlob(v);
    if (!self)
        return SQ_ERROR;
    SQInteger size = 0;
    sq_getinteger(v, 2, &size);
    // A negative size would ask the allocator for a huge block.
    if (size < 0 || !self->Resize(size))
        return sq_throwerror(v, "resize failed");
    return 0;
}

// Reverses the bytes of each whole unit of width bytes.
SQInteger SwapUnits(HSQUIRRELVM v, SQInteger width)
{
    SQBlob* self = GetBlob(v);
    if (!self)
        return SQ_ERROR;
    // A tail shorter than width stays as it is: 7 bytes with width 4 give one unit and leave the
    // last 3 bytes alone. The inner loop stops at half the width, since going on would swap the
    // pairs back.
    const SQInteger units = self->Len() / width;
    for (SQInteger u = 0; u < units; ++u)
    {
        unsigned char* p = self->_buf + u * width;
        for (SQInteger i = 0; i < width / 2; ++i)
        {
            const unsigned char t = p[i];
            p[i] = p[width - 1 - i];
            p[width - 1 - i] = t;
        }
    }
    return 0;
}

SQInteger _blob_swap2(HSQUIRRELVM v) { return SwapUnits(v, 2); }

SQInteger _blob_swap4(HSQUIRRELVM v) { return SwapUnits(v, 4); }

SQInteger _blob__set(HSQUIRRELVM v)
{
    SQBlob* self = GetBlob(v);
    if (!self)
        return SQ_ERROR;
    SQInteger index = 0, value = 0;
    sq_getinteger(v, 2, &index);
    sq_getinteger(v, 3, &value);
    if (index < 0 || index >= self->Len())
        return sq_throwerror(v, "index out of range");
    // Keeps the low 8 bits: 300 is stored as 44. The result pushed is the value as given, and the
    // stream position does not move.
    self->_buf[index] = static_cast<unsigned char>(value);
    sq_push(v, 3);
    return 1;
}

SQInteger _blob__get(HSQUIRRELVM v)
{
    SQBlob* self = GetBlob(v);
    if (!self)
        return SQ_ERROR;
    SQInteger index = 0;
    sq_getinteger(v, 2, &index);
    if (index < 0 || index >= self->Len())
        return sq_throwerror(v, "index out of range");
    sq_pushinteger(v, self->_buf[index]);
    return 1;
}

SQInteger _blob__typeof(HSQUIRRELVM v)
{
    sq_pushstring(v, "blob", -1);
    return 1;
}

SQInteger _blob__nexti(HSQUIRRELVM v)
{
    SQBlob* self = GetBlob(v);
    if (!self)
        return SQ_ERROR;
    // The foreach protocol: null asks for the first index, an index asks for the one after it, and
    // null in reply ends the loop. A blob of 2 bytes answers 0, 1, then null; an empty one answers
    // null at once.
    if (sq_gettype(v, 2) == OT_NULL)
    {
        if (self->Len() > 0)
            sq_pushinteger(v, 0);
        else
            sq_pushnull(v);
        return 1;
    }
    if (sq_gettype(v, 2) == OT_INTEGER)
    {
        SQInteger index = 0;
        sq_getinteger(v, 2, &index);
        if (index + 1 < self->Len())
            sq_pushinteger(v, index + 1);
        else
            sq_pushnull(v);
        return 1;
    }
    return sq_throwerror(v, "internal error (_nexti) wrong argument type");
}

// Each row gives name, function, argument count with `this` included (negative means at least that
// many) and type mask, where x is an instance and n a number. The row of nulls ends the table.
const SQRegFunction _blob_methods[] = {
    {"constructor", _blob_constructor, -1, "xn"},
    {"resize", _blob_resize, 2, "xn"},
    {"swap2", _blob_swap2, 1, "x"},
    {"swap4", _blob_swap4, 1, "x"},
    {"_set", _blob__set, 3, "xnn"},
    {"_get", _blob__get, 2, "xn"},
    {"_typeof", _blob__typeof, 1, "x"},
    {"_nexti", _blob__nexti, 2, "x"},
    {nullptr, nullptr, 0, nullptr},
};

// Reinterprets the bits instead of converting the number: 0x3F800000 (1065353216) becomes 1.0.
// memcpy does this without breaking the aliasing rules.
SQInteger _g_blob_casti2f(HSQUIRRELVM v)
{
    SQInteger i = 0;
    sq_getinteger(v, 2, &i);
    SQFloat f;
    memcpy(&f, &i, sizeof(f));
    sq_pushfloat(v, f);
    return 1;
}

SQInteger _g_blob_castf2i(HSQUIRRELVM v)
{
    SQFloat f = 0;
    sq_getfloat(v, 2, &f);
    SQInteger i;
    memcpy(&i, &f, sizeof(i));
    sq_pushinteger(v, i);
    return 1;
}

// Moves each byte to its mirrored place: 0x11223344 becomes 0x44332211. The unsigned type keeps n
// >> 24 from dragging sign bits in.
uint32_t Swap4(uint32_t n) { return (n >> 24) | ((n >> 8) & 0xFF00u) | ((n << 8) & 0xFF0000u) | (n << 24); }

SQInteger _g_blob_swap2(HSQUIRRELVM v)
{
    SQInteger i = 0;
    sq_getinteger(v, 2, &i);
    // The bits above the exchanged 16 bits are zero.
    const uint32_t n = static_cast<uint32_t>(i);
    // 0x1234 gives 0x3412, and -2, whose low half is 0xFFFE, gives 0xFEFF (65279).
    sq_pushinteger(v, static_cast<SQInteger>(((n & 0xFFu) << 8) | ((n >> 8) & 0xFFu)));
    return 1;
}

SQInteger _g_blob_swap4(HSQUIRRELVM v)
{
    SQInteger i = 0;
    sq_getinteger(v, 2, &i);
    sq_pushinteger(v, static_cast<SQInteger>(Swap4(static_cast<uint32_t>(i))));
    return 1;
}

SQInteger _g_blob_swapfloat(HSQUIRRELVM v)
{
    SQFloat f = 0;
    sq_getfloat(v, 2, &f);
    uint32_t bits;
    memcpy(&bits, &f, sizeof(bits));
    bits = Swap4(bits);
    memcpy(&f, &bits, sizeof(f));
    sq_pushfloat(v, f);
    return 1;
}

const SQRegFunction bloblib_funcs[] = {
    {"casti2f", _g_blob_casti2f, 2, ".n"}, {"castf2i", _g_blob_castf2i, 2, ".n"},     {"swap2", _g_blob_swap2, 2, ".n"},
    {"swap4", _g_blob_swap4, 2, ".n"},     {"swapfloat", _g_blob_swapfloat, 2, ".n"}, {nullptr, nullptr, 0, nullptr},
};

} // namespace

SQRESULT sqstd_register_bloblib(HSQUIRRELVM v)
{
    return declare_stream(v, "blob", SQSTD_BLOB_TYPE_TAG, "std_blob", _blob_methods, bloblib_funcs);
}

SQUserPointer sqstd_createblob(HSQUIRRELVM v, SQInteger size)
{
    const SQInteger top = sq_gettop(v);
    sq_pushregistrytable(v);
    sq_pushstring(v, "std_blob", -1);
    if (sq_get(v, -2) >= 0)
    {
        // Taking the registry table out from under the class leaves the class, `this` and the size
        // as sq_call expects them; the second sq_remove then takes the class out from under the
        // new instance.
        sq_remove(v, -2);
        sq_push(v, 1);
        sq_pushinteger(v, size);
        if (sq_call(v, 2, SQTrue, SQFalse) >= 0)
        {
            sq_remove(v, -2);
            SQUserPointer data = nullptr;
            if (sqstd_getblob(v, -1, &data) >= 0)
                return data;
        }
    }
    sq_settop(v, top);
    return nullptr;
}

// The pointer goes straight into the blob's buffer and stays owned by it: a resize, a write that
// grows the blob or its release frees that memory, so it must be fetched again afterwards.
SQRESULT sqstd_getblob(HSQUIRRELVM v, SQInteger idx, SQUserPointer* ptr)
{
    SQUserPointer p = nullptr;
    if (sq_gettype(v, idx) != OT_INSTANCE || sq_getinstanceup(v, idx, &p, SQSTD_BLOB_TYPE_TAG) < 0 || !p)
        return SQ_ERROR;
    *ptr = static_cast<SQBlob*>(p)->_buf;
    return SQ_OK;
}

SQInteger sqstd_getblobsize(HSQUIRRELVM v, SQInteger idx)
{
    SQUserPointer p = nullptr;
    if (sq_gettype(v, idx) != OT_INSTANCE || sq_getinstanceup(v, idx, &p, SQSTD_BLOB_TYPE_TAG) < 0 || !p)
        return -1;
    return static_cast<SQBlob*>(p)->Len();
}
