#pragma once
// CClassManager (the one global GClassManager): the registry of run-time
// types and class descriptions by name. Init registers the sixteen value
// types with their pointer ("*") and array ("@") kinds and the enumeration
// EFoliageScaling (49 types); the subsystems that own described classes then
// register each class, in their fixed order, with RegisterDescribedClass.
// Shutdown deletes every description and type and empties the registry.
//
// Names are interned Strings, compared by identity; a name registered twice
// gets two entries and a lookup returns one of them. Unknown names give null
// without a message.
//
// Threads: Init and the class registrations run on the main thread during
// start-up before anything looks up; afterwards the registry is only read,
// from any thread, without a lock. Shutdown runs after every reader stopped.

#include "core/base/ArrayMap.h"
#include "core/base/String.h"
#include "engine/reflection/ClassDescription.h"
#include "engine/reflection/RTTIType.h"

class CClassManager
{
public:
    CClassManager() = default;
    CClassManager(const CClassManager&) = delete;
    CClassManager& operator=(const CClassManager&) = delete;

    // Registers every type. Called once.
    void Init();
    // Deletes every class description (in table order), then every type.
    void Shutdown();

    // Inserts the pair and returns the type (or description) given.
    IRTTIType* RegisterType(const char* name, IRTTIType* type);
    CClassDescription* RegisterClass(const char* name, CClassDescription* description);

    // Registers class T under name: a description whose property list
    // T::FillProperties fills (types are looked up in GClassManager, so Init
    // comes first). Returns it for T's s_classDesc pointer.
    template <class T>
    CClassDescription* RegisterDescribedClass(const char* name)
    {
        auto* description = new CClassDescriptionTyped<T>();
        T::FillProperties(description->m_properties);
        return RegisterClass(name, description);
    }

    const IRTTIType* FindType(const String& name) const;
    // A new object of the class registered under name, owned by the caller;
    // null when there is none.
    CObject* CreateObject(const String& name) const;

private:
    TArrayMap<String, CClassDescription*, false> m_classes;
    TArrayMap<String, IRTTIType*, false> m_types;
};

extern CClassManager GClassManager;
