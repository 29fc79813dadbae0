#pragma once
// The state that every machine opened from one root machine shares: the
// string table, the metamethod names, the registry and constants, the default
// delegates through which built-in types get their methods, the host's print
// and compiler-error functions and a scratch buffer.

#include "external/squirrel/squirrel/sqobject.h"

struct StringTable;
struct SQTable;

// Metamethod indexes: positions in the name list and in every class's metamethod list.
enum SQMetaMethod
{
    MT_ADD = 0,
    MT_SUB = 1,
    MT_MUL = 2,
    MT_DIV = 3,
    MT_UNM = 4,
    MT_MODULO = 5,
    MT_SET = 6,
    MT_GET = 7,
    MT_TYPEOF = 8,
    MT_NEXTI = 9,
    MT_CMP = 10,
    MT_CALL = 11,
    MT_NEWSLOT = 12,
    MT_DELSLOT = 13,
    MT_TOSTRING = 14,
    MT_NEWMEMBER = 15,
    MT_INHERITED = 16,
    MT_IN = 17,
    MT_LAST = 18
};

#define MM_ADD "_add"
#define MM_SUB "_sub"
#define MM_MUL "_mul"
#define MM_DIV "_div"
#define MM_UNM "_unm"
#define MM_MODULO "_modulo"
#define MM_SET "_set"
#define MM_GET "_get"
#define MM_TYPEOF "_typeof"
#define MM_NEXTI "_nexti"
#define MM_CMP "_cmp"
#define MM_CALL "_call"
#define MM_NEWSLOT "_newslot"
#define MM_DELSLOT "_delslot"
#define MM_TOSTRING "_tostring"
#define MM_NEWMEMBER "_newmember"
#define MM_INHERITED "_inherited"
#define MM_IN "_in"

// A counted set of objects keyed like table keys.
struct RefTable
{
    struct RefNode
    {
        SQObjectPtr obj;
        SQUnsignedInteger refs;
        RefNode* next;
    };

    RefTable();
    // Frees the block.
    ~RefTable();
    void AddRef(SQObject& obj);
    // True when the object's last reference here went.
    SQBool Release(SQObject& obj);
    // Clears every node's object.
    void Finalize();

    SQUnsignedInteger _numofslots;
    SQUnsignedInteger _slotused;
    RefNode* _nodes;
    RefNode* _freelist;
    RefNode** _buckets;

private:
    RefNode* Get(SQObject& obj, SQHash& mainpos, RefNode** prev, bool add);
    RefNode* Add(SQHash mainpos, SQObject& obj);
    void Resize(SQUnsignedInteger size);
    void AllocNodes(SQUnsignedInteger size);
    static SQUnsignedInteger BlockSize(SQUnsignedInteger size) { return size * (sizeof(RefNode*) + sizeof(RefNode)); }
};

struct SQSharedState
{
    SQSharedState();
    ~SQSharedState();
    // Builds the contents: strings, metamethod names, tables, default delegates.
    void Init();

    // The metamethod index of a name; -1 for a non-string or a name of no metamethod.
    SQInteger GetMetaMethodIdxByName(const SQObjectPtr& name);
    // The scratch buffer, at least size bytes when size is positive; shrinks
    // to half when 32 times larger than asked.
    SQChar* GetScratchPad(SQInteger size);

    SQObjectPtrVec* _metamethods;
    SQObjectPtr _metamethodsmap;
    SQObjectPtrVec* _systemstrings;
    SQObjectPtrVec* _types;
    StringTable* _stringtable;
    RefTable _refs_table;
    SQObjectPtr _registry;
    SQObjectPtr _consts;
    SQObjectPtr _constructoridx;
    SQObjectPtr _root_vm;
    SQObjectPtr _table_default_delegate;
    SQObjectPtr _array_default_delegate;
    SQObjectPtr _string_default_delegate;
    SQObjectPtr _number_default_delegate;
    SQObjectPtr _generator_default_delegate;
    SQObjectPtr _closure_default_delegate;
    SQObjectPtr _thread_default_delegate;
    SQObjectPtr _class_default_delegate;
    SQObjectPtr _instance_default_delegate;
    SQObjectPtr _weakref_default_delegate;
    SQCompilerErrorFunction _compilererrorhandler;
    SQPrintFunction _printfunc;
    bool _debuginfo;
    bool _notifyallexceptions;

    // Registration tables of the default delegates' functions.
    static SQRegFunction _table_default_delegate_funcz[];
    static SQRegFunction _array_default_delegate_funcz[];
    static SQRegFunction _string_default_delegate_funcz[];
    static SQRegFunction _number_default_delegate_funcz[];
    static SQRegFunction _generator_default_delegate_funcz[];
    static SQRegFunction _closure_default_delegate_funcz[];
    static SQRegFunction _thread_default_delegate_funcz[];
    static SQRegFunction _class_default_delegate_funcz[];
    static SQRegFunction _instance_default_delegate_funcz[];
    static SQRegFunction _weakref_default_delegate_funcz[];

private:
    SQChar* _scratchpad;
    SQInteger _scratchpadsize;

public:
    SQInteger GetScratchPadSize() const { return _scratchpadsize; }
};

// Appends the compiled masks of a type-mask text; false on a bad mask.
bool CompileTypemask(SQIntVec& res, const SQChar* typemask);
// A table of native closures made from a registration table; null when a mask does not compile.
SQObjectPtr CreateDefaultDelegate(SQSharedState* ss, const SQRegFunction* funcz);
// An integer or, when the text holds a point, a float; false when nothing parses.
bool str2num(const SQChar* s, SQObjectPtr& res);
