#pragma once
// The kit's constraint chains: one constraint over a run of entities that
// the world adds and removes as a whole. The ball-and-socket chain joins
// each chained entity to the next at a pivot given in both bodies' spaces;
// in the world it is one Bullet point-to-point joint per link, made when
// the chain joins a world and dropped when it leaves.
//
// Chained entities sit in slots, in the order added; link i joins slot i
// (its pivot A) to slot i + 1 (its pivot B). The chain's entity pair (A and
// B of the instance, the first two non-null slots) is what the constraint
// reports as its entities; replaceEntity changes only the pair, a slot is
// changed by setChainedEntity. A slot may be null: its links are left out.
// Removing any chained entity from the world removes the chain too.
//
// Ownership: the chain instance holds a reference on its data and on every
// chained entity; the world holds one on the chain while it is in.
// Failure: a chain joins a world only while all its entities are in it
// (warned and refused otherwise); pivots past the slots are ignored.
// Threads: changed between steps on the stepping thread.

#include "platform/havok/KitArray.h"
#include "platform/havok/KitConstraints.h"

class btDynamicsWorld;

// What every chain's data has: the solver's settings for its links.
class hkpConstraintChainData : public hkpConstraintData
{
public:
    // The share of a link's position error corrected per step.
    hkReal m_tau = 0.6f;
    // The damping of the correcting velocity (1 undamped).
    hkReal m_damping = 1.0f;
    // The largest impulse a link applies in one step; 0 for no bound.
    hkReal m_maxImpulse = 0.0f;

    // Chains make their Bullet joints per link (hkpConstraintChainInstance).
    btTypedConstraint* createBulletConstraint(btRigidBody&, btRigidBody&) const override { return nullptr; }
    // The number of links the data describes.
    virtual int getNumConstraintInfos() const = 0;
};

class hkpBallSocketChainData final : public hkpConstraintChainData
{
public:
    struct ConstraintInfo
    {
        hkVector4f m_pivotInA; // in the space of the link's first entity
        hkVector4f m_pivotInB; // in the space of the next entity
    };

    // Appends the next link.
    void addConstraintInfoInBodySpace(const hkVector4f& pivotInA, const hkVector4f& pivotInB);

    ConstraintType getType() const override { return CONSTRAINT_TYPE_BALL_SOCKET_CHAIN; }
    hkpConstraintData* clone() const override;
    int getNumConstraintInfos() const override { return m_infos.getSize(); }

    hkArray<ConstraintInfo> m_infos;
};

class hkpConstraintChainInstance final : public hkpConstraintInstance
{
public:
    // Takes a reference on the data; no entities yet.
    explicit hkpConstraintChainInstance(hkpConstraintChainData* data);
    ~hkpConstraintChainInstance() override;

    // Appends a slot holding the entity (may be null), with a reference.
    void addEntity(hkpEntity* entity);
    // The slot takes the entity: the reference on the old one released, one
    // taken on the new one. Outside a world only (warned otherwise).
    void setChainedEntity(int slot, hkpEntity* entity);
    const hkArray<hkpEntity*>& getChainedEntities() const { return m_chainedEntities; }
    hkpConstraintChainData* getChainData() const { return static_cast<hkpConstraintChainData*>(getData()); }

private:
    friend class hkpWorld;
    friend class hkpConstraintInstance;

    // Whether every non-null slot is in the world.
    bool entitiesIn(const hkpWorld* world) const;
    void addBulletLinks(btDynamicsWorld& world);
    void removeBulletLinks(btDynamicsWorld& world);
    void updateBulletLinksEnabled();

    hkArray<hkpEntity*> m_chainedEntities;
    hkArray<btTypedConstraint*> m_links;
};
