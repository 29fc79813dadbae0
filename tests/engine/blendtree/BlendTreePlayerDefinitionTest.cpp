// The player's definition read from player tables over in-memory kit files:
// its five machines and fixed layout with the two overrides and the
// left-hand handler, the dependencies, the legs' crouch switch, a weapon's
// starting animation restarting, the reload speed from a private value
// nobody set, weapon synchronisation, the turning idle and tables missing
// parts; the sample player table over the kit writer's humanoid.
#include "tests/engine/blendtree/BlendTreePlayerTestSupport.h"

#include "engine/blendtree/BlendTreeFSMHandlers.h"
#include "engine/blendtree/BlendTreeOverrideNodeEventHandler.h"
#include "tests/core/log/LogTestSupport.h"

using namespace BlendTreePlayerTest;

namespace
{
// The base controller with the player's master weights: the definition's
// machines and handlers run without the player controller's own update.
class CPlayerDefinitionTestController final : public CBlendTreeController
{
public:
    using CBlendTreeController::CBlendTreeController;
    unsigned GetMasterWeightsCount() const override
    {
        return CPlayerBlendTreeControllerDefinition::MASTER_WEIGHT_COUNT;
    }
};

class BlendTreePlayerDefinition : public CBlendTreePlayerTest
{
protected:
    CPlayerDefinitionTestController* Start()
    {
        CPlayerDefinitionTestController* controller = StartController<CPlayerDefinitionTestController>();
        EXPECT_NE(controller, nullptr);
        return controller;
    }
    std::vector<std::string> StateNames(const char* machine) const
    {
        std::vector<std::string> names;
        const CBlendTreeFSMDefinition* fsm = MachineDefinition(machine);
        for (int i = 0; fsm && i < fsm->GetStatesCount(); ++i)
            names.push_back(fsm->GetState(i).GetName().c_str());
        return names;
    }
};
} // namespace

TEST_F(BlendTreePlayerDefinition, TheTableFillsFiveMachinesOfTheFixedLayout)
{
    ASSERT_NE(ReadPlayer(), nullptr);
    const CPlayerBlendTreeControllerDefinition& definition = *m_definition;
    using Names = std::vector<std::string>;
    EXPECT_EQ(StateNames("LegsPose"), (Names{"Default", "Crouch"}));
    EXPECT_EQ(StateNames("Torso").size(), 2u);
    EXPECT_EQ(StateNames("Body")[0], "Default");
    EXPECT_EQ(StateNames("LHand"), (Names{"Default", "Grenade"}));
    EXPECT_EQ(definition.GetTorsoFSMId(), definition.GetFSMId(String("Torso")));
    EXPECT_EQ(definition.GetBodyFSMId(), definition.GetFSMId(String("Body")));
    EXPECT_EQ(definition.GetLegsAnimFSMId(), definition.GetFSMId(String("LegsAnim")));
    EXPECT_EQ(definition.GetLegsPoseFSMId(), definition.GetFSMId(String("LegsPose")));
    EXPECT_EQ(definition.GetCrouchStateId(), 1);
    EXPECT_EQ(definition.GetWeaponFovTrack(), 0);
    EXPECT_EQ(definition.GetHeadToSpineTrack(), 3);
}

TEST_F(BlendTreePlayerDefinition, TheControllerStartsInBodyDefault)
{
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(CurrentState("Body"), "Default");
    EXPECT_EQ(CurrentState("LegsPose"), "Default");
    EXPECT_EQ(CurrentState("Torso"), "-");
}
