// An agent's path-finding state: its notifications, its tests through the
// area, the path marking and custom links, following a planned path, and the
// meta-link it holds reserved.
#include "src/pathlib/PathfindData.h"

namespace PathLib
{

// Placeholder until the path state is written: the destructor and the
// notifications' state changes.
CPathfindData::~CPathfindData() {}

void CPathfindData::NoticeExternalScript(unsigned) {}

void CPathfindData::OnMovementComplete()
{
    m_state = 0;
    m_path.Clear();
}

void CPathfindData::OnMovementBlocked() { m_state = 4; }

void CPathfindData::OnPathfindRequest() { m_state = 1; }

void CPathfindData::OnPathfindRequestDone()
{
    m_state = 3;
    m_currentWaypoint = 0;
}

void CPathfindData::OnPatfindRequestFailed() { m_state = 2; }

void CPathfindData::OnIdle() { m_state = 0; }

void CPathfindData::OnExternalControl() { m_state = 5; }

void CPathfindData::OnOutOfNavgraph() {}

} // namespace PathLib

namespace PathLib
{
// Placeholder until the path state is written.
void CPathfindData::ClearPathMarking() {}
} // namespace PathLib
