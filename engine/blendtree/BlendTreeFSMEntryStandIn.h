#pragma once
// The controller stand-in's entry for one state machine: the stand-in lives
// below this library and reaches the machine through IBlendTreeFSMEntry.
// The real controller holds its CBlendTreeFSM directly; this goes with the
// stand-in.
//
// Threads: as the machine.

#include "engine/blendtree/BlendTreeFSM.h"
#include "engine/blendtree/BlendTreeStandIn.h"

class CBlendTreeFSMEntry final : public IBlendTreeFSMEntry
{
public:
    CBlendTreeFSMEntry(const CBlendTreeFSMDefinition* definition, CBlendTreeController* controller,
                       CAnimNodeSelect* select)
        : m_fsm(definition, controller, select)
    {
    }

    CBlendTreeFSM& GetFSM() { return m_fsm; }
    bool IsActive() const override { return m_fsm.IsActive(); }
    bool OnEvent(const CBlendTreeEvent& event, bool force) override { return m_fsm.OnEvent(event, force); }
    void OnActivate() override { m_fsm.OnActivate(); }
    void OnDeactivate() override { m_fsm.OnDeactivate(); }

private:
    CBlendTreeFSM m_fsm;
};
