// Key placeholders in texts: CGameMenuManager::MessageCheckKeyCodes (subject)
// on a 200-character text without "$" against std::wstring::find of '$'
// (peer), and on a text with three bound placeholders against three plain
// std::wstring replacements of the names they become, as the text stands,
// after a binding was written again and after the jump key shown changed
// (both sides write the binding). Both sides first give the same text;
// interleaved.

#include "engine/input/Client.h"
#include "engine/menus/GameMenuManager.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
// "+jump" on space, "+use" on e, "+attack" on the left mouse button.
void BindSampleKeys()
{
    GClient.Init();
    GClient.UnbindAll();
    GClient.Bind(String("space"), String("+jump"), true);
    GClient.Bind(String("e"), String("+use"), true);
    GClient.Bind(String("mouse_left"), String("+attack"), true);
}

std::wstring Button(const wchar_t* name) { return std::wstring(L"<BTN>\u00AC") + name + L"\u00AC</BTN>"; }

void BM_TextWithoutPlaceholders(benchmark::State& state)
{
    BindSampleKeys();
    std::wstring plain;
    while (plain.size() < 200)
        plain += L"The moor is quiet tonight. ";
    plain.resize(200);
    const UniString text(plain.c_str());
    UniString checked;
    size_t found = 0;
    auto subject = [&] { checked = GGameMenuManager.MessageCheckKeyCodes(text); };
    auto peer = [&] { found = plain.find(L'$'); };
    subject();
    peer();
    if (!PeerPair::SameResult(state, checked == text && found == std::wstring::npos, "the unchanged text"))
        return;
    PeerPair::Run(
        state, subject,
        [&]
        {
            peer();
            benchmark::DoNotOptimize(found);
        },
        64);
}
BENCHMARK(BM_TextWithoutPlaceholders)->Unit(benchmark::kMicrosecond);

enum class ERebind
{
    None,
    Same,  // the jump key bound again as it was: no name changes
    Moved, // space's primary flag flipped: the jump name goes from SPACE to J and back
};

void TextWithThreePlaceholders(benchmark::State& state, ERebind rebind)
{
    BindSampleKeys();
    if (rebind == ERebind::Moved)
        GClient.Bind(String("j"), String("+jump"), false);
    // Each side flips its own flag, so both write the same bindings in turn.
    bool subjectPrimary = true;
    bool peerPrimary = true;
    const auto bindAgain = [rebind](bool& spacePrimary)
    {
        if (rebind == ERebind::Same)
            GClient.Bind(String("space"), String("+jump"), true);
        else if (rebind == ERebind::Moved)
        {
            spacePrimary = !spacePrimary;
            GClient.Bind(String("space"), String("+jump"), spacePrimary);
        }
    };
    const std::wstring source = L"Press $KEY_JUMP$ to jump over the wall, $KEY_USE$ to open the gate and "
                                L"$KEY_ATTACK_PRIMARY$ to strike.";
    const UniString text(source.c_str());
    std::vector<std::pair<std::wstring, std::wstring>> names[2] = {{{L"$KEY_JUMP$", Button(L"SPACE")},
                                                                    {L"$KEY_USE$", Button(L"E")},
                                                                    {L"$KEY_ATTACK_PRIMARY$", Button(L"MOUSE_LEFT")}},
                                                                   {{L"$KEY_JUMP$", Button(L"J")},
                                                                    {L"$KEY_USE$", Button(L"E")},
                                                                    {L"$KEY_ATTACK_PRIMARY$", Button(L"MOUSE_LEFT")}}};
    UniString checked;
    std::wstring replaced;
    auto subject = [&]
    {
        bindAgain(subjectPrimary);
        checked = GGameMenuManager.MessageCheckKeyCodes(text);
    };
    auto peer = [&]
    {
        bindAgain(peerPrimary);
        replaced = source;
        for (const auto& [placeholder, name] : names[peerPrimary ? 0 : 1])
            for (size_t at = replaced.find(placeholder); at != std::wstring::npos;
                 at = replaced.find(placeholder, at + name.size()))
                replaced.replace(at, placeholder.size(), name);
    };
    for (int step = 0; step < 2; ++step)
    {
        subject();
        peer();
        if (!PeerPair::SameResult(state, replaced == checked.c_str(), "the replaced text"))
            return;
    }
    PeerPair::Run(
        state, subject,
        [&]
        {
            peer();
            benchmark::DoNotOptimize(replaced.data());
        },
        16);
}
void BM_TextWithThreePlaceholders(benchmark::State& state) { TextWithThreePlaceholders(state, ERebind::None); }
BENCHMARK(BM_TextWithThreePlaceholders)->Unit(benchmark::kMicrosecond);

void BM_TextWithThreePlaceholdersAfterABind(benchmark::State& state)
{
    TextWithThreePlaceholders(state, ERebind::Same);
}
BENCHMARK(BM_TextWithThreePlaceholdersAfterABind)->Unit(benchmark::kMicrosecond);

void BM_TextWithThreePlaceholdersAfterTheKeyChanged(benchmark::State& state)
{
    TextWithThreePlaceholders(state, ERebind::Moved);
}
BENCHMARK(BM_TextWithThreePlaceholdersAfterTheKeyChanged)->Unit(benchmark::kMicrosecond);
} // namespace
