#pragma once
// A subject and its plain peer timed in one benchmark, in alternating
// blocks (subject then peer, peer then subject, ...), so that both sides
// see the same machine: the same load on the other cores, the same clock
// changes, caches warmed by the same work. Run one after the other, two
// benchmarks of the same code swing by half their time on a busy machine;
// interleaved, their ratio holds.
//
// Each benchmark iteration is one pair of blocks; a block calls its side
// `repeats` times. Reported as counters: each side's mean time per call in
// microseconds and the subject/peer ratio of the pairs of blocks, as its
// median and its 10th and 90th percentiles (the spread).
//
// Both sides should first be shown to do the same work: `SameResult` ends
// the benchmark with an error when they do not.
//
// Failure: none but the check's. Threads: runs on the benchmark's thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace PeerPair
{
// Ends the benchmark with an error naming what differed, unless same.
// Returns same, so that the caller can return at once.
inline bool SameResult(benchmark::State& state, bool same, const std::string& what)
{
    if (!same)
        state.SkipWithError(("subject and peer differ: " + what).c_str());
    return same;
}

template <class FSide>
double BlockSeconds(FSide& side, int repeats)
{
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i)
        side();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// The value below which the given fraction of the sorted values lies.
inline double Percentile(const std::vector<double>& sorted, double fraction)
{
    if (sorted.empty())
        return 0.0;
    const size_t at = size_t(fraction * double(sorted.size() - 1) + 0.5);
    return sorted[std::min(at, sorted.size() - 1)];
}

// Alternates subjectBlock() and peerBlock(), each returning the seconds of
// one block of `repeats` calls, and reports them.
template <class FSubjectBlock, class FPeerBlock>
void RunBlocks(benchmark::State& state, FSubjectBlock&& subjectBlock, FPeerBlock&& peerBlock, int repeats)
{
    std::vector<double> ratios;
    double subjectSeconds = 0.0;
    double peerSeconds = 0.0;
    bool subjectFirst = true;
    for (auto _ : state)
    {
        double s;
        double p;
        if (subjectFirst)
        {
            s = subjectBlock();
            p = peerBlock();
        }
        else
        {
            p = peerBlock();
            s = subjectBlock();
        }
        subjectFirst = !subjectFirst;
        subjectSeconds += s;
        peerSeconds += p;
        ratios.push_back(p > 0.0 ? s / p : 0.0);
    }
    if (ratios.empty())
        return;
    std::sort(ratios.begin(), ratios.end());
    const double calls = double(ratios.size()) * double(repeats);
    state.counters["subject_us"] = 1e6 * subjectSeconds / calls;
    state.counters["peer_us"] = 1e6 * peerSeconds / calls;
    state.counters["ratio"] = Percentile(ratios, 0.5);
    state.counters["ratio_p10"] = Percentile(ratios, 0.1);
    state.counters["ratio_p90"] = Percentile(ratios, 0.9);
}

// Times subject() against peer() in alternating blocks of `repeats` calls.
template <class FSubject, class FPeer>
void Run(benchmark::State& state, FSubject&& subject, FPeer&& peer, int repeats = 1)
{
    RunBlocks(
        state, [&] { return BlockSeconds(subject, repeats); }, [&] { return BlockSeconds(peer, repeats); }, repeats);
}

// As Run, with blocks of one call that time themselves: each side returns
// the seconds of the part it measures (the work of several threads from a
// common start, say, without waking them).
template <class FSubject, class FPeer>
void RunSelfTimed(benchmark::State& state, FSubject&& subject, FPeer&& peer)
{
    RunBlocks(state, subject, peer, 1);
}
} // namespace PeerPair
