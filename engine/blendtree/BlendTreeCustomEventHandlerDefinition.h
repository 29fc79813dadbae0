#pragma once
// CBlendTreeCustomEventHandlerDefinition: the shared definition of a custom
// event handler, an object that lives beside a blend tree's state machines
// in every controller and takes the same events while active. The blend-tree
// definition keeps its handlers by name and numbers them with bit 31 set;
// every controller makes its own instance through SpawnInstance. A
// dependency whose owner is a custom handler means what that handler's kind
// says, so the base records nothing.
//
// Signals are actions a handler runs with itself, as a state machine's
// transitions run theirs. A GlobalSignal is a shared instance that no user
// deletes; a MultiSignal owns its two parts unless they are shared.
//
// Threads: built while its blend-tree definition is read, then only read.

#include "engine/blendtree/BlendTreeControllerDefinition.h"
#include "engine/blendtree/BlendTreeMultiSignal.h"

class CBlendTreeController;
class CBlendTreeCustomEventHandler;

class CBlendTreeCustomEventHandlerDefinition : public CBlendTreeEventHandlerDefinition
{
public:
    class Signal
    {
    public:
        virtual void DoSignal(CBlendTreeCustomEventHandler* handler) = 0;
        virtual bool IsGlobalInstance() const { return false; }
        virtual ~Signal() = default;
    };
    class GlobalSignal : public Signal
    {
    public:
        bool IsGlobalInstance() const override { return true; }
    };
    // Runs the first, then the second.
    using MultiSignal = TBlendTreeMultiSignal<Signal, CBlendTreeCustomEventHandler>;

    CBlendTreeCustomEventHandlerDefinition(const String& name, bool activeAtStart)
        : CBlendTreeEventHandlerDefinition(name, activeAtStart)
    {
    }

    void AddDependency(int, int) override {}
    // The instance of one controller; its nodes are found in the context.
    virtual CBlendTreeCustomEventHandler* SpawnInstance(const CBlendTreeControllerDefinition::CSpawnContext& context,
                                                        CBlendTreeController* controller) const = 0;
};
