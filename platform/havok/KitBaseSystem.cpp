/*
 * Starts and stops the kit around one set of state: a started flag, the start-up router and the
 * report function with its context. init registers the start-up thread with the memory system
 * before installing the router and the error singleton; quit undoes these steps in reverse. Worker
 * threads change just their own router through initThread and quitThread.
 */
#include "platform/havok/KitBaseSystem.h"

#include "platform/havok/KitError.h"

namespace
{
// Written only by init and quit, on the start-up thread.
bool kitBaseStarted = false;
hkMemoryRouter* kitBaseRouter = nullptr; // the start-up thread's
hkErrorReportFunction kitBaseReport = nullptr;
void* kitBaseReportContext = nullptr;
} // namespace

hkResult hkBaseSystem::init(hkMemoryRouter* router, hkErrorReportFunction report, void* context)
{
    if (!router || kitBaseStarted)
        return HK_FAILURE;
    kitBaseStarted = true;
    kitBaseRouter = router;
    // Stored before the error singleton is created, so getReportFunction answers from then on.
    kitBaseReport = report;
    kitBaseReportContext = context;
    hkMemorySystem::getInstance().threadInit(*router, "main thread", hkMemorySystem::FLAG_ALL);
    initThread(router);
    hkError::replaceInstance(hkCreateDefaultError());
    return HK_SUCCESS;
}

hkResult hkBaseSystem::quit()
{
    if (!kitBaseStarted)
        return HK_FAILURE;
    if (hkError::hasInstance())
        hkError::getInstance().removeReference();
    hkError::replaceInstance(nullptr);
    quitThread();
    // Needs the router kept by init, so kitBaseRouter is cleared after this call.
    hkMemorySystem::getInstance().threadQuit(*kitBaseRouter, hkMemorySystem::FLAG_ALL);
    kitBaseStarted = false;
    kitBaseRouter = nullptr;
    kitBaseReport = nullptr;
    kitBaseReportContext = nullptr;
    return HK_SUCCESS;
}

hkBool hkBaseSystem::isInitialized() { return kitBaseStarted; }

hkResult hkBaseSystem::initThread(hkMemoryRouter* router)
{
    hkMemoryRouter::replaceInstance(router);
    return HK_SUCCESS;
}

hkResult hkBaseSystem::quitThread()
{
    hkMemoryRouter::replaceInstance(nullptr);
    return HK_SUCCESS;
}

hkErrorReportFunction hkBaseSystem::getReportFunction() { return kitBaseReport; }

void* hkBaseSystem::getReportContext() { return kitBaseReportContext; }
