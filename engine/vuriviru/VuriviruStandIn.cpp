#include "engine/vuriviru/VuriviruStandIn.h"

#include "core/log/StandInCalls.h"

CVuriviruManager GVuriviruManager;

void CVuriviruManager::SendEvents() { GStandInCalls.Record("CVuriviruManager::SendEvents"); }
