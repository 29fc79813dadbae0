// Compiled closures as byte streams: a prototype with all its nested
// prototypes, written and read through caller-supplied stream functions.
//
// Streams come from data and mod folders, so the reader trusts nothing: every
// count, length, opcode, register, literal index and jump is checked against
// what the stream and the function hold, and a stream that fails any check is
// refused before anything can run it.
#include "external/squirrel/squirrel/sqclosure.h"

#include "external/squirrel/squirrel/sqstate.h"
#include "external/squirrel/squirrel/sqstring.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace
{
// Tags are written as raw integers, so the quoted letters are their bytes in little-endian order.
// The head and tail enclose the whole stream; the part tag separates the sections of a prototype,
// so a section read at the wrong length shows up at the next tag.
constexpr SQUnsignedInteger32 SQ_CLOSURESTREAM_HEAD = 0x53514952; // "RIQS"
constexpr SQUnsignedInteger32 SQ_CLOSURESTREAM_PART = 0x50415254; // "TRAP"
constexpr SQUnsignedInteger32 SQ_CLOSURESTREAM_TAIL = 0x5441494C; // "LIAT"

// Bounds a valid stream never reaches: the compiler gives a function at most
// 256 registers, and no compiled script comes near the other limits.
constexpr SQInteger MAX_STACK_SIZE = 256;
// Applies to each count of a prototype by itself. It also keeps the byte sizes computed from
// counts small: 1,048,576 line records of 8 bytes come to 8 MiB, well inside 32 bits.
constexpr SQInteger MAX_ITEMS = 1 << 20;
// 67,108,864, low enough that adding one to a length can't overflow.
constexpr SQInteger MAX_STRING_LENGTH = 64 << 20;
// Limits the recursion of LoadPrototype, and with it the native stack a stream can use up. The
// outermost function has depth 0, so depth 256 is still accepted.
constexpr SQInteger MAX_NESTING = 256;

#define SQ_CORRUPTED_STREAM "invalid or corrupted closure stream"

// A change of either size would change the stream format without any other error. Byte order isn't
// converted either, so a stream suits machines of the same byte order.
static_assert(sizeof(SQLineInfo) == 8 && sizeof(SQInteger) == 4,
              "line records and register positions are stored as they are");

// Anything but a full write is a failure. A size of zero still calls the stream function, which
// then has to return 0. The cast is there because the function type takes a non-const pointer for
// both directions.
bool SafeWrite(SQVM* v, SQStreamFunction write, SQUserPointer up, const void* dest, SQInteger size)
{
    if (write(up, const_cast<void*>(dest), size) != size)
    {
        v->Raise_Error("io error (write function failure)");
        return false;
    }
    return true;
}

// A size of zero succeeds without calling the stream function, so empty strings and empty lists
// need no special case in the callers. A short read counts as a failure.
bool SafeRead(SQVM* v, SQStreamFunction read, SQUserPointer up, void* dest, SQInteger size)
{
    if (size && read(up, dest, size) != size)
    {
        v->Raise_Error("io error, read function failure, the origin stream could be corrupted/trucated");
        return false;
    }
    return true;
}

bool WriteTag(SQVM* v, SQStreamFunction write, SQUserPointer up, SQUnsignedInteger32 tag)
{
    return SafeWrite(v, write, up, &tag, sizeof(tag));
}

// Raises one of two errors: SafeRead's when the stream ends early, the corrupted-stream error when
// four bytes were read but differ from the tag.
bool CheckTag(SQVM* v, SQStreamFunction read, SQUserPointer up, SQUnsignedInteger32 tag)
{
    SQUnsignedInteger32 t;
    if (!SafeRead(v, read, up, &t, sizeof(t)))
        return false;
    if (t != tag)
    {
        v->Raise_Error(SQ_CORRUPTED_STREAM);
        return false;
    }
    return true;
}

// Returns false so that a caller can raise the error and fail in one statement.
bool Corrupted(SQVM* v)
{
    v->Raise_Error(SQ_CORRUPTED_STREAM);
    return false;
}

// Writes a two-byte type and then the value: nothing for null, the raw bytes for a number, a
// four-byte length and the characters without a terminator for a string. "abc" takes 2 + 4 + 3 = 9
// bytes. ReadObject expects the same layout.
bool WriteObject(SQVM* v, SQUserPointer up, SQStreamFunction write, const SQObjectPtr& o)
{
    // The raw type leaves out the flag bits of the object type; ReadObject switches on this same
    // number.
    const unsigned short type = static_cast<unsigned short>(_RAW_TYPE(sq_type(o)));
    if (!SafeWrite(v, write, up, &type, sizeof(type)))
        return false;
    switch (sq_type(o))
    {
        case OT_STRING:
        {
            const SQInt32 len = _string(o)->_len;
            return SafeWrite(v, write, up, &len, sizeof(len)) && SafeWrite(v, write, up, _stringval(o), len);
        }
        case OT_INTEGER: return SafeWrite(v, write, up, &_integer(o), sizeof(SQInteger));
        case OT_FLOAT: return SafeWrite(v, write, up, &_float(o), sizeof(SQFloat));
        case OT_NULL: return true;
        // Booleans, tables and the other kinds end the save here. The type, and all that came
        // before it, has already gone to the stream function, so the caller is left with a partial
        // stream.
        default: v->Raise_Error("cannot serialize a %s", GetTypeName(o)); return false;
    }
}

// The reverse of WriteObject. The target is assigned only after the whole value has been read, so
// a failure leaves it as it was.
bool ReadObject(SQVM* v, SQUserPointer up, SQStreamFunction read, SQObjectPtr& o)
{
    unsigned short type;
    if (!SafeRead(v, read, up, &type, sizeof(type)))
        return false;
    switch (type)
    {
        case _RT_NULL: o.Null(); return true;
        case _RT_STRING:
        {
            SQInt32 len;
            if (!SafeRead(v, read, up, &len, sizeof(len)))
                return false;
            // Has to come before the buffer is requested, since the length decides its size.
            if (len < 0 || len > MAX_STRING_LENGTH)
                return Corrupted(v);
            // The scratch pad is one buffer shared by the whole state, so the string is made from
            // it before the next read can overwrite it. The length is passed along, so zero bytes
            // inside the string survive.
            SQChar* buffer = v->_sharedstate->GetScratchPad(len + 1);
            if (!SafeRead(v, read, up, buffer, len))
                return false;
            o = SQString::Create(v->_sharedstate, buffer, len);
            return true;
        }
        case _RT_INTEGER:
        {
            SQInteger i;
            if (!SafeRead(v, read, up, &i, sizeof(i)))
                return false;
            o = i;
            return true;
        }
        case _RT_FLOAT:
        {
            SQFloat f;
            if (!SafeRead(v, read, up, &f, sizeof(f)))
                return false;
            o = f;
            return true;
        }
        default:
            // An index past the last kind has no name to report.
            if (type >= _RT_COUNT)
                return Corrupted(v);
            v->Raise_Error("cannot serialize a %s", IdType2Name(static_cast<SQObjectType>(type)));
            return false;
    }
}

bool ReadInt(SQVM* v, SQUserPointer up, SQStreamFunction read, SQInteger& i)
{
    return SafeRead(v, read, up, &i, sizeof(i));
}

bool ReadUnsigned(SQVM* v, SQUserPointer up, SQStreamFunction read, SQUnsignedInteger& u)
{
    return SafeRead(v, read, up, &u, sizeof(u));
}

bool IsStringOrNull(const SQObject& o) { return sq_type(o) == OT_STRING || sq_type(o) == OT_NULL; }

// Every operand of every instruction addresses something the function holds;
// every jump lands on an instruction; the last instruction returns, so the
// loop can never run past the end.
bool CheckInstructions(const SQFunctionProto* f)
{
    const SQInteger n = f->_ninstructions;
    const SQInteger ss = f->_stacksize;
    // The empty function is ruled out first, which keeps n - 1 from becoming -1. A tail call in
    // last place isn't enough; the compiler's closing return has to be there.
    if (n == 0 || static_cast<SQOpcode>(f->_instructions[n - 1].op) != SQOpcode::RETURN_VALUE)
        return false;
    for (SQInteger pos = 0; pos < n; pos++)
    {
        const SQInstruction& i = f->_instructions[pos];
        const SQInteger a = i._arg0, w = i._arg1, b = i._arg2, c = i._arg3;
        // With 5 registers, 0 to 4 pass. The lower bound matters for W, which can be negative.
        const auto reg = [ss](SQInteger r) { return r >= 0 && r < ss; };
        const auto lit = [f](SQInteger l) { return l >= 0 && l < f->_nliterals; };
        // Offsets are 32-bit and may be anything: the target is computed in 64 bits.
        const auto jmp = [n, pos](int64_t offset)
        {
            // Offsets count from the following instruction. At position 3 of 10, an offset of -4
            // leads to 0 and 5 leads to 9, both accepted; -5 and 6 fall just outside.
            const int64_t to = static_cast<int64_t>(pos) + 1 + offset;
            return to >= 0 && to < n;
        };
        if (i.op >= SQ_OPCODE_COUNT)
            return false;
        bool ok;
        switch (static_cast<SQOpcode>(i.op))
        {
            case SQOpcode::LINE_MARK:
            case SQOpcode::POP_TRAPS: ok = true; break;
            case SQOpcode::LOAD_INTEGER:
            case SQOpcode::LOAD_FLOAT:
            case SQOpcode::LOAD_ROOT:
            case SQOpcode::LOAD_BOOLEAN:
            case SQOpcode::VARARG_COUNT:
            case SQOpcode::THROW_VALUE: ok = reg(a); break;
            case SQOpcode::LOAD_LITERAL: ok = reg(a) && lit(w); break;
            case SQOpcode::LOAD_TWO_LITERALS: ok = reg(a) && lit(w) && reg(b) && lit(c); break;
            // The callee's frame starts above the caller's this (register 0),
            // so that every nested call grows the stack towards its limit.
            case SQOpcode::TAIL_CALL:
            // B is the first of C consecutive registers. With 8 registers, B 5 and C 3 cover 5, 6
            // and 7 and pass; C 4 would need register 8 and is refused.
            case SQOpcode::CALL_FUNCTION: ok = reg(a) && reg(w) && b >= 1 && b + c <= ss; break;
            case SQOpcode::PREPARE_CALL: ok = reg(a) && reg(w) && reg(b) && reg(c); break;
            case SQOpcode::PREPARE_CALL_LITERAL: ok = reg(a) && lit(w) && reg(b) && reg(c); break;
            case SQOpcode::GET_LITERAL_KEY: ok = reg(a) && lit(w) && reg(b); break;
            case SQOpcode::COPY_REGISTER:
            case SQOpcode::VARARG_GET:
            case SQOpcode::GET_BASE:
            case SQOpcode::INCREMENT_LOCAL:
            case SQOpcode::POST_INCREMENT_LOCAL:
            case SQOpcode::NEGATE:
            case SQOpcode::LOGICAL_NOT:
            case SQOpcode::BITWISE_NOT:
            case SQOpcode::CLONE_VALUE:
            case SQOpcode::TYPE_OF:
            case SQOpcode::RESUME_GENERATOR: ok = reg(a) && reg(w); break;
            case SQOpcode::NEW_SLOT:
            case SQOpcode::SET_SLOT:
            case SQOpcode::COPY_TWO_REGISTERS: ok = reg(a) && reg(w) && reg(b) && reg(c); break;
            case SQOpcode::DELETE_SLOT:
            case SQOpcode::GET_SLOT:
            case SQOpcode::ARITHMETIC:
            case SQOpcode::BITWISE:
            case SQOpcode::COMPOUND_LOCAL:
            case SQOpcode::INCREMENT_SLOT:
            case SQOpcode::POST_INCREMENT_SLOT:
            case SQOpcode::COMPARE:
            case SQOpcode::HAS_KEY:
            case SQOpcode::INSTANCE_OF:
            case SQOpcode::SET_DELEGATE: ok = reg(a) && reg(w) && reg(b); break;
            case SQOpcode::TEST_EQUAL:
            // A nonzero C makes W a literal index instead of a register, so the limit it is held
            // to depends on C. ARRAY_APPEND works the same way.
            case SQOpcode::TEST_NOT_EQUAL: ok = reg(a) && reg(b) && (c ? lit(w) : reg(w)); break;
            // Without a value to return, W isn't used and may hold anything.
            case SQOpcode::RETURN_VALUE: ok = a == SQ_NO_REGISTER || reg(w); break;
            // Clears W registers from A on: with 10 registers and A 7, W may be at most 3.
            // Comparing with ss - a instead of adding A to W keeps a huge W from overflowing.
            case SQOpcode::LOAD_NULLS: ok = reg(a) && w <= ss - a; break;
            case SQOpcode::JUMP: ok = jmp(w); break;
            case SQOpcode::JUMP_IF_TRUE:
            case SQOpcode::JUMP_IF_FALSE:
            case SQOpcode::PUSH_TRAP: ok = reg(a) && jmp(w); break;
            case SQOpcode::LOAD_OUTER: ok = reg(a) && w >= 0; break;
            case SQOpcode::NEW_TABLE:
            // W is the initial size. Holding it to the instruction count stops a tiny stream from
            // asking for a huge allocation.
            case SQOpcode::NEW_ARRAY: ok = reg(a) && w >= 0 && w <= n; break;
            case SQOpcode::ARRAY_APPEND: ok = reg(a) && (c ? lit(w) : reg(w)); break;
            // W packs two registers, one in each half: 0x00030005 names 3 and 5.
            case SQOpcode::COMPOUND_SLOT: ok = reg(a) && w >= 0 && reg(w >> 16) && reg(w & 0xFFFF) && reg(b); break;
            case SQOpcode::AND_JUMP:
            case SQOpcode::OR_JUMP: ok = reg(a) && jmp(w) && reg(b); break;
            case SQOpcode::MAKE_CLOSURE: ok = reg(a) && w >= 0 && w < f->_nfunctions; break;
            // A is a flag (255: no value), not a register; W is read when it is
            // not 255, and is the yielded value whenever A is not 255.
            case SQOpcode::YIELD_VALUE: ok = (w == SQ_NO_REGISTER || reg(w)) && (a == SQ_NO_REGISTER || reg(w)); break;
            // B starts a group of three registers, so the last one, B + 2, must exist: with 8
            // registers, B can be 5 at most.
            case SQOpcode::FOREACH_STEP: ok = reg(a) && jmp(w) && b + 2 < ss; break;
            // This jump counts from its own position, so one is taken off to suit jmp: at position
            // 6, W 4 leads to 10. The subtraction is done in 64 bits because the lowest 32-bit W
            // would overflow.
            case SQOpcode::FOREACH_GENERATOR_END: ok = reg(a) && jmp(int64_t{w} - 1); break;
            // W -1 means no base class, and SQ_NO_REGISTER in B means no attributes.
            case SQOpcode::MAKE_CLASS: ok = reg(a) && (w == -1 || reg(w)) && (b == SQ_NO_REGISTER || reg(b)); break;
            case SQOpcode::NEW_SLOT_WITH_ATTRIBUTES:
                // With the flag set, the attributes are in the register just below B, so B 0 would
                // point before the frame.
                ok = reg(w) && reg(b) && reg(c) && (!(a & NEW_SLOT_ATTRIBUTES_FLAG) || b >= 1);
                break;
            // An opcode with no case above is refused even when its number is in range, so a new
            // opcode needs its operands described here before a stream can contain it.
            default: ok = false; break;
        }
        if (!ok)
            return false;
    }
    return true;
}

// The prototype's own records, and what its nested functions take from its registers.
bool CheckPrototype(const SQFunctionProto* f)
{
    // The parameters fill the first registers, hence at least one (this) and no more than the
    // stack size. These limits come first because the later checks compare against ss.
    const SQInteger ss = f->_stacksize;
    if (ss < 1 || ss > MAX_STACK_SIZE || f->_nparameters < 1 || f->_nparameters > ss ||
        f->_ndefaultparams > f->_nparameters)
        return false;
    if (!IsStringOrNull(f->_sourcename) || !IsStringOrNull(f->_name))
        return false;
    for (SQInteger i = 0; i < f->_nparameters; i++)
        if (sq_type(f->_parameters[i]) != OT_STRING)
            return false;
    // The position is unsigned, so one comparison with the stack size is enough.
    for (SQInteger i = 0; i < f->_nlocalvarinfos; i++)
        if (sq_type(f->_localvarinfos[i]._name) != OT_STRING ||
            f->_localvarinfos[i]._pos >= static_cast<SQUnsignedInteger>(ss))
            return false;
    for (SQInteger i = 0; i < f->_noutervalues; i++)
    {
        const SQOuterVar& o = f->_outervalues[i];
        if (sq_type(o._name) != OT_STRING)
            return false;
        // The source of a symbol is left unchecked here; for the other kinds it has to be an index
        // of zero or more. The upper limit of a local depends on the enclosing function, which
        // checks it in the loop below.
        if (o._type != otSYMBOL && (sq_type(o._src) != OT_INTEGER || _integer(o._src) < 0))
            return false;
    }
    for (SQInteger i = 0; i < f->_nfunctions; i++)
    {
        // Each nested prototype has already passed its own CheckPrototype during loading, so the
        // source of an otLOCAL value is known to be a non-negative integer. What remains is what
        // only the encloser can tell: whether the registers named exist in its frame.
        const SQFunctionProto* nested = _funcproto(f->_functions[i]);
        // Default parameters are registers of the enclosing function, read when the closure is
        // made. They were loaded as a raw block, so both bounds are tested: with 4 registers, 4
        // and -1 are refused.
        for (SQInteger d = 0; d < nested->_ndefaultparams; d++)
            if (nested->_defaultparams[d] < 0 || nested->_defaultparams[d] >= ss)
                return false;
        for (SQInteger o = 0; o < nested->_noutervalues; o++)
            if (nested->_outervalues[o]._type == otLOCAL && _integer(nested->_outervalues[o]._src) >= ss)
                return false;
    }
    return CheckInstructions(f);
}

// Reads the sections in the exact order SQFunctionProto::Save writes them, so a change to one
// needs the same change in the other. Values are stored first and checked together at the end,
// because the stack size that limits the registers is near the end of the stream. Returns false
// with an error raised, and assigns ret only on success.
bool LoadPrototype(SQVM* v, SQUserPointer up, SQStreamFunction read, SQObjectPtr& ret, SQInteger depth)
{
    if (depth > MAX_NESTING)
        return Corrupted(v);
    // The names precede the counts in the stream, but the prototype can't be allocated before the
    // counts are known, so they wait in locals.
    SQObjectPtr sourcename, name;
    if (!CheckTag(v, read, up, SQ_CLOSURESTREAM_PART) || !ReadObject(v, up, read, sourcename) ||
        !ReadObject(v, up, read, name) || !CheckTag(v, read, up, SQ_CLOSURESTREAM_PART))
        return false;
    SQInteger nliterals, nparameters, noutervalues, nlocalvarinfos, nlineinfos, ndefaultparams, ninstructions,
        nfunctions;
    // The order is that of the counts array in Save, not that of the arguments to Create. Each
    // count is limited as it is read, before it sizes an allocation or a block read.
    for (SQInteger* count : {&nliterals, &nparameters, &noutervalues, &nlocalvarinfos, &nlineinfos, &ndefaultparams,
                             &ninstructions, &nfunctions})
    {
        if (!ReadInt(v, up, read, *count))
            return false;
        if (*count < 0 || *count > MAX_ITEMS)
            return Corrupted(v);
    }
    // Tested again with the real stack size in CheckPrototype; here it keeps inconsistent counts
    // from reaching the allocation.
    if (nparameters < 1 || nparameters > MAX_STACK_SIZE || ndefaultparams > nparameters)
        return Corrupted(v);
    if (!CheckTag(v, read, up, SQ_CLOSURESTREAM_PART))
        return false;

    // Held from here on, so a failure part-way frees everything read so far.
    SQObjectPtr proto(SQFunctionProto::Create(ninstructions, nliterals, nparameters, nfunctions, noutervalues,
                                              nlineinfos, nlocalvarinfos, ndefaultparams));
    SQFunctionProto* f = _funcproto(proto);
    f->_sourcename = sourcename;
    f->_name = name;

    for (SQInteger i = 0; i < nliterals; i++)
        if (!ReadObject(v, up, read, f->_literals[i]))
            return false;
    if (!CheckTag(v, read, up, SQ_CLOSURESTREAM_PART))
        return false;
    for (SQInteger i = 0; i < nparameters; i++)
        if (!ReadObject(v, up, read, f->_parameters[i]))
            return false;
    if (!CheckTag(v, read, up, SQ_CLOSURESTREAM_PART))
        return false;
    for (SQInteger i = 0; i < noutervalues; i++)
    {
        SQUnsignedInteger type;
        SQObjectPtr src, outername;
        if (!ReadUnsigned(v, up, read, type) || !ReadObject(v, up, read, src) || !ReadObject(v, up, read, outername))
            return false;
        // The type is unsigned, so one comparison covers the range, and it has to pass before the
        // cast to the enum.
        if (type > otOUTER)
            return Corrupted(v);
        f->_outervalues[i] = SQOuterVar(outername, src, static_cast<SQOuterType>(type));
    }
    if (!CheckTag(v, read, up, SQ_CLOSURESTREAM_PART))
        return false;
    for (SQInteger i = 0; i < nlocalvarinfos; i++)
    {
        SQLocalVarInfo& lvi = f->_localvarinfos[i];
        if (!ReadObject(v, up, read, lvi._name) || !ReadUnsigned(v, up, read, lvi._pos) ||
            !ReadUnsigned(v, up, read, lvi._start_op) || !ReadUnsigned(v, up, read, lvi._end_op))
            return false;
    }
    // These three lists are read as whole blocks of memory. The registers and instructions in them
    // stay unchecked until CheckPrototype, so nothing before that call may act on them.
    if (!CheckTag(v, read, up, SQ_CLOSURESTREAM_PART) ||
        !SafeRead(v, read, up, f->_lineinfos, sizeof(SQLineInfo) * nlineinfos) ||
        !CheckTag(v, read, up, SQ_CLOSURESTREAM_PART) ||
        !SafeRead(v, read, up, f->_defaultparams, sizeof(SQInteger) * ndefaultparams) ||
        !CheckTag(v, read, up, SQ_CLOSURESTREAM_PART) ||
        !SafeRead(v, read, up, f->_instructions, sizeof(SQInstruction) * ninstructions) ||
        !CheckTag(v, read, up, SQ_CLOSURESTREAM_PART))
        return false;
    // Each nested prototype goes straight into its slot and arrives fully checked and fused, as
    // CheckPrototype below relies on.
    for (SQInteger i = 0; i < nfunctions; i++)
        if (!LoadPrototype(v, up, read, f->_functions[i], depth + 1))
            return false;
    unsigned char bgenerator, varparams;
    // The flags are read as single bytes and accepted only as 0 or 1, rather than being read into
    // a bool, where another bit pattern would be undefined.
    if (!ReadInt(v, up, read, f->_stacksize) || !SafeRead(v, read, up, &bgenerator, 1) ||
        !SafeRead(v, read, up, &varparams, 1))
        return false;
    if (bgenerator > 1 || varparams > 1)
        return Corrupted(v);
    f->_bgenerator = bgenerator != 0;
    f->_varparams = varparams != 0;
    if (!CheckPrototype(f))
        return Corrupted(v);
    // Must follow the check, which knows the instructions in their stored form. Save gets that
    // form back through Instruction.
    f->FuseInstructions();
    ret = proto;
    return true;
}
} // namespace

// Writes the names, the counts and then each list, with a part tag between sections, and stops at
// the first failure. Nested prototypes follow the instructions, each complete with its own tags;
// the stack size and the two flags close the record.
bool SQFunctionProto::Save(SQVM* v, SQUserPointer up, SQStreamFunction write)
{
    // LoadPrototype reads the counts in this order. All eight share one type, so swapping two
    // would compile and still produce unreadable streams.
    const SQInteger counts[] = {_nliterals,  _nparameters,    _noutervalues,  _nlocalvarinfos,
                                _nlineinfos, _ndefaultparams, _ninstructions, _nfunctions};
    if (!WriteTag(v, write, up, SQ_CLOSURESTREAM_PART) || !WriteObject(v, up, write, _sourcename) ||
        !WriteObject(v, up, write, _name) || !WriteTag(v, write, up, SQ_CLOSURESTREAM_PART))
        return false;
    for (const SQInteger& count : counts)
        if (!SafeWrite(v, write, up, &count, sizeof(count)))
            return false;
    if (!WriteTag(v, write, up, SQ_CLOSURESTREAM_PART))
        return false;
    for (SQInteger i = 0; i < _nliterals; i++)
        if (!WriteObject(v, up, write, _literals[i]))
            return false;
    if (!WriteTag(v, write, up, SQ_CLOSURESTREAM_PART))
        return false;
    for (SQInteger i = 0; i < _nparameters; i++)
        if (!WriteObject(v, up, write, _parameters[i]))
            return false;
    if (!WriteTag(v, write, up, SQ_CLOSURESTREAM_PART))
        return false;
    for (SQInteger i = 0; i < _noutervalues; i++)
    {
        // Widened to a fixed integer type, so the width in the stream doesn't depend on the
        // enum's.
        const SQUnsignedInteger type = static_cast<SQUnsignedInteger>(_outervalues[i]._type);
        if (!SafeWrite(v, write, up, &type, sizeof(type)) || !WriteObject(v, up, write, _outervalues[i]._src) ||
            !WriteObject(v, up, write, _outervalues[i]._name))
            return false;
    }
    if (!WriteTag(v, write, up, SQ_CLOSURESTREAM_PART))
        return false;
    for (SQInteger i = 0; i < _nlocalvarinfos; i++)
    {
        const SQLocalVarInfo& lvi = _localvarinfos[i];
        if (!WriteObject(v, up, write, lvi._name) || !SafeWrite(v, write, up, &lvi._pos, sizeof(lvi._pos)) ||
            !SafeWrite(v, write, up, &lvi._start_op, sizeof(lvi._start_op)) ||
            !SafeWrite(v, write, up, &lvi._end_op, sizeof(lvi._end_op)))
            return false;
    }
    if (!WriteTag(v, write, up, SQ_CLOSURESTREAM_PART) ||
        !SafeWrite(v, write, up, _lineinfos, sizeof(SQLineInfo) * _nlineinfos) ||
        !WriteTag(v, write, up, SQ_CLOSURESTREAM_PART) ||
        !SafeWrite(v, write, up, _defaultparams, sizeof(SQInteger) * _ndefaultparams) ||
        !WriteTag(v, write, up, SQ_CLOSURESTREAM_PART))
        return false;
    // The instructions as compiled, a block at a time.
    SQInstruction block[64];
    // Instructions are fetched one by one but written 64 at a time: 150 of them go out as 64, 64
    // and 22. The reader takes them as one block, since the stream holds no trace of the grouping.
    for (SQInteger done = 0; done < _ninstructions;)
    {
        const SQInteger n = std::min<SQInteger>(_ninstructions - done, 64);
        for (SQInteger i = 0; i < n; i++)
            block[i] = Instruction(done + i);
        if (!SafeWrite(v, write, up, block, sizeof(SQInstruction) * n))
            return false;
        done += n;
    }
    if (!WriteTag(v, write, up, SQ_CLOSURESTREAM_PART))
        return false;
    // Recurses depth first; the reader follows the same order and needs no index of the functions.
    for (SQInteger i = 0; i < _nfunctions; i++)
        if (!_funcproto(_functions[i])->Save(v, up, write))
            return false;
    const unsigned char bgenerator = _bgenerator ? 1 : 0, varparams = _varparams ? 1 : 0;
    return SafeWrite(v, write, up, &_stacksize, sizeof(_stacksize)) && SafeWrite(v, write, up, &bgenerator, 1) &&
           SafeWrite(v, write, up, &varparams, 1);
}

bool SQFunctionProto::Load(SQVM* v, SQUserPointer up, SQStreamFunction read, SQObjectPtr& ret)
{
    return LoadPrototype(v, up, read, ret, 0);
}

bool SQClosure::Save(SQVM* v, SQUserPointer up, SQStreamFunction write)
{
    // Stored so that a reader built with another character type can refuse the stream before it
    // reaches a string.
    const SQUnsignedInteger32 charsize = sizeof(SQChar);
    return WriteTag(v, write, up, SQ_CLOSURESTREAM_HEAD) && SafeWrite(v, write, up, &charsize, sizeof(charsize)) &&
           _funcproto(_function)->Save(v, up, write) && WriteTag(v, write, up, SQ_CLOSURESTREAM_TAIL);
}

// Accepts a stream only with its tail in place, so one cut off after the prototype yields no
// closure. ret is assigned last and keeps its old value on failure.
bool SQClosure::Load(SQVM* v, SQUserPointer up, SQStreamFunction read, SQObjectPtr& ret)
{
    SQUnsignedInteger32 charsize;
    if (!CheckTag(v, read, up, SQ_CLOSURESTREAM_HEAD) || !SafeRead(v, read, up, &charsize, sizeof(charsize)))
        return false;
    if (charsize != sizeof(SQChar))
        return Corrupted(v);
    // Holds the prototype, so it is freed if the tail check fails; on success the new closure's
    // own reference keeps it alive.
    SQObjectPtr func;
    if (!SQFunctionProto::Load(v, up, read, func) || !CheckTag(v, read, up, SQ_CLOSURESTREAM_TAIL))
        return false;
    ret = SQClosure::Create(v->_sharedstate, _funcproto(func));
    return true;
}
