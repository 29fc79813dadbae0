#pragma once
// CRefCountedObject: the base of every object with more than one owner. Owners
// hold it through Ptr (Ptr.h); the object is deleted by the release that
// brings its count to 0.

#include "core/system/Atomic.h"

#include <cstdint>

class CMutex;

// The one process-wide recursive mutex under which the interned strings'
// tables are searched and changed and their containers are deleted
// (PtrGuardianLockedLastRelease). Built before any global Ptr or String,
// destroyed after them.
extern CMutex GRefCountedObjectMutex;

class CRefCountedObject
{
public:
    CRefCountedObject() = default;
    virtual ~CRefCountedObject() = default;
    // A copy is a new object: it starts uncounted.
    CRefCountedObject(const CRefCountedObject&)
        : m_refCount(0)
    {
    }
    CRefCountedObject& operator=(const CRefCountedObject&) { return *this; }

    // Explicit tear-down hook: owners of children clear them here so that
    // reference cycles can be broken before the pointers are dropped. The
    // release path never calls it.
    virtual void Destroy() {}
    // A text describing the object for diagnostics.
    virtual const char* GetObjectInformation() const { return ""; }
    virtual const char* GetClassName() const = 0;
    // Called once, just before the last release deletes the object.
    virtual void OnDelete() {}

    int32_t GetRefCount() const { return QZSys::AtomicLoadRelaxed(&m_refCount); }

private:
    template <class, class>
    friend class Ptr;

    // OnDelete, then the deleting destructor; run by the last release.
    void DeleteReleased();

    int32_t m_refCount = 0; // number of Ptr values holding the object; changed as the guardian says
};
