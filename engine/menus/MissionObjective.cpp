// The mission objective reads: the area's objectives and subobjectives in
// their sorted order, their slots, the hint keys.
#include "engine/menus/MissionObjective.h"

#include "core/base/Sort.h"
#include "core/log/Log.h"
#include "engine/menus/GameScriptObjects.h"
#include "engine/world/World.h"
#include "squirrel/host/ScriptStrings.h"

namespace
{
namespace Objects = GameScriptObjects;

String AreaName() { return GWorld->GetMapName(); }

// Every entry of container as an objective, the first ListCapacity of them;
// keyed takes the id from the entry's key. More entries are left out with
// one warning naming what held them.
void AppendObjectives(const CScriptObject& container, bool keyed, const char* holder, CMissionObjective::TList& list)
{
    uint32_t left = 0;
    CScriptObjectIteration entries(container);
    while (entries.Next())
    {
        if (list.Full())
        {
            ++left;
            continue;
        }
        list.EmplaceBack(entries.m_value, keyed ? Objects::ReadText(entries.m_key) : String());
    }
    if (left > 0)
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Mission objectives: %s of area '%s': %u past the first %u left out\n",
                          holder, AreaName().c_str(), left, CMissionObjective::ListCapacity);
}

int32_t OrderId(const CMissionObjective& objective)
{
    return Objects::ReadInt(Objects::Slot(objective.m_script, "OrderId"));
}

// The engine's heap sort by ObjectivesOrder, each OrderId read once: the
// sort's moves depend only on the comparisons, so sorting the keys gives
// the order sorting the objectives would, equal keys included.
void Sort(CMissionObjective::TList& list)
{
    struct SKeyed
    {
        int32_t order;
        uint32_t index;
    };
    const uint32_t count = list.Count();
    if (count < 2)
        return;
    SKeyed keyed[CMissionObjective::ListCapacity];
    for (uint32_t i = 0; i < count; ++i)
        keyed[i] = {OrderId(list[i]), i};
    HeapSort(keyed, keyed + count, [](const SKeyed& a, const SKeyed& b) { return a.order > b.order; });
    const CMissionObjective::TList unsorted(list);
    for (uint32_t i = 0; i < count; ++i)
        list[i] = unsorted[keyed[i].index];
}
} // namespace

int32_t CMissionObjective::ReadObjectiveStatus(const String& status)
{
    static const String Words[] = {String("Available"), String("Completed"), String("Failed")};
    for (int32_t code = 0; code < 3; ++code)
    {
        if (status == Words[code])
            return code;
    }
    return StatusOther;
}

int32_t CMissionObjective::GetStatus() const
{
    return ReadObjectiveStatus(Objects::ReadText(Objects::Slot(m_script, GSQStr_Status)));
}

String CMissionObjective::GetTitle() const { return Objects::ReadText(Objects::Slot(m_script, GSQStr_Title)); }

String CMissionObjective::GetDescription() const
{
    return Objects::ReadText(Objects::Slot(m_script, GSQStr_Description));
}

void CMissionObjective::GetSubobjectives(TList& list) const
{
    AppendObjectives(Objects::Slot(m_script, GSQStr_SubObjectives), false, "an objective's SubObjectives", list);
    Sort(list);
}

void CMissionObjective::GetMainObjectives(TList& list)
{
    AppendObjectives(Objects::Slot(Objects::AreaTemplate(), GSQStr_MissionObjectives), true, "MissionObjectives", list);
    Sort(list);
}

void CMissionObjective::GetHintsList(TDynArray<CLocStringId>& hints)
{
    CScriptObjectIteration entries(Objects::Slot(Objects::AreaTemplate(), GSQStr_Hints));
    while (entries.Next())
        hints.PushBack(CLocStringId(Objects::ReadText(entries.m_value)));
}

CMissionObjective CMissionObjective::GetObjectiveById(const String& id)
{
    return CMissionObjective(Objects::Call(Objects::Area(), GSQStr_GetObjective, id.c_str()), id);
}

bool CMissionObjective::ObjectivesOrder::operator()(const CMissionObjective& a, const CMissionObjective& b) const
{
    return OrderId(a) > OrderId(b);
}
