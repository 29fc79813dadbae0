#pragma once
// Held references to kit objects: hkRefPtr<T>, a pointer that holds one
// reference on its object, and hkRefVariant, the same for an object whose
// class is known only at run time (a scene node's attached object, a
// material's texture), carried with its hkClass.
//
// Copying takes another reference, destruction and reassignment give one
// back; a null pointer holds nothing. Assigning a raw pointer takes a new
// reference: the creator still gives back its own.
//
// Failure: none; using the object of a null pointer is the caller's fault.
//
// Threads: one pointer belongs to one thread at a time; the counts
// themselves are atomic (platform/havok/KitBase.h).

#include "platform/havok/KitBase.h"
#include "platform/havok/KitClass.h"

#include <utility>

template <class T>
class hkRefPtr
{
public:
    hkRefPtr() = default;
    hkRefPtr(T* object) { reset(object); }
    hkRefPtr(const hkRefPtr& other) { reset(other.m_object); }
    hkRefPtr(hkRefPtr&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
    {
    }
    hkRefPtr& operator=(const hkRefPtr& other)
    {
        reset(other.m_object);
        return *this;
    }
    hkRefPtr& operator=(hkRefPtr&& other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    hkRefPtr& operator=(T* object)
    {
        reset(object);
        return *this;
    }
    ~hkRefPtr() { reset(nullptr); }

    T* val() const { return m_object; }
    operator T*() const { return m_object; }
    T* operator->() const { return m_object; }

private:
    void reset(T* object)
    {
        if (object)
            object->addReference();
        if (m_object)
            m_object->removeReference();
        m_object = object;
    }

    T* m_object = nullptr;
};

class hkRefVariant
{
public:
    hkRefVariant() = default;
    hkRefVariant(hkReferencedObject* object, const hkClass* objectClass) { set(object, objectClass); }
    template <class T>
    hkRefVariant(T* object)
    {
        set(object, object ? &T::staticClass() : nullptr);
    }
    hkRefVariant(const hkRefVariant& other) { set(other.m_object, other.m_class); }
    hkRefVariant& operator=(const hkRefVariant& other)
    {
        set(other.m_object, other.m_class);
        return *this;
    }
    ~hkRefVariant() { set(nullptr, nullptr); }

    // The object (null when none) and its class (null with it).
    void* val() const { return m_object; }
    const hkClass* getClass() const { return m_class; }

    void set(hkReferencedObject* object, const hkClass* objectClass)
    {
        if (object)
            object->addReference();
        if (m_object)
            m_object->removeReference();
        m_object = object;
        m_class = object ? objectClass : nullptr;
    }

private:
    hkReferencedObject* m_object = nullptr;
    const hkClass* m_class = nullptr;
};
