/*
 * Holds the one pointer to the installed handler and supplies the default handler and the warning
 * helper that go with it. A warning passes from hkRaiseWarning to the handler's message, which
 * filters by id and level, formats one line and gives it to the base system's report function.
 * getInstance dereferences the pointer unchecked, so code that may run while nothing is installed
 * must ask hasInstance first, as hkRaiseWarning does.
 */
#include "platform/havok/KitError.h"

#include "platform/havok/KitArray.h"
#include "platform/havok/KitBaseSystem.h"

#include <cstdio>

namespace
{
// Written only at start-up and quit, on the start-up thread.
hkError* kitErrorInstance = nullptr;

const char* const KitErrorLevelNames[] = {"Report", "Warning", "Assert", "Error"};

// The kit's own handler: enabled messages from the minimum level up go to the
// base system's report function, one formatted line each.
class CKitDefaultError final : public hkError
{
public:
    int message(Message level, int id, const char* text, const char* file, int line) override
    {
        // A filtered error still answers 1: disabling its id hides the text, not the request to
        // stop.
        if (!isEnabled(id) || level < m_minimumLevel)
            return level == MESSAGE_ERROR ? 1 : 0;
        // Longer messages are cut to 1023 characters, which also loses the closing quote and
        // newline.
        char buffer[1024];
        std::snprintf(buffer, sizeof(buffer), "%s [%s:%d]: 0x%x : '%s'\n", KitErrorLevelNames[level & 3],
                      file ? file : "", line, static_cast<unsigned>(id), text ? text : "");
        if (hkErrorReportFunction report = hkBaseSystem::getReportFunction())
            report(buffer, hkBaseSystem::getReportContext());
        return level == MESSAGE_ERROR ? 1 : 0;
    }
    void setEnabled(int id, hkBool enabled) override
    {
        // Each id is held at most once, so a single removeAt is enough to enable it again.
        const int index = m_disabled.indexOf(id);
        if (enabled && index >= 0)
            m_disabled.removeAt(index);
        else if (!enabled && index < 0)
            m_disabled.pushBack(id);
    }
    hkBool isEnabled(int id) override { return m_disabled.indexOf(id) < 0; }
    void setMinimumMessageLevel(Message level) override { m_minimumLevel = level; }
    Message getMinimumMessageLevel() override { return m_minimumLevel; }
    void enableAll() override { m_disabled.clearAndDeallocate(); }
    void sectionBegin(int, const char*) override {}
    void sectionEnd() override {}

private:
    hkArray<int> m_disabled;
    Message m_minimumLevel = MESSAGE_REPORT;
};
} // namespace

hkError& hkError::getInstance() { return *kitErrorInstance; }

bool hkError::hasInstance() { return kitErrorInstance != nullptr; }

void hkError::replaceInstance(hkError* error) { kitErrorInstance = error; }

int hkRaiseWarning(int id, const char* text, const char* file, int line)
{
    if (!hkError::hasInstance())
        return 0;
    return hkError::getInstance().message(hkError::MESSAGE_WARNING, id, text, file, line);
}

hkError* hkCreateDefaultError() { return new CKitDefaultError; }
