// The least movement behaviours, until movement is built: the NPC's
// animation control.
#include "engine/movement/MoveAgentStandIn.h"

void CNPCMoveBehavior::AnimationControl(bool on, unsigned flags)
{
    CMovementBehavior::AnimationControl(on, flags);
    m_animationControlFlags = on ? flags | 64 : 0;
}
