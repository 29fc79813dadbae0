#pragma once
// Ptr: the intrusive smart pointer over CRefCountedObject. The guardian decides
// whether count changes happen under GRefCountedObjectMutex
// (PtrGuardianMultiThreadsSafe), as atomic operations that take the mutex only
// where an object may appear or go (PtrGuardianAtomicCount), or without a
// lock, for objects that only one thread ever touches
// (PtrGuardianMultiThreadsUnsafe). Every Ptr to one object uses the same
// guardian.
//
// The count lives in the CRefCountedObject part of the object, also when that
// base is virtual. A Ptr value itself is not thread-safe: two threads must
// not assign the same Ptr without a lock of their own.

#include "core/base/RefCounted.h"
#include "core/system/Atomic.h"
#include "core/system/Mutex.h"

#include <type_traits>
#include <utility>

struct PtrGuardianMultiThreadsSafe
{
    // Holds GRefCountedObjectMutex for one count change, including the
    // destruction that the last release triggers.
    class CGuard : public CMutex::CScopedLock
    {
    public:
        CGuard()
            : CMutex::CScopedLock(&GRefCountedObjectMutex)
        {
        }
    };
};

// For objects that a table under GRefCountedObjectMutex hands out (the
// interned strings' containers): a reference made from a raw pointer, as a
// lookup makes it, and a release that may be the last still run under the
// mutex, so that no object is found while it is being deleted. Copying a held
// reference and dropping one that is not the last are single atomic
// operations without the mutex: neither can raise the count from 0 or bring
// it to 0.
struct PtrGuardianAtomicCount
{
    using CGuard = PtrGuardianMultiThreadsSafe::CGuard;
    static constexpr bool CountsAtomically = true;
};

struct PtrGuardianMultiThreadsUnsafe
{
    struct CGuard
    {
        CGuard() {}
    };
};

template <class T, class TGuardian = PtrGuardianMultiThreadsSafe>
class Ptr
{
    template <class, class>
    friend class Ptr;

public:
    using ElementType = T;
    using Guardian = TGuardian;

    Ptr() = default;

    Ptr(T* object)
        : m_object(object)
    {
        if (m_object)
        {
            typename TGuardian::CGuard guard;
            AddRef(m_object);
        }
    }

    Ptr(const Ptr& other)
        : m_object(other.m_object)
    {
        if (m_object)
            AddHeldRef(m_object);
    }

    // Takes over the other's reference: no count change.
    Ptr(Ptr&& other) noexcept
        : m_object(other.m_object)
    {
        other.m_object = nullptr;
    }

    // Holds the other's object when it is a T (run-time check), else null.
    template <class U, class G>
    Ptr(const Ptr<U, G>& other)
        : Ptr(other.m_object ? dynamic_cast<T*>(static_cast<CRefCountedObject*>(other.m_object)) : nullptr)
    {
    }

    virtual ~Ptr()
    {
        if (m_object)
            Drop(m_object);
    }

    Ptr& operator=(const Ptr& other) { return AssignHeld(other.m_object); }
    Ptr& operator=(T* object) { return Assign(object); }

    Ptr& operator=(Ptr&& other) noexcept
    {
        if (this != &other)
        {
            T* old = m_object;
            m_object = other.m_object;
            other.m_object = nullptr;
            if (old)
                Drop(old);
        }
        return *this;
    }

    template <class U, class G>
    Ptr& operator=(const Ptr<U, G>& other)
    {
        return Assign(other.m_object ? dynamic_cast<T*>(static_cast<CRefCountedObject*>(other.m_object)) : nullptr);
    }

    // --- Access; none of these locks ---
    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    bool IsNull() const { return m_object == nullptr; }

    template <class U, class G>
    bool operator==(const Ptr<U, G>& other) const
    {
        return static_cast<const void*>(m_object) == static_cast<const void*>(other.m_object);
    }
    bool operator==(const T* object) const { return m_object == object; }

private:
    static constexpr bool CountsAtomically = requires { TGuardian::CountsAtomically; };

    static int32_t& CountOf(T* object) { return static_cast<CRefCountedObject*>(object)->m_refCount; }

    // Call with the guardian's lock held.
    static void AddRef(T* object)
    {
        if constexpr (CountsAtomically)
            QZSys::AtomicIncrement32(&CountOf(object));
        else
            ++CountOf(object);
    }

    // One more reference to an object that another Ptr holds.
    static void AddHeldRef(T* object)
    {
        if constexpr (CountsAtomically)
            QZSys::AtomicIncrement32(&CountOf(object));
        else
        {
            typename TGuardian::CGuard guard;
            AddRef(object);
        }
    }

    // Drops one reference; the last one calls OnDelete and deletes the object
    // while the guardian's lock is still held. Call with that lock held.
    static void Release(T* object)
    {
        if constexpr (CountsAtomically)
        {
            if (QZSys::AtomicDecrement32(&CountOf(object)) == 1)
                static_cast<CRefCountedObject*>(object)->DeleteReleased();
        }
        else if (--CountOf(object) == 0)
            static_cast<CRefCountedObject*>(object)->DeleteReleased();
    }

    // Release, taking the lock itself; with atomic counts only when this may
    // be the last reference.
    static void Drop(T* object)
    {
        if constexpr (CountsAtomically)
        {
            int32_t count = QZSys::AtomicLoadRelaxed(&CountOf(object));
            while (count > 1)
            {
                const int32_t seen = QZSys::AtomicCompareExchange32(&CountOf(object), count, count - 1);
                if (seen == count)
                    return;
                count = seen;
            }
        }
        typename TGuardian::CGuard guard;
        Release(object);
    }

    // Assign for an object that another Ptr holds.
    Ptr& AssignHeld(T* object)
    {
        if constexpr (!CountsAtomically)
            return Assign(object);
        else
        {
            if (object == m_object)
                return *this;
            if (object)
                AddHeldRef(object);
            T* old = m_object;
            m_object = object;
            if (old)
                Drop(old);
            return *this;
        }
    }

    // The new object is counted before the old one is released, so an object
    // that only the old one keeps alive (p = p->m_next) survives the step.
    Ptr& Assign(T* object)
    {
        if (object == m_object)
            return *this;
        typename TGuardian::CGuard guard;
        if (object)
            AddRef(object);
        T* old = m_object;
        m_object = object;
        if (old)
            Release(old);
        return *this;
    }

    T* m_object = nullptr;
};

// The null Ptr that functions with nothing to return convert to the wanted type.
extern const Ptr<CRefCountedObject, PtrGuardianMultiThreadsSafe> GNull;
