// Interned strings against their standard counterparts, interleaved:
// interning a text (String construction, subject) against inserting it into
// a std::unordered_set of std::string (peer), and copying a String (subject)
// against copying a std::string (peer), on one thread and on four threads
// copying the same value (a block is a whole run of every thread's copies).
// Both sides first give back the same texts, one handle per text.
#include "core/base/String.h"

#include "bench/support/OnThreads.h"
#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <thread>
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
    std::string Interned(const std::string& text) { return String(text.c_str()).c_str(); }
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
    std::string Interned(const std::string& text)
    {
        auto found = m_set.emplace(text.c_str());
        const std::string kept = *found.first;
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

// Whether the interner gives back every text, and, when the texts are
// held, one handle per text, the same on a second pass.
template <class TInterner>
bool InternsAll(TInterner& interner, bool held)
{
    std::vector<const void*> first;
    for (const std::string& text : Texts())
    {
        if (interner.Interned(text) != text)
            return false;
        first.push_back(interner.Intern(text));
    }
    if (!held)
        return true;
    for (size_t i = 0; i < first.size(); ++i)
    {
        if (interner.Intern(Texts()[i]) != first[i])
            return false;
    }
    return std::set<const void*>(first.begin(), first.end()).size() == first.size();
}

// Argument 1: the texts are already known (one lookup, one handle);
// argument 0: every text is new, added and then dropped again.
void Intern(benchmark::State& state)
{
    const bool held = state.range(0) == 1;
    CStringInterner subject;
    CSetInterner peer;
    if (held)
    {
        for (const std::string& text : Texts())
        {
            subject.Hold(text);
            peer.Hold(text);
        }
    }
    if (!PeerPair::SameResult(state, InternsAll(subject, held) && InternsAll(peer, held), "the interned texts"))
        return;
    int subjectNext = 0;
    int peerNext = 0;
    PeerPair::Run(
        state,
        [&]
        {
            benchmark::DoNotOptimize(subject.Intern(Texts()[subjectNext]));
            subjectNext = (subjectNext + 1) % kTexts;
        },
        [&]
        {
            benchmark::DoNotOptimize(peer.Intern(Texts()[peerNext]));
            peerNext = (peerNext + 1) % kTexts;
        },
        kTexts);
    state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(Intern)->Arg(1)->Arg(0);

constexpr int kCopiesPerThread = 100000;

// Every thread copies the same value and drops the copy.
template <class TText>
void CopyOnThreads(const TText& shared, int threads)
{
    const auto work = [&shared]
    {
        for (int i = 0; i < kCopiesPerThread; ++i)
        {
            TText copy(shared);
            benchmark::DoNotOptimize(&copy);
        }
    };
    OnThreads(threads, work);
}

// The first argument is the text's length (8 fits std::string's inline
// buffer, 32 does not), the second the threads.
void CopyText(benchmark::State& state)
{
    const std::string text(size_t(state.range(0)), 's');
    const int threads = int(state.range(1));
    const String subject(text.c_str());
    const std::string peer(text);
    const String subjectCopy(subject);
    const std::string peerCopy(peer);
    if (!PeerPair::SameResult(state, subjectCopy.c_str() == text && peerCopy == text, "the copied text"))
        return;
    PeerPair::Run(
        state, [&] { CopyOnThreads(subject, threads); }, [&] { CopyOnThreads(peer, threads); });
    state.SetItemsProcessed(state.iterations() * threads * kCopiesPerThread);
}
BENCHMARK(CopyText)->ArgNames({"length", "threads"})->ArgsProduct({{8, 32}, {1, 4}})->UseRealTime();
} // namespace
