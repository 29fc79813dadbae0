/*
 * Joins two signals into one, so a single signal pointer can run both in order; parts marked as
 * shared outlive the pair that holds them.
 */
#include "engine/blendtree/BlendTreeCustomEventHandlerDefinition.h"

#include "engine/blendtree/BlendTreeFSMActions.h"

CBlendTreeCustomEventHandlerDefinition::MultiSignal::~MultiSignal()
{
    BlendTreeFSMActions::DeleteUnlessShared(m_first);
    BlendTreeFSMActions::DeleteUnlessShared(m_second);
}

CBlendTreeCustomEventHandlerDefinition::Signal*
CBlendTreeCustomEventHandlerDefinition::MultiSignal::CombineSignals(Signal* a, Signal* b)
{
    return BlendTreeFSMActions::Combine<MultiSignal>(a, b);
}

// Neither part is tested, so both must be set.
void CBlendTreeCustomEventHandlerDefinition::MultiSignal::DoSignal(CBlendTreeCustomEventHandler* handler)
{
    m_first->DoSignal(handler);
    m_second->DoSignal(handler);
}
