#pragma once
// Flyer zones: area triggers (prisms of an outline and a height) that
// scripts place and group by a trigger group id; flyers move inside them.
// Zones of one group that overlap are neighbours; a line may pass from a zone
// into its neighbours. CFlyerZone also keeps the flyers registered in it.
// CFlyerZonesManager (GFlyerZonesManager) is the zone graph with the queries
// flyers ask: which zone of a group contains a point, which is closest, and
// the zone of an id.
//
// Failure: an unknown group yields no zone; GetFlyerZone answers none for an
// id naming no flyer zone (an unknown one is logged by the agents manager).
// Threads: main thread only.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/movement/ZoneAstar.h"
#include "engine/world/AreaTrigger.h"

#include <cstdint>

class CFlyerMovementBehavior;

class CFlyerZone : public CPassiveTrigger, public ZoneAstar::CNode
{
public:
    explicit CFlyerZone(unsigned id);
    ~CFlyerZone() override;

    // Centre from the outline and the height, then into the zone graph.
    void PostConstruction() override;
    bool ScriptsIsLineInside(float x1, float y1, float z1, float x2, float y2, float z2) override;
    // The exit point when the extended line test fails, else the end point.
    Vec3 ScriptsTraceLineInside(float x1, float y1, float z1, float x2, float y2, float z2) override;
    // A registered zone leaves the graph and comes back under the new group.
    void SetTriggerGroupId(const char* group) override;

    // Within the bounds (bounds included) and inside the outline.
    bool Contains(const Vec3& p) const;
    // The segment stays inside this zone and its chain of neighbours; when
    // not, exit is where it leaves.
    bool ExtendedLineInsideTest(const Vec3& from, const Vec3& to) const;
    bool ExtendedLineInsideTest(const Vec3& from, const Vec3& to, Vec3& exit) const;
    bool RecursiveLineTest(const Vec3& from, const Vec3& to, Vec3& exit, uint32_t stamp) const;

    void RegisterFlyer(CFlyerMovementBehavior* flyer);
    // The last flyer takes the slot; the leaving flyer's index stays.
    void UnregisterFlyer(CFlyerMovementBehavior* flyer);
    const TDynArray<CFlyerMovementBehavior*>& GetFlyers() const { return m_flyers; }
    // Once per game time: the mean position of the registered flyers.
    const Vec3& GetFlyersCenterOfMass();

    // One direction; duplicates allowed. Disconnect removes the first.
    void Connect(CFlyerZone* other) { m_neighbours.PushBack(other); }
    void Disconnect(CFlyerZone* other);
    const TDynArray<CFlyerZone*>& GetNeighbours() const { return m_neighbours; }
    TDynArray<CFlyerZone*>& Neighbours() { return m_neighbours; }

    const String& GetGroup() const { return m_group; }
    const Vec3& GetCentre() const { return m_centre; }
    bool IsRegistered() const { return m_registered; }

private:
    String m_group;
    Vec3 m_centre{0.0f, 0.0f, 0.0f};
    float m_centreOfMassTime = -1.0f;
    Vec3 m_centreOfMass{0.0f, 0.0f, 0.0f};
    TDynArray<CFlyerMovementBehavior*> m_flyers;
    TDynArray<CFlyerZone*> m_neighbours;
    bool m_registered = false;
    mutable uint32_t m_lineTestStamp = 0;
};

class CFlyerZonesManager : public ZoneAstar::CGraph
{
public:
    static constexpr uint32_t ANY_COLOR = ~0u;

    // The first zone of the group, in its order, that contains p.
    CFlyerZone* IsInsideFlyerZone(const Vec3& p, const String& group) const;
    // A containing zone at once; else the nearest below maxDistanceSq among
    // the group's zones of that colour (any colour for ANY_COLOR).
    CFlyerZone* GetClosestFlyerZone(const Vec3& p, const String& group, float maxDistanceSq, uint32_t color) const;
    CFlyerZone* GetFlyerZone(unsigned id) const;
    // Debug drawing: each zone in its colour; with r_flyer_zones at 2 the
    // lines between its doors and to its centre.
    void RenderGraph() const;

    uint32_t NextLineTestStamp() { return ++m_lineTestStamp; }

private:
    uint32_t m_lineTestStamp = 0;
};

extern CFlyerZonesManager GFlyerZonesManager;
