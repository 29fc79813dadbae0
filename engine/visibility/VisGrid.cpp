#include "engine/visibility/VisGrid.h"

bool CGatherAcceptedBSNodesJob::Process() { return true; }
bool CGatherAcceptedSSNodesJob::Process() { return true; }

SVisQueryContext::~SVisQueryContext() = default;

CVisGrid::CVisGrid(float halfExtent, short maxDepth, short mergeThreshold, short splitThreshold)
    : m_maxDepth(maxDepth)
    , m_mergeThreshold(mergeThreshold)
    , m_splitThreshold(splitThreshold)
    , m_bounds(Vec3(-halfExtent, -halfExtent, -256.0f), Vec3(halfExtent, halfExtent, 256.0f))
{
    m_nodes.PushBack(SNode{});
}

uint16_t CVisGrid::Insert(const void*, uint16_t, const Box&, float, EAlwaysVisibleLevel) { return None; }
void CVisGrid::Remove(uint16_t, EAlwaysVisibleLevel) {}
void CVisGrid::UpdateMT(uint16_t, const Box&, float, EAlwaysVisibleLevel) {}
void CVisGrid::FlushPendingUpdates() {}
void CVisGrid::MergeRecursive(uint16_t) {}
void CVisGrid::UpdateSectors() {}
void CVisGrid::GetObjectIntersectingBox(const Box&, TDynArray<uint16_t>&) const {}
void CVisGrid::RunUpdateVisibleObjectsJobs(const CVisBeamTree&, SVisQueryContext&, TDynArray<uint16_t>&, bool, bool,
                                           bool, uint32_t& straddling, uint32_t& culled, float) const
{
    straddling = 0;
    culled = 0;
}
void CVisGrid::GatherAcceptedBSNodes(const CVisBeamTree&, const TDynArray<uint16_t>*, uint32_t, uint32_t,
                                     TDynArray<uint16_t>*, CMutex*, bool, bool, bool, float) const
{
}
void CVisGrid::GatherAcceptedSSNodes(const Vec3&, const TDynArray<uint16_t>*, uint32_t, uint32_t, TDynArray<uint16_t>*,
                                     CMutex*, bool, float) const
{
}
uint64_t CVisGrid::PackPoint(const Vec3&) { return 0; }
Vec3 CVisGrid::UnpackPoint(uint64_t) { return Vec3(0.0f, 0.0f, 0.0f); }
Box CVisGrid::GetObjectBox(uint16_t index) const
{
    return Box(UnpackPoint(m_objects[index].m_packedMin), UnpackPoint(m_objects[index].m_packedMax));
}
void CVisGrid::SanityCheck() const {}
void CVisGrid::DrawGrid(float, float, uint32_t) const {}
int CVisGrid::FindChildNodeFromBox(const Box&, int*, int*) const { return 0; }
void CVisGrid::SplitNode(uint16_t, uint32_t, uint32_t, uint32_t) {}
