#pragma once
// The sample level's scene for tests and benches that draw it without its
// script: what stands in the level besides its map sections (a camera,
// meshes, point and spot lights and the sun) as records, read from the level
// script's table and placed into the world natively, which gathers them
// every frame. The game places the same through the level script's Load.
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
// parameters (SetSun).
//
// Thread-safety: the functions are plain functions over their arguments;
// CSampleLevel is used on the main thread.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderRecords.h"
#include "engine/render/SceneParams.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/world/EntityLight.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/LevelCamera.h"
#include "engine/world/World.h"
#include "engine/world/WorldVars.h"
#include "squirrel/host/ScriptObject.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string>

namespace SampleLevelTables
{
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

// A member of a level table: how many numbers it holds and where they go.
struct SValue
{
    const char* name;
    int count;
    float* numbers;
};

// The rules every light of a level keeps; an empty answer when it does. A
// spot's direction is made unit.
inline std::string CheckLight(SLevelLight& light)
{
    if (light.m_range <= 0.0f || light.m_innerRange < 0.0f || light.m_innerRange > light.m_range)
        return "a light needs 0 <= inner <= range and range > 0";
    if (light.m_type == 1)
    {
        if (light.m_direction.Length() <= kDegenerateLength)
            return "a spot light needs a direction";
        light.m_direction = light.m_direction.Normalized();
        if (light.m_innerAngle < 0.0f || light.m_innerAngle > light.m_outerAngle || light.m_outerAngle >= 90.0f)
            return "a spot light needs 0 <= inner angle <= outer angle < 90";
    }
    return {};
}

constexpr float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

inline std::string ReadTableValues(const CScriptObject& table, const SValue* values, size_t valueCount)
{
    if (!table.IsTable())
        return "not a table";
    for (size_t v = 0; v < valueCount; ++v)
    {
        std::string problem = ReadLevelNumbers(table, values[v].name, values[v].count, values[v].numbers);
        if (!problem.empty())
            return problem;
    }
    return {};
}

inline std::string ReadSunTable(const CScriptObject& table, SLevelSun& sun)
{
    const SValue values[] = {{"Pitch", 1, &sun.m_pitch},
                             {"Yaw", 1, &sun.m_yaw},
                             {"Intensity", 1, &sun.m_intensity},
                             {"Colour", 3, &sun.m_colour.x}};
    return ReadTableValues(table, values, std::size(values));
}

inline std::string ReadLightTable(const CScriptObject& table, SLevelLight& light)
{
    const char* type = table.IsTable() ? table.GetString("Type") : nullptr;
    if (!type || (std::string(type) != "point" && std::string(type) != "spot"))
        return "Type is neither \"point\" nor \"spot\"";
    light.m_type = std::string(type) == "spot" ? 1 : 0;
    float angles[2] = {light.m_innerAngle, light.m_outerAngle};
    const SValue values[] = {{"Position", 3, &light.m_position.x},
                             {"Direction", 3, &light.m_direction.x},
                             {"Range", 1, &light.m_range},
                             {"Inner", 1, &light.m_innerRange},
                             {"Colour", 3, &light.m_colour.x},
                             {"Intensity", 1, &light.m_intensity},
                             {"Specular", 1, &light.m_specularIntensity},
                             {"Angles", 2, angles}};
    std::string problem = ReadTableValues(table, values, std::size(values));
    if (!problem.empty())
        return problem;
    light.m_innerAngle = angles[0];
    light.m_outerAngle = angles[1];
    return CheckLight(light);
}

inline std::string ReadPropTable(const CScriptObject& table, SLevelMesh& mesh)
{
    const char* path = table.IsTable() ? table.GetString("Mesh") : nullptr;
    if (!path || !*path)
        return "Mesh is not a path";
    mesh.m_path = String(path);
    const SValue values[] = {{"Position", 3, &mesh.m_position.x}, {"Yaw", 1, &mesh.m_yaw}};
    return ReadTableValues(table, values, std::size(values));
}

inline std::string ReadCharacterTable(const CScriptObject& table, SLevelCharacter& character)
{
    if (!table.IsTable())
        return "not a table";
    // The skeleton and the mesh are needed; the ragdoll may be left out.
    const struct
    {
        const char* member;
        String* path;
        bool needed;
    } paths[] = {{"Skeleton", &character.m_skeleton, true},
                 {"Mesh", &character.m_mesh, true},
                 {"Ragdoll", &character.m_ragdoll, false}};
    for (const auto& p : paths)
    {
        if (!p.needed && table.IsNull(p.member))
            continue;
        const char* path = table.GetString(p.member);
        if (!path || !*path)
            return std::string(p.member) + " is not a path";
        *p.path = String(path);
    }
    const SValue values[] = {{"Position", 3, &character.m_position.x}, {"Yaw", 1, &character.m_yaw}};
    return ReadTableValues(table, values, std::size(values));
}

// Reads each element of the member's array with read; a missing member is
// an empty array.
template <class TRecord, class TRead>
inline std::string ReadTableArray(const CScriptObject& level, const char* member, TDynArray<TRecord>& records,
                                  TRead read)
{
    if (level.IsNull(member))
        return {};
    const CScriptObject array = level.GetSubElement(member);
    if (!array.IsArray())
        return std::string(member) + " is not an array";
    for (int i = 0; i < array.GetSize(); ++i)
    {
        TRecord record;
        const std::string problem = read(array.GetSubElement(i), record);
        if (!problem.empty())
            return std::string(member) + "[" + std::to_string(i) + "]: " + problem;
        records.PushBack(record);
    }
    return {};
}

inline std::string ReadLevelTablesInto(const CScriptObject& level, SLevel& read)
{
    if (!level.IsTable())
        return "the level is not a table";
    std::string problem;
    String cameraError;
    if (!level.IsNull("Camera") && !ReadLevelCamera(level.GetSubElement("Camera"), read.m_camera, cameraError))
        return std::string("Camera: ") + cameraError.c_str();
    if (!level.IsNull("Sun"))
    {
        if (!(problem = ReadSunTable(level.GetSubElement("Sun"), read.m_sun)).empty())
            return "Sun: " + problem;
        read.m_hasSun = true;
    }
    problem = ReadTableArray(level, "Lights", read.m_lights, ReadLightTable);
    if (problem.empty())
        problem = ReadTableArray(level, "Props", read.m_meshes, ReadPropTable);
    return problem.empty() ? ReadTableArray(level, "Characters", read.m_characters, ReadCharacterTable) : problem;
}

inline bool ReadLevelTables(const CScriptObject& level, SLevel& out, String& error)
{
    SLevel read;
    const std::string problem = ReadLevelTablesInto(level, read);
    if (!problem.empty())
    {
        error = String(problem.c_str());
        return false;
    }
    out = read;
    return true;
}

inline void SetSun(const SLevel& level)
{
    if (!level.m_hasSun)
        return;
    const SLevelSun& sun = level.m_sun;
    GSceneParams.SetSunProperties(sun.m_pitch, sun.m_yaw, sun.m_intensity, Vec4(sun.m_colour, 1.0f), "", 1.0f);
}

inline Matrix MakeLightFrame(const SLevelLight& light)
{
    if (light.m_type != 1)
        return Matrix::Identity();
    // Y along the cone; X and Z any pair completing a right-handed frame.
    const Vec3 y = light.m_direction.Normalized();
    const Vec3 helper = std::fabs(y.y) < 0.9f ? Vec3(0.0f, 1.0f, 0.0f) : Vec3(1.0f, 0.0f, 0.0f);
    const Vec3 x = Cross(helper, y).Normalized();
    const Vec3 z = Cross(x, y);
    return Matrix{{x.x, x.y, x.z, 0.0f, y.x, y.y, y.z, 0.0f, z.x, z.y, z.z, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}};
}

inline CLightObject MakeLightObject(const SLevelLight& light)
{
    CLightObject object;
    object.m_position = Vec4(light.m_position, 0.0f);
    object.m_type = light.m_type;
    object.m_range = light.m_range;
    object.m_innerRange = light.m_innerRange;
    object.m_color = Vec4(light.m_colour, 1.0f);
    object.m_intensity = light.m_intensity;
    object.m_specularIntensity = light.m_specularIntensity;
    const Vec3 reach(light.m_range, light.m_range, light.m_range);
    object.m_bounds = Box(light.m_position - reach, light.m_position + reach);
    if (light.m_type != 1)
        return object;

    const Matrix frame = MakeLightFrame(light);
    object.m_axisX = frame.Row(0).Xyz();
    object.m_axisY = frame.Row(1).Xyz();
    object.m_axisZ = frame.Row(2).Xyz();
    object.m_innerAngle = Radians(light.m_innerAngle);
    object.m_outerAngle = Radians(light.m_outerAngle);

    // The cone: its apex and the disc at the range's end, whose extent along
    // each world axis is radius × sqrt(1 − y²) of that axis.
    const Vec3& y = object.m_axisY;
    const Vec3 centre = light.m_position + y * light.m_range;
    const float radius = light.m_range * std::tan(object.m_outerAngle);
    Vec3 disc;
    for (int axis = 0; axis < 3; ++axis)
        disc[axis] = radius * std::sqrt(std::fmax(0.0f, 1.0f - y[axis] * y[axis]));
    object.m_bounds = Box(Min(light.m_position, centre - disc), Max(light.m_position, centre + disc));
    return object;
}

// The yaw turns about the level's up, to the left seen from above: +x
// towards -z when +y is up, towards +y when +z is.
inline Quaternion YawAbout(const Vec3& up, float yaw)
{
    return Quaternion::FromAxisAngle(up.Normalized(), -Radians(yaw));
}

inline CSampleLevel::~CSampleLevel() { Destroy(); }

inline void CSampleLevel::Create(const SLevel& level)
{
    Destroy();
    m_camera = level.m_camera;
    for (const SLevelMesh& placed : level.m_meshes)
    {
        CEntityStaticMesh* mesh = new CEntityStaticMesh();
        if (!mesh->Create(placed.m_path, String("*"), String(), true))
        {
            delete mesh;
            continue;
        }
        m_placements.PushBack({placed.m_position, YawAbout(placed.m_up, placed.m_yaw)});
        m_meshes.PushBack(mesh);
    }
    for (const SLevelCharacter& placed : level.m_characters)
    {
        CEntitySkinnedMesh* character = new CEntitySkinnedMesh();
        if (!character->Create(placed.m_skeleton, placed.m_mesh, placed.m_ragdoll, String()))
        {
            delete character;
            continue;
        }
        m_characterPlacements.PushBack({placed.m_position, YawAbout(placed.m_up, placed.m_yaw)});
        m_characters.PushBack(character);
    }
    for (const SLevelLight& light : level.m_lights)
    {
        // A level's lights are drawn at any distance.
        CEntityLight* entity = new CEntityLight();
        entity->Create(CEntityRenderable::NoDistanceLimit);
        entity->SetLightType(light.m_type);
        entity->SetRange(light.m_range, light.m_innerRange);
        entity->SetColor(light.m_colour.x, light.m_colour.y, light.m_colour.z);
        entity->SetIntensity(light.m_intensity);
        entity->SetSpecularIntensity(light.m_specularIntensity);
        if (light.m_type == 1)
            entity->SetHotspotFalloff(Radians(light.m_innerAngle), Radians(light.m_outerAngle));
        m_lights.PushBack(entity);
        m_lightPlacements.PushBack({light.m_position, Quaternion(MakeLightFrame(light))});
    }
}

inline void CSampleLevel::Destroy()
{
    Unplace();
    for (CEntityStaticMesh* mesh : m_meshes)
        delete mesh;
    m_meshes.Clear();
    m_placements.Clear();
    for (CEntitySkinnedMesh* character : m_characters)
        delete character;
    m_characters.Clear();
    m_characterPlacements.Clear();
    for (CEntityLight* light : m_lights)
        delete light;
    m_lights.Clear();
    m_lightPlacements.Clear();
}

inline void CSampleLevel::PlaceInto(CWorld& world, float aspect)
{
    Unplace();
    m_world = &world;
    m_levelCamera.PlaceInto(world, m_camera, aspect);

    // Attached, the entities are gathered on the main thread below r_vis 2;
    // a mesh puts its chunks into the render scene as it is attached.
    for (uint32_t i = 0; i < m_meshes.Count(); ++i)
    {
        CEntityStaticMesh* mesh = m_meshes[i];
        mesh->Attach(&world);
        mesh->SetLocalTransform(m_placements[i].m_position, m_placements[i].m_rotation);
        // The chunks register again at the placed transform, which the
        // world's transform tick would reach only in the next frame.
        mesh->DetachGeometry(&world);
        world.m_transformManager.UpdateResursive(mesh->m_transformId);
        mesh->AttachGeometry(&world);
    }
    // A character's transform ticks skin it and pass its box to the render
    // scene; its ragdoll starts where it is placed.
    for (uint32_t i = 0; i < m_characters.Count(); ++i)
    {
        CEntitySkinnedMesh* character = m_characters[i];
        character->Attach(&world);
        character->SetLocalTransform(m_characterPlacements[i].m_position, m_characterPlacements[i].m_rotation);
        character->ShowAllChunks();
    }
    for (uint32_t i = 0; i < m_lights.Count(); ++i)
    {
        // Hidden while it moves to its place, the light enters the light grid
        // with the box of the placed frame.
        CEntityLight* light = m_lights[i];
        light->SetVisible(false);
        light->Attach(&world);
        light->SetLocalTransform(m_lightPlacements[i].m_position, m_lightPlacements[i].m_rotation);
        world.m_transformManager.UpdateResursive(light->m_transformId);
        light->SetVisible(true);
    }
}

inline void CSampleLevel::Unplace()
{
    if (!m_world)
        return;
    for (CEntityStaticMesh* mesh : m_meshes)
        if (mesh->IsAttached())
            mesh->Detach(m_world);
    for (CEntitySkinnedMesh* character : m_characters)
        if (character->IsAttached())
            character->Detach(m_world);
    for (CEntityLight* light : m_lights)
        if (light->IsAttached())
            light->Detach(m_world);
    m_levelCamera.Remove();
    m_world = nullptr;
}
} // namespace SampleLevelTables

using SampleLevelTables::CSampleLevel;
using SampleLevelTables::MakeLightFrame;
using SampleLevelTables::MakeLightObject;
using SampleLevelTables::ReadLevelTables;
using SampleLevelTables::SetSun;
using SampleLevelTables::SLevel;
using SampleLevelTables::SLevelCharacter;
using SampleLevelTables::SLevelLight;
using SampleLevelTables::SLevelMesh;
using SampleLevelTables::SLevelSun;
