#include "engine/visibility/VisBeamTree.h"

uint32_t CVisBeamTree::GetNewNodeIndex(const Vec4& plane)
{
    m_nodes.PushBack(SVisBeamNode{plane, 0, 0});
    return m_nodes.Count() - 1;
}

uint32_t CVisBeamTree::GetNewNodeIndex(const Vec3&, const Vec3&, const Vec3&)
{
    return GetNewNodeIndex(Vec4(1.0f, 0.0f, 0.0f, 0.0f));
}

void CVisBeamTree::InsertFrustum(const Matrix&, const Vec3& eye) { m_eye = eye; }
void CVisBeamTree::InsertFrustum(const Matrix&, const Matrix&, const Matrix&, Vec3, float, float) {}
void CVisBeamTree::InsertMirrorFrustum(const Matrix&, const Vec3& eye, const Vec4&) { m_eye = eye; }

template <bool directional>
void CVisBeamTree::InsertConvex(const CVisConvex&, Vec4, bool)
{
}
template void CVisBeamTree::InsertConvex<false>(const CVisConvex&, Vec4, bool);
template void CVisBeamTree::InsertConvex<true>(const CVisConvex&, Vec4, bool);

uint32_t CVisBeamTree::GetPlaneSideRecursive(uint32_t, const Box&, uint32_t&) const { return SIDE_VISIBLE; }
bool CVisBeamTree::IsVisible(uint32_t, const Box&) const { return true; }
bool CVisBeamTree::IsVisibleCheckConvex(const Box&, uint32_t) const { return true; }
void CVisBeamTree::DrawBeamTree(const CVisConvex&) const {}
