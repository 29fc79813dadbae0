#pragma once
// Stands in for the physics kit's per-thread memory set-up until the physics
// subsystem fills it in; every operation does nothing yet.

// The per-thread allocator front of the physics kit.
class hkMemoryRouter
{
};

class hkMemorySystem
{
public:
    // Which of the thread's memory a threadInit or threadQuit concerns.
    enum EFlags
    {
        FLAG_PERSISTENT = 1,
        FLAG_TEMPORARY = 2
    };

    // Registers, respectively unregisters, the calling thread under the name.
    static void threadInit(hkMemoryRouter& router, const char* name, int flags);
    static void threadQuit(hkMemoryRouter& router, int flags);
};

class hkBaseSystem
{
public:
    static void initThread(hkMemoryRouter* router);
    static void quitThread();
};
