#pragma once
// CPathNode: a node of a waypoint graph, a point on the navigation mesh that
// searches pass through. This record holds only what the node finder needs,
// the node's world position; the waypoint graph completes it (id, flags,
// search data, links, colour) under the same name.
//
// Failure: none. Threads: main thread, as the graph that owns its nodes.

#include "core/math/Vector.h"

namespace PathLib
{

class CPathNode
{
public:
    explicit CPathNode(const Vec3& position)
        : m_position(position)
    {
    }

    const Vec3& GetPosition() const { return m_position; }

private:
    Vec3 m_position;
};

} // namespace PathLib
