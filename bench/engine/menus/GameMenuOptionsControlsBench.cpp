// The key bindings page's SaveChanges (subject) over the 38 rows of the
// action table and a full binding table (every named key bound with shift
// besides the actions' keys) against a plain loop (peer) over a copy of the
// rows and of the table: it finds the keys that changed since its last save,
// looks their codes up in a hash map by name, clears the slots the old keys held for their actions
// and writes the new keys' slots that differ. Two cases: a save of the keys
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
#include <string_view>
#include <unordered_map>
#include <vector>

namespace
{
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

// The peer's key codes by name, in a plain hash map.
using PeerKeyCodes = std::unordered_map<std::string_view, int>;

PeerKeyCodes MakePeerKeyCodes()
{
    PeerKeyCodes codes;
    for (int code = 0; code < CClient::KeyCount; ++code)
    {
        const String& name = GClient.m_keyStates[code].m_name;
        if (!name.IsEmpty())
            codes.emplace(std::string_view(name.c_str()), code);
    }
    return codes;
}

int PeerKeyCode(const PeerKeyCodes& codes, const String& name)
{
    const auto found = codes.find(std::string_view(name.c_str()));
    return found == codes.end() ? -1 : found->second;
}

// The peer's copy of a row: its commands, its keys and the key codes its
// last save wrote them to.
struct SPeerRow
{
    String commands[2];
    String keys[2];
    String savedKeys[2];
    int savedCodes[2];
};

std::vector<SPeerRow> PeerRows()
{
    std::vector<SPeerRow> rows;
    for (const CClient::CKeyInfo& action : GClient.m_actions)
    {
        SPeerRow row;
        for (int slot = 0; slot < 2; ++slot)
        {
            row.commands[slot] = action.m_commands[slot];
            row.keys[slot] = row.savedKeys[slot] = action.m_keys[slot];
            row.savedCodes[slot] = GClient.FindKeyCode(action.m_keys[slot]);
        }
        rows.push_back(row);
    }
    return rows;
}

// The plain save: the rows whose keys changed since the last save have their
// old keys' slots cleared where they still hold the row's commands, then
// their new keys' slots written where they hold something else.
void PeerSave(CClient::CBindInfo (&binds)[CClient::KeyCount], std::vector<SPeerRow>& rows, const PeerKeyCodes& codes)
{
    struct SChange
    {
        SPeerRow* row;
        int slot;
        int code;
    };
    SChange changes[8];
    int count = 0;
    for (SPeerRow& row : rows)
    {
        for (int slot = 0; slot < 2; ++slot)
        {
            if (row.keys[slot] != row.savedKeys[slot] && count < 8)
                changes[count++] = {&row, slot, PeerKeyCode(codes, row.keys[slot])};
        }
    }
    for (int i = 0; i < count; ++i)
    {
        const SChange& change = changes[i];
        const int old = change.row->savedCodes[change.slot];
        if (old < 0)
            continue;
        CClient::CBindInfo& bind = binds[old];
        if (bind.m_press[0] == change.row->commands[0])
            bind.m_press[0] = String();
        if (!change.row->commands[1].IsEmpty() && bind.m_release[0] == change.row->commands[1])
            bind.m_release[0] = String();
    }
    for (int i = 0; i < count; ++i)
    {
        const SChange& change = changes[i];
        SPeerRow& row = *change.row;
        if (change.code >= 0)
        {
            CClient::CBindInfo& bind = binds[change.code];
            if (bind.m_press[0] != row.commands[0])
                bind.m_press[0] = row.commands[0];
            if (!row.commands[1].IsEmpty() && bind.m_release[0] != row.commands[1])
                bind.m_release[0] = row.commands[1];
            if (bind.m_primary != (change.slot == 0))
                bind.m_primary = change.slot == 0;
        }
        row.savedKeys[change.slot] = row.keys[change.slot];
        row.savedCodes[change.slot] = change.code;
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
        std::vector<SPeerRow> peerRows = PeerRows();
        const PeerKeyCodes peerCodes = MakePeerKeyCodes();
        if (!PeerPair::SameResult(state, peerRows.size() > 30, "the actions' keys"))
            return;
        auto subject = [&]
        {
            if (swap)
                std::swap(*jumpKey, *forwardKey);
            page->SaveChanges();
        };
        auto peer = [&]
        {
            if (swap)
                std::swap(peerRows[uint32_t(jump)].keys[0], peerRows[uint32_t(forward)].keys[0]);
            PeerSave(peerBinds, peerRows, peerCodes);
        };
        for (int step = 0; step < 2; ++step)
        {
            subject();
            peer();
            if (!PeerPair::SameResult(state, SameBindings(peerBinds, GClient.m_binds), "the bindings"))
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
