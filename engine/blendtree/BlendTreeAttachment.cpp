// The attachment and wings trees: one reader for both ("Root" over one
// machine per animation set, the attachment adding the set switches and the
// custom slot), the parent id from the agent's script object and the
// parent's speed copied every tick; the attachment's saved parent id.
#include "engine/blendtree/BlendTreeAttachment.h"

#include "engine/animation/AnimNodeDefinition.h"
#include "engine/blendtree/BlendTreeCreatureController.h"
#include "engine/blendtree/BlendTreeFSM.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/MovementBehavior.h"
#include "engine/reflection/BinaryStateBuffer.h"
#include "engine/world/World.h"

#include <vector>

namespace
{
constexpr float AttachmentBlendTime = 0.25f;
constexpr uint32_t AttachmentNoWeight = 0xFFFFFFFFu;

const String AttachmentRootName("Root");
const String AttachmentDefaultName("Default");
const String AttachmentDefaultMachineSuffix("_Default");

// Every entry a state of the machine, then the transitions of those that
// became states (so none leads to a state that does not exist).
void AttachmentReadStates(CBlendTreeControllerDefinition& definition, const CScriptObject& states,
                          CBlendTreeFSMDefinition* fsm)
{
    const CScriptObject none;
    std::vector<std::pair<String, CScriptObject>> read;
    {
        CScriptObjectIteration it(states);
        while (it.Next())
        {
            const String name = it.m_key.GetText();
            if (definition.ReadAnimation(name, it.m_value, fsm) >= 0)
                read.emplace_back(name, it.m_value);
        }
    }
    for (const auto& [name, value] : read)
        definition.ReadAnimationTransitions(name, value, fsm, AttachmentBlendTime, false, none);
}

// One set's machine, its "Default" state the movement (inside the set's
// "_Default" machine when the set has "DefaultNodeAnimations"), then its
// specials. A movement that gives no node plays the reference pose (an
// empty blend), so the set still has its "Default" state.
CBlendTreeFSMDefinition* AttachmentReadSet(CBlendTreeControllerDefinition& definition,
                                           CBlendTreeControllerDefinition::CDefinitionContext& context,
                                           const String& name, const CScriptObject& set,
                                           const CBlendTreeControllerDefinition::CSideMovementConfig& config)
{
    auto* select = new CAnimNodeSelectDefinition();
    CBlendTreeFSMDefinition* fsm = definition.SpawnFSM(name, select, 0, false);
    unsigned movementFlags = 0;
    CAnimNodeDefinition* movement = definition.ReadSidedMovement(set.GetSubElement("Movement"), config, movementFlags);
    if (!movement)
        movement = new CAnimNodeBlendDefinition();

    const CScriptObject defaultAnimations = set.GetSubElement("DefaultNodeAnimations");
    if (!defaultAnimations.IsNull())
    {
        auto* defaultSelect = new CAnimNodeSelectDefinition();
        CBlendTreeFSMDefinition* defaultFsm =
            definition.SpawnFSM(name + AttachmentDefaultMachineSuffix, defaultSelect, 0, false);
        defaultFsm->AddState(AttachmentDefaultName, movement, nullptr);
        AttachmentReadStates(definition, defaultAnimations, defaultFsm);
        const int state = fsm->AddState(AttachmentDefaultName, defaultSelect, nullptr);
        context.AddDependency(fsm, defaultFsm, state);
    }
    else
        fsm->AddState(AttachmentDefaultName, movement, nullptr);

    const CScriptObject special = set.GetSubElement("Special");
    if (!special.IsNull())
        AttachmentReadStates(definition, special, fsm);
    return fsm;
}

// "Root" with one state per set, started in "DefaultAnimationSet" when it
// names a set, without it in "Default" when there is one, else in the first
// set;
// with switches the sets go to each other on their set events. Null when
// the table has no "AnimationSets".
CBlendTreeFSMDefinition* AttachmentReadRoot(CBlendTreeControllerDefinition& definition,
                                            CBlendTreeControllerDefinition::CDefinitionContext& context,
                                            const CScriptObject& table,
                                            const CBlendTreeControllerDefinition::CSideMovementConfig& config,
                                            bool switches)
{
    const CScriptObject sets = table.GetSubElement("AnimationSets");
    if (!sets.IsTable())
        return nullptr;

    auto* rootSelect = new CAnimNodeSelectDefinition();
    CBlendTreeFSMDefinition* root = definition.SpawnFSM(AttachmentRootName, rootSelect, 0, true);
    std::vector<std::pair<String, int>> states;
    {
        CScriptObjectIteration it(sets);
        while (it.Next())
        {
            const String name = it.m_key.GetText();
            CBlendTreeFSMDefinition* set = AttachmentReadSet(definition, context, name, it.m_value, config);
            const int state = root->AddState(name, set->GetSelectNodeDefinition(), nullptr);
            context.AddDependency(root, set, state);
            states.emplace_back(name, state);
        }
    }

    // A "DefaultAnimationSet" naming no set leaves the first set.
    const int defaultState = table.Exist("DefaultAnimationSet") ? root->GetStateId(table.GetText("DefaultAnimationSet"))
                                                                : root->GetStateId(AttachmentDefaultName);
    if (defaultState >= 0)
        root->SetDefaultState(defaultState);

    if (switches)
        for (const auto& [fromName, from] : states)
            for (const auto& [toName, to] : states)
                if (from != to)
                    root->AddTransition(from, to, CBlendTreeEvent(CBlendTreeEvent::SET_ANIMSET, toName),
                                        AttachmentBlendTime, nullptr);
    return root;
}

// The parent agent named by the agent's script object ("qm_Parent"."qm_ID"),
// or the id as it was.
int AttachmentReadParentId(const CMoveAgent& agent, int parentId)
{
    const CScriptObject object = CMoveAgent::GetScriptObject(agent.GetId());
    const CScriptObject parent = object.IsNull() ? CScriptObject() : object.GetSubElement("qm_Parent");
    return parent.IsNull() ? parentId : parent.GetInt("qm_ID");
}

// The parent creature controller's speed into master weight 0; anything
// missing on the way changes nothing.
void AttachmentFollowParent(CBlendTreeController& controller, int parentId)
{
    if (parentId < 0)
        return;
    const CMoveAgent* parent = GWorld->GetAgent(parentId);
    CMovementBehavior* behavior = parent ? parent->GetBehavior() : nullptr;
    CBlendTreeController* tree = behavior ? behavior->GetBlendTreeController() : nullptr;
    CCreatureBlendTreeController* creature = tree ? tree->AsCreatureBlendTreeController() : nullptr;
    if (creature)
        controller.SetMasterWeight(0, creature->GetCurrentSpeed());
}
} // namespace

const CBlendTreeControllerDefinition::CSideMovementConfig
    CAttachmentBlendTreeControllerDefinition::s_cAttachmentSideMovementConfig(0, AttachmentNoWeight, AttachmentNoWeight,
                                                                              AttachmentNoWeight, AttachmentNoWeight,
                                                                              AttachmentNoWeight, AttachmentNoWeight,
                                                                              AttachmentNoWeight, AttachmentNoWeight);

const CBlendTreeControllerDefinition::CSideMovementConfig
    CWingsBlendTreeControllerDefinition::s_cWingsSideMovementConfig(0, AttachmentNoWeight, AttachmentNoWeight,
                                                                    AttachmentNoWeight, AttachmentNoWeight,
                                                                    AttachmentNoWeight, AttachmentNoWeight,
                                                                    AttachmentNoWeight, AttachmentNoWeight);

// --- Definitions ---

bool CAttachmentBlendTreeControllerDefinition::ReadDefinitionInternal(const CScriptObject& table,
                                                                      CDefinitionContext& context)
{
    CBlendTreeFSMDefinition* root = AttachmentReadRoot(*this, context, table, s_cAttachmentSideMovementConfig, true);
    if (!root)
        return false;
    SpawnCustomAnimationSlot(root, m_customSlotStates);
    m_rootNode = root->GetSelectNodeDefinition();
    return true;
}

bool CWingsBlendTreeControllerDefinition::ReadDefinitionInternal(const CScriptObject& table,
                                                                 CDefinitionContext& context)
{
    CBlendTreeFSMDefinition* root = AttachmentReadRoot(*this, context, table, s_cWingsSideMovementConfig, false);
    if (!root)
        return false;
    m_rootNode = root->GetSelectNodeDefinition();
    return true;
}

// --- Attachment controller ---

void CAttachmentBlendTreeController::SerializeState(BinarySerialization::CSerializationBuffer& buffer) const
{
    buffer.PutChunk();
    buffer.Put(int32_t(m_parentId));
    buffer.ClosePutChunk();
    CBlendTreeController::SerializeState(buffer);
}

void CAttachmentBlendTreeController::DeserializeState(const BinarySerialization::CDeserializationBuffer& buffer)
{
    // A chunk too short for the id is logged by the buffer; the id stays.
    if (buffer.GetChunk())
    {
        int32_t parentId = 0;
        if (buffer.Get(parentId))
            m_parentId = parentId;
        buffer.CloseGetChunk();
    }
    CBlendTreeController::DeserializeState(buffer);
}

// --- Wings controller ---

bool CWingsBlendTreeController::Initialize(CAnimAnimatedSkeleton* skeleton, unsigned entityId)
{
    if (!CBlendTreeController::Initialize(skeleton, entityId))
        return false;
    m_parentId = AttachmentReadParentId(*m_agent, m_parentId);
    return true;
}

void CWingsBlendTreeController::Update() { AttachmentFollowParent(*this, m_parentId); }
