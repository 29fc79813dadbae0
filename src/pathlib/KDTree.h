#pragma once
// KD::KDTree: a three-dimensional KD tree over small element values
// (pointers, small records), keyed by a point that an element helper gives.
// It answers nearest-neighbour searches with a caller's acceptance test and a
// squared distance limit, box searches and box visits, and takes single
// insertions and removals without rebuilding the whole tree.
//
// Layout: every node holds exactly one element; a node of axis a (0 x, 1 y,
// 2 z) has children of axis (a + 1) mod 3, the root has axis 0. Child 0
// holds keys at or below the node's split on its axis, child 1 keys above
// it. Every subtree's bounds contain its elements' keys; a child's bounds
// are its parent's cut at the parent's split. A build sorts its range on the
// axis and takes the element at n / 2 as the node's own, the ones before it
// as child 0 and the ones after it (three elements or more) as child 1.
// Insertions add leaves and never rebalance, so long runs deepen the tree;
// owners rebuild it when their set changes wholesale.
//
// An element helper THelper provides
//   static const Vec3& GetKey(const T& element);
//   static bool AreEqual(const T& a, const T& b);   // the same element
// Acceptors are function objects called as accept(element) -> bool, only
// for elements nearer than the best so far; functors of box visits are
// called as functor(element).
//
// Failure: searches on an empty tree find nothing; removing an element that
// is not in the tree changes nothing; inserting into an empty tree makes a
// one-element tree with the fresh-build bounds.
//
// Threads: none of its own; a tree belongs to its owner's thread. Searches
// are const and may run together while nothing changes the tree.

#include "core/base/DynArray.h"
#include "core/base/Sort.h"
#include "core/math/Box.h"
#include "core/math/Vector.h"

#include <cmath>
#include <utility>

namespace KD
{

// Half the extent, on every axis, of the root bounds of a fresh build.
inline constexpr float FRESH_TREE_EXTENT = 10000.0f;

inline constexpr Box FreshTreeBounds()
{
    return {{-FRESH_TREE_EXTENT, -FRESH_TREE_EXTENT, -FRESH_TREE_EXTENT},
            {FRESH_TREE_EXTENT, FRESH_TREE_EXTENT, FRESH_TREE_EXTENT}};
}

// The input of a build: a range [begin, end) of elements that the builder may
// reorder.
template <class T>
struct KDEntry
{
    T* m_begin = nullptr;
    T* m_end = nullptr;

    unsigned Count() const { return static_cast<unsigned>(m_end - m_begin); }
};

// The output of box searches and collecting: the elements found, and the box
// searched.
template <class T>
struct KDQuery
{
    TDynArray<T> m_elements;
    Box m_box;
};

// Box tests with borders included.
inline bool KDBoxesOverlap(const Box& a, const Box& b)
{
    for (int i = 0; i < 3; ++i)
        if (a.min[i] > b.max[i] || b.min[i] > a.max[i])
            return false;
    return true;
}

inline bool KDBoxInside(const Box& inner, const Box& outer)
{
    for (int i = 0; i < 3; ++i)
        if (inner.min[i] < outer.min[i] || inner.max[i] > outer.max[i])
            return false;
    return true;
}

inline bool KDPointInside(const Vec3& p, const Box& box)
{
    for (int i = 0; i < 3; ++i)
        if (p[i] < box.min[i] || p[i] > box.max[i])
            return false;
    return true;
}

template <class T, class THelper, int Axis>
class KDNode
{
public:
    using Child = KDNode<T, THelper, (Axis + 1) % 3>;
    static constexpr int AXIS = Axis;

    // Orders elements by their key on this node's axis.
    struct TCompare
    {
        bool operator()(const T& a, const T& b) const { return THelper::GetKey(a)[Axis] < THelper::GetKey(b)[Axis]; }
    };

    // Builds a subtree over the entry's range (at least one element), which it
    // reorders.
    KDNode(KDEntry<T>& entry, const Box& bounds)
        : m_bounds(bounds)
    {
        const unsigned n = entry.Count();
        if (n > 1)
            HeapSort(entry.m_begin, entry.m_end, TCompare());
        const unsigned mid = n / 2;
        m_element = entry.m_begin[mid];
        m_split = THelper::GetKey(m_element)[Axis];
        if (mid > 0)
        {
            KDEntry<T> low{entry.m_begin, entry.m_begin + mid};
            m_children[0] = new Child(low, ChildBounds(0));
        }
        if (n >= 3)
        {
            KDEntry<T> high{entry.m_begin + mid + 1, entry.m_end};
            m_children[1] = new Child(high, ChildBounds(1));
        }
    }

    // A leaf.
    KDNode(const T& element, const Box& bounds)
        : m_split(THelper::GetKey(element)[Axis])
        , m_bounds(bounds)
        , m_element(element)
    {
    }

    ~KDNode()
    {
        delete m_children[0];
        delete m_children[1];
    }

    KDNode(const KDNode&) = delete;
    KDNode& operator=(const KDNode&) = delete;

    float GetSplit() const { return m_split; }
    const Box& GetBounds() const { return m_bounds; }
    const T& GetElement() const { return m_element; }
    const Child* GetChild(int side) const { return m_children[side]; }

    // This node's bounds cut at its split for one side.
    Box ChildBounds(int side) const
    {
        Box b = m_bounds;
        if (side == 0)
            b.max[Axis] = m_split;
        else
            b.min[Axis] = m_split;
        return b;
    }

    // The recursive nearest-neighbour step: best (an element of the tree, or
    // null) and bestSquared are shared by the whole search. A candidate must
    // be strictly nearer than the best, so of equal distances the first one
    // met stays; the acceptor runs only after the distance test.
    template <class TAcceptor>
    void NearestNeighbor(const Vec3& p, const T*& best, float& bestSquared, TAcceptor& accept) const
    {
        const float offset = p[Axis] - m_split;
        const int side = offset > 0.0f ? 1 : 0;
        if (m_children[side])
            m_children[side]->NearestNeighbor(p, best, bestSquared, accept);
        if (offset * offset > bestSquared)
            return;
        const float d2 = (THelper::GetKey(m_element) - p).LengthSq();
        if (d2 < bestSquared && accept(m_element))
        {
            best = &m_element;
            bestSquared = d2;
        }
        if (m_children[1 - side])
            m_children[1 - side]->NearestNeighbor(p, best, bestSquared, accept);
    }

    // Appends every element whose key lies in the query box.
    void FindIntersectingElements(KDQuery<T>& query) const
    {
        VisitArea(
            query.m_box, [&query](const T& e) { query.m_elements.PushBack(e); },
            [&query](const Child& c) { c.AddToQuery(query); },
            [&query](const Child& c) { c.FindIntersectingElements(query); });
    }

    // Appends the whole subtree: this node's element, then child 0's, then
    // child 1's.
    void AddToQuery(KDQuery<T>& query) const
    {
        ForEachElement([&query](const T& e) { query.m_elements.PushBack(e); });
    }

    // Calls functor on every element whose key lies in the box.
    template <class TFunctor>
    void ForEachElementInArea(const Box& box, TFunctor& functor) const
    {
        VisitArea(
            box, functor, [&functor](const Child& c) { c.ForEachElement(functor); },
            [&box, &functor](const Child& c) { c.ForEachElementInArea(box, functor); });
    }

    // Calls functor on the whole subtree, in the order of AddToQuery.
    template <class TFunctor>
    void ForEachElement(TFunctor&& functor) const
    {
        functor(m_element);
        if (m_children[0])
            m_children[0]->ForEachElement(functor);
        if (m_children[1])
            m_children[1]->ForEachElement(functor);
    }

    // Inserts along the path of the element's key: child 0 at or below the
    // split, child 1 above it, until a free slot takes a new leaf.
    void AddDynamicElement(const T& element)
    {
        const float key = THelper::GetKey(element)[Axis];
        const int side = key <= m_split ? 0 : 1;
        if (m_children[side])
            m_children[side]->AddDynamicElement(element);
        else
            m_children[side] = new Child(element, ChildBounds(side));
    }

    // The recursive removal step: true when this node's own element is the
    // one to remove (the caller then rebuilds this node); otherwise removes
    // it from the child on its key's side and rebuilds that child when it
    // held the element.
    bool RemoveDynamicElement(const T& element)
    {
        if (THelper::AreEqual(m_element, element))
            return true;
        const float key = THelper::GetKey(element)[Axis];
        int side;
        if (key == m_split)
            side = (m_children[0] && m_children[0]->Debug_HasElement(element)) ? 0 : 1;
        else
            side = (key > m_split || std::isnan(key)) ? 1 : 0;
        if (m_children[side] && m_children[side]->RemoveDynamicElement(element))
            m_children[side] = Child::RebuildWithout(m_children[side]);
        return false;
    }

    // Deletes node, whose own element is being removed, and answers a node of
    // the same axis and bounds over the rest of its subtree, or null when
    // nothing is left.
    static KDNode* RebuildWithout(KDNode* node)
    {
        KDQuery<T> rest;
        for (const Child* child : node->m_children)
            if (child)
                child->AddToQuery(rest);
        const Box bounds = node->m_bounds;
        delete node;
        if (rest.m_elements.Empty())
            return nullptr;
        KDEntry<T> entry{rest.m_elements.begin(), rest.m_elements.end()};
        return new KDNode(entry, bounds);
    }

    // The subtree holds the element.
    bool Debug_HasElement(const T& element) const
    {
        if (THelper::AreEqual(m_element, element))
            return true;
        return (m_children[0] && m_children[0]->Debug_HasElement(element)) ||
               (m_children[1] && m_children[1]->Debug_HasElement(element));
    }

private:
    // The walk of box searches and visits. A child takes part when it exists
    // and its bounds overlap the box. With both children taking part the
    // split, and so this node's key on the axis, lies inside the box, so only
    // the other two axes are tested; with both present but only one taking
    // part the key lies outside on the axis. A child wholly inside the box is
    // taken whole.
    template <class TOnElement, class TWhole, class TPartial>
    void VisitArea(const Box& box, TOnElement&& onElement, TWhole&& whole, TPartial&& partial) const
    {
        bool takesPart[2];
        for (int side = 0; side < 2; ++side)
            takesPart[side] = m_children[side] && KDBoxesOverlap(m_children[side]->m_bounds, box);
        if (!m_children[0] || !m_children[1])
        {
            if (KDPointInside(THelper::GetKey(m_element), box))
                onElement(m_element);
        }
        else if (takesPart[0] && takesPart[1])
        {
            const Vec3& key = THelper::GetKey(m_element);
            constexpr int a1 = (Axis + 1) % 3;
            constexpr int a2 = (Axis + 2) % 3;
            if (key[a1] >= box.min[a1] && key[a1] <= box.max[a1] && key[a2] >= box.min[a2] && key[a2] <= box.max[a2])
                onElement(m_element);
        }
        for (int side = 0; side < 2; ++side)
        {
            if (!takesPart[side])
                continue;
            const Child& child = *m_children[side];
            if (KDBoxInside(child.m_bounds, box))
                whole(child);
            else
                partial(child);
        }
    }

    template <class, class, int>
    friend class KDNode;

    float m_split = 0.0f;
    Box m_bounds;
    Child* m_children[2] = {nullptr, nullptr};
    T m_element;
};

template <class T, class THelper>
class KDTree
{
public:
    using Root = KDNode<T, THelper, 0>;

    KDTree() = default;
    ~KDTree() { delete m_root; }
    KDTree(const KDTree&) = delete;
    KDTree& operator=(const KDTree&) = delete;

    // Replaces the tree by one built over the entry's range (which it
    // reorders); an empty range leaves the tree empty.
    void Build(KDEntry<T>& entry, const Box& bounds = FreshTreeBounds())
    {
        Clear();
        if (entry.Count() > 0)
            m_root = new Root(entry, bounds);
    }

    void Clear()
    {
        delete m_root;
        m_root = nullptr;
    }

    bool Empty() const { return m_root == nullptr; }
    const Root* GetRoot() const { return m_root; }

    // The accepted element with the smallest squared distance to p strictly
    // below maxSquared, with its squared distance; false (outputs untouched)
    // when there is none.
    template <class TAcceptor>
    bool NearestNeighbor(const Vec3& p, float maxSquared, TAcceptor&& accept, T& found, float& foundSquared) const
    {
        if (!m_root)
            return false;
        const T* best = nullptr;
        float bestSquared = maxSquared;
        m_root->NearestNeighbor(p, best, bestSquared, accept);
        if (!best)
            return false;
        found = *best;
        foundSquared = bestSquared;
        return true;
    }

    // The same search answering the element, or a value-initialised T (a null
    // pointer for pointer elements) when there is none.
    template <class TAcceptor>
    T NearestNeighbor(const Vec3& p, float maxSquared, TAcceptor&& accept) const
    {
        T found{};
        float foundSquared;
        NearestNeighbor(p, maxSquared, accept, found, foundSquared);
        return found;
    }

    // Appends every element whose key lies in query.m_box (borders included).
    void FindIntersectingElements(KDQuery<T>& query) const
    {
        if (m_root)
            m_root->FindIntersectingElements(query);
    }

    // Calls functor on every element whose key lies in the box.
    template <class TFunctor>
    void ForEachElementInArea(const Box& box, TFunctor&& functor) const
    {
        if (m_root)
            m_root->ForEachElementInArea(box, functor);
    }

    template <class TFunctor>
    void ForEachElement(TFunctor&& functor) const
    {
        if (m_root)
            m_root->ForEachElement(functor);
    }

    // Inserts one element as a new leaf; into an empty tree it makes a
    // one-element tree with the fresh-build bounds.
    void AddDynamicElement(const T& element)
    {
        if (m_root)
            m_root->AddDynamicElement(element);
        else
            m_root = new Root(element, FreshTreeBounds());
    }

    // Removes one element; one that is not in the tree changes nothing. When
    // it is the root's own, the root is rebuilt over the rest within its own
    // bounds, and an emptied tree has no root.
    void RemoveDynamicElement(const T& element)
    {
        if (m_root && m_root->RemoveDynamicElement(element))
            m_root = Root::RebuildWithout(m_root);
    }

    bool Debug_HasElement(const T& element) const { return m_root && m_root->Debug_HasElement(element); }

private:
    Root* m_root = nullptr;
};

} // namespace KD
