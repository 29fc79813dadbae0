#pragma once
// What animated paths ask of the physics system controllers they move: the
// part entities and a part's index by its body name. The controllers live in
// a library above the world's; the first controller made installs its
// implementation (GAnimPathPhysicsSystems). Until then no controller exists
// for a path to hold.
//
// Threads: main thread only.

#include <cstdint>

class CEntityStaticMesh;
class CPhysicsSystemController;

class IAnimPathPhysicsSystems
{
public:
    virtual uint32_t GetEntitiesCount(const CPhysicsSystemController& controller) const = 0;
    // The part entity at the index; null out of range.
    virtual CEntityStaticMesh* GetEntity(const CPhysicsSystemController& controller, int index) const = 0;
    // The index of the first part whose body bears the name; -1 when none.
    virtual int GetEntityIndexByName(const CPhysicsSystemController& controller, const char* name) const = 0;

protected:
    ~IAnimPathPhysicsSystems() = default;
};

inline IAnimPathPhysicsSystems* GAnimPathPhysicsSystems = nullptr;
