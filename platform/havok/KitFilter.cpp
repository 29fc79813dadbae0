// The group filter: a symmetric 32x32 table of layer bits and the system
// group rule on filter words.

#include "platform/havok/KitFilter.h"

#include "platform/havok/KitBody.h"
#include "platform/havok/KitRayInput.h"

namespace
{
// The filter word of a body in a chain: a collection child's word from its
// parent's container, a root collidable's own.
hkUint32 kitFilterWordOf(const hkpCdBody& body)
{
    // Only the immediate parent is looked at. If it is missing, has no shape or its shape has no
    // container, the root's word is used. Without a root the word is 0, which means layer 0 in no
    // system group.
    const hkpCdBody* parent = body.getParent();
    if (parent && parent->getShape())
        if (const hkpShapeContainer* container = parent->getShape()->getContainer())
            return container->getCollisionFilterInfo(body.getShapeKey());
    const hkpCollidable* root = body.getRootCollidable();
    return root ? root->getCollisionFilterInfo() : 0;
}
} // namespace

hkpGroupFilter::hkpGroupFilter()
{
    // All ones lets every layer meet every other and itself, so pairs are later taken out with the
    // disable calls.
    for (hkUint32& row : m_collisionLookupTable)
        row = 0xffffffffu;
}

hkBool hkpGroupFilter::isCollisionEnabled(hkUint32 infoA, hkUint32 infoB) const
{
    const hkUint32 groupA = infoA >> 16;
    // Group 0 means no system, so two words that both carry 0 go on to the layer table.
    if (groupA != 0 && groupA == (infoB >> 16))
    {
        const int subA = getSubSystemIdFromFilterInfo(infoA);
        const int subB = getSubSystemIdFromFilterInfo(infoB);
        // With id 2 and don't-collide 3 in infoA, and id 3 and don't-collide 0 in infoB, subB
        // equals dontA and the pair is refused. One such match on either side is enough.
        const int dontA = getSubSystemDontCollideWithFromFilterInfo(infoA);
        const int dontB = getSubSystemDontCollideWithFromFilterInfo(infoB);
        // Within one system the ids alone decide: its pieces meet whatever
        // their layers.
        return subA != dontB && subB != dontA;
    }
    // Layers 3 and 5 read bit 5 of row 3. Reading one direction suffices because the edits below
    // keep the table symmetric.
    return (m_collisionLookupTable[infoA & 31] >> (infoB & 31)) & 1u;
}

hkBool hkpGroupFilter::isCollisionEnabled(const hkpCollidable& a, const hkpCollidable& b) const
{
    return isCollisionEnabled(a.getCollisionFilterInfo(), b.getCollisionFilterInfo());
}

hkBool hkpGroupFilter::isCollisionEnabled(const hkpCdBody& a, const hkpCdBody&, const hkpShapeContainer& bContainer,
                                          hkpShapeKey bKey) const
{
    return isCollisionEnabled(kitFilterWordOf(a), bContainer.getCollisionFilterInfo(bKey));
}

hkBool hkpGroupFilter::isCollisionEnabled(const hkpShapeRayCastInput& input, const hkpShapeContainer& container,
                                          hkpShapeKey key) const
{
    return isCollisionEnabled(input.m_filterInfo, container.getCollisionFilterInfo(key));
}

hkBool hkpGroupFilter::isCollisionEnabled(const hkpWorldRayCastInput& input, const hkpCollidable& collidable) const
{
    return isCollisionEnabled(input.m_filterInfo, collidable.getCollisionFilterInfo());
}

void hkpGroupFilter::enableCollisionsBetween(int layerA, int layerB)
{
    // The mask keeps the shift within 32 bits, so layer 32 wraps to layer 0.
    enableCollisionsUsingBitfield(1u << (layerA & 31), 1u << (layerB & 31));
}

void hkpGroupFilter::disableCollisionsBetween(int layerA, int layerB)
{
    disableCollisionsUsingBitfield(1u << (layerA & 31), 1u << (layerB & 31));
}

void hkpGroupFilter::enableCollisionsUsingBitfield(hkUint32 layerBitsA, hkUint32 layerBitsB)
{
    // Both tests run for each row to keep the table symmetric. Masks 0x2 and 0x4 give row 1 bit 2
    // and row 2 bit 1.
    for (int i = 0; i < 32; ++i)
    {
        if (layerBitsA & (1u << i))
            m_collisionLookupTable[i] |= layerBitsB;
        if (layerBitsB & (1u << i))
            m_collisionLookupTable[i] |= layerBitsA;
    }
}

void hkpGroupFilter::disableCollisionsUsingBitfield(hkUint32 layerBitsA, hkUint32 layerBitsB)
{
    // A layer set in both masks stops meeting itself: 0x8 against 0x8 clears bit 3 of row 3.
    for (int i = 0; i < 32; ++i)
    {
        if (layerBitsA & (1u << i))
            m_collisionLookupTable[i] &= ~layerBitsB;
        if (layerBitsB & (1u << i))
            m_collisionLookupTable[i] &= ~layerBitsA;
    }
}
