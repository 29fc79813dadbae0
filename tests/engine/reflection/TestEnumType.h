#pragma once
// An enumeration type made by a test: a member size of its choosing and its
// names registered in the order given, each with its value. It is stored
// nowhere.

#include "engine/reflection/RTTIEnum.h"

#include <initializer_list>
#include <utility>

class CTestEnumType final : public CRTTIEnum
{
public:
    CTestEnumType(const char* name, uint32_t size, std::initializer_list<std::pair<const char*, uint32_t>> values)
        : CRTTIEnum(String(name), size)
    {
        for (const auto& [text, value] : values)
            RTTI::AddEnumValue(m_nameToValue, m_valueToName, text, value);
    }

    void Serialize(CObjectSerializerBinaryFile&, CObject*, const CProperty&) const override {}
    void Deserialize(CObjectSerializerBinaryFile&, CObject*, const CProperty&, unsigned) const override {}
};
