#pragma once
// CClassDescription: the property list of one described class and the means
// to make a new object of it. Descriptions are owned by the class registry,
// filled once at start-up and only read afterwards, from any thread.

#include "core/base/DynArray.h"
#include "engine/reflection/RTTIObject.h"
#include "engine/reflection/RTTIProperty.h"

class CClassDescription
{
public:
    CClassDescription() = default;
    CClassDescription(const CClassDescription&) = delete;
    CClassDescription& operator=(const CClassDescription&) = delete;

    // A new object of the class, owned by the caller.
    virtual CObject* CreateObject() const = 0;
    virtual ~CClassDescription() = default;
    const TDynArray<CProperty>* GetProperties() const { return &m_properties; }

    // In the order in which the class's property table added them, the
    // properties of its bases first.
    TDynArray<CProperty> m_properties;
};

// The description of class T, made with T's default constructor.
template <class T>
class CClassDescriptionTyped final : public CClassDescription
{
public:
    CObject* CreateObject() const override { return new T(); }
};
