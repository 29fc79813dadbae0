#pragma once
// What animated paths ask of the physics system controllers they move: the
// part entities and a part's index by its body name. The controllers live in
// a library above the world's; the first controller made installs its
// implementation (GAnimPathPhysicsSystems). Until then no controller exists
// for a path to hold, and the do-nothing one answers that a system has no
// parts.
//
// Threads: main thread only.

#include "core/base/InstalledService.h"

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

class CNoAnimPathPhysicsSystems final : public IAnimPathPhysicsSystems
{
public:
    uint32_t GetEntitiesCount(const CPhysicsSystemController&) const override { return 0; }
    CEntityStaticMesh* GetEntity(const CPhysicsSystemController&, int) const override { return nullptr; }
    int GetEntityIndexByName(const CPhysicsSystemController&, const char*) const override { return -1; }
};
extern constinit TInstalledService<IAnimPathPhysicsSystems> GAnimPathPhysicsSystems;
