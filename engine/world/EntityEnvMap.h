#pragma once
// CEntityEnvMap: a cube environment map placed in the level. Reflective
// materials of nearby meshes sample its named cube texture; an optional
// oriented clip box (offset, half extents and angles in the entity's frame)
// limits where it applies. While attached the map is in the world's list of
// environment maps; while attached and enabled also in the environment-map
// grid of the world's render scene, with the world box of its clip box (or
// its position plus and minus 1000 without one). The world's gather picks,
// of the maps whose box touches a fragment's box, the one of the highest
// gather priority: any enabled clip box that touches the box wins over every
// map without one, then the nearer clip-box centre.
//
// The clip box settings take effect at the next transform tick, Attach or
// SetEnabled(true), which recompute the clip matrices and the world box.
// Generate asks the renderer to render and save the map's cube texture under
// the data folder's TEXTURE_DIR (EntityEnvMapGenerate.cpp).
//
// Failure: a name that does not give a cube texture (a 2D texture, a missing
// file) logs "Non env map texture, forcing blank env map\n" and the map
// samples the blank environment map. Generate refuses names that are too
// long or could leave the generated-maps folder, with a log.
//
// Thread-safety: main thread, except TransformTickMT (a transform job, only
// this entity's clip data, the grid move queued) and IntersectBoxWS and
// GetGatherPriority (gather jobs, read only, after the transform stage).

#include "core/base/String.h"
#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "engine/world/Entity.h"

#include <cstdint>

class CTextureRes;

class CEntityEnvMap : public CEntity
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_ENVMAP;
    // Below the data folder: where generated maps are written.
    static constexpr const char* TEXTURE_DIR = "\\textures\\generated\\";
    // Longest name Generate accepts.
    static constexpr int MaxNameLength = 1024;
    // The size of a generated map whose own size is not a power of two.
    static constexpr int DefaultGenerateSize = 256;

    CEntityEnvMap();
    // Releases the texture; a map that ends still attached leaves the world's
    // list and the grid first.
    ~CEntityEnvMap() override;
    // Copies the settings and takes its own reference on the other's
    // texture; the enabled flag goes through SetEnabled, so the grid entry
    // follows it. The entity's id and its place in the world stay its own,
    // and the clip box settings take effect as after their setters.
    CEntityEnvMap& operator=(const CEntityEnvMap& other);

    // CEntity::Attach, into the world's list; when enabled the clip box is
    // recomputed and the map enters the grid.
    void Attach(CWorld* world) override;
    // Out of the world's list, CEntity::Detach; when enabled out of the grid.
    void Detach(CWorld* world) override;
    // Recomputes the clip box; when enabled queues the grid move.
    void TransformTickMT() override;
    // The clip box's world box when enabled, else the position +- 1000.
    Box GetBoundingBox() const override;

    // Entering and leaving the grid follow the flag while the map has a
    // transform; enabling recomputes the clip box.
    void SetEnabled(bool enabled);
    // Takes the texture of the name: a cube texture, else the blank
    // environment map (logged).
    void SetEnvMapName(const char* name);
    void SetMapState(const char* name) { m_mapState = String(name); }
    void SetAreaModifierName(const char* name) { m_areaModifierName = String(name); }
    void SetEnvMapSize(int size) { m_mapSize = size; }
    void SetClipBoxEnabled(bool enabled) { m_clipBoxEnabled = enabled; }
    void SetClipBoxOffset(float x, float y, float z) { m_clipBoxOffset = Vec3(x, y, z); }
    void SetClipBoxSize(float x, float y, float z) { m_clipBoxSize = Vec3(x, y, z); }
    // Degrees, stored as radians: the rotation about x, then y, then z.
    void SetClipBoxAngle(float x, float y, float z);

    // The clip matrices and the world box from the settings and the entity's
    // world matrix (the identity without a transform).
    void UpdateClipBox();
    // True without a clip box; else whether the world box meets the oriented
    // clip box.
    bool IntersectBoxWS(const Box& box) const;
    // 1000000 with a clip box, else 0, less the rounded distance from the
    // clip box's centre to the box's centre.
    int GetGatherPriority(const Box& box) const;
    // Asks the renderer to render and save the cube texture from the camera.
    void Generate() const;

    const CTextureRes* GetTexture() const { return m_texture; }
    bool IsEnabled() const { return m_enabled; }
    const String& GetName() const { return m_name; }
    const String& GetMapState() const { return m_mapState; }
    const String& GetAreaModifierName() const { return m_areaModifierName; }

    bool m_enabled = false;
    int32_t m_mapSize = 0; // edge of the generated cube faces
    String m_name;
    CTextureRes* m_texture = nullptr; // one reference; null until named
    bool m_clipBoxEnabled = false;
    Vec3 m_clipBoxOffset = {0.0f, 0.0f, 0.0f}; // centre in the entity's frame
    Vec3 m_clipBoxSize = {0.0f, 0.0f, 0.0f};   // half extents
    Vec3 m_clipBoxAngles = {0.0f, 0.0f, 0.0f}; // radians
    Matrix m_clipToWorld = Matrix::Identity();
    Matrix m_worldToClip = Matrix::Identity();
    Box m_worldBox = Box::Empty();
    String m_areaModifierName;
    String m_mapState;

private:
    void AddToRenderScene(CWorld& world);
    void RemoveFromRenderScene(CWorld& world);
};
