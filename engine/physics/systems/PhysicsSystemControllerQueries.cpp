// What scripts ask a physics system controller about its parts: names and
// indices, the box of the visible parts (cached for the frame), whether a
// corner of it can be seen, how far a point is from it and whether the
// camera looks at it.
#include "core/math/Geometry3D.h"
#include "engine/physics/systems/BoundingBoxQueries.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/objects/PhysicsObjectDynamic.h"
#include "engine/physics/systems/PhysicsSystemController.h"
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

// Joins per axis, gap included: 0 to 1 joined with 3 to 4 gives 0 to 4.
void JoinBox(Box& box, const Box& other) { box = Box(Min(box.min, other.min), Max(box.max, other.max)); }

// The names of a script array (other values are skipped).
TDynArray<String> NamesOf(const CScriptObject& names)
{
    TDynArray<String> result;
    // Skipped values leave no hole: an array of "a", 3 and "b" gives two names.
    for (int i = 0; i < names.GetSize(); ++i)
        if (const CScriptObject name = names.GetSubElement(i); name.IsString())
            result.PushBack(name.GetStringEx());
    return result;
}
} // namespace

// --- Names and indices ---

int CPhysicsSystemController::GetEntityIndexByName(const char* name) const
{
    const String wanted(name ? name : "");
    for (uint32_t i = 0; i < m_partControls.Count(); ++i)
    {
        const CPhysicsObjectDynamic* object = DynamicObjectOf(m_partControls[i]->GetEntity());
        // The first match in part order wins when names repeat. A part without a body is never
        // found, not even by an empty or null name.
        if (object && object->GetHavokRigidBody() && object->GetName() == wanted)
            return int(i);
    }
    return -1;
}

String CPhysicsSystemController::GetEntityNameByIndex(unsigned index) const
{
    // The index is unsigned, so a script's -1 arrives as a huge number and is caught by this same
    // test.
    if (index >= m_partControls.Count())
        return String();
    const CPhysicsObjectDynamic* object = DynamicObjectOf(m_partControls[index]->GetEntity());
    return object && object->GetHavokRigidBody() ? object->GetName() : String();
}

String CPhysicsSystemController::GetEntityNameById(unsigned id) const
{
    // Goes from id to index to name, so an unknown id and a part without a body both give an empty
    // string.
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
    // The flag alone decides whether the stored box is used. A part that moves or is hidden while
    // it is set does not change the result.
    if (m_boundingBoxValid)
        return m_boundingBox;
    // Without visible parts the empty box is stored and marked valid like any other, so later
    // calls do not search again.
    m_boundingBox = Box::Empty();
    for (const CEntityController* control : m_partControls)
        if (control->GetEntity()->IsVisible())
            JoinBox(m_boundingBox, control->GetEntity()->GetBoundingBox());
    m_boundingBoxValid = true;
    return m_boundingBox;
}

Box CPhysicsSystemController::GetBoundingBox(const CScriptObject& names)
{
    // Anything but a filled array means the whole system, answered from the cached box.
    if (!names.IsArray() || names.GetSize() == 0)
        return GetBoundingBox();
    // An array without a single string passes the test above but leaves this list empty, so the
    // result is the empty box and not the whole one.
    const TDynArray<String> wanted = NamesOf(names);
    Box box = Box::Empty();
    for (uint32_t i = 0; i < m_partControls.Count(); ++i)
    {
        const CEntityStaticMesh* part = m_partControls[i]->GetEntity();
        // All visible parts with a wanted name are joined, even when several share it, unlike the
        // first match of GetEntityIndexByName. This box is built anew on each call and leaves the
        // cache alone.
        if (part->IsVisible() && std::find(wanted.begin(), wanted.end(), GetEntityNameByIndex(i)) != wanted.end())
            JoinBox(box, part->GetBoundingBox());
    }
    return box;
}

Vec3 CPhysicsSystemController::GetCenterOfBoundingBox(const CScriptObject& names)
{
    // This is the middle of the joined box, not the mean of the parts' centres: parts at 0 to 1
    // and 3 to 7 on an axis give 3.5, not 2.75.
    return GetBoundingBox(names).Center();
}

Box CPhysicsSystemController::GrowBoundingBox(const Box& box, float margin)
{
    return BoundingBoxQueries::Grow(box, margin);
}

// --- Seeing and pointing at the box ---

bool CPhysicsSystemController::IsBoundingBoxCornerVisible(float x, float y, float z, int agentId, int corner,
                                                          float margin)
{
    // Without visible parts there is nothing to see.
    return BoundingBoxQueries::IsCornerVisible(GetBoundingBox(), Vec3(x, y, z), agentId, corner, margin);
}

float CPhysicsSystemController::NearestBoundingBoxBorder(float x, float y, float z, float margin)
{
    // Uses the cached box, as the corner test does, so repeated questions share one pass over the
    // parts.
    return BoundingBoxQueries::NearestBorder(GetBoundingBox(), Vec3(x, y, z), margin);
}

float CPhysicsSystemController::BoundingBoxSelected(const CScriptObject& names, float margin)
{
    // With a filled list only the named parts count; with an empty one, or no array, the whole
    // system's box is tested.
    return BoundingBoxQueries::Selected(GetBoundingBox(names), margin);
}
