// Key placeholders in texts: CGameMenuManager::MessageCheckKeyCodes (subject)
// on a 200-character text without "$" against std::wstring::find of '$'
// (peer), and on a text with three bound placeholders against three plain
// std::wstring replacements of the names they become, as the text stands
// and after a binding was written again (both sides write it). Both sides
// first give the same text; interleaved.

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

// rebound: before each check the jump key is bound again on both sides,
// so the bindings' revision moves and nothing made from them is kept.
void TextWithThreePlaceholders(benchmark::State& state, bool rebound)
{
    BindSampleKeys();
    const auto bindAgain = [rebound]
    {
        if (rebound)
            GClient.Bind(String("space"), String("+jump"), true);
    };
    const std::wstring source = L"Press $KEY_JUMP$ to jump over the wall, $KEY_USE$ to open the gate and "
                                L"$KEY_ATTACK_PRIMARY$ to strike.";
    const UniString text(source.c_str());
    const std::vector<std::pair<std::wstring, std::wstring>> names = {{L"$KEY_JUMP$", Button(L"SPACE")},
                                                                      {L"$KEY_USE$", Button(L"E")},
                                                                      {L"$KEY_ATTACK_PRIMARY$", Button(L"MOUSE_LEFT")}};
    UniString checked;
    std::wstring replaced;
    auto subject = [&]
    {
        bindAgain();
        checked = GGameMenuManager.MessageCheckKeyCodes(text);
    };
    auto peer = [&]
    {
        bindAgain();
        replaced = source;
        for (const auto& [placeholder, name] : names)
            for (size_t at = replaced.find(placeholder); at != std::wstring::npos;
                 at = replaced.find(placeholder, at + name.size()))
                replaced.replace(at, placeholder.size(), name);
    };
    subject();
    peer();
    if (!PeerPair::SameResult(state, replaced == checked.c_str(), "the replaced text"))
        return;
    PeerPair::Run(
        state, subject,
        [&]
        {
            peer();
            benchmark::DoNotOptimize(replaced.data());
        },
        16);
}
void BM_TextWithThreePlaceholders(benchmark::State& state) { TextWithThreePlaceholders(state, false); }
BENCHMARK(BM_TextWithThreePlaceholders)->Unit(benchmark::kMicrosecond);

void BM_TextWithThreePlaceholdersAfterABind(benchmark::State& state) { TextWithThreePlaceholders(state, true); }
BENCHMARK(BM_TextWithThreePlaceholdersAfterABind)->Unit(benchmark::kMicrosecond);
} // namespace
