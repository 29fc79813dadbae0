// The key bindings page's SaveChanges (subject) over the 38 rows of the
// action table and a full binding table (every named key bound with shift
// besides the actions' keys) against a plain loop (peer) that clears and
// sets the same slots of the same table directly, its slots found once
// beforehand. Both leave the same bindings; interleaved.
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
// One press or release slot of set 0 that the peer writes.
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

// The slots SaveChanges writes for the page's keys, and the set-0 slots it
// clears (the actions' commands as bound now).
void PlanSlots(std::vector<SSlot>& clear, std::vector<SSlot>& set)
{
    for (const CClient::CKeyInfo& row : GClient.m_actions)
    {
        for (int kind = 0; kind < 2; ++kind)
        {
            if (row.m_commands[kind].IsEmpty())
                continue;
            TDynArray<CKeyBind> found;
            GClient.FindBind(row.m_commands[kind], found);
            for (const CKeyBind& bind : found)
                clear.push_back({bind.m_key, kind == 1, String(), true});
        }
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

void BM_KeyPageSaveChangesAgainstAPlainLoop(benchmark::State& state)
{
    GRender.m_outputWidth = 1280;
    GRender.m_outputHeight = 720;
    GUIFormsManager.Init();
    GClient.Init();
    {
        FillBindings();
        Ptr<CGameMenuOptionsControlsKeys> page(new CGameMenuOptionsControlsKeys);
        std::vector<SSlot> clear, set;
        PlanSlots(clear, set);
        if (!PeerPair::SameResult(state, set.size() > 35, "the actions' keys"))
            return;
        auto subject = [&] { page->SaveChanges(); };
        auto peer = [&]
        {
            for (const SSlot& slot : clear)
                (slot.release ? GClient.m_binds[slot.code].m_release : GClient.m_binds[slot.code].m_press)[0] =
                    StringEmpty;
            for (const SSlot& slot : set)
            {
                (slot.release ? GClient.m_binds[slot.code].m_release : GClient.m_binds[slot.code].m_press)[0] =
                    slot.command;
                GClient.m_binds[slot.code].m_primary = slot.primary;
            }
        };
        subject();
        static CClient::CBindInfo afterSubject[CClient::KeyCount];
        for (int code = 0; code < CClient::KeyCount; ++code)
            afterSubject[code] = GClient.m_binds[code];
        peer();
        if (PeerPair::SameResult(state, SameBindings(afterSubject, GClient.m_binds), "the bindings"))
            PeerPair::Run(state, subject, peer, 20);
        page->Destroy();
        CUIItem::PerformDestroy();
    }
    GClient.UnbindAll();
    GUIFormsManager.Shutdown();
}
BENCHMARK(BM_KeyPageSaveChangesAgainstAPlainLoop)->Unit(benchmark::kMicrosecond)->Iterations(50);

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
