/*
 * Checks the C++ view of script templates against records that the tests define in script. A test
 * usually runs a script that fills q_Templates, fetches a template by name and then calls its
 * methods. Templates inherit through delegates, so many checks ask two questions: what is visible
 * through the template, and what its own table holds, which the Raw calls answer. The script state
 * and the counters of script calls belong to the fixture.
 */
#include "core/base/Map.h"
#include "tests/squirrel/templates/TemplateFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Base lists two instances; Door inherits them and adds nothing of its own.
const char* const kRecordHierarchy = R"(
    q_Templates.Define("Base", null, { Health = 10, Objects = [ { ObjectName = "Crate07", Size = 1 },
                                                               { ObjectName = "Lamp", Size = 2 } ] })
    q_Templates.Define("Door", "Base", { Width = 3 })
)";
} // namespace

TEST_F(TemplateTest, InstanceFlagFollowsOwnSubtemplateSlot)
{
    struct SCase
    {
        const char* table;
        bool instance;
    };
    // The slot has to hold true itself, and in the record's own table. The last case has it only
    // in the delegate, so a lookup that followed delegates would wrongly report an instance.
    const SCase cases[] = {
        {"{}", false},
        {"{ _is_subtemplate_ = true }", true},
        {"{ _is_subtemplate_ = false }", false},
        {"{ _is_subtemplate_ = null }", false},
        {"{ _is_subtemplate_ = 0 }", false},
        {"delegate { _is_subtemplate_ = true } : {}", false},
    };
    for (const SCase& c : cases)
    {
        const CScriptTemplate record(Value(c.table));
        // The flag set at construction and the method that checks the table must agree.
        EXPECT_EQ((record.m_flags & CScriptTemplate::Instance) != 0, c.instance) << c.table;
        EXPECT_EQ(record.CheckIsInstanceTemplate(), c.instance) << c.table;
    }
}

TEST_F(TemplateTest, TemplateNameIsEmptyWhenMissingOrNotText)
{
    EXPECT_STREQ(CScriptTemplate(Value("{}")).GetTemplateName(), "");
    // A number is not converted to text; the name counts as missing.
    EXPECT_STREQ(CScriptTemplate(Value("{ TemplateName = 4 }")).GetTemplateName(), "");
    EXPECT_STREQ(CScriptTemplate().GetTemplateName(), "");
    Script(kRecordHierarchy);
    // The script does not write a TemplateName for Door, so the name found here was supplied when
    // the template was defined.
    EXPECT_STREQ(Template("Door").GetTemplateName(), "Door");
}

TEST_F(TemplateTest, RawTemplateIsComputedOnceUntilTheInstanceListIsCopiedDown)
{
    Script(kRecordHierarchy);
    CScriptTemplate door = Template("Door");
    door.ComputeRawTemplate();
    // The second call must reuse the stored result, which the count of script conversions shows.
    // EnsureInstanceList then gives Door its own copy of Base's list, so the stored raw form no
    // longer fits and the next call converts again.
    door.ComputeRawTemplate();
    EXPECT_EQ(Calls("TemplateToRaw"), 1);
    door.EnsureInstanceList();
    door.ComputeRawTemplate();
    EXPECT_EQ(Calls("TemplateToRaw"), 2);
}

TEST_F(TemplateTest, EnsureInstanceListCopiesAnInheritedListAndMirrorsIntoTheSimplifiedForm)
{
    Script(kRecordHierarchy);
    CScriptTemplate door = Template("Door");
    // The simplified form has to exist before EnsureInstanceList, as otherwise there would be
    // nothing to mirror into.
    door.ComputeSimplifiedTemplate();
    door.EnsureInstanceList();
    ASSERT_TRUE(door.m_table.RawExist("Objects"));
    EXPECT_EQ(door.m_table.RawGetSubElement("Objects").GetSize(), 2);
    ASSERT_TRUE(door.m_simplifiedTemplate.RawExist("Objects"));
    // The mirrored list starts empty, while Door's own table receives both inherited instances.
    EXPECT_EQ(door.m_simplifiedTemplate.RawGetSubElement("Objects").GetSize(), 0);

    // Owned on both sides already: nothing changes.
    door.m_simplifiedTemplate.RawGetSubElement("Objects").ArrayPush(CScriptObject(1));
    door.EnsureInstanceList();
    EXPECT_EQ(door.m_simplifiedTemplate.RawGetSubElement("Objects").GetSize(), 1);
}

TEST_F(TemplateTest, GetInstanceFindsTheFirstOfRepeatedNamesAndNeverANumber)
{
    // Positions matter here: the numeric name is at 0, the two "A" at 1 and 2, and the last
    // element is no table at all, so a search that reaches it has to pass over it.
    const CScriptTemplate record(Value(R"({ Objects = [ { ObjectName = 7 }, { ObjectName = "A", Id = 1 },
                                                        { ObjectName = "A", Id = 2 }, 5 ] })"));
    CScriptObject instance;
    int index = -1;
    ASSERT_TRUE(record.GetInstance("A", instance, index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(instance.GetInt("Id"), 1);
    // The text "7" must not match the number 7 at position 0.
    EXPECT_FALSE(record.GetInstance("7", instance, index));
    EXPECT_EQ(index, 1) << "a failed search leaves the outputs alone";
    EXPECT_TRUE(record.GetInstance("B").IsInvalid());
}

// An instance goes from the list where it is found, and its layer entry from
// the editor properties found through delegates: the ancestor's when Door
// only inherits them, Door's own (and the ancestor's stay) once it has them.
TEST_F(TemplateTest, DeletingAnInstanceRemovesItWhereItIsListed)
{
    struct SCase
    {
        const char* what;
        const char* doorOwns; // script giving Door its own copies, or ""
        bool ownCopies;
    };
    // In the second case slice(0) and Clone make new containers and <- puts them into Door's own
    // table. Deleting from them then leaves Base's list and layer entries alone.
    const SCase cases[] = {
        {"inherited list and editor properties", "", false},
        {"own list and editor properties",
         R"(local door = q_Templates.templates.Door
            door.Objects <- door.Objects.slice(0)
            door.EditorProperties <- Clone(door.EditorProperties))",
         true},
    };
    for (const SCase& c : cases)
    {
        // Base and Door are defined again for each case, because deleting an inherited instance
        // changes Base.
        Script(R"(q_Templates.Define("Base", null, {
                      Objects = [ { ObjectName = "Crate07" }, { ObjectName = "Lamp" } ],
                      EditorProperties = { Layers = { lights = "1" }, ObjectToLayer = { Crate07 = "lights", Lamp = "lights" } } })
                  q_Templates.Define("Door", "Base", {}))");
        // Runs after the definitions, since it copies what Door inherits at that moment.
        Script(c.doorOwns);
        CScriptTemplate door = Template("Door");
        const CScriptTemplate base = Template("Base");
        // Looks the entry up as the template sees it, through inheritance if it has no editor
        // properties of its own.
        const auto layerOf = [](const CScriptTemplate& t, const char* name)
        { return t.m_table.GetSubElement("EditorProperties").GetSubElement("ObjectToLayer").Exist(name); };

        EXPECT_TRUE(door.DeleteInstance("Lamp")) << c.what;
        EXPECT_TRUE(door.GetInstance("Lamp").IsInvalid()) << c.what;
        EXPECT_FALSE(layerOf(door, "Lamp")) << c.what;
        EXPECT_FALSE(door.GetInstance("Crate07").IsInvalid()) << c.what;
        EXPECT_TRUE(layerOf(door, "Crate07")) << c.what;
        // With inherited data the instance disappears from Base as well; with own copies Base
        // still lists it.
        EXPECT_EQ(!base.GetInstance("Lamp").IsInvalid(), c.ownCopies) << c.what;
        EXPECT_EQ(layerOf(base, "Lamp"), c.ownCopies) << c.what;
        EXPECT_EQ(door.m_table.RawExist("Objects"), c.ownCopies) << c.what << ": nothing is copied down";
        EXPECT_EQ(door.m_table.RawExist("EditorProperties"), c.ownCopies) << c.what;
        // A second deletion finds nothing and must say so.
        EXPECT_FALSE(door.DeleteInstance("Lamp")) << c.what;
    }
}

TEST_F(TemplateTest, EditorPropertiesAreMadeTablesOfTheTemplatesOwn)
{
    // A slot of the wrong type is replaced by a table, not kept because something is already
    // there.
    CScriptTemplate record(Value(R"({ EditorProperties = "broken" })"));
    EXPECT_FALSE(record.IsEditorPropertiesInitialized());
    record.InitializeEditorProperties();
    EXPECT_TRUE(record.IsEditorPropertiesInitialized());
    EXPECT_TRUE(record.m_table.GetSubElement("EditorProperties").IsTable());

    // Inherited editor properties are copied down, not edited in the ancestor.
    Script(R"(q_Templates.Define("Level", null, { EditorProperties = { Shards = ["town"] } })
              q_Templates.Define("Harbour", "Level", {}))");
    CScriptTemplate harbour = Template("Harbour");
    harbour.InitializeEditorProperties();
    harbour.NewLayer("docks", "blue");
    // Level still has its table with Shards, but that alone does not count as initialized. It also
    // shows that the new layer's tables went into Harbour's copy, which kept the inherited Shards
    // entry.
    EXPECT_FALSE(Template("Level").IsEditorPropertiesInitialized());
    EXPECT_TRUE(harbour.LayerExists("docks"));
    EXPECT_EQ(harbour.m_table.RawGetSubElement("EditorProperties").GetSubElement("Shards").GetSize(), 1);
}

TEST_F(TemplateTest, AllTemplateNamesAsMapAndAsHierarchy)
{
    Script(R"(q_Templates.Define("Base", null, {})
              q_Templates.Define("A", "Base", {})
              q_Templates.Define("B", "A", {})
              q_Templates.Define("C", "Base", {})
              q_Templates.Define("Door", "Base", {}))");
    TMap<String, String> map;
    CScriptTemplate::GetAllTemplatesNames(map, true);
    ASSERT_NE(map.Find(String("door")), nullptr);
    // The map leads from a template's name to the name of its parent.
    EXPECT_EQ(map.Find(String("door"))->second, String("base"));

    TDynArray<String> names;
    CScriptTemplate::GetAllTemplatesNames(names, String("Base"));
    std::vector<std::string> texts;
    for (const String& name : names)
        texts.push_back(name.c_str());
    // B, the child of A, comes before Base's other children C and Door, so the walk does not go
    // level by level.
    EXPECT_EQ(texts, (std::vector<std::string>{"Base", "A", "B", "C", "Door"}));

    // Cleared so that the count below covers this call alone. An unknown starting name still gives
    // one entry.
    names.Clear();
    CScriptTemplate::GetAllTemplatesNames(names, String("Nobody"));
    ASSERT_EQ(names.Count(), 1u);
}

// A listing in which a template is its own ancestor still ends, each name once.
TEST_F(TemplateTest, HierarchyWalkEndsOnALoop)
{
    // The pairs are name and parent, so A and B are each other's parent. Starting at A, the walk
    // takes B, skips A as already listed, and goes on to C.
    Script(R"(q_Templates.order = [ ["A", "B"], ["B", "A"], ["C", "B"] ])");
    TDynArray<String> names;
    CScriptTemplate::GetAllTemplatesNames(names, String("A"));
    std::vector<std::string> texts;
    for (const String& name : names)
        texts.push_back(name.c_str());
    EXPECT_EQ(texts, (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(TemplateTest, QueriesOverAllTemplatesAskTheScripts)
{
    Script(kRecordHierarchy);
    Script(R"(q_Templates.globals.Base <- true)");
    EXPECT_TRUE(CScriptTemplate::IsTemplateExisting("Door"));
    EXPECT_FALSE(CScriptTemplate::IsTemplateExisting("Window"));
    EXPECT_TRUE(CScriptTemplate::IsTemplateGlobal("Base"));
    EXPECT_FALSE(CScriptTemplate::IsTemplateGlobal("Door"));
    EXPECT_EQ(CScriptTemplate::GetEntityId("Lamp", true), 400);
    // The relation runs upwards only: Door descends from Base, not the reverse.
    EXPECT_TRUE(Template("Door").IsOfType("Base"));
    EXPECT_FALSE(Template("Base").IsOfType("Door"));
    // Asking for a name that was not defined gives an invalid template.
    EXPECT_TRUE(Template("Window").IsInvalid());

    const CTemplatePath path(Template("Door"));
    EXPECT_EQ(CScriptTemplate::GetUniqueName(path, "Lamp"), String("Lamp_new"));
    EXPECT_FALSE(CScriptTemplate::IsNameUnique(path, "Lamp"));
    EXPECT_TRUE(CScriptTemplate::IsNameUnique(path, "Chair"));
}

TEST_F(TemplateTest, FailedScriptCallsAnswerAsNull)
{
    // With the table gone, script calls that go through it fail.
    Script("q_Templates = null");
    EXPECT_TRUE(CScriptTemplate::GetTemplateByName("Base").IsInvalid());
    EXPECT_FALSE(CScriptTemplate::IsTemplateExisting("Base"));
    // Without this check the answers above could not be told from an ordinary search that found
    // nothing.
    EXPECT_GT(CallFailures(), 0);
}
