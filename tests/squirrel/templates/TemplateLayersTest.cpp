/*
 * Checks the editor data a template keeps about layers: their values, the instances on them and
 * the shards they export to. m_level is a handle to the freshly defined Level template, and
 * Properties reads its EditorProperties table anew on each call, so checks see what the last layer
 * call wrote.
 */
#include "core/base/Map.h"
#include "tests/squirrel/templates/TemplateFixture.h"

#include <gtest/gtest.h>

#include <string>

class TemplateLayersTest : public TemplateTest
{
protected:
    void SetUp() override
    {
        TemplateTest::SetUp();
        Script(R"(q_Templates.Define("Level", null, {}))");
        m_level = Template("Level");
    }
    void TearDown() override
    {
        m_level = CScriptTemplate(); // before the machine closes
        TemplateTest::TearDown();
    }
    CScriptObject Properties() const { return m_level.m_table.GetSubElement("EditorProperties"); }
    int ShardCount() const { return Properties().GetSubElement("Shards").GetSize(); }

    CScriptTemplate m_level;
};

TEST_F(TemplateLayersTest, CreatingRenamingAndMergingLayers)
{
    EXPECT_FALSE(m_level.IsEditorPropertiesInitialized());
    EXPECT_TRUE(m_level.NewLayer("a", "red"));
    EXPECT_TRUE(m_level.IsEditorPropertiesInitialized());
    // NewLayer refuses a name in use and leaves its value alone, while SetLayer overwrites it: red
    // stays, then green replaces it.
    EXPECT_FALSE(m_level.NewLayer("a", "blue"));
    EXPECT_EQ(std::string(Properties().GetSubElement("Layers").GetString("a")), "red");
    EXPECT_TRUE(m_level.SetLayer("a", "green"));
    EXPECT_TRUE(m_level.NewLayer("b", "white"));
    m_level.SetInstanceLayer("x", "a");
    m_level.SetInstanceLayer("y", "b");

    // Renaming to the same name succeeds. Renaming a to b merges them: b loses "white" for a's
    // "green", x moves over and y stays where it was.
    EXPECT_TRUE(m_level.RenameLayer("a", "a"));
    EXPECT_TRUE(m_level.RenameLayer("a", "b"));
    EXPECT_FALSE(m_level.LayerExists("a"));
    EXPECT_EQ(std::string(Properties().GetSubElement("Layers").GetString("b")), "green");
    EXPECT_EQ(m_level.GetInstanceLayer("x"), String("b"));
    EXPECT_EQ(m_level.GetInstanceLayer("y"), String("b"));
    EXPECT_FALSE(m_level.RenameLayer("a", "c"));

    // GetLayers adds to the map it is given, so the entry placed here beforehand survives.
    TMap<String, String> layers;
    layers[String("kept")] = String("1");
    m_level.GetLayers(layers);
    ASSERT_NE(layers.Find(String("b")), nullptr);
    EXPECT_EQ(layers.Find(String("b"))->second, String("green"));
    EXPECT_NE(layers.Find(String("kept")), nullptr);
}

TEST_F(TemplateLayersTest, InstancesAndDeletedLayers)
{
    m_level.NewLayer("a", "");
    m_level.SetInstanceLayer("x", "a");
    m_level.SetInstanceLayer("z", "nowhere");
    EXPECT_EQ(m_level.GetInstanceLayer("z"), String("nowhere")) << "the layer list is not consulted";
    EXPECT_TRUE(m_level.DeleteLayer("a"));
    EXPECT_EQ(m_level.GetInstanceLayer("x"), String(""));
    EXPECT_TRUE(Properties().GetSubElement("ObjectToLayer").RawExist("x")) << "the entry stays, emptied";
    EXPECT_FALSE(m_level.DeleteLayer("a"));

    // Setting an empty layer removes the instance's entry, unlike deleting the layer, which keeps
    // the entry with empty text.
    m_level.SetInstanceLayer("z", "");
    EXPECT_FALSE(Properties().GetSubElement("ObjectToLayer").RawExist("z"));
    EXPECT_EQ(m_level.GetInstanceLayer("never"), String(""));
}

TEST_F(TemplateLayersTest, ShardsAreListedOnceAndDroppedWithTheirLastLayer)
{
    // Shard names are stored in lower case, so "Town" and "TOWN" are one shard used by two layers.
    m_level.LayerExportToShard("a", "Town");
    m_level.LayerExportToShard("b", "TOWN");
    EXPECT_EQ(std::string(Properties().GetSubElement("LayerToShard").GetString("b")), "town");
    ASSERT_EQ(ShardCount(), 1);
    EXPECT_EQ(std::string(Properties().GetSubElement("Shards").GetString(0)), "town");

    m_level.ResetLayerShard("a");
    EXPECT_EQ(ShardCount(), 1) << "b still uses town";
    m_level.ResetLayerShard("b");
    EXPECT_EQ(ShardCount(), 0);

    // Deleting a layer that was never created still drops its export.
    m_level.LayerExportToShard("ghost", "Docks");
    EXPECT_FALSE(m_level.DeleteLayer("ghost"));
    EXPECT_EQ(ShardCount(), 0);
    EXPECT_FALSE(Properties().GetSubElement("LayerToShard").RawExist("ghost"));
}

// A level that inherits its editor properties edits its own copy of them.
TEST_F(TemplateLayersTest, LayersOfAnInheritingTemplateLeaveTheAncestorAlone)
{
    Script(
        R"(q_Templates.templates.Level.EditorProperties <- { Layers = { base = "1" }, ObjectToLayer = { x = "base" } }
              q_Templates.Define("Harbour", "Level", {}))");
    // Harbour has no editor data of its own yet. The first change has to give it a copy, in which
    // x follows base to docks; Level must keep base, its x and no Shards.
    CScriptTemplate harbour = Template("Harbour");
    EXPECT_TRUE(harbour.RenameLayer("base", "docks"));
    harbour.SetInstanceLayer("y", "docks");
    harbour.LayerExportToShard("docks", "Sea");
    EXPECT_EQ(harbour.GetInstanceLayer("x"), String("docks"));
    EXPECT_TRUE(m_level.LayerExists("base"));
    EXPECT_FALSE(m_level.LayerExists("docks"));
    EXPECT_EQ(m_level.GetInstanceLayer("x"), String("base"));
    EXPECT_EQ(m_level.GetInstanceLayer("y"), String(""));
    EXPECT_FALSE(Properties().Exist("Shards"));
}

TEST_F(TemplateLayersTest, AnInvalidTemplateStoresNothing)
{
    // SetLayer reports true although there is no table to store in. The last call has no result to
    // compare and just has to return.
    CScriptTemplate invalid;
    EXPECT_TRUE(invalid.SetLayer("a", "b"));
    EXPECT_FALSE(invalid.LayerExists("a"));
    EXPECT_EQ(invalid.GetInstanceLayer("x"), String(""));
    invalid.LayerExportToShard("a", "s");
}
