// The layer table, the word editors, the ray rule and the re-filtering of
// bodies and list children.
#include "engine/physics/PhysicsCollisionFilter.h"

#include "engine/physics/PhysicsVars.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitRayInput.h"
#include "platform/havok/KitShapes.h"
#include "platform/havok/KitWorld.h"

#include <algorithm>
#include <bit>

namespace
{
constexpr uint32_t LayerBits = 0x1F;
constexpr uint32_t SubSystemBits = 0x3E0;
constexpr uint32_t DontCollideBits = 0x7C00;
constexpr uint32_t IdBits = SubSystemBits | DontCollideBits; // bits 5-14
constexpr uint32_t GroupBits = 0xFFFF0000;

// The list under the shape, through trees; null when there is none.
hkpListShape* ListUnder(const hkpShape* shape)
{
    while (shape && shape->getType() == hkcdShapeType::MOPP)
        shape = static_cast<const hkpMoppBvTreeShape*>(shape)->getShapeCollection();
    if (!shape || shape->getType() != hkcdShapeType::LIST)
        return nullptr;
    // The kit keeps child words in the shape the bodies share.
    return const_cast<hkpListShape*>(static_cast<const hkpListShape*>(shape));
}

// Each child takes the layer and group of word and keeps its own ids.
void SetListChildren(hkpListShape* list, uint32_t word)
{
    // Only the layer and group come from word: a child holding 0x00010C22 given 0x00050004 ends as
    // 0x00050C24, its ids 1 and 3 intact. Bit 15 is in none of the masks, so it comes out clear.
    for (hkpShapeKey key = list->getFirstKey(); key != HK_INVALID_SHAPE_KEY; key = list->getNextKey(key))
        list->setCollisionFilterInfo(key,
                                     (word & (LayerBits | GroupBits)) | (list->getCollisionFilterInfo(key) & IdBits));
}

uint32_t SubSystemOf(uint32_t word) { return (word & SubSystemBits) >> 5; }
uint32_t DontCollideOf(uint32_t word) { return (word & DontCollideBits) >> 10; }
// The word with both ids replaced, each kept within its five bits.
uint32_t WithIds(uint32_t word, uint32_t subSystem, uint32_t dontCollide)
{
    return (word & (LayerBits | GroupBits)) | ((subSystem & 31) << 5) | ((dontCollide & 31) << 10);
}
} // namespace

CPhysicsCollisionFilter::CPhysicsCollisionFilter()
{
    Init();
    VPhysicsPlayerVRagdoll.Observe(&CPhysicsCollisionFilter::OnVCollisionChanged);
}

CPhysicsCollisionFilter::~CPhysicsCollisionFilter()
{
    VPhysicsPlayerVRagdoll.StopObserve(&CPhysicsCollisionFilter::OnVCollisionChanged);
}

void CPhysicsCollisionFilter::Init()
{
    // Init runs again when the variable changes, so the old pairs must go first; otherwise
    // switching it off would leave the dead-body pair enabled.
    DisableCollisionsBetweenAllLayers();
    // Enabling a pair works both ways, so only bits with b >= a are read: layers 3 and 5 collide
    // through bit 5 of PairTable[3], and bit 3 of PairTable[5] is ignored.
    for (int a = 1; a < PhysicsLayers::Count; ++a)
        for (int b = a; b < PhysicsLayers::Count; ++b)
            if ((PhysicsLayers::PairTable[a] >> b) & 1u)
                enableCollisionsBetween(a, b);
    if (VPhysicsPlayerVRagdoll.GetInt() != 0)
        enableCollisionsBetween(PhysicsLayers::DeadBodyPairA, PhysicsLayers::DeadBodyPairB);
}

void CPhysicsCollisionFilter::DisableCollisionsBetweenAllLayers()
{
    // Bit 0 is missing from both masks, so layer 0 keeps the pairs it has with itself and the
    // others.
    disableCollisionsUsingBitfield(0xFFFFFFFE, 0xFFFFFFFE);
}

void CPhysicsCollisionFilter::EnableCollisionsBetween(EPhysicsLayer a, EPhysicsLayer b)
{
    enableCollisionsBetween(int(PhysicsLayerToHavokLayer(a)), int(PhysicsLayerToHavokLayer(b)));
}

void CPhysicsCollisionFilter::DisableCollisionsBetween(EPhysicsLayer a, EPhysicsLayer b)
{
    disableCollisionsBetween(int(PhysicsLayerToHavokLayer(a)), int(PhysicsLayerToHavokLayer(b)));
}

unsigned CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPhysicsLayer layer)
{
    return unsigned(std::countr_zero(uint32_t(layer)));
}

EPhysicsLayer CPhysicsCollisionFilter::GetLayerFromFilterInfo(uint32_t word)
{
    return EPhysicsLayer(uint32_t(1) << (word & LayerBits));
}

uint32_t CPhysicsCollisionFilter::UpdatePhysicsLayer(uint32_t word, EPhysicsLayer layer)
{
    return UpdateHavokLayer(word, PhysicsLayerToHavokLayer(layer));
}

uint32_t CPhysicsCollisionFilter::UpdateHavokLayer(uint32_t word, uint32_t index)
{
    // The index is or-ed in unmasked and must be below 32; the 32 that an empty layer yields would
    // land in the sub-system bits.
    return (word & ~(LayerBits | 0x8000u)) | index;
}

uint32_t CPhysicsCollisionFilter::UpdateSubSystem(uint32_t word, uint32_t id)
{
    return (word & ~(SubSystemBits | 0x8000u)) | (id << 5);
}

uint32_t CPhysicsCollisionFilter::UpdateDontCollideWith(uint32_t word, uint32_t id)
{
    return (word & ~(DontCollideBits | 0x8000u)) | (id << 10);
}

uint32_t CPhysicsCollisionFilter::UpdateSystemGroup(uint32_t word, uint32_t group)
{
    return (word & 0x7FFFu) | (group << 16);
}

void CPhysicsCollisionFilter::GetFilterParamsFromFilterInfo(uint32_t word, SUpdateParams& params)
{
    params.m_layer = word & LayerBits;
    params.m_systemGroup = word >> 16;
    params.m_subSystemId = SubSystemOf(word);
    params.m_dontCollideWith = DontCollideOf(word);
}

void CPhysicsCollisionFilter::GetFilterInfoFromFilterParams(const SUpdateParams& params, unsigned& word)
{
    // Layer 3, group 2, sub-system 1 and don't-collide-with 4 pack to 0x20000 | 0x3 | 0x20 |
    // 0x1000 = 0x21023.
    word =
        (params.m_systemGroup << 16) | params.m_layer | (params.m_subSystemId << 5) | (params.m_dontCollideWith << 10);
}

bool CPhysicsCollisionFilter::IsSubLayer(uint32_t a, uint32_t b) const
{
    // No bit of a's row may be absent from b's row. A layer is thus a sub-layer of itself, and one
    // that meets nothing is a sub-layer of every layer.
    return (getCollisionLayerBits(int(a)) & ~getCollisionLayerBits(int(b))) == 0;
}

bool CPhysicsCollisionFilter::IsSubFilter(uint32_t wordA, uint32_t wordB) const
{
    // An XOR of at most 31 means nothing above the layer bits differs; a change of group or id
    // fails here, since those decide pairs too.
    return (wordA ^ wordB) <= LayerBits && IsSubLayer(wordA & LayerBits, wordB & LayerBits);
}

bool CPhysicsCollisionFilter::SetFilter(hkpRigidBody* body, uint32_t word, bool disableOnly)
{
    const uint32_t old = body->getCollisionFilterInfo();
    // An equal word returns before the list is touched, so children given other words separately
    // keep them.
    if (word == old)
        return false;
    // The children must have their new words before the re-filter below, which processes shape
    // collections.
    if (hkpListShape* list = ListUnder(body->getCollidable()->getRootCollidable()->getShape()))
        SetListChildren(list, word);
    body->setCollisionFilterInfo(word);
    hkpWorld* world = body->getWorld();
    if (!world)
        return true;
    // The new word comes first because its layer must be the sub-layer. Going from a layer that
    // meets 1, 2 and 3 to one that meets 1 and 3 can only lose pairs, so dropping is enough; the
    // other way round pairs can appear, which needs the full check.
    const bool dropOnly = disableOnly || IsSubFilter(word, old);
    world->updateCollisionFilterOnEntity(body,
                                         dropOnly ? HK_UPDATE_FILTER_ON_ENTITY_DISABLE_ENTITY_ENTITY_COLLISIONS_ONLY
                                                  : HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK,
                                         HK_UPDATE_COLLECTION_FILTER_PROCESS_SHAPE_COLLECTIONS);
    return true;
}

bool CPhysicsCollisionFilter::SetFilter(hkpRigidBody* body, const SUpdateParams& params, bool disableOnly)
{
    unsigned word = 0;
    GetFilterInfoFromFilterParams(params, word);
    return SetFilter(body, word, disableOnly);
}

void CPhysicsCollisionFilter::UpdateShapeCollisionInfo(const hkpShape* shape, uint32_t word)
{
    // Only the stored words change here: unlike SetFilter, this re-filters no pairs in a world.
    // The list is shared, so the change reaches every body using the shape.
    if (hkpListShape* list = ListUnder(shape))
        SetListChildren(list, word);
}

void CPhysicsCollisionFilter::UpdateShapeCollisionInfo(const hkpShape* shape, const SUpdateParams& params)
{
    if (hkpListShape* list = ListUnder(shape))
        UpdateShapeCollisionInfoHelperList(list, params);
}

void CPhysicsCollisionFilter::UpdateShapeCollisionInfoHelperList(hkpListShape* list, const SUpdateParams& params)
{
    SetListChildren(list, (params.m_systemGroup << 16) | params.m_layer);
}

void CPhysicsCollisionFilter::MergeSystems(const hkArray<hkpRigidBody*>& a, const hkArray<hkpRigidBody*>& b)
{
    if (a.isEmpty())
        return;
    const uint32_t group = a[0]->getCollisionFilterInfo() & GroupBits;
    uint32_t largest = 0;
    for (int i = 0; i < a.getSize(); ++i)
        largest = std::max(largest, SubSystemOf(a[i]->getCollisionFilterInfo()));
    // Starting one past a's largest sub-system keeps b's sub-systems apart from a's: with 3 as the
    // largest, shift is 4 and ids 2 and 1 in b become 6 and 5. Both ids move together, so
    // exclusions within b still match. Sums must stay below 32, as WithIds wraps them.
    const uint32_t shift = largest + 1;
    for (int i = 0; i < b.getSize(); ++i)
    {
        const uint32_t word = b[i]->getCollisionFilterInfo();
        const uint32_t merged =
            WithIds((word & LayerBits) | group, SubSystemOf(word) + shift, DontCollideOf(word) + shift);
        SetFilter(b[i], merged, false);
    }
}

void CPhysicsCollisionFilter::OptimizeSubSystems(const hkArray<hkpRigidBody*>& bodies)
{
    if (bodies.isEmpty())
        return;
    uint32_t smallest = 31;
    for (int i = 0; i < bodies.getSize(); ++i)
        smallest = std::min(smallest, DontCollideOf(bodies[i]->getCollisionFilterInfo()));
    for (int i = 0; i < bodies.getSize(); ++i)
    {
        const uint32_t word = bodies[i]->getCollisionFilterInfo();
        // Moving both ids equally keeps the relations among these bodies: with 4 as the smallest,
        // ids 5 and 4 become 1 and 0. If smallest is 0 and bit 15 is clear, the word is unchanged
        // and SetFilter returns early.
        SetFilter(bodies[i], WithIds(word, SubSystemOf(word) - smallest, DontCollideOf(word) - smallest), false);
    }
}

const char* CPhysicsCollisionFilter::Debug_GetLayerName(int index)
{
    return index >= 0 && index < PhysicsLayers::Count ? PhysicsLayers::DebugNames[index] : "inv";
}

void CPhysicsCollisionFilter::OnVCollisionChanged(String, CVar*)
{
    // The variable can change while there is no world or filter; a filter built later reads it in
    // its own Init.
    if (GPhysicsWorld && GPhysicsWorld->m_collisionFilter)
        GPhysicsWorld->m_collisionFilter->Init();
}

hkBool CPhysicsCollisionFilter::isCollisionEnabled(const hkpShapeRayCastInput& input,
                                                   const hkpShapeContainer& container, hkpShapeKey key) const
{
    // Group and ids count only in making the word non-zero: layer 0 with group 2 needs bit 0 in
    // the ray's mask, while a word of 0 is hit with any mask.
    return RayMayHit(input.m_filterInfo, container.getCollisionFilterInfo(key));
}

hkBool CPhysicsCollisionFilter::isCollisionEnabled(const hkpWorldRayCastInput& input,
                                                   const hkpCollidable& collidable) const
{
    return RayMayHit(input.m_filterInfo, collidable.getCollisionFilterInfo());
}
