#pragma once
// IWorldFoliage: what the world needs of the foliage, which stands above
// it: loading the level's foliage file with the level name, emptying it when
// the map unloads, and the player's position after each physics tick, which
// the foliage renderer tests its instances against. The shell installs the foliage
// manager's own; without it the world sees a default that keeps the level
// name it was given.
//
// Thread-safety: the thread that loads or unloads the map; the player's
// position on the main thread.

#include "core/base/InstalledService.h"
#include "core/base/String.h"
#include "core/math/Vector.h"

class IWorldFoliage
{
public:
    virtual bool Load(const String& levelName) = 0;
    virtual void Reset() = 0;
    virtual void SetPlayerPosition(const Vec3& position) = 0;

protected:
    ~IWorldFoliage() = default;
};

// The default: the level name of the last Load, empty after Reset, and the
// last player position with the number of times it was given.
class CWorldFoliageNone final : public IWorldFoliage
{
public:
    bool Load(const String& levelName) override;
    void Reset() override;
    void SetPlayerPosition(const Vec3& position) override;

    String m_levelName;
    Vec3 m_playerPosition{0.0f, 0.0f, 0.0f};
    int m_playerPositionSets = 0;
};

extern CWorldFoliageNone GWorldFoliageNone;
// The installed foliage, else the default.
extern constinit TInstalledService<IWorldFoliage> GWorldFoliage;
inline IWorldFoliage& WorldFoliage() { return GWorldFoliage.Get(); }
