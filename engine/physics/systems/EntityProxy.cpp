// The proxy entity of an animated physics system. Compiled with the physics
// system controller, whose skeleton it reads.
#include "engine/world/EntityProxy.h"

#include "engine/animation/AnimatedSkeleton.h"
#include "engine/physics/systems/PhysicsSystemController.h"
#include "engine/world/SoundAnimationEventLayers.h"

CEntityProxy::CEntityProxy(uint32_t kind, CPhysicsSystemController* controller)
    : CEntity(TYPE_PROXY)
    , m_kind(kind)
    , m_controller(controller)
{
}

// The sound layers belong to the proxy and are null if nobody asked for them, which delete
// accepts. The controller is only borrowed and stays alive.
CEntityProxy::~CEntityProxy() { delete m_soundLayers; }

int CEntityProxy::GetAttachmentTransformId(const String& name) const
{
    // The kind is tested before the controller is used. A controller without a skeleton also gives
    // -1.
    if (m_kind != KIND_PHYSICS_SYSTEM_CONTROLLER || !m_controller)
        return -1;
    const CAnimAnimatedSkeleton* skeleton = m_controller->GetSkeleton();
    return skeleton ? skeleton->GetAttachmentTransformId(name) : -1;
}

CPhysicsSystemController* CEntityProxy::GetPhysicsController() const
{
    return m_kind == KIND_PHYSICS_SYSTEM_CONTROLLER ? m_controller : nullptr;
}

CSoundAnimationEventLayers* CEntityProxy::GetSoundAnimationEventsLayer()
{
    // Made on first demand; later calls return the same object, which lives until the proxy's
    // destructor.
    if (!m_soundLayers)
        m_soundLayers = new CSoundAnimationEventLayers();
    return m_soundLayers;
}
