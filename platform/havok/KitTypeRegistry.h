#pragma once
// The kit's registries of the classes it can load: the class names and the
// type information that finishes a loaded object. The layer's loader builds
// its objects whole, so the registries only answer which classes they know:
// the classes kit files and shape cache blocks carry. A loaded resource's
// getContentsPointer with a registry finds only objects of classes the
// registry knows.
//
// Threads: the built-in registry is made on first use and immutable after;
// any thread.

#include "platform/havok/KitClass.h"

class hkTypeInfoRegistry
{
public:
    // Whether objects of the class named className can be loaded.
    bool isKnown(const char* className) const;
};

class hkClassNameRegistry
{
public:
    // The class of that name; null for one the layer does not load.
    const hkClass* getClassByName(const char* className) const;
};

class hkBuiltinTypeRegistry
{
public:
    static hkBuiltinTypeRegistry& getInstance();

    const hkTypeInfoRegistry* getTypeInfoRegistry() const { return &m_typeInfo; }
    const hkClassNameRegistry* getClassNameRegistry() const { return &m_classNames; }

private:
    hkBuiltinTypeRegistry() = default;

    hkTypeInfoRegistry m_typeInfo;
    hkClassNameRegistry m_classNames;
};
