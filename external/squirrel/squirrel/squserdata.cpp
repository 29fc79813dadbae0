/*
 * Creates and releases user data in machine memory, where the allocator must get the same
 * BlockSize at the free as at the allocation.
 */
#include "external/squirrel/squirrel/squserdata.h"

#include "external/squirrel/squirrel/sqtable.h"

SQUserData* SQUserData::Create(SQSharedState*, SQUnsignedInteger size)
{
    SQUserData* ud = static_cast<SQUserData*>(sq_vm_malloc(BlockSize(size)));
    new (ud) SQUserData;
    ud->_size = size;
    return ud;
}

SQUserData::~SQUserData() { SetDelegate(nullptr); }

void SQUserData::Release()
{
    if (_hook)
        _hook(_val, static_cast<SQInteger>(_size));
    // Read before the destructor ends the record, since the free still needs it.
    const SQUnsignedInteger size = _size;
    this->~SQUserData();
    sq_vm_free(this, BlockSize(size));
}
