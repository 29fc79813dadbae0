#pragma once
// CProbe: a described class of the tests' own with one member of every value
// type, a pointer member and an array member, registered as "CProbe". Its
// registered property list names each member after its type ("Float" is
// "float"); a test may answer another list for a while (UseProperties) to
// read a file written under one class layout into another.
// Also: AddProperty, which appends a property of a class's member by type
// name, and SBytes, which builds expected file bytes.

#include "engine/reflection/ClassManager.h"
#include "engine/reflection/FoliageScaling.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The member's offset from the object's CObject part.
template <class TClass, class TMember>
unsigned long long OffsetOf(TMember TClass::*member)
{
    static const TClass probe;
    return static_cast<unsigned long long>(reinterpret_cast<const char*>(&(probe.*member)) -
                                           reinterpret_cast<const char*>(static_cast<const CObject*>(&probe)));
}

template <class TClass, class TMember>
void AddProperty(TDynArray<CProperty>& properties, const char* typeName, const char* name, TMember TClass::*member,
                 Vec2* ranges = nullptr, unsigned flags = 0)
{
    properties.PushBack(CProperty());
    properties.Back().Set(GClassManager.FindType(String(typeName)), String(name), OffsetOf(member), ranges, flags);
}

class CProbe final : public CObject
{
public:
    // What OnTypeChanged was told.
    struct SChange
    {
        std::string m_property;
        std::string m_storedType;
        bool m_hasValue = false;
        uint32_t m_firstWord = 0; // the first four stored bytes
    };

    static inline CClassDescription* s_classDescCProbe = nullptr;
    static inline const TDynArray<CProperty>* s_override = nullptr;

    static void FillProperties(TDynArray<CProperty>& properties)
    {
        AddProperty(properties, "Bool", "bool", &CProbe::m_bool);
        AddProperty(properties, "Int8", "int8", &CProbe::m_int8);
        AddProperty(properties, "UInt8", "uint8", &CProbe::m_uint8);
        AddProperty(properties, "Int16", "int16", &CProbe::m_int16);
        AddProperty(properties, "UInt16", "uint16", &CProbe::m_uint16);
        AddProperty(properties, "Int", "int", &CProbe::m_int, CProperty::Ranges(CProbe().m_int, 1, 5));
        AddProperty(properties, "UInt", "uint", &CProbe::m_uint);
        AddProperty(properties, "Int64", "int64", &CProbe::m_int64);
        AddProperty(properties, "UInt64", "uint64", &CProbe::m_uint64);
        AddProperty(properties, "Float", "float", &CProbe::m_float);
        AddProperty(properties, "Double", "double", &CProbe::m_double);
        AddProperty(properties, "Vec2", "vec2", &CProbe::m_vec2);
        AddProperty(properties, "Vec3", "vec3", &CProbe::m_vec3, nullptr, PROPERTY_COLOR);
        AddProperty(properties, "Vec4", "vec4", &CProbe::m_vec4);
        AddProperty(properties, "Quaternion", "quaternion", &CProbe::m_quaternion);
        AddProperty(properties, "String", "string", &CProbe::m_string, nullptr, PROPERTY_FILE);
        AddProperty(properties, "EFoliageScaling", "scaling", &CProbe::m_scaling);
        AddProperty(properties, "*Float", "pointer", &CProbe::m_pointer);
        AddProperty(properties, "@Int", "array", &CProbe::m_array);
    }

    // Registers CProbe in GClassManager (after Init).
    static void Register() { s_classDescCProbe = GClassManager.RegisterDescribedClass<CProbe>("CProbe"); }

    const char* GetClassName() const override { return "CProbe"; }
    const TDynArray<CProperty>* GetProperties() const override
    {
        return s_override ? s_override : s_classDescCProbe->GetProperties();
    }
    void OnTypeChanged(const String& property, const String& storedType, void* value) override
    {
        SChange change{property.c_str(), storedType.c_str(), value != nullptr, 0};
        if (value)
            std::memcpy(&change.m_firstWord, value, 4);
        m_changes.push_back(change);
    }

    bool m_bool = false;
    signed char m_int8 = 0;
    unsigned char m_uint8 = 0;
    short m_int16 = 0;
    unsigned short m_uint16 = 0;
    int m_int = 3;
    unsigned int m_uint = 0x12345678;
    long long m_int64 = 0;
    unsigned long long m_uint64 = 0;
    float m_float = 0.5f;
    double m_double = 0.0;
    Vec2 m_vec2{0.0f, 0.0f};
    Vec3 m_vec3{1.0f, 1.0f, 1.0f};
    Vec4 m_vec4{0.0f, 0.0f, 0.0f, 0.0f};
    Quaternion m_quaternion{1.0f, 0.0f, 0.0f, 0.0f};
    String m_string;
    EFoliageScaling m_scaling = EFoliageScaling::None;
    float* m_pointer = nullptr;
    TDynArray<int> m_array;
    std::vector<SChange> m_changes;
};

// Little-endian bytes of a file or stream under construction.
struct SBytes
{
    std::string m_bytes;

    template <class T>
    SBytes& Raw(const T& value)
    {
        m_bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
        return *this;
    }
    SBytes& U16(uint16_t value) { return Raw(value); }
    SBytes& U32(uint32_t value) { return Raw(value); }
    SBytes& F32(float value) { return Raw(value); }
    // The u32 length and the text.
    SBytes& Str(const std::string& text)
    {
        U32(static_cast<uint32_t>(text.size()));
        m_bytes += text;
        return *this;
    }
    SBytes& Text(const std::string& text)
    {
        m_bytes += text;
        return *this;
    }
    uint32_t Size() const { return static_cast<uint32_t>(m_bytes.size()); }
};
