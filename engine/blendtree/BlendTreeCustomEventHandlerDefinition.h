#pragma once
// CBlendTreeCustomEventHandlerDefinition: the shared definition of a custom
// event handler, an object that lives beside a blend tree's state machines
// in every controller and takes the same events while active. The blend-tree
// definition keeps its handlers by name and numbers them with bit 31 set.
// A dependency whose owner is a custom handler means what that handler's
// kind says, so the base records nothing.
//
// Threads: built while its blend-tree definition is read, then only read.

#include "engine/blendtree/BlendTreeFSM.h"

class CBlendTreeCustomEventHandlerDefinition : public CBlendTreeEventHandlerDefinition
{
public:
    CBlendTreeCustomEventHandlerDefinition(const String& name, bool activeAtStart)
        : CBlendTreeEventHandlerDefinition(name, activeAtStart)
    {
    }

    void AddDependency(int, int) override {}
};
