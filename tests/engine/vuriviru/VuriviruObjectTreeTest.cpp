// The node tree: numbers, names, draw order, deletion, lookups, full names
// and effective lengths, over small trees built in code.

#include "tests/engine/vuriviru/VuriviruTestTree.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// An id left empty is filled in at attachment from the number the node gets there, so number 12
// gives "#12"; a given id is kept. CreateItem and AddItem draw on the same counter, which is why
// the second number is exactly one higher.
TEST(VuriviruTree, EmptyIdsBecomeHashAndNumberGivenIdsStay)
{
    CTreeGuard root(MakeNode("root"));
    const CVuriviruObjectPtr unnamed(new CVuriviruObject(String()));
    EXPECT_TRUE(unnamed->id.IsEmpty()) << "no name before it is attached";
    root->AddItem(unnamed, true);
    const CVuriviruObjectPtr named = root->CreateItem(String("named"));

    EXPECT_EQ(std::string(unnamed->id.c_str()), "#" + std::to_string(unnamed->m_objectId));
    EXPECT_EQ(named->id, String("named"));
    EXPECT_EQ(named->m_objectId, unnamed->m_objectId + 1);
    // The guard's Get returns the smart pointer, and the second Get the raw pointer that m_parent
    // is compared with.
    EXPECT_EQ(named->m_parent.Get(), root.Get().Get());
}

// With false as its second argument AddItem puts the node at order 0 and moves every older child
// up by one. f1 pushes c1 and c2 from 0 and 1 to 1 and 2; f2 then pushes f1, c1 and c2 to 1, 2 and
// 3.
TEST(VuriviruTree, FrontAttachesDrawFirstAndShiftTheOlderChildren)
{
    CTreeGuard root(MakeNode("root"));
    const CVuriviruObjectPtr c1 = root->CreateItem(String("c1"));
    const CVuriviruObjectPtr c2 = root->CreateItem(String("c2"));
    const CVuriviruObjectPtr f1 = MakeNode("f1");
    const CVuriviruObjectPtr f2 = MakeNode("f2");
    root->AddItem(f1, false);
    root->AddItem(f2, false);

    EXPECT_EQ(f2->order, 0);
    EXPECT_EQ(f1->order, 1);
    EXPECT_EQ(c1->order, 2);
    EXPECT_EQ(c2->order, 3);
    EXPECT_EQ(DrawOrder(*root.Get()), (std::vector<std::string>{"f2", "f1", "c1", "c2"}));
    // The map stays sorted by number, the order of attachment.
    ASSERT_EQ(root->m_children.Count(), 4u);
    // A front attach changes the draw order but not the map: c1 has the smallest number and stays
    // first here, although it is drawn third.
    EXPECT_EQ(root->m_children.begin()->second.Get(), c1.Get());
}

// Deletion leaves a gap: with b gone, c keeps order 2 although it is now second in the draw order.
// After a deletion the order value is therefore good for comparing siblings, but not as an index
// into the draw list.
TEST(VuriviruTree, DeletingTheMiddleChildKeepsTheOthersOrderValues)
{
    CTreeGuard root(MakeNode("root"));
    const CVuriviruObjectPtr a = root->CreateItem(String("a"));
    const CVuriviruObjectPtr b = root->CreateItem(String("b"));
    const CVuriviruObjectPtr c = root->CreateItem(String("c"));
    // The child below b gives its destruction something to clear; without it the check for an
    // empty m_childOrder would hold from the start.
    b->CreateItem(String("under_b"));

    EXPECT_TRUE(root->DeleteChild(b));
    EXPECT_EQ(DrawOrder(*root.Get()), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(a->order, 0);
    EXPECT_EQ(c->order, 2);
    EXPECT_EQ(root->m_children.Count(), 2u);
    EXPECT_FALSE(b->m_parent) << "the deleted child was destroyed";
    EXPECT_TRUE(b->m_childOrder.Empty());
    // A count of 1 shows that neither the parent's map nor its draw list has kept a reference to
    // b.
    EXPECT_EQ(b->GetRefCount(), 1) << "only the test holds it now";
}

// DeleteChild answers false for a node that hangs under another parent, and for a null pointer,
// and leaves both trees as they were.
TEST(VuriviruTree, DeletingAnotherParentsChildChangesNothing)
{
    CTreeGuard mine(MakeNode("mine"));
    CTreeGuard other(MakeNode("other"));
    mine->CreateItem(String("own"));
    const CVuriviruObjectPtr foreign = other->CreateItem(String("foreign"));
    // The grandchild shows that the refused node was not taken apart: destroying it would have
    // emptied its child list, as the deletion of b does above.
    const CVuriviruObjectPtr grandchild = foreign->CreateItem(String("grandchild"));

    EXPECT_FALSE(mine->DeleteChild(foreign));
    EXPECT_FALSE(mine->DeleteChild(CVuriviruObjectPtr()));
    EXPECT_EQ(mine->m_children.Count(), 1u);
    EXPECT_EQ(foreign->m_parent.Get(), other.Get().Get());
    EXPECT_EQ(foreign->m_childOrder.Count(), 1u);
    EXPECT_EQ(grandchild->m_parent.Get(), foreign.Get());
}

// A node has one parent at a time. AddItem logs an error and changes nothing, neither the number,
// the order nor the lists of either parent, so a caller has to detach a node before attaching it
// elsewhere.
TEST(VuriviruTree, AttachingANodeThatHasAParentIsRefused)
{
    CTreeGuard first(MakeNode("first"));
    CTreeGuard second(MakeNode("second"));
    const CVuriviruObjectPtr child = first->CreateItem(String("child"));
    const int32_t number = child->m_objectId;
    // Read before the attempts so that a refusal that had already taken a number from the shared
    // counter would show up at the end.
    const int32_t next = CVuriviruObject::m_uniqueId.load();
    CWarningLog log(LOG_ERROR);

    second->AddItem(child, true);
    // The present parent refuses as well, so a second attach cannot be used to move a child to the
    // front, and the child is not entered twice.
    first->AddItem(child, false);

    EXPECT_EQ(log.Count("already has a parent"), 2);
    EXPECT_EQ(child->m_objectId, number);
    EXPECT_EQ(child->m_parent.Get(), first.Get().Get());
    EXPECT_EQ(child->order, 0);
    EXPECT_TRUE(second->m_children.Empty());
    EXPECT_EQ(first->m_childOrder.Count(), 1u);
    EXPECT_EQ(CVuriviruObject::m_uniqueId.load(), next) << "no number was spent";
}

// The root has no parent, so the check for an existing parent would let it through; a cycle needs
// a check of its own. It covers both the way over a descendant and the node given to itself.
TEST(VuriviruTree, AttachingANodeBelowItselfIsRefused)
{
    CTreeGuard root(MakeNode("root"));
    const CVuriviruObjectPtr grandchild = root->CreateItem(String("child"))->CreateItem(String("grandchild"));
    CWarningLog log(LOG_ERROR);

    grandchild->AddItem(root.Get(), true);
    root->AddItem(root.Get(), false);

    EXPECT_EQ(log.Count("cannot hold itself"), 2);
    EXPECT_FALSE(root->m_parent);
    EXPECT_TRUE(grandchild->m_children.Empty());
    EXPECT_EQ(root->m_children.Count(), 1u);
    // A name that does not exist makes the search visit the whole tree, so a cycle left behind by
    // either attempt would keep it from returning.
    EXPECT_FALSE(root->FindItem(String("missing"), false)) << "the search still ends";
}

// The search starts with the node it is called on, which is why "root" is found. With visibleOnly
// a hidden node is passed over together with everything below it.
TEST(VuriviruTree, FindItemSkipsHiddenSubtreesOnlyWhenAskedFor)
{
    CTreeGuard root(MakeNode("root"));
    const CVuriviruObjectPtr hidden = root->CreateItem(String("hidden"));
    const CVuriviruObjectPtr inside = hidden->CreateItem(String("inside"));
    const CVuriviruObjectPtr shown = root->CreateItem(String("shown"));
    // The flag is cleared on the parent alone. "inside" stays visible by its own flag and is
    // missed by the visible search because of the node above it.
    hidden->visible = false;

    struct SCase
    {
        const char* name;
        bool visibleOnly;
        CVuriviruObject* expected;
    } cases[] = {
        {"inside", true, nullptr},    {"inside", false, inside.Get()},  {"hidden", true, nullptr},
        {"shown", true, shown.Get()}, {"root", true, root.Get().Get()}, {"missing", false, nullptr},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + (c.visibleOnly ? " visible only" : " any"));
        EXPECT_EQ(root->FindItem(String(c.name), c.visibleOnly).Get(), c.expected);
    }
}

TEST(VuriviruTree, FindItemReachesTheShownExternalTreeLast)
{
    CTreeGuard root(MakeNode("root"));
    const CVuriviruObjectPtr holder = root->CreateItem(String("holder"));
    const CVuriviruObjectPtr external = MakeNode("external");
    const CVuriviruObjectPtr inExternal = external->CreateItem(String("target"));
    // Set directly, without loading a file, so the test depends on the search alone.
    holder->m_absolute.m_external = external;

    EXPECT_EQ(root->FindItem(String("target"), true).Get(), inExternal.Get());
    // The holder's own subtree comes before the tree it shows.
    const CVuriviruObjectPtr own = holder->CreateItem(String("target"));
    EXPECT_EQ(root->FindItem(String("target"), true).Get(), own.Get());
}

// The one extra reference belongs to the returned pointer and goes with it at the end of the
// block. A search that left a count behind would keep deleted nodes alive.
TEST(VuriviruTree, FindItemCountsNoReferencesButItsResult)
{
    CTreeGuard root(MakeNode("root"));
    const CVuriviruObjectPtr child = root->CreateItem(String("child"));
    const int32_t before = child->GetRefCount();
    {
        const CVuriviruObjectPtr found = root->FindItem(String("child"), false);
        EXPECT_EQ(child->GetRefCount(), before + 1);
    }
    EXPECT_EQ(child->GetRefCount(), before);
}

// A search kept between frames answers as a new search would after each
// change a tree can go through meanwhile.
TEST(VuriviruTree, AKeptSearchAnswersAsANewOneAfterEveryChange)
{
    struct SCase
    {
        const char* what;
        // Changes the tree (or picks the other); the tree then asked.
        std::function<CVuriviruObject*(CVuriviruObject& root, CVuriviruObject& other)> change;
    };
    // Returns a counted pointer to the child that comes before "text" in the search, so that what
    // is put below it must win over the node already kept.
    const auto firstChild = [](CVuriviruObject& root) { return root.FindItem(String("first"), false); };
    const SCase cases[] = {
        {"nothing", [](CVuriviruObject& root, CVuriviruObject&) { return &root; }},
        {"a node of the name below an earlier child",
         [&](CVuriviruObject& root, CVuriviruObject&)
         {
             // The kept node is still in the tree and still has the name, but it is no longer the
             // first match. Checking only that the old answer is valid would miss this.
             firstChild(root)->CreateItem(String("text"));
             return &root;
         }},
        {"the node found deleted",
         [](CVuriviruObject& root, CVuriviruObject&)
         {
             // The test's own pointer keeps the deleted node in memory, so the lookup has to
             // notice that the node left the tree, not that it ceased to exist. The answer
             // expected here is null.
             root.DeleteChild(root.FindItem(String("text"), false));
             return &root;
         }},
        {"every child destroyed",
         [](CVuriviruObject& root, CVuriviruObject&)
         {
             root.DeleteChildren();
             return &root;
         }},
        {"an external tree of the name shown by an earlier child",
         [&](CVuriviruObject& root, CVuriviruObject&)
         {
             const CVuriviruObjectPtr external = MakeNode("external");
             external->CreateItem(String("text"));
             // The reference taken here keeps the external tree alive after the local pointer goes
             // out of scope.
             firstChild(root)->m_absolute.m_external = external;
             return &root;
         }},
        {"the tree read anew",
         [](CVuriviruObject& root, CVuriviruObject&)
         {
             // The XML comes from a scratch tree in which the name sits one level deeper, below a
             // frame.
             CTreeGuard shape(MakeNode("root"));
             shape->CreateItem(String("frame"))->CreateItem(String("text"));
             EXPECT_TRUE(root.SetXML(shape->GetXML(), StringEmpty));
             // The lookup was filled from the first tree and is now used on another with the same
             // name, so it must remember which tree it answered for.
             return &root;
         }},
        {"another tree asked", [](CVuriviruObject&, CVuriviruObject& other) { return &other; }},
    };
    const String name("text");
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTreeGuard root(MakeNode("root"));
        root->CreateItem(String("first"));
        const CVuriviruObjectPtr text = root->CreateItem(name);
        CTreeGuard other(MakeNode("other"));
        other->CreateItem(String("a"))->CreateItem(name);
        CVuriviruObject::SItemLookup lookup;
        // The first call fills the lookup, so each change below meets an answer that is already
        // kept.
        ASSERT_EQ(root->FindItemKept(name, lookup), text.Get());

        CVuriviruObject* asked = c.change(*root.Get(), *other.Get());
        // The plain search gives the right answer after the change, so no case has to spell out
        // its own result.
        const CVuriviruObjectPtr expected = asked->FindItem(name, false);
        EXPECT_EQ(asked->FindItemKept(name, lookup), expected.Get());
        // The second call reads what the first stored after the change, including a null result
        // for the cases in which the name is gone.
        EXPECT_EQ(asked->FindItemKept(name, lookup), expected.Get()) << "and again";
    }
}

// The names run from the topmost ancestor down, joined by dots; a node without a parent answers
// with its own id alone.
TEST(VuriviruTree, FullNamesJoinTheIdsFromTheRoot)
{
    CTreeGuard root(MakeNode("root"));
    const CVuriviruObjectPtr grandchild = root->CreateItem(String("child"))->CreateItem(String("grandchild"));
    const CVuriviruObjectPtr loose = MakeNode("loose");

    EXPECT_EQ(grandchild->GetFullName(), String("root.child.grandchild"));
    EXPECT_EQ(loose->GetFullName(), String("loose"));
}

// A fraction is taken of the parent's effective length, not of the value stored there. The root
// has no parent and comes out at 10, the child at half of that, 5, and "quarter" at half of 5,
// 2.5. A positive length such as 3 is used as it is.
TEST(VuriviruTree, NegativeLengthsAreFractionsOfTheParentsLength)
{
    CTreeGuard root(MakeNode("root"));
    const CVuriviruObjectPtr child = root->CreateItem(String("child"));
    const CVuriviruObjectPtr fixed = child->CreateItem(String("fixed"));
    const CVuriviruObjectPtr quarter = child->CreateItem(String("quarter"));
    root->timeline_length = -1.0f;
    child->timeline_length = -0.5f;
    fixed->timeline_length = 3.0f;
    quarter->timeline_length = -0.5f;

    EXPECT_FLOAT_EQ(root->GetDeltaLength(), 10.0f);
    EXPECT_FLOAT_EQ(child->GetDeltaLength(), 5.0f);
    EXPECT_FLOAT_EQ(fixed->GetDeltaLength(), 3.0f);
    EXPECT_FLOAT_EQ(quarter->GetDeltaLength(), 2.5f);
}

// IsVisible works from the fields of the node. The length is left as MakeNode gives it, and the
// cases at 10.5 count on the timeline ending before that.
TEST(VuriviruTree, VisibilityFollowsTimelineFlagsAndLoops)
{
    struct SCase
    {
        const char* what;
        float start, delta;
        bool beforeStart;
        // A non-zero value keeps the node visible both past its end and after its last loop.
        uint32_t keepFinal;
        // Loops are played out when the count has reached a repeat above zero: 2 of 2 hides the
        // node, 1 of 2 does not. A repeat of 0 with a count of 0 hides nothing.
        int32_t loopsRepeat, loopCount;
        bool visible, enabled;
        bool expected;
    } cases[] = {
        {"inside the timeline", 1.0f, 2.0f, false, 0, 0, 0, true, true, true},
        {"before the start", 1.0f, 0.5f, false, 0, 0, 0, true, true, false},
        {"before the start, shown early", 1.0f, 0.5f, true, 0, 0, 0, true, true, true},
        {"past the end", 0.0f, 10.5f, false, 0, 0, 0, true, true, false},
        {"past the end, kept", 0.0f, 10.5f, false, 1, 0, 0, true, true, true},
        {"hidden", 0.0f, 1.0f, false, 0, 0, 0, false, true, false},
        {"not enabled", 0.0f, 1.0f, false, 0, 0, 0, true, false, false},
        {"loops played out", 0.0f, 1.0f, false, 0, 2, 2, true, true, false},
        {"loops left", 0.0f, 1.0f, false, 0, 2, 1, true, true, true},
        {"loops played out, kept", 0.0f, 1.0f, false, 1, 2, 2, true, true, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const CVuriviruObjectPtr node = MakeNode("node");
        node->timeline_start = c.start;
        // Set by hand in place of a played frame, so that each case tests the decision alone.
        node->m_delta = c.delta;
        node->timeline_visible_before_start = c.beforeStart;
        node->timeline_keep_final_visible = c.keepFinal;
        node->timeline_loops_repeat = c.loopsRepeat;
        node->m_loopCount = c.loopCount;
        node->visible = c.visible;
        node->m_absolute.m_enabled = c.enabled;
        EXPECT_EQ(node->IsVisible(), c.expected);
    }
}

// The start is resolved against the parent's length: -0.5 of 4 s is 2 s, so a delta of 1.5 is
// still before it. Without a parent there is nothing to take a fraction of, and the start is 0.
TEST(VuriviruTree, NegativeStartsAreFractionsOfTheParentsLength)
{
    CTreeGuard root(MakeNode("root"));
    const CVuriviruObjectPtr child = root->CreateItem(String("child"));
    root->timeline_length = 4.0f;
    child->timeline_start = -0.5f;
    child->m_delta = 1.5f;
    EXPECT_FLOAT_EQ(child->GetDeltaStart(), 2.0f);
    EXPECT_FALSE(child->IsVisible()) << "it starts at 2 s";
    root->timeline_start = -0.5f;
    EXPECT_FLOAT_EQ(root->GetDeltaStart(), 0.0f) << "no parent: 0";
}
