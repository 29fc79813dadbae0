// The world's map: loading a level's sections as level meshes with their
// static physics objects, unloading them, the map states and the two halves
// of a section switch, the notification of a state's precache objects, the
// geometry cache and the developer's meshes placed before the camera.
#include "core/log/Log.h"
#include "core/log/messagebox/MessageBox.h"
#include "engine/world/WorldEffects.h"
#include "engine/physics/objects/PhysicsObjectStatic.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/visibility/SectorManager.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/WorldFoliage.h"
#include "engine/world/World.h"
#include "engine/world/WorldHost.h"
#include "engine/world/WorldManagers.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptObject.h"
#include "squirrel/host/ScriptStrings.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace
{
// Both names are entered in the state table of each map: "#" with no section and water off, "*"
// with all sections and water on.
constexpr const char* StateNone = "#";
constexpr const char* StateAll = "*";
constexpr uint64_t AllSections = ~uint64_t(0);
// The impact categories of a level section's body.
constexpr uint32_t LevelCollisionCategories = 0x10000000;

// The modulo keeps the shift below 64, since a longer shift of a 64-bit value is undefined in C++.
// Section 65 therefore tests bit 1, as section 1 does.
bool SectionInMask(uint64_t mask, uint32_t section) { return ((mask >> (section % 64)) & 1) != 0; }

// The bit of every integer element of a script array.
uint64_t MaskOfSections(const CScriptObject& sections)
{
    uint64_t mask = 0;
    if (!sections.IsArray())
        return mask;
    const int count = sections.GetSize();
    for (int i = 0; i < count; ++i)
    {
        const CScriptObject element = sections.GetSubElement(i);
        // Elements that are not integers are skipped. [0, 2, 5] gives 1 + 4 + 32 = 37, and a
        // repeated number changes nothing.
        if (element.GetSqType() == OT_INTEGER)
            mask |= uint64_t(1) << (static_cast<unsigned>(element.GetInt()) % 64);
    }
    return mask;
}

// The elements of a script array, each converted to a string.
void AppendStrings(const CScriptObject& array, TDynArray<String>& out)
{
    const int count = array.GetSize();
    for (int i = 0; i < count; ++i)
        out.PushBack(array.GetSubElement(i).GetStringEx());
}

// The directory of the first section followed by "/" and the directory's own
// name: sections in a/b give a/b/b.
String MapNameOfSection(const String& section)
{
    std::string path = section.c_str();
    for (char& c : path)
        c = c == '\\' ? '/' : c;
    std::string directory;
    if (path.size() > 1)
    {
        // Searching from the last character but one ignores a trailing slash: "a/b/" gives the
        // directory "a", just as "a/b" does. The length test above keeps size() - 2 from wrapping
        // around.
        const size_t slash = path.find_last_of('/', path.size() - 2);
        if (slash != std::string::npos)
            directory = path.substr(0, slash);
    }
    // A directory without a slash is its own name: "a/c" gives "a/a".
    const size_t last = directory.find_last_of('/');
    const std::string name = last == std::string::npos ? directory : directory.substr(last + 1);
    return String((directory + "/" + name).c_str());
}

CWorld::SMapState* FindState(CWorld::TMapStates& states, const String& name)
{
    CWorld::TMapStates::PairType* found = states.Find(name);
    return found == states.end() ? nullptr : &found->second;
}

void InsertState(CWorld::TMapStates& states, const char* name, uint64_t mask, bool water)
{
    CWorld::SMapState state;
    state.m_sectionMask = mask;
    state.m_waterEnabled = water;
    states.Insert(String(name), state);
}

// The object calls need the script host's VM; a world run without scripts
// notifies nobody.
bool PrecacheScriptsOpen() { return GSquirrel.m_impl != nullptr; }

// Tells one precache object that its map state was loaded or unloaded: an
// area object by name, else a template's ChangeMapState. False when the
// name is neither.
bool NotifyPrecacheObject(const String& name, bool load)
{
    CScriptCallObject area(GSquirrel.m_world);
    area.SubElement(GSQStr_qm_Area);
    const CScriptObject object =
        area.CallMethod(GSQStr_GetObjectByName).Argument(name.c_str()).Argument(false).ReturnValue();
    if (!object.IsNull())
    {
        CScriptCallObject(object).CallMethod(load ? "OnMapStateLoad" : "OnMapStateUnload").Argument(false);
        return true;
    }
    const CScriptObject found = CScriptCallObject(GSquirrel.m_templatesManager)
                                    .CallMethod(GSQStr_GetTemplate)
                                    .Argument(name.c_str())
                                    .ReturnValue();
    if (found.IsNull())
        return false;
    // A template without ChangeMapState still counts as found, so the caller logs nothing.
    const CScriptObject change = found.GetSubElement("ChangeMapState");
    if (!change.IsNull())
        CScriptCallObject(change).Call().Argument(found).Argument(load);
    return true;
}
} // namespace

void CWorld::LoadMap(const String& name)
{
    // Empties the section list and the state table first, so that this level becomes section 0 and
    // no state of the last map remains.
    UnloadMap();
    GErrorSystem_SetLevelName(name.c_str(), "");
    m_mapName = name;
    GSectorManager.Load(m_mapName);
    WorldFoliage().Load(m_mapName);
    m_mapSections.PushBack(m_mapName);
    InsertState(m_mapStates, StateNone, 0, false);
    InsertState(m_mapStates, StateAll, AllSections, true);
    m_currentMapState = String(StateAll);
    m_currentSectionMask = AllSections;
    LoadMapInternal();
}

void CWorld::LoadMapDelayed(const CScriptObject& sections, const CScriptObject& states, const char* initialState,
                            const char* sectorName, const char* foliageName)
{
    // The old map goes before the arguments are checked, so a refused call leaves the world with
    // no map.
    UnloadMap();
    if (!sections.IsArray() || sections.GetSize() == 0)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "World::LoadMapDelayed MapSections not an array or emtpy!\n");
        return;
    }
    if (!states.IsTable())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "World::LoadMapDelayed MapStates not a table!\n");
        return;
    }
    AppendStrings(sections, m_mapSections);
    m_mapName = MapNameOfSection(m_mapSections[0]);
    GErrorSystem_SetLevelName(m_mapName.c_str(), "");
    GSectorManager.Load(sectorName && sectorName[0] ? String(sectorName) : m_mapName);
    WorldFoliage().Load(foliageName && foliageName[0] ? String(foliageName) : m_mapName);
    // "*" must be in the table before the precache lists are joined below, where its pointer is
    // used without a null check.
    InsertState(m_mapStates, StateNone, 0, false);
    InsertState(m_mapStates, StateAll, AllSections, true);

    {
        CScriptObjectIteration entries(states);
        while (entries.Next())
        {
            const String name = entries.m_key.GetStringEx();
            const CScriptObject& value = entries.m_value;
            SMapState state;
            if (value.IsArray())
            {
                state.m_sectionMask = MaskOfSections(value);
                state.m_waterEnabled = true;
            }
            else if (value.IsTable())
            {
                state.m_sectionMask = MaskOfSections(value.GetSubElement("Sections"));
                const CScriptObject precache = value.GetSubElement("Precache");
                if (precache.IsArray())
                    AppendStrings(precache, state.m_precache);
                const CScriptObject water = value.GetSubElement("Water");
                if (water.IsTable() && water.Exist("Enabled"))
                    state.m_waterEnabled = water.GetSubElement("Enabled").GetBool();
            }
            else
            {
                GLogSystem.PrintF(nullptr, LOG_WARNING,
                                  "World::LoadMapDelayed map state %s not an array or a table, skipping!\n",
                                  name.c_str());
                continue;
            }
            m_mapStates.Insert(name, state);
        }
    }

    // "*" lists the precache objects of every state.
    SMapState* all = FindState(m_mapStates, String(StateAll));
    // An object listed by two states stands here twice, and is then told twice when "*" is loaded
    // or unloaded.
    TDynArray<String> everything;
    for (const TMapStates::PairType& entry : m_mapStates)
        if (&entry.second != all && entry.first != String(StateNone))
            for (const String& object : entry.second.m_precache)
                everything.PushBack(object);
    for (const String& object : everything)
        all->m_precache.PushBack(object);

    const String initial(initialState ? initialState : "");
    if (const SMapState* state = FindState(m_mapStates, initial))
    {
        m_currentMapState = initial;
        m_currentSectionMask = state->m_sectionMask;
    }
    else
    {
        // An unknown initial state falls back to "#": the section meshes are still made, but with
        // load false, and a later switch can load them.
        m_currentSectionMask = 0;
        m_currentMapState = String(StateNone);
        GLogSystem.PrintF(nullptr, LOG_WARNING, "World::LoadMapDelayed map state %s not found!\n", initial.c_str());
    }
    LoadMapInternal();
}

// Returns the mesh unattached; the caller attaches it to the world. A mesh whose Create fails is
// destroyed here, and the caller gets null.
CEntityStaticMesh* CWorld::NewLevelMesh(const String& path, bool load)
{
    auto* mesh = new CEntityStaticMesh();
    if (mesh->Create(path, String(StateAll), String(), load))
        return mesh;
    GLogSystem.PrintF(nullptr, LOG_ERROR, "Failed to load geom %s\n", path.c_str());
    DestroyEntity(mesh);
    return nullptr;
}

void CWorld::LoadMapInternal()
{
    // Each pass pushes exactly one entry, so that m_levelMeshes[n] belongs to m_mapSections[n].
    // The state switch relies on this.
    for (uint32_t section = 0; section < m_mapSections.Count(); ++section)
    {
        const String& path = m_mapSections[section];
        CEntityStaticMesh* mesh = NewLevelMesh(path, SectionInMask(m_currentSectionMask, section));
        if (!mesh)
        {
            m_levelMeshes.PushBack(nullptr); // keeps the later sections at their numbers
            continue;
        }
        mesh->SetLevelMesh(true);

        // Each section gets its physics object now, whether or not the current state includes the
        // section.
        auto* physics = new CPhysicsObjectStatic();
        if (physics->Init(path, Vec3(0.0f, 0.0f, 0.0f), Quaternion(1.0f, 0.0f, 0.0f, 0.0f)))
        {
            physics->m_userData = CPhysicsEntityInfo(mesh, LevelCollisionCategories, 0, 0.0f, 0.0f);
            physics->CheckMaterialForSurfaceVelocity();
            mesh->SetPhysicsObject(physics);
            GLogSystem.PrintF(nullptr, LOG_INFO, "Loaded geom and phys %s\n", path.c_str());
        }
        else
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Failed to load phys %s\n", path.c_str());
            // The mesh was never given this object, so it is freed here. The section is still
            // attached, without physics.
            delete physics;
        }
        mesh->Attach(this);
        m_levelMeshes.PushBack(mesh);
    }
    // What the world holds once the map stands: a level that reloads shows
    // the same counts every time.
    uint32_t entities = 0;
    for (const CEntity* entity : m_entities)
        entities += entity ? 1 : 0;
    GLogSystem.PrintF(nullptr, LOG_INFO,
                      "World: map %s in state %s: %u sections, %u entities (%u attached), %d agents\n",
                      m_mapName.c_str(), m_currentMapState.c_str(), m_mapSections.Count(), entities, m_attached.Count(),
                      GetAgentsCount());
}

void CWorld::Spawn(const String& meshName)
{
    if (!m_camera)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "World::Spawn %s: no camera\n", meshName.c_str());
        return;
    }
    CEntityStaticMesh* mesh = NewLevelMesh(meshName, true);
    if (!mesh)
        return;
    mesh->Attach(this);
    // A unit in front of the camera (its local -z), turned a quarter about x.
    const Quaternion view = m_camera->GetWorldRotation();
    // Row 2 is the camera's z axis in world space, one unit long. For an unturned camera at the
    // origin it is (0, 0, 1), so the mesh lands at (0, 0, -1).
    const Vec4 back = view.ToMatrix().Row(2);
    mesh->SetLocalPosition(m_camera->GetWorldPosition() - Vec3(back.x, back.y, back.z));
    // A quaternion holds half the turn: a quarter turn, pi/2, needs the cosine and sine of pi/4,
    // both about 0.707.
    const float half = 0.25f * std::numbers::pi_v<float>;
    mesh->SetLocalRotation(Quaternion(std::cos(half), std::sin(half), 0.0f, 0.0f) * view);
    // Goes behind the section meshes, so their numbers stand, and UnloadMap destroys it with them.
    m_levelMeshes.PushBack(mesh);
}

// Drops what belongs to the map but leaves m_geometryCache alone: its references outlast the map
// until a state switch, UncacheMap or CleanMapCache gives them back. Both load paths call this
// first, so it also has to work with no map loaded.
void CWorld::UnloadMap()
{
    for (CEntityStaticMesh* mesh : m_levelMeshes)
    {
        if (!mesh)
            continue;
        mesh->Detach(this);
        DestroyEntity(mesh);
    }
    m_levelMeshes.Clear();
    m_mapSections.Clear();
    m_mapStates.Clear();

    m_physicsWorld.Reset();
    m_renderScene.ClearBSP();
    WorldEffects().RainClear();
    GSectorManager.Reset();
    WorldFoliage().Reset();
    m_renderScene.UpdateSectors();
    m_localMirror = nullptr;
    m_globalMirror = nullptr;
    m_mirrorForced = false;

    m_mapName = String();
    GErrorSystem_SetLevelName(m_mapName.c_str(), "");
}

// Returns 0 when refused (a load is running or the state is unknown), 1 when the state took effect
// at once, and 2 when the menu manager was asked to run the switch. After a 2 the current state
// stays as it is until ChangeMapState_LoadNew.
int CWorld::ChangeMapStateRequest(const String& name, bool flag, int value)
{
    // The two halves of a running switch read the pending fields, so these must not change
    // meanwhile.
    if (WorldMenuManager().GetLoadingState() != 0)
        return 0;
    WorldHost().Recorder_OnChangeMapState(name);
    const SMapState* state = FindState(m_mapStates, name);
    if (!state)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "World::ChangeMapStateRequest state %s not found!\n", name.c_str());
        return 0;
    }
    m_pendingMapState = name;
    m_pendingSectionMask = state->m_sectionMask;
    if (m_pendingSectionMask != m_currentSectionMask)
    {
        WorldMenuManager().RequestMapStateChange(flag, value);
        return 2;
    }
    // Same sections, so only the name changes. No mesh is touched and no precache object is told,
    // but water follows the new state, as it is looked up by name.
    m_currentMapState = m_pendingMapState;
    return 1;
}

// Gives the number of indices valid in both lists: 3 sections and 2 spawned meshes give min(5, 3)
// = 3.
uint32_t CWorld::SectionMeshCount() const
{
    // Spawned meshes follow the sections in the level-mesh list.
    return std::min(m_levelMeshes.Count(), m_mapSections.Count());
}

// The first half of a switch. It must run before ChangeMapState_LoadNew, which overwrites the
// current state compared with here. Going from mask 3 (sections 0 and 1) to mask 5 (sections 0 and
// 2) unloads section 1 alone. Returns whether a mesh was unloaded.
bool CWorld::ChangeMapState_UnloadOld()
{
    bool unloaded = false;
    for (uint32_t section = 0; section < SectionMeshCount(); ++section)
    {
        if (!SectionInMask(m_currentSectionMask, section) || SectionInMask(m_pendingSectionMask, section))
            continue;
        TGeometryCache::PairType* cached = m_geometryCache.Find(m_mapSections[section]);
        if (cached != m_geometryCache.end())
        {
            // The cache gives back its reference too, or it would go on holding geometry the mesh
            // has let go. RemoveRef comes before Erase because cached points to the entry being
            // erased.
            cached->second->RemoveRef(0);
            m_geometryCache.Erase(m_mapSections[section]);
        }
        CEntityStaticMesh* mesh = m_levelMeshes[section];
        if (!mesh)
            continue;
        mesh->DetachGeometry(this);
        mesh->Unload();
        unloaded = true;
    }
    UncacheObjectsForState(m_currentMapState);
    return unloaded;
}

// The second half: loads the sections that are in the pending mask but not in the current one.
// From mask 3 to mask 5 that is section 2, while section 0 is in both and stays untouched. The
// result is true once a load was tried, even if it gave no geometry.
bool CWorld::ChangeMapState_LoadNew()
{
    bool loaded = false;
    for (uint32_t section = 0; section < SectionMeshCount(); ++section)
    {
        CEntityStaticMesh* mesh = m_levelMeshes[section];
        if (!mesh || !SectionInMask(m_pendingSectionMask, section) || SectionInMask(m_currentSectionMask, section))
            continue;
        mesh->Load();
        mesh->AttachGeometry(this);
        loaded = true;
        // A mesh that did not load has nothing to hold; a path already held
        // keeps its one reference.
        CGeometryRes* geometry = mesh->GetGeometry();
        const String& path = m_mapSections[section];
        if (geometry && m_geometryCache.Find(path) == m_geometryCache.end())
        {
            // This reference is the cache's own and is paired with the RemoveRef(0) in
            // ChangeMapState_UnloadOld, UncacheMap or CleanMapCache.
            geometry->AddRef(true, 0);
            m_geometryCache.Insert(path, geometry);
        }
    }
    CacheObjectsForState(m_pendingMapState);
    // The masks become equal only after the loop; any earlier, no section would count as new.
    m_currentSectionMask = m_pendingSectionMask;
    m_currentMapState = m_pendingMapState;
    return loaded;
}

void CWorld::CacheObjectsForState(const String& name)
{
    // A copy: the scripts called may change the state table.
    const TDynArray<String> objects = m_mapStates[name].m_precache;
    if (PrecacheScriptsOpen())
        for (const String& object : objects)
            if (!NotifyPrecacheObject(object, true))
                GLogSystem.PrintF(nullptr, LOG_ERROR, "CacheObjectsForState object '%s' not found\n", object.c_str());
    // Looked up again, as the scripts may have changed the table. The flag is set even when an
    // object was not found or no VM is there.
    m_mapStates[name].m_cached = true;
}

void CWorld::UncacheObjectsForState(const String& name)
{
    if (name.IsEmpty())
        return;
    const TDynArray<String> objects = m_mapStates[name].m_precache;
    if (PrecacheScriptsOpen())
        for (const String& object : objects)
            if (!NotifyPrecacheObject(object, false))
                GLogSystem.PrintF(nullptr, LOG_WARNING, "UncacheObjectsForState object '%s' not found\n",
                                  object.c_str());
    m_mapStates[name].m_cached = false;
}

// Adds to names without emptying it; "#" and "*" are listed along with the script's states.
void CWorld::GetMapStates(TDynArray<String>& names) const
{
    for (const TMapStates::PairType& entry : m_mapStates)
        names.PushBack(entry.first);
}

bool CWorld::IsWaterEnabledInCurrentMapState() const
{
    const TMapStates::PairType* found = m_mapStates.Find(m_currentMapState);
    // A state missing from the table counts as having no water, as after UnloadMap has emptied the
    // table.
    return found != m_mapStates.end() && found->second.m_waterEnabled;
}

// Returns true only when at least one new path was added. A wrong or empty argument, paths already
// held and failed loads all give false.
bool CWorld::CacheMap(const CScriptObject& meshes)
{
    if (!meshes.IsArray() || meshes.GetSize() == 0)
        return false;
    TDynArray<String> paths;
    AppendStrings(meshes, paths);
    bool added = false;
    for (const String& path : paths)
    {
        if (m_geometryCache.Find(path) != m_geometryCache.end())
            continue;
        GLogSystem.PrintF(nullptr, LOG_INFO, "CWorld::CacheMap loading mesh: %s\n", path.c_str());
        CGeometryRes* geometry = GGeomRes.GetRes(path, 0);
        if (!geometry)
            continue;
        m_geometryCache.Insert(path, geometry);
        added = true;
    }
    return added;
}

// Releases each cached path that keep does not list; anything but an array keeps nothing. With a,
// b and c cached and [b] given, a and c go and the result is 1. The same call again finds nothing
// to release and returns 2.
int CWorld::UncacheMap(const CScriptObject& keep)
{
    TDynArray<String> kept;
    if (keep.IsArray())
        AppendStrings(keep, kept);
    TDynArray<String> released;
    for (const TGeometryCache::PairType& entry : m_geometryCache)
    {
        bool keepIt = false;
        for (const String& path : kept)
            keepIt = keepIt || path == entry.first;
        if (keepIt)
            continue;
        GLogSystem.PrintF(nullptr, LOG_INFO, "CWorld::UncacheMap unloading mesh: %s\n", entry.first.c_str());
        entry.second->RemoveRef(0);
        // Erasing here would change the table under the loop, so the paths are noted and erased
        // afterwards.
        released.PushBack(entry.first);
    }
    for (const String& path : released)
        m_geometryCache.Erase(path);
    return released.Empty() ? 2 : 1;
}

void CWorld::CleanMapCache()
{
    // The references go first: Clear drops the pointers, and after that nothing here could give
    // them back.
    for (const TGeometryCache::PairType& entry : m_geometryCache)
        entry.second->RemoveRef(0);
    m_geometryCache.Clear();
}
