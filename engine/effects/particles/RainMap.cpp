/*
 * Bakes, stores and queries a grid that tells how far slanted rain falls before a surface stops
 * it. Generate and Load both rebuild m_rainBox from the level meshes and m_userBox and size the
 * grid from it, so a saved grid fits only while those inputs stay the same. Queries slide a point
 * along m_direction to the box floor, take the cell there and compare distances along the ray, not
 * vertical heights. Zero cell counts mean there is no map. m_userBox, the angles and m_rainMapUsed
 * must be set before Load or Generate, and m_direction follows the angles only through
 * UpdateRainDir.
 */
#include "engine/effects/particles/RainMap.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "engine/console/CVar.h"
#include "engine/effects/particles/ParticleEmitter.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/physics/objects/PhysicsObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/TransformManager.h"
#include "engine/visibility/LineRender.h"
#include "engine/world/World.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

extern CVar VRainEnable;  // "r_rain_enable"
extern CVar VRainLock;    // "r_rain_lock"
extern CVar VShowRainMap; // "r_show_rain_map"

// With GSystem, after the script strings and before GCommands (the ladder is
// in game/Globals.cpp).
__attribute__((init_priority(135))) CRainMap GRainMap;

namespace
{
// Written and read as raw memory, so the order and size of the fields are the file format: 12
// bytes of integers, 24 of box and 8 of angles make the 44.
struct SHeader
{
    // Starts at a value other than VERSION, so a header that a failed read leaves untouched does
    // not pass the version test in Load.
    uint32_t m_version = 1;
    uint32_t m_w = 0;
    uint32_t m_h = 0;
    Box m_box = Box::Empty();
    float m_pitch = 0.0f;
    float m_yaw = 0.0f;
};
static_assert(sizeof(SHeader) == CRainMap::HEADER_SIZE, "the file's header");

String MapPath() { return GWorld->GetMapName(); }

// The debug drawing: its colour, the window of cells around the camera, the
// length of each cell's mark and the rain box's alpha factor.
constexpr uint32_t DebugColour = 0xFFFF00FFu;
constexpr int DebugWindowHalf = 50;
// Twice DebugWindowHalf, which keeps the camera's cell in the middle of the window; change the two
// together.
constexpr int DebugWindowSize = 100;
constexpr float DebugMarkLength = 0.2f;
constexpr float DebugBoxAlpha = 0.3f;
} // namespace

CRainMap::CRainMap() { Clear(); }

// Also run by the constructor during static initialisation, so it must not touch GWorld or other
// globals. m_roll and m_filePath keep their values.
void CRainMap::Clear()
{
    m_cellCountX = m_cellCountY = 0;
    // Only the pointers are dropped; the entities are not owned here.
    m_rainEmitter = m_splashEmitter = nullptr;
    m_rainMapUsed = m_enabled = m_emittersPaused = false;
    m_height = 20.0f;
    m_splashHeight = 4.0f;
    m_cells.Resize(0);
    m_rainBox = m_levelBox = m_userBox = Box::Empty();
    // 5 degrees in radians.
    m_pitch = m_yaw = 0.08726646f;
    UpdateRainDir();
}

// Builds the rotation from half angles and takes the rain direction as its negated, rotated z
// axis. With all angles 0 the rain falls along (0, 0, -1); with the default 5 degrees of pitch and
// yaw, z is about -0.992 and the rain drifts about 0.088 m in x per metre of fall. Other methods
// divide by -m_direction.z, so the angles must keep the rain falling.
void CRainMap::UpdateRainDir()
{
    const double h0 = double(m_pitch) / 2.0, h1 = double(m_yaw) / 2.0, h2 = double(m_roll) / 2.0;
    const double c0 = std::cos(h0), s0 = std::sin(h0), c1 = std::cos(h1), s1 = std::sin(h1);
    const double c2 = std::cos(h2), s2 = std::sin(h2);
    const float w = float(c0 * c1 * c2 + s0 * s1 * s2);
    const float x = float(s0 * c1 * c2 - c0 * s1 * s2);
    const float y = float(c0 * s1 * c2 + s0 * c1 * s2);
    const float z = float(c0 * c1 * s2 - s0 * s1 * c2);
    m_rotation = Quaternion(w, x, y, z);
    m_direction = -Vec3(2.0f * x * z - 2.0f * w * y, 2.0f * y * z + 2.0f * w * x, 1.0f - 2.0f * x * x - 2.0f * y * y);
}

void CRainMap::UpdateLevelBBoxWS()
{
    m_levelBox = Box::Empty();
    for (const CEntityStaticMesh* mesh : GWorld->GetLevelMeshes())
    {
        // Meshes without a physics object add nothing, as the bake could not hit them either.
        const CPhysicsObject* object = mesh ? mesh->GetPhysicsObject() : nullptr;
        if (!object)
            continue;
        const Box b = object->GetBoundingBox();
        m_levelBox.min = Vec3(std::min(m_levelBox.min.x, b.min.x), std::min(m_levelBox.min.y, b.min.y),
                              std::min(m_levelBox.min.z, b.min.z));
        m_levelBox.max = Vec3(std::max(m_levelBox.max.x, b.max.x), std::max(m_levelBox.max.y, b.max.y),
                              std::max(m_levelBox.max.z, b.max.z));
    }
}

void CRainMap::GridSize(uint32_t& w, uint32_t& h) const
{
    // Cells sit on both edges of the box, hence the extra one: 10.3 m gives ceil(20.6) + 1 = 22
    // cells. Generate and Load must share this formula, or every saved map would be rejected.
    w = uint32_t(std::ceil(2.0f * (m_rainBox.max.x - m_rainBox.min.x))) + 1;
    h = uint32_t(std::ceil(2.0f * (m_rainBox.max.y - m_rainBox.min.y))) + 1;
}

void CRainMap::UpdateBBoxWS()
{
    const Box& l = m_levelBox;
    // True once a mesh box has been merged. The rain box is then the overlap of level and user
    // box; with no level box the user box counts alone.
    if (l.min.x < FLT_MAX && l.min.y < FLT_MAX && l.min.z < FLT_MAX)
        m_rainBox = Box(Vec3(std::max(l.min.x, m_userBox.min.x), std::max(l.min.y, m_userBox.min.y),
                             std::max(l.min.z, m_userBox.min.z)),
                        Vec3(std::min(l.max.x, m_userBox.max.x), std::min(l.max.y, m_userBox.max.y),
                             std::min(l.max.z, m_userBox.max.z)));
    else
        m_rainBox = m_userBox;

    const Vec3 extent = m_rainBox.max - m_rainBox.min;
    // Also an empty or inverted box (and NaN) counts as too small.
    if (!(extent.x >= 2.0f && extent.y >= 2.0f && extent.z >= 2.0f))
    {
        m_rainBox = Box(Vec3(-1.0f, -1.0f, -1.0f), Vec3(1.0f, 1.0f, 1.0f));
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Rainmap bouding box is too small, clipping rainmap to 2x2 meters\n");
    }
    uint32_t w = 0, h = 0;
    GridSize(w, h);
    // The product is taken in 64 bits so that it cannot wrap below the limit. The clipped box
    // gives 2 * 1022 + 1 = 2045 cells a side, 4182025 in all, just under the 4194304 of MAX_CELLS.
    if (uint64_t(w) * h >= uint64_t(MAX_CELLS) + 1)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING,
                          "Rainmap bouding box is too large, clipping rainmap to 1022x1022 meters\n");
        m_rainBox.min.x = m_rainBox.min.y = -511.0f;
        m_rainBox.max.x = m_rainBox.max.y = 511.0f;
        m_rainBox.min.z = std::max(m_rainBox.min.z, -511.0f);
        m_rainBox.max.z = std::min(m_rainBox.max.z, 511.0f);
    }
}

bool CRainMap::Blocks(int ownerKind, int rainMapState, bool hasBody, float mass)
{
    if (ownerKind != CPhysicsEntityInfo::OWNER_STATIC_MESH)
        return false;
    if (rainMapState == 2)
        return true;
    return rainMapState == 0 && hasBody && mass == 0.0f;
}

// Casts one ray per cell from the top of the box to its floor along the rain and keeps the highest
// blocking contact. The rays use m_direction while Save writes m_pitch and m_yaw, so after a
// change of angle UpdateRainDir has to run first.
void CRainMap::Generate()
{
    GLogSystem.PrintF(nullptr, LOG_INFO, "Generating rain map:\n");
    if (!m_rainMapUsed)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Rain map not used on this level!\n");
        return;
    }
    UpdateLevelBBoxWS();
    UpdateBBoxWS();
    GridSize(m_cellCountX, m_cellCountY);
    m_cells.Resize(m_cellCountX * m_cellCountY);

    TDynArray<CPhysicsContactInfo> contacts;
    contacts.Reserve(100);
    const Vec3 extent = m_rainBox.max - m_rainBox.min;
    const float down = -m_direction.z;
    // Length of the slanted ray through the full box height, longer than extent.z unless the rain
    // is vertical.
    const float rayLength = extent.z / down;
    // About 20 progress dots; the lower bound of 1 avoids a modulo by zero on grids of fewer than
    // 20 rows.
    const uint32_t step = std::max(1u, m_cellCountY / 20);
    for (uint32_t j = 0; j < m_cellCountY; ++j)
    {
        for (uint32_t i = 0; i < m_cellCountX; ++i)
        {
            // Divides by the count less one so that the last cell lies on the far edge, as
            // HeightMapPosToPosWS assumes. UpdateBBoxWS keeps each side at 2 m or more, so there
            // are at least 5 cells and no division by zero.
            const Vec3 ground(m_rainBox.min.x + extent.x * float(i) / float(m_cellCountX - 1),
                              m_rainBox.min.y + extent.y * float(j) / float(m_cellCountY - 1), m_rainBox.min.z);
            const Vec3 start = ground - m_direction * rayLength;
            float top = m_rainBox.min.z;
            if (GPhysicsWorld->m_world)
                GPhysicsWorld->Trace(Vec4(start.x, start.y, start.z, 0.0f), Vec4(ground.x, ground.y, ground.z, 0.0f),
                                     TRACE_MASK, contacts, false);
            for (const CPhysicsContactInfo& contact : contacts)
            {
                const CEntity* owner = contact.m_entity.m_owner;
                if (contact.m_entity.m_ownerKind != CPhysicsEntityInfo::OWNER_STATIC_MESH || !owner)
                    continue;
                const CEntityStaticMesh* mesh = static_cast<const CEntityStaticMesh*>(owner);
                const CPhysicsObject* object = mesh->GetPhysicsObject();
                const bool body = object && object->GetHavokRigidBody();
                // The mass of 1 stands for a mesh without a body, so it can never look like a
                // fixed one.
                const float mass = body ? object->GetHavokRigidBody()->getMotion()->getMass() : 1.0f;
                if (Blocks(contact.m_entity.m_ownerKind, mesh->m_rainMapState, body, mass))
                    top = std::max(top, contact.m_position.z);
            }
            // Empties the list so that no contact found here can raise the next cell.
            contacts.Resize(0);
            // Both lengths run along the ray, so the slant cancels out and f is the fraction of
            // the box height. A roof 25 m up in a 100 m box gives 0.25, stored as 16383 after the
            // cut to an integer.
            const float f = (top - m_rainBox.min.z) / down / rayLength;
            m_cells[j * m_cellCountX + i] = f <= 0.0f ? 0 : uint16_t(std::min(f, 1.0f) * 65535.0f);
        }
        if (j % step == 0)
            GLogSystem.PrintF(nullptr, LOG_INFO, ".");
    }
    GLogSystem.PrintF(nullptr, LOG_INFO, "finished\n");
    Save();
}

void CRainMap::Save()
{
    if (m_cellCountX == 0)
        return;
    m_filePath = MapPath() + RAIN_MAP_EXT;
    auto file = GFileSystem.OpenFileForWrite(m_filePath);
    if (!file->GetFile()->IsValid())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Can't open rain map file: %s for saving\n", m_filePath.c_str());
        return;
    }
    GLogSystem.PrintF(nullptr, LOG_INFO, "Saving rain map\n");
    SHeader header;
    header.m_version = VERSION;
    header.m_w = m_cellCountX;
    header.m_h = m_cellCountY;
    header.m_box = m_rainBox;
    header.m_pitch = m_pitch;
    header.m_yaw = m_yaw;
    file->GetFile()->Write(&header, HEADER_SIZE);
    file->GetFile()->Write(m_cells.begin(), 2 * m_cellCountX * m_cellCountY);
}

// Zeroes only the counts; m_cells may keep storage or half-read data, which the queries ignore
// because they test the counts first.
void CRainMap::Invalidate(const char* message)
{
    m_cellCountX = m_cellCountY = 0;
    GLogSystem.PrintF(nullptr, LOG_ERROR, "%s", message);
}

void CRainMap::Load()
{
    if (!m_rainMapUsed)
        return;
    m_filePath = MapPath() + RAIN_MAP_EXT;
    auto file = GFileSystem.OpenFileForRead(m_filePath, false);
    if (!file->GetFile()->IsValid())
    {
        Invalidate("Rain map not found, please generate!\n");
        return;
    }
    // The level box has to come first, since UpdateBBoxWS intersects it with the user box. The
    // result stays in m_rainBox; the box in the file serves only for comparison.
    UpdateLevelBBoxWS();
    UpdateBBoxWS();
    SHeader header;
    file->GetFile()->Read(&header, HEADER_SIZE);

    uint32_t w = 0, h = 0;
    GridSize(w, h);
    // Walks the box as six consecutive floats, min then max, and so relies on that layout of Box.
    const float* stored = &header.m_box.min.x;
    const float* current = &m_rainBox.min.x;
    bool accepted = header.m_version == VERSION && header.m_w == w && header.m_h == h &&
                    uint64_t(header.m_w) * header.m_h <= MAX_CELLS && std::fabs(header.m_pitch - m_pitch) <= 0.001f &&
                    std::fabs(header.m_yaw - m_yaw) <= 0.001f;
    for (int k = 0; k < 6 && accepted; ++k)
        accepted = std::fabs(stored[k] - current[k]) <= 0.00001f;
    // Cells are sized only after the header has matched the current grid, so counts from a damaged
    // file never decide the allocation.
    if (accepted)
    {
        const uint32_t bytes = 2 * header.m_w * header.m_h;
        m_cells.Resize(header.m_w * header.m_h);
        accepted = file->GetFile()->Read(m_cells.begin(), bytes) == bytes;
    }
    if (!accepted)
    {
        Invalidate("Rain map invalid, please regenerate!\n");
        return;
    }
    GLogSystem.PrintF(nullptr, LOG_INFO, "Loading rain map\n");
    m_cellCountX = header.m_w;
    m_cellCountY = header.m_h;
    // Takes the baked angles, which may differ by up to 0.001 radians, so that the queries use the
    // direction the rays were cast in.
    m_pitch = header.m_pitch;
    m_yaw = header.m_yaw;
    UpdateRainDir();
}

// The indices are not clamped: points outside the box give values outside the grid, so callers
// must test InGrid or clamp.
void CRainMap::PosWSToHeightMapPos(int& ix, int& iy, float x, float y) const
{
    ix = int((x - m_rainBox.min.x) * float(m_cellCountX) / (m_rainBox.max.x - m_rainBox.min.x) + 0.5f);
    iy = int((y - m_rainBox.min.y) * float(m_cellCountY) / (m_rainBox.max.y - m_rainBox.min.y) + 0.5f);
}

// Places cell 0 on the min edge and the last cell on the max edge, as the bake does. Needs at
// least 2 cells each way.
void CRainMap::HeightMapPosToPosWS(float& x, float& y, int ix, int iy) const
{
    x = (m_rainBox.max.x - m_rainBox.min.x) * float(ix) / float(m_cellCountX - 1) + m_rainBox.min.x;
    y = (m_rainBox.max.y - m_rainBox.min.y) * float(iy) / float(m_cellCountY - 1) + m_rainBox.min.y;
}

float CRainMap::CellDepth(uint32_t ix, uint32_t iy) const
{
    // The stored fraction times the box height gives vertical metres; dividing by the fall per
    // metre of ray turns them into ray metres. 16383 in a 100 m box is 25 m up, or about 25.2 m
    // along the ray at the default angles.
    return float(Cell(ix, iy)) / 65535.0f * (m_rainBox.max.z - m_rainBox.min.z) / -m_direction.z;
}

bool CRainMap::IsRaining(const Vec3& p) const
{
    if (!m_rainMapUsed || !m_enabled || m_cellCountX == 0 || m_cellCountY == 0)
        return false;
    // Ray distance from the box floor up to the point; a point below the floor counts as on it.
    // With vertical rain and a roof 25 m above the floor, a point at 10 m is dry and one at 30 m
    // is wet.
    const float t = std::max(0.0f, (p.z - m_rainBox.min.z) / -m_direction.z);
    int ix = 0, iy = 0;
    PosWSToHeightMapPos(ix, iy, p.x + m_direction.x * t, p.y + m_direction.y * t);
    // Nothing is known to block rain beyond the grid, so it rains there.
    if (!InGrid(ix, iy))
        return true;
    return t > CellDepth(uint32_t(ix), uint32_t(iy));
}

bool CRainMap::GetRainStreakParams(const Vec3& position, const Vec3& radii, bool splash, float offsetZ, Vec3& offset,
                                   Vec3& direction, float& length) const
{
    // Without a map (W or H below 2) no cell can be placed: nothing spawns.
    if (m_cellCountX < 2 || m_cellCountY < 2)
        return false;
    const Vec3& d = m_direction;
    direction = -d;
    constexpr double scale = 1.0 / 2147483648.0;
    const float a = float(double(std::rand()) * scale * 2.0 * M_PI);
    // Picks a point on a ring around the position, between radii.x and radii.y; radii.z is not
    // used.
    const float r = radii.x + float(double(std::rand()) * scale) * (radii.y - radii.x);
    const float t = std::max(0.0f, offsetZ + (position.z - m_rainBox.min.z) / -d.z);
    const float gx = position.x + d.x * t, gy = position.y + d.y * t;
    int ix = 0, iy = 0;
    PosWSToHeightMapPos(ix, iy, gx + std::cos(a) * r, gy + std::sin(a) * r);
    float cx = 0.0f, cy = 0.0f;
    HeightMapPosToPosWS(cx, cy, ix, iy);
    // Snaps to the chosen cell on the floor, then goes back up the ray by t, so the streak runs
    // down exactly the ray that was baked for this cell.
    offset = Vec3(cx - d.x * t - position.x, cy - d.y * t - position.y, 0.0f);
    length = std::min(splash ? m_splashHeight : m_height, t);
    if (!InGrid(ix, iy))
        return splash ? false : length >= 0.001f;
    // Ray distance from the position down to the blocking surface, negative when the position is
    // beneath it. Cutting the length to it stops a streak at the roof, and under cover leaves 0,
    // which spawns nothing.
    const float h = t - CellDepth(uint32_t(ix), uint32_t(iy)) - offsetZ;
    length = std::min(length, std::max(h, 0.0f));
    // A splash needs a surface less than m_splashHeight below: at the default 4 m, one 3 m down
    // gets a splash and one 5 m down does not. The offset then moves down the ray onto the
    // surface.
    if (h > 0.0f && splash && m_splashHeight > h)
    {
        offset = offset + d * h;
        return true;
    }
    return splash ? false : length >= 0.001f;
}

void CRainMap::SetRainFXID(unsigned id) { m_rainEmitter = GWorld->GetEntity(int(id)); }

void CRainMap::SetRainSplashFXID(unsigned id) { m_splashEmitter = GWorld->GetEntity(int(id)); }

// Reaches only direct children in the transform tree; the entity itself and deeper descendants are
// left alone.
void CRainMap::PauseRainEmitter(CEntity* entity, bool pause)
{
    if (!entity || entity->m_transformId < 0)
        return;
    for (int child = GTransformManager->GetFirstChild(entity->m_transformId); child >= 0;
         child = GTransformManager->GetNextSibling(child))
        if (CEntityParticleEmitter* emitter = GTransformManager->GetOwner(child)
                                                  ? GTransformManager->GetOwner(child)->As<CEntityParticleEmitter>()
                                                  : nullptr)
            emitter->m_paused = pause;
}

void CRainMap::PauseRainEmitters(bool pause)
{
    // Walks the children only when the state changes, so the tick can call this every time at
    // little cost.
    if (!m_rainMapUsed || !m_enabled || pause == m_emittersPaused)
        return;
    m_emittersPaused = pause;
    PauseRainEmitter(m_rainEmitter, pause);
    PauseRainEmitter(m_splashEmitter, pause);
}

void CRainMap::PreTransformTick()
{
    UpdateRainDir();
    // Comes before the lock test, so r_rain_lock stops only the following of the camera, not the
    // pausing.
    PauseRainEmitters(VRainEnable.GetInt() == 0);
    if (VRainLock.GetInt() != 0)
        return;
    CEntity* camera = static_cast<CEntity*>(GWorld->GetCamera());
    if (!camera)
        return;
    const Vec3 eye = camera->GetWorldPosition();
    // Raised by half the height so that a column of m_height starts at the eye: 10 m up at the
    // default 20. A world position is given as a local one, which is the same only for an entity
    // without a moved parent.
    if (m_rainEmitter)
        m_rainEmitter->SetLocalPosition(eye + Vec3(0.0f, 0.0f, m_height * 0.5f));
    if (m_splashEmitter)
        m_splashEmitter->SetLocalPosition(eye + Vec3(0.0f, 0.0f, m_splashHeight * 0.5f));
}

void CRainMap::GatherRenderList() const
{
    if (VShowRainMap.GetInt() == 0 || m_cellCountX == 0 || m_cellCountY == 0)
        return;
    const CEntity* camera = static_cast<const CEntity*>(GWorld->GetCamera());
    const Vec3 eye = camera ? camera->GetWorldPosition() : Vec3(0.0f, 0.0f, 0.0f);
    int cx = 0, cy = 0;
    PosWSToHeightMapPos(cx, cy, eye.x, eye.y);
    const int w = int(m_cellCountX), h = int(m_cellCountY);
    // Near the low edge the window shifts to stay full; near the high edge it shrinks. A camera 10
    // cells from the end shows 60 columns, and one far past it shows none.
    const int i0 = std::clamp(cx - DebugWindowHalf, 0, w), j0 = std::clamp(cy - DebugWindowHalf, 0, h);
    const int i1 = std::clamp(i0 + DebugWindowSize, 0, w), j1 = std::clamp(j0 + DebugWindowSize, 0, h);
    const unsigned cells = unsigned((i1 - i0) * (j1 - j0));
    // The loops below write exactly two vertices per cell, which must match the locked count.
    // Unlock belongs only to a lock that succeeded.
    if (cells != 0)
        if (UtilVertex* v = GLineRender.Lock(2 * cells, SG_ComposeMaterial, PT_LINE_LIST, nullptr, nullptr,
                                             BS_ALPHA_RGB, 0.0f, nullptr))
        {
            for (int j = j0; j < j1; ++j)
                for (int i = i0; i < i1; ++i)
                {
                    float x = 0.0f, y = 0.0f;
                    HeightMapPosToPosWS(x, y, i, j);
                    const Vec3 p = Vec3(x, y, m_rainBox.min.z) - m_direction * CellDepth(uint32_t(i), uint32_t(j));
                    for (const Vec3& end : {p, p - m_direction * DebugMarkLength})
                    {
                        v->m_pos = end;
                        v->m_color = DebugColour;
                        v->m_uv = Vec2(0.0f, 0.0f);
                        ++v;
                    }
                }
            GLineRender.Unlock();
        }
    GLineRender.m_alphaScale = DebugBoxAlpha;
    GLineRender.DrawFilledBox(int(DebugColour), m_rainBox, SG_ComposeMaterial);
    // The scale is shared state of GLineRender and would fade later drawing if left at the box's
    // value.
    GLineRender.m_alphaScale = 1.0f;
}
