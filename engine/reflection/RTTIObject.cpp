#include "engine/reflection/RTTIObject.h"

#include "engine/reflection/ObjectSerializer.h"

namespace
{
const TDynArray<CProperty>& PropertiesOf(const CObject& object)
{
    static const TDynArray<CProperty> none;
    const TDynArray<CProperty>* properties = object.GetProperties();
    return properties ? *properties : none;
}
} // namespace

void CObject::Serialize(IObjectSerializer& serializer)
{
    serializer.WriteClassName(String(GetClassName()));
    const TDynArray<CProperty>& properties = PropertiesOf(*this);
    serializer.PropertiesBegin(properties);
    for (const CProperty& property : properties)
        serializer.Serialize(this, property);
    serializer.PropertiesEnd();
}

void CObject::Deserialize(IObjectSerializer& serializer)
{
    const TDynArray<CProperty>& properties = PropertiesOf(*this);
    serializer.PropertiesBegin(properties);
    for (const CProperty& property : properties)
        serializer.Deserialize(this, property);
    serializer.PropertiesEnd();
}
