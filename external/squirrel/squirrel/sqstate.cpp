/*
 * Sets up and tears down the state that virtual machines share: the interned string table,
 * metamethod names, registry, default delegates and a scratch buffer. The constructor only clears
 * the pointers; Init must run before strings, tables or closures can be created from the state.
 * The destructor works in the opposite direction, dropping object references first and the
 * containers after them. RefTable is a chained hash table that counts references per object and
 * keeps each object alive until its count returns to zero. The free functions turn parameter type
 * strings into masks, native function lists into delegate tables and text into numbers.
 */
#include "external/squirrel/squirrel/sqstate.h"

#include "external/squirrel/squirrel/sqclosure.h"
#include "external/squirrel/squirrel/sqstring.h"
#include "external/squirrel/squirrel/sqtable.h"
#include "external/squirrel/squirrel/sqvm.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace
{
const SQChar* const SYSTEM_STRINGS[] = {"null",      "table",   "array", "closure",     "string",
                                        "userdata",  "integer", "float", "userpointer", "function",
                                        "generator", "thread",  "class", "instance",    "bool"};

// The position in this array is the index Init stores in _metamethodsmap and
// GetMetaMethodIdxByName returns, so the order has to follow the MT_ values. A missing entry would
// leave a null name at the end for Init to turn into a string.
const SQChar* const METAMETHOD_NAMES[MT_LAST] = {
    MM_ADD,   MM_SUB, MM_MUL,  MM_DIV,     MM_UNM,     MM_MODULO,   MM_SET,       MM_GET,       MM_TYPEOF,
    MM_NEXTI, MM_CMP, MM_CALL, MM_NEWSLOT, MM_DELSLOT, MM_TOSTRING, MM_NEWMEMBER, MM_INHERITED, MM_IN};

// Bit of a type index in a type mask.
constexpr SQInteger TypeBit(SQInteger typeIndex) { return SQInteger(1) << typeIndex; }

// Mask bits of one type letter; 0 for a character that is no type letter.
SQInteger TypeLetterMask(SQChar c)
{
    switch (c)
    {
        case 'o': return TypeBit(_RT_NULL);
        case 'i': return TypeBit(_RT_INTEGER);
        case 'f': return TypeBit(_RT_FLOAT);
        case 'n': return TypeBit(_RT_INTEGER) | TypeBit(_RT_FLOAT);
        case 'b': return TypeBit(_RT_BOOL);
        case 's': return TypeBit(_RT_STRING);
        case 't': return TypeBit(_RT_TABLE);
        case 'a': return TypeBit(_RT_ARRAY);
        case 'u': return TypeBit(_RT_USERDATA);
        case 'c': return TypeBit(_RT_CLOSURE) | TypeBit(_RT_NATIVECLOSURE);
        case 'g': return TypeBit(_RT_GENERATOR);
        case 'p': return TypeBit(_RT_USERPOINTER);
        case 'v': return TypeBit(_RT_THREAD);
        case 'y': return TypeBit(_RT_CLASS);
        case 'x': return TypeBit(_RT_INSTANCE);
        case 'r': return TypeBit(_RT_WEAKREF);
        default: return 0;
    }
}
} // namespace

// Appends one mask to res per parameter; letters joined by '|' share a mask. For "t|a n" the table
// bit waits in mask, the array bit joins it and both are pushed, then the integer and float bits
// of 'n' form a second entry. A '|' must directly follow its letter: "i |s" fails, while "i| s" is
// accepted. On failure res keeps the masks pushed so far.
bool CompileTypemask(SQIntVec& res, const SQChar* typemask)
{
    SQInteger mask = 0;
    for (SQInteger i = 0; typemask[i] != 0;)
    {
        const SQChar c = typemask[i];
        if (c == ' ')
        {
            i++;
            continue;
        }
        if (c == '.')
        {
            // -1 has every bit set, so any type matches. Letters gathered before the dot are
            // dropped: "i|." yields the single entry -1.
            res.push_back(-1);
            mask = 0;
            i++;
            continue;
        }
        const SQInteger bits = TypeLetterMask(c);
        if (!bits)
            return false;
        mask |= bits;
        i++;
        if (typemask[i] == '|')
        {
            i++;
            if (typemask[i] == 0)
                return false;
            continue;
        }
        res.push_back(mask);
        mask = 0;
    }
    return true;
}

// Builds a table of native closures from an array that ends at an entry with a null name. A null
// typemask leaves the closure's _typecheck empty; a malformed one makes the whole result a null
// object instead of a table.
SQObjectPtr CreateDefaultDelegate(SQSharedState* ss, const SQRegFunction* funcz)
{
    SQObjectPtr table(SQTable::Create(ss, 0));
    for (SQInteger i = 0; funcz[i].name != nullptr; i++)
    {
        SQObjectPtr closure(SQNativeClosure::Create(ss, funcz[i].f));
        SQNativeClosure* nc = _nativeclosure(closure);
        nc->_nparamscheck = funcz[i].nparamscheck;
        nc->_name = SQString::Create(ss, funcz[i].name);
        if (funcz[i].typemask && !CompileTypemask(nc->_typecheck, funcz[i].typemask))
            return SQObjectPtr();
        _table(table)->NewSlot(SQString::Create(ss, funcz[i].name), closure);
    }
    return table;
}

// A '.' anywhere in the text selects the float path, anything else is read as a base 10 integer.
// Conversion stops at the first unusable character, so "12abc" gives 12. If no digits can be read,
// the result is false and res stays untouched.
bool str2num(const SQChar* s, SQObjectPtr& res)
{
    SQChar* end;
    if (std::strchr(s, '.'))
    {
        const double r = std::strtod(s, &end);
        if (s == end)
            return false;
        // Beyond the float range the value saturates to an infinity.
        if (std::isfinite(r) && std::fabs(r) > FLT_MAX)
            res = SQObjectPtr(r > 0 ? HUGE_VALF : -HUGE_VALF);
        else
            res = SQObjectPtr(static_cast<SQFloat>(r));
        return true;
    }
    const long r = std::strtol(s, &end, 10);
    if (s == end)
        return false;
    // long can be wider than int, so the value is clamped before the cast: with a 64-bit long,
    // "3000000000" becomes INT_MAX.
    res = SQObjectPtr(static_cast<SQInteger>(r > INT_MAX ? INT_MAX : (r < INT_MIN ? INT_MIN : r)));
    return true;
}

// The null pointers let the destructor run even if Init never did, since it tests each one before
// deleting.
SQSharedState::SQSharedState()
    : _metamethods(nullptr)
    , _systemstrings(nullptr)
    , _types(nullptr)
    , _stringtable(nullptr)
    , _compilererrorhandler(nullptr)
    , _printfunc(nullptr)
    , _debuginfo(false)
    , _notifyallexceptions(false)
    , _scratchpad(nullptr)
    , _scratchpadsize(0)
{
}

void SQSharedState::Init()
{
    _scratchpad = nullptr;
    _scratchpadsize = 0;
    // The string table comes first because SQString::Create interns its strings there.
    sq_new(_stringtable, StringTable);
    sq_new(_metamethods, SQObjectPtrVec);
    sq_new(_systemstrings, SQObjectPtrVec);
    sq_new(_types, SQObjectPtrVec);
    _metamethodsmap = SQTable::Create(this, MT_LAST - 1);

    for (const SQChar* name : SYSTEM_STRINGS)
        _systemstrings->push_back(SQString::Create(this, name));
    for (const SQChar* name : METAMETHOD_NAMES)
    {
        _metamethods->push_back(SQString::Create(this, name));
        // The name was just pushed, so size() - 1 is its own index: the first name maps to 0.
        _table(_metamethodsmap)->NewSlot(_metamethods->back(), SQInteger(_metamethods->size() - 1));
    }
    _constructoridx = SQString::Create(this, "constructor");
    _registry = SQTable::Create(this, 0);
    _consts = SQTable::Create(this, 0);

    _table_default_delegate = CreateDefaultDelegate(this, _table_default_delegate_funcz);
    _array_default_delegate = CreateDefaultDelegate(this, _array_default_delegate_funcz);
    _string_default_delegate = CreateDefaultDelegate(this, _string_default_delegate_funcz);
    _number_default_delegate = CreateDefaultDelegate(this, _number_default_delegate_funcz);
    _closure_default_delegate = CreateDefaultDelegate(this, _closure_default_delegate_funcz);
    _generator_default_delegate = CreateDefaultDelegate(this, _generator_default_delegate_funcz);
    _thread_default_delegate = CreateDefaultDelegate(this, _thread_default_delegate_funcz);
    _class_default_delegate = CreateDefaultDelegate(this, _class_default_delegate_funcz);
    _instance_default_delegate = CreateDefaultDelegate(this, _instance_default_delegate_funcz);
    _weakref_default_delegate = CreateDefaultDelegate(this, _weakref_default_delegate_funcz);
}

SQSharedState::~SQSharedState()
{
    _constructoridx.Null();
    // Finalize empties each table before its reference goes, which breaks cycles that lead back to
    // the table. The type test skips objects that are still null because Init did not run.
    for (SQObjectPtr* table : {&_registry, &_consts, &_metamethodsmap})
    {
        if (sq_type(*table) == OT_TABLE)
            _table(*table)->Finalize();
        table->Null();
    }
    if (_systemstrings)
    {
        while (!_systemstrings->empty())
        {
            _systemstrings->back().Null();
            _systemstrings->pop_back();
        }
    }
    if (sq_type(_root_vm) == OT_THREAD)
        _thread(_root_vm)->Finalize();
    _root_vm.Null();

    _table_default_delegate.Null();
    _array_default_delegate.Null();
    _string_default_delegate.Null();
    _number_default_delegate.Null();
    _closure_default_delegate.Null();
    _generator_default_delegate.Null();
    _thread_default_delegate.Null();
    _class_default_delegate.Null();
    _instance_default_delegate.Null();
    _weakref_default_delegate.Null();

    // The table's own destructor runs only after this body, when the string table is already gone.
    // Its objects are therefore released here, as a dying string still has to remove itself from
    // that table.
    _refs_table.Finalize();
    if (_types)
        sq_delete(_types, SQObjectPtrVec);
    if (_systemstrings)
        sq_delete(_systemstrings, SQObjectPtrVec);
    if (_metamethods)
        sq_delete(_metamethods, SQObjectPtrVec);
    if (_stringtable)
        sq_delete(_stringtable, StringTable);
    if (_scratchpad)
        sq_vm_free(_scratchpad, _scratchpadsize);
}

// Returns -1 for a key that is not a string, for a name that is no metamethod, and before Init has
// built the map.
SQInteger SQSharedState::GetMetaMethodIdxByName(const SQObjectPtr& name)
{
    if (sq_type(name) != OT_STRING || sq_type(_metamethodsmap) != OT_TABLE)
        return -1;
    SQObjectPtr ret;
    if (_table(_metamethodsmap)->Get(name, ret))
        return _integer(ret);
    return -1;
}

// Returns a buffer shared by all callers; a later call may move it, so the pointer is good only
// until then. A size of zero or less returns the current buffer, which may be null.
SQChar* SQSharedState::GetScratchPad(SQInteger size)
{
    if (size > 0)
    {
        SQInteger newsize = 0;
        // Growth adds half again, and a buffer at least 32 times too large is halved. From empty,
        // a request for 100 allocates 150; a request for 4 then shrinks it to 75, as 150 >= 128,
        // and the next one leaves it alone.
        if (_scratchpadsize < size)
            newsize = size + (size >> 1);
        else if (_scratchpadsize >= (size << 5))
            newsize = _scratchpadsize >> 1;
        if (newsize)
        {
            _scratchpad = static_cast<SQChar*>(sq_vm_realloc(_scratchpad, _scratchpadsize, newsize));
            _scratchpadsize = newsize;
        }
    }
    return _scratchpad;
}

RefTable::RefTable()
    : _numofslots(0)
    , _slotused(0)
    , _nodes(nullptr)
    , _freelist(nullptr)
    , _buckets(nullptr)
{
    // Slot counts must be powers of two, because buckets are picked with hash & (_numofslots - 1).
    // Starting at 4 and doubling keeps that true.
    AllocNodes(4);
}

RefTable::~RefTable()
{
    for (SQUnsignedInteger n = 0; n < _numofslots; n++)
        _nodes[n].obj.~SQObjectPtr();
    // Buckets and nodes share one block, so this frees both; the objects inside had to be
    // destroyed by hand first.
    sq_vm_free(_buckets, BlockSize(_numofslots));
}

// Drops the held objects only. Chains, counts and the free list stay as they were, so this is a
// step before destruction and not a way to clear the table for reuse.
void RefTable::Finalize()
{
    for (SQUnsignedInteger n = 0; n < _numofslots; n++)
        _nodes[n].obj.Null();
}

void RefTable::AddRef(SQObject& obj)
{
    SQHash mainpos;
    RefNode* prev;
    RefNode* ref = Get(obj, mainpos, &prev, true);
    // A new node starts at 0, so the first AddRef brings it to 1.
    ref->refs++;
}

// Returns SQTrue only when this call removed the last reference; an unknown object or one with
// references left gives SQFalse.
SQBool RefTable::Release(SQObject& obj)
{
    SQHash mainpos;
    RefNode* prev;
    RefNode* ref = Get(obj, mainpos, &prev, false);
    if (!ref || --ref->refs != 0)
        return SQFalse;
    // No predecessor means the node heads its chain, so the bucket itself must be redirected.
    if (prev)
        prev->next = ref->next;
    else
        _buckets[mainpos] = ref->next;
    ref->next = _freelist;
    _freelist = ref;
    _slotused--;
    // Free nodes must hold a null object: they keep nothing alive, and Resize takes null as the
    // sign of an unused node.
    ref->obj.Null();
    return SQTrue;
}

// Moves every entry into a new block, which invalidates all RefNode pointers obtained earlier.
// Entries are hashed again because the mask changes: hash 5 sits in bucket 1 of 4 but in bucket 5
// of 8.
void RefTable::Resize(SQUnsignedInteger size)
{
    RefNode** oldbucks = _buckets;
    RefNode* oldnodes = _nodes;
    const SQUnsignedInteger oldnumofslots = _numofslots;
    AllocNodes(size);
    for (SQUnsignedInteger n = 0; n < oldnumofslots; n++)
    {
        RefNode& t = oldnodes[n];
        if (sq_type(t.obj) != OT_NULL)
        {
            RefNode* nn = Add(HashObj(t.obj) & (_numofslots - 1), t.obj);
            // Add resets the count to 0, so the old one has to be carried over.
            nn->refs = t.refs;
            t.obj.Null();
        }
    }
    for (SQUnsignedInteger n = 0; n < oldnumofslots; n++)
        oldnodes[n].obj.~SQObjectPtr();
    sq_vm_free(oldbucks, BlockSize(oldnumofslots));
}

// Takes the head of the free list without a test, so the caller must make sure a node is free, as
// Get does by resizing first.
RefTable::RefNode* RefTable::Add(SQHash mainpos, SQObject& obj)
{
    RefNode* t = _freelist;
    _freelist = t->next;
    t->obj = obj;
    t->refs = 0;
    t->next = _buckets[mainpos];
    _buckets[mainpos] = t;
    _slotused++;
    return t;
}

// Finds the node of obj, or null if it is absent and add is false. mainpos and prev give Release
// what it needs to unlink the node; prev is null when the node is first in its chain.
RefTable::RefNode* RefTable::Get(SQObject& obj, SQHash& mainpos, RefNode** prev, bool add)
{
    mainpos = HashObj(obj) & (_numofslots - 1);
    *prev = nullptr;
    RefNode* ref;
    for (ref = _buckets[mainpos]; ref; ref = ref->next)
    {
        if (SameKey(ref->obj, obj))
            return ref;
        *prev = ref;
    }
    if (add)
    {
        if (_slotused == _numofslots)
        {
            Resize(_numofslots * 2);
            // The bucket computed above belongs to the old slot count.
            mainpos = HashObj(obj) & (_numofslots - 1);
        }
        ref = Add(mainpos, obj);
        *prev = nullptr;
    }
    return ref;
}

// Overwrites the members without freeing the previous block, so Resize saves the old pointers
// beforehand. The block holds the bucket pointers first and the nodes right behind them.
void RefTable::AllocNodes(SQUnsignedInteger size)
{
    RefNode** bucks = static_cast<RefNode**>(sq_vm_malloc(BlockSize(size)));
    RefNode* nodes = reinterpret_cast<RefNode*>(bucks + size);
    for (SQUnsignedInteger n = 0; n < size; n++)
    {
        bucks[n] = nullptr;
        // The memory is raw, so obj must be constructed before anything is assigned to it.
        new (&nodes[n]) RefNode;
        nodes[n].refs = 0;
        // Links all nodes into the initial free list; with size 4 that is 0, 1, 2, 3, then null.
        nodes[n].next = n + 1 < size ? &nodes[n + 1] : nullptr;
    }
    _buckets = bucks;
    _nodes = nodes;
    _freelist = nodes;
    _slotused = 0;
    _numofslots = size;
}
