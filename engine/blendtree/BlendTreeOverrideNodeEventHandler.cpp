/*
 * Switches an override node's blend, its dependent state machines and its signals together. Events
 * and activation changes all lead into StartOverride or StopOverride, and m_overriding makes a
 * repeated request do nothing. Both read the events' settings from the definition at each switch,
 * since a handler keeps no copy of them. DeserializeState bypasses the pair and sets the flags
 * directly.
 */
#include "engine/blendtree/BlendTreeOverrideNodeEventHandler.h"

#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimNodeDefinition.h"
#include "engine/blendtree/BlendTreeController.h"
#include "engine/blendtree/BlendTreeFSMActions.h"
#include "engine/reflection/BinaryStateBuffer.h"

using namespace BlendTreeFSMActions;

// --- Definition ---

COverrideNodeEventHandlerDefinition::COverrideNodeEventHandlerDefinition(CAnimNodeOverrideDefinition* overrideNode,
                                                                         const CBlendTreeEvent& onEvent,
                                                                         const CBlendTreeEvent& offEvent,
                                                                         float blendTime, const String& name,
                                                                         bool activeAtStart, bool overrideOnActivation)
    : CBlendTreeCustomEventHandlerDefinition(name, activeAtStart)
    , m_overrideNode(overrideNode)
    , m_onEvent(onEvent)
    , m_offEvent(offEvent)
    , m_blendTime(blendTime)
    , m_overrideOnActivation(overrideOnActivation)
{
}

COverrideNodeEventHandlerDefinition::~COverrideNodeEventHandlerDefinition()
{
    DeleteUnlessShared(m_signalOn);
    DeleteUnlessShared(m_signalOff);
}

// Ids are kept in the order added, without a check for duplicates: an id added twice is activated
// and deactivated twice per switch.
void COverrideNodeEventHandlerDefinition::AddDependency(int id, int) { m_dependents.PushBack(id); }

CBlendTreeCustomEventHandler*
COverrideNodeEventHandlerDefinition::SpawnInstance(const CBlendTreeControllerDefinition::CSpawnContext& context,
                                                   CBlendTreeController* controller) const
{
    CAnimNodeOverride* node = nullptr;
    const int id = m_overrideNode ? m_overrideNode->m_nodeId : -1;
    // The sign is tested before the cast, as -1 would become a huge unsigned index. With 5 nodes,
    // ids 0 to 4 pass, while -1 and 5 leave the node null; so does a node of another type, through
    // the dynamic_cast.
    if (id >= 0 && static_cast<unsigned>(id) < context.m_nodes.Count())
        node = dynamic_cast<CAnimNodeOverride*>(context.m_nodes[id]);
    // The handler reads its definition through this pointer for its whole life, so the definition
    // must outlive it.
    return new COverrideNodeEventHandler(this, controller, node);
}

void COverrideNodeEventHandlerDefinition::AddSignalOn(Signal* signal)
{
    m_signalOn = MultiSignal::CombineSignals(m_signalOn, signal);
}

void COverrideNodeEventHandlerDefinition::AddSignalOff(Signal* signal)
{
    m_signalOff = MultiSignal::CombineSignals(m_signalOff, signal);
}

// --- Instance ---

COverrideNodeEventHandler::COverrideNodeEventHandler(const COverrideNodeEventHandlerDefinition* definition,
                                                     CBlendTreeController* controller, CAnimNodeOverride* overrideNode)
    : CBlendTreeCustomEventHandler(definition, controller)
    , m_overrideNode(overrideNode)
{
}

const COverrideNodeEventHandlerDefinition& COverrideNodeEventHandler::Definition() const
{
    // The unchecked cast holds because the constructor accepts no other definition type.
    return *static_cast<const COverrideNodeEventHandlerDefinition*>(m_definition);
}

void COverrideNodeEventHandler::SetBalance(float target) const
{
    if (m_overrideNode)
        m_overrideNode->SetBalance(target, Definition().GetBlendTime());
}

void COverrideNodeEventHandler::StartOverride()
{
    if (m_overriding)
        return;
    const COverrideNodeEventHandlerDefinition& definition = Definition();
    SetBalance(1.0f);
    for (int id : definition.GetDependents())
        m_controller->ActivateFSM(id);
    // Set before the signal runs, so an action that queries the handler sees it overriding, and
    // one that calls StopOverride is not turned away.
    m_overriding = true;
    if (definition.GetSignalOn())
        definition.GetSignalOn()->DoSignal(this);
}

void COverrideNodeEventHandler::StopOverride()
{
    if (!m_overriding)
        return;
    const COverrideNodeEventHandlerDefinition& definition = Definition();
    // Once more after the dependents: leaving their states may have moved
    // the balance.
    SetBalance(0.0f);
    for (int id : definition.GetDependents())
        m_controller->DeactivateFSM(id);
    SetBalance(0.0f);
    // Cleared before the signal, so an action there can start the override again.
    m_overriding = false;
    if (definition.GetSignalOff())
        definition.GetSignalOff()->DoSignal(this);
}

bool COverrideNodeEventHandler::OnEvent(const CBlendTreeEvent& event, bool)
{
    const COverrideNodeEventHandlerDefinition& definition = Definition();
    // The on event is tested first: if both events are equal, the event starts the override and
    // never stops it.
    if (event == definition.GetOnEvent())
    {
        StartOverride();
        return true;
    }
    if (event == definition.GetOffEvent())
    {
        StopOverride();
        return true;
    }
    return false;
}

void COverrideNodeEventHandler::OnActivate()
{
    m_active = true;
    if (Definition().IsOverrideOnActivation())
        StartOverride();
}

void COverrideNodeEventHandler::OnDeactivate()
{
    // Cleared first, so the off signal already finds the handler inactive. Without an override
    // running, StopOverride returns early and no signal runs.
    m_active = false;
    StopOverride();
}

void COverrideNodeEventHandler::SerializeState(BinarySerialization::CSerializationBuffer& buffer) const
{
    buffer.Put(static_cast<uint8_t>(m_overriding));
    buffer.Put(static_cast<uint8_t>(m_active));
}

void COverrideNodeEventHandler::DeserializeState(const BinarySerialization::CDeserializationBuffer& buffer)
{
    // Setting the flags directly runs no signal again. After restoring an overriding handler,
    // StartOverride does nothing and the next StopOverride runs in full. The byte is shared by
    // both reads, so the second check keeps m_active from taking the overriding value when its own
    // byte is absent.
    uint8_t flag = 0;
    if (buffer.Get(flag))
        m_overriding = flag != 0;
    if (buffer.Get(flag))
        m_active = flag != 0;
}
