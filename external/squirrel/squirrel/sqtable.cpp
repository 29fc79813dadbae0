#include "external/squirrel/squirrel/sqtable.h"

#include "external/squirrel/squirrel/sqvm.h"

#include <cstring>
#include <utility>

namespace
{
const SQInteger MINPOWER2 = 4;

// Moves a value into a null holder, leaving the source null; no count changes.
inline void MoveInto(SQObjectPtr& to, SQObjectPtr& from)
{
    static_cast<SQObject&>(to) = from;
    from._type = OT_NULL;
    from._unVal.raw = 0;
}
} // namespace

SQTable::SQTable(SQSharedState* ss, SQInteger nInitialSize)
    : _sharedstate(ss)
    , _mayholdrefs(false)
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
    FreeNodes();
}

void SQTable::Release() { sq_destruct(this); }

void SQTable::AllocNodes(SQInteger nSize)
{
    _HashNode* nodes = static_cast<_HashNode*>(sq_vm_malloc(sizeof(_HashNode) * nSize));
    EmptyNodes(nodes, nSize);
    _numofnodes = nSize;
    _nodes = nodes;
    _firstfree = &_nodes[_numofnodes - 1];
    _takennodes = 0;
    _hashbits = 0;
    _haschains = false;
}

void SQTable::EmptyNodes(_HashNode* first, SQInteger count)
{
    // One pattern stored whole into each node, no reads. The lowest nodes go
    // last: insertions after a doubling come there first, and find them cached.
    struct SEmptyNode
    {
        SQObject val;
        SQObjectValue keyval;
        SQObjectType keytype;
        SQInt32 next;
    };
    static_assert(sizeof(SEmptyNode) == sizeof(_HashNode));
    SEmptyNode empty;
    std::memset(&empty, 0, sizeof(empty));
    empty.val._type = OT_NULL;
    empty.keytype = OT_NULL;
    empty.next = -1;
    for (SQInteger i = count - 1; i >= 0; i--)
        std::memcpy(static_cast<void*>(first + i), &empty, sizeof(empty));
}

void SQTable::FreeNodes()
{
    // A table of plain values has nothing to release.
    if (_mayholdrefs)
        for (SQInteger i = 0; i < _numofnodes; i++)
        {
            __Release(_nodes[i].keytype, _nodes[i].keyval);
            _nodes[i].val.~SQObjectPtr();
        }
    sq_vm_free(_nodes, _numofnodes * sizeof(_HashNode));
}

bool SQTable::Set(const SQObjectPtr& key, const SQObjectPtr& val)
{
    _HashNode* n = Find(key);
    if (!n)
        return false;
    NoteValues(key, val);
    n->val = val;
    return true;
}

[[gnu::always_inline]] inline SQTable::_HashNode* SQTable::PlaceNode(SQHash h)
{
    _HashNode* mp = &_nodes[h];
    if (mp->keytype == OT_NULL)
    {
        // A keyless node still in a chain was counted as taken already.
        if (mp->next < 0)
            _takennodes++;
        return mp;
    }
    // The free node n becomes taken either way; mp stays taken.
    _HashNode* n = _firstfree;
    _takennodes++;
    _haschains = true;
    _HashNode* othern = &_nodes[HashObj(mp->Key()) & (_numofnodes - 1)];
    if (mp > n && othern != mp)
    {
        // The occupant is a guest of another chain: move it to the free node.
        const SQInt32 at = OffsetOf(mp);
        while (othern->next != at)
            othern = NodeAt(othern->next);
        othern->next = OffsetOf(n);
        n->keytype = mp->keytype;
        n->keyval = mp->keyval;
        MoveInto(n->val, mp->val);
        n->next = mp->next;
        mp->keytype = OT_NULL;
        mp->keyval.raw = 0;
        mp->next = -1;
        return mp;
    }
    n->next = mp->next;
    mp->next = OffsetOf(n);
    return n;
}

[[gnu::always_inline]] inline bool SQTable::FindFreeNode()
{
    // Every node taken: the walk down would find none.
    if (_takennodes >= _numofnodes)
    {
        _firstfree = _nodes;
        return false;
    }
    // The cursor lives in a register while it walks.
    _HashNode* n = _firstfree;
    while (!n->IsFree())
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

bool SQTable::NewSlotPlaced(const SQObjectPtr& key, const SQObjectPtr& val)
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
        return NewSlotPlaced(keyCopy, valCopy);
    }
    NoteValues(key, val);
    bool rebuilt = false;
    for (;;)
    {
        const SQHash hash = HashObj(key);
        _HashNode* n = FindFrom(key, hash & (_numofnodes - 1));
        if (n)
        {
            // Present, or carried over by the rebuild with a null value.
            n->val = val;
            return rebuilt;
        }
        _hashbits |= hash;
        _HashNode* mp = PlaceNode(hash & (_numofnodes - 1));
        WriteKey(mp, key);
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
    if (nelems >= oldsize - oldsize / 4 && !_haschains)
        return GrowWithoutChains();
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
    // without a search and without count changes. The old array is then freed
    // without a destruction pass: its keyless nodes hold null values, and
    // everything else has moved.
    _usednodes = 0;
    for (SQInteger i = 0; i < realoldsize; i++)
    {
        _HashNode* old = nold + i;
        if (old->keytype == OT_NULL)
            continue;
        const SQHash hash = HashObj(old->Key());
        _hashbits |= hash;
        _HashNode* mp = PlaceNode(hash & (_numofnodes - 1));
        mp->keytype = old->keytype;
        mp->keyval = old->keyval;
        static_cast<SQObject&>(mp->val) = old->val;
        FindFreeNode();
        _usednodes++;
    }
    sq_vm_free(nold, realoldsize * sizeof(_HashNode));
}

void SQTable::GrowWithoutChains()
{
    // The array grows in place where the allocator can manage it (the nodes
    // move bitwise otherwise); the new upper half starts empty, and each key
    // whose hash has the bit of the old size moves up by that size.
    const SQInteger c = _numofnodes;
    _HashNode* nodes = static_cast<_HashNode*>(sq_vm_realloc(_nodes, c * sizeof(_HashNode), c * 2 * sizeof(_HashNode)));
    EmptyNodes(nodes + c, c);
    // No key has it (integer keys counted up from 0): the lower half stays unread.
    if (static_cast<SQUnsignedInteger>(_hashbits) & static_cast<SQUnsignedInteger>(c))
        for (SQInteger i = 0; i < c; i++)
        {
            _HashNode* n = &nodes[i];
            if (n->keytype != OT_NULL && (HashObj(n->Key()) & static_cast<SQHash>(c)))
            {
                std::memcpy(static_cast<void*>(n + c), n, sizeof(_HashNode));
                EmptyNodes(n, 1);
            }
        }
    _nodes = nodes;
    _numofnodes = c * 2;
    // Without chains every taken node holds a key, the one waiting for its
    // value included, which a rebuild counts as used.
    _usednodes = _takennodes;
    // The cursor of a rebuild ends on the highest free node.
    _firstfree = &_nodes[_numofnodes - 1];
    while (!_firstfree->IsFree())
        _firstfree--;
}

void SQTable::Remove(const SQObjectPtr& key)
{
    _HashNode* n = Find(key);
    if (!n)
        return;
    // Released only once the table is consistent again.
    SQObjectPtr oldkey, oldval;
    static_cast<SQObject&>(oldkey) = n->Key();
    MoveInto(oldval, n->val);
    n->keytype = OT_NULL;
    n->keyval.raw = 0;
    // Its chain still runs through a node with a next: that one stays taken.
    if (n->next < 0)
        _takennodes--;
    _usednodes--;
    Rehash(false);
}

SQInteger SQTable::Next(bool getweakrefs, const SQObjectPtr& refpos, SQObjectPtr& outkey, SQObjectPtr& outval)
{
    SQInteger idx = TranslateIndex(refpos);
    if (idx < 0)
        return -1;
    while (idx < _numofnodes)
    {
        _HashNode& n = _nodes[idx];
        if (n.keytype != OT_NULL)
        {
            outkey = n.Key();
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
        SQReleaseObject(nt);
        return nullptr;
    }
    return nt;
}

void SQTable::ClearNodes()
{
    for (SQInteger i = 0; i < _numofnodes; i++)
    {
        _HashNode& n = _nodes[i];
        const SQObject key = n.Key();
        n.keytype = OT_NULL;
        n.keyval.raw = 0;
        __Release(key._type, key._unVal);
        n.val.Null();
    }
}

void SQTable::Clear()
{
    ClearNodes();
    _usednodes = 0;
    Rehash(true);
    _mayholdrefs = false;
}

void SQTable::Finalize()
{
    ClearNodes();
    for (SQInteger i = 0; i < _numofnodes; i++)
        _nodes[i].next = -1;
    _firstfree = &_nodes[_numofnodes - 1];
    _usednodes = 0;
    _takennodes = 0;
    _hashbits = 0;
    _haschains = false;
    _mayholdrefs = false;
    SetDelegate(nullptr);
}
