#pragma once
// The sample level: what stands in a level besides its map sections (a
// camera, meshes, point and spot lights and the sun) as records, read from
// the level script's table and placed into the world, which gathers them
// every frame.
//
// The table, Z up, distances in metres, angles in degrees (every member may
// be left out and keeps the defaults of the records below; triples are
// arrays of three numbers, all within ±1000000):
//
//     Camera = { Position = [0, -9, 5], Target = [0, 0, 0.5], Fov = 60, Near = 0.1, Far = 100 }
//     Sun = { Pitch = 50, Yaw = 160, Intensity = 1, Colour = [1, 0.95, 0.85] }
//     Lights = [ { Type = "point", Position = [..], Range = 4, Inner = 0.5, Colour = [..],
//                  Intensity = 2, Specular = 1 },
//                { Type = "spot", Position = [..], Direction = [..], Range = 6, Angles = [20, 30], .. } ]
//     Props = [ { Mesh = "data\\meshes\\crate", Position = [..], Yaw = 30 } ]
//     Characters = [ { Skeleton = "data\\meshes\\humanoid", Mesh = "data\\meshes\\humanoid",
//                      Ragdoll = "data\\meshes\\humanoid", Position = [..], Yaw = 90 } ]
//
// A prop names the geometry by its path from the program folder, without
// extension; a character names its skeleton's and its ragdoll's kit files
// and its skinned mesh the same way (Ragdoll may be left out: no ragdoll).
// A spot's angles are the inner and outer cone half-angles (below 90). The
// sun's pitch and yaw give the direction towards it as the scene parameters
// take them (CSceneParams::DirectionFromPitchYaw).
//
// Failure: ReadLevelTables answers false with "<member>: ..." for the first
// member that does not read and leaves the level untouched.
//
// CSampleLevel puts a level read into the world: a static mesh entity per
// prop with its geometry from the geometry manager, a skinned mesh entity
// per character (its skeleton in its reference pose, every chunk shown, its
// ragdoll following the pose), a light entity per light and a camera
// entity, registered in the world's render scene (a grid record per mesh
// chunk, per skinned mesh and per light), so the world's frames cull and
// gather them through the visibility jobs. The sun goes to the scene
// parameters (SetSun), which the shell does when it places the level.
//
// Thread-safety: the functions are plain functions over their arguments;
// CSampleLevel is used on the main thread.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/render/RenderRecordsStandIn.h"
#include "engine/world/LevelCamera.h"
#include "engine/world/World.h"
#include "squirrel/host/ScriptObject.h"

#include <cstddef>
#include <cstdint>

struct SLevelMesh
{
    String m_path; // the geometry, without extension
    Vec3 m_position{0.0f, 0.0f, 0.0f};
    float m_yaw = 0.0f;          // degrees about m_up
    Vec3 m_up{0.0f, 0.0f, 1.0f}; // the level's up
};

struct SLevelCharacter
{
    String m_skeleton; // the skeleton's kit file, without extension
    String m_mesh;     // the skinned mesh, without extension
    String m_ragdoll;  // the ragdoll's kit file; empty: none
    Vec3 m_position{0.0f, 0.0f, 0.0f};
    float m_yaw = 0.0f;          // degrees about m_up
    Vec3 m_up{0.0f, 0.0f, 1.0f}; // the level's up
};

struct SLevelLight
{
    uint32_t m_type = 0; // 0 point, 1 spot
    Vec3 m_position{0.0f, 0.0f, 0.0f};
    Vec3 m_direction{0.0f, 0.0f, -1.0f}; // spot: where the cone points; made unit
    float m_range = 1.0f;
    float m_innerRange = 0.0f;
    Vec3 m_colour{1.0f, 1.0f, 1.0f};
    float m_intensity = 1.0f;
    float m_specularIntensity = 1.0f;
    float m_innerAngle = 30.0f; // spot half-angles, degrees
    float m_outerAngle = 45.0f;
};

struct SLevelSun
{
    float m_pitch = 90.0f; // degrees
    float m_yaw = 0.0f;
    float m_intensity = 1.0f;
    Vec3 m_colour{1.0f, 1.0f, 1.0f};
};

struct SLevel
{
    SLevelCamera m_camera;
    TDynArray<SLevelMesh> m_meshes;
    TDynArray<SLevelCharacter> m_characters;
    TDynArray<SLevelLight> m_lights;
    bool m_hasSun = false;
    SLevelSun m_sun;
};

// Reads the level script's table (Camera, Sun, Lights, Props, Characters);
// false with the message in error when a member does not read (level
// untouched).
bool ReadLevelTables(const CScriptObject& level, SLevel& out, String& error);
// Gives the scene parameters the level's sun (without curve), when it has one.
void SetSun(const SLevel& level);
// The light's frame: the identity for a point light; for a spot, rows X, Y
// (the unit direction) and Z of a right-handed frame, at the origin.
Matrix MakeLightFrame(const SLevelLight& light);
// The light as a renderer's light record, for drawing a level's light
// without a world: position, world box of its volume, type, ranges, colour,
// intensities, rotation rows (Y the spot direction) and cone half-angles in
// radians.
CLightObject MakeLightObject(const SLevelLight& light);

class CEntityLight;
class CEntitySkinnedMesh;
class CEntityStaticMesh;

class CSampleLevel final
{
public:
    CSampleLevel() = default;
    ~CSampleLevel();
    CSampleLevel(const CSampleLevel&) = delete;
    CSampleLevel& operator=(const CSampleLevel&) = delete;

    // Makes the level's entities (what a previous Create made is destroyed
    // first). A mesh whose geometry the manager does not hand out, and a
    // character whose skinned mesh refuses its skeleton or ragdoll, are left
    // out.
    void Create(const SLevel& level);
    // Takes the entities out of the world they were placed into and destroys
    // them (releasing their geometry).
    void Destroy();
    // Sets the world's camera to the level's for a target of that aspect
    // (width over height; the world's own comes back when the level leaves
    // the world, and r_nearZ and r_farZ, which hold the level's planes
    // meanwhile, go back to what they were), attaches the meshes to the world
    // (out of any world placed into before), which puts each of their chunks
    // into its render scene with the chunk's world box and distance value,
    // attaches the characters at their places (their ragdolls go into the
    // world's physics) and registers the lights there.
    void PlaceInto(CWorld& world, float aspect);

    const TDynArray<CEntityStaticMesh*>& GetMeshes() const { return m_meshes; }
    const TDynArray<CEntitySkinnedMesh*>& GetCharacters() const { return m_characters; }
    const TDynArray<CEntityLight*>& GetLights() const { return m_lights; }
    const SLevelCamera& GetCamera() const { return m_camera; }

    static SWorldSceneCamera MakeCamera(const SLevelCamera& camera, float aspect)
    {
        return CLevelCamera::MakeCamera(camera, aspect);
    }

private:
    // Detaches the meshes and characters, takes the lights out of the
    // world's render scene and the camera out of the world.
    void Unplace();

    SLevelCamera m_camera;
    // Where each mesh stands once placed.
    struct SPlacement
    {
        Vec3 m_position;
        Quaternion m_rotation;
    };

    TDynArray<CEntityStaticMesh*> m_meshes;      // owned
    TDynArray<SPlacement> m_placements;          // by mesh
    TDynArray<CEntitySkinnedMesh*> m_characters; // owned
    TDynArray<SPlacement> m_characterPlacements; // by character
    TDynArray<CEntityLight*> m_lights;           // owned
    TDynArray<SPlacement> m_lightPlacements;     // by light
    CLevelCamera m_levelCamera;
    CWorld* m_world = nullptr; // where the entities are registered
};
