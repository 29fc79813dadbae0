/*
 * Feeds small template definitions to the script host and checks what the C++ side reads back:
 * value types with their editor hints, attributes grouped by ancestor, object hooks and read-only
 * flags. A test usually runs script that fills q_Templates or q_Editor, wraps the table from
 * Template(name) in a CTemplatePath and queries that path. Those script tables are shared state,
 * so the script has to run before the query that depends on it. The recorded log and the count of
 * failed script calls show what happened along the way.
 */
#include "tests/squirrel/templates/TemplateFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Grand and Parent both define Speed; Tags is extendable in both; Child
// adds Own; Hidden is never shown.
const char* const kAttributeHierarchy = R"(
    q_Templates.Define("Grand", null, { Speed = 1, Tags = ["g"], Hidden = 0 })
    q_Templates.Define("Parent", "Grand", { Speed = 2, Tags = ["p"], Locked = 1 })
    q_Templates.Define("Child", "Parent", { Own = 3, Speed = 4 })
)";

// One attribute shown as its path text and flags.
std::string Shown(const CTemplatePath& path)
{
    // The suffixes are appended in a set order, so a path with two flags has one spelling: "Locked
    // ro flat", never "Locked flat ro". Expected strings have to follow that order.
    std::string text = path.GetPathEx(false).c_str();
    const uint32_t flags = path.GetFlags();
    text += (flags & CTemplatePath::ReadOnly) ? " ro" : "";
    text += (flags & CTemplatePath::UseFlattenValue) ? " flat" : "";
    text += (flags & CTemplatePath::UseSimplifiedValue) ? " simple" : "";
    return text;
}
} // namespace

class TemplateTypesTest : public TemplateTest
{
protected:
    // Builds a Door template with one field and declares that field's type, replacing the whole
    // typeInfo table, so a second call in the same test sees nothing of the first declaration.
    // Both declaration and value are pasted in as script source: the text 1 becomes an integer,
    // while a string has to bring its own quotes. The assignment with = needs typeInfo to exist
    // already, as Squirrel creates slots only with <-.
    CTemplatePath::CValueTypeInfo Describe(const char* field, const char* declaration, const char* value)
    {
        Script(std::string("q_Templates.templates.Door <- { TemplateName = \"Door\", ") + field + " = " + value +
               " }\n" + "q_Templates.typeInfo = { " + field + " = " + declaration + " }");
        return CTemplatePath(Template("Door")).Index(String(field)).GetTypeInfo();
    }
};

// A type name counts only if the value can carry it: "vec3" holds for 1 but gives TypeNone for a
// table, and "event" holds for an array but not for 1. Case is ignored ("VeC3"), a partial name
// such as "vec" matches nothing, and null still takes the declared type. A description table
// without a Type slot gives TypeNone as well.
TEST_F(TemplateTypesTest, DeclaredTypesDependOnTheValue)
{
    struct SCase
    {
        const char* declaration;
        const char* value;
        uint32_t type;
    };
    using T = CTemplatePath::CValueTypeInfo;
    const SCase cases[] = {
        {"\"VeC3\"", "1", T::TypeVec3},
        {"\"vec3\"", "{}", T::TypeNone},
        {"\"EVENT\"", "[]", T::TypeEvent},
        {"\"event\"", "1", T::TypeNone},
        {"\"color\"", "[]", T::TypeNone},
        {"\"file\"", "\"a\"", T::TypeFile},
        {"\"template_ai\"", "\"a\"", T::TypeTemplateAI},
        {"\"quaternion\"", "null", T::TypeQuaternion},
        {"\"vec\"", "1", T::TypeNone},
        {"{ Type = \"Bool\" }", "true", T::TypeBool},
        {"{ Order = 2 }", "1", T::TypeNone},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Describe("Field", c.declaration, c.value).m_type, c.type) << c.declaration << " on " << c.value;
}

TEST_F(TemplateTypesTest, DescriptionSlotsAreRead)
{
    const auto info = Describe("Door", R"({ Type = "template", Extra = "x", Filter = "door*", Min = 1, Max = 2.5,
                                            Order = 3, Values = "a;b", Hint = "hint", Group = "Look", ReadOnly = true })",
                               "\"Base\"");
    EXPECT_EQ(info.m_type, uint32_t(CTemplatePath::CValueTypeInfo::TypeTemplate));
    // The description has both Extra and Filter; for this template type, Filter is the one that
    // ends up in m_extra.
    EXPECT_EQ(info.m_extra, String("door*"));
    EXPECT_FLOAT_EQ(info.m_min, 1.0f);
    EXPECT_FLOAT_EQ(info.m_max, 2.5f);
    EXPECT_EQ(info.m_order, 3);
    EXPECT_EQ(info.m_values, String("a;b"));
    EXPECT_TRUE(info.m_hint == UniString::FromString("hint"));
    EXPECT_TRUE(info.m_group == UniString::FromString("Look"));
    EXPECT_TRUE(info.m_readOnly);

    // A table value keeps the order and group but nothing else.
    const auto table = Describe("Pos", R"({ Type = "vec3", Order = 5, Group = "G", Min = 3 })", "{}");
    EXPECT_EQ(table.m_type, uint32_t(CTemplatePath::CValueTypeInfo::TypeNone));
    EXPECT_EQ(table.m_order, 5);
    EXPECT_TRUE(table.m_group == UniString::FromString("G"));
    // Min = 3 was declared but is dropped for the table value, leaving -1, the same number an
    // undeclared limit has.
    EXPECT_FLOAT_EQ(table.m_min, -1.0f);

    // A slot of the wrong type is not the same as a missing one. Min = "low" and Order = "x" read
    // as 0, while Max, which is absent, stays at -1. ReadOnly has to be a real bool, so the
    // integer 1 does not set it.
    const auto odd = Describe("Size", R"({ Type = "float", Min = "low", ReadOnly = 1, Order = "x" })", "1");
    EXPECT_FLOAT_EQ(odd.m_min, 0.0f);
    EXPECT_FALSE(odd.m_readOnly);
    EXPECT_EQ(odd.m_order, 0);
    EXPECT_FLOAT_EQ(odd.m_max, -1.0f);
}

TEST_F(TemplateTypesTest, DefaultsWithoutNodesOrDescription)
{
    Script(R"(q_Templates.Define("Door", null, { Size = 1 }))");
    const CTemplatePath root(Template("Door"));
    // With the script function gone, an attempt to call it is counted as a failure. The counter
    // therefore tells whether GetTypeInfo went to the script: still 0 after the root path, 1 after
    // the path with a node.
    Script("q_Templates.GetTypeInfo = null");
    const auto info = root.GetTypeInfo();
    EXPECT_EQ(CallFailures(), 0) << "no script call without nodes";
    EXPECT_EQ(info.m_type, uint32_t(CTemplatePath::CValueTypeInfo::TypeNone));
    EXPECT_EQ(info.m_order, -1);
    EXPECT_FLOAT_EQ(info.m_max, -1.0f);
    // The failed call falls back to the same defaults as a path without nodes, so the order is -1
    // here too.
    EXPECT_EQ(root.New(String("Size")).GetTypeInfo().m_order, -1);
    EXPECT_EQ(CallFailures(), 1);
}

// Groups run from the template itself up to its furthest ancestor. Speed is set in all three
// templates but is listed once, under Grand, where it first appears. Tags is extendable, so it is
// listed at each level: editable on the child, read-only on the ancestors.
TEST_F(TemplateTypesTest, AttributesAreGroupedByTheTemplateThatIntroducesThem)
{
    Script(kAttributeHierarchy);
    CTemplatePath::CAttributeList groups;
    CTemplatePath(Template("Child")).GetInheritedAttributesList(groups);
    ASSERT_EQ(groups.Count(), 3u);
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"(:smile:)", {"Own", "Tags simple"}},
        {"Parent", {"Tags ro", "Locked ro flat"}},
        {"Grand", {"Speed flat", "Tags ro"}},
    };
    for (uint32_t g = 0; g < groups.Count(); ++g)
    {
        EXPECT_EQ(std::string(groups[g].first.c_str()), expected[g].first);
        std::vector<std::string> shown;
        for (const CTemplatePath& path : groups[g].second)
            shown.push_back(Shown(path));
        // Both lists are sorted before the comparison, so the order inside a group is left open,
        // while the order of the groups is checked by index.
        std::sort(shown.begin(), shown.end());
        std::vector<std::string> wanted = expected[g].second;
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(shown, wanted) << expected[g].first;
    }
    // Child was defined without Tags, so the raw lookup finds it only because the listing gave
    // Child a slot of its own. Asking for the attribute list can thus change the template.
    EXPECT_TRUE(Template("Child").m_table.RawExist("Tags")) << "the extendable field is owned now";
    // Tags is an array in both ancestors, so no wrong-type warning is due; the next test covers
    // the case where one is.
    for (const CLogRecorder::SLine& line : m_log.m_lines)
        EXPECT_NE(line.priority, LOG_WARNING) << line.text;

    // A read-only extendable path shows that ancestor's own part.
    for (const CTemplatePath& path : groups[1].second)
    {
        if (Shown(path) == "Tags ro")
        {
            // Grand holds "g" and Parent holds "p". Finding "p" at index 0 means the value is
            // Parent's own array and not one that starts with Grand's entries.
            EXPECT_EQ(std::string(path.GetValue().GetString(0)), "p");
        }
    }
}

// Params counts as extendable but holds 5 here, which cannot be extended. The listing logs that
// once, carries on and still returns a group for Kid and one for Grand. Alone has no parent, so
// its list has just the group for the template itself.
TEST_F(TemplateTypesTest, AWrongExtendableValueIsReportedAndATemplateWithoutAncestorsHasOneGroup)
{
    Script(R"(q_Templates.Define("Grand", null, { Params = 5 })
              q_Templates.Define("Alone", null, { Size = 1 }))");
    Script(R"(q_Templates.Define("Kid", "Grand", {}))");
    CTemplatePath::CAttributeList groups;
    CTemplatePath(Template("Kid")).GetInheritedAttributesList(groups);
    EXPECT_EQ(m_log.Count("Wrong type of field marked as 'Extendable': Params\n"), 1);
    ASSERT_EQ(groups.Count(), 2u);
    EXPECT_EQ(groups[1].second.Count(), 1u) << "the path stays listed";

    CTemplatePath::CAttributeList alone;
    CTemplatePath(Template("Alone")).GetInheritedAttributesList(alone);
    ASSERT_EQ(alone.Count(), 1u);
    EXPECT_EQ(alone[0].first, String("(:smile:)"));
}

// A parent link that loops back stops the chain at the first repeat.
TEST_F(TemplateTypesTest, AncestorChainStopsAtALoop)
{
    // The walk from B goes B, A and then B again. The third step is a repeat, so two groups come
    // out, with A last.
    Script(R"(q_Templates.Define("A", null, { Size = 1 })
              q_Templates.Define("B", "A", {})
              q_Templates.templates.A._parent_template_ <- q_Templates.templates.B)");
    CTemplatePath::CAttributeList groups;
    CTemplatePath(Template("B")).GetInheritedAttributesList(groups);
    ASSERT_EQ(groups.Count(), 2u);
    EXPECT_EQ(groups[1].first, String("A"));
    // Squirrel frees tables by reference count, so two templates that point at each other would
    // otherwise keep each other alive.
    Script("delete q_Templates.templates.A._parent_template_"); // break the cycle for the teardown
}

TEST_F(TemplateTypesTest, HooksComeFromTheEditorScript)
{
    Script(R"(q_Templates.Define("Door", null, {})
              q_Editor.hooks.Door <- [ { X = 1, Y = 2, Z = 3 }, { X = 4 } ])");
    TDynArray<Vec3> hooks;
    // A leftover entry shows whether the list is replaced or appended to: two hooks afterwards
    // means replaced.
    hooks.PushBack(Vec3{9, 9, 9});
    CTemplatePath(Template("Door")).GetObjectHooks(hooks);
    ASSERT_EQ(hooks.Count(), 2u);
    EXPECT_FLOAT_EQ(hooks[0].z, 3.0f);
    EXPECT_FLOAT_EQ(hooks[1].x, 4.0f);
    // The second hook gives only X, and a missing coordinate reads as 0.
    EXPECT_FLOAT_EQ(hooks[1].y, 0.0f);

    // A hooks entry that is not an array still clears the list. This differs from the case below,
    // where a template without a name returns before touching it.
    Script(R"(q_Editor.hooks.Door <- 5)");
    CTemplatePath(Template("Door")).GetObjectHooks(hooks);
    EXPECT_TRUE(hooks.Empty());

    hooks.PushBack(Vec3{1, 1, 1});
    CTemplatePath(CScriptTemplate(Value("{}"))).GetObjectHooks(hooks);
    EXPECT_EQ(hooks.Count(), 1u) << "no template name: unchanged";
}

// A field is read-only if either source says so: Locked has no entry in TypeInfo and still counts,
// Size gets it from its description. Width shows that the integer 1 is not taken for true, and
// Height that an unmentioned field is writable.
TEST_F(TemplateTypesTest, FieldReadOnlyFromTheEditorOrTheTypeInfo)
{
    Script(R"(q_Templates.Define("Door", null, { EditorProperties = { TypeInfo = { Size = { ReadOnly = true },
                                                                                   Width = { ReadOnly = 1 } } } }))");
    const CScriptTemplate door = Template("Door");
    EXPECT_TRUE(door.IsFieldReadOnly("Locked"));
    EXPECT_TRUE(door.IsFieldReadOnly("Size"));
    EXPECT_FALSE(door.IsFieldReadOnly("Width"));
    EXPECT_FALSE(door.IsFieldReadOnly("Height"));
    // Visibility is a static question about the name alone, so no template is needed.
    EXPECT_FALSE(CScriptTemplate::IsFieldVisible("Hidden"));
    EXPECT_TRUE(CScriptTemplate::IsFieldVisible("Size"));
}
