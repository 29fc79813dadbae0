// The player behaviour's reading of the input client, until movement is
// built: the move, the yaw turn of this frame's look and the jump button.
#include "engine/input/Client.h"
#include "engine/movement/MoveAgentStandIn.h"

void CPlayerMoveBehavior::PlayerControl(CClient* client)
{
    if (!client)
        return;
    m_move = client->m_move;
    m_yaw += client->m_lookDelta.y;
    m_jump = client->ButtonState(eButtonJump);
}
