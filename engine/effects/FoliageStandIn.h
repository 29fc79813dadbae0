#pragma once
// Stand-in for the foliage until it is built, under the real names: the
// manager GFoliageManager with the level's foliage graph (CFoliageGraph,
// whose blocks are CFoliageElement) and their property tables, loaded from
// and saved to the level's foliage file (the level name + ".fol", a binary
// object file) as far as the graph's elements go. A saved file holds the
// graph, the section version and no instancing grids; a read file's grids
// are not kept. Compute and the drawing are not built: Compute records its
// call in GStandInCalls, as Load and Reset do.
//
// The manager counts the replacements of its graph (Init, Load, Reset,
// Shutdown), so that a viewer of the graph can tell its pointer is stale.
//
// Failure: a missing or unreadable foliage file leaves an empty graph and
// Load answers false; Save without a level name or with an unwritable file
// logs and answers false.
//
// Threads: the main thread (and the loading thread while the main thread
// waits for it).

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/reflection/FoliageScaling.h"
#include "engine/reflection/Graph.h"

#include <cstdint>

class CClassDescription;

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
    int32_t m_batchIndex = -1; // not stored
};

class CFoliageGraph final : public CGraph
{
public:
    static inline CClassDescription* s_classDesc = nullptr;
    static constexpr uint32_t SECTION_VERSION = 14;
    // spawnGeometry, seed.
    static void FillProperties(TDynArray<CProperty>& properties);

    const char* GetClassName() const override { return "CFoliageGraph"; }
    const TDynArray<CProperty>* GetProperties() const override;
    // The graph, the section version and a grid count of 0.
    void Serialize(IObjectSerializer& serializer) override;
    // The graph and the version; grids are not kept.
    void Deserialize(IObjectSerializer& serializer) override;

    String m_spawnGeometry;
    int32_t m_seed = 0x12345678;

protected:
    bool AcceptsBlock(const CGraphItem& item) const override;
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

    String m_levelName; // of the last Load; empty after Reset

private:
    void ReplaceGraph(CFoliageGraph* graph);

    CFoliageGraph* m_graph = nullptr; // owned
    uint32_t m_graphReplacements = 0;
};

extern CFoliageManager GFoliageManager;
