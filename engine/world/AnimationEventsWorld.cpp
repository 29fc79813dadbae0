// The delivery of the scheduled animation events: sounds through the sound
// layers of the receiving agent or of the entity proxy, IK and look-at on
// the leaf's skeleton, script events to the receiver's script object.
// Compiled with the world, whose agents and entities it looks up.
#include "engine/animation/AnimationEvents.h"

#include "core/log/Log.h"
#include "engine/animation/AnimNodeAnimation.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/animation/BlendTreeControllerCalls.h"
#include "engine/world/Entity.h"
#include "engine/world/SoundAnimationEventLayers.h"
#include "engine/world/World.h"
#include "engine/world/WorldAgents.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptStrings.h"

namespace
{
using SScheduledEvent = CAnimationEventsHandler::SScheduledEvent;
using AnimationEvent = CAnimationEventsContainer::AnimationEvent;

// The sound layers, entity and position of an agent receiver, else of the
// entity when it is a proxy; false (logged) when there is no entity.
bool FindSoundTarget(const SScheduledEvent& scheduled, CSoundAnimationEventLayers*& layers, CEntity*& entity,
                     Vec3& position)
{
    if (CMoveAgent* agent = GWorld->GetAgent(scheduled.m_receiverId))
    {
        entity = WorldAgents().GetEntity(*agent);
        position = WorldAgents().GetPosition(*agent);
        layers = WorldAgents().GetSoundLayers(*agent);
    }
    else if (CEntity* found = scheduled.m_entityId ? GWorld->GetEntity(int(scheduled.m_entityId)) : nullptr)
    {
        // Only a proxy has sound layers of its own.
        if ((layers = found->GetSoundAnimationEventsLayer()))
        {
            entity = found;
            position = found->GetWorldPosition();
        }
    }
    if (entity)
        return true;
    GLogSystem.PrintF(nullptr, LOG_WARNING, "No entity for animation event\n");
    return false;
}

void DeliverSound(const SScheduledEvent& scheduled)
{
    CSoundAnimationEventLayers* layers = nullptr;
    CEntity* entity = nullptr;
    Vec3 position(0.0f, 0.0f, 0.0f);
    if (!FindSoundTarget(scheduled, layers, entity, position))
        return;
    SoundAnimationEvent* record = scheduled.m_event->m_sound;
    if (record->m_stop)
        layers->StopSoundsOnLayer(record->m_layer);
    else
        layers->PlaySoundFromAnimationEvent(record, entity, scheduled.m_receiverId, position);
}

bool Enabled(const AnimationEvent& event) { return event.m_data.GetSubElement(GSQStr_Data).GetBool("Enable"); }

void SwitchLookAt(const CAnimNodeAnimation* node, [[maybe_unused]] bool enable)
{
    CBlendTreeController* controller = node ? node->GetSkeleton()->GetBlendTreeController() : nullptr;
    if (!controller || !GBlendTreeControllerCalls.Get().AsCreatureBlendTreeController(*controller))
        return;
    // The creature controller sets bit 2 of its first look-at solver here
    // (SetLookAtSolverEnabled(0, enable, 2)); until it exists none answers.
}

void Deliver(const SScheduledEvent& scheduled)
{
    const AnimationEvent& event = *scheduled.m_event;
    switch (event.m_kind)
    {
        case CAnimationEventsContainer::KIND_SOUND: DeliverSound(scheduled); break;
        case CAnimationEventsContainer::KIND_IK:
            if (scheduled.m_node)
                scheduled.m_node->GetSkeleton()->IKEnable(Enabled(event));
            break;
        case CAnimationEventsContainer::KIND_LOOK_AT: SwitchLookAt(scheduled.m_node, Enabled(event)); break;
        default:
        {
            CScriptCallObject receiver(AgentScriptObject(scheduled.m_receiverId));
            if (!receiver.IsNull())
                receiver.CallMethod(GSQStr_HandleAnimationEvent).Argument(event.m_data);
            break;
        }
    }
}
} // namespace

void CAnimationEventsHandler::ProcessEvents()
{
    // The outer delivery delivers what is scheduled; a nested one would
    // deliver it twice and clear the list under the outer one.
    if (s_delivering)
        return;
    s_delivering = true;
    const uint32_t count = s_scheduledEvents.Count();
    for (uint32_t i = 0; i < count; ++i)
    {
        // A copy: a delivery may schedule more and move the list.
        const SScheduledEvent scheduled = s_scheduledEvents[i];
        if (scheduled.m_event)
            Deliver(scheduled);
    }
    s_delivering = false;
    s_scheduledEvents.Clear();
}
