#pragma once
// Ptr: the intrusive smart pointer over CRefCountedObject. The guardian
// decides how a count changes:
// - PtrGuardianMultiThreadsSafe: single atomic operations without any lock,
//   for objects that more than one thread holds;
// - PtrGuardianLockedLastRelease: the same, except that the last release
//   deletes the object under GRefCountedObjectMutex, for objects that a
//   table under that mutex hands out (the interned strings' containers);
// - PtrGuardianMultiThreadsUnsafe: plain increments and decrements, for
//   objects that only one thread ever touches.
// Every Ptr to one object uses the same guardian.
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
    static constexpr bool CountsAtomically = true;
    // Held while the last release deletes the object: nothing.
    struct CReleaseGuard
    {
        CReleaseGuard() {}
    };
};

// A table under GRefCountedObjectMutex takes its references with TryHold,
// under that mutex; the release that brings the count to 0 deletes the
// object under it too, so the table never hands out an object that is being
// deleted, and the object's destructor may change the table.
struct PtrGuardianLockedLastRelease
{
    static constexpr bool CountsAtomically = true;
    class CReleaseGuard : public CMutex::CScopedLock
    {
    public:
        CReleaseGuard()
            : CMutex::CScopedLock(&GRefCountedObjectMutex)
        {
        }
    };
};

struct PtrGuardianMultiThreadsUnsafe
{
    static constexpr bool CountsAtomically = false;
    struct CReleaseGuard
    {
        CReleaseGuard() {}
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
            AddRef(m_object);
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
            Release(m_object);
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
                Release(old);
        }
        return *this;
    }

    template <class U, class G>
    Ptr& operator=(const Ptr<U, G>& other)
    {
        return Assign(other.m_object ? dynamic_cast<T*>(static_cast<CRefCountedObject*>(other.m_object)) : nullptr);
    }

    // For the table of a PtrGuardianLockedLastRelease object, with
    // GRefCountedObjectMutex held: holds the object the table found, unless
    // its last release has already brought the count to 0 and waits for the
    // mutex to delete it. Then returns false, and this Ptr is unchanged: the
    // table should treat the object as gone.
    bool TryHold(T* object) requires std::is_same_v<TGuardian, PtrGuardianLockedLastRelease>
    {
        int32_t count = QZSys::AtomicLoadRelaxed(&CountOf(object));
        while (count > 0)
        {
            const int32_t seen = QZSys::AtomicCompareExchange32(&CountOf(object), count, count + 1);
            if (seen == count)
            {
                Replace(object);
                return true;
            }
            count = seen;
        }
        return false;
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
    static int32_t& CountOf(T* object) { return static_cast<CRefCountedObject*>(object)->m_refCount; }

    static void AddRef(T* object)
    {
        if constexpr (TGuardian::CountsAtomically)
            QZSys::AtomicIncrement32(&CountOf(object));
        else
            ++CountOf(object);
    }

    // Drops one reference; the last one calls OnDelete and deletes the
    // object, under the guardian's release lock.
    static void Release(T* object)
    {
        bool last;
        if constexpr (TGuardian::CountsAtomically)
            last = QZSys::AtomicDecrement32(&CountOf(object)) == 1;
        else
            last = --CountOf(object) == 0;
        if (last)
        {
            typename TGuardian::CReleaseGuard guard;
            static_cast<CRefCountedObject*>(object)->DeleteReleased();
        }
    }

    // Stores an object already counted for this Ptr and releases the old one.
    void Replace(T* object)
    {
        T* old = m_object;
        m_object = object;
        if (old)
            Release(old);
    }

    // The new object is counted before the old one is released, so an object
    // that only the old one keeps alive (p = p->m_next) survives the step.
    Ptr& Assign(T* object)
    {
        if (object == m_object)
            return *this;
        if (object)
            AddRef(object);
        Replace(object);
        return *this;
    }

    T* m_object = nullptr;
};

// The null Ptr that functions with nothing to return convert to the wanted type.
extern const Ptr<CRefCountedObject, PtrGuardianMultiThreadsSafe> GNull;
