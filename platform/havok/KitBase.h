#pragma once
// The physics kit's base types: its scalar and fixed-width names, its result
// value, its kit-memory block functions and the reference-counted base of
// every kit object.
//
// Kit memory: every block comes from the allocator that
// hkMemoryInitUtil::initFreeListLargeBlock installed (its blockAlloc and
// blockFree); before that, and after hkMemoryInitUtil::quit, from the global
// heap. A block is returned with the size it was taken with, while the same
// allocator is installed.
//
// Threads: the block functions may be called from any thread. A kit object's
// reference count is atomic; everything else about one object belongs to one
// thread at a time.

#include <atomic>
#include <cstddef>
#include <cstdint>

using hkReal = float;
using hkBool = bool;
using hkInt8 = int8_t;
using hkUint8 = uint8_t;
using hkInt16 = int16_t;
using hkUint16 = uint16_t;
using hkInt32 = int32_t;
using hkUint32 = uint32_t;
using hkInt64 = int64_t;
using hkUint64 = uint64_t;
using hkUlong = uintptr_t;

enum hkResult
{
    HK_SUCCESS = 0,
    HK_FAILURE = 1
};

// A block of kit memory: at least numBytes, 16-byte aligned (as the installed
// allocator gives it). A block of 0 bytes is a distinct block.
void* hkKitBlockAlloc(int numBytes);
// Returns a block taken with hkKitBlockAlloc(numBytes); null is ignored.
void hkKitBlockFree(void* block, int numBytes);

// Places the objects of a class in kit memory: new and delete go to the block
// functions with the object's size (the deleting destructor of a polymorphic
// class passes its dynamic size).
#define HK_DECLARE_KIT_ALLOCATOR()                                                                                \
    static void* operator new(std::size_t size) { return hkKitBlockAlloc(static_cast<int>(size)); }               \
    static void operator delete(void* block, std::size_t size) { hkKitBlockFree(block, static_cast<int>(size)); } \
    static void* operator new(std::size_t, void* place) noexcept { return place; }                                \
    static void operator delete(void*, void*) noexcept {}                                                         \
    static void* operator new[](std::size_t) = delete;                                                            \
    static void operator delete[](void*) = delete

// The base of every kit object. It starts with one reference, held by its
// creator; the release that brings the count to 0 deletes it. An object
// that a loaded shape cache block made belongs to its resource alone, as
// the kit's objects loaded in place do: references to it are not counted
// (adding and removing them does nothing), and the resource deletes it when
// the resource goes.
class hkReferencedObject
{
public:
    HK_DECLARE_KIT_ALLOCATOR();

    hkReferencedObject() = default;
    // A copy is a new object with its creator's one reference.
    hkReferencedObject(const hkReferencedObject&)
        : m_referenceCount(1)
    {
    }
    hkReferencedObject& operator=(const hkReferencedObject&) { return *this; }
    virtual ~hkReferencedObject() = default;

    void addReference() const
    {
        if (m_counted)
            m_referenceCount.fetch_add(1, std::memory_order_relaxed);
    }
    void removeReference() const
    {
        if (m_counted && m_referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int getReferenceCount() const { return m_referenceCount.load(std::memory_order_relaxed); }
    bool isReferenceCounted() const { return m_counted; }

protected:
    // (The layer's own.) Stops counting references: the owner deletes the
    // object itself.
    void stopReferenceCounting() { m_counted = false; }

private:
    friend class hkResource;

    mutable std::atomic<int> m_referenceCount{1};
    bool m_counted = true;
};
