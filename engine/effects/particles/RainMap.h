#pragma once
// CRainMap (GRainMap): where rain falls in a level. A grid over the rain box,
// two cells per metre, holds for every cell the height (a fraction of the
// box height, 0..65535) of the highest rain-blocking surface on the slanted
// rain ray through it. Generate bakes it from the level's collision and saves
// it next to the level (".rainmap"); the game only loads it. It answers
// whether a point is under rain, places rain streaks and splashes for the
// rain emitters, makes the two emitter groups follow the camera and pauses
// them while r_rain_enable is off.
//
// File: version 3, W, H, the rain box, pitch and yaw (44 bytes, little
// endian), then W x H unsigned 16-bit cells row-major. A file is taken only
// when it was baked with the current box, angles and grid size, and is
// whole; otherwise the map is left empty (W = H = 0).
//
// Threads: main thread only.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Box.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"

#include <cstdint>

class CEntity;

class CRainMap
{
public:
    static constexpr const char* RAIN_MAP_EXT = ".rainmap";
    static constexpr uint32_t VERSION = 3;
    static constexpr uint32_t HEADER_SIZE = 44;
    static constexpr uint32_t MAX_CELLS = 0x400000;
    static constexpr unsigned TRACE_MASK = 0x64012018; // the level geometry and layer bit 0x20000000

    CRainMap();

    void Clear();
    void UpdateRainDir();
    void UpdateLevelBBoxWS();
    void UpdateBBoxWS();
    void Generate();
    void Save();
    void Load();

    void PosWSToHeightMapPos(int& ix, int& iy, float x, float y) const;
    void HeightMapPosToPosWS(float& x, float& y, int ix, int iy) const;
    bool IsRaining(const Vec3& position) const;
    // False: the rain emitter spawns no particle.
    bool GetRainStreakParams(const Vec3& position, const Vec3& radii, bool splash, float offsetZ, Vec3& offset,
                             Vec3& direction, float& length) const;

    // An id naming no entity leaves the emitter null.
    void SetRainFXID(unsigned id);
    void SetRainSplashFXID(unsigned id);
    void PauseRainEmitters(bool pause);
    static void PauseRainEmitter(CEntity* entity, bool pause);

    void PreTransformTick();
    // While r_show_rain_map is on: a short line up the rain from each cell's
    // blocking surface (a window of at most 100 x 100 cells around the
    // camera) and the rain box, filled and faint.
    void GatherRenderList() const;

    // What a contact of the bake makes of the blocking height: a static mesh
    // of rain map state 2 always blocks, of state 0 only with a fixed body of
    // mass 0; anything else never.
    static bool Blocks(int ownerKind, int rainMapState, bool hasBody, float mass);

    uint32_t GetCellCountX() const { return m_cellCountX; }
    uint32_t GetCellCountY() const { return m_cellCountY; }
    uint16_t Cell(uint32_t i, uint32_t j) const { return m_cells[j * m_cellCountX + i]; }

    String m_filePath;
    TDynArray<uint16_t> m_cells;
    uint32_t m_cellCountX = 0;
    uint32_t m_cellCountY = 0;
    Box m_rainBox = Box::Empty();
    Box m_levelBox = Box::Empty();
    Box m_userBox = Box::Empty();
    CEntity* m_rainEmitter = nullptr;
    CEntity* m_splashEmitter = nullptr;
    float m_height = 20.0f;
    float m_splashHeight = 4.0f;
    bool m_rainMapUsed = false;
    bool m_enabled = false;
    bool m_emittersPaused = false;
    float m_pitch = 0.08726646f;
    float m_yaw = 0.08726646f;
    float m_roll = 0.0f;
    Vec3 m_direction = {0.0f, 0.0f, -1.0f};
    Quaternion m_rotation = {1.0f, 0.0f, 0.0f, 0.0f};

private:
    // W and H of the rain box.
    void GridSize(uint32_t& w, uint32_t& h) const;
    // Height along the rain ray of the surface stored in the cell.
    float CellDepth(uint32_t ix, uint32_t iy) const;
    bool InGrid(int ix, int iy) const
    {
        return ix >= 0 && iy >= 0 && uint32_t(ix) < m_cellCountX && uint32_t(iy) < m_cellCountY;
    }
    void Invalidate(const char* message);
};

extern CRainMap GRainMap;
