#pragma once
// CEntityProxy: the place of an animated physics system in the world. It
// gives the system's controller an entity id and a transform (the system's
// position and rotation, which the animated skeleton hangs from), answers
// attachment lookups through the controller's animated skeleton, and owns
// the sound layers of the skeleton's animation events. The controller's
// animation data makes, attaches and destroys it.
//
// Failure: a proxy of another kind, or one whose controller has no
// skeleton, has no attachments (-1) and, for another kind, no controller.
//
// Ownership: the controller is not owned; the sound layers are, made on the
// first request.
//
// Threads: main thread only.

#include "engine/sound/SoundEngineStandIn.h"
#include "engine/world/Entity.h"

#include <cstdint>

class CPhysicsSystemController;

class CEntityProxy : public CEntity
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_PROXY;
    // The kinds of proxy; only controllers are ever stood in for.
    static constexpr uint32_t KIND_PHYSICS_SYSTEM_CONTROLLER = 0;

    CEntityProxy(uint32_t kind, CPhysicsSystemController* controller);
    ~CEntityProxy() override;

    // The attachment's transform id in the controller's skeleton, -1 when
    // there is none.
    int GetAttachmentTransformId(const String& name) const override;
    CPhysicsSystemController* GetPhysicsController() const;
    // Inline: the world's animation events reach it below the controllers'
    // library.
    CSoundAnimationEventLayers* GetSoundAnimationEventsLayer()
    {
        if (!m_soundLayers)
            m_soundLayers = new CSoundAnimationEventLayers();
        return m_soundLayers;
    }
    uint32_t GetKind() const { return m_kind; }

private:
    uint32_t m_kind;
    CPhysicsSystemController* m_controller;              // not owned
    CSoundAnimationEventLayers* m_soundLayers = nullptr; // owned; made on first use
};
