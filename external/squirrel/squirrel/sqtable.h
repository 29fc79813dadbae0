#pragma once
// The script table: a hash map over one node array per generation, with
// collision chains kept inside the array (a free node is taken from the top
// down) and a delegate for look-ups that miss. Iteration follows the node
// array, so the placement and rebuild rules below decide the order scripts see.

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
    struct _HashNode
    {
        _HashNode()
            : next(nullptr)
        {
        }
        SQObjectPtr val;
        SQObjectPtr key;
        _HashNode* next;
    };

    // A table of at least nInitialSize nodes (a power of two, at least 4).
    static SQTable* Create(SQSharedState* ss, SQInteger nInitialSize);
    // Use Create: objects live in machine memory.
    SQTable(SQSharedState* ss, SQInteger nInitialSize);
    ~SQTable();

    // Inline: the execution loop reads members and globals through it.
    [[gnu::always_inline]] bool Get(const SQObjectPtr& key, SQObjectPtr& val)
    {
        const SQObjectPtr* v = Slot(key);
        if (!v)
            return false;
        val = _realval(*v);
        return true;
    }
    // The stored value of a present key, or null for an absent key.
    [[gnu::always_inline]] SQObjectPtr* Slot(const SQObjectPtr& key)
    {
        if (sq_type(key) == OT_NULL)
            return nullptr;
        _HashNode* n = _Get(key, HashObj(key) & (_numofnodes - 1));
        return n ? &n->val : nullptr;
    }
    // Replaces the value of a present key; false for an absent key.
    bool Set(const SQObjectPtr& key, const SQObjectPtr& val);
    // Adds the key or replaces its value; true when the key was added.
    bool NewSlot(const SQObjectPtr& key, const SQObjectPtr& val);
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
    [[gnu::always_inline]] _HashNode* _Get(const SQObject& key, SQHash hash)
    {
        _HashNode* n = &_nodes[hash];
        do
        {
            if (SameKey(n->key, key))
                return n;
        } while ((n = n->next));
        return nullptr;
    }
    // The node for an absent key whose main position is h: the main position
    // when it is free or holds a guest of another chain (the guest moves to the
    // free node), else the free node, linked in after the main position. The
    // key is not written.
    _HashNode* PlaceNode(SQHash h);
    // Moves the free-node cursor down to a free node; false when none is left.
    bool FindFreeNode();
    void AllocNodes(SQInteger nSize);
    void Rehash(bool force);
    void ClearNodes();
    bool CopyInto(SQTable* nt, SQVM* deepCloneVm);

    SQSharedState* _sharedstate;
};
