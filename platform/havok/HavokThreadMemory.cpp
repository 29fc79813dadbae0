/*
 * Empty bodies, so callers can pair these calls without any state changing.
 */
#include "platform/havok/HavokThreadMemory.h"

void hkMemorySystem::threadInit(hkMemoryRouter&, const char*, int) {}

void hkMemorySystem::threadQuit(hkMemoryRouter&, int) {}

void hkBaseSystem::initThread(hkMemoryRouter*) {}

void hkBaseSystem::quitThread() {}
