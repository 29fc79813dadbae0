#pragma once
// A controller's instance of a custom event handler. Handlers live beside
// the state machines of every controller, made when it is initialised by
// their definition's SpawnInstance; while active they receive the events
// the active machines receive. The base takes none.
//
// Threads: as its controller.

#include "engine/blendtree/BlendTreeEvent.h"

class CBlendTreeController;
class CBlendTreeCustomEventHandlerDefinition;
namespace BinarySerialization
{
class CDeserializationBuffer;
class CSerializationBuffer;
} // namespace BinarySerialization

// The plain base of handler instances: the definition they were made from.
class CBlendTreeEventHandler
{
public:
    explicit CBlendTreeEventHandler(const CBlendTreeCustomEventHandlerDefinition* definition)
        : m_definition(definition)
    {
    }

    const CBlendTreeCustomEventHandlerDefinition* GetDefinition() const { return m_definition; }

protected:
    const CBlendTreeCustomEventHandlerDefinition* m_definition; // not owned
};

class CBlendTreeCustomEventHandler : public CBlendTreeEventHandler
{
public:
    CBlendTreeCustomEventHandler(const CBlendTreeCustomEventHandlerDefinition* definition,
                                 CBlendTreeController* controller)
        : CBlendTreeEventHandler(definition)
        , m_controller(controller)
    {
    }
    virtual ~CBlendTreeCustomEventHandler() = default;

    // True when the handler took the event; the base takes none.
    virtual bool OnEvent(const CBlendTreeEvent& event, bool force);
    virtual void OnActivate();
    virtual void OnDeactivate();
    // The active flag as one byte.
    virtual void SerializeState(BinarySerialization::CSerializationBuffer& buffer) const;
    virtual void DeserializeState(const BinarySerialization::CDeserializationBuffer& buffer);

    bool IsActive() const { return m_active; }
    CBlendTreeController* GetController() const { return m_controller; }

protected:
    CBlendTreeController* m_controller; // not owned
    bool m_active = false;
};
