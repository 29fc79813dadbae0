#include "core/base/Ptr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Records its own deletion and the OnDelete calls into a shared log.
class CNode : public CRefCountedObject
{
public:
    CNode(std::vector<std::string>& log, std::string name)
        : m_log(log)
        , m_name(std::move(name))
    {
    }
    ~CNode() override { m_log.push_back("delete " + m_name); }
    void OnDelete() override { m_log.push_back("ondelete " + m_name); }
    const char* GetClassName() const override { return "CNode"; }

    Ptr<CNode> m_next;

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

class COther : public CRefCountedObject
{
public:
    const char* GetClassName() const override { return "COther"; }
};

// Two interfaces over one counted object, as the user-interface classes are.
class IFirst : public virtual CRefCountedObject
{
};
class ISecond : public virtual CRefCountedObject
{
};
class CBoth : public IFirst, public ISecond
{
public:
    const char* GetClassName() const override { return "CBoth"; }
};
} // namespace

TEST(Ptr, LastReleaseCallsOnDeleteThenDeletes)
{
    std::vector<std::string> log;
    CNode* node = new CNode(log, "a");
    EXPECT_EQ(node->GetRefCount(), 0);
    {
        Ptr<CNode> first(node);
        EXPECT_EQ(node->GetRefCount(), 1);
        Ptr<CNode> second = first;
        EXPECT_EQ(node->GetRefCount(), 2);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"ondelete a", "delete a"}));
    EXPECT_STREQ(GNull.Get() ? "held" : "", "");
}

TEST(Ptr, AssignmentOfTheHeldObjectChangesNoCount)
{
    std::vector<std::string> log;
    Ptr<CNode> first(new CNode(log, "a"));
    Ptr<CNode> second = first;
    Ptr<CNode>& alias = first;
    first = alias;
    first = second;
    first = first.Get();
    EXPECT_EQ(first->GetRefCount(), 2);
    EXPECT_TRUE(log.empty());
}

TEST(Ptr, AssignmentReleasesTheOldObject)
{
    std::vector<std::string> log;
    Ptr<CNode> held(new CNode(log, "old"));
    held = new CNode(log, "new");
    EXPECT_EQ(log, (std::vector<std::string>{"ondelete old", "delete old"}));
    EXPECT_EQ(held->GetRefCount(), 1);
    held = nullptr;
    EXPECT_EQ(log.size(), 4u);
}

TEST(Ptr, StepToAnObjectOnlyTheOldOneHoldsKeepsIt)
{
    std::vector<std::string> log;
    Ptr<CNode> cursor(new CNode(log, "a"));
    cursor->m_next = new CNode(log, "b");
    cursor->m_next->m_next = new CNode(log, "c");
    cursor = cursor->m_next; // a goes, b must survive
    ASSERT_EQ(log, (std::vector<std::string>{"ondelete a", "delete a"}));
    EXPECT_EQ(cursor->GetRefCount(), 1);
    cursor = cursor->m_next.Get();
    EXPECT_EQ(cursor->GetRefCount(), 1);
    cursor = nullptr;
    EXPECT_EQ(log.back(), "delete c");
}

TEST(Ptr, ConversionChecksTheTypeAtRunTime)
{
    Ptr<CRefCountedObject> base(new COther);
    Ptr<CNode> wrong(base);
    EXPECT_TRUE(wrong.IsNull());
    EXPECT_EQ(base->GetRefCount(), 1);
    Ptr<COther> right(base);
    EXPECT_FALSE(right.IsNull());
    EXPECT_EQ(base->GetRefCount(), 2);
    Ptr<COther> none = GNull;
    EXPECT_TRUE(none.IsNull());
    EXPECT_TRUE(right == base);
}

TEST(Ptr, VirtualBaseSharesOneCount)
{
    CBoth* both = new CBoth;
    Ptr<IFirst> first(both);
    Ptr<ISecond> second(both);
    EXPECT_EQ(both->GetRefCount(), 2);
    Ptr<CBoth> back(second);
    EXPECT_EQ(back.Get(), both);
    EXPECT_EQ(both->GetRefCount(), 3);
}

TEST(Ptr, DestructorDroppingTheLastReferenceOfChildrenCompletes)
{
    std::vector<std::string> log;
    {
        Ptr<CNode> head(new CNode(log, "1"));
        CNode* tail = head.Get();
        for (int i = 2; i <= 50; ++i)
        {
            tail->m_next = new CNode(log, std::to_string(i));
            tail = tail->m_next.Get();
        }
    }
    ASSERT_EQ(log.size(), 100u);
    EXPECT_EQ(log.front(), "ondelete 1");
    EXPECT_EQ(log.back(), "delete 50"); // each child goes inside its parent's destructor
}

TEST(Ptr, UnsafeGuardianCountsTheSameWay)
{
    std::vector<std::string> log;
    {
        Ptr<CNode, PtrGuardianMultiThreadsUnsafe> first(new CNode(log, "u"));
        Ptr<CNode, PtrGuardianMultiThreadsUnsafe> second(first);
        EXPECT_EQ(second->GetRefCount(), 2);
    }
    EXPECT_EQ(log.size(), 2u);
}
