#include "engine/blendtree/BlendTreeCustomEventHandlerDefinition.h"

#include "engine/blendtree/BlendTreeFSMActions.h"

using namespace BlendTreeFSMActions;
using Signal = CBlendTreeCustomEventHandlerDefinition::Signal;
using MultiSignal = CBlendTreeCustomEventHandlerDefinition::MultiSignal;

MultiSignal::~MultiSignal()
{
    DeleteUnlessShared(m_first);
    DeleteUnlessShared(m_second);
}

Signal* MultiSignal::CombineSignals(Signal* a, Signal* b) { return Combine<MultiSignal>(a, b); }

void MultiSignal::DoSignal(CBlendTreeCustomEventHandler* handler)
{
    m_first->DoSignal(handler);
    m_second->DoSignal(handler);
}
