// The node graph's data side: blocks stored under "Blocks" (connections not),
// loading that appends and skips blocks of unregistered or foreign classes,
// deleting every item, and a block's size on the canvas.
#include "engine/reflection/Graph.h"
#include "engine/reflection/ObjectSerializerScript.h"
#include "engine/reflection/PropertyList.h"
#include "tests/engine/reflection/ProbeObject.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <string>
#include <vector>

namespace
{

// A block with one stored value, registered as "CTestBlock".
class CTestBlock final : public CGraphBlock
{
public:
    // SetUp fills this in and TearDown clears it. GetProperties dereferences it without a check,
    // so a block can be asked for its properties only while the class is registered.
    static inline CClassDescription* s_classDesc = nullptr;
    static inline int s_deleted = 0;
    static void FillProperties(TDynArray<CProperty>& properties)
    {
        // The base class's properties come first, then the block's own. "value" is the key the
        // tests use in their script tables.
        CGraphItem::FillProperties(properties);
        AppendProperty<CTestBlock, int>(properties, "Int", "value", &CTestBlock::m_value, 0);
    }

    explicit CTestBlock(int value = 0)
        : m_value(value)
    {
    }
    ~CTestBlock() override { ++s_deleted; }
    const char* GetClassName() const override { return "CTestBlock"; }
    const TDynArray<CProperty>* GetProperties() const override { return s_classDesc->GetProperties(); }
    // Keeps the graph that loading hands over, so that a test can compare it with the graph it
    // loaded into.
    void SetParent(CGraph* parent) override { m_parent = parent; }

    int m_value = 0;
    CGraph* m_parent = nullptr;
};

class GraphTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        // The class manager is initialised before the two classes register with it. Loading finds
        // the classes named in a table through these registrations.
        GClassManager.Init();
        CProbe::Register();
        CTestBlock::s_classDesc = GClassManager.RegisterDescribedClass<CTestBlock>("CTestBlock");
        CTestBlock::s_deleted = 0;
        ASSERT_TRUE(RunScript("class Vector { X = 0.0; Y = 0.0; Z = 0.0 }")) << LastError();
    }

    void TearDown() override
    {
        // The registrations end first, then the static pointers to them are cleared, so that no
        // description from this test is used by the next one.
        GClassManager.Shutdown();
        CProbe::s_classDescCProbe = nullptr;
        CTestBlock::s_classDesc = nullptr;
        ScriptHostTest::TearDown();
    }

    // Loads the script table t <- expr into graph.
    void Load(CGraph& graph, const std::string& expr)
    {
        // Squirrel's <- creates the slot or replaces it, so one test can call Load several times.
        // A failed assertion here ends only Load, not the test that called it.
        ASSERT_TRUE(RunScript("t <- " + expr)) << LastError();
        CScriptObject table = Root("t");
        CObjectSerializerScript reader(table);
        graph.Deserialize(reader);
    }

    static std::vector<int> Values(const CGraph& graph)
    {
        std::vector<int> values;
        // The cast is unchecked. It holds because the blocks these tests push or load successfully
        // are CTestBlock objects.
        for (const CGraphItem* item : graph.m_blocks)
            values.push_back(static_cast<const CTestBlock*>(item)->m_value);
        return values;
    }

    int ErrorCount() const
    {
        int count = 0;
        for (const CLogRecorder::SLine& line : m_log.m_lines)
            count += line.priority == LOG_ERROR ? 1 : 0;
        return count;
    }
};

TEST_F(GraphTest, SavesItsBlocksButNotItsConnections)
{
    CGraph graph;
    for (int i = 1; i <= 3; ++i)
        graph.m_blocks.PushBack(new CTestBlock(i));
    for (int i = 0; i < 2; ++i)
    {
        auto* connection = new CGraphConnection();
        connection->m_from = static_cast<CGraphBlock*>(graph.m_blocks[i]);
        connection->m_to = static_cast<CGraphBlock*>(graph.m_blocks[i + 1]);
        graph.m_connections.PushBack(connection);
    }

    CScriptObject table = CScriptObject::CreateTable();
    {
        CObjectSerializerScript writer(table);
        graph.Serialize(writer);
    }

    TDynArray<String> fields;
    ASSERT_TRUE(table.GetFieldsName(fields));
    std::vector<std::string> names;
    for (const String& field : fields)
        names.emplace_back(field.c_str());
    // A Squirrel table keeps no fixed key order, so the names are sorted before comparing. Upper
    // case sorts before lower case, which puts "Blocks" ahead of "className".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Blocks", "className"}));
    const CScriptObject blocks = table.GetSubElement("Blocks");
    ASSERT_TRUE(blocks.IsArray());
    ASSERT_EQ(blocks.GetSize(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_STREQ(blocks.GetSubElement(i).GetString("className"), "CTestBlock");
        EXPECT_EQ(blocks.GetSubElement(i).GetInt("value"), i + 1);
    }
}

TEST_F(GraphTest, LoadingSkipsBlocksOfUnregisteredOrForeignClasses)
{
    struct SCase
    {
        const char* m_secondClass;
        const char* m_message;
    };
    const SCase cases[] = {
        {"CMissing", "CGraph::Deserialize class 'CMissing' not registered, skipping\n"},
        // A registered class that is no graph item.
        {"CProbe", "CGraph::Deserialize class 'CProbe' is no block of CGraph, skipping\n"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_secondClass);
        // Both cases share one log; emptying it lets the error count of 1 hold for each case by
        // itself.
        m_log.m_lines.clear();
        CGraph graph;
        // The bad entry stands in the middle. A loader that stopped there would give {1}; {1, 3}
        // shows that only that entry is dropped.
        Load(graph, std::string("{ Blocks = [ { className = \"CTestBlock\", value = 1 }, { className = \"") +
                        c.m_secondClass + "\", value = 2 }, { className = \"CTestBlock\", value = 3 } ] }");
        EXPECT_EQ(Values(graph), (std::vector<int>{1, 3}));
        for (const CGraphItem* item : graph.m_blocks)
            EXPECT_EQ(static_cast<const CTestBlock*>(item)->m_parent, &graph);
        EXPECT_EQ(ErrorCount(), 1);
        ASSERT_FALSE(m_log.m_lines.empty());
        EXPECT_EQ(m_log.m_lines.back().text, c.m_message);
    }
}

TEST_F(GraphTest, LoadingAppendsAndDeleteAllEmptiesBothArrays)
{
    CGraph graph;
    graph.m_blocks.PushBack(new CTestBlock(7));
    graph.m_connections.PushBack(new CGraphConnection());
    Load(graph, "{ Blocks = [ { className = \"CTestBlock\", value = 8 } ] }");
    EXPECT_EQ(Values(graph), (std::vector<int>{7, 8}));

    graph.DeleteAll();
    // One deletion is the block pushed by hand, the other the block made by Load. The connection
    // is not counted here; its removal shows in the array count below.
    EXPECT_EQ(CTestBlock::s_deleted, 2);
    EXPECT_EQ(graph.m_blocks.Count(), 0u);
    EXPECT_EQ(graph.m_connections.Count(), 0u);

    // A graph without "Blocks" loads none.
    Load(graph, "{}");
    EXPECT_EQ(graph.m_blocks.Count(), 0u);
}

TEST(GraphItemTest, BlockSizeFollowsItsLabel)
{
    const CGraphBlock block;
    // The expected half widths fit half the text width plus 5, but at least 30: 50 / 2 + 5 is just
    // 30, and 70 / 2 + 5 is 40. The half height stays 20.
    const struct
    {
        float m_textWidth;
        Vec2 m_halfSize;
    } cases[] = {{0.0f, {30.0f, 20.0f}}, {50.0f, {30.0f, 20.0f}}, {70.0f, {40.0f, 20.0f}}};
    for (const auto& c : cases)
    {
        const Vec2 half = block.GetHalfSize({c.m_textWidth, 12.0f});
        EXPECT_EQ(half.x, c.m_halfSize.x) << c.m_textWidth;
        EXPECT_EQ(half.y, c.m_halfSize.y) << c.m_textWidth;
    }
    // A plain block has no stored properties and answers without any registration, which is why
    // this test needs no fixture.
    EXPECT_EQ(block.GetProperties()->Count(), 0u);

    CGraphBlock from;
    CGraphBlock to;
    from.m_position = {0.0f, 10.0f};
    to.m_position = {20.0f, 30.0f};
    CGraphConnection connection;
    connection.m_from = &from;
    connection.SetPositionMiddle(); // one block missing: stays
    EXPECT_EQ(connection.m_position.x, 0.0f);
    connection.m_to = &to;
    // With both ends set, the connection moves to the middle of the two positions: (0 + 20) / 2 =
    // 10 and (10 + 30) / 2 = 20.
    connection.SetPositionMiddle();
    EXPECT_EQ(connection.m_position.x, 10.0f);
    EXPECT_EQ(connection.m_position.y, 20.0f);
}

} // namespace
