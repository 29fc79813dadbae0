#include "platform/steam/UsersSteamStandIn.h"

CUsersSteam GUsers;
