/*
 * Reads a level's camera table, checks it and puts a camera entity built from it in charge of a
 * world's view. ReadLevelCamera fills a copy through ReadLevelNumbers, passes it to CheckCamera
 * and hands it over only when neither objects. PlaceInto turns the description into matrices with
 * MakeCamera, saves the world's camera and the plane variables, and then overwrites them. Remove
 * puts them back, so the world must outlive the placement.
 */
#include "engine/world/LevelCamera.h"

#include "core/math/Matrix.h"
#include "core/math/Quaternion.h"
#include "engine/world/WorldVars.h"

#include <cmath>
#include <iterator>
#include <numbers>

namespace
{
constexpr float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

std::string CheckCamera(const SLevelCamera& camera)
{
    // Both ends are refused because MakeCamera divides by tan(fov / 2): 0 leaves a zero divisor
    // and 180 has no finite tangent.
    if (camera.m_fov <= 0.0f || camera.m_fov >= 180.0f)
        return "the camera's fov must lie between 0 and 180 degrees";
    if (camera.m_nearZ <= 0.0f || camera.m_farZ <= camera.m_nearZ)
        return "the camera needs 0 < near < far";
    if ((camera.m_target - camera.m_position).Length() <= kDegenerateLength)
        return "the camera's target is its position";
    return {};
}
} // namespace

// Numbers are written as they are read, so a failure at the third element has already changed the
// first two. Callers that need all or nothing pass a copy.
std::string ReadLevelNumbers(const CScriptObject& table, const char* member, int count, float* numbers)
{
    if (table.IsNull(member))
        return {};
    const CScriptObject value = table.GetSubElement(member);
    const auto isNumber = [](const CScriptObject& v)
    { return v.GetType() == CScriptObject::TYPE_INTEGER || v.GetType() == CScriptObject::TYPE_FLOAT; };
    if (count == 1 ? !isNumber(value) : !value.IsArray() || value.GetSize() != count)
        return std::string(member) + (count == 1 ? " is not a number" : " takes " + std::to_string(count) + " numbers");
    for (int n = 0; n < count; ++n)
    {
        const CScriptObject element = count == 1 ? value : value.GetSubElement(n);
        if (!isNumber(element))
            return std::string(member) + " takes " + std::to_string(count) + " numbers";
        numbers[n] = element.GetFloat();
        if (!std::isfinite(numbers[n]) || std::fabs(numbers[n]) > MaxLevelMagnitude)
            return std::string(member) + " is out of range";
    }
    return {};
}

bool ReadLevelCamera(const CScriptObject& table, SLevelCamera& camera, String& error)
{
    SLevelCamera read = camera;
    const struct
    {
        const char* name;
        int count;
        float* numbers;
    } values[] = {{"Position", 3, &read.m_position.x},
                  {"Target", 3, &read.m_target.x},
                  {"Fov", 1, &read.m_fov},
                  {"Near", 1, &read.m_nearZ},
                  {"Far", 1, &read.m_farZ}};
    std::string problem = table.IsTable() ? std::string() : "not a table";
    for (size_t v = 0; v < std::size(values) && problem.empty(); ++v)
        problem = ReadLevelNumbers(table, values[v].name, values[v].count, values[v].numbers);
    // The check waits for the whole table because members are judged together: Near = 200 alone
    // fails against a far plane left at 100.
    if (problem.empty())
        problem = CheckCamera(read);
    if (!problem.empty())
    {
        error = String(problem.c_str());
        return false;
    }
    camera = read;
    return true;
}

void CLevelCamera::PlaceInto(CWorld& world, const SLevelCamera& level, float aspect)
{
    // Removing first puts the variables back, so the values saved below are not those of an
    // earlier level.
    Remove();
    const SWorldSceneCamera camera = MakeCamera(level, aspect);
    m_world = &world;
    // The level's near and far planes hold while it is placed; its field of
    // view is the camera's own, as an animated one is.
    m_savedNearZ = VNearZ.GetFloat();
    m_savedFarZ = VFarZ.GetFloat();
    VNearZ.ForceSet(camera.m_nearZ);
    VFarZ.ForceSet(camera.m_farZ);
    m_worldCamera = world.m_camera;
    world.m_camera = &m_cameraEntity;
    m_cameraEntity.Attach(&world);
    Matrix cameraWorld;
    Math::MatInverseFull(&cameraWorld, camera.m_view);
    // The position goes to the entity separately; only the rotation is wanted for the quaternion.
    cameraWorld.SetTranslation(Vec3(0.0f, 0.0f, 0.0f));
    m_cameraEntity.SetLocalTransform(level.m_position, Quaternion(cameraWorld));
    m_cameraEntity.m_fov[CAMERA_MODE_WORLD] = m_cameraEntity.m_baseFov[CAMERA_MODE_WORLD] = camera.m_fov;
    m_cameraEntity.SetAnimatedFOV(true);
    m_cameraEntity.TransformUpdateCamera();
    m_cameraEntity.UpdateDistanceVisMult();
}

void CLevelCamera::Remove()
{
    if (!m_world)
        return;
    if (m_cameraEntity.IsAttached())
        m_cameraEntity.Detach(m_world);
    m_cameraEntity.SetAnimatedFOV(false);
    VNearZ.ForceSet(m_savedNearZ);
    VFarZ.ForceSet(m_savedFarZ);
    // A camera that has become the world's in the meantime stays.
    if (m_world->m_camera == &m_cameraEntity)
        m_world->m_camera = m_worldCamera;
    m_worldCamera = nullptr;
    m_world = nullptr;
}

SWorldSceneCamera CLevelCamera::MakeCamera(const SLevelCamera& camera, float aspect)
{
    const Vec3 z = (camera.m_position - camera.m_target).Normalized();
    // Looking along the up axis, the camera's top turns towards the next axis.
    const Vec3 level = camera.m_up.Normalized();
    // Within about 2.6 degrees of the up axis the cross product is nearly zero and gives no steady
    // direction, so the components are rotated: up (0, 0, 1) becomes (1, 0, 0).
    const Vec3 up = std::fabs(Dot(z, level)) < 0.999f ? level : Vec3(level.z, level.x, level.y);
    const Vec3 x = Cross(up, z).Normalized();
    const Vec3 y = Cross(z, x);
    const Vec3& p = camera.m_position;
    SWorldSceneCamera out;
    out.m_view = Matrix{
        {x.x, y.x, z.x, 0.0f, x.y, y.y, z.y, 0.0f, x.z, y.z, z.z, 0.0f, -Dot(x, p), -Dot(y, p), -Dot(z, p), 1.0f}};
    const float yScale = 1.0f / std::tan(Radians(camera.m_fov) * 0.5f);
    const float xScale = yScale / (aspect > 0.0f ? aspect : 1.0f);
    // With near 0.1 and far 100, q is about -1.001: a point at z = -0.1 gets clip depth 0, and one
    // at z = -100 gets 100 over a w of 100, which is 1.
    const float n = camera.m_nearZ, f = camera.m_farZ, q = f / (n - f);
    out.m_projection = Matrix{{xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, q, -1, 0, 0, n * q, 0}};
    out.m_fov = Radians(camera.m_fov);
    out.m_nearZ = n;
    out.m_farZ = f;
    return out;
}
