// Stand-in for the interpreter's machine, only as much of it as the container
// tests need: construction, release, error raising and a plain ordering
// comparison without metamethods. The interpreter's own sources replace it.
#include "tests/external/squirrel/TestMachine.h"

#include "external/squirrel/squirrel/sqstring.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

SQVM::SQVM(SQSharedState* ss)
    : _top(0), _stackbase(0), _callsstack(nullptr), _callsstacksize(0), _alloccallsstacksize(0), ci(nullptr),
      _foreignptr(nullptr), _sharedstate(ss), _nnativecalls(0), _suspended(SQFalse), _suspended_root(SQFalse),
      _suspended_target(-1), _suspended_traps(-1)
{
}

SQVM::~SQVM()
{
    Finalize();
}

// Drops the references the machine holds to script objects. The stack keeps its size and just has
// its slots set to null, so running this again does no harm.
void SQVM::Finalize()
{
    _roottable.Null();
    _lasterror.Null();
    _errorhandler.Null();
    temp_reg.Null();
    _callstackdata.resize(0);
    for (SQUnsignedInteger i = 0; i < _stack.size(); i++)
        _stack[i].Null();
}

// The machine was built by placement new in memory from `sq_vm_malloc`, so the destructor is
// called by hand and the memory goes back with its size. A plain `delete` would use the wrong
// allocator.
void SQVM::Release()
{
    this->~SQVM();
    sq_vm_free(this, sizeof(SQVM));
}

void SQVM::Raise_Error(const SQChar* s, ...)
{
    char buffer[512];
    va_list vl;
    va_start(vl, s);
    // Longer messages are cut to 511 characters and the terminator.
    std::vsnprintf(buffer, sizeof(buffer), s, vl);
    va_end(vl);
    _lasterror = SQString::Create(_sharedstate, buffer);
}

void SQVM::Raise_Error(const SQObjectPtr& desc) { _lasterror = desc; }

bool SQVM::ObjCmp(const SQObjectPtr& o1, const SQObjectPtr& o2, SQInteger& res)
{
    if (sq_type(o1) == sq_type(o2))
    {
        // Equal payloads settle the order first, so even a table compares equal to itself. Two
        // different tables end in the error below.
        if (_rawval(o1) == _rawval(o2))
            res = 0;
        else if (sq_type(o1) == OT_INTEGER)
            res = _integer(o1) < _integer(o2) ? -1 : 1;
        else if (sq_type(o1) == OT_FLOAT)
            res = _float(o1) < _float(o2) ? -1 : 1;
        else if (sq_type(o1) == OT_STRING)
            res = std::strcmp(_stringval(o1), _stringval(o2));
        else if (sq_type(o1) == OT_TABLE)
        {
            Raise_Error("comparsion between '%s' and '%s'", GetTypeName(o1), GetTypeName(o2));
            return false;
        }
        else
            res = _rawval(o1) < _rawval(o2) ? -1 : 1;
        return true;
    }
    // Reached for two different types, so this is an integer against a float: 2 and 2.0 give 0.
    if ((sq_type(o1) & SQOBJECT_NUMERIC) && (sq_type(o2) & SQOBJECT_NUMERIC))
    {
        const SQFloat a = tofloat(o1), b = tofloat(o2);
        res = a == b ? 0 : (a < b ? -1 : 1);
        return true;
    }
    Raise_Error("comparsion between '%s' and '%s'", GetTypeName(o1), GetTypeName(o2));
    return false;
}

void ScriptMachineTest::SetUp()
{
    // The allocator comes first because the shared state and the machine take their memory from
    // it.
    GSquirrelAllocator = new CSquirrelAllocator;
    GSquirrelAllocator->Initialize();
    sq_new(ss, SQSharedState);
    ss->Init();
    vm = static_cast<SQVM*>(sq_vm_malloc(sizeof(SQVM)));
    new (vm) SQVM(ss);
    vm->_stack.resize(64);
    // The holder's reference keeps the machine alive, and clearing it in `TearDown` triggers the
    // release.
    vmHolder = vm;
}

void ScriptMachineTest::TearDown()
{
    // Objects kept by the test go first, then the machine, then the state they depend on. The leak
    // count needs the allocator, so that is deleted last.
    held.clear();
    vmHolder.Null();
    sq_delete(ss, SQSharedState);
    EXPECT_EQ(SlotsInUse(), 0u) << "script objects leaked";
    delete GSquirrelAllocator;
    GSquirrelAllocator = nullptr;
}

// Sums slots handed out over all pools. A pool with 2 segments of 64 slots and 100 free ones, for
// instance, adds 28.
unsigned ScriptMachineTest::SlotsInUse()
{
    unsigned used = 0;
    for (unsigned pool = 0; pool < CSquirrelAllocator::POOL_COUNT; ++pool)
        used += GSquirrelAllocator->GetSegmentCount(pool) * CSquirrelAllocator::SEGMENT_SLOTS[pool] -
                GSquirrelAllocator->GetFreeSlotCount(pool);
    return used;
}

std::string ScriptMachineTest::LastError() const
{
    // An error value that is not a string gives an empty text.
    return sq_type(vm->_lasterror) == OT_STRING ? std::string(_stringval(vm->_lasterror)) : std::string();
}
