/*
 * Builds one object with known values and a table that describes its members, for a property grid
 * to show and edit. The fixture starts the class registry, fills the object's arrays, describes
 * each member by type, name, offset and flags, and only then hands the table to the object, which
 * returns it from GetProperties. Edits reach the members through those offsets, and the object
 * writes down each change it is told of. The table points to types of the registry and of the
 * fixture, so it is emptied before the registry stops.
 */
#pragma once
// What the property grid's tests share: a reflected object with a member of
// every case the grid tells apart (the eight value types, pointers, arrays
// of the eight and of another type, read-only ones, enumerations of 1, 2, 4
// and 3 bytes), each property found by its name, and a record of every
// OnPropertyChangedInEditor call. The types come from the class registry,
// which the fixture starts and stops around each test.

#include "engine/reflection/ClassManager.h"
#include "engine/ui/UIControlProperties.h"
#include "tests/engine/reflection/ProbeObject.h"
#include "tests/engine/reflection/TestEnumType.h"
#include "tests/engine/ui/UITestItems.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class CGridProbe final : public CObject
{
public:
    // One call as it arrived: the member's address and the element number. The defaulted
    // comparison lets a test compare a whole list of expected changes at once.
    struct SChange
    {
        const void* m_member;
        int m_element;
        bool operator==(const SChange&) const = default;
    };

    const char* GetClassName() const override { return "CGridProbe"; }
    const TDynArray<CProperty>* GetProperties() const override { return m_properties; }
    void OnPropertyChangedInEditor(void* member, int element) override { m_changes.push_back({member, element}); }

    bool m_bool = true;
    int m_int = -3;
    unsigned m_uint = 7;
    float m_float = 1.5f;
    float m_rangedFloat = 2.0f;
    String m_string{"text"};
    String m_file{"textures/grass.dds"};
    Vec2 m_vec2{0.5f, -0.5f};
    Vec3 m_vec3{1.0f, 2.0f, 3.0f};
    Vec3 m_color3{0.25f, 0.5f, 0.75f};
    Vec4 m_color4{0.1f, 0.2f, 0.3f, 0.4f};
    float m_pointee = 9.0f;
    // Points into this same object, so a copied probe would still point at the original's
    // m_pointee.
    float* m_floatPointer = &m_pointee;
    float* m_nullFloatPointer = nullptr;
    // Shares its target with the "int" property, so a change of m_int shows through both.
    int* m_intPointer = &m_int;
    double m_double = 4.0;
    TDynArray<float> m_floats;
    TDynArray<String> m_strings;
    TDynArray<int> m_emptyInts;
    TDynArray<float> m_readOnlyFloats;
    TDynArray<double> m_doubles;
    TDynArray<bool> m_bools;
    TDynArray<Vec3> m_vec3s;
    uint8_t m_enum8 = 1;
    uint16_t m_enum16 = 2;
    uint32_t m_enum32 = 0;
    // An enumeration value of three bytes, a size no built-in integer has. With the lowest byte
    // first it reads as 2, the entry "Two".
    uint8_t m_enum24[3] = {2, 0, 0};
    uint32_t m_readOnlyEnum = 1;

    const TDynArray<CProperty>* m_properties = nullptr; // not owned
    std::vector<SChange> m_changes;
};

class PropertyGridFixture : public TUIFixture<>
{
protected:
    // The registry has to run before FillProperties, which looks the types up by name. The arrays
    // get different values, so a test can tell which element was read or written.
    void SetUp() override
    {
        TUIFixture<>::SetUp();
        GClassManager.Init();
        m_probe.m_floats.PushBack(10.0f);
        m_probe.m_floats.PushBack(11.0f);
        m_probe.m_floats.PushBack(12.0f);
        m_probe.m_strings.PushBack(String("a"));
        m_probe.m_readOnlyFloats.PushBack(5.0f);
        m_probe.m_readOnlyFloats.PushBack(6.0f);
        m_probe.m_doubles.PushBack(1.0);
        m_probe.m_bools.PushBack(true);
        m_probe.m_vec3s.PushBack(Vec3(1.0f, 0.0f, 0.0f));
        FillProperties();
        m_probe.m_properties = &m_properties;
    }
    void TearDown() override
    {
        // The descriptions hold pointers to registry types, so they are dropped while the registry
        // still stands.
        m_properties.Clear();
        GClassManager.Shutdown();
        TUIFixture<>::TearDown();
    }

    template <class TMember>
    void Add(const char* type, const char* name, TMember CGridProbe::*member, unsigned flags = 0,
             Vec2* ranges = nullptr)
    {
        AddProperty(m_properties, type, name, member, ranges, flags);
        // An unknown type name leaves a null type, which is reported here with the name. The
        // assertion leaves only this function, so FillProperties goes on with the next member.
        ASSERT_NE(m_properties.Back().m_type, nullptr) << type;
    }
    template <class TMember>
    void AddEnum(const CTestEnumType& type, const char* name, TMember CGridProbe::*member, unsigned flags = 0)
    {
        // These types belong to the fixture and not to the registry, so the property gets the type
        // object itself and no lookup by name takes place.
        m_properties.PushBack(CProperty());
        m_properties.Back().Set(&type, String(name), OffsetOf(member), nullptr, flags);
    }

    void FillProperties()
    {
        Add("Bool", "bool", &CGridProbe::m_bool);
        Add("Int", "int", &CGridProbe::m_int);
        Add("UInt", "uint", &CGridProbe::m_uint, PROPERTY_READ_ONLY);
        Add("Float", "float", &CGridProbe::m_float);
        Add("Float", "ranged", &CGridProbe::m_rangedFloat, 0, CProperty::Ranges(0.0f, 0.0f, 5.0f));
        Add("String", "string", &CGridProbe::m_string);
        Add("String", "file", &CGridProbe::m_file, PROPERTY_FILE);
        Add("Vec2", "vec2", &CGridProbe::m_vec2, 0, CProperty::Ranges(Vec2(), -1.5f, -1.5f, 1.5f, 1.5f));
        Add("Vec3", "vec3", &CGridProbe::m_vec3);
        Add("Vec3", "color3", &CGridProbe::m_color3, PROPERTY_COLOR);
        Add("Vec4", "color4", &CGridProbe::m_color4, PROPERTY_COLOR);
        // In a type name a leading * stands for a pointer to the type and a leading @ for an array
        // of it, matching the member passed on the same line.
        Add("*Float", "pointer", &CGridProbe::m_floatPointer);
        Add("*Float", "nullPointer", &CGridProbe::m_nullFloatPointer);
        Add("*Int", "intPointer", &CGridProbe::m_intPointer);
        Add("Double", "double", &CGridProbe::m_double);
        Add("@Float", "floats", &CGridProbe::m_floats);
        Add("@String", "strings", &CGridProbe::m_strings);
        Add("@Int", "emptyInts", &CGridProbe::m_emptyInts);
        Add("@Float", "readOnlyFloats", &CGridProbe::m_readOnlyFloats, PROPERTY_READ_ONLY);
        Add("@Double", "doubles", &CGridProbe::m_doubles);
        Add("@Bool", "bools", &CGridProbe::m_bools);
        Add("@Vec3", "vec3s", &CGridProbe::m_vec3s);
        // The two names are alike but differ in kind: the first is the fixture's enumeration type,
        // the last the probe's member holding the value.
        AddEnum(m_enum8, "enum8", &CGridProbe::m_enum8);
        AddEnum(m_enum16, "enum16", &CGridProbe::m_enum16);
        AddEnum(m_enum32, "enum32", &CGridProbe::m_enum32);
        AddEnum(m_enum24, "enum24", &CGridProbe::m_enum24);
        AddEnum(m_enum32, "readOnlyEnum", &CGridProbe::m_readOnlyEnum, PROPERTY_READ_ONLY);
    }

    // The index of the property of that name.
    int Index(const char* name) const
    {
        // The first match wins, so names in the table must stay unique. A missing name fails the
        // test and returns -1, which must not be used as an index.
        for (uint32_t i = 0; i < m_properties.Count(); ++i)
            if (std::string(m_properties[i].m_name.c_str()) == name)
                return static_cast<int>(i);
        ADD_FAILURE() << "no property " << name;
        return -1;
    }

    // Listed out of numeric order on purpose of the checks: the value 1 is "One" at position 2, so
    // mixing up a value with its place in the list shows.
    CTestEnumType m_enum8{"EByte", 1, {{"Two", 2}, {"Zero", 0}, {"One", 1}}};
    // 40000 does not fit a signed 16-bit number and would read as -25536. In the same way
    // 3000000000 below exceeds the signed 32-bit range, so both must be read unsigned.
    CTestEnumType m_enum16{"EShort", 2, {{"Zero", 0}, {"One", 1}, {"Big", 40000}}};
    CTestEnumType m_enum32{"EWord", 4, {{"Zero", 0}, {"One", 1}, {"Huge", 3000000000u}}};
    CTestEnumType m_enum24{"EOdd", 3, {{"Zero", 0}, {"One", 1}, {"Two", 2}}};
    // Declared after the enumeration types, so it is destroyed before the types its entries point
    // to.
    TDynArray<CProperty> m_properties;
    CGridProbe m_probe;
};
