// Interned strings beside their standard counterparts: interning a text
// (String construction) against inserting it into a std::unordered_set of
// std::string, and copying a String against copying a std::string, on one
// thread and on four threads copying the same value.
#include "core/base/String.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace
{
constexpr int kTexts = 1024;

// Names shaped like the engine's keys: a folder, a name and a number.
const std::vector<std::string>& Texts()
{
    static const std::vector<std::string> texts = []
    {
        std::vector<std::string> made;
        for (int i = 0; i < kTexts; ++i)
            made.push_back("data\\textures\\props\\crate_" + std::to_string(i) + ".dds");
        return made;
    }();
    return texts;
}

// Interning through the engine's table: the value holds the text's one
// container.
class CStringInterner
{
public:
    const void* Intern(const std::string& text) { return String(text.c_str()).GetContainer(); }
    void Hold(const std::string& text) { m_held.emplace_back(text.c_str()); }

private:
    std::vector<String> m_held;
};

// The standard counterpart: one set of texts, a text dropped again
// unless it is held.
class CSetInterner
{
public:
    const void* Intern(const std::string& text)
    {
        auto found = m_set.emplace(text.c_str());
        const void* kept = &*found.first;
        if (found.second && !m_held)
            m_set.erase(found.first);
        return kept;
    }
    void Hold(const std::string& text)
    {
        m_set.emplace(text);
        m_held = true;
    }

private:
    std::unordered_set<std::string> m_set;
    bool m_held = false;
};

// Argument 1: the texts are already known (one lookup, one handle);
// argument 0: every text is new, added and then dropped again.
template <class TInterner>
void Intern(benchmark::State& state)
{
    TInterner interner;
    if (state.range(0) == 1)
    {
        for (const std::string& text : Texts())
            interner.Hold(text);
    }
    int i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(interner.Intern(Texts()[i]));
        i = (i + 1) % kTexts;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(Intern, CStringInterner)->Arg(1)->Arg(0);
BENCHMARK_TEMPLATE(Intern, CSetInterner)->Arg(1)->Arg(0);

// Every thread copies the same value and drops the copy; the argument is
// the text's length (8 fits std::string's inline buffer, 32 does not).
template <class TText>
void CopyText(benchmark::State& state)
{
    static const std::string shortText(8, 's');
    static const std::string longText(32, 'l');
    static const TText shortValue(shortText.c_str());
    static const TText longValue(longText.c_str());
    const TText& shared = state.range(0) == 8 ? shortValue : longValue;
    for (auto _ : state)
    {
        TText copy(shared);
        benchmark::DoNotOptimize(&copy);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(CopyText, String)->Arg(8)->Arg(32)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK_TEMPLATE(CopyText, std::string)->Arg(8)->Arg(32)->Threads(1)->Threads(4)->UseRealTime();
} // namespace
