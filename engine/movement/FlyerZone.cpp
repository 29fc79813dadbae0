/*
 * Tests points and lines against a flyer zone and the chain of its neighbours, tracks the flyers
 * registered in a zone, and answers group queries over the zone graph. A zone works out its centre
 * and enters the graph in PostConstruction; its destructor takes it out again. Line tests walk
 * from neighbour to neighbour and mark visited zones with a stamp drawn from GFlyerZonesManager,
 * so they share that counter and the marks left in the zones.
 */
#include "engine/movement/FlyerZone.h"

#include "engine/console/CVar.h"
#include "engine/movement/AgentsManager.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/FlyerMoveBehavior.h"
#include "engine/visibility/LineRender.h"
#include "engine/world/WorldHost.h"

#include <cstdint>

extern CVar VShowFlyerZones; // "r_flyer_zones"

namespace
{
constexpr uint32_t kFlyerZoneIdBits = 0xC0000000u;
constexpr uint32_t kFlyerConnectionsColour = 0xFF0000FFu;

constexpr uint32_t COLORS_TAB[10] = {0x30FFFFFF, 0x30FF0000, 0x3000FF00, 0x300000FF, 0x30FFFF00,
                                     0x3000FFFF, 0x30FF00FF, 0x305050E0, 0x30E05050, 0x3050E050};
} // namespace

// --- CFlyerZone ---

CFlyerZone::CFlyerZone(unsigned id)
    : CPassiveTrigger(id)
{
}

CFlyerZone::~CFlyerZone()
{
    // A zone filed by StartLevel without PostConstruction is in the graph too.
    if (m_registered || GFlyerZonesManager.HoldsZone(GetId()))
        GFlyerZonesManager.UnregisterZone(this);
}

void CFlyerZone::PostConstruction()
{
    // Running mean of the outline's points, not its area centroid: for x values 2, 4 and 9 it goes
    // 2, 3, 5. An empty outline divides nothing and leaves 0, 0.
    Vec2 mean(0.0f, 0.0f);
    for (uint32_t i = 0; i < m_points.Count(); ++i)
    {
        const float n = float(i + 1);
        mean = mean * (float(i) / n) + m_points[i] / n;
    }
    m_centre = Vec3(mean.x, mean.y, (m_bounds.min.z + m_bounds.max.z) * 0.5f);
    GFlyerZonesManager.RegisterZone(this);
    m_registered = true;
}

void CFlyerZone::SetTriggerGroupId(const char* group)
{
    if (!m_registered)
    {
        m_group = String(group);
        return;
    }
    // The zone is out of the graph while its group changes, so it is never filed under one name
    // and carrying another.
    GFlyerZonesManager.UnregisterZone(this);
    m_group = String(group);
    GFlyerZonesManager.RegisterZone(this);
}

bool CFlyerZone::Contains(const Vec3& p) const
{
    // The bounds go first because they are cheap and because the outline check sees only x and y;
    // height is decided here alone.
    return p.x >= m_bounds.min.x && p.x <= m_bounds.max.x && p.y >= m_bounds.min.y && p.y <= m_bounds.max.y &&
           p.z >= m_bounds.min.z && p.z <= m_bounds.max.z && InsideInternalCheck(Vec2(p.x, p.y));
}

bool CFlyerZone::ExtendedLineInsideTest(const Vec3& from, const Vec3& to) const
{
    Vec3 exit;
    return ExtendedLineInsideTest(from, to, exit);
}

bool CFlyerZone::ExtendedLineInsideTest(const Vec3& from, const Vec3& to, Vec3& exit) const
{
    if (m_neighbours.Empty())
        return IsLineInside(from, to, exit, false);
    return RecursiveLineTest(from, to, exit, 0);
}

bool CFlyerZone::RecursiveLineTest(const Vec3& from, const Vec3& to, Vec3& exit, uint32_t stamp) const
{
    const CFlyerZone* zone = this;
    if (IsLineInside(from, to, exit, false))
        return true;
    // Zero means the caller has no stamp yet. The counter is incremented before use, so the first
    // stamp is 1 and differs from the 0 of a zone never visited. A fresh number also spares
    // clearing old marks.
    if (stamp == 0)
        stamp = GFlyerZonesManager.NextLineTestStamp();
    m_lineTestStamp = stamp;
    bool inside = false;
    while (!inside)
    {
        const CFlyerZone* next = nullptr;
        // Takes the first unvisited neighbour holding the exit point and does not come back to try
        // another. Each zone is stamped once, so overlapping zones cannot bounce the walk between
        // them for ever.
        for (const CFlyerZone* neighbour : zone->m_neighbours)
            if (neighbour->m_lineTestStamp != stamp && neighbour->Contains(exit))
            {
                next = neighbour;
                break;
            }
        // exit still holds the point where the line left the last zone reached, which
        // ScriptsTraceLineInside hands to the script.
        if (!next)
            return false;
        zone = next;
        zone->m_lineTestStamp = stamp;
        // The copy keeps the start of the next piece fixed while the call writes a new exit.
        const Vec3 entry = exit;
        inside = zone->IsLineInside(entry, to, exit, false);
    }
    return true;
}

bool CFlyerZone::ScriptsIsLineInside(float x1, float y1, float z1, float x2, float y2, float z2)
{
    return ExtendedLineInsideTest(Vec3(x1, y1, z1), Vec3(x2, y2, z2));
}

Vec3 CFlyerZone::ScriptsTraceLineInside(float x1, float y1, float z1, float x2, float y2, float z2)
{
    const Vec3 end(x2, y2, z2);
    Vec3 exit = end;
    return ExtendedLineInsideTest(Vec3(x1, y1, z1), end, exit) ? end : exit;
}

void CFlyerZone::RegisterFlyer(CFlyerMovementBehavior* flyer)
{
    flyer->m_indexInZone = int(m_flyers.Count());
    m_flyers.PushBack(flyer);
}

void CFlyerZone::UnregisterFlyer(CFlyerMovementBehavior* flyer)
{
    const int index = flyer->m_indexInZone;
    // A flyer keeps its old index after leaving, so the slot must be checked to hold it. With A,
    // B, C, removing A moves C to slot 0; removing A again finds C there and does nothing.
    if (index < 0 || uint32_t(index) >= m_flyers.Count() || m_flyers[uint32_t(index)] != flyer)
        return;
    CFlyerMovementBehavior* last = m_flyers.Back();
    m_flyers[uint32_t(index)] = last;
    last->m_indexInZone = index;
    m_flyers.PopBack();
}

const Vec3& CFlyerZone::GetFlyersCenterOfMass()
{
    const float now = WorldHost().GetClocks().m_gameTime;
    if (now > m_centreOfMassTime)
    {
        m_centreOfMassTime = now;
        // With no flyers registered the previous mean stays, and the division by the count is
        // never reached.
        if (!m_flyers.Empty())
        {
            Vec3 mean(0.0f, 0.0f, 0.0f);
            for (uint32_t i = 0; i < m_flyers.Count(); ++i)
            {
                const float n = float(i + 1);
                mean = mean * (float(i) / n) + m_flyers[i]->GetPosition() / n;
            }
            m_centreOfMass = mean;
        }
    }
    return m_centreOfMass;
}

void CFlyerZone::Disconnect(CFlyerZone* other)
{
    const int index = m_neighbours.FindIndex(other);
    if (index >= 0)
        m_neighbours.RemoveAt(uint32_t(index));
}

// --- CFlyerZonesManager ---

CFlyerZone* CFlyerZonesManager::IsInsideFlyerZone(const Vec3& p, const String& group) const
{
    const TDynArray<CFlyerZone*>* zones = GetGroup(group);
    if (!zones)
        return nullptr;
    for (CFlyerZone* zone : *zones)
        if (zone->Contains(p))
            return zone;
    return nullptr;
}

CFlyerZone* CFlyerZonesManager::GetClosestFlyerZone(const Vec3& p, const String& group, float maxDistanceSq,
                                                    uint32_t color) const
{
    const TDynArray<CFlyerZone*>* zones = GetGroup(group);
    if (!zones)
        return nullptr;
    CFlyerZone* best = nullptr;
    float bestSq = maxDistanceSq;
    for (CFlyerZone* zone : *zones)
    {
        if (color != ANY_COLOR && zone->GetColor() != color)
            continue;
        const float d = zone->PointDistanceSq(p);
        if (d == 0.0f)
            return zone;
        // Strict, so a tie keeps the earlier zone and the limit itself is excluded. For a reach of
        // 10 pass 100: a zone at 100 is refused, one at 64 is taken.
        if (d < bestSq)
        {
            bestSq = d;
            best = zone;
        }
    }
    return best;
}

CFlyerZone* CFlyerZonesManager::GetFlyerZone(unsigned id) const
{
    // Only flyer zones carry both top bits; other area triggers are no zone.
    if ((id & kFlyerZoneIdBits) != kFlyerZoneIdBits || id == CAreaTrigger::INVALID_ID)
        return nullptr;
    // The cast is unchecked and rests on the id bits tested above: 0x80000005 masks to 0x80000000
    // and never gets here.
    return static_cast<CFlyerZone*>(GAgentsManager.GetAreaTrigger(id));
}

void CFlyerZonesManager::RenderGraph() const
{
    for (const TGroups::PairType& group : m_groups)
        for (const CFlyerZone* zone : group.second)
        {
            zone->Render(COLORS_TAB[zone->GetColor() % 10]);
            const auto& doors = zone->GetConnections().m_doors;
            const uint32_t n = doors.Count();
            if (VShowFlyerZones.GetInt() != 2 || n < 2)
                continue;
            // n(n-1)/2 door pairs plus n lines to the centre make n(n+1)/2 lines of two vertices
            // each. Three doors give 6 lines, 12 vertices; the loops below must write exactly that
            // many.
            UtilVertex* v = GLineRender.Lock(n * (n + 1), SG_Translucent1, PT_LINE_LIST, nullptr, nullptr, BS_ALPHA_RGB,
                                             0.0f, nullptr);
            if (!v)
                continue;
            auto line = [&v](const Vec3& a, const Vec3& b)
            {
                for (const Vec3& p : {a, b})
                {
                    v->m_pos = p;
                    v->m_color = kFlyerConnectionsColour;
                    v->m_uv = Vec2(0.0f, 0.0f);
                    ++v;
                }
            };
            for (uint32_t i = 0; i < n; ++i)
            {
                for (uint32_t j = i + 1; j < n; ++j)
                    line(doors[i].m_point, doors[j].m_point);
                line(doors[i].m_point, zone->GetCentre());
            }
            GLineRender.Unlock();
        }
}
