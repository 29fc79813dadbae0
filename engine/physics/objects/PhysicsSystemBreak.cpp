// Breaking a physics system's parts and switching the keys of their list
// shapes.
//
// A shootable part sheds its children one slot at a time: before the first
// piece goes it collides as its own simplified shape plus its children's
// detailed shapes; from then on as the simplified and detailed shapes of the
// children still attached. The leaving child's keys go off, the child
// becomes active and its body is placed where it sat inside the part. The
// part is destroyed with its last child. A destructible part goes at once:
// every child leaves, and every dependant breaks with it, depth first.
//
// Breaks come from hits and from saved break histories, so a part index or
// child slot outside the system, a part that is not active, or one already
// broken change nothing.
#include "engine/physics/objects/PhysicsSystem.h"

#include "platform/havok/KitShapes.h"

namespace
{
constexpr uint32_t kBreakStateMask = PSS_STATE_MASK | PSS_BROKEN;

bool BreakIsSlotOf(const SPhysicsSystemObject& object, int slot) { return slot >= 0 && slot < object.m_childCount; }

void BreakSetDestroyed(SPhysicsSystemObject& object)
{
    object.m_state = EPhysicsSystemState((object.m_state & ~kBreakStateMask) | PSS_DESTROYED | PSS_BROKEN);
}
} // namespace

bool CPhysicsSystem::Break(uint32_t index, int slot, TDynArray<uint32_t>& destroyed, TDynArray<uint32_t>& activated)
{
    if (index >= m_objects.Count())
        return false;
    SPhysicsSystemObject& object = m_objects[index];
    if ((object.m_state & kBreakStateMask) != PSS_ACTIVE)
        return false;

    if (object.m_type == SPhysicsSystemObject::TYPE_SHOOTABLE)
    {
        if (!BreakIsSlotOf(object, slot))
            return false;
        const uint32_t child = GetChildIndex(index, slot);
        if (m_objects[child].GetState() != PSS_NOT_ACTIVE)
            return false;
        DisableChild(index, slot);
        m_objects[child].SetState(PSS_ACTIVE);
        PlaceChild(index, child);
        activated.PushBack(child);
        if (object.m_brokenChildren != object.m_childCount)
            return false;
        BreakSetDestroyed(object);
        destroyed.PushBack(index);
        return true;
    }

    if (object.m_type == SPhysicsSystemObject::TYPE_DESTRUCTIBLE)
    {
        object.m_state = EPhysicsSystemState(object.m_state | PSS_BROKEN);
        for (int childSlot = 0; childSlot < object.m_childCount; ++childSlot)
        {
            const uint32_t child = GetChildIndex(index, childSlot);
            // A mesh that no body matched is no part: nothing leaves.
            if (!m_objects[child].m_body)
                continue;
            m_objects[child].SetState(PSS_ACTIVE);
            PlaceChild(index, child);
            activated.PushBack(child);
        }
        BreakSetDestroyed(object);
        destroyed.PushBack(index);
        // The broken flag is already set, so a dependant that names this part
        // back stops there.
        for (int i = 0; i < object.m_dependantCount; ++i)
            Break(m_dependantIndices[uint32_t(object.m_firstDependant + i)], -1, destroyed, activated);
        return true;
    }
    return false;
}

void CPhysicsSystem::DisableChild(uint32_t index, int slot)
{
    SPhysicsSystemObject& object = m_objects[index];
    const int c = object.GetListChildCount();
    if (IsKeyEnabled(index, 0))
    {
        EnableShapeFromListShape(index, 0, false);
        for (int key = 1; key <= c; ++key)
            EnableShapeFromListShape(index, key, true);
    }
    EnableShapeFromListShape(index, slot + 1, false);
    EnableShapeFromListShape(index, slot + c + 2, false);
    ++object.m_brokenChildren;
}

void CPhysicsSystem::EnableConvexShapeFromListShape(uint32_t index, int slot, bool enable)
{
    EnableShapeFromListShape(index, slot + 1, enable);
}

void CPhysicsSystem::EnableMoppShapeFromListShape(uint32_t index, int slot, bool enable)
{
    EnableShapeFromListShape(index, slot + m_objects[index].GetListChildCount() + 2, enable);
}

void CPhysicsSystem::EnableShapeFromListShape(uint32_t index, int key, bool enable)
{
    hkpListShape* list = m_objects[index].m_listShape;
    if (!list || key < 0)
        return;
    if (enable)
        list->enableChild(hkpShapeKey(key));
    else
        list->disableChild(hkpShapeKey(key));
}

bool CPhysicsSystem::IsEnabledConvexShapeFromListShape(uint32_t index, int slot) const
{
    return IsKeyEnabled(index, slot + 1);
}

bool CPhysicsSystem::IsEnabledMoppShapeFromListShape(uint32_t index, int slot) const
{
    return IsKeyEnabled(index, slot + m_objects[index].GetListChildCount() + 2);
}

bool CPhysicsSystem::IsKeyEnabled(uint32_t index, int key) const
{
    // Only the first keys of a list have an enable bit; later ones always
    // count as enabled.
    if (key >= int(hkpListShape::MAX_DISABLED_CHILDREN))
        return true;
    const hkpListShape* list = m_objects[index].m_listShape;
    return list && key >= 0 && list->isChildEnabled(hkpShapeKey(key));
}

int CPhysicsSystem::GetBreakIndexFromChildIndex(uint32_t index, int slot) const
{
    return BreakIsSlotOf(m_objects[index], slot) ? int(GetChildIndex(index, slot)) : -1;
}

int CPhysicsSystem::GetLocalIndexFromChildIndex(uint32_t index, int key) const
{
    const int c = m_objects[index].GetListChildCount();
    if (key == -1 || c == 0)
        return -1;
    return key - c - 2;
}

int CPhysicsSystem::GetGlobalIndexFromChildIndex(uint32_t index, int key) const
{
    const int c = m_objects[index].GetListChildCount();
    if (c == 0 || key < c + 2 || key > 2 * c + 1)
        return -1;
    return int(GetChildIndex(index, key - c - 2));
}

void CPhysicsSystem::CopyTransformAndVelocities(uint32_t index, int slot)
{
    if (BreakIsSlotOf(m_objects[index], slot))
        PlaceChild(index, GetChildIndex(index, slot));
}

void CPhysicsSystem::PlaceChild(uint32_t index, uint32_t child)
{
    const SPhysicsSystemObject& part = m_objects[index];
    SPhysicsSystemObject& piece = m_objects[child];
    if (!part.m_body || !piece.m_body)
        return;
    // The part's frame now, then the child's pose in the kit file inside it.
    hkTransformf frame;
    frame.setMul(part.m_body->getTransform(), part.m_invInitialTransform);
    hkTransformf placed;
    placed.setMulMulInverse(frame, piece.m_invInitialTransform);
    piece.m_body->setTransform(placed);
}
