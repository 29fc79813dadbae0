/*
 * Checks how a path, made of a root template, nested instances and then field names or indexes,
 * reads and writes script data. Level inherits everything from Base, so a read falls through to
 * Base while a write first gives Level its own copy or its own redefinition of an instance. Flags
 * on the path choose the raw, simplified or flattened form and can forbid writing. A shared
 * structural version tells paths when the lists of instances may have changed and inherited
 * entries need another look.
 */
#include "squirrel/templates/TemplatesManager.h"
#include "tests/squirrel/templates/TemplateFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Base owns two instances and some data; Level inherits all of it.
const char* const kPathHierarchy = R"(
    q_Templates.Define("Base", null, { Health = 10, Stats = { Speed = 2, List = [1, 2, 3] }, Name = "base",
        Objects = [ { ObjectName = "Door1", lock = [0, 0, 5] }, { ObjectName = "Lamp", Size = 2 } ] })
    q_Templates.Define("Level", "Base", {})
)";

// The true form starts with the instance names, or ROOT without an instance, so each text shows
// the whole path.
std::vector<std::string> PathTexts(const TDynArray<CTemplatePath>& paths)
{
    std::vector<std::string> texts;
    for (const CTemplatePath& path : paths)
        texts.push_back(path.GetPathEx(true).c_str());
    return texts;
}
} // namespace

class TemplatePathTest : public TemplateTest
{
protected:
    void SetUp() override
    {
        TemplateTest::SetUp();
        Script(kPathHierarchy);
    }
    // A path from Level through its inherited instance of that name.
    CTemplatePath ThroughInherited(const char* instance)
    {
        // The entry is wrapped again with InheritedInstance set, which also marks the path itself.
        // That mark makes a later read or write look for a redefinition in Level.
        CTemplatePath path(Template("Level"));
        path.Index(CScriptTemplate(Template("Level").GetInstance(instance).m_table,
                                   CScriptTemplate::Instance | CScriptTemplate::InheritedInstance));
        return path;
    }
};

TEST_F(TemplatePathTest, TextFormsOfPaths)
{
    // Without instances and nodes the object name falls back to ROOT, while the node texts are
    // empty and the last node has type NodeNone and index -1.
    const CTemplatePath empty(Template("Level"));
    EXPECT_EQ(empty.GetObjectName(), String("ROOT"));
    EXPECT_EQ(empty.GetPathEx(true), String("ROOT"));
    EXPECT_EQ(empty.GetPathEx(false), String(""));
    EXPECT_EQ(empty.Last().m_type, CTemplatePath::PathNode::NodeNone);
    EXPECT_EQ(empty.Last().m_index, -1);
    EXPECT_EQ(empty.Description(), String(""));
    EXPECT_EQ(empty.GetObjectRootField(), String(""));

    CTemplatePath path(Template("Base"));
    path.Index(CScriptTemplate(Value(R"({ ObjectName = "Level" })"))).Index(Template("Base").GetInstance("Door1"));
    // Index extends the path itself and returns it, so these nodes follow the two instances: the
    // full text is "Level.Door1.lock.2", the short one keeps "lock.2", the description is the last
    // node and the root field the first.
    path.Index(String("lock")).Index(2);
    EXPECT_EQ(path.GetPathEx(true), String("Level.Door1.lock.2"));
    EXPECT_EQ(path.GetPathEx(false), String("lock.2"));
    EXPECT_EQ(path.Description(), String("2"));
    EXPECT_EQ(path.GetObjectRootField(), String("lock"));
    EXPECT_EQ(CTemplatePath(Template("Base")).Index(String("lock")).Index(2).GetPathEx(true), String("ROOT.lock.2"));

    // An instance without a name adds an empty part, which leaves the trailing dot.
    CTemplatePath unnamed(Template("Base"));
    unnamed.Index(CScriptTemplate(Value(R"({ ObjectName = "Level" })"))).Index(CScriptTemplate(Value("{}")));
    EXPECT_EQ(unnamed.GetObjectName(), String("Level."));
}

TEST_F(TemplatePathTest, ReadingFollowsInheritanceAndBounds)
{
    struct SCase
    {
        std::vector<const char*> nodes; // a leading '#' makes an index
        bool exists;
        const char* value; // null: no value
    };
    // List has the three elements 0 to 2, so 3 and -1 find nothing. A number cannot be indexed,
    // but a string can: element 1 of "base" is 'a', character code 97.
    const SCase cases[] = {
        {{"Health"}, true, "10"},
        {{"Stats", "Speed"}, true, "2"},
        {{"Stats", "List", "#2"}, true, "3"},
        {{"Stats", "List", "#3"}, false, nullptr},
        {{"Stats", "List", "#-1"}, false, nullptr},
        {{"Health", "#0"}, false, nullptr},
        {{"Name", "#1"}, true, "97"},
        {{"Missing"}, false, nullptr},
    };
    for (const SCase& c : cases)
    {
        CTemplatePath path(Template("Level"));
        for (const char* node : c.nodes)
            node[0] == '#' ? path.Index(std::atoi(node + 1)) : path.Index(String(node));
        EXPECT_EQ(path.Exists(), c.exists) << path.GetPathEx(false).c_str();
        const CScriptObject value = path.GetValue();
        if (c.value)
            EXPECT_EQ(std::string(value.GetStringEx().c_str()), c.value) << path.GetPathEx(false).c_str();
        else
            EXPECT_TRUE(value.IsNull()) << path.GetPathEx(false).c_str();
    }
    EXPECT_TRUE(CTemplatePath(Template("Level")).Exists());
    EXPECT_FALSE(CTemplatePath(CScriptTemplate()).Exists());
}

TEST_F(TemplatePathTest, SuccessorsOfTablesArraysAndPlainValues)
{
    TDynArray<CTemplatePath> successors;
    EXPECT_TRUE(CTemplatePath(Template("Level"))
                    .Index(String("Stats"))
                    .Index(String("List"))
                    .GetPossibleSuccessors(successors));
    EXPECT_EQ(PathTexts(successors),
              (std::vector<std::string>{"ROOT.Stats.List.0", "ROOT.Stats.List.1", "ROOT.Stats.List.2"}));
    // A string has no successors even though it can be read by index. Both failing calls get the
    // list that already holds three paths and must leave it as it is.
    EXPECT_FALSE(CTemplatePath(Template("Level")).Index(String("Name")).GetPossibleSuccessors(successors));
    EXPECT_FALSE(CTemplatePath(Template("Level")).Index(String("Health")).GetPossibleSuccessors(successors));
    EXPECT_EQ(successors.Count(), 3u) << "appended to, never cleared";

    TDynArray<CTemplatePath> fields;
    EXPECT_TRUE(CTemplatePath(Template("Level")).Index(String("Stats")).GetPossibleSuccessors(fields));
    EXPECT_EQ(fields.Count(), 2u);
    Script(R"(q_Templates.Define("Empty", null, { List = [] }))");
    TDynArray<CTemplatePath> none;
    EXPECT_TRUE(CTemplatePath(Template("Empty")).Index(String("List")).GetPossibleSuccessors(none));
    EXPECT_TRUE(none.Empty());
}

TEST_F(TemplatePathTest, EqualityIgnoresFlags)
{
    CTemplatePath a(Template("Level"));
    a.Index(String("Stats")).Index(1);
    CTemplatePath b(Template("Level"), CTemplatePath::ReadOnly | CTemplatePath::UseFlattenValue);
    b.Index(String("Stats")).Index(1);
    EXPECT_TRUE(a == b);
    // Three ways to differ: a shorter path, another root template although both read the same
    // inherited value, and the field "1" in place of the index 1.
    EXPECT_FALSE(a == b.PathParent());
    EXPECT_FALSE(a == CTemplatePath(Template("Base")).Index(String("Stats")).Index(1));
    EXPECT_FALSE(a == a.PathParent().New(String("1")));
}

TEST_F(TemplatePathTest, FlattenReadsTheComputedTemplate)
{
    CTemplatePath path(Template("Level"));
    path.Index(String("Computed"));
    // Computed is not among the fields defined above; it shows in the flattened form only, so the
    // original path still finds nothing.
    const CTemplatePath flat = path.Flatten();
    EXPECT_TRUE(flat.GetFlags() & CTemplatePath::ReadOnly);
    EXPECT_EQ(std::string(flat.GetValue().GetString()), "ROOT");
    EXPECT_FALSE(path.Exists());
}

TEST_F(TemplatePathTest, InheritedInstancesAreRecheckedOnlyWhenTheStructureChanged)
{
    CTemplatePath path = ThroughInherited("Door1");
    EXPECT_TRUE(path.GetFlags() & CTemplatePath::InheritedInstances);
    path.GetTemplateForRead();
    EXPECT_TRUE(path.GetFlags() & CTemplatePath::InheritedInstances) << "Level does not redefine Door1";
    // The check for a redefinition goes through TemplateToRaw, so an unchanged call count shows
    // that the second read skipped it.
    const int computed = Calls("TemplateToRaw");
    path.GetTemplateForRead();
    EXPECT_EQ(Calls("TemplateToRaw"), computed) << "no structural change, no re-check";

    // Another path's write redefines Door1 in Level; this path rebinds to it.
    CTemplatePath writer = ThroughInherited("Door1").Index(String("Health"));
    ASSERT_TRUE(writer.SetValue(CScriptObject(5)));
    // The write raised the structural version, so this read checks again, finds Level's new Door1,
    // binds to it and drops the inherited mark.
    const CScriptObject redefinition = path.GetTemplateForRead();
    EXPECT_FALSE(path.GetFlags() & CTemplatePath::InheritedInstances);
    EXPECT_TRUE(redefinition == writer.GetCurrentTemplate().m_table);
    EXPECT_EQ(path.New(String("Health")).GetValue().GetInt(), 5);
}

TEST_F(TemplatePathTest, RedefinitionCheckTrustsTheRawList)
{
    CScriptTemplate level = Template("Level");
    CScriptTemplate instance;
    EXPECT_FALSE(SquirrelTemplatesManager::CheckIfInstanceIsAllreadyRedefined(level, String("Door1"), instance));
    // Level's own list now hides Base's, so Door1 cannot be read from Level any more, whatever the
    // replaced TemplateToRaw reports.
    Script(R"(local level = q_Templates.templates.Level
              level.Objects <- [ { ObjectName = "Ghost" } ])");
    // Listed in the raw form but gone from the list read with get: true, unbound.
    Script(R"(q_Templates.TemplateToRaw = function(t, flag) { t.Objects <- [ { ObjectName = "Door1" } ] })");
    EXPECT_TRUE(SquirrelTemplatesManager::CheckIfInstanceIsAllreadyRedefined(level, String("Door1"), instance));
    EXPECT_TRUE(instance.IsInvalid());
}

TEST_F(TemplatePathTest, WritesCopyInheritedFieldsFirst)
{
    CTemplatePath list(Template("Level"));
    // Index 5 lies beyond the inherited list of three. Level gets the copy [1, 2, 3], which grows
    // to six elements with null at 3 and 4 and 9 at 5; Base keeps three.
    list.Index(String("Stats")).Index(String("List")).Index(5);
    ASSERT_TRUE(list.SetValue(CScriptObject(9)));
    const CScriptObject own = Template("Level").m_table.RawGetSubElement("Stats").GetSubElement("List");
    ASSERT_EQ(own.GetSize(), 6);
    EXPECT_TRUE(own.IsNull(3));
    EXPECT_TRUE(own.IsNull(4));
    EXPECT_EQ(own.GetInt(5), 9);
    EXPECT_EQ(Template("Base").m_table.GetSubElement("Stats").GetSubElement("List").GetSize(), 3);

    // Deleting removes only the own slot: the inherited value shows again.
    CTemplatePath health(Template("Level"));
    health.Index(String("Health"));
    ASSERT_TRUE(health.SetValue(CScriptObject(1)));
    EXPECT_EQ(health.GetValue().GetInt(), 1);
    ASSERT_TRUE(health.Delete());
    EXPECT_EQ(health.GetValue().GetInt(), 10);
    EXPECT_FALSE(Template("Level").m_table.RawExist("Health"));
}

TEST_F(TemplatePathTest, RefusedWritesSayWhy)
{
    struct SCase
    {
        CTemplatePath path;
        const char* message;
        eLogSystemPriority priority;
    };
    // The refusals in order: a read-only path, a path with no node to assign to, an element below
    // index 7 of a three-element list, and an element below a field that does not exist. The last
    // is refused without a message.
    const SCase cases[] = {
        {CTemplatePath(Template("Level"), CTemplatePath::ReadOnly).Index(String("Health")),
         "ERROR! Trying to set value on read-only template!\n", LOG_WARNING},
        {CTemplatePath(Template("Level")),
         "WARNING! Assigning value to root template element. Thats not what you propably meant to do...\n",
         LOG_WARNING},
        {CTemplatePath(Template("Level"), CTemplatePath::UseFlattenValue)
             .Index(String("Stats"))
             .Index(String("List"))
             .Index(7)
             .Index(0),
         "Inherited unknown array field... Not supported!\n", LOG_ERROR},
        {CTemplatePath(Template("Level")).Index(String("Stats")).Index(String("Nope")).Index(0), nullptr, LOG_DEBUG},
    };
    for (const SCase& c : cases)
    {
        // Old lines go first, so the line at index 0 belongs to this case.
        m_log.m_lines.clear();
        CTemplatePath path = c.path;
        EXPECT_FALSE(path.SetValue(CScriptObject(1))) << path.GetPathEx(true).c_str();
        if (!c.message)
        {
            EXPECT_TRUE(m_log.m_lines.empty());
            continue;
        }
        ASSERT_EQ(m_log.Count(c.message), 1) << c.message;
        EXPECT_EQ(m_log.m_lines[0].priority, c.priority);
    }
}

TEST_F(TemplatePathTest, InsertingAndDeletingElements)
{
    CTemplatePath list(Template("Level"));
    list.Index(String("Stats")).Index(String("List"));
    // Level's copy becomes [7, 1, 2, 3]; deleting index 1 then leaves [7, 2, 3] and Base's list is
    // untouched.
    ASSERT_TRUE(list.ArrayInsert(0, CScriptObject(7)));
    EXPECT_EQ(list.New(0).GetValue().GetInt(), 7);
    EXPECT_EQ(list.GetValue().GetSize(), 4);
    ASSERT_TRUE(list.New(1).Delete());
    EXPECT_EQ(list.GetValue().GetSize(), 3);
    EXPECT_EQ(Template("Base").m_table.GetSubElement("Stats").GetSubElement("List").GetSize(), 3);

    CTemplatePath stats(Template("Level"));
    stats.Index(String("Stats"));
    EXPECT_TRUE(stats.ArrayInsert(0, CScriptObject(1))) << "a table is editable, nothing is inserted";
    EXPECT_EQ(stats.GetValue().GetSize(), 2);
}

TEST_F(TemplatePathTest, WriteThroughAnInheritedInstanceRedefinesItOnce)
{
    CTemplatePath path = ThroughInherited("Door1");
    path.Index(String("Health"));
    // The first write creates Level's redefinition and moves the version by two; a later write to
    // the same instance leaves it alone.
    const uint32_t before = CTemplatePath::s_currentStructuralVersion;
    ASSERT_TRUE(path.SetValue(CScriptObject(3)));
    EXPECT_EQ(CTemplatePath::s_currentStructuralVersion, before + 2);
    EXPECT_FALSE(path.GetFlags() & CTemplatePath::InheritedInstances);

    // The redefinition is appended and the inherited entry removed, so Door1 moves behind Lamp and
    // the length stays two.
    const CScriptObject own = Template("Level").m_table.RawGetSubElement("Objects");
    ASSERT_EQ(own.GetSize(), 2);
    EXPECT_EQ(std::string(own.GetSubElement(0).GetString("ObjectName")), "Lamp");
    EXPECT_EQ(std::string(own.GetSubElement(1).GetString("ObjectName")), "Door1");
    EXPECT_TRUE(own.GetSubElement(1) == path.GetCurrentTemplate().m_table);
    EXPECT_EQ(path.GetValue().GetInt(), 3);
    EXPECT_EQ(path.PathParent().New(String("lock")).New(2).GetValue().GetInt(), 5) << "the rest is inherited";
    EXPECT_FALSE(Template("Base").GetInstance("Door1").m_table.Exist("Health"));

    ASSERT_TRUE(path.SetValue(CScriptObject(4)));
    EXPECT_EQ(CTemplatePath::s_currentStructuralVersion, before + 2) << "the second write creates nothing";

    // A second path through the old entry is rebound to the redefinition.
    CScriptTemplate stale(Template("Base").GetInstance("Door1").m_table,
                          CScriptTemplate::Instance | CScriptTemplate::InheritedInstance);
    // This path still holds Base's Door1. The write has to find the existing redefinition instead
    // of adding a second one, so the list stays at two entries.
    CTemplatePath rebound(Template("Level"));
    rebound.Index(stale).Index(String("Size"));
    ASSERT_TRUE(rebound.SetValue(CScriptObject(8)));
    EXPECT_TRUE(rebound.GetCurrentTemplate().m_table == path.GetCurrentTemplate().m_table);
    EXPECT_EQ(Template("Level").m_table.RawGetSubElement("Objects").GetSize(), 2);
}

TEST_F(TemplatePathTest, SimplifiedWritesAreRepairedAndCopiedBack)
{
    Script(R"(q_Templates.templates.Base.Tags <- ["a"])");
    CScriptTemplate level = Template("Level");
    CTemplatePath tags(level, CTemplatePath::UseSimplifiedValue);
    tags.Index(String("Tags")).Index(0);
    ASSERT_TRUE(tags.SetValue(CScriptObject("b")));
    // The repair step adds "repaired" to the edited simplified copy, and the result is what Level
    // stores. Two elements therefore show that the copy back happens after the repair.
    EXPECT_EQ(Calls("RepairSimplifiedTemplate"), 1);
    const CScriptObject own = tags.GetCurrentTemplate().m_table.RawGetSubElement("Tags");
    ASSERT_EQ(own.GetSize(), 2);
    EXPECT_EQ(std::string(own.GetString(0)), "b");
    EXPECT_EQ(std::string(own.GetString(1)), "repaired");
    EXPECT_EQ(Template("Base").m_table.GetSubElement("Tags").GetSize(), 1);
}

TEST_F(TemplatePathTest, EnsureExtendableFieldOfAFieldThatExistsNowhere)
{
    CScriptTemplate level = Template("Level");
    // With the field defined nowhere there is nothing to copy, so the raw table stays without it.
    // Once a simplified form exists, the slot appears there.
    level.EnsureExtendableField("Params");
    EXPECT_FALSE(level.m_table.RawExist("Params"));
    level.ComputeSimplifiedTemplate();
    level.EnsureExtendableField("Params");
    EXPECT_FALSE(level.m_table.RawExist("Params"));
    EXPECT_TRUE(level.m_simplifiedTemplate.RawExist("Params"));

    // Once an ancestor has the field, Level gets its own Params in which A reads 1, and the
    // simplified form an empty table to fill.
    Script(R"(q_Templates.templates.Base.Params <- { A = 1 })");
    level.EnsureExtendableField("Params");
    EXPECT_EQ(level.m_table.RawGetSubElement("Params").GetInt("A"), 1);
    EXPECT_TRUE(level.m_simplifiedTemplate.RawGetSubElement("Params").IsTable());
    EXPECT_EQ(level.m_simplifiedTemplate.RawGetSubElement("Params").GetSize(), 0);
}

// Deleting an instance through a path takes the parent's own copy of the
// list first, so the ancestor that lists it keeps it.
TEST_F(TemplatePathTest, DeletingAnInstanceThroughAPath)
{
    // The entry is the table Base lists, here without the inherited flag. Level needs its own list
    // before the removal; taking Lamp out of the shared array would remove it from Base as well.
    CTemplatePath lamp(Template("Level"));
    lamp.Index(CScriptTemplate(Template("Level").GetInstance("Lamp").m_table, CScriptTemplate::Instance));
    EXPECT_TRUE(lamp.Delete());
    EXPECT_TRUE(Template("Level").GetInstance("Lamp").IsInvalid());
    EXPECT_FALSE(Template("Base").GetInstance("Lamp").IsInvalid());
    EXPECT_FALSE(lamp.Delete()) << "already gone";

    EXPECT_FALSE(CTemplatePath(Template("Level")).Delete()) << "not an instance";
    CTemplatePath readOnly(Template("Level"), CTemplatePath::ReadOnly);
    readOnly.Index(CScriptTemplate(Template("Level").GetInstance("Door1").m_table, CScriptTemplate::Instance));
    EXPECT_FALSE(readOnly.Delete());
}
