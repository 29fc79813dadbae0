// Run-time types, properties, the enumeration type and the class registry.
#include "tests/engine/reflection/ReflectionTestSupport.h"
#include "tests/engine/reflection/TestEnumType.h"

namespace
{

using RTTITypes = CReflectionTest;

TEST_F(RTTITypes, EveryTypeIsFoundUnderItsRegisteredNameWithItsStoredSize)
{
    struct SCase
    {
        const char* m_name;
        uint32_t m_size;
    };
    const SCase valueTypes[] = {{"Bool", 1},   {"Int8", 1},  {"UInt8", 1},       {"Int16", 2},
                                {"UInt16", 2}, {"Int", 4},   {"UInt", 4},        {"Int64", 8},
                                {"UInt64", 8}, {"Float", 4}, {"Double", 8},      {"Vec2", 8},
                                {"Vec3", 12},  {"Vec4", 16}, {"Quaternion", 16}, {"String", 8}};
    for (const SCase& value : valueTypes)
    {
        SCOPED_TRACE(value.m_name);
        const std::string name = value.m_name;
        const IRTTIType* kinds[] = {GClassManager.FindType(String(name.c_str())),
                                    GClassManager.FindType(String(("*" + name).c_str())),
                                    GClassManager.FindType(String(("@" + name).c_str()))};
        ASSERT_TRUE(kinds[0] && kinds[1] && kinds[2]);
        EXPECT_STREQ(kinds[0]->m_name.c_str(), name.c_str());
        EXPECT_STREQ(kinds[1]->m_name.c_str(), ("*" + name).c_str());
        EXPECT_STREQ(kinds[2]->m_name.c_str(), ("@" + name).c_str());
        EXPECT_EQ(kinds[0]->m_size, value.m_size);
        EXPECT_EQ(kinds[1]->m_size, 4u);
        EXPECT_EQ(kinds[2]->m_size, 4u);
        EXPECT_FALSE(kinds[0]->IsArray() || kinds[1]->IsArray() || kinds[0]->IsEnum());
        EXPECT_TRUE(kinds[2]->IsArray());
    }
    const IRTTIType* scaling = GClassManager.FindType(String("EFoliageScaling"));
    ASSERT_NE(scaling, nullptr);
    EXPECT_STREQ(scaling->m_name.c_str(), "$EFoliageScaling");
    EXPECT_EQ(scaling->m_size, 4u);
    EXPECT_TRUE(scaling->IsEnum());
    EXPECT_EQ(GClassManager.FindType(String("$EFoliageScaling")), nullptr);
    EXPECT_EQ(GClassManager.FindType(String("int")), nullptr);
}

TEST_F(RTTITypes, InitializeValueResetsEachKind)
{
    CProbe probe;
    probe.m_string = String("full");
    probe.m_vec3 = Vec3(1.0f, 2.0f, 3.0f);
    float target = 1.0f;
    probe.m_pointer = &target;
    probe.m_array.PushBack(7);
    probe.m_scaling = EFoliageScaling::Dissolve;
    GClassManager.FindType(String("String"))->InitializeValue(&probe.m_string);
    GClassManager.FindType(String("Vec3"))->InitializeValue(&probe.m_vec3);
    GClassManager.FindType(String("*Float"))->InitializeValue(&probe.m_pointer);
    GClassManager.FindType(String("@Int"))->InitializeValue(&probe.m_array);
    GClassManager.FindType(String("EFoliageScaling"))->InitializeValue(&probe.m_scaling);
    EXPECT_TRUE(probe.m_string.IsEmpty());
    EXPECT_EQ(probe.m_vec3.x, 0.0f);
    EXPECT_EQ(probe.m_vec3.y, 0.0f);
    EXPECT_EQ(probe.m_vec3.z, 0.0f);
    EXPECT_EQ(probe.m_pointer, nullptr);
    ASSERT_EQ(probe.m_array.Count(), 1u);
    EXPECT_EQ(probe.m_scaling, EFoliageScaling::Dissolve);
}

TEST_F(RTTITypes, EnumerationNamesAreTheUnqualifiedEnumeratorNames)
{
    const auto* scaling = static_cast<const CRTTIEnum*>(GClassManager.FindType(String("EFoliageScaling")));
    const char* names[] = {"None", "ScaleZ", "ScaleXY", "Dissolve"};
    for (uint32_t value = 0; value < 4; ++value)
    {
        EXPECT_STREQ(scaling->GetString(value).c_str(), names[value]);
        const auto* found = scaling->m_nameToValue.Find(String(names[value]));
        ASSERT_NE(found, scaling->m_nameToValue.end());
        EXPECT_EQ(found->second, value);
    }
    EXPECT_TRUE(scaling->GetString(7).IsEmpty());

    CRTTIEnum::CNameToValue byName;
    CRTTIEnum::CValueToName byValue;
    RTTI::AddEnumValue(byName, byValue, "Plain", 5);
    RTTI::AddEnumValue(byName, byValue, "A::B::Nested", 6);
    EXPECT_STREQ(byValue.Find(5)->second.c_str(), "Plain");
    EXPECT_STREQ(byValue.Find(6)->second.c_str(), "Nested");
}

TEST(RTTIEnum, ValuesListNamesInAscendingOrderOfValueWhateverTheRegistrationOrder)
{
    const CTestEnumType type("EOrder", 4, {{"Two", 2}, {"Zero", 0}, {"One", 1}});
    struct SCase
    {
        const char* m_name;
        uint32_t m_start; // entries the array holds before
    };
    for (const SCase& c : {SCase{"empty", 0}, SCase{"shorter", 1}, SCase{"longer", 5}})
    {
        SCOPED_TRACE(c.m_name);
        TDynArray<String> names;
        for (uint32_t i = 0; i < c.m_start; ++i)
            names.PushBack(String("old"));
        type.GetValues(names);
        ASSERT_EQ(names.Count(), 3u);
        EXPECT_STREQ(names[0].c_str(), "Zero");
        EXPECT_STREQ(names[1].c_str(), "One");
        EXPECT_STREQ(names[2].c_str(), "Two");
    }
    EXPECT_TRUE(type.GetString(7).IsEmpty());
    EXPECT_STREQ(type.GetString(2).c_str(), "Two");
}

TEST_F(RTTITypes, RegistryCreatesOnlyRegisteredClasses)
{
    CObject* object = GClassManager.CreateObject(String("CProbe"));
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->GetClassName(), "CProbe");
    EXPECT_EQ(static_cast<CProbe*>(object)->m_uint, 0x12345678u);
    EXPECT_EQ(object->GetProperties(), CProbe::s_classDescCProbe->GetProperties());
    EXPECT_EQ(object->GetProperties()->Count(), 19u);
    delete object;
    EXPECT_EQ(GClassManager.CreateObject(String("CGraph")), nullptr);
    EXPECT_EQ(GClassManager.CreateObject(String("cprobe")), nullptr);
}

TEST(ClassManager, SecondRegistrationUnderANameAddsAnEntryAndShutdownDeletesBoth)
{
    CClassManager manager;
    IRTTIType* first = manager.RegisterType("Int", new CRTTITypeDefault<int>("Int"));
    IRTTIType* second = manager.RegisterType("Int", new CRTTITypeDefault<int>("Int"));
    const IRTTIType* found = manager.FindType(String("Int"));
    EXPECT_TRUE(found == first || found == second);
    manager.Shutdown();
    // Nothing leads to a deleted type afterwards.
    EXPECT_EQ(manager.FindType(String("Int")), nullptr);
}

TEST(Property, RangesGiveOneMinimumMaximumPairPerComponent)
{
    struct SCase
    {
        const char* m_what;
        Vec2* m_ranges;
        std::vector<Vec2> m_pairs;
    };
    const SCase cases[] = {
        {"int", CProperty::Ranges(int(), 1, 5), {{1.0f, 5.0f}}},
        {"unsigned", CProperty::Ranges(0u, 2u, 9u), {{2.0f, 9.0f}}},
        {"float", CProperty::Ranges(0.0f, -0.5f, 0.5f), {{-0.5f, 0.5f}}},
        {"Vec2", CProperty::Ranges(Vec2(), -1.5f, -1.5f, 1.5f, 1.5f), {{-1.5f, 1.5f}, {-1.5f, 1.5f}}},
        {"Vec3", CProperty::Ranges(Vec3(), 1, 2, 3, 4, 5, 6), {{1, 4}, {2, 5}, {3, 6}}},
        {"Vec4", CProperty::Ranges(Vec4(), 1, 2, 3, 4, 5, 6, 7, 8), {{1, 5}, {2, 6}, {3, 7}, {4, 8}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_what);
        for (size_t i = 0; i < c.m_pairs.size(); ++i)
        {
            EXPECT_EQ(c.m_ranges[i].x, c.m_pairs[i].x);
            EXPECT_EQ(c.m_ranges[i].y, c.m_pairs[i].y);
        }
        delete[] c.m_ranges;
    }
}

TEST(Property, RangesMoveWithThePropertyAndAreDeletedOnce)
{
    CProperty source;
    source.Set(nullptr, String("seed"), 8, CProperty::Ranges(0.0f, 0.0f, 1.0f), PROPERTY_READ_ONLY);
    EXPECT_EQ(source.m_flags, unsigned(PROPERTY_READ_ONLY | PROPERTY_RANGED));
    Vec2* const ranges = source.m_ranges;
    CProperty moved(std::move(source));
    EXPECT_EQ(moved.m_ranges, ranges);
    EXPECT_EQ(source.m_ranges, nullptr);
    EXPECT_STREQ(moved.m_name.c_str(), "seed");
    EXPECT_EQ(moved.m_offset, 8u);

    // A growing list moves every ranges array to its new storage.
    TDynArray<CProperty> list;
    std::vector<Vec2*> arrays;
    for (int i = 0; i < 20; ++i)
    {
        list.PushBack(CProperty());
        list.Back().Set(nullptr, String("p"), 0, CProperty::Ranges(i, 0, i), 0);
        arrays.push_back(list.Back().m_ranges);
    }
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(list[i].m_ranges, arrays[i]);
}

TEST(Property, RangedFlagFollowsTheRanges)
{
    CProperty property;
    property.Set(nullptr, String("size"), 0, nullptr, PROPERTY_RANGED | PROPERTY_COLOR);
    EXPECT_EQ(property.m_flags, unsigned(PROPERTY_COLOR));
    property.Set(nullptr, String("size"), 0, CProperty::Ranges(0.0f, 0.0f, 1.0f), 0);
    EXPECT_EQ(property.m_flags, unsigned(PROPERTY_RANGED));
}

} // namespace
