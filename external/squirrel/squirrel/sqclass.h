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
        const SQObjectPtr* idx = FindMember(key);
        if (!idx)
            return false;
        if (_isfield(*idx))
            val = _realval(_values[_member_idx(*idx)]);
        else
            val = _class->_methods[_member_idx(*idx)].val;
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
        const SQObjectPtr* idx = FindMember(key);
        return idx && _isfield(*idx) ? &_values[_member_idx(*idx)] : nullptr;
    }
    // The class's member index word for the key, or null.
    [[gnu::always_inline]] const SQObjectPtr* FindMember(const SQObjectPtr& key)
    {
        return _class ? _class->_members->Slot(key) : nullptr;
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
