#pragma once
// CObject: the base of every described class. A described class answers its
// registered name and the property list of its class description; generic
// code (the object serializers, the property grid) walks that list to store
// and edit the members without code written for each class.
//
// An object is used by one thread at a time; the property lists it answers
// are shared and read-only.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "engine/reflection/RTTIProperty.h"

class IObjectSerializer;

class CObject
{
public:
    CObject() = default;
    // Objects made by the class registry are deleted through this base.
    virtual ~CObject() = default;

    // The text under which the class is registered ("CFoliageGraph").
    virtual const char* GetClassName() const = 0;
    // The property list of the class's registered description; null for a
    // class that has none.
    virtual const TDynArray<CProperty>* GetProperties() const = 0;
    // Called by the property grid after it changed a member: the member's
    // address and, for one element of an array property, its index, else -1.
    virtual void OnPropertyChangedInEditor(void*, int) {}
    // Writes the class name, then every property, through the serializer.
    virtual void Serialize(IObjectSerializer& serializer);
    // Reads every property through the serializer (no class name: whoever
    // made the object from a stored name has read it already).
    virtual void Deserialize(IObjectSerializer& serializer);
    // Called by the binary object file when a stored property's type name
    // differs from the property's type: the property's name, the stored type
    // name, and the stored value's bytes (null when the stored value is a
    // string or an enumeration name, which have no bytes of their own).
    virtual void OnTypeChanged(const String&, const String&, void*) {}

protected:
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};
