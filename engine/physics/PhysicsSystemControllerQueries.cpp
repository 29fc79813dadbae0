// What scripts ask a physics system controller about its parts: names and
// indices, the box of the visible parts (cached for the frame), whether a
// corner of it can be seen, how far a point is from it and whether the
// camera looks at it.
#include "core/math/Geometry3D.h"
#include "engine/physics/EntitiesManagerLastHit.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsObjectDynamic.h"
#include "engine/physics/PhysicsSystemController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Render.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/World.h"
#include "squirrel/host/ScriptObject.h"

#include <algorithm>

namespace
{
// The part's dynamic object; null for a part without one.
const CPhysicsObjectDynamic* DynamicObjectOf(const CEntityStaticMesh* part)
{
    const CPhysicsObject* object = part->GetPhysicsObject();
    return object ? object->AsDynamic() : nullptr;
}

bool IsEmptyBox(const Box& box) { return box.min.x > box.max.x || box.min.y > box.max.y || box.min.z > box.max.z; }

void JoinBox(Box& box, const Box& other) { box = Box(Min(box.min, other.min), Max(box.max, other.max)); }

// The names of a script array (other values are skipped).
TDynArray<String> NamesOf(const CScriptObject& names)
{
    TDynArray<String> result;
    for (int i = 0; i < names.GetSize(); ++i)
        if (const CScriptObject name = names.GetSubElement(i); name.IsString())
            result.PushBack(name.GetStringEx());
    return result;
}

// Where the segment enters the box (an empty box meets nothing).
bool Enters(const Box& box, const Vec3& from, const Vec3& to, Vec3& entry, float& t)
{
    return !IsEmptyBox(box) && Math::IntersectAABBLine3D(box, from, to, entry, t);
}

// Whether a trace of the segment meets nothing but entities of the agent.
bool IsClearFor(const Vec3& from, const Vec3& to, int agentId)
{
    CPhysicsContactInfo hit;
    if (!GPhysicsWorld->Trace(Vec4(from.x, from.y, from.z, 0.0f), Vec4(to.x, to.y, to.z, 0.0f), All_LevelGeometry, hit,
                              false))
        return true;
    const CEntity* entity = hit.m_entity.m_owner;
    return entity && entity->GetAgent() == agentId;
}
} // namespace

// --- Names and indices ---

int CPhysicsSystemController::GetEntityIndexByName(const char* name) const
{
    const String wanted(name ? name : "");
    for (uint32_t i = 0; i < m_partControls.Count(); ++i)
    {
        const CPhysicsObjectDynamic* object = DynamicObjectOf(m_partControls[i]->GetEntity());
        if (object && object->GetHavokRigidBody() && object->GetName() == wanted)
            return int(i);
    }
    return -1;
}

String CPhysicsSystemController::GetEntityNameByIndex(unsigned index) const
{
    if (index >= m_partControls.Count())
        return String();
    const CPhysicsObjectDynamic* object = DynamicObjectOf(m_partControls[index]->GetEntity());
    return object && object->GetHavokRigidBody() ? object->GetName() : String();
}

String CPhysicsSystemController::GetEntityNameById(unsigned id) const
{
    for (uint32_t i = 0; i < m_partControls.Count(); ++i)
        if (unsigned(m_partControls[i]->GetEntity()->GetId()) == id)
            return GetEntityNameByIndex(i);
    return String();
}

CScriptObject CPhysicsSystemController::GetEntityNameByIndex4Squirrel(unsigned index) const
{
    return CScriptObject(GetEntityNameByIndex(index).c_str());
}

CScriptObject CPhysicsSystemController::GetEntityNameById4Squirrel(unsigned id) const
{
    return CScriptObject(GetEntityNameById(id).c_str());
}

// --- Boxes ---

const Box& CPhysicsSystemController::GetBoundingBox()
{
    if (m_boundingBoxValid)
        return m_boundingBox;
    m_boundingBox = Box::Empty();
    for (const CEntityController* control : m_partControls)
        if (control->GetEntity()->IsVisible())
            JoinBox(m_boundingBox, control->GetEntity()->GetBoundingBox());
    m_boundingBoxValid = true;
    return m_boundingBox;
}

Box CPhysicsSystemController::GetBoundingBox(const CScriptObject& names)
{
    if (!names.IsArray() || names.GetSize() == 0)
        return GetBoundingBox();
    const TDynArray<String> wanted = NamesOf(names);
    Box box = Box::Empty();
    for (uint32_t i = 0; i < m_partControls.Count(); ++i)
    {
        const CEntityStaticMesh* part = m_partControls[i]->GetEntity();
        if (part->IsVisible() && std::find(wanted.begin(), wanted.end(), GetEntityNameByIndex(i)) != wanted.end())
            JoinBox(box, part->GetBoundingBox());
    }
    return box;
}

Vec3 CPhysicsSystemController::GetCenterOfBoundingBox(const CScriptObject& names)
{
    return GetBoundingBox(names).Center();
}

Box CPhysicsSystemController::GrowBoundingBox(const Box& box, float margin)
{
    if (margin < 0.0f)
    {
        const Vec3 grow = (box.max - box.min) * (0.5f * -margin);
        return Box(box.min - grow, box.max + grow);
    }
    const Vec3 grow(margin, margin, margin);
    return Box(box.min - grow, box.max + grow);
}

// --- Seeing and pointing at the box ---

bool CPhysicsSystemController::IsBoundingBoxCornerVisible(float x, float y, float z, int agentId, int corner,
                                                          float margin)
{
    const Box box = GetBoundingBox();
    // Without visible parts there is nothing to see, and the empty box's
    // corners lie at the ends of the float range.
    if (IsEmptyBox(box) || !GPhysicsWorld)
        return false;
    Vec3 target = corner < 0 ? box.Center() : box.Corner(corner & 7);
    if (corner >= 8)
    {
        const Vec3 outside = GrowBoundingBox(box, margin).Corner(corner & 7);
        if (!IsClearFor(target, outside, agentId))
            return false;
        target = outside;
    }
    return IsClearFor(Vec3(x, y, z), target, agentId);
}

float CPhysicsSystemController::NearestBoundingBoxBorder(float x, float y, float z, float margin)
{
    const Box box = GrowBoundingBox(GetBoundingBox(), margin);
    const Vec3 point(x, y, z);
    Vec3 entry;
    float t = 0.0f;
    if (!Enters(box, point, box.Center(), entry, t))
        return -1.0f;
    GSetCEntitiesManagerLastHit(entry);
    return (entry - point).Length();
}

float CPhysicsSystemController::BoundingBoxSelected(const CScriptObject& names, float margin)
{
    const CEntityCamera* camera = GWorld ? GWorld->GetCamera() : nullptr;
    if (!camera)
        return -1.0f;
    const Box box = GrowBoundingBox(GetBoundingBox(names), margin);
    Vec3 nearPoint, farPoint;
    camera->GetRay(Vec2(float(GRender.m_renderWidth) * 0.5f, float(GRender.m_renderHeight) * 0.5f), nearPoint,
                   farPoint);
    Vec3 entry;
    float t = 0.0f;
    if (!Enters(box, nearPoint, farPoint, entry, t))
        return -1.0f;
    GSetCEntitiesManagerLastHit(entry);
    return t;
}
