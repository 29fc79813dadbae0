// The foliage manager and graph: the element and graph classes with their
// property tables, the entities and batches derived from the elements, the
// computation driver and the level's foliage file.
#include "engine/effects/foliage/FoliageManager.h"

#include "core/base/MurmurHash.h"
#include "core/base/Sort.h"
#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "engine/effects/foliage/InstanceRenderer.h"
#include "engine/reflection/ClassManager.h"
#include "engine/reflection/ObjectSerializer.h"
#include "engine/reflection/ObjectSerializerBinaryFile.h"
#include "engine/reflection/PropertyList.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/World.h"
#include "engine/world/WorldFoliage.h"

#include <algorithm>
#include <cstring>

// Turns a level's foliage elements into world entities, draw batches and instance grids, and keeps
// the graph and its grids in the level's file. Loading deserializes the graph and then derives
// entities and batches from its elements, while computing derives them again and fills new grids
// from the spawn geometry. Three arrays are tied together by position: a batch names its entity by
// index, an element names its batch by index, and Compute makes grid t for batch t. Entities and
// batches are therefore cleared together, and element indices are remapped after the batches are
// sorted. Load, Reset, Shutdown and Compute take the manager's mutex; the graph's own methods take
// no lock.
CFoliageManager GFoliageManager;

namespace
{
constexpr uint32_t BodyColourSeed = 0x12345678;
// Leaves three bits in each colour channel, so a channel is one of eight values from 0x00 to 0x70
// and the bodies stay dark.
constexpr uint32_t BodyColourMask = 0x707070;
constexpr uint32_t Opaque = 0xFF000000;
// Stored modes 0 to 3 are accepted; OnTypeChanged drops anything from 4 up.
constexpr uint32_t ScalingModes = 4;
constexpr uint8_t ShaderBindInstanced = 2;
constexpr uint8_t ShaderBindInstancedDissolve = 3;
// The smallest serialized grid: four fields, three counts, the 200.0 and the magic.
constexpr uint32_t SmallestTreeBytes = 9 * 4;

// A class that is not registered yet has a null description and gets one shared empty table, so
// callers can iterate the result without a null test.
const TDynArray<CProperty>* PropertiesOf(const CClassDescription* description)
{
    static const TDynArray<CProperty> none;
    return description ? description->GetProperties() : &none;
}

// Keeps the order of m_blocks, which matters twice: it decides the order in which batches are
// first created, and the order in which elements of one batch draw from the running seed. The
// pointers are borrowed from the graph.
TDynArray<CFoliageElement*> ElementsOf(const CGraph& graph)
{
    TDynArray<CFoliageElement*> elements;
    for (CGraphItem* item : graph.m_blocks)
        if (auto* element = dynamic_cast<CFoliageElement*>(item))
            elements.PushBack(element);
    return elements;
}

bool SameKey(const CFoliageGraph::SBatch& a, const CFoliageGraph::SBatch& b)
{
    return a.m_entityIndex == b.m_entityIndex && a.m_scalingMode == b.m_scalingMode && a.m_rangeLOD0 == b.m_rangeLOD0 &&
           a.m_rangeLOD1 == b.m_rangeLOD1 && a.m_shaderBinding == b.m_shaderBinding;
}

// The manager as the world's map loading sees it, and the renderer as the
// player's movement does.
class CFoliageWorldHook final : public IWorldFoliage
{
public:
    bool Load(const String& levelName) override { return GFoliageManager.Load(levelName); }
    void Reset() override { GFoliageManager.Reset(); }
    void SetPlayerPosition(const Vec3& position) override { GInstanceRenderer.SetPlayerPosition(position); }
};

CFoliageWorldHook GFoliageWorldHook;
} // namespace

IWorldFoliage& FoliageWorldHook() { return GFoliageWorldHook; }

// --- Element ---

void CFoliageElement::FillProperties(TDynArray<CProperty>& properties)
{
    using T = CFoliageElement;
    // A default-built element supplies the density defaults, so the initialisers in the class stay
    // the single place to change them.
    const T defaults;
    // The base class's properties go in first, ahead of the element's own.
    CGraphItem::FillProperties(properties);
    AppendProperty<T, String>(properties, "String", "spawnMesh", &T::m_spawnMesh, 0);
    AppendProperty<T, String>(properties, "String", "geometry", &T::m_geometry, 0);
    AppendProperty<T, String>(properties, "String", "materialSet", &T::m_materialSet, 0);
    AppendProperty<T, bool>(properties, "Bool", "alignWithNormal", &T::m_alignWithNormal, 0);
    AppendProperty<T, Vec3>(properties, "Vec3", "scaleMin", &T::m_scaleMin, 0);
    AppendProperty<T, Vec3>(properties, "Vec3", "scaleMax", &T::m_scaleMax, 0);
    AppendProperty<T, EFoliageScaling>(properties, "EFoliageScaling", "scaleWithDistanceMode",
                                       &T::m_scaleWithDistanceMode, 0);
    AppendProperty<T, float>(properties, "Float", "densityMin", &T::m_densityMin, PROPERTY_RANGED,
                             CProperty::Ranges(defaults.m_densityMin, 0.0f, 5.0f));
    AppendProperty<T, float>(properties, "Float", "densityMax", &T::m_densityMax, PROPERTY_RANGED,
                             CProperty::Ranges(defaults.m_densityMax, 0.0f, 5.0f));
    AppendProperty<T, float>(properties, "Float", "rangeLOD0", &T::m_rangeLOD0, 0);
    AppendProperty<T, float>(properties, "Float", "rangeLOD1", &T::m_rangeLOD1, 0);
}

const TDynArray<CProperty>* CFoliageElement::GetProperties() const { return PropertiesOf(s_classDesc); }

// Converts a scaling mode that was stored under another type. The stored type's name is ignored,
// so storedValue must point to at least four readable bytes. A value of 2 is taken over; a value
// of 4 or more leaves the current mode as it is.
void CFoliageElement::OnTypeChanged(const String& propertyName, const String&, void* storedValue)
{
    if (!storedValue || propertyName != String("scaleWithDistanceMode"))
        return;
    uint32_t mode = 0;
    // Copying the bytes avoids any assumption about the alignment or type of the stored value.
    std::memcpy(&mode, storedValue, sizeof(mode));
    if (mode < ScalingModes)
        m_scaleWithDistanceMode = static_cast<EFoliageScaling>(mode);
}

String CFoliageElement::GetLabel() const { return String::PrintfToString("Geometry: %s", m_geometry.c_str()); }

uint32_t CFoliageElement::GetBodyColor() const
{
    // The characters, with the seed mixed with the stored length (the
    // terminator counted): the hash itself mixes in the characters' length.
    const uint32_t length = m_spawnMesh.Length();
    // MurmurHash2 starts from its seed XORed with the length, so XORing the length in here cancels
    // that step. For a three-character name the seed carries 4 ^ 3, the hash XORs 3 again, and
    // BodyColourSeed ^ 4 remains.
    const uint32_t seed = BodyColourSeed ^ (length + 1) ^ length;
    return (MurmurHash2(m_spawnMesh.c_str(), length, seed) & BodyColourMask) | Opaque;
}

// Null, an element of another class and the element itself all leave this one unchanged.
// m_batchIndex is not copied either: it belongs to the last SpawnEntities run and stays as it was
// until the next one.
void CFoliageElement::Copy(const CFoliageElementBase* other)
{
    const auto* source = dynamic_cast<const CFoliageElement*>(other);
    if (!source || source == this)
        return;
    m_spawnMesh = source->m_spawnMesh;
    m_geometry = source->m_geometry;
    m_materialSet = source->m_materialSet;
    m_alignWithNormal = source->m_alignWithNormal;
    m_scaleMin = source->m_scaleMin;
    m_scaleMax = source->m_scaleMax;
    m_scaleWithDistanceMode = source->m_scaleWithDistanceMode;
    m_densityMin = source->m_densityMin;
    m_densityMax = source->m_densityMax;
    m_rangeLOD0 = source->m_rangeLOD0;
    m_rangeLOD1 = source->m_rangeLOD1;
}

// --- Graph ---

void CFoliageGraph::FillProperties(TDynArray<CProperty>& properties)
{
    using T = CFoliageGraph;
    AppendProperty<T, String>(properties, "String", "spawnGeometry", &T::m_spawnGeometry, 0);
    AppendProperty<T, int32_t>(properties, "Int", "seed", &T::m_seed, 0);
}

// The two kinds of content are released differently: entities belong to the world and are
// destroyed through it, while the grids are owned here and deleted directly.
CFoliageGraph::~CFoliageGraph()
{
    DeleteEntities();
    DeleteQuadTrees();
}

const TDynArray<CProperty>* CFoliageGraph::GetProperties() const { return PropertiesOf(s_classDesc); }

bool CFoliageGraph::AcceptsBlock(const CGraphItem& item) const
{
    return dynamic_cast<const CFoliageElement*>(&item) != nullptr;
}

// Deserialize reads in this same order, so the two must change together. The version stands before
// the grid count so that a reader can stop there without touching grids of another layout.
void CFoliageGraph::Serialize(IObjectSerializer& serializer)
{
    CGraph::Serialize(serializer);
    serializer.WriteUInt32(SECTION_VERSION);
    serializer.WriteUInt32(m_quadTrees.Count());
    for (CQuadTree* tree : m_quadTrees)
        tree->Serialize(serializer);
}

void CFoliageGraph::Deserialize(IObjectSerializer& serializer)
{
    CGraph::Deserialize(serializer);
    // The old grids go before the version is tested, so a mismatch leaves the graph with its
    // elements and no grids instead of grids from an earlier state.
    DeleteQuadTrees();
    unsigned version = 0;
    serializer.ReadUInt32(version);
    if (version != SECTION_VERSION)
        return;
    unsigned count = 0;
    serializer.ReadUInt32(count);
    // Bounds the count by what the remaining bytes could hold, before anything is allocated. With
    // 3600 bytes left and 36 bytes for the smallest grid, 100 grids pass and 101 are refused.
    // Dividing the bytes avoids the 32-bit overflow that multiplying a huge count could cause.
    if (count > serializer.GetReadBytesLeft() / SmallestTreeBytes)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "CQuadTree::Deserialize magic number mismatch\n");
        return;
    }
    for (unsigned i = 0; i < count; ++i)
    {
        auto* tree = new CQuadTree;
        tree->Deserialize(serializer);
        m_quadTrees.PushBack(tree);
    }
}

// Clears the batches along with the entities because a batch refers to its entity by index. The
// elements keep their old m_batchIndex until SpawnEntities sets it again.
void CFoliageGraph::DeleteEntities()
{
    // Also run when the manager shuts down, which may follow the world's end.
    for (SEntityInfo& info : m_entities)
        if (info.m_entity && GWorld)
            GWorld->DestroyEntity(info.m_entity);
    m_entities = TDynArray<SEntityInfo>();
    m_batches = TDynArray<SBatch>();
}

void CFoliageGraph::DeleteQuadTrees()
{
    for (CQuadTree* tree : m_quadTrees)
        delete tree;
    m_quadTrees = TDynArray<CQuadTree*>();
}

void CFoliageGraph::RebindShaders()
{
    for (SEntityInfo& info : m_entities)
        if (info.m_entity)
            info.m_entity->RebindShaders();
}

// Derives entities and batches from the elements in three steps: find or create the entity of each
// (geometry, material set) pair, find or create the batch of each key, then sort the batches and
// remap the elements. Earlier entities are destroyed first, so running it again does not pile them
// up. The grids are not touched, which lets Load run it after reading them.
void CFoliageGraph::SpawnEntities()
{
    DeleteEntities();
    TDynArray<CFoliageElement*> elements = ElementsOf(*this);
    // Runs parallel to m_entities, which DeleteEntities has just emptied; the two are pushed
    // together below.
    TDynArray<bool> created; // per entity info
    for (CFoliageElement* element : elements)
    {
        int32_t entityIndex = -1;
        for (uint32_t i = 0; i < m_entities.Count(); ++i)
            if (m_entities[i].m_geometry == element->m_geometry &&
                m_entities[i].m_materialSet == element->m_materialSet)
                entityIndex = static_cast<int32_t>(i);
        // The manager outlives the world, and its graph is read without one
        // too (the file's checks): only a world takes the entities.
        if (entityIndex < 0 && GWorld)
        {
            SEntityInfo info;
            info.m_geometry = element->m_geometry;
            info.m_materialSet = element->m_materialSet;
            info.m_entity = new CEntityStaticMesh;
            const bool made = info.m_entity->Create(element->m_geometry, String("*"), element->m_materialSet, true);
            if (made)
            {
                // The size is the longest side of the raw box after scaling by scaleMax: a 1 x 1 x
                // 4 mesh with scaleMax (2, 2, 1) has sides 2, 2 and 4 and gets size 4. It is set
                // by the first element that names the pair; later elements sharing the entity do
                // not change it.
                const Box raw = info.m_entity->GetRawBoundingBox();
                const Vec3& s = element->m_scaleMax;
                const Vec3 extent(raw.max.x * s.x - raw.min.x * s.x, raw.max.y * s.y - raw.min.y * s.y,
                                  raw.max.z * s.z - raw.min.z * s.z);
                info.m_size = std::max({extent.x, extent.y, extent.z});
            }
            entityIndex = static_cast<int32_t>(m_entities.Count());
            // A failed entity is recorded too, so later elements with the same pair find it and do
            // not try the creation again, and DeleteEntities can still destroy it.
            m_entities.PushBack(info);
            created.PushBack(made);
        }
        // Elements without a usable entity, or without a world, leave the loop with -1, and
        // Compute then places no instances for them.
        element->m_batchIndex = -1;
        if (entityIndex < 0 || !created[static_cast<uint32_t>(entityIndex)])
            continue;

        SBatch key;
        key.m_entityIndex = entityIndex;
        key.m_scalingMode = element->m_scaleWithDistanceMode;
        key.m_rangeLOD0 = element->m_rangeLOD0;
        key.m_rangeLOD1 = element->m_rangeLOD1;
        key.m_shaderBinding = element->m_scaleWithDistanceMode == EFoliageScaling::Dissolve
                                  ? ShaderBindInstancedDissolve
                                  : ShaderBindInstanced;
        int32_t batchIndex = -1;
        for (uint32_t b = 0; b < m_batches.Count() && batchIndex < 0; ++b)
            if (SameKey(m_batches[b], key))
                batchIndex = static_cast<int32_t>(b);
        if (batchIndex < 0)
        {
            key.m_size = m_entities[static_cast<uint32_t>(entityIndex)].m_size;
            // Remembers the position before sorting, which is the number the elements hold until
            // the remap below.
            key.m_sortIndex = static_cast<int32_t>(m_batches.Count());
            batchIndex = key.m_sortIndex;
            m_batches.PushBack(key);
        }
        element->m_batchIndex = batchIndex;
    }

    // Largest meshes first: they keep their place when the instance buffer runs out.
    if (!m_batches.Empty())
        HeapSort(m_batches.begin(), m_batches.end(),
                 [](const SBatch& a, const SBatch& b) { return a.m_size > b.m_size; });
    // Inverts the sort. If batches 0, 1 and 2 have sizes 2, 5 and 3, the sorted order is 1, 2, 0,
    // so newIndex becomes {2, 0, 1} and an element holding 0 now holds 2. Without this step
    // elements would point at other elements' batches.
    TDynArray<int32_t> newIndex;
    newIndex.Resize(m_batches.Count());
    for (uint32_t position = 0; position < m_batches.Count(); ++position)
        newIndex[static_cast<uint32_t>(m_batches[position].m_sortIndex)] = static_cast<int32_t>(position);
    for (CFoliageElement* element : elements)
        if (element->m_batchIndex >= 0)
            element->m_batchIndex = newIndex[static_cast<uint32_t>(element->m_batchIndex)];
}

// Answers a zero box when the entity index is out of range or the entity has no geometry or
// chunks, so BuildGrid gets finite bounds in those cases.
Box CFoliageGraph::MeshBoxOf(const SBatch& batch) const
{
    const Box zero(Vec3(0, 0, 0), Vec3(0, 0, 0));
    if (batch.m_entityIndex < 0 || static_cast<uint32_t>(batch.m_entityIndex) >= m_entities.Count())
        return zero;
    const CEntityStaticMesh* entity = m_entities[static_cast<uint32_t>(batch.m_entityIndex)].m_entity;
    const CGeometryRes* geometry = entity ? entity->GetGeometry() : nullptr;
    if (!geometry || geometry->GetChunks().Empty())
        return zero;
    Box box = Box::Empty();
    const ChunkArray& chunks = geometry->GetChunks();
    const ChunkMaterialArray& materials = geometry->GetChunkMaterials();
    for (uint32_t c = 0; c < chunks.Count(); ++c)
    {
        // A chunk without a material entry counts as having no margin.
        const float margin = c < materials.Count() ? materials[c].m_displacementBound : 0.0f;
        const Vec3 low = chunks[c].m_bounds.min + Vec3(margin, margin, margin);
        const Vec3 high = chunks[c].m_bounds.max - Vec3(margin, margin, margin);
        box.min = Vec3(std::min(box.min.x, low.x), std::min(box.min.y, low.y), std::min(box.min.z, low.z));
        box.max = Vec3(std::max(box.max.x, high.x), std::max(box.max.y, high.y), std::max(box.max.z, high.z));
    }
    return box;
}

// Checks the spawn geometry before changing anything, which is why a failure keeps the previous
// instances. After that the order is fixed: SpawnEntities gives the batches and indices, one empty
// grid is made per batch, the fields fill the grids, and the grids are built last.
void CFoliageGraph::Compute()
{
    CGeometryRes* spawn = GGeomRes.GetRes(m_spawnGeometry + "(CPU)", 0);
    if (!spawn || !spawn->IsMetaLoaded())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "CFoliageGraph::Compute: cannot load spawn geometry '%s'!\n",
                          m_spawnGeometry.c_str());
        // A resource that was found but has no loaded metadata still holds the reference taken by
        // GetRes, so this exit releases it just as the normal end does.
        if (spawn)
            spawn->RemoveRef(0);
        return;
    }
    SpawnEntities();
    TDynArray<CFoliageElement*> elements = ElementsOf(*this);
    // Collects the distinct spawn mesh names in order of first use, so each field is rasterised
    // once however many elements share it. Elements with an empty name grow nowhere.
    TDynArray<String> meshNames;
    for (const CFoliageElement* element : elements)
        if (!element->m_spawnMesh.IsEmpty() && !meshNames.Contains(element->m_spawnMesh))
            meshNames.PushBack(element->m_spawnMesh);

    DeleteQuadTrees();
    for (uint32_t b = 0; b < m_batches.Count(); ++b)
        m_quadTrees.PushBack(new CQuadTree);

    // Works on a copy, so m_seed stays unchanged and computing again from the same input starts
    // the same sequence. The copy runs on through all names, batches and elements; adding
    // instances for an early element therefore moves those of the later ones.
    int seed = m_seed;
    Box levelBox = Box::Empty();
    uint32_t skipped = 0;
    for (const String& name : meshNames)
    {
        unsigned width = 0, height = 0;
        Vec3 origin(0, 0, 0);
        SFieldValue* field = CreateDensityField(spawn, name, width, height, origin, levelBox);
        // Visits the elements batch by batch, which fixes the order in which they use the seed. An
        // element with batch index -1 matches no t and consumes no draws.
        for (uint32_t t = 0; t < m_batches.Count(); ++t)
            for (const CFoliageElement* element : elements)
                if (element->m_spawnMesh == name && element->m_batchIndex == static_cast<int32_t>(t))
                    AddVegetation(element, seed, field, width, height, origin, m_quadTrees[t]->m_objects, skipped);
        delete[] field;
    }
    if (skipped)
        GLogSystem.PrintF(nullptr, LOG_WARNING,
                          "CFoliageGraph::Compute: %u instances outside the packed position range skipped\n", skipped);
    // Has to wait until all names are done, because each field may still grow the level box that
    // the grids are built over.
    for (uint32_t t = 0; t < m_quadTrees.Count(); ++t)
        m_quadTrees[t]->BuildGrid(levelBox, MeshBoxOf(m_batches[t]));
    spawn->RemoveRef(0);
}

// --- Manager ---

void CFoliageManager::RegisterClasses()
{
    CFoliageElement::s_classDesc = GClassManager.RegisterDescribedClass<CFoliageElement>("CFoliageElement");
    CFoliageGraph::s_classDesc = GClassManager.RegisterDescribedClass<CFoliageGraph>("CFoliageGraph");
}

// Deletes the old graph, so pointers from GetFoliageGraph become stale here. The counter is needed
// besides the pointer because a later graph may be allocated at the address of an earlier one.
void CFoliageManager::ReplaceGraph(CFoliageGraph* graph)
{
    delete m_graph;
    m_graph = graph;
    ++m_graphReplacements;
}

void CFoliageManager::Init() { ReplaceGraph(new CFoliageGraph); }

void CFoliageManager::Shutdown()
{
    CMutex::CScopedLock lock(&m_mutex);
    // Leaves no graph behind; Save and Compute both test for that.
    ReplaceGraph(nullptr);
}

void CFoliageManager::Reset()
{
    CMutex::CScopedLock lock(&m_mutex);
    // With the name empty, Save refuses to write until a Load sets a level again.
    m_levelName = String();
    ReplaceGraph(new CFoliageGraph);
}

bool CFoliageManager::Load(const String& levelName)
{
    CMutex::CScopedLock lock(&m_mutex);
    ReplaceGraph(new CFoliageGraph);
    // Set before the file is looked for, so a level that has no foliage file yet can still be
    // computed and saved under its name.
    m_levelName = levelName;
    const String path = levelName + FILE_EXT;
    if (!GFileSystem.IsFileExisting(path))
        return false;
    auto file = GFileSystem.OpenFileForRead(path, true);
    if (!file->GetFile()->IsValid())
        return false;
    CObjectSerializerBinaryFile reader{Ptr<CFileReaderContainer>(file.Get())};
    if (!reader.m_valid)
        return false;
    // Moves the reader past the class name to where Deserialize begins. The result is not needed,
    // since the graph object already exists.
    reader.ReadClassName();
    m_graph->Deserialize(reader);
    // Entities, batches and the elements' batch indices are not in the file, so they are derived
    // again from the elements just read.
    m_graph->SpawnEntities();
    return true;
}

bool CFoliageManager::Save()
{
    if (m_levelName.IsEmpty())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot save foliage: empty filename!\n");
        return false;
    }
    const String path = m_levelName + FILE_EXT;
    auto file = GFileSystem.OpenFileForWrite(path);
    if (!m_graph || !file->GetFile()->IsValid())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot save foliage: %s\n", path.c_str());
        return false;
    }
    // The writer completes the file when it goes.
    CObjectSerializerBinaryFile writer{Ptr<CFileWriterContainer>(file.Get())};
    if (writer.m_valid)
        m_graph->Serialize(writer);
    return true;
}

void CFoliageManager::Compute()
{
    // Held for the whole computation, because entities, batches and grids do not match one another
    // until it ends.
    CMutex::CScopedLock lock(&m_mutex);
    if (m_graph)
        m_graph->Compute();
}
