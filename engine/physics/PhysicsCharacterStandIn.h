#pragma once
// Stand-in for the physics character until it is built: the player's and
// NPCs' controller is its kit body's user data (kind 4) and carries what the
// surface velocity listener writes into it, under the real names. The
// character's pre-physics tick adds m_surfaceVelocity to its motion while
// m_surfaceVelocityFlag is set and m_surfaceContactCount is above 0. Its
// owner, a movement behaviour, answers the agent whose id and entity go with
// trigger events.
//
// Threads: the listener writes the fields in kit callbacks on the stepping
// thread; the character reads them on the main thread between steps.

#include "core/math/Vector.h"
#include "engine/physics/PhysicsUserData.h"

#include <cstdint>

class CMoveAgent;

class CPhysicsCharacter : public CPhysicsUserData
{
public:
    // Implemented by the movement behaviours.
    class COwner
    {
    public:
        virtual CMoveAgent* GetMoveAgent() const { return nullptr; }

    protected:
        ~COwner() = default;
    };

    explicit CPhysicsCharacter(COwner* owner = nullptr)
        : CPhysicsUserData(KIND_PHYSICS_CHARACTER)
        , m_owner(owner)
    {
    }

    COwner* GetOwner() const { return m_owner; }

    COwner* m_owner; // not owned

    // The velocity of the belt whose contact point was added last.
    Vec3 m_surfaceVelocity{0.0f, 0.0f, 0.0f};
    // Contact points with belt surfaces added and not yet removed.
    int32_t m_surfaceContactCount = 0;
    // The touched belt's enabled flag, as of the last step.
    uint8_t m_surfaceVelocityFlag = 0;
};
