#pragma once
// CRTTIEnum: the run-time type of an enumeration whose members hold the value
// as a u32, with its names both ways. CRTTIEnumTyped<E> fills the names of E
// through RTTI::FillEnum<E> and stores members in object files by name; a
// stored name the enumeration lacks is logged (priority 2) and leaves the
// member as it was. Filled once at start-up; read-only afterwards.

#include "core/base/ArrayMap.h"
#include "core/base/DynArray.h"
#include "engine/reflection/RTTIType.h"

#include <cstdint>

class CRTTIEnum : public IRTTIType
{
public:
    using CNameToValue = TArrayMap<String, uint32_t>;
    using CValueToName = TArrayMap<uint32_t, String>;

    CRTTIEnum(const String& name, uint32_t size)
        : IRTTIType(name, size)
    {
    }

    bool IsEnum() const override { return true; }

    // The value's name, or the empty String when it has none.
    String GetString(unsigned value) const;
    // The names in ascending order of value; the array takes exactly as
    // many entries.
    void GetValues(TDynArray<String>& names) const;

    CNameToValue m_nameToValue;
    CValueToName m_valueToName;

protected:
    // The member as a u32, stored by its name (an unnamed value as "").
    void SerializeByName(CObjectSerializerBinaryFile& file, CObject* object, const CProperty& property) const;
    // The stored name looked up; unknown names are logged and ignored.
    void DeserializeByName(CObjectSerializerBinaryFile& file, CObject* object, const CProperty& property,
                           unsigned location) const;
};

namespace RTTI
{
// Adds one enumerator: its name is qualifiedName after the last ':'.
void AddEnumValue(CRTTIEnum::CNameToValue& nameToValue, CRTTIEnum::CValueToName& valueToName, const char* qualifiedName,
                  uint32_t value);

// Specialised for every registered enumeration: Fill adds each enumerator
// in declaration order.
template <class E>
struct FillEnum;
} // namespace RTTI

template <class E>
class CRTTIEnumTyped final : public CRTTIEnum
{
public:
    explicit CRTTIEnumTyped(const char* name)
        : CRTTIEnum(String("$") + name, 4)
    {
        RTTI::FillEnum<E>::Fill(m_nameToValue, m_valueToName);
    }

    void Serialize(CObjectSerializerBinaryFile& file, CObject* object, const CProperty& property) const override
    {
        SerializeByName(file, object, property);
    }
    void Deserialize(CObjectSerializerBinaryFile& file, CObject* object, const CProperty& property,
                     unsigned location) const override
    {
        DeserializeByName(file, object, property, location);
    }
};
