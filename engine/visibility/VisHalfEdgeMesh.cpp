#include "engine/visibility/VisHalfEdgeMesh.h"

void CVisHalfEdgeMesh::Clear()
{
    m_vertices.Clear();
    m_cells.Clear();
    m_edges.Clear();
    m_edges.PushBack(SVisHalfEdge{0, 0, 0, 0});
}

uint16_t CVisHalfEdgeMesh::AddVertex(const Vec3&) { return 0; }
uint16_t CVisHalfEdgeMesh::AddEdge(uint16_t, uint16_t, uint16_t) { return 0; }
void CVisHalfEdgeMesh::AddConvex(uint16_t) {}
void CVisHalfEdgeMesh::SplitEdge(uint16_t, uint16_t, uint16_t&, uint16_t&) {}
int CVisHalfEdgeMesh::SplitConvex(uint16_t, const Vec4&, uint16_t&, uint16_t&, float) { return 0; }
int CVisHalfEdgeMesh::SplitConvexCheck(uint16_t, const Vec4&, float) const { return 0; }
void CVisHalfEdgeMesh::GetConvex(unsigned, CVisConvex&, CBitSet&) const {}
unsigned CVisHalfEdgeMesh::Check() { return 0; }
void CVisHalfEdgeMesh::DumpStatsConvex(uint16_t) {}
