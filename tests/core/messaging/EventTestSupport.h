#pragma once
// Listeners of the event-bus tests that note every delivery in one shared
// journal, so the order across listeners can be checked.

#include "core/messaging/EventManager.h"

#include <functional>
#include <string>
#include <vector>

struct SDelivery
{
    std::string m_listener;
    std::string m_event;
    void* m_data;
    int m_ticks;
    float m_seconds;
};

class CJournalListener : public IEventListener
{
public:
    CJournalListener(std::vector<SDelivery>& journal, std::string name)
        : m_journal(journal)
        , m_name(std::move(name))
    {
    }

    bool ProcessEvent(String event, void* data, int ticks, float seconds) override
    {
        m_journal.push_back({m_name, event.c_str(), data, ticks, seconds});
        if (m_onEvent)
            m_onEvent(event);
        return m_result;
    }

    std::vector<SDelivery>& m_journal;
    std::string m_name;
    bool m_result = false;
    std::function<void(const String&)> m_onEvent; // runs after the delivery is noted
};
