// What the manager does with nodes already: finds a playing tree by id and
// sets a property of one of its nodes; its queued event records and their
// references.

#include "engine/vuriviru/VuriviruStandIn.h"
#include "tests/engine/vuriviru/VuriviruTestTree.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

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

using CEventToSend = CVuriviruManager::CEventToSend;

// Either form of copy leaves both records holding one reference each on the
// node and the name; the queue's growth makes records anew and destroys the
// old ones, so its counts stay one per record.
TEST(VuriviruEvents, EveryRecordHoldsItsOwnReferences)
{
    const CVuriviruObjectPtr node = MakeNode("node");
    const String name("vuriviru_test_event");
    const int32_t nodeRefs = node->GetRefCount();
    const int32_t nameRefs = name.GetContainer()->GetRefCount();
    for (const bool moving : {false, true})
    {
        SCOPED_TRACE(moving ? "moving" : "copying");
        {
            CEventToSend source(3, node, name, 7);
            std::optional<CEventToSend> copy;
            if (moving)
                copy.emplace(std::move(source));
            else
                copy.emplace(source);
            EXPECT_EQ(node->GetRefCount(), nodeRefs + 2);
            EXPECT_EQ(name.GetContainer()->GetRefCount(), nameRefs + 2);
            for (const CEventToSend* record : {&source, &*copy})
            {
                EXPECT_EQ(record->m_squirrelId, 3);
                EXPECT_EQ(record->m_object.Get(), node.Get());
                EXPECT_EQ(record->m_event, name);
                EXPECT_EQ(record->m_param, 7);
            }
        }
        EXPECT_EQ(node->GetRefCount(), nodeRefs);
        EXPECT_EQ(name.GetContainer()->GetRefCount(), nameRefs);
    }
    {
        TDynArray<CEventToSend> queue;
        for (int i = 0; i < 9; ++i)
            queue.PushBack(CEventToSend(i, node, name, 0));
        EXPECT_EQ(node->GetRefCount(), nodeRefs + 9);
        EXPECT_EQ(name.GetContainer()->GetRefCount(), nameRefs + 9);
    }
    EXPECT_EQ(node->GetRefCount(), nodeRefs);
    EXPECT_EQ(name.GetContainer()->GetRefCount(), nameRefs);
}
