// Sided movement read from movement tables by a definition for the kit
// skeleton "data\\rig" with "Path" "data/": the speed remaps of every set of
// gaits, eight directional animations and their master weights, the speed
// multiplier, the movement flags, and the values that give a single
// animation or nothing.
#include "engine/blendtree/BlendTreeControllerDefinition.h"

#include "engine/animation/AnimNodeDefinition.h"
#include "engine/resource/HavokRes.h"
#include "tests/engine/blendtree/BlendTreeDefinitionTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using MovementReadConfig = CBlendTreeControllerDefinition::CSideMovementConfig;

// The player's layout: speed 8, the directions clockwise from forward.
const MovementReadConfig MovementReadPlayerConfig(8, 0, 4, 2, 6, 1, 7, 3, 5);
// The attachments' and wings' layout: no direction weights.
const MovementReadConfig MovementReadNoDirectionsConfig(8, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                                        0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);

// SetUp adds one file for each name here, so every gait value in the tables below has a clip
// behind it. A new table that names another file and expects it valid needs that name added here
// first.
const char* const MovementReadFiles[] = {"idle",      "walk",      "walk_b",   "run",      "run_b",     "run_r",
                                         "run_l",     "run_fr",    "run_fl",   "run_br",   "run_bl",    "sprint",
                                         "sprint_f",  "sprint_b",  "sprint_r", "sprint_l", "sprint_fr", "sprint_fl",
                                         "sprint_br", "sprint_bl", "crouch"};

// One definition and one flags word serve a whole test. Read leaves bits already in m_flags
// standing, so a test that loops over tables has to set the word again before each read.
class BlendTreeMovementRead : public CBlendTreeDefinitionTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the files and the definition below are built on what it sets
        // up.
        CBlendTreeDefinitionTest::SetUp();
        for (const char* name : MovementReadFiles)
            AddAnimationFile(std::string("data\\animations\\") + name, Clips({1.0f}));
        // The table holds nothing but the path: the tests call ReadSidedMovement directly, so the
        // definition needs only its path and the skeleton.
        m_definition = std::make_unique<CBlendTreeControllerDefinition>();
        // A fatal failure in SetUp keeps the test body from running, so no test reads movement
        // through a definition that failed to load.
        ASSERT_TRUE(m_definition->ReadDefinition(ScriptValue(R"({ Path = "data/" })"), String("data\\rig")));
    }
    void TearDown() override
    {
        // The definition goes before the base dismantles the setup it was read in.
        m_definition.reset();
        CBlendTreeDefinitionTest::TearDown();
    }

    // Parses the text as a script value and takes ownership of the node that comes back, which is
    // null when the value holds no gait. Since the text is script, a string value carries its own
    // quotes inside the C++ literal.
    std::unique_ptr<CAnimNodeDefinition> Read(const std::string& value,
                                              const MovementReadConfig& config = MovementReadPlayerConfig)
    {
        return std::unique_ptr<CAnimNodeDefinition>(
            m_definition->ReadSidedMovement(ScriptValue(value), config, m_flags));
    }

    // "name" of an animation (its file name), "blend" of a blend, "?"
    // otherwise; then its weight: nothing when fixed, "@index" for a master
    // weight, "@index(p1,p2,p3)" for a remapped one.
    static std::string Describe(const CAnimNodeDefinition* node)
    {
        // The node must not be null, because its weight is read whatever its type; Children tests
        // its own argument before passing it here.
        std::string text = "?";
        if (const auto* animation = dynamic_cast<const CAnimNodeAnimationDefinition*>(node))
        {
            // The std::string is filled within the same full expression as AsString(), so the
            // characters are copied while any temporary still lives. An animation without a
            // resource gives an empty name.
            const std::string path = animation->m_resource ? animation->m_resource->GetPath().AsString().c_str() : "";
            const size_t slash = path.find_last_of("\\/");
            // "data\\animations\\walk_b" has its last separator at 15, so the name starts at 16
            // and reads "walk_b". A path with no separator is taken from 0.
            text = path.substr(slash == std::string::npos ? 0 : slash + 1);
            // Without a dot, find gives npos and the whole name stays.
            text = text.substr(0, text.find('.'));
        }
        else if (dynamic_cast<const CAnimNodeBlendDefinition*>(node))
            text = "blend";
        const SAnimNodeWeight& weight = node->m_weight;
        if (weight.m_mode != SAnimNodeWeight::MODE_FIXED)
            text += "@" + std::to_string(weight.GetMasterWeightIndex());
        // The third number printed is m_remap[3]; m_remap[2] is not shown, so these texts say
        // nothing about it. The expected "(-10,0,10)" also relies on integer entries, as to_string
        // of a float would give "-10.000000".
        if (weight.m_mode == SAnimNodeWeight::MODE_MASTER_REMAPPED)
            text += "(" + std::to_string(weight.m_remap[0]) + "," + std::to_string(weight.m_remap[1]) + "," +
                    std::to_string(weight.m_remap[3]) + ")";
        return text;
    }
    // The children of a blend, described; the node itself when it is none.
    static std::vector<std::string> Children(const CAnimNodeDefinition* node)
    {
        // A null node gives an empty list and a node that is no blend a list of one, so a wrong
        // shape shows as a failed comparison instead of a crash.
        std::vector<std::string> texts;
        if (const auto* blend = dynamic_cast<const CAnimNodeBlendDefinition*>(node))
            for (const CAnimNodeDefinition* child : blend->GetChildren())
                texts.push_back(Describe(child));
        else if (node)
            texts.push_back(Describe(node));
        return texts;
    }
    static const CAnimNodeDefinition* Child(const CAnimNodeDefinition* node, uint32_t index)
    {
        // A cast from null is null, so calls can be nested: Child(Child(node, 3), i) is null if
        // either step finds no blend or runs past the end.
        const auto* blend = dynamic_cast<const CAnimNodeBlendDefinition*>(node);
        return blend && index < blend->GetChildren().Count() ? blend->GetChildren()[index] : nullptr;
    }

    std::unique_ptr<CBlendTreeControllerDefinition> m_definition;
    // Passed to each read and changed by it; the bits a test puts in beforehand show whether the
    // read keeps them.
    unsigned m_flags = 0;
};
} // namespace

TEST_F(BlendTreeMovementRead, EveryGaitSetCrossFadesByTheSpeedWeight)
{
    struct SCase
    {
        const char* table;
        std::vector<std::string> children;
        unsigned flags;
    };
    // With all four gaits the middle points are 0, 5, 10 and 15, and the outer points meet the
    // neighbours' middles. When gaits are missing the others move: walk without idle takes the
    // middle 0, and sprint beside only idle or walk rises from 0 to 15 and ends at 30. Run keeps
    // its middle at 10 in every row. Flag 1 comes with each of these blends, flag 8 with each that
    // has a sprint.
    const SCase cases[] = {
        {R"({ idle = "idle", walk = "walk" })", {"idle@8(-10,0,10)", "walk@8(0,10,15)"}, 1},
        {R"({ idle = "idle", run = "run" })", {"idle@8(-10,0,10)", "run@8(0,10,15)"}, 1},
        {R"({ idle = "idle", sprint = "sprint" })", {"idle@8(-15,0,15)", "sprint@8(0,15,30)"}, 1 | 8},
        {R"({ walk = "walk", run = "run" })", {"walk@8(-10,0,10)", "run@8(0,10,15)"}, 1},
        {R"({ walk = "walk", sprint = "sprint" })", {"walk@8(-15,0,15)", "sprint@8(0,15,30)"}, 1 | 8},
        {R"({ run = "run", sprint = "sprint" })", {"run@8(0,10,15)", "sprint@8(10,15,20)"}, 1 | 8},
        {R"({ idle = "idle", walk = "walk", run = "run" })", {"idle@8(-5,0,5)", "walk@8(0,5,10)", "run@8(5,10,15)"}, 1},
        {R"({ idle = "idle", walk = "walk", sprint = "sprint" })",
         {"idle@8(-5,0,5)", "walk@8(0,10,15)", "sprint@8(10,15,20)"},
         1 | 8},
        {R"({ idle = "idle", run = "run", sprint = "sprint" })",
         {"idle@8(-5,0,5)", "run@8(0,10,15)", "sprint@8(10,15,20)"},
         1 | 8},
        {R"({ walk = "walk", run = "run", sprint = "sprint" })",
         {"walk@8(-5,0,5)", "run@8(0,10,15)", "sprint@8(10,15,20)"},
         1 | 8},
        {R"({ idle = "idle", walk = "walk", run = "run", sprint = "sprint" })",
         {"idle@8(-5,0,5)", "walk@8(0,5,10)", "run@8(5,10,15)", "sprint@8(10,15,20)"},
         1 | 8},
        // A gait's forward key is enough for it to be present.
        {R"({ walk = "walk", sprint_f = "sprint_f" })", {"walk@8(-15,0,15)", "sprint_f@8(0,15,30)"}, 1 | 8},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.table);
        m_flags = 0;
        const auto node = Read(c.table);
        // The node is dereferenced right below, so this has to be fatal. It ends the whole test,
        // and the rows after a failing one are not checked.
        ASSERT_NE(dynamic_cast<const CAnimNodeBlendDefinition*>(node.get()), nullptr);
        EXPECT_EQ(node->m_weight.m_mode, SAnimNodeWeight::MODE_FIXED) << "the blend has no weight of its own";
        EXPECT_EQ(node->m_nodeId, -1);
        EXPECT_EQ(Children(node.get()), c.children);
        EXPECT_EQ(m_flags, c.flags);
        for (uint32_t i = 0; i < c.children.size(); ++i)
        {
            const auto* animation = dynamic_cast<const CAnimNodeAnimationDefinition*>(Child(node.get(), i));
            ASSERT_NE(animation, nullptr);
            EXPECT_TRUE(animation->m_loop);
            EXPECT_TRUE(animation->m_valid) << "under the animations path";
        }
    }
}

TEST_F(BlendTreeMovementRead, StringIsOneLoopingAnimationAndLeavesTheFlags)
{
    // 0x40 is none of the bits these tests expect from a read (1, 2 and 8), so clearing or
    // overwriting the word would show.
    m_flags = 0x40;
    const auto node = Read(R"("crouch")");
    const auto* animation = dynamic_cast<const CAnimNodeAnimationDefinition*>(node.get());
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(Describe(animation), "crouch");
    EXPECT_TRUE(animation->m_valid);
    EXPECT_TRUE(animation->m_loop);
    // Without a SpeedMultiplier key both speeds stay at 1.
    EXPECT_EQ(animation->m_initialSpeed, 1.0f);
    EXPECT_EQ(animation->m_speedScale, 1.0f);
    EXPECT_EQ(m_flags, 0x40u);
}

TEST_F(BlendTreeMovementRead, SingleGaitIsReturnedWithoutABlend)
{
    struct SCase
    {
        const char* table;
        std::string node;
        unsigned flags;
    };
    // One gait has nothing to fade against, so flag 1 is missing in every row, while flag 8 still
    // comes with a lone sprint.
    const SCase cases[] = {
        // Six direction keys short of eight directions: the extra one is ignored.
        {R"({ walk = "walk", walk_b = "walk_b" })", "walk", 0},
        {R"({ sprint_f = "sprint_f" })", "sprint_f", 8},
        // The gait's own key wins over its forward key.
        {R"({ sprint = "sprint", sprint_f = "sprint_f" })", "sprint", 8},
        {R"({ idle = "idle" })", "idle", 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.table);
        m_flags = 0;
        const auto node = Read(c.table);
        const auto* animation = dynamic_cast<const CAnimNodeAnimationDefinition*>(node.get());
        ASSERT_NE(animation, nullptr);
        // Describe adds an "@" part to any weight that is not fixed, so the bare name also proves
        // the fixed mode.
        EXPECT_EQ(Describe(animation), c.node) << "no remap for a gait alone";
        EXPECT_TRUE(animation->m_loop);
        EXPECT_EQ(m_flags, c.flags);
    }
}

TEST_F(BlendTreeMovementRead, RunInEightDirectionsUsesTheDirectionWeights)
{
    m_flags = 0x40;
    // Forward is given by "run" itself; with the seven suffixed keys that makes the full eight.
    const auto node = Read(R"({ idle = "idle", run = "run", run_b = "run_b", run_r = "run_r", run_l = "run_l",
                                run_fr = "run_fr", run_fl = "run_fl", run_br = "run_br", run_bl = "run_bl" })");
    EXPECT_EQ(Children(node.get()), (std::vector<std::string>{"idle@8(-10,0,10)", "blend@8(0,10,15)"}));
    // The children come in the order of the configuration's arguments, the indices in clockwise
    // order: forward 0, front-right 1, right 2, back-right 3, back 4. The remap on speed sits on
    // the blend around them, so the children carry plain master weights.
    EXPECT_EQ(Children(Child(node.get(), 1)),
              (std::vector<std::string>{"run@0", "run_b@4", "run_r@2", "run_l@6", "run_fr@1", "run_fl@7", "run_br@3",
                                        "run_bl@5"}));
    EXPECT_EQ(Child(node.get(), 1)->m_nodeId, -1);
    // Flag 2 joins because a gait was built from eight directions; the 0x40 from before the read
    // survives.
    EXPECT_EQ(m_flags, 0x40u | 1u | 2u);
}

TEST_F(BlendTreeMovementRead, SpeedMultiplierStartsAndScalesEveryGaitButIdle)
{
    const auto node = Read(R"({ SpeedMultiplier = 1.5, idle = "idle", walk = "walk", run = "run",
                                sprint_f = "sprint_f", sprint_b = "sprint_b", sprint_r = "sprint_r",
                                sprint_l = "sprint_l", sprint_fr = "sprint_fr", sprint_fl = "sprint_fl",
                                sprint_br = "sprint_br", sprint_bl = "sprint_bl" })");
    // Fatal, because the children are then fetched by these positions.
    ASSERT_EQ(Children(node.get()),
              (std::vector<std::string>{"idle@8(-5,0,5)", "walk@8(0,5,10)", "run@8(5,10,15)", "blend@8(10,15,20)"}));
    EXPECT_EQ(m_flags, 1u | 2u | 8u);

    // Walk, run and the eight sprint directions inside the nested blend: ten animations that must
    // all take the multiplier.
    std::vector<const CAnimNodeDefinition*> moving = {Child(node.get(), 1), Child(node.get(), 2)};
    for (uint32_t i = 0; i < 8; ++i)
        moving.push_back(Child(Child(node.get(), 3), i));
    for (const CAnimNodeDefinition* child : moving)
    {
        const auto* animation = dynamic_cast<const CAnimNodeAnimationDefinition*>(child);
        ASSERT_NE(animation, nullptr);
        SCOPED_TRACE(Describe(animation));
        EXPECT_EQ(animation->m_initialSpeed, 1.5f);
        EXPECT_EQ(animation->m_speedScale, 1.5f);
    }
    const auto* idle = dynamic_cast<const CAnimNodeAnimationDefinition*>(Child(node.get(), 0));
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->m_initialSpeed, 1.0f);
    EXPECT_EQ(idle->m_speedScale, 1.0f);
    EXPECT_EQ(idle->m_nodeId, -1);
}

TEST_F(BlendTreeMovementRead, ValueWithoutGaitsGivesNothingAndLeavesTheFlags)
{
    // The third value has a multiplier and a direction key, but only a gait's own or forward key
    // makes it present, so "walk_b" alone counts for nothing. The last is neither a string nor a
    // table.
    for (const char* value : {"null", "{}", "{ SpeedMultiplier = 2.0, walk_b = \"walk_b\" }", "5"})
    {
        SCOPED_TRACE(value);
        m_flags = 0x40;
        EXPECT_EQ(Read(value), nullptr);
        EXPECT_EQ(m_flags, 0x40u);
    }
}

TEST_F(BlendTreeMovementRead, GaitValueThatIsNoStringCannotLoad)
{
    // The key is there, so walk counts as a gait and a node is built; only its m_valid tells that
    // nothing could load.
    const auto node = Read(R"({ walk = 3 })");
    const auto* animation = dynamic_cast<const CAnimNodeAnimationDefinition*>(node.get());
    ASSERT_NE(animation, nullptr);
    EXPECT_FALSE(animation->m_valid);
}

// A configuration without direction weights reads a gait with every
// direction key as its forward animation, so no weight index 0xFFFFFFFF.
TEST_F(BlendTreeMovementRead, ConfigWithoutDirectionWeightsReadsTheForwardAnimation)
{
    const auto node = Read(R"({ idle = "idle", run = "run", run_b = "run_b", run_r = "run_r", run_l = "run_l",
                                run_fr = "run_fr", run_fl = "run_fl", run_br = "run_br", run_bl = "run_bl" })",
                           MovementReadNoDirectionsConfig);
    EXPECT_EQ(Children(node.get()), (std::vector<std::string>{"idle@8(-10,0,10)", "run@8(0,10,15)"}));
    // Flag 2 stays away although all eight keys are present, since no directional blend was built.
    EXPECT_EQ(m_flags, 1u);
}
