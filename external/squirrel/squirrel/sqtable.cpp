#include "external/squirrel/squirrel/sqtable.h"

#include "external/squirrel/squirrel/sqvm.h"

namespace
{
const SQInteger MINPOWER2 = 4;
}

SQTable::SQTable(SQSharedState* ss, SQInteger nInitialSize)
    : _sharedstate(ss)
{
    SQInteger pow2size = MINPOWER2;
    while (nInitialSize > pow2size)
        pow2size = pow2size << 1;
    AllocNodes(pow2size);
    _usednodes = 0;
}

SQTable* SQTable::Create(SQSharedState* ss, SQInteger nInitialSize) { return sq_construct<SQTable>(ss, nInitialSize); }

SQTable::~SQTable()
{
    SetDelegate(nullptr);
    for (SQInteger i = 0; i < _numofnodes; i++)
        _nodes[i].~_HashNode();
    sq_vm_free(_nodes, _numofnodes * sizeof(_HashNode));
}

void SQTable::Release() { sq_destruct(this); }

void SQTable::AllocNodes(SQInteger nSize)
{
    _HashNode* nodes = static_cast<_HashNode*>(sq_vm_malloc(sizeof(_HashNode) * nSize));
    for (SQInteger i = 0; i < nSize; i++)
        new (&nodes[i]) _HashNode;
    _numofnodes = nSize;
    _nodes = nodes;
    _firstfree = &_nodes[_numofnodes - 1];
}

bool SQTable::Set(const SQObjectPtr& key, const SQObjectPtr& val)
{
    SQObjectPtr* v = Slot(key);
    if (!v)
        return false;
    *v = val;
    return true;
}

namespace
{
// Moves a value into a null holder, leaving the source null; no count changes.
inline void MoveInto(SQObjectPtr& to, SQObjectPtr& from)
{
    static_cast<SQObject&>(to) = from;
    from._type = OT_NULL;
    from._unVal.raw = 0;
}
} // namespace

[[gnu::always_inline]] inline SQTable::_HashNode* SQTable::PlaceNode(SQHash h)
{
    _HashNode* mp = &_nodes[h];
    if (sq_type(mp->key) == OT_NULL)
        return mp;
    _HashNode* n = _firstfree;
    _HashNode* othern = &_nodes[HashObj(mp->key) & (_numofnodes - 1)];
    if (mp > n && othern != mp)
    {
        // The occupant is a guest of another chain: move it to the free node.
        while (othern->next != mp)
            othern = othern->next;
        othern->next = n;
        MoveInto(n->key, mp->key);
        MoveInto(n->val, mp->val);
        n->next = mp->next;
        mp->next = nullptr;
        return mp;
    }
    n->next = mp->next;
    mp->next = n;
    return n;
}

[[gnu::always_inline]] inline bool SQTable::FindFreeNode()
{
    // The cursor lives in a register while it walks.
    _HashNode* n = _firstfree;
    while (sq_type(n->key) != OT_NULL || n->next != nullptr)
    {
        if (n == _nodes)
        {
            _firstfree = n;
            return false;
        }
        n--;
    }
    _firstfree = n;
    return true;
}

bool SQTable::NewSlot(const SQObjectPtr& key, const SQObjectPtr& val)
{
    // A key or value living in this table's nodes could be moved by the
    // placement or freed by a rebuild: such ones are copied first.
    const auto inNodes = [this](const SQObjectPtr& o)
    {
        const uintptr_t at = reinterpret_cast<uintptr_t>(&o);
        return at >= reinterpret_cast<uintptr_t>(_nodes) && at < reinterpret_cast<uintptr_t>(_nodes + _numofnodes);
    };
    if (inNodes(key) || inNodes(val))
    {
        const SQObjectPtr keyCopy(key), valCopy(val);
        return NewSlot(keyCopy, valCopy);
    }
    bool rebuilt = false;
    for (;;)
    {
        const SQHash h = HashObj(key) & (_numofnodes - 1);
        _HashNode* n = _Get(key, h);
        if (n)
        {
            // Present, or carried over by the rebuild with a null value.
            n->val = val;
            return rebuilt;
        }
        _HashNode* mp = PlaceNode(h);
        mp->key = key;
        if (FindFreeNode())
        {
            mp->val = val;
            _usednodes++;
            return true;
        }
        // No free node left: rebuild, which carries the key over, and go again.
        Rehash(true);
        rebuilt = true;
    }
}

void SQTable::Rehash(bool force)
{
    SQInteger oldsize = _numofnodes;
    if (oldsize < MINPOWER2)
        oldsize = MINPOWER2;
    const SQInteger realoldsize = _numofnodes;
    _HashNode* nold = _nodes;
    const SQInteger nelems = CountUsed();
    if (nelems >= oldsize - oldsize / 4)
        AllocNodes(oldsize * 2);
    else if (nelems <= oldsize / 4 && oldsize > MINPOWER2)
        AllocNodes(oldsize / 2);
    else if (force)
        AllocNodes(oldsize);
    else
        return;
    // Old keys are unique and the new array has room for all of them (a key
    // waiting for its value included), so each one is placed and moved over
    // without a search and without count changes. Every old node is null
    // afterwards, so the old array needs no destruction pass.
    _usednodes = 0;
    for (SQInteger i = 0; i < realoldsize; i++)
    {
        _HashNode* old = nold + i;
        if (sq_type(old->key) == OT_NULL)
        {
            // A keyless node holds no value; dropping one anyway keeps that true.
            old->val.Null();
            continue;
        }
        _HashNode* mp = PlaceNode(HashObj(old->key) & (_numofnodes - 1));
        MoveInto(mp->key, old->key);
        MoveInto(mp->val, old->val);
        FindFreeNode();
        _usednodes++;
    }
    sq_vm_free(nold, realoldsize * sizeof(_HashNode));
}

void SQTable::Remove(const SQObjectPtr& key)
{
    if (sq_type(key) == OT_NULL)
        return;
    _HashNode* n = _Get(key, HashObj(key) & (_numofnodes - 1));
    if (n)
    {
        // Released only once the table is consistent again.
        SQObjectPtr oldkey(n->key), oldval(n->val);
        n->val.Null();
        n->key.Null();
        _usednodes--;
        Rehash(false);
    }
}

SQInteger SQTable::Next(bool getweakrefs, const SQObjectPtr& refpos, SQObjectPtr& outkey, SQObjectPtr& outval)
{
    SQInteger idx = TranslateIndex(refpos);
    if (idx < 0)
        return -1;
    while (idx < _numofnodes)
    {
        _HashNode& n = _nodes[idx];
        if (sq_type(n.key) != OT_NULL)
        {
            outkey = n.key;
            if (getweakrefs)
                outval = n.val;
            else
                outval = _realval(n.val);
            return idx + 1;
        }
        ++idx;
    }
    return -1;
}

bool SQTable::CopyInto(SQTable* nt, SQVM* deepCloneVm)
{
    SQObjectPtr refpos, key, val;
    SQInteger ridx;
    while ((ridx = Next(true, refpos, key, val)) != -1)
    {
        if (deepCloneVm)
        {
            SQObjectPtr copy;
            if (!SQDeepClone(deepCloneVm, val, copy))
                return false;
            val = copy;
        }
        nt->NewSlot(key, val);
        refpos = ridx;
    }
    nt->SetDelegate(_delegate);
    return true;
}

SQTable* SQTable::Clone()
{
    SQTable* nt = Create(_sharedstate, _numofnodes);
    CopyInto(nt, nullptr);
    return nt;
}

SQTable* SQTable::DeepClone(SQVM* v)
{
    SQPathMark mark(this, SQ_MARK_DEEPCLONE);
    if (!mark.Entered())
    {
        v->Raise_Error(SQ_DEEPCLONE_CYCLE_ERROR);
        return nullptr;
    }
    SQTable* nt = Create(_sharedstate, _numofnodes);
    if (!CopyInto(nt, v))
    {
        nt->Release();
        return nullptr;
    }
    return nt;
}

void SQTable::ClearNodes()
{
    for (SQInteger i = 0; i < _numofnodes; i++)
    {
        _nodes[i].key.Null();
        _nodes[i].val.Null();
    }
}

void SQTable::Clear()
{
    ClearNodes();
    _usednodes = 0;
    Rehash(true);
}

void SQTable::Finalize()
{
    ClearNodes();
    for (SQInteger i = 0; i < _numofnodes; i++)
        _nodes[i].next = nullptr;
    _firstfree = &_nodes[_numofnodes - 1];
    _usednodes = 0;
    SetDelegate(nullptr);
}
