#pragma once
// IWorldFoliage: what the world's map loading needs of the foliage, which
// stands above the world: loading the level's foliage file with the level
// name, and emptying it when the map unloads. The shell installs the foliage
// manager's own; without it the world sees a default that keeps the level
// name it was given and records the calls in GStandInCalls.
//
// Thread-safety: the thread that loads or unloads the map.

#include "core/base/InstalledService.h"
#include "core/base/String.h"

class IWorldFoliage
{
public:
    virtual bool Load(const String& levelName) = 0;
    virtual void Reset() = 0;

protected:
    ~IWorldFoliage() = default;
};

// The default: the level name of the last Load, empty after Reset.
class CWorldFoliageNone final : public IWorldFoliage
{
public:
    bool Load(const String& levelName) override;
    void Reset() override;

    String m_levelName;
};

extern CWorldFoliageNone GWorldFoliageNone;
// The installed foliage, else the default.
extern TInstalledService<IWorldFoliage> GWorldFoliage;
inline IWorldFoliage& WorldFoliage() { return GWorldFoliage.Get(); }
