#include "external/squirrel/squirrel/sqclass.h"

#include "external/squirrel/squirrel/sqstate.h"
#include "external/squirrel/squirrel/sqvm.h"

SQClass::SQClass(SQSharedState* ss, SQClass* base)
    : _members(nullptr)
    , _base(base)
    , _typetag(nullptr)
    , _hook(nullptr)
    , _locked(false)
    , _sharedstate(ss)
    , _membercache{}
{
    _metamethods.resize(MT_LAST);
    if (_base)
    {
        _defaultvalues.copy(base->_defaultvalues);
        _methods.copy(base->_methods);
        _metamethods.copy(base->_metamethods);
        __ObjAddRef(_base);
        _members = base->_members->Clone();
    }
    else
    {
        _members = SQTable::Create(ss, 0);
    }
    __ObjAddRef(_members);
}

SQClass* SQClass::Create(SQSharedState* ss, SQClass* base) { return sq_construct<SQClass>(ss, base); }

void SQClass::Finalize()
{
    for (SQMemberCacheEntry& e : _membercache)
        e.key = nullptr;
    _attributes.Null();
    _defaultvalues.resize(0);
    _methods.resize(0);
    _metamethods.resize(0);
    __ObjRelease(_members);
    if (_base)
    {
        __ObjRelease(_base);
    }
}

SQClass::~SQClass() { Finalize(); }

bool SQClass::FindMemberInTable(const SQObjectPtr& key, SQInteger& idx)
{
    const SQObjectPtr* word = _members ? _members->Slot(key) : nullptr;
    if (!word)
        return false;
    idx = _integer(*word);
    if (_locked && sq_type(key) == OT_STRING)
    {
        // The new entry goes first; the one it displaces moves second, where the older one leaves.
        SQMemberCacheEntry* set = MemberCacheSet(_string(key));
        set[1] = set[0];
        set[0] = {_string(key), idx};
    }
    return true;
}

void SQClass::Release()
{
    if (_hook)
        _hook(_typetag, 0);
    this->~SQClass();
    sq_vm_free(this, sizeof(SQClass));
}

bool SQClass::NewSlot(SQSharedState* ss, const SQObjectPtr& key, const SQObjectPtr& val, bool bstatic)
{
    const bool isclosure = sq_type(val) == OT_CLOSURE || sq_type(val) == OT_NATIVECLOSURE;
    if (_locked || !_members)
        return false;
    SQObjectPtr temp;
    if (_members->Get(key, temp) && _isfield(temp))
    {
        _defaultvalues[_member_idx(temp)].val = val;
        return true;
    }
    if (isclosure || bstatic)
    {
        SQInteger mmidx;
        if (isclosure && (mmidx = ss->GetMetaMethodIdxByName(key)) != -1)
        {
            _metamethods[mmidx] = val;
        }
        else if (sq_type(temp) == OT_NULL)
        {
            SQClassMember m;
            m.val = val;
            _members->NewSlot(key, SQObjectPtr(_make_method_idx(_methods.size())));
            _methods.push_back(m);
        }
        else
        {
            _methods[_member_idx(temp)].val = val;
        }
        return true;
    }
    SQClassMember m;
    m.val = val;
    _members->NewSlot(key, SQObjectPtr(_make_field_idx(_defaultvalues.size())));
    _defaultvalues.push_back(m);
    return true;
}

bool SQClass::Get(const SQObjectPtr& key, SQObjectPtr& val)
{
    SQObjectPtr idx;
    if (!_members || !_members->Get(key, idx))
        return false;
    if (_isfield(idx))
        val = _realval(_defaultvalues[_member_idx(idx)].val);
    else
        val = _methods[_member_idx(idx)].val;
    return true;
}

bool SQClass::Set(const SQObjectPtr& key, const SQObjectPtr& val)
{
    SQObjectPtr idx;
    if (_members && _members->Get(key, idx) && _ismethod(idx))
    {
        SQClassMember& member = _methods[_member_idx(idx)];
        if (sq_type(member.val) != OT_CLOSURE && sq_type(member.val) != OT_NATIVECLOSURE)
        {
            member.val = val;
            return true;
        }
    }
    return false;
}

bool SQClass::SetAttributes(const SQObjectPtr& key, const SQObjectPtr& val)
{
    SQObjectPtr idx;
    if (!_members || !_members->Get(key, idx))
        return false;
    if (_isfield(idx))
        _defaultvalues[_member_idx(idx)].attrs = val;
    else
        _methods[_member_idx(idx)].attrs = val;
    return true;
}

bool SQClass::GetAttributes(const SQObjectPtr& key, SQObjectPtr& outval)
{
    SQObjectPtr idx;
    if (!_members || !_members->Get(key, idx))
        return false;
    outval = _isfield(idx) ? _defaultvalues[_member_idx(idx)].attrs : _methods[_member_idx(idx)].attrs;
    return true;
}

SQInteger SQClass::Next(const SQObjectPtr& refpos, SQObjectPtr& outkey, SQObjectPtr& outval)
{
    if (!_members)
        return -1;
    SQObjectPtr oval;
    const SQInteger idx = _members->Next(false, refpos, outkey, oval);
    if (idx != -1)
    {
        if (_ismethod(oval))
            outval = _methods[_member_idx(oval)].val;
        else
            outval = _realval(_defaultvalues[_member_idx(oval)].val);
    }
    return idx;
}

SQInstance* SQClass::CreateInstance()
{
    if (!_locked)
        Lock();
    return SQInstance::Create(_sharedstate, this);
}

SQUnsignedInteger SQInstance::BlockSize(const SQClass* theclass)
{
    const SQUnsignedInteger nvalues = theclass->_defaultvalues.size();
    return sizeof(SQInstance) + sizeof(SQObjectPtr) * (nvalues > 0 ? nvalues - 1 : 0);
}

SQInstance::SQInstance(SQSharedState* ss, SQClass* c, SQUnsignedInteger memsize)
    : _memsize(memsize)
{
    _class = c;
    const SQUnsignedInteger nvalues = _class->_defaultvalues.size();
    for (SQUnsignedInteger n = 0; n < nvalues; n++)
        new (static_cast<void*>(&_values[n])) SQObjectPtr(_class->_defaultvalues[n].val);
    Init(ss);
}

SQInstance::SQInstance(SQSharedState* ss, SQInstance* i, SQUnsignedInteger memsize)
    : _memsize(memsize)
{
    _class = i->_class;
    const SQUnsignedInteger nvalues = _class->_defaultvalues.size();
    for (SQUnsignedInteger n = 0; n < nvalues; n++)
        new (static_cast<void*>(&_values[n])) SQObjectPtr(i->_values[n]);
    Init(ss);
}

void SQInstance::Init(SQSharedState*)
{
    _userpointer = nullptr;
    _hook = nullptr;
    __ObjAddRef(_class);
    // The members table is the delegate, not counted: the class keeps it.
    _delegate = _class->_members;
}

SQInstance* SQInstance::Create(SQSharedState* ss, SQClass* theclass)
{
    const SQUnsignedInteger size = BlockSize(theclass);
    SQInstance* newinst = static_cast<SQInstance*>(sq_vm_malloc(size));
    new (newinst) SQInstance(ss, theclass, size);
    return newinst;
}

SQInstance* SQInstance::Clone(SQSharedState* ss)
{
    const SQUnsignedInteger size = BlockSize(_class);
    SQInstance* newinst = static_cast<SQInstance*>(sq_vm_malloc(size));
    new (newinst) SQInstance(ss, this, size);
    return newinst;
}

SQInstance::~SQInstance()
{
    if (_class)
        Finalize();
}

void SQInstance::Finalize()
{
    _delegate = nullptr;
    if (!_class)
        return;
    const SQUnsignedInteger nvalues = _class->_defaultvalues.size();
    __ObjRelease(_class);
    for (SQUnsignedInteger i = 0; i < nvalues; i++)
        _values[i].Null();
}

void SQInstance::Release()
{
    _uiRef++;
    if (_hook)
        _hook(_userpointer, 0);
    _uiRef--;
    if (_uiRef > 0)
        return;
    const SQUnsignedInteger size = _memsize;
    this->~SQInstance();
    sq_vm_free(this, size);
}

bool SQInstance::InstanceOf(SQClass* trg)
{
    for (SQClass* parent = _class; parent; parent = parent->_base)
        if (parent == trg)
            return true;
    return false;
}

SQInstance* SQInstance::DeepClone(SQVM* v)
{
    SQPathMark mark(this, SQ_MARK_DEEPCLONE);
    if (!mark.Entered())
    {
        v->Raise_Error(SQ_DEEPCLONE_CYCLE_ERROR);
        return nullptr;
    }
    SQInstance* newinst = Create(_class->_sharedstate, _class);
    const SQUnsignedInteger nvalues = _class->_defaultvalues.size();
    for (SQUnsignedInteger i = 0; i < nvalues; i++)
    {
        if (!SQDeepClone(v, _values[i], newinst->_values[i]))
        {
            SQReleaseObject(newinst);
            return nullptr;
        }
    }
    return newinst;
}
