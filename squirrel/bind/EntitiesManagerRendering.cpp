// The entities manager's materials and rendering of meshes (material
// parameters, blinking, outlines, shadows, sub-meshes, material sets, scale,
// dissolve, visibility events, saved state, polygon counts) and its screen
// queries and debug boxes.
#include "core/math/Box.h"
#include "core/math/Geometry3D.h"
#include "engine/render/Render.h"
#include "engine/render/SortGroups.h"
#include "engine/resource/GeometryMeta.h"
#include "engine/resource/ShaderParams.h"
#include "engine/visibility/LineRender.h"
#include "engine/visibility/RenderScene.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/World.h"
#include "engine/vuriviru/entity/EntityVuriviru.h"
#include "squirrel/bind/EntitiesManagerShared.h"

#include <cmath>

namespace SquirrelBind
{
namespace CEntitiesManager
{
namespace
{
// Null for anything but a live mesh, so the setters below need a single test and quietly do
// nothing for other entities.
CEntityMesh* LiveMesh(CEntity* entity) { return LiveAs<CEntityMesh>(entity, MaskMesh); }
// Narrower than LiveMesh: the scale, dissolve and sub-mesh visibility functions go through it and
// ignore other kinds of mesh.
CEntityStaticMesh* LiveStaticMesh(CEntity* entity) { return LiveAs<CEntityStaticMesh>(entity, MaskStaticMesh); }

// A null name from the script is looked up as an empty one.
EShaderParam ParamByName(const char* name) { return ShaderParam::GetByName(String(name ? name : "")); }
String ChunkName(const char* name) { return String(name ? name : ""); }

// A chunk index of the mesh's chunk records; false for one outside them.
bool IsChunkOf(const CEntityMesh* mesh, int chunk)
{
    // The sign is tested before the cast, so -1 is refused as such and not compared as 4294967295.
    // With 3 records, 0 to 2 pass. mesh must not be null; the callers test it first.
    return chunk >= 0 && static_cast<unsigned>(chunk) < mesh->GetChunkShaderDataCount();
}

// One parameter on every chunk, on a chunk by index or on the chunks of a
// name, as a vector or a scalar.
void SetAll(CEntity* entity, EShaderParam param, const Vec4& value, bool multiply)
{
    // multiply travels unchanged to the mesh. Of the setters with a fixed parameter, the two
    // SetEmissiveMultiplierMultiplier functions pass true and the others false.
    if (CEntityMesh* mesh = LiveMesh(entity))
        mesh->SetMaterialParamAll(param, value, multiply);
}
void SetAllf(CEntity* entity, EShaderParam param, float value, bool multiply)
{
    if (CEntityMesh* mesh = LiveMesh(entity))
        mesh->SetMaterialParamAllf(param, value, multiply);
}
// mesh is tested before IsChunkOf reads it, and only a checked index is cast and passed on. An
// index outside the records leaves the mesh unchanged.
void SetChunk(CEntity* entity, EShaderParam param, const Vec4& value, int chunk, bool multiply)
{
    CEntityMesh* mesh = LiveMesh(entity);
    if (mesh && IsChunkOf(mesh, chunk))
        mesh->SetMaterialParamChunk(param, value, static_cast<unsigned>(chunk), multiply);
}
void SetChunkf(CEntity* entity, EShaderParam param, float value, int chunk, bool multiply)
{
    CEntityMesh* mesh = LiveMesh(entity);
    if (mesh && IsChunkOf(mesh, chunk))
        mesh->SetMaterialParamChunkf(param, value, static_cast<unsigned>(chunk), multiply);
}
// The mesh itself resolves the chunk name, so there is no index to check here.
void SetNamed(CEntity* entity, EShaderParam param, const Vec4& value, const char* chunkName, bool multiply)
{
    if (CEntityMesh* mesh = LiveMesh(entity))
        mesh->SetMaterialParamChunkName(param, value, ChunkName(chunkName), multiply);
}

// Gives the screen queries a const camera. It may be null, and each query tests for that before
// using it.
const CEntityCamera* Camera() { return GWorld->GetCamera(); }
// The render size is read again on each call, so a changed resolution takes effect with the next
// query.
float ScreenWidth() { return static_cast<float>(GRender.m_renderWidth); }
float ScreenHeight() { return static_cast<float>(GRender.m_renderHeight); }
} // namespace

// --- Material parameters ---

EShaderParam FindMaterialParam(const char* name) { return ParamByName(name); }

// The parameter name is resolved on each call, even when the entity turns out to be no mesh. The
// setters with a fixed SP_ parameter do without that lookup.
void SetMaterialParamAll(CEntity* entity, const char* param, float x, float y, float z, float w, bool multiply)
{
    SetAll(entity, ParamByName(param), Vec4(x, y, z, w), multiply);
}
void SetMaterialParamChunkByIndex(CEntity* entity, const char* param, int chunk, float x, float y, float z, float w,
                                  bool multiply)
{
    SetChunk(entity, ParamByName(param), Vec4(x, y, z, w), chunk, multiply);
}
void SetMaterialParamChunk(CEntity* entity, const char* param, const char* chunkName, float x, float y, float z,
                           float w, bool multiply)
{
    SetNamed(entity, ParamByName(param), Vec4(x, y, z, w), chunkName, multiply);
}
void SetColoring(CEntity* entity, float x, float y, float z, float w)
{
    SetAll(entity, SP_fColoring, Vec4(x, y, z, w), false);
}
void SetChunkColoring(CEntity* entity, float x, float y, float z, float w, int chunk)
{
    SetChunk(entity, SP_fColoring, Vec4(x, y, z, w), chunk, false);
}
// Scalar form of the parameter that SetEmissiveMultiplier4f sets as a vector. The functions with a
// doubled Multiplier in their name address this same parameter and differ only in passing true for
// multiply.
void SetEmissiveMultiplier(CEntity* entity, float value) { SetAllf(entity, SP_fEmissiveMultiplier, value, false); }
void SetEmissiveMultiplier4f(CEntity* entity, float x, float y, float z, float w)
{
    SetAll(entity, SP_fEmissiveMultiplier, Vec4(x, y, z, w), false);
}
void SetEmissiveMultiplierMultiplier(CEntity* entity, float value)
{
    SetAllf(entity, SP_fEmissiveMultiplier, value, true);
}
void SetEmissiveMultiplierMultiplier4f(CEntity* entity, float x, float y, float z, float w)
{
    SetAll(entity, SP_fEmissiveMultiplier, Vec4(x, y, z, w), true);
}
void SetChunkEmissiveMultiplier(CEntity* entity, float value, int chunk)
{
    SetChunkf(entity, SP_fEmissiveMultiplier, value, chunk, false);
}
void SetChunkEmissiveMultiplier4f(CEntity* entity, float x, float y, float z, float w, int chunk)
{
    SetChunk(entity, SP_fEmissiveMultiplier, Vec4(x, y, z, w), chunk, false);
}
// Calls the mesh directly, because the helpers above have a by-name form for vectors only.
void SetChunkEmissiveMultiplierByName(CEntity* entity, float value, const char* chunkName)
{
    if (CEntityMesh* mesh = LiveMesh(entity))
        mesh->SetMaterialParamChunkNamef(SP_fEmissiveMultiplier, value, ChunkName(chunkName), false);
}
void SetAlphaTest(CEntity* entity, float value) { SetAllf(entity, SP_fAlphaTest, value, false); }
void SetChunkAlphaTest(CEntity* entity, float value, int chunk)
{
    SetChunkf(entity, SP_fAlphaTest, value, chunk, false);
}
void SetAlphaMultiplier(CEntity* entity, float value) { SetAllf(entity, SP_fAlphaMultiplier, value, false); }
void SetChunkAlphaMultiplier(CEntity* entity, float value, int chunk)
{
    SetChunkf(entity, SP_fAlphaMultiplier, value, chunk, false);
}
void SetDistanceFadeOut(CEntity* entity, float x, float y, float z, float w)
{
    SetAll(entity, SP_vDistanceFadeOut, Vec4(x, y, z, w), false);
}
// Picks its chunks by name, where the other vector setters with a fixed parameter take all chunks
// or an index.
void SetUVscroll(CEntity* entity, float x, float y, float z, float w, const char* chunkName)
{
    SetNamed(entity, SP_BaseUVScaleScroll, Vec4(x, y, z, w), chunkName, false);
}

// Reads the default for the material set that the mesh has at the moment. A missing mesh, chunk or
// parameter gives an empty script object and no table, so the script can tell it from a default of
// four zeros.
CScriptObject GetDefaultMaterialParam(CEntity* entity, const char* param, const char* chunkName)
{
    const CEntityMesh* mesh = LiveMesh(entity);
    const int chunk = mesh ? mesh->GetChunkByName(chunkName ? chunkName : "") : -1;
    Vec4 value;
    // chunk is -1 when mesh is null, so the first test ends the condition before mesh is used. It
    // also keeps a negative index away from the cast to unsigned.
    if (chunk < 0 || !mesh->GetDefaultMaterialParam(String(param ? param : ""), static_cast<unsigned>(chunk),
                                                    mesh->m_materialSet, value))
        return CScriptObject();
    CScriptObject table = CScriptObject::CreateTable();
    table.Set("X", value.x);
    table.Set("Y", value.y);
    table.Set("Z", value.z);
    table.Set("W", value.w);
    return table;
}

// --- Sets, blinking, outlines, shadows ---

void SetMaterialSetByName(CEntity* entity, const char* name)
{
    if (CEntityMesh* mesh = LiveMesh(entity))
        mesh->SetMaterialSetByName(name ? name : "");
}
void SetBlinking(CEntity* entity, int mode)
{
    if (CEntityMesh* mesh = LiveMesh(entity))
        mesh->SetBlinking(mode);
}
void SetChunkBlinking(CEntity* entity, int mode, int chunk)
{
    CEntityMesh* mesh = LiveMesh(entity);
    if (mesh && IsChunkOf(mesh, chunk))
        mesh->SetChunkBlinking(mode, static_cast<unsigned>(chunk));
}
void SetAllChunksOutlined(CEntity* entity, bool outlined)
{
    if (CEntityMesh* mesh = LiveMesh(entity))
        mesh->SetAllChunksOutlined(outlined);
}
void SetChunkOutlined(CEntity* entity, int chunk, bool outlined)
{
    CEntityMesh* mesh = LiveMesh(entity);
    if (mesh && IsChunkOf(mesh, chunk))
        mesh->SetChunkOutlined(chunk, outlined);
}
void SetOutlineGroup(CEntity* entity, unsigned group, float strength)
{
    if (CEntityMesh* mesh = LiveMesh(entity))
        mesh->SetOutlineGroup(group, strength);
}
// The flag is set on skinned meshes only, hence the narrower filter than in the other outline
// functions.
void SetOutlineAllChunksRendered(CEntity* entity, bool all)
{
    if (auto* mesh = LiveAs<CEntitySkinnedMesh>(entity, MaskSkinnedMesh))
        mesh->m_outlineAllChunksRendered = all;
}
// The mode is stored in the mesh as passed, with no range check, and SetRainMapState does the same
// with its state. The caller has to supply a meaningful value.
void SetShadows(CEntity* entity, int mode)
{
    if (CEntityMesh* mesh = LiveMesh(entity))
        mesh->m_shadowMode = mode;
}
void SetRainMapState(CEntity* entity, int state)
{
    if (CEntityMesh* mesh = LiveMesh(entity))
        mesh->m_rainMapState = state;
}
void SetDirectionalStrength(CEntity* entity, float strength)
{
    if (CEntityMesh* mesh = LiveMesh(entity))
        mesh->SetDirectionalStrength(strength);
}

// --- Static meshes ---

void SetMeshVisible(CEntity* entity, const char* name, bool visible)
{
    if (CEntityStaticMesh* mesh = LiveStaticMesh(entity))
        mesh->SetMeshVisible(visible, String(name ? name : ""));
}
// One factor for the three axes; SetScaleXYZ with three equal values has the same effect.
void SetScale(CEntity* entity, float scale)
{
    if (CEntityStaticMesh* mesh = LiveStaticMesh(entity))
        mesh->SetRenderScale(Vec3(scale, scale, scale));
}
void SetScaleXYZ(CEntity* entity, float x, float y, float z)
{
    if (CEntityStaticMesh* mesh = LiveStaticMesh(entity))
        mesh->SetRenderScale(Vec3(x, y, z));
}
void ManualDissolve(CEntity* entity, float amount)
{
    if (CEntityStaticMesh* mesh = LiveStaticMesh(entity))
        mesh->ManualDissolve(amount);
}

// --- Any entity, saved state, counts ---

void SetVisibilityEvents(CEntity* entity, bool enable)
{
    // Any live entity qualifies, not only meshes, because the filter is kept by the render scene
    // and the entity is just its key.
    entity = LiveEntity(entity);
    if (entity)
        GWorld->GetRenderScene()->FilterVisibilityEventsByEntity(entity, enable);
}
// A result of true means that a live mesh was found and asked to write itself; it says nothing
// about what was written. Deserialize follows the same rule.
bool Serialize(CEntity* entity, CScriptObject target)
{
    CEntityMesh* mesh = LiveMesh(entity);
    if (!mesh)
        return false;
    mesh->Serialize(target);
    return true;
}
bool Deserialize(CEntity* entity, CScriptObject source)
{
    CEntityMesh* mesh = LiveMesh(entity);
    if (!mesh)
        return false;
    mesh->Deserialize(source);
    return true;
}

// Adds up the primitives of the mesh's chunks that were visible in the last frame, so the number
// changes with the view. Id 0 and an entity that is no mesh give 0.
int GetPolyCount(int id)
{
    const CEntity* entity = id != 0 ? GWorld->GetEntity(id) : nullptr;
    if (!HasKind(entity, MaskMesh))
        return 0;
    const CRenderScene* scene = GWorld->GetRenderScene();
    constexpr unsigned short AlwaysDrawn = 0xFFFF; // visibility id -1
    int polygons = 0;
    // slot counts the entity's own chunk entries. GetChunkVisId takes the slot, but GetChunk wants
    // the index that GetChunkIndex returns for it, so the two numbers must not be mixed up.
    for (unsigned slot = 0; slot < entity->GetChunkCount(); ++slot)
    {
        const unsigned short visId = entity->GetChunkVisId(slot);
        // 65535 is -1 in 16 bits and names no visibility record, so it is tested first and the
        // scene is not asked. Chunks of 100, 50 and 30 primitives with ids 65535, 7 and 8, of
        // which only 7 was visible, give 100 + 50 = 150.
        if (visId != AlwaysDrawn && !scene->WasEntityVisibleLastFrame(visId))
            continue;
        // A slot that leads to no chunk adds nothing to the sum.
        if (const CChunk* chunk = entity->GetChunk(entity->GetChunkIndex(slot)))
            polygons += static_cast<int>(chunk->m_primCount);
    }
    return polygons;
}
int GetPolyCountShadows(int) { return 0; }

// --- Screen queries and debug boxes ---

CScriptObject GetChunkBoundingBox(CEntity* entity, const char* chunkName)
{
    // The chunk has to be found by name before its box is read; an unknown one gives an empty
    // script object in place of a table.
    const CEntityMesh* mesh = LiveMesh(entity);
    if (!mesh || mesh->GetChunkByName(chunkName ? chunkName : "") < 0)
        return CScriptObject();
    return BoxTable(mesh->GetChunkBoundingBox(chunkName));
}

// Projects the entity's box with the current camera. A table is returned in every case: its four
// values are -1 together when there is no live entity, no camera or no visible rectangle. rect is
// read only when visible is true, since nothing else vouches for its contents.
CScriptObject GetBoundingBox2D(CEntity* entity)
{
    entity = LiveEntity(entity);
    const CEntityCamera* camera = Camera();
    Vec4 rect;
    bool visible = false;
    if (entity && camera)
    {
        if (HasKind(entity, CEntity::TYPE_VURIVIRU))
        {
            // The box of this kind is given in its own space, so its transform is multiplied in
            // ahead of the view-projection. The box in the other branch goes through the
            // view-projection alone.
            const auto* vuriviru = static_cast<const CEntityVuriviru*>(entity);
            visible = vuriviru->GetBoundingBoxOS().ToScreenBoundingRectClipN(vuriviru->GetTransformForBoundingBoxOS() *
                                                                                 camera->GetViewProj(),
                                                                             camera->GetNear(), Vec2(0.0f, 0.0f), rect);
        }
        else
            visible = entity->GetBoundingBox().ToScreenBoundingRectClipN(camera->GetViewProj(), camera->GetNear(),
                                                                         Vec2(0.0f, 0.0f), rect);
    }
    // The rectangle is left, top, right, bottom of the screen, y down.
    CScriptObject table = CScriptObject::CreateTable();
    // rect holds fractions of the screen: a left edge of 0.25 on a width of 1920 gives MinX 480.
    table.Set("MinX", visible ? rect.x * ScreenWidth() : -1.0f);
    table.Set("MinY", visible ? rect.y * ScreenHeight() : -1.0f);
    table.Set("MaxX", visible ? rect.z * ScreenWidth() : -1.0f);
    table.Set("MaxY", visible ? rect.w * ScreenHeight() : -1.0f);
    return table;
}

void DrawBoundingBox(CEntity* entity, int color)
{
    entity = LiveEntity(entity);
    if (entity)
        GLineRender.DrawBox(color, entity->GetBoundingBox(), SG_Overlay2);
}

// distance runs along the ray from its near point, not from the camera's position. Without a
// camera the result is the origin.
Vec3 ScreenToSpacePoint(float x, float y, float distance)
{
    const CEntityCamera* camera = Camera();
    if (!camera)
        return Vec3(0.0f, 0.0f, 0.0f);
    Vec3 nearPoint;
    Vec3 farPoint;
    // The incoming y counts down from the top, while GetRay is given y counted from the bottom: on
    // a height of 1080, y = 100 becomes 980.
    camera->GetRay(Vec2(x, ScreenHeight() - y), nearPoint, farPoint);
    const Vec3 ray = farPoint - nearPoint;
    const float length = std::sqrt(Dot(ray, ray));
    // If both ends of the ray coincide, there is no direction to normalise. The x axis stands in,
    // which avoids a division by zero.
    const Vec3 direction = length > 1e-7f ? ray / length : Vec3(1.0f, 0.0f, 0.0f);
    return nearPoint + direction * distance;
}

Vec3 ScreenToSpace(float x, float y, float distance) { return Vec3(ScreenToSpacePoint(x, y, distance)); }

// Turns a screen point into a unit vector by undoing the projection. The camera's position and
// rotation do not enter, so the direction is relative to the camera, with its axes reordered. (1,
// 0, 0) is returned without a camera or a screen size, and for a point that yields no usable
// direction.
Vec3 ScreenDirection(float x, float y)
{
    const CEntityCamera* camera = Camera();
    const float width = ScreenWidth();
    const float height = ScreenHeight();
    if (!camera || width <= 0.0f || height <= 0.0f)
        return Vec3(1.0f, 0.0f, 0.0f);
    const Matrix& inverseProjection =
        camera->GetMatrix(CAMERA_MODE_WORLD, CEntityCamera::MATRIX_INV_PROJ, CEntityCamera::VARIANT_CENTRE);
    // Pixels become coordinates from -1 to 1 with y turned upwards. At 1920 by 1080, the point
    // (1440, 270) gives x = 2880 / 1920 - 1 = 0.5 and y = 1 - 540 / 1080 = 0.5.
    const Vec4 clip = inverseProjection.Transform(Vec4(2.0f * x / width - 1.0f, 1.0f - 2.0f * y / height, 0.0f, 1.0f));
    // The perspective divide needs a non-zero w. With w = 0 the vector becomes zero, and the
    // length test below then returns the x axis.
    const Vec3 view = clip.w != 0.0f ? Vec3(clip.x, clip.y, clip.z) / clip.w : Vec3(0.0f, 0.0f, 0.0f);
    // The reordering at the end only swaps and negates components, so this length still normalises
    // the result: the view vector (0, 0, -2) has length 2 and comes out as (0, 1, 0).
    const float length = std::sqrt(Dot(view, view));
    if (length <= 1e-7f)
        return Vec3(1.0f, 0.0f, 0.0f);
    // View axes in the world's order: x right, -z ahead, y up.
    return Vec3(view.x, -view.z, view.y) / length;
}

// The result is the unit direction from ScreenDirection, not a point in the world; ScreenToSpace
// gives a point.
Vec3 GetPositionFromScreen(float x, float y) { return Vec3(ScreenDirection(x, y)); }

Vec3 ClosestPointOnSegment3D(float x, float y, float z, float startX, float startY, float startZ, float endX,
                             float endY, float endZ)
{
    return Vec3(Math::ClosestPointOnSegment3D(Vec3(x, y, z), Vec3(startX, startY, startZ), Vec3(endX, endY, endZ)));
}

// Fetches the camera itself rather than through Camera(), whose const pointer would not do for a
// call that may change the camera. Without a camera or a live skybox nothing happens.
void ParentSkyboxToCamera(CEntity* skybox, bool flat)
{
    auto* camera = GWorld->GetCamera();
    skybox = LiveEntity(skybox);
    if (camera && skybox)
        camera->ParentSkybox(skybox, flat);
}

// Acts on the camera that is current at the time of this call, which has to be the one the skybox
// was parented to for the pair to match.
void UnparentSkyboxFromCamera(CEntity* skybox)
{
    auto* camera = GWorld->GetCamera();
    skybox = LiveEntity(skybox);
    if (camera && skybox)
        camera->UnparentSkybox(skybox);
}
} // namespace CEntitiesManager
} // namespace SquirrelBind
