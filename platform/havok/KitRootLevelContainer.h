#pragma once
// The root-level container of a kit file: its named objects in file order,
// each with the name of its class, and the resource that owns what one load
// of a kit file made (platform/havok/KitFile.h).
//
// A container does not own its objects: one that a load made belongs to the
// resource, one that a caller fills for saving belongs to the caller. The
// resource holds one reference on every object it made and releases them
// when its own last reference goes; objects found in it are valid while the
// caller holds a reference on the resource.
//
// Threads: one container or resource belongs to one thread at a time; a
// loaded resource that no one changes may be read from several.

#include "platform/havok/KitArray.h"
#include "platform/havok/KitBase.h"
#include "platform/havok/KitClass.h"
#include "platform/havok/KitString.h"
#include "platform/havok/KitTypeRegistry.h"

class hkRootLevelContainer
{
public:
    HK_DECLARE_KIT_ALLOCATOR();

    struct NamedVariant
    {
        NamedVariant() = default;
        NamedVariant(const char* name, void* object, const hkClass& objectClass)
            : m_name(name)
            , m_className(objectClass.getName())
            , m_variant(object)
        {
        }

        const char* getName() const { return m_name; }
        const char* getTypeName() const { return m_className; }
        void* getObject() const { return m_variant; }

        hkStringPtr m_name;
        hkStringPtr m_className;
        void* m_variant = nullptr;
    };

    static const hkClass& staticClass();

    // The next object of the class named typeName after prevObject, in file
    // order: the first one for a null prevObject; null when there is none
    // or prevObject is not an object of that class here.
    void* findObjectByType(const char* typeName, const void* prevObject = nullptr) const;
    // The same by the object's name in the container.
    void* findObjectByName(const char* objectName, const void* prevObject = nullptr) const;

    hkArray<NamedVariant> m_namedVariants;
};

class hkResource : public hkReferencedObject
{
public:
    static const hkClass& staticClass();

    hkResource() = default;
    ~hkResource() override;
    hkResource(const hkResource&) = delete;
    hkResource& operator=(const hkResource&) = delete;

    // The class name of the contents: always the root-level container's.
    const char* getContentsTypeName() const { return hkRootLevelContainer::staticClass().getName(); }
    // The container when typeName names its class; otherwise the first
    // object of that class in it (a file saved from one object gives that
    // object back); null when there is none.
    void* getContentsPointer(const char* typeName) const;
    // The same, and null for a class the registry does not know.
    void* getContentsPointer(const char* typeName, const hkTypeInfoRegistry* registry) const;
    template <class T>
    T* getContents() const
    {
        return static_cast<T*>(getContentsPointer(T::staticClass().getName()));
    }

    // Appends an object to the contents and takes over the caller's
    // reference on it (the loader's one).
    template <class T>
    void adoptObject(const char* name, T* object)
    {
        m_contents.m_namedVariants.pushBack(hkRootLevelContainer::NamedVariant(name, object, T::staticClass()));
        m_owned.pushBack(object);
    }

    // The same for an object of a shape cache block: the resource owns it
    // alone and deletes it at its end; references to it are not counted.
    template <class T>
    void adoptUncountedObject(const char* name, T* object)
    {
        static_cast<hkReferencedObject*>(object)->stopReferenceCounting();
        adoptObject(name, object);
    }

private:
    hkRootLevelContainer m_contents;
    hkArray<const hkReferencedObject*> m_owned; // released last to first
};
