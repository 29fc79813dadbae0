// The look-at's targets found in the world.
#include "engine/animation/AnimTransformProcedureLookAtWorld.h"

#include "engine/world/Entity.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"

// Turns a look-at target id into a point: the world supplies the entity, the entity supplies its
// own position or that of a named attachment, and the result is moved into the sampled entity's
// model space. With no sampled entity, or one without a transform, the point stays in world space.
CWorldAnimLookAtHost GWorldAnimLookAtHost;

IAnimLookAtHost::eTarget CWorldAnimLookAtHost::GetTargetInModelSpace(CEntity* sampled, unsigned targetId,
                                                                     const String& attachment, Vec3& point)
{
    CEntity* target = GWorld->GetEntity(int(targetId));
    if (!target)
        return TARGET_MISSING;
    Vec3 world;
    if (attachment.IsEmpty())
        world = target->GetWorldPosition();
    else
    {
        const int id = target->UpdateAttachment(attachment);
        // Both missing results return before point is written, so the caller's value survives
        // them.
        if (id < 0)
            return ATTACHMENT_MISSING;
        world = GTransformManager->GetWorldMatrix(id).GetTranslation();
    }
    point = world;
    if (sampled && sampled->m_transformId >= 0)
        point = GTransformManager->GetInverseWorldMatrix(sampled->m_transformId).TransformPoint(world);
    return TARGET_FOUND;
}
