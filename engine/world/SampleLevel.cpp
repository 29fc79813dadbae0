/*
 * Turns a level's script table into plain records, and those records into entities standing in a
 * world. Reading fills a temporary level through one reader per kind of record, passing an empty
 * string up for success and a message otherwise. Create then builds the entities and, beside each
 * entity array, an array of placements that must keep the same indices. PlaceInto attaches the
 * entities and moves them to those placements, and Unplace takes them out again without deleting
 * them. Create drops the entities of the level before, so PlaceInto has to follow it each time.
 */
#include "engine/world/SampleLevel.h"

#include "engine/render/RenderList.h"
#include "engine/render/SceneParams.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/world/EntityLight.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/WorldVars.h"

#include <cmath>
#include <numbers>
#include <string>

namespace
{
// A member of a level table: how many numbers it holds and where they go.
struct SValue
{
    const char* name;
    int count;
    // Points at the first of count floats lying together. For a Vec3 this is the address of x, so
    // x, y and z must stay adjacent and in that order.
    float* numbers;
};

// The rules every light of a level keeps; an empty answer when it does. A
// spot's direction is made unit.
std::string CheckLight(SLevelLight& light)
{
    // The defaults take part in this check: a table giving Inner = 2 but no Range keeps range 1
    // and is refused, while inner equal to range passes.
    if (light.m_range <= 0.0f || light.m_innerRange < 0.0f || light.m_innerRange > light.m_range)
        return "a light needs 0 <= inner <= range and range > 0";
    if (light.m_type == 1)
    {
        // Tested before normalizing, since a vector of almost no length has no direction to make
        // unit.
        if (light.m_direction.Length() <= kDegenerateLength)
            return "a spot light needs a direction";
        light.m_direction = light.m_direction.Normalized();
        // An outer half-angle below 90 degrees keeps the tangent in MakeLightObject finite. Equal
        // angles pass, and so do the defaults of 30 and 45.
        if (light.m_innerAngle < 0.0f || light.m_innerAngle > light.m_outerAngle || light.m_outerAngle >= 90.0f)
            return "a spot light needs 0 <= inner angle <= outer angle < 90";
    }
    return {};
}

constexpr float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

// Stops at the first member that fails, by which time earlier members are already written to their
// targets. That does no harm because ReadLevelTables throws the whole temporary level away on
// failure.
std::string ReadTableValues(const CScriptObject& table, const SValue* values, size_t valueCount)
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

std::string ReadSunTable(const CScriptObject& table, SLevelSun& sun)
{
    const SValue values[] = {{"Pitch", 1, &sun.m_pitch},
                             {"Yaw", 1, &sun.m_yaw},
                             {"Intensity", 1, &sun.m_intensity},
                             {"Colour", 3, &sun.m_colour.x}};
    return ReadTableValues(table, values, std::size(values));
}

std::string ReadLightTable(const CScriptObject& table, SLevelLight& light)
{
    // GetString is called only on a real table; anything else ends in the Type message below. Type
    // is the one member a light can't leave out.
    const char* type = table.IsTable() ? table.GetString("Type") : nullptr;
    if (!type || (std::string(type) != "point" && std::string(type) != "spot"))
        return "Type is neither \"point\" nor \"spot\"";
    light.m_type = std::string(type) == "spot" ? 1 : 0;
    // The script gives both angles as one array while the record holds two fields, so they pass
    // through this pair. It starts with the record's defaults, which are copied back unchanged
    // when Angles is left out.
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
    // Has to come before CheckLight, which looks at the record and not at the pair.
    light.m_innerAngle = angles[0];
    light.m_outerAngle = angles[1];
    return CheckLight(light);
}

std::string ReadPropTable(const CScriptObject& table, SLevelMesh& mesh)
{
    const char* path = table.IsTable() ? table.GetString("Mesh") : nullptr;
    // A prop without a mesh path fails the reading of the whole level; it is not skipped.
    if (!path || !*path)
        return "Mesh is not a path";
    mesh.m_path = String(path);
    const SValue values[] = {{"Position", 3, &mesh.m_position.x}, {"Yaw", 1, &mesh.m_yaw}};
    return ReadTableValues(table, values, std::size(values));
}

std::string ReadCharacterTable(const CScriptObject& table, SLevelCharacter& character)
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
        // Only a missing Ragdoll is skipped, leaving the path empty, which stands for no ragdoll.
        // A Ragdoll given as an empty string is an error like any other empty path.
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
std::string ReadTableArray(const CScriptObject& level, const char* member, TDynArray<TRecord>& records, TRead read)
{
    if (level.IsNull(member))
        return {};
    const CScriptObject array = level.GetSubElement(member);
    if (!array.IsArray())
        return std::string(member) + " is not an array";
    for (int i = 0; i < array.GetSize(); ++i)
    {
        // A fresh record for each element, so members left out take the defaults and not the
        // values of the element before.
        TRecord record;
        const std::string problem = read(array.GetSubElement(i), record);
        // The index counts from 0: a bad second light with a zero direction gives "Lights[1]: a
        // spot light needs a direction".
        if (!problem.empty())
            return std::string(member) + "[" + std::to_string(i) + "]: " + problem;
        records.PushBack(record);
    }
    return {};
}

std::string ReadLevelTablesInto(const CScriptObject& level, SLevel& read)
{
    if (!level.IsTable())
        return "the level is not a table";
    std::string problem;
    String cameraError;
    if (!level.IsNull("Camera") && !ReadLevelCamera(level.GetSubElement("Camera"), read.m_camera, cameraError))
        return std::string("Camera: ") + cameraError.c_str();
    if (!level.IsNull("Sun"))
    {
        // The assignment inside the condition keeps the message for the return below.
        if (!(problem = ReadSunTable(level.GetSubElement("Sun"), read.m_sun)).empty())
            return "Sun: " + problem;
        // Set once the table has read, so a Sun table with no members still counts as a sun with
        // the default values.
        read.m_hasSun = true;
    }
    problem = ReadTableArray(level, "Lights", read.m_lights, ReadLightTable);
    // Each array is read only while the ones before it succeeded, so the message is that of the
    // first failure in the order Lights, Props, Characters.
    if (problem.empty())
        problem = ReadTableArray(level, "Props", read.m_meshes, ReadPropTable);
    return problem.empty() ? ReadTableArray(level, "Characters", read.m_characters, ReadCharacterTable) : problem;
}
} // namespace

bool ReadLevelTables(const CScriptObject& level, SLevel& out, String& error)
{
    // Reading starts from the defaults, never from out, so on success out is replaced as a whole
    // and nothing of its former content is merged in.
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

void SetSun(const SLevel& level)
{
    // Without a sun the scene parameters keep whatever sun they had.
    if (!level.m_hasSun)
        return;
    const SLevelSun& sun = level.m_sun;
    GSceneParams.SetSunProperties(sun.m_pitch, sun.m_yaw, sun.m_intensity, Vec4(sun.m_colour, 1.0f), "", 1.0f);
}

Matrix MakeLightFrame(const SLevelLight& light)
{
    if (light.m_type != 1)
        return Matrix::Identity();
    // Y along the cone; X and Z any pair completing a right-handed frame.
    const Vec3 y = light.m_direction.Normalized();
    // The helper must not be nearly parallel to y, or the cross product below would shrink towards
    // zero. World Y serves until the cone leans close to it, then world X takes over. For a cone
    // along (0, 0, -1) the helper is (0, 1, 0), which gives x = (-1, 0, 0) and z = (0, -1, 0).
    const Vec3 helper = std::fabs(y.y) < 0.9f ? Vec3(0.0f, 1.0f, 0.0f) : Vec3(1.0f, 0.0f, 0.0f);
    const Vec3 x = Cross(helper, y).Normalized();
    // Needs no normalizing, since x and y are unit and perpendicular.
    const Vec3 z = Cross(x, y);
    // The axes go in as rows, and MakeLightObject reads them back as rows 0 to 2.
    return Matrix{{x.x, x.y, x.z, 0.0f, y.x, y.y, y.z, 0.0f, z.x, z.y, z.z, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}};
}

CLightObject MakeLightObject(const SLevelLight& light)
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
    // The box around the full sphere of the range. It is final for a point light; a spot replaces
    // it with the tighter box of its cone.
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
    // With range 6 and an outer angle of 45 degrees the radius is 6. Pointing along (0, 0, -1)
    // from the origin, the disc reaches 6 in x and y and 0 in z, so the box runs from (-6, -6, -6)
    // to (6, 6, 0).
    const float radius = light.m_range * std::tan(object.m_outerAngle);
    Vec3 disc;
    // Rounding can lift the square of a unit component slightly above 1; the clamp to 0 keeps the
    // square root from giving NaN.
    for (int axis = 0; axis < 3; ++axis)
        disc[axis] = radius * std::sqrt(std::fmax(0.0f, 1.0f - y[axis] * y[axis]));
    // The cone may point any way, so the apex can lie at either end of each axis and takes part in
    // both corners.
    object.m_bounds = Box(Min(light.m_position, centre - disc), Max(light.m_position, centre + disc));
    return object;
}

namespace
{
// The yaw turns about the level's up, to the left seen from above: +x
// towards -z when +y is up, towards +y when +z is.
Quaternion YawAbout(const Vec3& up, float yaw) { return Quaternion::FromAxisAngle(up.Normalized(), -Radians(yaw)); }
} // namespace

CSampleLevel::~CSampleLevel() { Destroy(); }

void CSampleLevel::Create(const SLevel& level)
{
    // Also takes a placed level out of its world, so after Create nothing stands anywhere until
    // the next PlaceInto.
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
        // Pushed only for a mesh that was created, which keeps both arrays in step. If the second
        // of three props fails, the third gets index 1 in each.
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
        // The record holds degrees and the entity is given radians; a point light's angles are not
        // passed on.
        if (light.m_type == 1)
            entity->SetHotspotFalloff(Radians(light.m_innerAngle), Radians(light.m_outerAngle));
        m_lights.PushBack(entity);
        // The cone's direction reaches the entity only through this rotation, taken from the
        // light's frame. A point light gets the identity.
        m_lightPlacements.PushBack({light.m_position, Quaternion(MakeLightFrame(light))});
    }
}

void CSampleLevel::Destroy()
{
    // Must come before the deletes, since it walks the entity arrays and calls into the entities
    // to detach them.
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

void CSampleLevel::PlaceInto(CWorld& world, float aspect)
{
    Unplace();
    // Kept as a plain pointer and used again by Unplace, so the world must stay alive until the
    // level is unplaced, destroyed or placed elsewhere.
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
        // Runs between taking the geometry out and putting it back, so the chunks are registered
        // with an up-to-date transform.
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

void CSampleLevel::Unplace()
{
    // Lets Destroy and PlaceInto call this without asking whether the level is placed.
    if (!m_world)
        return;
    // An entity that is no longer attached is passed over, so none is detached twice.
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
    // Cleared last because the detaching above needs it. Entities and placements remain, so the
    // same level can be placed again without another Create.
    m_world = nullptr;
}
