#pragma once
// Ptr: the intrusive smart pointer over CRefCountedObject. The guardian decides
// whether count changes happen under GRefCountedObjectMutex
// (PtrGuardianMultiThreadsSafe) or without a lock, for objects that only one
// thread ever touches (PtrGuardianMultiThreadsUnsafe).
//
// The count lives in the CRefCountedObject part of the object, also when that
// base is virtual. A Ptr value itself is not thread-safe: two threads must
// not assign the same Ptr without a lock of their own.

#include "core/base/RefCounted.h"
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
        : Ptr(other.m_object)
    {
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
        {
            typename TGuardian::CGuard guard;
            Release(m_object);
        }
    }

    Ptr& operator=(const Ptr& other) { return Assign(other.m_object); }
    Ptr& operator=(T* object) { return Assign(object); }

    Ptr& operator=(Ptr&& other) noexcept
    {
        if (this != &other)
        {
            T* old = m_object;
            m_object = other.m_object;
            other.m_object = nullptr;
            if (old)
            {
                typename TGuardian::CGuard guard;
                Release(old);
            }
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
    static void AddRef(T* object) { ++static_cast<CRefCountedObject*>(object)->m_refCount; }

    // Drops one reference; the last one calls OnDelete and deletes the object
    // while the guardian's lock is still held.
    static void Release(T* object)
    {
        CRefCountedObject* base = static_cast<CRefCountedObject*>(object);
        if (--base->m_refCount == 0)
            base->DeleteReleased();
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
