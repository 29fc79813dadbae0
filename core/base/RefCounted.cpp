#include "core/base/Ptr.h"
#include "core/base/RefCounted.h"
#include "core/system/Mutex.h"

// Built right after the allocator's globals and before every global of default
// priority, so global Ptr and String values may use it in their constructors
// and destructors.
__attribute__((init_priority(104))) CMutex GRefCountedObjectMutex;

__attribute__((init_priority(105))) const Ptr<CRefCountedObject, PtrGuardianMultiThreadsSafe> GNull;

void CRefCountedObject::DeleteReleased()
{
    OnDelete();
    delete this;
}
