// The key bindings page's SaveChanges (subject) over the 38 rows of the
// action table and a full binding table (every named key bound with shift
// besides the actions' keys) against a plain loop (peer) over a copy of the
// table that checks each slot the save would write, its slots found once
// beforehand, and writes those that differ. Two cases: a save of the keys
// already bound (nothing to write), and a save after two actions swapped
// their keys (their press and release slots written). Both sides leave the
// same bindings; interleaved.
//
// The gamepad layout picture's Render (subject), which looks its 18 texts
// up and formats its two push texts every frame, against the same 18
// PrintText calls from texts formatted once (peer); interleaved.

#include "engine/input/Client.h"
#include "engine/menus/GameMenuOptionsControls.h"
#include "engine/menus/GameMenuOptionsControlsKeys.h"
#include "engine/menus/GameMenuOptionsControlsPad.h"
#include "engine/render/Render.h"
#include "engine/ui/UIFormsManager.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// One press or release slot of set 0 that the peer checks and writes.
struct SSlot
{
    int code;
    bool release;
    String command;
    bool primary;
};

// The actions' default keys, and every named key also bound with shift,
// so the table is full.
void FillBindings()
{
    GClient.UnbindAll();
    GClient.RefreshBindings();
    for (int code = 0; code < CClient::KeyCount; ++code)
    {
        const String name = GClient.m_keyStates[code].m_name;
        if (!name.IsEmpty())
            GClient.Bind(String("+shift+") + name, String::PrintfToString("echo %d", code), true);
    }
}

// The slots a save writes for the page's keys as they are now.
std::vector<SSlot> PlanSlots()
{
    std::vector<SSlot> set;
    for (const CClient::CKeyInfo& row : GClient.m_actions)
    {
        for (int slot = 0; slot < 2; ++slot)
        {
            const int code = GClient.FindKeyCode(row.m_keys[slot]);
            if (code < 0)
                continue;
            set.push_back({code, false, row.m_commands[0], slot == 0});
            if (!row.m_commands[1].IsEmpty())
                set.push_back({code, true, row.m_commands[1], slot == 0});
        }
    }
    return set;
}

// The plain table: each slot written only when it holds something else.
void WriteChanged(CClient::CBindInfo (&binds)[CClient::KeyCount], const std::vector<SSlot>& plan)
{
    for (const SSlot& slot : plan)
    {
        CClient::CBindInfo& bind = binds[slot.code];
        String& bound = (slot.release ? bind.m_release : bind.m_press)[0];
        if (bound != slot.command)
            bound = slot.command;
        if (bind.m_primary != slot.primary)
            bind.m_primary = slot.primary;
    }
}

bool SameBindings(const CClient::CBindInfo (&a)[CClient::KeyCount], const CClient::CBindInfo (&b)[CClient::KeyCount])
{
    for (int code = 0; code < CClient::KeyCount; ++code)
    {
        for (int set = 0; set < CClient::ModifierSetCount; ++set)
        {
            if (a[code].m_press[set] != b[code].m_press[set] || a[code].m_release[set] != b[code].m_release[set] ||
                a[code].m_plain[set] != b[code].m_plain[set])
                return false;
        }
        if (a[code].m_primary != b[code].m_primary)
            return false;
    }
    return true;
}

int RowOf(const char* command)
{
    for (uint32_t i = 0; i < GClient.m_actions.Count(); ++i)
    {
        if (GClient.m_actions[i].m_commands[0] == String(command))
            return int(i);
    }
    return -1;
}

// swap: the jump and forward actions swap their first keys before each
// save, so each save writes their slots.
void KeyPageSave(benchmark::State& state, bool swap)
{
    GRender.m_outputWidth = 1280;
    GRender.m_outputHeight = 720;
    GUIFormsManager.Init();
    GClient.Init();
    {
        FillBindings();
        Ptr<CGameMenuOptionsControlsKeys> page(new CGameMenuOptionsControlsKeys);
        page->SaveChanges();
        static CClient::CBindInfo peerBinds[CClient::KeyCount];
        for (int code = 0; code < CClient::KeyCount; ++code)
            peerBinds[code] = GClient.m_binds[code];
        const int jump = RowOf("+jump");
        const int forward = RowOf("+move_forward");
        if (!PeerPair::SameResult(state, jump >= 0 && forward >= 0, "the jump and forward actions"))
            return;
        String* jumpKey = &GClient.m_actions[uint32_t(jump)].m_keys[0];
        String* forwardKey = &GClient.m_actions[uint32_t(forward)].m_keys[0];
        std::vector<SSlot> plans[2];
        plans[0] = PlanSlots();
        std::swap(*jumpKey, *forwardKey);
        plans[1] = PlanSlots();
        std::swap(*jumpKey, *forwardKey);
        if (!PeerPair::SameResult(state, plans[0].size() > 35, "the actions' keys"))
            return;
        int subjectPlan = 0;
        int peerPlan = 0;
        auto subject = [&]
        {
            if (swap)
            {
                std::swap(*jumpKey, *forwardKey);
                subjectPlan ^= 1;
            }
            page->SaveChanges();
        };
        auto peer = [&]
        {
            if (swap)
                peerPlan ^= 1;
            WriteChanged(peerBinds, plans[peerPlan]);
        };
        for (int step = 0; step < 2; ++step)
        {
            subject();
            peer();
            if (!PeerPair::SameResult(state, subjectPlan == peerPlan && SameBindings(peerBinds, GClient.m_binds),
                                      "the bindings"))
                return;
        }
        PeerPair::Run(state, subject, peer, 20);
        page->Destroy();
        CUIItem::PerformDestroy();
    }
    GClient.UnbindAll();
    GUIFormsManager.Shutdown();
}

void BM_KeyPageSaveUnchangedAgainstPlainChecks(benchmark::State& state) { KeyPageSave(state, false); }
BENCHMARK(BM_KeyPageSaveUnchangedAgainstPlainChecks)->Unit(benchmark::kMicrosecond)->Iterations(50);

void BM_KeyPageSaveSwappedKeysAgainstPlainChecks(benchmark::State& state) { KeyPageSave(state, true); }
BENCHMARK(BM_KeyPageSaveSwappedKeysAgainstPlainChecks)->Unit(benchmark::kMicrosecond)->Iterations(50);

void BM_PadPictureRenderAgainstTextsFormattedOnce(benchmark::State& state)
{
    GRender.m_outputWidth = 1280;
    GRender.m_outputHeight = 720;
    GUIFormsManager.Init();
    {
        Ptr<CPadLayout> pad(new CPadLayout);
        const Vec2 position(340.0f, 100.0f), size(600.0f, 252.0f);
        CPadLayout::SLabel labels[18];
        CPadLayout::Labels(labels);
        const float cx = std::floor(position.x + 0.5f * size.x);
        const float cy = float(GRender.m_outputHeight) - std::floor(position.y + 0.5f * size.y);
        auto subject = [&] { pad->Render(position, size, nullptr); };
        auto peer = [&]
        {
            for (const CPadLayout::SLabel& label : labels)
                PrintText(label.m_text, 0xFFFFFFFFu,
                          Vec2(cx + (label.m_right ? 0.33f : -0.325f) * size.x, cy + label.m_factor * size.y),
                          label.m_right);
        };
        PeerPair::Run(state, subject, peer, 20);
    }
    CUIItem::PerformDestroy();
    GUIFormsManager.Shutdown();
}
BENCHMARK(BM_PadPictureRenderAgainstTextsFormattedOnce)->Unit(benchmark::kMicrosecond)->Iterations(50);
} // namespace
