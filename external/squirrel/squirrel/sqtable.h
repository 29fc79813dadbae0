#pragma once
// The script table: a hash map over one node array per generation, with
// collision chains kept inside the array (a free node is taken from the top
// down) and a delegate for look-ups that miss. Iteration follows the node
// array, so the placement and rebuild rules below decide the order scripts see.
//
// A node is free when its key is null and it has no next. Keyless nodes hold
// a null value. The free-node cursor always rests on a free node between
// operations, and the table keeps count of the nodes that are not free, so a
// full table is known without walking it. A table that has had no collision
// since its last rebuild doubles by moving only the keys whose main position
// changes; it also keeps the OR of the hashes of the keys its node array has
// held, so a doubling that moves no key (integer keys counted up from 0) only
// empties the new upper half.

#include "external/squirrel/squirrel/sqobject.h"
#include "external/squirrel/squirrel/sqstring.h"

// Hash of a key: numbers and bools by payload (floats truncated), strings by
// their stored hash, objects by their address shifted right by 3.
[[gnu::always_inline]] inline SQHash HashObj(const SQObject& key)
{
    // Strings and integers first: nearly every key is one of them.
    if (sq_type(key) == OT_STRING)
        return _string(key)->_hash;
    if (sq_type(key) == OT_INTEGER || sq_type(key) == OT_BOOL)
        return static_cast<SQHash>(_integer(key));
    if (sq_type(key) == OT_FLOAT)
        return static_cast<SQHash>(sq_float_to_int(_float(key)));
    return static_cast<SQHash>(static_cast<intptr_t>(_rawval(key)) >> 3);
}

// Two keys are the same key when type word and payload are equal.
inline bool SameKey(const SQObject& a, const SQObject& b)
{
    return sq_type(a) == sq_type(b) && _rawval(a) == _rawval(b);
}

struct SQTable : public SQDelegable
{
    // 32 bytes: the value, the key split into payload and type word, and the
    // byte offset of the next node of the chain from the array's start (-1
    // for none), one add away from its address.
    struct _HashNode
    {
        SQObjectPtr val;
        SQObjectValue keyval;
        SQObjectType keytype;
        SQInt32 next;

        SQObject Key() const
        {
            SQObject k;
            k._type = keytype;
            k._unVal = keyval;
            return k;
        }
        [[gnu::always_inline]] bool IsKey(const SQObject& k) const
        {
            return keytype == sq_type(k) && keyval.raw == _rawval(k);
        }
        bool IsFree() const { return keytype == OT_NULL && next < 0; }
    };

    // A table of at least nInitialSize nodes (a power of two, at least 4).
    static SQTable* Create(SQSharedState* ss, SQInteger nInitialSize);
    // Use Create: objects live in machine memory.
    SQTable(SQSharedState* ss, SQInteger nInitialSize);
    ~SQTable();

    // Inline: the execution loop reads members and globals through it.
    [[gnu::always_inline]] bool Get(const SQObjectPtr& key, SQObjectPtr& val) { return ReadNode(Find(key), val); }
    // Get for a string key: its stored hash, without the other kinds' tests.
    [[gnu::always_inline]] bool GetByName(const SQObjectPtr& key, SQObjectPtr& val)
    {
        return ReadNode(FindFrom(key, _string(key)->_hash & (_numofnodes - 1)), val);
    }
    // The stored value of a present key, for updating in place; null for an
    // absent key.
    [[gnu::always_inline]] SQObjectPtr* Slot(const SQObjectPtr& key)
    {
        _HashNode* n = Find(key);
        if (!n)
            return nullptr;
        // The caller may store any value there (tested first: member look-ups
        // of classes come this way and should not write to the table).
        if (!_mayholdrefs)
            _mayholdrefs = true;
        return &n->val;
    }
    // Replaces the value of a present key; false for an absent key.
    bool Set(const SQObjectPtr& key, const SQObjectPtr& val);
    // Adds the key or replaces its value; true when the key was added.
    // Inline: the execution loop creates slots through it. A key whose main
    // position starts an empty chain (absent, then) goes straight there.
    [[gnu::always_inline]] bool NewSlot(const SQObjectPtr& key, const SQObjectPtr& val)
    {
        const SQHash h = sq_type(key) == OT_INTEGER ? static_cast<SQHash>(_integer(key)) : HashObj(key);
        _HashNode* mp = &_nodes[h & (_numofnodes - 1)];
        if (!mp->IsFree() || mp == _firstfree)
            return NewSlotPlaced(key, val);
        // The cursor rests on another free node, which stays free. It holds a
        // null value, so nothing is released, and plain keys and values (one
        // test for both) are not counted.
        mp->keytype = sq_type(key);
        mp->keyval = key._unVal;
        static_cast<SQObject&>(mp->val) = val;
        if ((sq_type(key) | sq_type(val)) & SQOBJECT_REF_COUNTED)
        {
            _mayholdrefs = true;
            __AddRef(mp->keytype, mp->keyval);
            __AddRef(mp->val._type, mp->val._unVal);
        }
        _hashbits |= h;
        _usednodes++;
        _takennodes++;
        return true;
    }
    void Remove(const SQObjectPtr& key);
    // The next position after the key and value found from refpos on, or -1.
    // getweakrefs gives values raw; otherwise a weakref gives its referent.
    SQInteger Next(bool getweakrefs, const SQObjectPtr& refpos, SQObjectPtr& outkey, SQObjectPtr& outval);
    SQTable* Clone();
    // Null after raising an error when the table contains itself.
    SQTable* DeepClone(SQVM* v);
    void Clear();
    // Empties the table and drops its delegate, even while it is counted.
    void Finalize();
    void Release() override;

    SQInteger CountUsed() const { return _usednodes; }
    SQInteger Capacity() const { return _numofnodes; }

    _HashNode* _firstfree;
    _HashNode* _nodes;
    SQInteger _numofnodes;
    SQInteger _usednodes;

private:
    [[gnu::always_inline]] _HashNode* Find(const SQObject& key)
    {
        // Integer keys hash to themselves: their case stays in line.
        if (sq_type(key) == OT_INTEGER) [[likely]]
            return FindFrom(key, static_cast<SQHash>(_integer(key)) & (_numofnodes - 1));
        // A null key would match a free node.
        if (sq_type(key) == OT_NULL)
            return nullptr;
        return FindFrom(key, HashObj(key) & (_numofnodes - 1));
    }
    [[gnu::always_inline]] _HashNode* FindFrom(const SQObject& key, SQHash mp)
    {
        _HashNode* n = &_nodes[mp];
        while (!n->IsKey(key))
        {
            if (n->next < 0)
                return nullptr;
            n = NodeAt(n->next);
        }
        return n;
    }
    // The value of a found node into val; false for none.
    [[gnu::always_inline]] static bool ReadNode(const _HashNode* n, SQObjectPtr& val)
    {
        if (!n)
            return false;
        val = _realval(n->val);
        return true;
    }
    [[gnu::always_inline]] static void WriteKey(_HashNode* n, const SQObject& key)
    {
        n->keytype = sq_type(key);
        n->keyval = key._unVal;
        __AddRef(n->keytype, n->keyval);
    }
    // Remembers that the table may hold counted values, which its release and
    // clearing then have to visit.
    [[gnu::always_inline]] void NoteValues(const SQObject& key, const SQObject& val)
    {
        if ((sq_type(key) | sq_type(val)) & SQOBJECT_REF_COUNTED)
            _mayholdrefs = true;
    }
    [[gnu::always_inline]] _HashNode* NodeAt(SQInt32 offset) const
    {
        return reinterpret_cast<_HashNode*>(reinterpret_cast<char*>(_nodes) + offset);
    }
    SQInt32 OffsetOf(const _HashNode* n) const
    {
        return static_cast<SQInt32>(reinterpret_cast<const char*>(n) - reinterpret_cast<const char*>(_nodes));
    }
    // NewSlot past its quick case: the search, collisions and rebuilds.
    bool NewSlotPlaced(const SQObjectPtr& key, const SQObjectPtr& val);
    // The node for an absent key whose main position is h: the main position
    // when it is free or holds a guest of another chain (the guest moves to the
    // free node), else the free node, linked in after the main position. The
    // key is not written.
    _HashNode* PlaceNode(SQHash h);
    // Moves the free-node cursor down to a free node; false when none is left.
    bool FindFreeNode();
    void AllocNodes(SQInteger nSize);
    // Makes count nodes from first on free, over whatever they held.
    static void EmptyNodes(_HashNode* first, SQInteger count);
    void Rehash(bool force);
    // Doubling of a table without chains: every key sits at its main
    // position, so each one stays at its index or moves up by the old size,
    // where the rebuild would place it too.
    void GrowWithoutChains();
    // Releases every key and value (chains stay as they are).
    void ClearNodes();
    void FreeNodes();
    bool CopyInto(SQTable* nt, SQVM* deepCloneVm);

    SQSharedState* _sharedstate;
    // Nodes that are not free: keyed ones, and keyless ones still in a chain.
    SQInteger _takennodes;
    // OR of the hashes of every key placed in this node array, removed ones
    // included: a doubling moves no key while the old capacity's bit is clear.
    SQHash _hashbits;
    // Set by the first collision after a rebuild; until then no node has a next.
    bool _haschains;
    // False while every key and value stored is a plain one (number, bool,
    // null, user pointer): such a table is released without visiting nodes.
    bool _mayholdrefs;
};
