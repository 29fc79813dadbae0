/*
 * Defines the global system object with a message pump that does nothing.
 */
#include "engine/jobs/ShellStandIn.h"

CSystem GSystem;

void CSystem::PumpMessages() {}
