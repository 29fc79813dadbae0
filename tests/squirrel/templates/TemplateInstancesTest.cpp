/*
 * Checks how templates list, clone, add, rebind and find the parents of their instances. Map
 * defines three entries; Town's list holds a linked redefinition of the first and the very same
 * tables for the other two. Comparing tables by identity therefore tells an own entry from an
 * inherited one. Tests build paths from Town, change or read through them, and look at flags,
 * names and the arguments recorded by q_Editor.
 */
#include "tests/squirrel/templates/TemplateFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Town inherits three instances from Map and redefines Crate07.
const char* const kTownHierarchy = R"(
    q_Templates.Define("Map", null, { Objects = [ { ObjectName = "Crate07", Size = 1 }, { ObjectName = "Crate", Size = 2 },
                                                 { ObjectName = "42", Size = 3 } ] })
    local town = q_Templates.Define("Town", "Map", {})
    local redefinition = { ObjectName = "Crate07" }
    q_Templates.LinkRawTemplate(redefinition, q_Templates.templates.Map.Objects[0], true)
    town.Objects <- [ redefinition, q_Templates.templates.Map.Objects[1], q_Templates.templates.Map.Objects[2] ]
)";

// Copies the names into standard strings, which gtest can compare with a list and print.
// GetObjectName joins nested instances with dots; the paths passed here are one instance deep.
std::vector<std::string> ObjectNames(const TDynArray<CTemplatePath>& paths)
{
    std::vector<std::string> names;
    for (const CTemplatePath& path : paths)
        names.push_back(path.GetObjectName().c_str());
    return names;
}
} // namespace

class TemplateInstancesTest : public TemplateTest
{
protected:
    void SetUp() override
    {
        TemplateTest::SetUp();
        Script(kTownHierarchy);
    }
    // The arguments of the last q_Editor.GetUniqueName call, shown.
    std::string UniqueArgs() { return Value("q_Editor.uniqueArgs").GetStringEx().c_str(); }
};

TEST_F(TemplateInstancesTest, OwnAndInheritedInstancesAreListedApart)
{
    const CTemplatePath town(Template("Town"));
    TDynArray<CTemplatePath> own;
    EXPECT_TRUE(town.GetInstanceList(own));
    EXPECT_EQ(ObjectNames(own), (std::vector<std::string>{"Crate07"}));
    EXPECT_EQ(own[0].GetTemplates()[0].m_flags, uint32_t(CScriptTemplate::Instance));

    TDynArray<CTemplatePath> inherited;
    EXPECT_TRUE(town.GetInheritedInstanceList(inherited));
    EXPECT_EQ(ObjectNames(inherited), (std::vector<std::string>{"Crate", "42"}));
    for (const CTemplatePath& path : inherited)
    {
        EXPECT_EQ(path.GetTemplates()[0].m_flags,
                  uint32_t(CScriptTemplate::Instance | CScriptTemplate::InheritedInstance));
        EXPECT_TRUE(path.GetFlags() & CTemplatePath::InheritedInstances);
    }

    // An empty list still counts as a list and gives true; a template without Objects gives false.
    TDynArray<CTemplatePath> none;
    Script(R"(q_Templates.Define("Bare", null, { Objects = [] }))");
    EXPECT_TRUE(CTemplatePath(Template("Bare")).GetInstanceList(none));
    EXPECT_TRUE(none.Empty());
    Script(R"(q_Templates.Define("NoList", null, {}))");
    EXPECT_FALSE(CTemplatePath(Template("NoList")).GetInheritedInstanceList(none));
}

// The instances of an inherited instance carry the inherited flag along.
TEST_F(TemplateInstancesTest, InstancesOfAnInheritedInstanceAreInheritedToo)
{
    Script(R"(q_Templates.templates.Map.Objects[1].Objects <- [ { ObjectName = "Lid" } ])");
    CTemplatePath crate(Template("Town"));
    // Town shares Map's Crate table, so Lid is visible through Town as well. The flags are set by
    // hand to present Crate as inherited, and in the paths found below it index 0 is Crate and
    // index 1 is Lid.
    crate.Index(CScriptTemplate(Template("Town").GetInstance("Crate").m_table,
                                CScriptTemplate::Instance | CScriptTemplate::InheritedInstance));
    TDynArray<CTemplatePath> inner;
    crate.GetInstanceList(inner);
    ASSERT_EQ(inner.Count(), 1u);
    EXPECT_TRUE(inner[0].GetTemplates()[1].m_flags & CScriptTemplate::InheritedInstance);
}

TEST_F(TemplateInstancesTest, ClonesAskForANameByTheirTrailingDigits)
{
    struct SCase
    {
        const char* instance;
        const char* prefix;
        int digits; // -1: the two-argument form
    };
    // The number passed on is the count of trailing digits, not their value: "Crate07" splits into
    // "Crate" and 2, "42" into an empty prefix and 2. Without digits the call has two arguments.
    const SCase cases[] = {
        {"Crate07", "Crate", 2},
        {"Crate", "Crate", -1},
        {"42", "", 2},
    };
    for (const SCase& c : cases)
    {
        CScriptTemplate town = Template("Town");
        // Clones stay in Town's list from case to case, so the length is taken anew: 3, 4, then 5.
        const int before = Value("q_Templates.templates.Town.Objects.len()").GetInt();
        const CScriptTemplate clone = town.CloneInstance(c.instance);
        ASSERT_FALSE(clone.IsInvalid()) << c.instance;
        const CScriptObject args = Value("q_Editor.uniqueArgs");
        EXPECT_EQ(std::string(args.GetString(0)), c.prefix) << c.instance;
        EXPECT_TRUE(args.GetSubElement(1) == town.m_table) << c.instance;
        ASSERT_EQ(args.GetSize(), c.digits < 0 ? 2 : 4) << c.instance;
        if (c.digits >= 0)
        {
            EXPECT_EQ(args.GetInt(2), c.digits) << c.instance;
            EXPECT_EQ(args.GetSubElement(3).GetSqType(), OT_BOOL) << c.instance;
            EXPECT_FALSE(args.GetBool(3)) << c.instance;
        }
        EXPECT_EQ(std::string(clone.m_table.GetString("ObjectName")), std::string(c.prefix) + "_new");
        EXPECT_TRUE(clone.m_flags & CScriptTemplate::Instance);
        EXPECT_EQ(Value("q_Templates.templates.Town.Objects.len()").GetInt(), before + 1);
        EXPECT_FALSE(clone.m_table == town.GetInstance(c.instance).m_table);
    }
}

TEST_F(TemplateInstancesTest, CloningThroughAPath)
{
    CTemplatePath crate(Template("Town"));
    crate.Index(Template("Town").GetInstance("Crate07"));
    const CTemplatePath clone = crate.CloneInstance();
    EXPECT_EQ(clone.GetObjectName(), String("Crate_new"));
    // The clone takes the place of Crate07 in the path; it is a sibling, not a child.
    EXPECT_EQ(clone.GetTemplates().Count(), 1u);

    CTemplatePath missing(Template("Town"));
    missing.Index(CScriptTemplate(Value(R"({ ObjectName = "Nowhere" })")));
    // Town has no Nowhere, so the path comes back unchanged, yet the structural version still
    // rises by one.
    const uint32_t before = CTemplatePath::s_currentStructuralVersion;
    const CTemplatePath same = missing.CloneInstance();
    EXPECT_TRUE(same == missing);
    EXPECT_EQ(CTemplatePath::s_currentStructuralVersion, before + 1);
}

TEST_F(TemplateInstancesTest, NewInstanceThroughAnInheritedInstanceRedefinesItFirst)
{
    CTemplatePath crate(Template("Town"));
    crate.Index(CScriptTemplate(Template("Town").GetInstance("Crate").m_table,
                                CScriptTemplate::Instance | CScriptTemplate::InheritedInstance));
    CScriptTemplate lid(Value(R"({ ObjectName = "Lid" })"));
    const CTemplatePath added = crate.CreateNewInstance(lid);
    EXPECT_TRUE(lid.m_flags & CScriptTemplate::Instance);
    EXPECT_EQ(added.GetObjectName(), String("Crate.Lid"));

    // Lid has to land in a redefinition that Town owns. Adding it to the shared Crate table would
    // change Map and whatever else inherits from it.
    const CScriptTemplate redefinition = Template("Town").GetInstance("Crate");
    EXPECT_FALSE(redefinition.m_table == Template("Map").GetInstance("Crate").m_table);
    EXPECT_FALSE(redefinition.GetInstance("Lid").IsInvalid());
    EXPECT_FALSE(Template("Map").GetInstance("Crate").m_table.Exist("Objects")) << "the ancestor's entry is untouched";
}

TEST_F(TemplateInstancesTest, ReconnectingRebindsByNameAndStopsAtTheFirstNameless)
{
    CTemplatePath path(Template("Town"));
    // A table with the right name that is not in Town's list stands for an outdated binding;
    // reconnecting must swap it for the listed one.
    const CScriptTemplate stale(Value(R"({ ObjectName = "Crate07" })"), CScriptTemplate::Instance);
    path.Index(stale);
    path.ReconnectToInstances();
    EXPECT_TRUE(path.GetCurrentTemplate().m_table == Template("Town").GetInstance("Crate07").m_table);
    EXPECT_EQ(path.GetCurrentTemplate().m_flags, uint32_t(CScriptTemplate::Instance));

    // Without a match by name the entry turns invalid but keeps its flags.
    CTemplatePath gone(Template("Town"));
    gone.Index(CScriptTemplate(Value(R"({ ObjectName = "Gone" })"), CScriptTemplate::Instance));
    gone.ReconnectToInstances();
    EXPECT_TRUE(gone.GetCurrentTemplate().IsInvalid());
    EXPECT_EQ(gone.GetCurrentTemplate().m_flags, uint32_t(CScriptTemplate::Instance));

    // The unnamed entry comes first and ends the walk, so the stale one behind it keeps its table
    // and is not made invalid.
    CTemplatePath nameless(Template("Town"));
    const CScriptObject unnamed = Value("{}");
    nameless.Index(CScriptTemplate(unnamed)).Index(stale);
    nameless.ReconnectToInstances();
    EXPECT_TRUE(nameless.GetCurrentTemplate().m_table == stale.m_table);
}

TEST_F(TemplateInstancesTest, ParentTemplates)
{
    // For a path the parent is the containing template: none for Town alone, Town for Crate, Crate
    // for Lid.
    CTemplatePath path(Template("Town"));
    EXPECT_TRUE(path.GetParentTemplate().IsInvalid());
    path.Index(Template("Town").GetInstance("Crate"));
    EXPECT_TRUE(path.GetParentTemplate().m_table == Template("Town").m_table);
    path.Index(CScriptTemplate(Value("{ ObjectName = \"Lid\" }")));
    EXPECT_TRUE(path.GetParentTemplate().m_table == Template("Map").GetInstance("Crate").m_table);

    // For a template the parent is the one it inherits from, so Town gives Map.
    EXPECT_TRUE(Template("Town").GetParentTemplate().m_table == Template("Map").m_table);
    EXPECT_TRUE(Template("Map").GetParentTemplate().IsInvalid());
}
