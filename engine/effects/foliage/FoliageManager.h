#pragma once
// The foliage of the current level: the manager GFoliageManager owns the
// level's foliage graph (CFoliageGraph, whose blocks are CFoliageElement),
// loads it from and saves it to the level's foliage file (the level name +
// ".fol", a binary object file: the graph, the section version, then one
// instancing grid per draw batch) and computes it.
//
// An element says which mesh grows on which named mesh of the spawn
// geometry, how dense, scaled and far drawn. Computing the graph makes one
// hidden static-mesh entity per distinct (geometry, material set), one draw
// batch per distinct entity and drawing parameters, sorted by decreasing
// mesh size, rasterises each spawn mesh into a density field of half-metre
// cells and places the instances by one running seed into the batches'
// grids (CQuadTree).
//
// The manager counts the replacements of its graph (Init, Load, Reset,
// Shutdown), so that a viewer of the graph can tell its pointer is stale.
//
// Failure: a missing or unreadable foliage file leaves an empty graph and
// Load answers false; a file of another section version keeps its elements
// and no grids; Save without a level name or with an unwritable file logs
// and answers false; Compute without its spawn geometry logs and keeps the
// instances it had.
//
// Threads: the manager's recursive mutex is held while the graph is
// replaced or computed, and by the foliage gather job while it reads it.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Box.h"
#include "core/math/Vector.h"
#include "core/system/Mutex.h"
#include "engine/effects/foliage/QuadTree.h"
#include "engine/reflection/FoliageScaling.h"
#include "engine/reflection/Graph.h"

#include <cstdint>

class CClassDescription;
class CEntityStaticMesh;
class CGeometryRes;

class CFoliageElementBase : public CGraphBlock
{
public:
    // The other's settings but its position.
    virtual void Copy(const CFoliageElementBase* other) = 0;
};

class CFoliageElement final : public CFoliageElementBase
{
public:
    static inline CClassDescription* s_classDesc = nullptr;
    // editorPos, spawnMesh, geometry, materialSet, alignWithNormal, scaleMin,
    // scaleMax, scaleWithDistanceMode, densityMin, densityMax, rangeLOD0,
    // rangeLOD1.
    static void FillProperties(TDynArray<CProperty>& properties);

    const char* GetClassName() const override { return "CFoliageElement"; }
    const TDynArray<CProperty>* GetProperties() const override;
    // A stored four-byte scaling mode of another type, 0 to 3.
    void OnTypeChanged(const String& propertyName, const String& storedTypeName, void* storedValue) override;
    // "Geometry: <geometry>".
    String GetLabel() const override;
    // Shared by the elements growing on one spawn mesh.
    uint32_t GetBodyColor() const override;
    bool AllowDelete() const override { return true; }
    void Copy(const CFoliageElementBase* other) override;

    String m_spawnMesh = String("*");
    String m_geometry;
    String m_materialSet;
    bool m_alignWithNormal = false;
    Vec3 m_scaleMin = {1.0f, 1.0f, 1.0f};
    Vec3 m_scaleMax = {1.0f, 1.0f, 1.0f};
    EFoliageScaling m_scaleWithDistanceMode = EFoliageScaling::Dissolve;
    float m_densityMin = 1.0f;
    float m_densityMax = 1.0f;
    float m_rangeLOD0 = 10.0f;
    float m_rangeLOD1 = 13.0f;
    int32_t m_batchIndex = -1; // not stored; set by SpawnEntities
};

class CFoliageGraph final : public CGraph
{
public:
    static inline CClassDescription* s_classDesc = nullptr;
    static constexpr uint32_t SECTION_VERSION = 14;
    // Density-field cells per metre.
    static constexpr float SCALE = 2.0f;
    // spawnGeometry, seed.
    static void FillProperties(TDynArray<CProperty>& properties);

    struct SEntityInfo
    {
        String m_geometry;
        String m_materialSet;
        CEntityStaticMesh* m_entity = nullptr; // owned by the world
        float m_size = 0.0f;                   // 0 when the mesh could not be made
    };

    struct SBatch
    {
        int32_t m_entityIndex = -1;
        EFoliageScaling m_scalingMode = EFoliageScaling::None;
        float m_rangeLOD0 = 0.0f;
        float m_rangeLOD1 = 0.0f;
        uint8_t m_shaderBinding = 2; // 3 for the dissolving variant
        float m_size = 0.0f;
        int32_t m_sortIndex = 0;
    };

    // One density-field cell.
    struct SFieldValue
    {
        float m_density;
        float m_height;
        float m_normal[3]; // all 0 where no triangle covered the cell
    };

    ~CFoliageGraph() override;

    const char* GetClassName() const override { return "CFoliageGraph"; }
    const TDynArray<CProperty>* GetProperties() const override;
    // The graph, the section version and the grids.
    void Serialize(IObjectSerializer& serializer) override;
    // The graph and the version; the grids only at this version.
    void Deserialize(IObjectSerializer& serializer) override;

    // Rebuilds the entities, the batches and every instance; callers hold
    // the manager's mutex.
    void Compute();
    void SpawnEntities();
    void DeleteEntities();
    void DeleteQuadTrees();
    void RebindShaders();

    // The field of the spawn geometry's meshes of that name ("*": all), its
    // size and origin; grows the level box. Freed with delete[].
    static SFieldValue* CreateDensityField(const CGeometryRes* spawnGeometry, const String& meshName, unsigned& width,
                                           unsigned& height, Vec3& origin, Box& levelBox);
    // Appends the element's instances to objects, advancing the seed; the
    // instances beyond the packed position range are skipped and counted.
    static void AddVegetation(const CFoliageElement* element, int& seed, const SFieldValue* field, unsigned width,
                              unsigned height, Vec3 origin, CQuadTree::Array<CQuadTree::SObject>& objects,
                              uint32_t& skipped);
    // The placement's random draw: advances the seed, answers (0, 1].
    static float Random(int& seed);

    String m_spawnGeometry;
    int32_t m_seed = 0x12345678;
    TDynArray<CQuadTree*> m_quadTrees; // owned, one per batch
    TDynArray<SEntityInfo> m_entities;
    TDynArray<SBatch> m_batches;

protected:
    bool AcceptsBlock(const CGraphItem& item) const override;

private:
    // The batch's mesh box: its chunks' boxes moved inward by their margins.
    Box MeshBoxOf(const SBatch& batch) const;
};

class CFoliageManager
{
public:
    static constexpr const char* FILE_EXT = ".fol";

    // The foliage classes with the class manager (after its Init).
    static void RegisterClasses();

    void Init();
    void Shutdown();
    // Empties the level name; a new empty graph.
    void Reset();
    // A new graph read from the level's foliage file, if it has one.
    bool Load(const String& levelName);
    bool Save();
    void Compute();
    CFoliageGraph* GetFoliageGraph() const { return m_graph; }
    // How many times the graph was replaced.
    uint32_t GetGraphReplacements() const { return m_graphReplacements; }
    CMutex& GetMutex() { return m_mutex; }

    String m_levelName; // of the last Load; empty after Reset

private:
    void ReplaceGraph(CFoliageGraph* graph);

    CFoliageGraph* m_graph = nullptr; // owned
    uint32_t m_graphReplacements = 0;
    CMutex m_mutex;
};

extern CFoliageManager GFoliageManager;

// The manager as the world's map loading sees it (and the instance renderer
// as the player's movement does), for the shell to install.
class IWorldFoliage;
IWorldFoliage& FoliageWorldHook();
