#pragma once
// CTriggerZone: an area trigger that knows which agents are inside it and
// tells the scripts when one enters or leaves, by calling Event of the root
// table's q_TriggerEvents with (zone id, event, agent id).
//
// A zone takes an agent only when the agent's collision flags hold
// COLLISION_IS_CREATURE and share a bit with the zone's flags (ETriggerFlags:
// DEFAULT takes every creature, PLAYER_ONLY only the player, DISABLED
// nobody). Members are agent ids, ascending, without duplicates; each member
// creature's zone list holds the zone's id, and both change together.
//
// Events: an update raises ENTERED for agents coming in and LEFT for agents
// going out, in ascending agent id order, with the membership already
// consistent for the agents and still the old set in the zone. A handler may
// destroy the zone: the agents manager keeps it until the delivery ends, and
// the zone raises nothing more once it is no longer filed.
//
// Failure: nothing is reported; a failing Event call is logged by the script
// host and the zone carries on. Thread-safety: main thread only; events run
// synchronously inside the operation that detects them.

#include "core/base/Less.h"
#include "core/base/SortedArray.h"
#include "engine/world/AreaTrigger.h"

#include <cstdint>

// A zone's agent flags (exported to scripts).
enum class ETriggerFlags : unsigned
{
    DISABLED = 0,
    DEFAULT = 1,
    PLAYER_ONLY = 2,
};

// The events a zone sends (exported to scripts).
enum class ETriggerEvents : int
{
    ENTERED = 0,
    LEFT = 1,
};

class CTriggerZone : public CAreaTrigger
{
public:
    using TObjects = TSortedArray<int, Less<int>, true>;

    explicit CTriggerZone(unsigned id);
    // Drops the zone's id from the zone lists of the agents still inside
    // (no events).
    ~CTriggerZone() override;

    unsigned GetFlags() const { return m_flags; }
    const TObjects& GetObjectsInside() const { return m_objectsInside; }

    // Stores the flags; members whose agent still exists but shares no bit
    // with them leave, with a LEFT event each. No one enters here.
    void ScriptsSetFlags(unsigned flags) override;
    unsigned GetObjectsInsideCount() const override { return m_objectsInside.Count(); }
    // The agent id at index, or -1 at or past the count.
    int GetObjectInside(unsigned index) const override;
    void ScriptsForceUpdateObjectsInside() override { UpdateObjectsInside(); }

    void AddObject(int id) { m_objectsInside.Insert(id); }
    void RemoveObject(int id) { m_objectsInside.Erase(id); }
    // Calls q_TriggerEvents.Event(zone id, event, agent id), ids as unsigned.
    void ScriptEvent(ETriggerEvents event, int id);
    // Recomputes the agents inside from the agents manager's X order and
    // raises ENTERED and LEFT for the differences.
    void UpdateObjectsInside();

protected:
    // Whether the agents manager still files this zone (a handler may have
    // destroyed it).
    bool IsFiled() const;

    unsigned m_flags = static_cast<unsigned>(ETriggerFlags::DEFAULT);
    TObjects m_objectsInside;
};

namespace TriggerZones
{
struct SScriptConstant
{
    const char* m_name;
    int m_value;
};

// The enumerations scripts see, in the order the export writes them.
inline constexpr SScriptConstant FlagConstants[] = {
    {"DEFAULT", static_cast<int>(ETriggerFlags::DEFAULT)},
    {"PLAYER_ONLY", static_cast<int>(ETriggerFlags::PLAYER_ONLY)},
    {"DISABLED", static_cast<int>(ETriggerFlags::DISABLED)},
};
inline constexpr SScriptConstant EventConstants[] = {
    {"ENTERED", static_cast<int>(ETriggerEvents::ENTERED)},
    {"LEFT", static_cast<int>(ETriggerEvents::LEFT)},
};
inline constexpr SScriptConstant TypeConstants[] = {
    {"DEFAULT", static_cast<int>(ETriggerType::DEFAULT)},
    {"MOVEABLE", static_cast<int>(ETriggerType::MOVEABLE)},
    {"PASSIVE", static_cast<int>(ETriggerType::PASSIVE)},
    {"FLYER", static_cast<int>(ETriggerType::FLYER)},
};
} // namespace TriggerZones
