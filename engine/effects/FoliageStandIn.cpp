// The foliage, until it is built: the graph and element classes with their
// property tables, and the manager that replaces, loads and saves the graph.
#include "engine/effects/FoliageStandIn.h"

#include "core/base/MurmurHash.h"
#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "core/log/StandInCalls.h"
#include "engine/reflection/ClassManager.h"
#include "engine/reflection/ObjectSerializer.h"
#include "engine/reflection/ObjectSerializerBinaryFile.h"
#include "engine/reflection/PropertyList.h"

#include <cstring>

// Describes the foliage graph and its elements to the reflection system and keeps one graph in
// memory, read from and written to a file named after the level. The property lists come from the
// descriptions that RegisterClasses stores. Init, Reset, Load and Shutdown replace the graph
// through ReplaceGraph, which deletes the old one. Load also remembers the level name, from which
// Save builds its path.
CFoliageManager GFoliageManager;

namespace
{
constexpr uint32_t BodyColourSeed = 0x12345678;
constexpr uint32_t BodyColourMask = 0x707070;
constexpr uint32_t Opaque = 0xFF000000;
constexpr uint32_t ScalingModes = 4;

const TDynArray<CProperty>* PropertiesOf(const CClassDescription* description)
{
    // Stands in for the list of a class not yet registered, so that callers get an empty list and
    // not null. It is static because its address is returned.
    static const TDynArray<CProperty> none;
    return description ? description->GetProperties() : &none;
}
} // namespace

// --- Element ---

void CFoliageElement::FillProperties(TDynArray<CProperty>& properties)
{
    using T = CFoliageElement;
    // A freshly constructed element supplies the default values of the two ranged densities, so
    // they follow the class's own initial values.
    const T defaults;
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

void CFoliageElement::OnTypeChanged(const String& propertyName, const String&, void* storedValue)
{
    if (!storedValue || propertyName != String("scaleWithDistanceMode"))
        return;
    uint32_t mode = 0;
    std::memcpy(&mode, storedValue, sizeof(mode));
    // The stored bytes are taken as a 32-bit number and cast only when below 4: 3 is accepted,
    // while 4 leaves the current mode as it is. storedValue must therefore have at least four
    // readable bytes.
    if (mode < ScalingModes)
        m_scaleWithDistanceMode = static_cast<EFoliageScaling>(mode);
}

String CFoliageElement::GetLabel() const { return String::PrintfToString("Geometry: %s", m_geometry.c_str()); }

uint32_t CFoliageElement::GetBodyColor() const
{
    // The same spawn mesh always gives the same colour. The mask keeps three bits in each of the
    // low three bytes, so none exceeds 0x70: a hash of 0xDEADBEEF becomes 0x203060, then
    // 0xFF203060 with the top byte set.
    return (MurmurHash2(m_spawnMesh.c_str(), m_spawnMesh.Length(), BodyColourSeed) & BodyColourMask) | Opaque;
}

void CFoliageElement::Copy(const CFoliageElementBase* other)
{
    const auto* source = dynamic_cast<const CFoliageElement*>(other);
    // The cast gives null for a null pointer as well as for another element class; in both cases
    // this element keeps its values.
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

const TDynArray<CProperty>* CFoliageGraph::GetProperties() const { return PropertiesOf(s_classDesc); }

bool CFoliageGraph::AcceptsBlock(const CGraphItem& item) const
{
    return dynamic_cast<const CFoliageElement*>(&item) != nullptr;
}

void CFoliageGraph::Serialize(IObjectSerializer& serializer)
{
    CGraph::Serialize(serializer);
    serializer.WriteUInt32(SECTION_VERSION);
    serializer.WriteUInt32(0); // no instancing grids
}

void CFoliageGraph::Deserialize(IObjectSerializer& serializer)
{
    // The base graph comes first because Serialize writes it first; reading the version earlier
    // would take bytes of the graph for it.
    CGraph::Deserialize(serializer);
    unsigned version = 0;
    serializer.ReadUInt32(version);
}

// --- Manager ---

void CFoliageManager::RegisterClasses()
{
    // GetProperties of both classes reads these pointers.
    CFoliageElement::s_classDesc = GClassManager.RegisterDescribedClass<CFoliageElement>("CFoliageElement");
    CFoliageGraph::s_classDesc = GClassManager.RegisterDescribedClass<CFoliageGraph>("CFoliageGraph");
}

void CFoliageManager::ReplaceGraph(CFoliageGraph* graph)
{
    // The manager owns the graph, so pointers to the old one are dead after this call. graph may
    // be null, as in Shutdown, but must not be the current graph, which is deleted before the
    // pointer is stored.
    delete m_graph;
    m_graph = graph;
    ++m_graphReplacements;
}

void CFoliageManager::Init() { ReplaceGraph(new CFoliageGraph); }

void CFoliageManager::Shutdown() { ReplaceGraph(nullptr); }

void CFoliageManager::Reset()
{
    GStandInCalls.Record("CFoliageManager::Reset");
    m_levelName = String();
    ReplaceGraph(new CFoliageGraph);
}

bool CFoliageManager::Load(const String& levelName)
{
    GStandInCalls.Record("CFoliageManager::Load");
    // The graph and the level name are replaced before the file is looked for. A level without a
    // foliage file returns false but leaves an empty graph under its name, which Save can then
    // write.
    ReplaceGraph(new CFoliageGraph);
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
    // Read to move past the name; the graph object already exists, so the result is not needed.
    reader.ReadClassName();
    m_graph->Deserialize(reader);
    return true;
}

bool CFoliageManager::Save()
{
    // The name is empty after Reset, until the next Load sets it.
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

void CFoliageManager::Compute() { GStandInCalls.Record("CFoliageManager::Compute"); }
