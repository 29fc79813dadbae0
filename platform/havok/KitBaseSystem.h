#pragma once
// The physics kit's base system: started once over the router that the
// memory start-up returned, with the function that takes the kit's reports;
// it installs the kit's own error singleton and registers the start-up
// thread. Every further thread that uses the kit calls initThread and
// quitThread around its work (after the memory system's threadInit, before
// its threadQuit).
//
// Failure: init refuses (HK_FAILURE, nothing changed) a null router or a
// second start; quit refuses when the kit is not started.
//
// Threads: init and quit on the start-up thread while no other thread uses
// the kit; initThread and quitThread on the thread concerned.

#include "platform/havok/KitBase.h"
#include "platform/havok/KitMemory.h"

using hkErrorReportFunction = void (*)(const char* text, void* context);

class hkBaseSystem
{
public:
    static hkResult init(hkMemoryRouter* router, hkErrorReportFunction report, void* context = nullptr);
    static hkResult quit();
    static hkBool isInitialized();

    // The calling thread's router becomes router (null: none).
    static hkResult initThread(hkMemoryRouter* router);
    static hkResult quitThread();

    // The report function and context given to init (null when not started).
    static hkErrorReportFunction getReportFunction();
    static void* getReportContext();
};
