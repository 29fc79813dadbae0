// The mirror entity: its plane from its transform, and its place as the
// world's local or global mirror.
#include "engine/world/EntityMirror.h"

#include "engine/world/TransformManager.h"
#include "engine/world/World.h"

CEntityMirror::~CEntityMirror()
{
    // A mirror that ends without being detached must not stay the world's.
    GWorld->OnDetachMirror(this);
}

void CEntityMirror::Detach(CWorld* world)
{
    world->OnDetachMirror(this);
    CEntity::Detach(world);
}

void CEntityMirror::TransformUpdateCamera()
{
    if (m_transformId == -1)
        return;
    GTransformManager->UpdateResursive(m_transformId);
    const Matrix& world = GTransformManager->GetWorldMatrix(m_transformId);
    const Vec3 normal = world.Row(2).Xyz();
    m_plane = Vec4(normal.x, normal.y, normal.z, -Dot(normal, world.GetTranslation()));
}

void CEntityMirror::SetLocal(bool enable, bool force) { GWorld->SetLocalMirror(this, enable, force); }

void CEntityMirror::SetGlobal(bool enable, bool force) { GWorld->SetGlobalMirror(this, enable, force); }
