// Lookups walk the entries in file order; a previous object is found by its
// address among the entries that match, and the search goes on after it.
#include "platform/havok/KitRootLevelContainer.h"

#include <cstring>

namespace
{
// Without a previous object the first match is returned; otherwise matches are passed over until
// the previous one is seen. If entries 0 and 2 match, null gives entry 0, entry 0's object gives
// entry 2, and entry 2's object gives null.
template <class TMatch>
void* KitContainerFindNext(const hkRootLevelContainer& container, const void* prevObject, TMatch matches)
{
    bool searching = prevObject == nullptr;
    for (const hkRootLevelContainer::NamedVariant& entry : container.m_namedVariants)
    {
        // The match is tested first, so a previous object of another type or name is never found
        // and the result is null.
        if (!matches(entry))
            continue;
        if (searching)
            return entry.m_variant;
        // Set after the return test, so the previous object's own entry is not handed back.
        searching = entry.m_variant == prevObject;
    }
    return nullptr;
}
} // namespace

const hkClass& hkRootLevelContainer::staticClass()
{
    static const hkClass containerClass("hkRootLevelContainer");
    return containerClass;
}

void* hkRootLevelContainer::findObjectByType(const char* typeName, const void* prevObject) const
{
    return KitContainerFindNext(*this, prevObject,
                                [typeName](const NamedVariant& entry) { return entry.m_className == typeName; });
}

void* hkRootLevelContainer::findObjectByName(const char* objectName, const void* prevObject) const
{
    return KitContainerFindNext(*this, prevObject,
                                [objectName](const NamedVariant& entry) { return entry.m_name == objectName; });
}

const hkClass& hkResource::staticClass()
{
    static const hkClass resourceClass("hkResource");
    return resourceClass;
}

hkResource::~hkResource()
{
    // Released from last to first. Counted objects may outlive the resource if others hold them;
    // uncounted ones are deleted outright.
    for (int i = m_owned.getSize() - 1; i >= 0; --i)
    {
        if (m_owned[i]->isReferenceCounted())
            m_owned[i]->removeReference();
        else
            delete m_owned[i];
    }
}

void* hkResource::getContentsPointer(const char* typeName) const
{
    // The container is not one of its own entries, so its type name is answered here; the pointer
    // stays the resource's property.
    if (typeName && std::strcmp(typeName, getContentsTypeName()) == 0)
        return const_cast<hkRootLevelContainer*>(&m_contents);
    return m_contents.findObjectByType(typeName);
}

void* hkResource::getContentsPointer(const char* typeName, const hkTypeInfoRegistry* registry) const
{
    // A registry that does not know the type gives null even when the contents hold such an
    // object; a null registry skips the check.
    if (registry && !registry->isKnown(typeName))
        return nullptr;
    return getContentsPointer(typeName);
}
