#include "external/squirrel/squirrel/sqstring.h"

#include "external/squirrel/squirrel/sqstate.h"

#include <cstring>

SQString* SQString::Create(SQSharedState* ss, const SQChar* s, SQInteger len)
{
    SQString* str = ss->_stringtable->Add(s, len);
    str->_sharedstate = ss;
    return str;
}

SQInteger SQString::Next(const SQObjectPtr& refpos, SQObjectPtr& outkey, SQObjectPtr& outval)
{
    const SQInteger idx = TranslateIndex(refpos);
    if (idx < 0 || idx >= _len)
        return -1;
    outkey = idx;
    outval = static_cast<SQInteger>(static_cast<signed char>(_val[idx]));
    return idx + 1;
}

void SQString::Release() { _sharedstate->_stringtable->Remove(this); }

StringTable::StringTable()
    : _strings(nullptr)
    , _numofslots(0)
    , _slotused(0)
{
    AllocNodes(4);
}

StringTable::~StringTable()
{
    sq_vm_free(_strings, sizeof(SQString*) * _numofslots);
    _strings = nullptr;
}

void StringTable::AllocNodes(SQUnsignedInteger size)
{
    _numofslots = size;
    _strings = static_cast<SQString**>(sq_vm_malloc(sizeof(SQString*) * _numofslots));
    std::memset(_strings, 0, sizeof(SQString*) * _numofslots);
}

SQString* StringTable::Add(const SQChar* news, SQInteger len)
{
    if (len < 0)
        len = static_cast<SQInteger>(std::strlen(news));
    const SQHash hash = _hashstr(news, len);
    const SQHash h = hash & (_numofslots - 1);
    for (SQString* s = _strings[h]; s; s = s->_next)
        if (s->_len == len && !std::memcmp(news, s->_val, len))
            return s;

    SQString* t = static_cast<SQString*>(sq_vm_malloc(SQString::BlockSize(len)));
    new (t) SQString;
    std::memcpy(t->_val, news, len);
    t->_val[len] = 0;
    t->_len = len;
    t->_hash = hash;
    t->_sharedstate = nullptr;
    t->_next = _strings[h];
    _strings[h] = t;
    _slotused++;
    if (_slotused > _numofslots)
        Resize(_numofslots * 2);
    return t;
}

void StringTable::Resize(SQUnsignedInteger size)
{
    const SQUnsignedInteger oldsize = _numofslots;
    SQString** oldtable = _strings;
    AllocNodes(size);
    for (SQUnsignedInteger i = 0; i < oldsize; i++)
    {
        SQString* p = oldtable[i];
        while (p)
        {
            SQString* next = p->_next;
            const SQHash h = p->_hash & (_numofslots - 1);
            p->_next = _strings[h];
            _strings[h] = p;
            p = next;
        }
    }
    sq_vm_free(oldtable, oldsize * sizeof(SQString*));
}

void StringTable::Remove(SQString* bs)
{
    const SQHash h = bs->_hash & (_numofslots - 1);
    SQString* prev = nullptr;
    for (SQString* s = _strings[h]; s; s = s->_next)
    {
        if (s == bs)
        {
            if (prev)
                prev->_next = s->_next;
            else
                _strings[h] = s->_next;
            _slotused--;
            const SQInteger len = s->_len;
            s->~SQString();
            sq_vm_free(s, SQString::BlockSize(len));
            return;
        }
        prev = s;
    }
}
