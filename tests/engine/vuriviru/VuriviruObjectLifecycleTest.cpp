// Nodes as a whole: defaults, deep copies, comparison, curves made and
// copied, properties set by name, the children's lookup, and teardown: the
// destructor's order and the parent-child cycles.

#include "tests/engine/vuriviru/VuriviruTestTree.h"

#include "game/GlobalNames.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

TEST(VuriviruLifecycle, NewNodeHasTheDefaults)
{
    // A curve field starts null, as alpha shows below, and holds an object only once one is
    // assigned or CheckCurve makes it.
    const CVuriviruObjectPtr node = MakeNode("node");
    EXPECT_EQ(node->base_position_vertical, GVuriviruAlignMiddle);
    EXPECT_EQ(node->base_position_horizontal, GVuriviruAlignCenter);
    EXPECT_EQ(node->anchor_vertical, GVuriviruAlignMiddle);
    EXPECT_EQ(node->anchor_horizontal, GVuriviruAlignCenter);
    EXPECT_EQ(node->text_font, StringGeneric);
    EXPECT_EQ(node->base_size, Vec2(1.0f, 1.0f));
    EXPECT_EQ(node->timeline_loop_start_random_pos, Vec2(0.0f, -1.0f));
    EXPECT_FLOAT_EQ(node->specular_power, 10.0f);
    EXPECT_FLOAT_EQ(node->sound1_delta, -1.0f);
    EXPECT_EQ(node->text_font_auto_scale_type, 3);
    EXPECT_EQ(node->colors[0], 0xFFFFFFFFu);
    // An unattached node has order -1; the children of a copied tree are numbered from 0.
    EXPECT_EQ(node->order, -1);
    EXPECT_TRUE(node->visible);
    EXPECT_FALSE(node->alpha);
    EXPECT_STREQ(node->GetClassName(), "CVuriviruObject");
}

TEST(VuriviruLifecycle, InitPutsSettingsCurvesAndPlayStateBack)
{
    const CVuriviruObjectPtr node = MakeNode("node");
    // Equality compares the id, so the reference node needs the same id. Init must therefore leave
    // the id as it was.
    const CVuriviruObjectPtr fresh = MakeNode("node");
    // Each field is moved off its default first, so that finding the default afterwards shows that
    // Init wrote it.
    node->base_size = Vec2(3.0f, 4.0f);
    node->text_font = String("vx_20");
    node->timeline_reversedp = true;
    node->m_reversedOriginal = true;
    node->m_loopCount = 2;
    node->m_paused = true;
    node->m_atlas = new CVuriviruAtlas();
    node->desaturation_strength = MakeCurve({{0.0f, 1.0f}});

    node->Init();
    // The comparison passes over run-time state such as m_loopCount, so the play state and the
    // atlas are checked one by one after it.
    EXPECT_TRUE(*node == *fresh);
    EXPECT_FALSE(node->desaturation_strength);
    EXPECT_FALSE(node->m_atlas);
    EXPECT_FALSE(node->m_reversedOriginal);
    EXPECT_EQ(node->m_loopCount, 0);
    EXPECT_FALSE(node->m_paused);
}

// A source tree with children A and B drawn B, A whose orders are 0 and 2
// (a third child was attached between them and deleted).
class VuriviruCopy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_a = m_source->CreateItem(String("A"));
        const CVuriviruObjectPtr gone = m_source->CreateItem(String("gone"));
        m_b = MakeNode("B");
        m_source->AddItem(m_b, false);
        // The deletion leaves the remaining orders as they are, with a gap at 1. The copy test
        // needs that gap: a copy carrying the numbers over would hold a 2 where 0 and 1 are
        // expected.
        m_source->DeleteChild(gone);
        m_source->scale = MakeCurve({{0.0f, 1.0f}, {1.0f, 2.0f}});
        m_leaf = m_a->CreateItem(String("leaf"));
        m_leaf->alpha = MakeCurve({{0.0f, 0.0f}, {1.0f, 1.0f}});
        m_leaf->sprite = String("leaf_sprite");
    }

    // Members end in reverse order, so the three node pointers below let go before the guard does.
    // Parent and child hold each other, so a tree has to be taken apart with Destroy; dropping the
    // last outside pointer is not enough.
    CTreeGuard m_source{MakeNode("root")};
    CVuriviruObjectPtr m_a, m_b, m_leaf;
};

TEST_F(VuriviruCopy, CopyKeepsTheDrawOrderWithNewNumbersAndLeavesTheSource)
{
    ASSERT_EQ(DrawOrder(*m_source.Get()), (std::vector<std::string>{"B", "A"}));
    // The source's numbers are kept from before the copy, so the last checks can show that Copy
    // renumbered only its own nodes.
    const int32_t aOrder = m_a->order;
    const int32_t bOrder = m_b->order;
    CTreeGuard copy(m_source->Copy());

    EXPECT_EQ(DrawOrder(*copy.Get()), (std::vector<std::string>{"B", "A"}));
    const CVuriviruObjectPtr copyB = copy->FindItem(String("B"), false);
    const CVuriviruObjectPtr copyA = copy->FindItem(String("A"), false);
    ASSERT_TRUE(copyA && copyB);
    // The source's gap is closed: orders follow the position in the draw order, B first with 0 and
    // A next with 1.
    EXPECT_EQ(copyB->order, 0);
    EXPECT_EQ(copyA->order, 1);
    EXPECT_NE(copyA.Get(), m_a.Get());
    EXPECT_NE(copyA->m_objectId, m_a->m_objectId);
    // Object ids are given anew and grow with each attachment. B is drawn first, so it is attached
    // first and has the smaller id.
    EXPECT_GT(copyA->m_objectId, copyB->m_objectId) << "attached in draw order";
    // The guard's Get gives the counted pointer, and the Get of that gives the raw address.
    EXPECT_EQ(copyA->m_parent.Get(), copy.Get().Get());
    EXPECT_FALSE(copy->m_parent) << "a copy has no parent";
    EXPECT_NE(copy->scale.Get(), m_source->scale.Get()) << "curves are never shared";

    // Had Copy moved the children over or pointed them at the new root, the source would now lack
    // them or A would name another parent.
    EXPECT_EQ(DrawOrder(*m_source.Get()), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(m_a->order, aOrder);
    EXPECT_EQ(m_b->order, bOrder);
    EXPECT_EQ(m_a->m_parent.Get(), m_source.Get().Get());
}

TEST_F(VuriviruCopy, CopyComparesEqualUntilOneDescendantCurveKeyChanges)
{
    CTreeGuard copy(m_source->Copy());
    EXPECT_TRUE(*copy.Get() == *m_source.Get());

    // The leaf lies two levels down, below A, so this lookup goes past the direct children, and
    // the comparison has to do the same to see the change.
    const CVuriviruObjectPtr copyLeaf = copy->FindItem(String("leaf"), false);
    // Index 1 is the second key, (1, 1), whose y becomes 0.5. Since the copy has its own curve,
    // the source's key stays at 1.
    copyLeaf->alpha->SetNode(1, Vec2(1.0f, 0.5f), false, -1.0f);
    EXPECT_FALSE(*copy.Get() == *m_source.Get());
}

TEST_F(VuriviruCopy, ComparisonSeesEveryKindOfDifference)
{
    struct SCase
    {
        const char* what;
        // A plain function pointer, so the lambdas in the table can capture nothing and work only
        // on the copy's root and leaf passed to them.
        void (*change)(CVuriviruObject& root, CVuriviruObject& leaf);
        bool equal;
    } cases[] = {
        {"nothing", [](CVuriviruObject&, CVuriviruObject&) {}, true},
        {"a present empty curve against none",
         [](CVuriviruObject& root, CVuriviruObject&) { root.rotation = new CCurve2D(); }, false},
        {"a curve's y range", [](CVuriviruObject& root, CVuriviruObject&) { root.scale->m_valueYMax = 2.0f; }, false},
        {"a descendant's setting", [](CVuriviruObject&, CVuriviruObject& leaf) { leaf.sprite = String("other"); },
         false},
        {"the id", [](CVuriviruObject& root, CVuriviruObject&) { root.id = String("renamed"); }, false},
        {"the order", [](CVuriviruObject&, CVuriviruObject& leaf) { leaf.order = 5; }, false},
        {"a child more", [](CVuriviruObject&, CVuriviruObject& leaf) { leaf.CreateItem(String("extra")); }, false},
        {"run-time state",
         [](CVuriviruObject& root, CVuriviruObject& leaf)
         {
             // These fields are neither copied nor compared, so two trees at different moments of
             // play still count as equal.
             root.m_delta = 3.0f;
             leaf.m_loopCount = 2;
             leaf.m_absolute.m_alpha = 0.5f;
         },
         true},
        {"the source and the values as read",
         [](CVuriviruObject& root, CVuriviruObject&)
         {
             // Unlike the run-time state, m_stereoDepth is carried over by assignment, yet it
             // still takes no part in the comparison.
             root.m_fileName = String("x.aix");
             root.m_stereoDepth = 2.0f;
             root.m_deltaLength = 3.0f;
         },
         true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts from a new copy, so no change reaches the next case and the source
        // stays the fixed side.
        CTreeGuard copy(m_source->Copy());
        c.change(*copy.Get(), *copy->FindItem(String("leaf"), false));
        // Both directions are tried because a comparison that walked only the left tree's children
        // could miss the extra child on the right.
        EXPECT_EQ(*copy.Get() == *m_source.Get(), c.equal);
        EXPECT_EQ(*m_source.Get() == *copy.Get(), c.equal);
    }
}

TEST_F(VuriviruCopy, RunTimeStateIsNotCopied)
{
    m_source->m_delta = 4.0f;
    m_source->m_loopCount = 3;
    m_source->m_absolute.m_alpha = 0.25f;
    m_source->m_stereoDepth = 1.5f;
    const CVuriviruObjectPtr target = MakeNode("target");
    // The value 1 is neither the source's 4 nor left to the default, so finding it again shows
    // that assignment kept the target's own value.
    target->m_delta = 1.0f;
    // The assignment gives the target children that point back to it, so it needs a guard although
    // it starts with none.
    CTreeGuard guard(target);

    *target = *m_source.Get();
    EXPECT_FLOAT_EQ(target->m_delta, 1.0f);
    EXPECT_EQ(target->m_loopCount, 0);
    EXPECT_FLOAT_EQ(target->m_absolute.m_alpha, 1.0f);
    EXPECT_FLOAT_EQ(target->m_stereoDepth, 1.5f) << "the source fields are copied";
    // The id is a setting like the others, so the assigned node takes the source's name.
    EXPECT_EQ(target->id, String("root"));
}

TEST_F(VuriviruCopy, AssigningOverChildrenDestroysThemFirst)
{
    CTreeGuard target(MakeNode("target"));
    // The test holds both old nodes itself, so they outlive their removal from the tree and can be
    // examined after it.
    const CVuriviruObjectPtr old = target->CreateItem(String("old"));
    const CVuriviruObjectPtr oldLeaf = old->CreateItem(String("old_leaf"));

    *target.Get() = *m_source.Get();
    EXPECT_FALSE(old->m_parent);
    EXPECT_TRUE(old->m_childOrder.Empty());
    // The teardown goes through the whole old subtree: the leaf's link is cleared as well, not
    // just that of the direct child.
    EXPECT_FALSE(oldLeaf->m_parent);
    // Only the test's pointer is left. The target's slot and the leaf's parent link, which each
    // held a count, have both let go.
    EXPECT_EQ(old->GetRefCount(), 1);
    EXPECT_EQ(DrawOrder(*target.Get()), (std::vector<std::string>{"B", "A"}));
    EXPECT_FALSE(target->FindItem(String("old"), false));
}

TEST(VuriviruCurves, CheckCurveMakesCurvesAndMarksValueCurvesOnce)
{
    const CVuriviruObjectPtr node = MakeNode("node");
    // Both fields are null here, so the different flags that follow come from which field is
    // passed and not from anything in a curve.
    node->CheckCurve(node->alpha);
    node->CheckCurve(node->position);
    ASSERT_TRUE(node->alpha && node->position);
    EXPECT_TRUE(node->alpha->m_useXAsTime);
    EXPECT_FALSE(node->position->m_useXAsTime);
    EXPECT_TRUE(node->alpha->Empty());
    EXPECT_FLOAT_EQ(node->alpha->m_valueYMin, 0.0f);
    EXPECT_FLOAT_EQ(node->alpha->m_valueYMax, 1.0f);

    // An existing unmarked value curve is marked with one change, once.
    node->scale = MakeCurve({{0.0f, 1.0f}});
    const int32_t version = node->scale->m_version;
    // The address is kept to show that an existing curve is marked in place; a replacement would
    // lose its keys and leave other holders with the old object.
    const CCurve2D* const before = node->scale.Get();
    node->CheckCurve(node->scale);
    EXPECT_EQ(node->scale.Get(), before);
    EXPECT_TRUE(node->scale->m_useXAsTime);
    // Setting the flag counts as a change and raises the version by one. The second call finds the
    // flag set and must leave the version alone, or every check would look like an edit.
    EXPECT_EQ(node->scale->m_version, version + 1);
    node->CheckCurve(node->scale);
    EXPECT_EQ(node->scale->m_version, version + 1);
}

TEST(VuriviruCurves, CopyCurveNeverSharesTheSource)
{
    const CVuriviruObjectPtr node = MakeNode("node");
    const CVuriviruCurvePtr source = MakeCurve({{0.0f, 0.0f}, {1.0f, 1.0f}});
    // The range is moved off the 1 that a new alpha curve gets, so the copy has to take it from
    // the source along with the nodes.
    source->m_valueYMax = 4.0f;

    node->CopyCurve(node->alpha, source);
    ASSERT_TRUE(node->alpha);
    EXPECT_NE(node->alpha.Get(), source.Get());
    EXPECT_TRUE(*node->alpha == *source);
    EXPECT_FLOAT_EQ(node->alpha->m_valueYMax, 4.0f);

    // A plain assignment does share the curve: source now has two holders, the local pointer and
    // the field.
    node->speed = source;
    node->CopyCurve(node->speed, source);
    EXPECT_NE(node->speed.Get(), source.Get()) << "a target holding the source itself gets its own";
    // The count is back to 1, so speed has given up its share and neither copy holds on to the
    // source.
    EXPECT_EQ(source->GetRefCount(), 1);

    // A null source clears the target. It does not leave an empty curve behind, which the
    // comparison would tell apart from none.
    node->CopyCurve(node->alpha, CVuriviruCurvePtr());
    EXPECT_FALSE(node->alpha);
}

// Nodes are equal in their value, their Bezier and break flags and both
// handles, floats compared exactly; the smooth flag and the node's own time
// take no part.
TEST(VuriviruCurves, EqualityComparesValuesFlagsAndHandles)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The defaults let a row spell out the fields up to the one that differs and leave off the
    // rest.
    struct SNode
    {
        Vec2 value;
        bool bezier = false;
        bool smooth = false;
        bool isBreak = false;
        Vec2 in{0.0f, 0.0f};
        Vec2 out{0.0f, 0.0f};
        float time = -1.0f;
    };
    const auto make = [](std::initializer_list<SNode> nodes)
    {
        CVuriviruCurvePtr curve(new CCurve2D());
        // AddNode takes the break flag before the Bezier flag, while SNode lists Bezier, smooth,
        // break. The fields are passed by name here to cross over; a row such as {value, false,
        // false, true} therefore sets the break flag.
        for (const SNode& n : nodes)
            curve->AddNode(n.value, n.isBreak, n.bezier, n.smooth, n.in, n.out, n.time);
        return curve;
    };
    const SNode a{Vec2(0.0f, 1.0f)};
    // A Bezier node with four different handle numbers, so a comparison that mixed up x and y or
    // the two handles would show.
    const SNode b{Vec2(1.0f, 0.5f), true, false, false, Vec2(0.1f, 0.2f), Vec2(0.3f, 0.4f)};
    struct SCase
    {
        const char* what;
        CVuriviruCurvePtr left;
        CVuriviruCurvePtr right;
        bool equal;
    } cases[] = {
        {"both empty", make({}), make({}), true},
        {"the same nodes", make({a, b}), make({a, b}), true},
        {"one node more", make({a, b}), make({a}), false},
        {"empty against one node", make({}), make({a}), false},
        {"smooth differs", make({a, b}), make({a, SNode{b.value, true, true, false, b.in, b.out}}), true},
        {"own time differs", make({a}), make({SNode{a.value, false, false, false, {}, {}, 0.5f}}), true},
        {"a value differs", make({a, b}), make({a, SNode{Vec2(1.0f, 0.6f), true, false, false, b.in, b.out}}), false},
        {"Bezier differs", make({a, b}), make({a, SNode{b.value, false, false, false, b.in, b.out}}), false},
        {"break differs", make({a}), make({SNode{a.value, false, false, true}}), false},
        {"the incoming handle differs", make({a, b}),
         make({a, SNode{b.value, true, false, false, Vec2(0.1f, 0.25f), b.out}}), false},
        {"the outgoing handle differs", make({a, b}),
         make({a, SNode{b.value, true, false, false, b.in, Vec2(0.35f, 0.4f)}}), false},
        {"a value not a number on both", make({SNode{Vec2(nan, 0.0f)}}), make({SNode{Vec2(nan, 0.0f)}}), false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(*c.left == *c.right, c.equal);
        EXPECT_EQ(*c.right == *c.left, c.equal);
    }
    const CVuriviruCurvePtr odd = make({SNode{Vec2(nan, 0.0f)}});
    // NaN is unequal to itself, so two separate curves holding it differ, as in the last row. This
    // result therefore has to come from both sides being the same object, not from comparing the
    // nodes.
    EXPECT_TRUE(*odd == *odd) << "a curve is equal to itself";
}

TEST(VuriviruProperties, SetPropertyByExactName)
{
    // result tells whether the name was known, not whether the value made sense: "wide" for size_x
    // returns true and stores 0. Names are case-sensitive, and the sprite field is reached as
    // "texture", not as "sprite".
    struct SCase
    {
        const char* property;
        const char* value;
        bool result;
        Vec2 size;
        const char* sprite;
    } cases[] = {
        {"size_x", "12.5", true, {12.5f, 1.0f}, ""},     {"size_y", "7", true, {1.0f, 7.0f}, ""},
        {"size_x", "wide", true, {0.0f, 1.0f}, ""},      {"SIZE_X", "12.5", false, {1.0f, 1.0f}, ""},
        {"texture", "icon", true, {1.0f, 1.0f}, "icon"}, {"sprite", "icon", false, {1.0f, 1.0f}, ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.property) + " = " + c.value);
        // A new node for each row starts at size (1, 1) with no sprite, so the component a row
        // does not set must still read 1.
        const CVuriviruObjectPtr node = MakeNode("node");
        EXPECT_EQ(node->SetProperty(String(c.property), String(c.value)), c.result);
        EXPECT_EQ(node->base_size, c.size);
        EXPECT_EQ(node->sprite, String(c.sprite));
    }
}

TEST(VuriviruTeardown, DestroyLeavesTheNodeAlone)
{
    const CVuriviruObjectPtr root = MakeNode("root");
    // This handle keeps the child alive past Destroy, so its parent link and its count can be read
    // afterwards.
    const CVuriviruObjectPtr child = root->CreateItem(String("child"));
    child->CreateItem(String("grandchild"));
    root->alpha = MakeCurve({{0.0f, 1.0f}});
    root->color = MakeCurve({{0.0f, 1.0f}});
    root->m_atlas = new CVuriviruAtlas();

    root->Destroy();
    // FindItem tests the node it is called on before the children, so a destroyed root still finds
    // itself.
    EXPECT_EQ(root->FindItem(String("root"), false).Get(), root.Get());
    EXPECT_FALSE(root->FindItem(String("child"), false));
    EXPECT_FALSE(root->FindItem(String("grandchild"), false));
    EXPECT_TRUE(root->m_childOrder.Empty());
    EXPECT_TRUE(root->m_children.Empty());
    EXPECT_FALSE(child->m_parent);
    EXPECT_EQ(child->GetRefCount(), 1);
    EXPECT_FALSE(root->alpha) << "one of the ten curves Destroy drops";
    // A destroyed node is not stripped bare: the kept curves go only when the node itself does.
    EXPECT_TRUE(root->color) << "one of the seven it keeps";
    EXPECT_FALSE(root->m_atlas);
}

// A copied tree of three levels with curves, a base mask slot and text
// colours gives back every node, curve and texture reference when it is
// destroyed at its root and released (LeakSanitizer sees the rest).
TEST(VuriviruTeardown, CopiedTreeDestroyedAtItsRootFreesEverything)
{
    CCountedTexture texture;
    texture.AddRef(true, 0);
    // The count with the test's own reference alone, to which it must return after the copy is
    // gone.
    const int32_t textureRefs = texture.GetRefCount();
    std::vector<CVuriviruObjectPtr> nodes;
    std::vector<CVuriviruCurvePtr> curves;
    {
        CTreeGuard source(MakeNode("root"));
        const CVuriviruObjectPtr middle = source->CreateItem(String("middle"));
        const CVuriviruObjectPtr leaf = middle->CreateItem(String("leaf"));
        leaf->alpha = MakeCurve({{0.0f, 0.0f}, {1.0f, 1.0f}});
        leaf->color = MakeCurve({{0.0f, 0.0f}});
        middle->position = MakeCurve({{0.0f, 0.0f}});

        const CVuriviruObjectPtr copy = source->Copy();
        copy->m_absolute.m_baseMask = new CVuriviruObject::CTexture();
        copy->m_absolute.m_baseMask->m_name = String("base_mask");
        // m_res counts nothing when assigned, so the AddRef that follows supplies the reference
        // the record gives back at teardown. Without it the texture would end below textureRefs.
        copy->m_absolute.m_baseMask->m_res = &texture;
        texture.AddRef(true, 0);
        const CVuriviruObjectPtr copyLeaf = copy->FindItem(String("leaf"), false);
        copyLeaf->m_absolute.m_textColors = new CVuriviruObject::TTextColors();
        copyLeaf->m_absolute.m_textColors->PushBack(0xFF00FF00u);
        copyLeaf->m_absolute.m_sprite.m_res = &texture;
        texture.AddRef(true, 0);

        // The names run from the root down, so nodes[1] is the middle node whose position curve is
        // taken below.
        for (const char* name : {"root", "middle", "leaf"})
            nodes.push_back(copy->FindItem(String(name), false));
        curves = {copyLeaf->alpha, copyLeaf->color, nodes[1]->position};
        // The copy has no guard, so its cycles are broken here by hand. The local handles then end
        // with the block, leaving the vectors as the outside holders.
        copy->Destroy();
    }
    for (const CVuriviruObjectPtr& node : nodes)
        EXPECT_EQ(node->GetRefCount(), 1) << node->id.c_str();
    // A curve Destroy drops, like alpha, is down to the test's count; one it keeps, like color,
    // still has its node as a second holder.
    for (const CVuriviruCurvePtr& curve : curves)
        EXPECT_LE(curve->GetRefCount(), 2) << "held by the test and at most a kept curve field";
    EXPECT_EQ(texture.GetRefCount(), textureRefs);
    // The last references to the nodes go here, taking the kept curve fields with them, so every
    // curve must then be down to 1.
    nodes.clear();
    for (const CVuriviruCurvePtr& curve : curves)
        EXPECT_EQ(curve->GetRefCount(), 1);
    texture.RemoveRef(0);
}

namespace
{
// Members whose end the teardown tests record, in the order they end.
std::vector<std::string> GReleases;

class CRecordedNode : public CVuriviruObject
{
public:
    explicit CRecordedNode(const char* name)
        : m_name(name)
    {
        ++m_alive;
    }
    ~CRecordedNode() override
    {
        // A derived destructor's body runs before the base class lets go of its members, so a
        // node's name is recorded ahead of anything its own destruction releases.
        GReleases.push_back(m_name);
        --m_alive;
    }
    // Nodes of this class now alive. Tests compare it with a value taken at their start, not with
    // 0.
    static int m_alive;

private:
    std::string m_name;
};
int CRecordedNode::m_alive = 0;

class CRecordedCurve : public CCurve2D
{
public:
    explicit CRecordedCurve(const char* name)
        : m_name(name)
    {
        AddNode(Vec2(0.0f, 1.0f), false, -1.0f);
    }
    ~CRecordedCurve() override { GReleases.push_back(m_name); }

private:
    std::string m_name;
};

class CRecordedAtlas : public CVuriviruAtlas
{
public:
    ~CRecordedAtlas() override { GReleases.push_back("atlas"); }
};

class CRecordedWindow : public IVuriviruWindow
{
public:
    ~CRecordedWindow() override { GReleases.push_back("window"); }
    const char* GetClassName() const override { return "CRecordedWindow"; }
    void Render(const Vec2&, const Vec2&, const Rect*) override {}
};

class CRecordedTexture : public CCountedTexture
{
public:
    // The release is recorded, not the destructor: the texture lives on the test's stack and
    // outlasts the node that refers to it.
    int RemoveRef(unsigned int owner) override
    {
        GReleases.push_back("state's texture");
        return CCountedTexture::RemoveRef(owner);
    }
};
} // namespace

TEST(VuriviruChildren, LookingUpAMissingIdInsertsANullSlotInItsPlace)
{
    const CVuriviruObjectPtr three = MakeNode("three");
    const CVuriviruObjectPtr nine = MakeNode("nine");
    CVuriviruObject::TChildren children;
    // The map is a contiguous array of pairs kept in ascending id order, and indexing it inserts
    // when the id is missing.
    children[3] = three;
    children[9] = nine;

    // Looking up 7 puts a null pair at index 1 and moves 9 from index 1 to 2. Indexing is thus no
    // harmless read, and a slot reference must not be held across a later insertion.
    CVuriviruObjectPtr& slot = children[7];
    EXPECT_FALSE(slot);
    ASSERT_EQ(children.Count(), 3u);
    const int32_t keys[] = {3, 7, 9};
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(children.begin()[i].first, keys[i]);
    EXPECT_EQ(&slot, &children.begin()[1].second);
    EXPECT_EQ(children[9].Get(), nine.Get()) << "a present id is found, nothing inserted";
    EXPECT_EQ(children.Count(), 3u);
}

// A full array of n pairs grows to 2n + 2, each reference moving with its
// pair without a count of its own.
TEST(VuriviruChildren, AFullArrayOfFourGrowsToTen)
{
    std::vector<CVuriviruObjectPtr> nodes;
    CVuriviruObject::TChildren filled;
    for (int32_t id = 0; id < 4; ++id)
    {
        nodes.push_back(MakeNode("child"));
        // The ids are 0, 2, 4 and 6, leaving room for an odd id between two pairs.
        filled[id * 2] = nodes.back();
    }
    // A copy holds exactly its count.
    CVuriviruObject::TChildren children = filled;
    // The first map gives its references back, so the counts below come from the test's vector and
    // the copy alone.
    filled.Clear();
    ASSERT_EQ(children.Capacity(), 4u);
    // Id 1 belongs at index 1 of a full array, so this one insertion both grows the storage, 2 * 4
    // + 2 = 10, and shifts the pairs of 2, 4 and 6.
    children[1] = MakeNode("inserted");
    EXPECT_EQ(children.Capacity(), 10u);
    EXPECT_EQ(children.Count(), 5u);
    const int32_t keys[] = {0, 1, 2, 4, 6};
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(children.begin()[i].first, keys[i]);
    for (uint32_t i = 0; i < 4; ++i)
    {
        // A higher count would mean that the growth took references it did not return, a lower one
        // that the old storage released pairs it had moved.
        EXPECT_EQ(nodes[i]->GetRefCount(), 2) << "the test's and the slot's";
        EXPECT_EQ(children[int32_t(i) * 2].Get(), nodes[i].Get());
    }
}

// The destructor drops the parent, then the children, then the record's
// texture, then the window, the atlas and the curves from the last declared
// to the first.
TEST(VuriviruTeardown, TheDestructorEndsItsMembersInReverseOrder)
{
    GReleases.clear();
    // Declared outside the block, so it is still there when the node releases it and when its
    // count is read at the end.
    CRecordedTexture texture;
    {
        CVuriviruObjectPtr node = MakeNode("node");
        // The links are set directly, not through AddItem: the parent does not list the node and
        // the child does not point back. With no cycle, the end of the block runs the destructor
        // without Destroy.
        node->m_parent = new CRecordedNode("parent");
        const int32_t childId = 5;
        node->m_children[childId] = new CRecordedNode("child");
        node->m_childOrder.PushBack(childId);
        node->m_absolute.m_sprite.m_res = &texture;
        texture.AddRef(true, 0);
        node->m_window = new CRecordedWindow();
        node->m_atlas = new CRecordedAtlas();
        // The curves are assigned in the order position, alpha, desaturation_strength, but the
        // order of their release comes from the declarations in CVuriviruObject; moving those
        // fields changes the expected list.
        node->position = new CRecordedCurve("position");
        node->alpha = new CRecordedCurve("alpha");
        node->desaturation_strength = new CRecordedCurve("desaturation_strength");
    }
    EXPECT_EQ(GReleases, (std::vector<std::string>{"parent", "child", "state's texture", "window", "atlas",
                                                   "desaturation_strength", "alpha", "position"}));
    EXPECT_EQ(texture.GetRefCount(), 0);
}

// A parent and its child hold each other: without Destroy neither goes;
// after it both do.
TEST(VuriviruTeardown, AParentAndChildGoOnlyAfterDestroy)
{
    GReleases.clear();
    const int alive = CRecordedNode::m_alive;
    // Raw pointers add no count, so the counts read below are those of the tree alone. They must
    // not be used once the nodes are gone.
    CVuriviruObject* parent = new CRecordedNode("parent");
    CVuriviruObject* child = new CRecordedNode("child");
    // The two temporary handles end with this statement. What remains is one count each: the
    // child's parent link holds the parent, and the parent's slot holds the child.
    CVuriviruObjectPtr(parent)->AddItem(CVuriviruObjectPtr(child), true);
    EXPECT_EQ(CRecordedNode::m_alive, alive + 2) << "the cycle keeps both";
    EXPECT_EQ(parent->GetRefCount(), 1);
    EXPECT_EQ(child->GetRefCount(), 1);

    {
        // This second count keeps the parent alive while Destroy runs. Destroy drops the child,
        // whose end gives back its hold on the parent, and the handle's end then frees the parent.
        CVuriviruObjectPtr handle(parent);
        handle->Destroy();
    }
    EXPECT_EQ(CRecordedNode::m_alive, alive);
    // The child comes first because Destroy lets it go while the parent still exists. Had the
    // parent's destructor released it, the parent's name would be recorded first.
    EXPECT_EQ(GReleases, (std::vector<std::string>{"child", "parent"}));
}
