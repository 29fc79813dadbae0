#pragma once
// TBlendTreeMultiSignal: two signals run as one, the first, then the second.
// The state machines' transitions and the custom event handlers chain their
// signals with it; TSignal is the signal base of either, TTarget what its
// DoSignal acts on. A multi-signal owns its two parts unless they are shared
// (global) instances.
//
// Threads: as the signals it runs.

#include "engine/blendtree/BlendTreeFSMActions.h"

template <class TSignal, class TTarget>
class TBlendTreeMultiSignal : public TSignal
{
public:
    // Takes both.
    TBlendTreeMultiSignal(TSignal* first, TSignal* second)
        : m_first(first)
        , m_second(second)
    {
    }
    ~TBlendTreeMultiSignal() override
    {
        BlendTreeFSMActions::DeleteUnlessShared(m_first);
        BlendTreeFSMActions::DeleteUnlessShared(m_second);
    }
    TBlendTreeMultiSignal(const TBlendTreeMultiSignal&) = delete;
    TBlendTreeMultiSignal& operator=(const TBlendTreeMultiSignal&) = delete;

    // b when a is null, a when b is null, else a new multi-signal of both.
    static TSignal* CombineSignals(TSignal* a, TSignal* b)
    {
        return BlendTreeFSMActions::Combine<TBlendTreeMultiSignal>(a, b);
    }

    void DoSignal(TTarget* target) override
    {
        m_first->DoSignal(target);
        m_second->DoSignal(target);
    }

    TSignal* GetFirst() const { return m_first; }
    TSignal* GetSecond() const { return m_second; }

private:
    TSignal* m_first;
    TSignal* m_second;
};
