#pragma once
// The override-node handler: on one event it blends an override node of the
// controller's graph in, on another out, keeps a set of state machines
// active while the override is on, and runs a signal after each switch.
// The definition is shared by every controller of a blend tree; each
// controller spawns its own handler, which finds its override node in the
// spawn context by the override node definition's id.
//
// Two flags per handler: active (it receives events) and overriding (the
// override is blended in and the dependents are active). Deactivating ends
// the override; activating starts it only with override on activation. The
// on and off events are taken (true) whatever the override's state; every
// other event is not.
//
// Saved state: two bytes, overriding then active. A byte past the end of its
// chunk is not read (logged by the buffer) and that flag keeps its value;
// restoring touches neither the node nor the dependents, which restore
// their own saved states.
//
// Failure: an override node definition without a node id, or whose id holds
// no override node in the spawned graph, gives a handler without a node: it
// switches its flags, dependents and signals but blends nothing.
//
// Threads: as its controller.

#include "core/base/DynArray.h"
#include "engine/blendtree/BlendTreeCustomEventHandler.h"
#include "engine/blendtree/BlendTreeCustomEventHandlerDefinition.h"

class CAnimNodeOverride;
class CAnimNodeOverrideDefinition;

class COverrideNodeEventHandlerDefinition : public CBlendTreeCustomEventHandlerDefinition
{
public:
    // No dependents, no signals. The node definition is not owned.
    COverrideNodeEventHandlerDefinition(CAnimNodeOverrideDefinition* overrideNode, const CBlendTreeEvent& onEvent,
                                        const CBlendTreeEvent& offEvent, float blendTime, const String& name,
                                        bool activeAtStart, bool overrideOnActivation);
    // Deletes the signals that are not shared instances.
    ~COverrideNodeEventHandlerDefinition() override;

    // The state machine id is kept active while the override is on; the
    // state does not matter.
    void AddDependency(int id, int state) override;
    CBlendTreeCustomEventHandler* SpawnInstance(const CBlendTreeControllerDefinition::CSpawnContext& context,
                                                CBlendTreeController* controller) const override;

    // Run after the existing signal; the definition takes the signal.
    void AddSignalOn(Signal* signal);
    void AddSignalOff(Signal* signal);

    CAnimNodeOverrideDefinition* GetOverrideNodeDefinition() const { return m_overrideNode; }
    const CBlendTreeEvent& GetOnEvent() const { return m_onEvent; }
    const CBlendTreeEvent& GetOffEvent() const { return m_offEvent; }
    float GetBlendTime() const { return m_blendTime; }
    const TDynArray<int>& GetDependents() const { return m_dependents; }
    bool IsOverrideOnActivation() const { return m_overrideOnActivation; }
    Signal* GetSignalOn() const { return m_signalOn; }
    Signal* GetSignalOff() const { return m_signalOff; }

private:
    CAnimNodeOverrideDefinition* m_overrideNode; // not owned
    CBlendTreeEvent m_onEvent;
    CBlendTreeEvent m_offEvent;
    float m_blendTime; // seconds, in and out
    TDynArray<int> m_dependents;
    bool m_overrideOnActivation;
    Signal* m_signalOn = nullptr;  // owned unless shared
    Signal* m_signalOff = nullptr; // owned unless shared
};

class COverrideNodeEventHandler : public CBlendTreeCustomEventHandler
{
public:
    // Inactive and not overriding.
    COverrideNodeEventHandler(const COverrideNodeEventHandlerDefinition* definition, CBlendTreeController* controller,
                              CAnimNodeOverride* overrideNode);

    // Balance 1 over the blend time, the dependents activated, then the
    // signal on; nothing while overriding.
    void StartOverride();
    // Balance 0 around the dependents' deactivation, then the signal off;
    // nothing while not overriding.
    void StopOverride();

    bool OnEvent(const CBlendTreeEvent& event, bool force) override;
    void OnActivate() override;
    void OnDeactivate() override;
    void SerializeState(BinarySerialization::CSerializationBuffer& buffer) const override;
    void DeserializeState(const BinarySerialization::CDeserializationBuffer& buffer) override;

    bool IsOverriding() const { return m_overriding; }
    CAnimNodeOverride* GetOverrideNode() const { return m_overrideNode; }

private:
    const COverrideNodeEventHandlerDefinition& Definition() const;
    void SetBalance(float target) const;

    CAnimNodeOverride* m_overrideNode; // in the controller's graph; not owned
    bool m_overriding = false;
};
