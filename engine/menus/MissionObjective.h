#pragma once
// CMissionObjective: the native view of the mission objectives and gameplay
// hints the game scripts keep for the area being played. An objective is a
// handle to one script table (Status, Title, Description, OrderId,
// SubObjectives) plus the key it stands under in the area template's
// "MissionObjectives" (empty for a subobjective). Nothing is cached or
// written back: every read goes to the scripts when it is made, so a page
// shows the objectives as they are when it is built.
//
// Lists hold at most ListCapacity objectives. A container with more entries
// keeps its first ListCapacity (in the container's order, before the sort)
// and the reader logs one warning naming the area; the rest are left out.
//
// Failure: a missing area, template or container reads as empty; a missing
// or non-text slot reads as the empty text (status Other), a missing
// OrderId as 0, a non-text key as the empty id. A failed script call is
// logged by the script host.
//
// Thread-safety: main thread only (the script machine's thread).

#include "core/base/DynArray.h"
#include "core/base/StaticArray.h"
#include "core/base/String.h"
#include "core/localisation/LocStringTable.h"
#include "squirrel/host/ScriptObject.h"

#include <cstdint>

class CMissionObjective
{
public:
    static constexpr uint32_t ListCapacity = 32;
    using TList = TStaticArray<CMissionObjective, ListCapacity>;

    // What a Status text reads as: only the exact words count.
    enum EStatus : int32_t
    {
        StatusAvailable = 0, // "Available": active, its description shown
        StatusCompleted = 1, // "Completed"
        StatusFailed = 2,    // "Failed"
        StatusOther = 3,     // any other text, or none
    };

    CMissionObjective() = default;
    CMissionObjective(const CScriptObject& script, const String& id)
        : m_script(script)
        , m_id(id)
    {
    }

    int32_t GetStatus() const;
    // The localisation keys; empty when the slot is missing or not a text.
    String GetTitle() const;
    String GetDescription() const;
    // Appends the subobjectives to list (callers pass an empty one), then
    // sorts list.
    void GetSubobjectives(TList& list) const;

    // Appends the current area's main objectives, then sorts list.
    static void GetMainObjectives(TList& list);
    // Appends the current area's hint keys in the container's order; hints
    // is not cleared first.
    static void GetHintsList(TDynArray<CLocStringId>& hints);
    // The area's GetObjective(id); a null handle when the call fails.
    static CMissionObjective GetObjectiveById(const String& id);
    static int32_t ReadObjectiveStatus(const String& status);

    // True when a's OrderId is greater than b's: the lists run from the
    // greatest OrderId down.
    struct ObjectivesOrder
    {
        bool operator()(const CMissionObjective& a, const CMissionObjective& b) const;
    };

    CScriptObject m_script;
    String m_id;
};
