// What the manager does with nodes already: finds a playing tree by id and
// sets a property of one of its nodes.

#include "engine/vuriviru/VuriviruStandIn.h"
#include "tests/engine/vuriviru/VuriviruTestTree.h"

#include <gtest/gtest.h>

class VuriviruManagerProperties : public ::testing::Test
{
protected:
    static constexpr int PlayingId = 41;

    void SetUp() override
    {
        m_tree->CreateItem(String("bar"));
        GVuriviruManager.m_playing.Insert(PlayingId, m_tree.Get());
    }
    void TearDown() override { GVuriviruManager.m_playing.Erase(PlayingId); }

    CTreeGuard m_tree{MakeNode("hud")};
};

TEST_F(VuriviruManagerProperties, SetPropertyFindsThePlayingTreeAndTheNode)
{
    struct SCase
    {
        int playingId;
        const char* node;
        const char* property;
        bool result;
    } cases[] = {
        {PlayingId, "bar", "size_x", true},
        {PlayingId + 1, "bar", "size_x", false},
        {PlayingId, "missing", "size_x", false},
        {PlayingId, "bar", "unknown", false},
        {-1, "bar", "size_x", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.playingId) + " " + c.node + " " + c.property);
        const CVuriviruObjectPtr bar = m_tree->FindItem(String("bar"), false);
        bar->base_size = Vec2(1.0f, 1.0f);
        EXPECT_EQ(GVuriviruManager.SetProperty(c.playingId, String(c.node), String(c.property), String("3")), c.result);
        EXPECT_FLOAT_EQ(bar->base_size.x, c.result ? 3.0f : 1.0f);
    }
    EXPECT_EQ(GVuriviruManager.GetById(PlayingId).Get(), m_tree.Get().Get());
    EXPECT_FALSE(GVuriviruManager.GetById(PlayingId + 1));
    EXPECT_FALSE(GVuriviruManager.SetProperty(CVuriviruObjectPtr(), String("bar"), String("size_x"), String("3")));
}
