#pragma once
// CAgentsDeferredDestroys: the agents manager's destroys requested while it
// delivers script events. A script handler may destroy the very zone or
// physics trigger whose events are being sent; the destruction then waits
// until the delivery has finished, so the delivering loop never walks a list
// of a destroyed object. Deliveries open a CDeliveryScope (scopes nest); the
// destroys deferred meanwhile run, in the order asked, when the outermost
// scope closes, and destroys those ask for run then too.
//
// Failure: none. Threads: main thread only.

#include <functional>
#include <utility>
#include <vector>

class CAgentsDeferredDestroys
{
public:
    class CDeliveryScope
    {
    public:
        explicit CDeliveryScope(CAgentsDeferredDestroys& owner)
            : m_owner(owner)
        {
            ++m_owner.m_depth;
        }
        ~CDeliveryScope() { m_owner.Leave(); }
        CDeliveryScope(const CDeliveryScope&) = delete;
        CDeliveryScope& operator=(const CDeliveryScope&) = delete;

    private:
        CAgentsDeferredDestroys& m_owner;
    };

    bool IsDelivering() const { return m_depth > 0; }

    // While a delivery runs: keeps the destroy for its end and answers true.
    // Otherwise answers false and the caller destroys at once.
    bool Defer(std::function<void()> destroy)
    {
        if (!IsDelivering())
            return false;
        m_pending.push_back(std::move(destroy));
        return true;
    }

private:
    void Leave()
    {
        if (--m_depth > 0)
            return;
        // Taken out first: a destroy run here may open a delivery of its own,
        // whose end runs what that one deferred.
        while (!m_pending.empty())
        {
            std::vector<std::function<void()>> batch = std::move(m_pending);
            m_pending.clear();
            for (std::function<void()>& destroy : batch)
                destroy();
        }
    }

    int m_depth = 0;
    std::vector<std::function<void()>> m_pending;
};
