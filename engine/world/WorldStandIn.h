#pragma once
// Stand-in for the world until it is built: what start-up, the frame,
// shutdown, the gameplay recorder and the debug drawing call of CWorld, under
// the real names. The world holds only the entities handed to CreateEntity
// (an entity does not register itself here) and, unless a caller sets one,
// no camera. The world's transform manager holds the attached entities'
// transforms; the stand-in's ticks do not update it. The world owns the render scene and
// runs its frame in the world's order: the ticks start the occluder and
// visibility jobs (and advance the material parameter animators, and fit the
// sun's cascades to the scene's camera), the gather writes a scene that a
// caller sets (a camera and drawables) and any records placed into it
// (IWorldLevel) into the renderer's write list and has the render scene's
// visible objects gather theirs (the sample level registers its meshes and
// lights there), the gather wait raises the visibility events. Entities carry
// their id, type and agent and the gather calls the render scene makes; the
// light entity carries its record; the camera carries the matrices, position
// and distance multipliers the visibility work reads. The world replaces this
// file.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/log/Log.h"
#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/movement/MoveAgentStandIn.h"
#include "engine/physics/PhysicsStandIn.h"
#include "engine/render/Render.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/MaterialParamUpdater.h"
#include "engine/resource/ShaderBind.h"
#include "engine/visibility/RenderScene.h"
#include "engine/world/TransformManager.h"
#include "engine/world/WorldVars.h"

#include <cmath>
#include <cstdint>
#include <cstring>

class CFragmentListMT;

class CEntity
{
public:
    // Type flags.
    enum eType : uint32_t
    {
        ET_None = 0,
        ET_Occluder = 2,
        ET_Lightning = 256,
    };

    explicit CEntity(eType type = ET_None)
        : m_type(type)
    {
    }
    virtual ~CEntity() = default;
    // The entity's agent id; -1: none.
    virtual int GetAgent() const { return -1; }
    // Write the chunk's fragments for the views whose bits are set in
    // viewMask (1 camera, 2 shadow cascades, 4 mirror): on the main thread,
    // and from a gather job into its own fragment list.
    virtual void GatherRenderListPerChunk(unsigned short /*chunk*/, unsigned short /*viewMask*/,
                                          const Box& /*box*/) const
    {
    }
    virtual void GatherRenderListPerChunkMT(CFragmentListMT& /*list*/, unsigned short /*chunk*/,
                                            unsigned short /*viewMask*/, const Box& /*box*/) const
    {
    }
    // Debug gathers: once per entity, then once per chunk.
    virtual void DebugGatherRenderList() const {}
    virtual void DebugGatherRenderListPerChunk(unsigned short /*chunk*/, unsigned short /*viewMask*/,
                                               const Box& /*box*/) const
    {
    }
    // Transform ticks, issued by the transform manager to owners whose
    // transform changed: on the main thread, then in two rounds of jobs.
    virtual void TransformTick() {}
    virtual void TransformTickPrepareMT() {}
    virtual void TransformTickMT() {}
    // Parents the entity's transform under parent's (null: to the top).
    void SetParent(CEntity* parent) const
    {
        if (m_transformId == CTransformManager::InvalidId || !GTransformManager)
        {
            GLogSystem.PrintF(nullptr, LOG_ERROR, "Trying to SetParent on detached CEntity: 0x%p (parent: 0x%p)\n",
                              static_cast<const void*>(this), static_cast<const void*>(parent));
            return;
        }
        GTransformManager->SetParent(m_transformId, parent ? parent->m_transformId : CTransformManager::InvalidId);
    }
    // The local transform lives in the transform manager while attached.
    virtual Vec3 GetLocalPosition() const
    {
        return IsAttachedTransform() ? GTransformManager->GetLocalPosition(m_transformId) : m_localPosition;
    }
    virtual Quaternion GetLocalRotation() const
    {
        return IsAttachedTransform() ? GTransformManager->GetLocalRotation(m_transformId) : m_localRotation;
    }
    void SetLocalTransform(const Vec3& position, const Quaternion& rotation)
    {
        m_localPosition = position;
        m_localRotation = rotation;
        if (!IsAttachedTransform())
            return;
        GTransformManager->SetLocalPosition(m_transformId, position);
        GTransformManager->SetLocalRotation(m_transformId, rotation);
        GTransformManager->InvalidateRecursiveMT(m_transformId);
    }
    virtual void SetVisible(bool visible) { m_visible = visible; }
    int GetId() const { return m_id; }

    int m_id = 0; // slot of the world's entity table; 0: not registered, or destroyed
    eType m_type;
    int m_transformId = CTransformManager::InvalidId; // -1 while detached
    int m_pausedSlot = -1;                            // position in the world's paused tick list; -1 when absent
    bool m_visible = true;

private:
    bool IsAttachedTransform() const { return m_transformId != CTransformManager::InvalidId && GTransformManager; }

    Vec3 m_localPosition{0.0f, 0.0f, 0.0f};
    Quaternion m_localRotation = Quaternion::Identity();
};

class CEntityLightning : public CEntity
{
public:
    CEntityLightning()
        : CEntity(ET_Lightning)
    {
    }
    void SetUpdateable(bool) {}
    static void InitGeometry() {}
    static void FreeGeometry() {}
};

// A light as the render scene holds it: its record, written into the frame's
// light array by the gather of the visible lights (one job).
class CEntityLight : public CEntity
{
public:
    void GatherRenderListPerChunkMT(CFragmentListMT& /*list*/, unsigned short /*chunk*/, unsigned short /*viewMask*/,
                                    const Box& /*box*/) const override
    {
        if (m_visible)
            GRender.GetCurrentRenderList().m_lights.PushBack(m_light);
    }

    CLightObject m_light;
};

class CEntityCamera : public CEntity
{
public:
    // The camera's transform update: tells the sector manager where it is.
    void TransformUpdateCamera() { GSectorManager.UpdateCameraPosition(m_worldPosition); }
    void UpdateMirror() {}
    void RenderFade() {}
    // The pixel position of a world point (z: the clip depth over w); false
    // when the point lies behind the camera. y follows clip y upwards.
    bool ProjectToScreen(Vec3& out, const Vec3& world) const
    {
        const Vec4 clip = m_viewProj.Transform(Vec4(world.x, world.y, world.z, 1.0f));
        if (clip.w <= 0.0f)
            return false;
        out = Vec3((clip.x / clip.w * 0.5f + 0.5f) * m_width, (clip.y / clip.w * 0.5f + 0.5f) * m_height,
                   clip.z / clip.w);
        return true;
    }

    const Vec3& GetWorldPosition() const { return m_worldPosition; }
    // The distance multipliers 0.5 / tan(angle / 2 x fov / 65), angles and
    // fov in degrees: objects, shadows, lights, decals and the mirror from
    // their dissolve angles, the cascades from 0.0001 degree.
    void UpdateDistanceVisMult()
    {
        const auto mult = [this](float angle)
        { return 0.5f / std::tan(angle * 3.14159265f / 180.0f * 0.5f * m_fov / 65.0f); };
        m_distanceVisMult = mult(VDissolveAngle.GetFloat());
        m_distanceVisMultShadow = mult(VDissolveAngleShadow.GetFloat());
        m_distanceVisMultLight = mult(VDissolveAngleLight.GetFloat());
        m_distanceVisMultDecals = mult(VDissolveAngleDecals.GetFloat());
        m_distanceVisMultCascade = mult(0.0001f);
        m_distanceVisMultMirror = mult(VDissolveAngleMirror.GetFloat());
    }

    float m_fovMultiplier = 1.0f;
    float m_fov = 65.0f;                             // degrees
    Matrix m_view = Matrix::Identity();              // world to camera space, looking along -z
    Matrix m_projection = Matrix::Identity();        // camera to clip space, depth 0..1
    Matrix m_viewProj = Matrix::Identity();          // world to clip space, the centre view
    Matrix m_invViewProj = Matrix::Identity();       // clip to world; what GetRay unprojects with
    Matrix m_mirrorInvViewProj = Matrix::Identity(); // the mirrored camera's clip to world
    Matrix m_mirrorWorld = Matrix::Identity();       // the mirrored camera's world matrix
    Vec3 m_worldPosition = {0.0f, 0.0f, 0.0f};
    float m_nearZ = 0.1f; // a copy of r_nearZ
    float m_farZ = 1000.0f;
    float m_distanceVisMult = 1.0f;
    float m_distanceVisMultShadow = 1.0f;
    float m_distanceVisMultLight = 1.0f;
    float m_distanceVisMultDecals = 1.0f;
    float m_distanceVisMultCascade = 1.0f;
    float m_distanceVisMultMirror = 1.0f;
    float m_width = 0.0f; // the render target's size in pixels
    float m_height = 0.0f;
};

// The camera of the stand-in's scene.
struct SWorldSceneCamera
{
    Matrix m_view = Matrix::Identity();       // world to camera, looking along -z
    Matrix m_projection = Matrix::Identity(); // camera to clip space, clip depth 0..1
    float m_fov = 1.0f;                       // radians
    float m_nearZ = 0.1f;
    float m_farZ = 1000.0f;
};

// One draw of the stand-in's scene: what its fragment gets.
struct SWorldSceneDrawable
{
    uint16_t m_geometry = 0;
    uint16_t m_shader = 0;
    uint16_t m_textures[10] = {}; // pixel-shader slots 0..9
    uint32_t m_sortGroup = 0;     // ESortGroup
    Box m_bounds{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    uint32_t m_primType = 3; // triangle list
    uint32_t m_baseVertex = 0;
    uint32_t m_startIndex = 0;
    uint32_t m_count = 0; // indices, or vertices without an index buffer
    uint32_t m_flags = 0; // the fragment's flags
    uint8_t m_blendState = 2;
    uint8_t m_depthStencilState = 0;
    uint8_t m_rasterizerState = 0;
    TDynArray<CBParam> m_constants; // written into the fragment's constant block
};

struct SWorldScene
{
    SWorldSceneCamera m_camera;
    TDynArray<SWorldSceneDrawable> m_drawables;
    float m_outlineAlpha[3] = {}; // strengths of outline groups 1..3
};

// Records of a caller's own placed into the stand-in world, which gathers
// them on the main thread every frame after the scene's drawables.
class IWorldLevel
{
public:
    virtual void GatherRenderList(CRenderList& list) = 0;

protected:
    ~IWorldLevel() = default;
};

class CWorld : public CPhysicsWorld
{
public:
    CWorld() { m_transformManager.SetRenderScene(&m_renderScene); }
    ~CWorld()
    {
        if (GSectorManager.m_renderScene == &m_renderScene)
            GSectorManager.m_renderScene = nullptr;
    }
    CWorld(const CWorld&) = delete;
    CWorld& operator=(const CWorld&) = delete;
    // Has the sector manager re-sector this world's objects after a
    // regeneration.
    void Init() { GSectorManager.m_renderScene = &m_renderScene; }
    // The world's frame, as the shell calls it: Tick (or PausedTick while
    // paused), RunGatherRenderListJobs, then WaitForGatherRenderListJobs. The
    // ticks update the views (the sun's cascades fitted to the camera), start
    // the occluder jobs, apply the queued grid moves and start the visibility
    // jobs; nothing else moves in the stand-in.
    void Tick(float dt)
    {
        m_renderScene.MarkForWrite();
        CMaterialParamUpdater::UpdateAll(dt);
        UpdateViews();
        m_renderScene.RunUpdateOccludersJobs();
        m_renderScene.UnmarkForWrite();
        m_renderScene.FlushVisGridUpdates();
        m_renderScene.Merge();
        m_renderScene.RunUpdateVisibilityJobs();
    }
    void PausedTick()
    {
        UpdateViews();
        m_renderScene.RunUpdateOccludersJobs();
        m_renderScene.FlushVisGridUpdates();
        m_renderScene.RunUpdateVisibilityJobs();
    }
    // Main thread: writes the camera, the world block and the scene's
    // drawables into the renderer's write list, then has the visible objects
    // write theirs (through the render scene's gather jobs; below r_vis 2
    // every registered object, here). A menu level of 2 makes the frame a
    // menu frame.
    void RunGatherRenderListJobs(int menuLevel, bool)
    {
        CRenderList& list = GRender.GetCurrentRenderList();
        list.m_menuFrame = menuLevel == 2 ? 1 : 0;
        WriteCamera(list, m_scene.m_camera);
        WriteWorldBlock(list);
        CFragmentListMT& fragments = list.m_fragmentLists[0];
        for (const SWorldSceneDrawable& drawable : m_scene.m_drawables)
            WriteFragment(fragments, drawable);
        if (m_level)
            m_level->GatherRenderList(list);
        m_renderScene.WaitForVisibilityJobs();
        if (VVis.GetInt() < 2)
            GatherEveryObject(fragments);
        else
            m_renderScene.RunGatherRenderListJobs(menuLevel == 2, false);
    }
    // Waits for the gather jobs; then, when asked and the frame is no menu
    // frame, raises the visibility events.
    void WaitForGatherRenderListJobs(int menuLevel, bool fireEvents)
    {
        m_renderScene.WaitForGatherRenderListJobs();
        if (fireEvents && menuLevel != 2 && VVis.GetInt() >= 2)
            m_renderScene.FireVisiblityEvents();
    }
    // Entity table: slot 0 stays empty, so id 0 is never handed out; ids are
    // never reused.
    int CreateEntity(CEntity* entity)
    {
        if (m_entities.Empty())
            m_entities.PushBack(nullptr);
        entity->m_id = static_cast<int>(m_entities.Count());
        m_entities.PushBack(entity);
        return entity->m_id;
    }
    // Null for an id outside the table and for a destroyed entity.
    CEntity* GetEntity(int id) const
    {
        return id >= 0 && static_cast<uint32_t>(id) < m_entities.Count() ? m_entities[id] : nullptr;
    }
    // Empties the entity's slot; the object stays the caller's.
    void DestroyEntity(CEntity* entity)
    {
        if (entity->m_id == 0)
            return;
        m_entities[entity->m_id] = nullptr;
        entity->m_id = 0;
    }
    // The sun's three cascades fitted to the scene's camera (WorldCSM.cpp);
    // main thread, after the camera update. The gather copies them into the
    // write list.
    void UpdateCSMMatrices();
    // The four split distances for near a and far b.
    static void CSMComputeSplits(float out[4], float nearDist, float farDist);
    // The bounding sphere of the camera frustum between two distances, its
    // centre in the light frame.
    void CSMComputeFrustumSphere(Vec3& centre, float& radius, float nearDist, float farDist,
                                 const Matrix& lightView) const;
    // That sphere's box with the centre snapped to whole shadow-map texels.
    void CSMComputeCascadeBSphere(Vec3& boxMin, Vec3& boxMax, float& radius, const Matrix& lightView, float nearDist,
                                  float farDist) const;
    void DeletePendingEntities() {}
    // The pending tick-list update queues (pre-tick, post-tick, post-transform).
    void ClearPendingTickListUpdates() {}
    CEntityCamera* GetCamera() { return m_camera; }
    // The number of id slots of the entity table.
    uint32_t GetEntityTableSize() const { return m_entities.Count(); }
    // No mirror entity exists in the stand-in: callers set the flag.
    bool IsMirrorEnabled() const { return m_mirrorEnabled; }
    // The directional-shadow matrix: the widest (third) cascade's.
    const Matrix& GetShadowMatrix() const { return m_cascadeMatrices[2]; }
    CRenderScene* GetRenderScene() { return &m_renderScene; }
    CTransformManager* GetTransformManager() { return &m_transformManager; }
    const String& GetCurrentMapState() const { return m_currentMapState; }
    // The agent of that id among m_agents, or null.
    CMoveAgent* GetAgent(int id) const
    {
        for (CMoveAgent* agent : m_agents)
            if (agent->m_id == id)
                return agent;
        return nullptr;
    }

    CEntityCamera* m_camera = nullptr; // not owned
    String m_currentMapState;
    TDynArray<CMoveAgent*> m_agents; // not owned
    SWorldScene m_scene;             // main thread; gathered every frame
    IWorldLevel* m_level = nullptr;  // not owned; gathered after the scene's drawables
    TDynArray<CEntity*> m_entities;  // by entity id; not owned
    bool m_mirrorEnabled = false;
    Vec4 m_mirrorPlane = {0.0f, 0.0f, 0.0f, 0.0f};
    // The sun's cascades (UpdateCSMMatrices): world to cascade clip space
    // with depth 0..1 and y up; the same as drawn (y flipped, depth -1..1);
    // each cascade's bounding radius (the fourth is not read).
    Matrix m_cascadeMatrices[3] = {Matrix::Identity(), Matrix::Identity(), Matrix::Identity()};
    Matrix m_cascadeDrawMatrices[3] = {Matrix::Identity(), Matrix::Identity(), Matrix::Identity()};
    float m_cascadeRadii[4] = {};

private:
    CRenderScene m_renderScene; // for the world's whole life

    // The camera's update, then the sun's cascades fitted to it.
    void UpdateViews()
    {
        if (m_camera)
            m_camera->TransformUpdateCamera();
        UpdateCSMMatrices();
    }

    // Every object of the entity and light grids, with every view.
    void GatherEveryObject(CFragmentListMT& fragments) const
    {
        const CVisGrid* grids[2] = {&m_renderScene.m_entityGrid, &m_renderScene.m_lightGrid};
        for (const CVisGrid* grid : grids)
            for (uint32_t index = 0; index < grid->m_objects.Count(); ++index)
            {
                const CVisGrid::SObject& record = grid->m_objects[index];
                if (!record.m_object)
                    continue;
                const CEntity* entity = static_cast<const CEntity*>(record.m_object);
                const Box box = grid->GetObjectBox(static_cast<uint16_t>(index));
                entity->GatherRenderListPerChunk(record.m_id, 7, box);
                entity->GatherRenderListPerChunkMT(fragments, record.m_id, 7, box);
            }
    }

    // Every stereo slot of the camera and the weapon gets the camera. The
    // shader form is the same projection with clip depth -1..1 and y flipped,
    // as everything is drawn (row 0 of a target is the top of the picture;
    // the present turns the back buffer the right way up), so faces that
    // wind counter-clockwise seen from outside are the front ones.
    static void WriteCamera(CRenderList& list, const SWorldSceneCamera& camera)
    {
        Matrix shaderProjection = camera.m_projection;
        for (int row = 0; row < 4; ++row)
        {
            shaderProjection(row, 2) = 2.0f * camera.m_projection(row, 2) - camera.m_projection(row, 3);
            shaderProjection(row, 1) = -camera.m_projection(row, 1);
        }
        const Matrix viewProj = camera.m_view * camera.m_projection;
        const Matrix shaderViewProj = camera.m_view * shaderProjection;
        for (uint32_t m = 0; m < CRenderList::StereoMatrixCount; ++m)
        {
            list.m_cameraProj[m] = list.m_weaponProj[m] = camera.m_projection;
            list.m_cameraViewProj[m] = list.m_weaponViewProj[m] = viewProj;
            list.m_cameraShaderProj[m] = list.m_weaponShaderProj[m] = shaderProjection;
            list.m_cameraShaderViewProj[m] = list.m_weaponShaderViewProj[m] = shaderViewProj;
        }
        list.m_cameraFov = list.m_weaponFov = camera.m_fov;
        list.m_view = camera.m_view;
        list.m_nearZ = camera.m_nearZ;
        list.m_farZ = camera.m_farZ;
    }

    // The sun's cascades; no fog volume or mirror in the stand-in.
    void WriteWorldBlock(CRenderList& list) const
    {
        for (uint32_t cascade = 0; cascade < 3; ++cascade)
        {
            list.m_cascadeMatrices[cascade] = m_cascadeMatrices[cascade];
            list.m_cascadeDrawMatrices[cascade] = m_cascadeDrawMatrices[cascade];
        }
        for (uint32_t i = 0; i < 4; ++i)
            list.m_cascadeRadii[i] = m_cascadeRadii[i];
        for (uint32_t group = 0; group < 3; ++group)
            list.m_outlineAlpha[group] = m_scene.m_outlineAlpha[group];
        list.m_cameraFogVolume = Vec4::ZERO;
        list.m_cameraFogVolumeScalar = 0.0f;
        list.m_fogVolumeFactor = 1.0f;
        list.m_mirrorVisibleCount = 0;
    }

    static void WriteFragment(CFragmentListMT& fragments, const SWorldSceneDrawable& drawable)
    {
        const uint32_t block = fragments.BeginConstBlock(drawable.m_shader);
        // Constants the drawable leaves out read as zero.
        if (fragments.m_currentShader)
            std::memset(fragments.m_constMemory + block, 0, fragments.m_currentShader->m_constantBufferSize);
        for (const CBParam& constant : drawable.m_constants)
            fragments.SetConst(constant);
        fragments.EndConstBlock();
        SFragmentObject& fragment = *fragments.CreateFragment();
        fragment.m_bounds = drawable.m_bounds;
        fragment.m_sortGroup = drawable.m_sortGroup;
        fragment.m_primType = drawable.m_primType;
        fragment.m_baseVertex = drawable.m_baseVertex;
        fragment.m_startIndex = drawable.m_startIndex;
        fragment.m_count = drawable.m_count;
        fragment.m_flags = drawable.m_flags;
        fragment.m_geometry = drawable.m_geometry;
        fragment.m_shader = drawable.m_shader;
        for (uint32_t slot = 0; slot < 10; ++slot)
            fragment.m_textures[slot] = drawable.m_textures[slot];
        fragment.m_blendState = drawable.m_blendState;
        fragment.m_depthStencilState = drawable.m_depthStencilState;
        fragment.m_rasterizerState = drawable.m_rasterizerState;
        fragment.m_constBlock = block;
    }

    CTransformManager m_transformManager;
};

inline CWorld* GWorld = nullptr;
