#pragma once
// Script classes with single inheritance, and their instances. A class maps
// each member name to a member index word: a method (or static member) with
// its position in _methods, or a field with its position in _defaultvalues.
// The first instance of a class or of any class derived from it locks the
// class and all its bases for good.

#include "external/squirrel/squirrel/sqtable.h"

#define MEMBER_TYPE_METHOD 0x01000000
#define MEMBER_TYPE_FIELD 0x02000000
#define MEMBER_INDEX_MASK 0x00FFFFFF

#define _ismethod(o) (_integer(o) & MEMBER_TYPE_METHOD)
#define _isfield(o) (_integer(o) & MEMBER_TYPE_FIELD)
#define _make_method_idx(i) (static_cast<SQInteger>(MEMBER_TYPE_METHOD | (i)))
#define _make_field_idx(i) (static_cast<SQInteger>(MEMBER_TYPE_FIELD | (i)))
#define _member_type(o) (_integer(o) & 0xFF000000)
#define _member_idx(o) (_integer(o) & MEMBER_INDEX_MASK)

struct SQInstance;

struct SQClassMember
{
    SQObjectPtr val;
    SQObjectPtr attrs;
};

typedef sqvector<SQClassMember> SQClassMemberVec;

// A member index word found for a string key; two entries per set of keys, chosen by the key's hash.
struct SQMemberCacheEntry
{
    const SQString* key; // null while the entry is empty
    SQInteger idx;
};
#define SQ_MEMBER_CACHE_SIZE 8

struct SQClass : public SQRefCounted
{
    // A class deriving from base (or none): a derived class starts with copies
    // of the base's members, and its member table is a clone of the base's.
    static SQClass* Create(SQSharedState* ss, SQClass* base);
    // Use Create: objects live in machine memory.
    SQClass(SQSharedState* ss, SQClass* base);
    ~SQClass();

    // Adds or replaces a member; a closure named after a metamethod becomes
    // that metamethod. False when the class is locked.
    bool NewSlot(SQSharedState* ss, const SQObjectPtr& key, const SQObjectPtr& val, bool bstatic);
    bool Get(const SQObjectPtr& key, SQObjectPtr& val);
    // Replaces a static member (a method entry that holds no closure).
    bool Set(const SQObjectPtr& key, const SQObjectPtr& val);
    bool SetAttributes(const SQObjectPtr& key, const SQObjectPtr& val);
    bool GetAttributes(const SQObjectPtr& key, SQObjectPtr& outval);
    SQInteger Next(const SQObjectPtr& refpos, SQObjectPtr& outkey, SQObjectPtr& outval);
    // The member index word of a key; instances look their members up here.
    [[gnu::always_inline]] bool FindMember(const SQObjectPtr& key, SQInteger& idx)
    {
        if (sq_type(key) == OT_STRING)
        {
            const SQMemberCacheEntry* set = MemberCacheSet(_string(key));
            if (set[0].key == _string(key))
            {
                idx = set[0].idx;
                return true;
            }
            if (set[1].key == _string(key))
            {
                idx = set[1].idx;
                return true;
            }
        }
        return FindMemberInTable(key, idx);
    }
    // A new instance with copies of the default values; locks the class chain.
    SQInstance* CreateInstance();
    void Lock()
    {
        _locked = true;
        if (_base)
            _base->Lock();
    }
    // Clears the attributes and every member list and drops the member table and the base.
    void Finalize();
    // Calls the release hook with the type tag, then destroys the class.
    void Release() override;

    SQTable* _members;
    SQClass* _base;
    SQClassMemberVec _defaultvalues;
    SQClassMemberVec _methods;
    SQObjectPtrVec _metamethods;
    SQObjectPtr _attributes;
    SQUserPointer _typetag;
    SQReleaseHook _hook;
    bool _locked;
    SQSharedState* _sharedstate;
    // Member look-ups by string key, kept only once the class is locked: the
    // member table no longer changes then and holds every cached key, so no
    // entry goes stale or names a dead string while the table lives.
    SQMemberCacheEntry _membercache[SQ_MEMBER_CACHE_SIZE];

private:
    // A key's two entries: keys whose hashes collide still fit in pairs.
    SQMemberCacheEntry* MemberCacheSet(const SQString* key)
    {
        return &_membercache[(key->_hash & (SQ_MEMBER_CACHE_SIZE / 2 - 1)) * 2];
    }
    // The member table's look-up; fills the cache on a hit in a locked class.
    bool FindMemberInTable(const SQObjectPtr& key, SQInteger& idx);
};

struct SQInstance : public SQDelegable
{
    // Block size of an instance of the class: room for at least one value.
    static SQUnsignedInteger BlockSize(const SQClass* theclass);
    static SQInstance* Create(SQSharedState* ss, SQClass* theclass);
    // A new instance of the same class holding copies of this one's values.
    SQInstance* Clone(SQSharedState* ss);
    ~SQInstance();

    // Inline: the execution loop reads members through it.
    [[gnu::always_inline]] bool Get(const SQObjectPtr& key, SQObjectPtr& val)
    {
        SQInteger idx;
        if (!FindMember(key, idx))
            return false;
        if (idx & MEMBER_TYPE_FIELD)
            val = _realval(_values[idx & MEMBER_INDEX_MASK]);
        else
            val = _class->_methods[idx & MEMBER_INDEX_MASK].val;
        return true;
    }
    // Writes a field; false for methods, static members and non-members.
    bool Set(const SQObjectPtr& key, const SQObjectPtr& val)
    {
        SQObjectPtr* field = Field(key);
        if (!field)
            return false;
        *field = val;
        return true;
    }
    // The instance's own value of a field, or null for methods, static members and non-members.
    [[gnu::always_inline]] SQObjectPtr* Field(const SQObjectPtr& key)
    {
        SQInteger idx;
        return FindMember(key, idx) && (idx & MEMBER_TYPE_FIELD) ? &_values[idx & MEMBER_INDEX_MASK] : nullptr;
    }
    // The class's member index word for the key; false when it names no member.
    [[gnu::always_inline]] bool FindMember(const SQObjectPtr& key, SQInteger& idx)
    {
        return _class && _class->FindMember(key, idx);
    }
    bool InstanceOf(SQClass* trg);
    // Null after raising an error when the instance contains itself.
    SQInstance* DeepClone(SQVM* v);
    // Releases the class and nulls every value.
    void Finalize();
    // Calls the release hook; the instance survives when the hook took new references.
    void Release() override;

    SQClass* _class;
    SQUserPointer _userpointer;
    SQReleaseHook _hook;
    SQUnsignedInteger _memsize;
    SQObjectPtr _values[1];

private:
    SQInstance(SQSharedState* ss, SQClass* c, SQUnsignedInteger memsize);
    SQInstance(SQSharedState* ss, SQInstance* i, SQUnsignedInteger memsize);
    void Init(SQSharedState* ss);
};
