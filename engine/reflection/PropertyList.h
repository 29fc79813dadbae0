#pragma once
// AppendProperty: appends the property of a class's member to a property list,
// the type looked up by name in GClassManager (so its Init comes first) and
// the offset taken from the object's start (its CObject part). Used by the
// FillProperties functions of described classes.

#include "engine/reflection/ClassManager.h"
#include "engine/reflection/RTTIObject.h"

template <class TClass, class TMember>
void AppendProperty(TDynArray<CProperty>& properties, const char* typeName, const char* name, TMember TClass::*member,
                    unsigned flags, Vec2* ranges = nullptr)
{
    static const TClass probe;
    const auto offset =
        static_cast<unsigned long long>(reinterpret_cast<const char*>(&(probe.*member)) -
                                        reinterpret_cast<const char*>(static_cast<const CObject*>(&probe)));
    properties.PushBack(CProperty());
    properties.Back().Set(GClassManager.FindType(String(typeName)), String(name), offset, ranges, flags);
}
