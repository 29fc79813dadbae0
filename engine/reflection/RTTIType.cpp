// The halves of the value kinds and the enumeration type that go through the
// binary object file.
#include "engine/reflection/RTTIType.h"

#include "core/log/Log.h"
#include "engine/reflection/ObjectSerializerBinaryFile.h"
#include "engine/reflection/RTTIEnum.h"
#include "engine/reflection/RTTIObject.h"

template <class T>
void RTTI::SerializeValue(CObjectSerializerBinaryFile& file, CObject* object, const CProperty& property)
{
    file.SerializeType<T>(object, property);
}

template <class T>
void RTTI::DeserializeValue(CObjectSerializerBinaryFile& file, CObject* object, const CProperty& property,
                            unsigned location)
{
    if constexpr (std::is_same_v<T, String>)
    {
        file.DeserializeType<String>(object, property, location);
    }
    else
    {
        const uint8_t* stored = file.GetStoredValue(location, ValueSize<T>());
        if (!stored)
            return;
        void* member = property.GetMember(object);
        if constexpr (std::is_same_v<T, bool>)
            *static_cast<bool*>(member) = stored[0] != 0; // any stored byte but 0 is true
        else
            std::memcpy(member, stored, ValueSize<T>());
    }
}

#define IRONVALE_RTTI_VALUE_TYPE(T)                                                                  \
    template void RTTI::SerializeValue<T>(CObjectSerializerBinaryFile&, CObject*, const CProperty&); \
    template void RTTI::DeserializeValue<T>(CObjectSerializerBinaryFile&, CObject*, const CProperty&, unsigned);

IRONVALE_RTTI_VALUE_TYPE(bool)
IRONVALE_RTTI_VALUE_TYPE(signed char)
IRONVALE_RTTI_VALUE_TYPE(unsigned char)
IRONVALE_RTTI_VALUE_TYPE(short)
IRONVALE_RTTI_VALUE_TYPE(unsigned short)
IRONVALE_RTTI_VALUE_TYPE(int)
IRONVALE_RTTI_VALUE_TYPE(unsigned int)
IRONVALE_RTTI_VALUE_TYPE(long long)
IRONVALE_RTTI_VALUE_TYPE(unsigned long long)
IRONVALE_RTTI_VALUE_TYPE(float)
IRONVALE_RTTI_VALUE_TYPE(double)
IRONVALE_RTTI_VALUE_TYPE(Vec2)
IRONVALE_RTTI_VALUE_TYPE(Vec3)
IRONVALE_RTTI_VALUE_TYPE(Vec4)
IRONVALE_RTTI_VALUE_TYPE(Quaternion)
IRONVALE_RTTI_VALUE_TYPE(String)
#undef IRONVALE_RTTI_VALUE_TYPE

// --- Enumerations ---

String CRTTIEnum::GetString(unsigned value) const
{
    const auto* found = m_valueToName.Find(value);
    return found == m_valueToName.end() ? String() : found->second;
}

void CRTTIEnum::GetValues(TDynArray<String>& names) const
{
    names.Resize(m_valueToName.Count());
    uint32_t i = 0;
    for (const auto& entry : m_valueToName)
        names[i++] = entry.second;
}

void CRTTIEnum::SerializeByName(CObjectSerializerBinaryFile& file, CObject* object, const CProperty& property) const
{
    uint32_t value = 0;
    std::memcpy(&value, property.GetMember(object), 4);
    file.SerializeEnum(object, property, GetString(value));
}

void CRTTIEnum::DeserializeByName(CObjectSerializerBinaryFile& file, CObject* object, const CProperty& property,
                                  unsigned location) const
{
    const String name = file.DeserializeEnum(object, property, location);
    const auto* found = m_nameToValue.Find(name);
    if (found == m_nameToValue.end())
    {
        GLogSystem.PrintF(nullptr, LOG_INFO, "CRTTIEnumTyped::Deserialize value %s not found in enum %s\n",
                          name.c_str(), m_name.c_str());
        return;
    }
    std::memcpy(property.GetMember(object), &found->second, 4);
}

void RTTI::AddEnumValue(CRTTIEnum::CNameToValue& nameToValue, CRTTIEnum::CValueToName& valueToName,
                        const char* qualifiedName, uint32_t value)
{
    const char* name = std::strrchr(qualifiedName, ':');
    const String text(name ? name + 1 : qualifiedName);
    nameToValue.Insert(text, value);
    valueToName.Insert(value, text);
}
