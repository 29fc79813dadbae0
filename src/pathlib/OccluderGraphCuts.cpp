// Placeholder bodies until the graph cuts are written: occluders that change
// no graph.
#include "src/pathlib/Occluder.h"

namespace PathLib
{
bool CConvexOccluder::FindAttachmentPosition(CNavigationGraph*, Vec3&) { return false; }
void CConvexOccluder::FindCollidingLinks(CNavigationGraph*, TDynArray<CPathNode*>&) {}
void CConvexOccluder::ModifyGraph(CNavigationGraph*) {}
void CConvexOccluder::OnRemoval(CNavigationGraph*) {}
CDynamicOccluder::~CDynamicOccluder() {}
void CDynamicOccluder::OnAddition(CNavigationGraph*) {}
void CDynamicOccluder::OnRemoval(CNavigationGraph*) {}
void CDynamicOccluder::HandleCollidingLink(CNavigationGraph*, CPathLink*) {}
CPathNode* CDynamicOccluder::AddNode(CNavigationGraph*, const Vec3&, uint32_t) { return nullptr; }
CPathLink* CDynamicOccluder::AddLink(CNavigationGraph*, CPathNode*, CPathNode*, uint32_t) { return nullptr; }
void CPersistantOccluder::OnGraphGeneration(CNavigationGraph*) {}
void CPersistantOccluder::HandleCollidingLink(CNavigationGraph*, CPathLink*) {}
void CPersistantOccluder::HandleCollidingNode(CNavigationGraph*, CPathNode*) {}
CPathNode* CPersistantOccluder::AddNode(CNavigationGraph*, const Vec3&, uint32_t) { return nullptr; }
CPathLink* CPersistantOccluder::AddLink(CNavigationGraph*, CPathNode*, CPathNode*, uint32_t) { return nullptr; }
} // namespace PathLib
