/*
 * Keeps objects in a loose-ended octree by their boxes and answers which of them touch a box or
 * can be seen through a beam tree. Insertion walks down from the root to the smallest existing
 * node that holds the whole box, splitting full leaves on the way; merging folds thinly filled
 * children back into their parent. Moves made by several threads either rewrite the record in
 * place or wait in a queue for a later single-threaded flush. A visibility query first sorts nodes
 * into straddling and wholly visible ones, then pushes jobs that test the objects of those nodes
 * and append the accepted indices to one shared array.
 */
#include "engine/visibility/VisGrid.h"

#include "core/log/Log.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/SortGroups.h"
#include "engine/visibility/LineRender.h"
#include "engine/visibility/SectorManager.h"
#include "engine/visibility/VisBeamTree.h"

#include <cmath>
#include <cstring>

// Invariants: every object with a node is in exactly one node's list, and an
// object in an inner node fits none of its children (it spans a child
// boundary). Free nodes come and go in groups of eight consecutive indices:
// a merge pushes children 7 down to 0, a split pops eight, so the popped
// group ascends as the child layout requires. Node and object indices stay
// below None.

namespace
{
// Packed coordinate: 21-bit two's complement, step 1/200 unit.
constexpr int64_t PackedFieldMin = -(int64_t(1) << 20);
// At 200 steps per unit the field covers -5242.88 to 5242.875 units.
constexpr int64_t PackedFieldMax = (int64_t(1) << 20) - 1;
constexpr uint64_t PackedFieldMask = 0x1FFFFF;

// A coordinate as its field. Past the range it is clamped to the edge, so an
// object far outside stays on its side of the world instead of wrapping to
// the opposite one; NaN takes the lower edge.
uint64_t PackCoordinate(float coordinate)
{
    // Truncation moves a coordinate toward zero by less than one step: 1.2345 becomes 246 and
    // unpacks to 1.23, and -1.2345 becomes -246 and unpacks to -1.23.
    const float scaled = coordinate * 200.0f;
    int64_t value = PackedFieldMin;
    if (scaled > float(PackedFieldMax))
        value = PackedFieldMax;
    else if (scaled > float(PackedFieldMin))
        value = static_cast<int64_t>(scaled); // truncates toward zero
    return static_cast<uint64_t>(value) & PackedFieldMask;
}

float UnpackCoordinate(uint64_t field)
{
    // The mask drops neighbouring fields, so callers need only shift. A field above the maximum
    // stands for a negative number: 0x1FFFFF is 2097151, less 2097152 gives -1, which is -0.005
    // units.
    int64_t value = static_cast<int64_t>(field & PackedFieldMask);
    if (value > PackedFieldMax)
        value -= int64_t(1) << 21;
    return static_cast<float>(value) * 0.005f;
}

// 1 when the coordinate lies in the upper child (at or past the boundary,
// also far beyond the node), else 0: trunc clamped to 0 .. 1.
unsigned UpperHalf(float coordinate, float nodeMin, float invCellSize)
{
    // With nodeMin -256 and cells of 256, coordinate 0 gives exactly 1 and belongs to the upper
    // child, while -0.005 still belongs to the lower one.
    return (coordinate - nodeMin) * invCellSize >= 1.0f ? 1u : 0u;
}

// Equal faces count as contained, so a box contains itself.
bool ContainsBox(const Box& outer, const Box& inner)
{
    return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.min.z >= outer.min.z &&
           inner.max.x <= outer.max.x && inner.max.y <= outer.max.y && inner.max.z <= outer.max.z;
}

// Closed intervals on all three axes.
bool BoxesTouch(const Box& a, const Box& b)
{
    return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y && a.min.z <= b.max.z &&
           a.max.z >= b.min.z;
}

// Appends count indices, growing the array to 2 x (capacity + count) when
// they do not fit.
void AppendIndices(TDynArray<uint16_t>& out, const uint16_t* indices, uint32_t count)
{
    // Runs with the output's mutex held, as the growth may move the array. With capacity 100, 90
    // entries used and 64 to add, room for 328 is reserved, so later flushes seldom have to grow
    // it.
    const uint32_t start = out.Count();
    if (start + count > out.Capacity())
        out.Reserve(2 * (out.Capacity() + count));
    out.Resize(start + count);
    std::memcpy(out.Data() + start, indices, size_t(count) * sizeof(uint16_t));
}

// The node jobs for an accepted-node list: at most NodesPerJob nodes each,
// and one job for an empty list.
uint32_t NodeJobCount(uint32_t nodes)
{
    // The single job for an empty list gets the range 0 to 0 and accepts nothing.
    return nodes <= CVisGrid::NodesPerJob ? 1 : (nodes + CVisGrid::NodesPerJob - 1) / CVisGrid::NodesPerJob;
}

template <class TJob>
void ReserveJobs(TDynArray<TJob*>& jobs, uint32_t added)
{
    if (jobs.Count() + added > jobs.Capacity())
        jobs.Reserve(2 * (jobs.Capacity() + added));
}

template <class TJob>
void PushJobs(TDynArray<TJob*>& jobs)
{
    // The batch is opened with the number of jobs, so the list has to be complete by now. Only
    // pointers are pushed; the query's list goes on owning the jobs.
    SJobBatch batch = GJobSystem.BeginBatchPush(jobs.Count(), JOB_PRIORITY_HIGH, JOB_GROUP_VISIBILITY);
    for (TJob* job : jobs)
        GJobSystem.BatchPush(batch, job);
    GJobSystem.EndBatchPush(batch);
}

template <class TJob>
void DeleteJobs(TDynArray<TJob*>& jobs)
{
    // The jobs must have finished, since the job system was given these same pointers.
    for (TJob* job : jobs)
        delete job;
    jobs.Clear();
}

// Collects accepted objects of one node job and hands them to the shared
// output under its mutex: when the buffer runs full, and at the end.
class CAcceptedBuffer
{
public:
    CAcceptedBuffer(TDynArray<uint16_t>* output, CMutex* mutex)
        : m_output(output)
        , m_mutex(mutex)
    {
    }
    // Delivers the rest of a partly filled buffer, so a node job needs no flush of its own before
    // it returns.
    ~CAcceptedBuffer() { Flush(); }
    // A copy would hand the same indices to the output a second time from its own destructor.
    CAcceptedBuffer(const CAcceptedBuffer&) = delete;
    CAcceptedBuffer& operator=(const CAcceptedBuffer&) = delete;

    void Add(uint16_t index)
    {
        // Flushing before the write keeps m_count below the array size at the store, and a buffer
        // that ends exactly full is flushed once, by the destructor.
        if (m_count == CVisGrid::JobBufferSize)
            Flush();
        m_indices[m_count++] = index;
    }

private:
    void Flush()
    {
        // A job that accepted nothing leaves without taking the mutex.
        if (m_count == 0)
            return;
        CMutex::CScopedLock lock(m_mutex);
        AppendIndices(*m_output, m_indices, m_count);
        m_count = 0;
    }

    TDynArray<uint16_t>* m_output;
    CMutex* m_mutex;
    uint32_t m_count = 0;
    uint16_t m_indices[CVisGrid::JobBufferSize];
};
} // namespace

// --- Node jobs and the query's state ---

bool CGatherAcceptedBSNodesJob::Process()
{
    m_grid->GatherAcceptedBSNodes(*m_beamTree, m_nodes, m_first, m_end, m_output, m_outputMutex, m_checkSector,
                                  m_checkBoxes, m_boxesAsConvex, m_distanceMultiplier);
    return true;
}

bool CGatherAcceptedSSNodesJob::Process()
{
    m_grid->GatherAcceptedSSNodes(m_eye, m_nodes, m_first, m_end, m_output, m_outputMutex, m_checkSector,
                                  m_distanceMultiplier);
    return true;
}

// Deletes the jobs, so a query may go out of scope only after the jobs it started have finished.
SVisQueryContext::~SVisQueryContext() { DestroyJobs(); }

void SVisQueryContext::DestroyJobs()
{
    DeleteJobs(m_bsJobs);
    DeleteJobs(m_ssJobs);
}

// --- Geometry and packing ---

CVisGrid::CVisGrid(float halfExtent, short maxDepth, short mergeThreshold, short splitThreshold)
    : m_maxDepth(maxDepth < 0 ? 0 : (maxDepth > short(MaxDepths) ? short(MaxDepths) : maxDepth))
    , m_mergeThreshold(mergeThreshold)
    , m_splitThreshold(splitThreshold)
    , m_bounds(Vec3(-halfExtent, -halfExtent, -256.0f), Vec3(halfExtent, halfExtent, 256.0f))
{
    // Levels from m_maxDepth on keep zero sizes. They are not used for placing objects, because a
    // node at m_maxDepth is never split.
    for (unsigned depth = 0; depth < MaxDepths; ++depth)
    {
        m_cellSize[depth] = Vec3(0.0f, 0.0f, 0.0f);
        m_invCellSize[depth] = Vec3(0.0f, 0.0f, 0.0f);
    }
    const Vec3 size = m_bounds.max - m_bounds.min;
    for (int depth = 0; depth < m_maxDepth; ++depth)
    {
        // Entry d is the size of the children of a node at depth d, not of the node itself: the
        // height of 512 gives 256 at depth 0 and 128 at depth 1.
        const float scale = 0.5f / float(1u << depth);
        m_cellSize[depth] = size * scale;
        for (int axis = 0; axis < 3; ++axis)
            m_invCellSize[depth][axis] = 1.0f / m_cellSize[depth][axis];
    }
    // The root is made here once and keeps index 0, as merging frees only children.
    m_nodes.PushBack(SNode{});
}

uint64_t CVisGrid::PackPoint(const Vec3& p)
{
    // x takes bits 42 to 62, y bits 21 to 41 and z bits 0 to 20; bit 63 stays 0. The fields must
    // come masked, or the sign bits of a negative z would overwrite x and y.
    return PackCoordinate(p.x) << 42 | PackCoordinate(p.y) << 21 | PackCoordinate(p.z);
}

Vec3 CVisGrid::UnpackPoint(uint64_t packed)
{
    return Vec3(UnpackCoordinate(packed >> 42), UnpackCoordinate(packed >> 21), UnpackCoordinate(packed));
}

Box CVisGrid::GetObjectBox(uint16_t index) const
{
    return Box(UnpackPoint(m_objects[index].m_packedMin), UnpackPoint(m_objects[index].m_packedMax));
}

Box CVisGrid::ChildBox(unsigned depth, const Box& nodeBox, unsigned child) const
{
    // Bit 0 of child selects the upper half in x, bit 1 in y and bit 2 in z: child 5 is upper in x
    // and z and lower in y. The depth is that of nodeBox, the parent.
    const Vec3& size = m_cellSize[depth];
    const Vec3 min(nodeBox.min.x + float(child & 1) * size.x, nodeBox.min.y + float((child >> 1) & 1) * size.y,
                   nodeBox.min.z + float(child >> 2) * size.z);
    return Box(min, min + size);
}

// Finds the one child that holds both corners of the box, or returns -1 with childBox untouched
// when the corners fall in different halves on some axis. A box whose max lies exactly on the
// boundary and whose min lies below it already spans, since the boundary belongs to the upper
// half.
int CVisGrid::FitChild(const Box& box, unsigned depth, const Box& nodeBox, Box& childBox) const
{
    const Vec3& inv = m_invCellSize[depth];
    unsigned child = 0;
    for (int axis = 0; axis < 3; ++axis)
    {
        const unsigned lo = UpperHalf(box.min[axis], nodeBox.min[axis], inv[axis]);
        const unsigned hi = UpperHalf(box.max[axis], nodeBox.min[axis], inv[axis]);
        if (lo != hi)
            return -1;
        child |= lo << axis;
    }
    childBox = ChildBox(depth, nodeBox, child);
    return int(child);
}

Box CVisGrid::GetNodeBox(uint16_t node, unsigned& depth) const
{
    // The path from the root, as child slots, deepest last.
    unsigned slots[MaxDepths + 1];
    // The climb stores the node's own slot first and the slot just below the root last, so the
    // loop further down reads the array from its end. For the root itself count stays 0 and the
    // result is m_bounds.
    unsigned count = 0;
    for (uint16_t n = node; m_nodes[n].m_parent != None && count <= MaxDepths; n = m_nodes[n].m_parent)
        slots[count++] = n - m_nodes[m_nodes[n].m_parent].m_firstChild;
    Box box = m_bounds;
    for (unsigned level = 0; level < count; ++level)
        box = ChildBox(level, box, slots[count - 1 - level]);
    depth = count;
    return box;
}

// --- Taking records and linking ---

uint16_t CVisGrid::GetNewNode()
{
    // Nothing is checked here: callers ask CanTakeNodeGroup before they take eight. A recycled
    // record is reset, and a push may move m_nodes, so no reference to a node may be held across
    // this call.
    if (!m_freeNodes.Empty())
    {
        const uint16_t node = m_freeNodes.Back();
        m_freeNodes.PopBack();
        m_nodes[node] = SNode{};
        return node;
    }
    m_nodes.PushBack(SNode{});
    return static_cast<uint16_t>(m_nodes.Count() - 1);
}

// The last index of a new group is Count() + 7, which this test keeps below None.
bool CVisGrid::CanTakeNodeGroup() const { return m_freeNodes.Count() >= 8 || m_nodes.Count() + 8 <= None; }

uint16_t CVisGrid::GetNewObject()
{
    // The index freed last is handed out first, which FlushPendingUpdates relies on to keep an
    // object's index.
    if (!m_freeObjects.Empty())
    {
        const uint16_t index = m_freeObjects.Back();
        m_freeObjects.PopBack();
        return index;
    }
    if (m_objects.Count() >= None)
        return None;
    // The four arrays grow together, so an object index is valid in all of them.
    m_objects.PushBack(SObject{});
    m_nextObject.PushBack(None);
    m_objectNode.PushBack(None);
    m_pendingSlot.PushBack(None);
    return static_cast<uint16_t>(m_objects.Count() - 1);
}

void CVisGrid::InsertObject(uint16_t node, uint16_t object)
{
    // Links the object at the head of the list, overwriting its next link. A caller that is
    // walking another list must therefore read that link first.
    SNode& record = m_nodes[node];
    m_nextObject[object] = record.m_firstObject;
    m_objectNode[object] = node;
    record.m_firstObject = object;
    ++record.m_objectCount;
}

void CVisGrid::RemoveObject(uint16_t node, uint16_t object)
{
    SNode& record = m_nodes[node];
    // The pointer goes to the link itself, at first the node's head and then the link of each
    // object passed, so the first object is unlinked in the same way as a later one. An object not
    // in this list changes nothing.
    uint16_t* link = &record.m_firstObject;
    while (*link != None && *link != object)
        link = &m_nextObject[*link];
    if (*link == None)
        return;
    *link = m_nextObject[object];
    m_nextObject[object] = None;
    m_objectNode[object] = None;
    --record.m_objectCount;
}

// --- Inserting, removing, moving ---

uint16_t CVisGrid::Insert(const void* object, uint16_t id, const Box& box, float visibilityDistance,
                          EAlwaysVisibleLevel level)
{
    // When the indices are used up, None is returned and nothing has changed.
    const uint16_t index = GetNewObject();
    if (index == None)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "CVisGrid::Insert: no free object index (%u objects), %p not added\n",
                          m_objects.Count(), object);
        return None;
    }
    SObject& record = m_objects[index];
    record.m_packedMin = PackPoint(box.min);
    record.m_packedMax = PackPoint(box.max);
    record.m_object = object;
    record.m_id = id;
    record.m_visibilityDistance = visibilityDistance;

    // These objects stay out of the tree, so the node walks below never meet them. Their node of
    // None tells Remove to look in the lists instead, and makes UpdateMT queue their moves,
    // because CheckNode never returns None.
    if (level == EAVL_Menu || level == EAVL_Normal)
    {
        (level == EAVL_Menu ? m_menuVisible : m_alwaysVisible).PushBack(index);
        m_objectNode[index] = None;
        return index;
    }
    record.m_sector = GSectorManager.InsertObject(box);
    InsertIntoNode(0, index, 0, m_bounds);
    return index;
}

void CVisGrid::InsertIntoNode(uint16_t node, uint16_t index, unsigned depth, const Box& nodeBox)
{
    // With a split threshold of 4, a leaf holding 3 objects takes a fourth, and the fifth splits
    // it. An inner node skips this test and keeps only what fits none of its children, whatever
    // their number.
    if (m_nodes[node].m_firstChild == None)
    {
        // A leaf that cannot split, at the deepest level or with the node
        // indices used up, keeps every object it is given.
        if (m_nodes[node].m_objectCount + 1 <= m_splitThreshold || int(depth) >= m_maxDepth || !CanTakeNodeGroup())
        {
            InsertObject(node, index);
            return;
        }
        SplitLeaf(node, depth, nodeBox);
    }
    // Also reached straight after a split, so the new object is placed by the same rule as the
    // ones just moved down.
    if (!InsertIntoSubNodes(node, index, depth, nodeBox))
        InsertObject(node, index);
}

// The node must be a leaf above the deepest level, and a group of eight must be available; both
// callers check this first.
void CVisGrid::SplitLeaf(uint16_t node, unsigned depth, const Box& nodeBox)
{
    // The eight nodes are taken first and the link written after: taking
    // them may move the node array.
    uint16_t first = None;
    for (unsigned k = 0; k < 8; ++k)
    {
        const uint16_t child = GetNewNode();
        if (k == 0)
            first = child;
        m_nodes[child].m_parent = node;
    }
    // The link has to be in place before the objects move, because InsertIntoSubNodes finds the
    // children through it.
    m_nodes[node].m_firstChild = first;
    SplitObjects(node, depth, nodeBox);
}

// Places the object by its packed box, as the queries will see it. On false the object is linked
// nowhere, and the caller has to put it into the node itself.
bool CVisGrid::InsertIntoSubNodes(uint16_t node, uint16_t index, unsigned depth, const Box& nodeBox)
{
    Box childBox;
    const int child = FitChild(GetObjectBox(index), depth, nodeBox, childBox);
    if (child < 0)
        return false;
    InsertIntoNode(static_cast<uint16_t>(m_nodes[node].m_firstChild + child), index, depth + 1, childBox);
    return true;
}

void CVisGrid::SplitObjects(uint16_t node, unsigned depth, const Box& nodeBox)
{
    // The list is detached and the count set to 0 first, since InsertObject counts again those
    // objects that stay in this node.
    uint16_t object = m_nodes[node].m_firstObject;
    m_nodes[node].m_firstObject = None;
    m_nodes[node].m_objectCount = 0;
    while (object != None)
    {
        // The next link is read before the object is inserted elsewhere, which overwrites it.
        // Nodes are reached by index throughout, as a child filling up here may split in turn and
        // move the node array.
        const uint16_t next = m_nextObject[object];
        m_nextObject[object] = None;
        m_objectNode[object] = None;
        if (!InsertIntoSubNodes(node, object, depth, nodeBox))
            InsertObject(node, object);
        object = next;
    }
}

void CVisGrid::Remove(uint16_t index, EAlwaysVisibleLevel level)
{
    if (index == None) // what a refused Insert handed out
        return;
    // The null object pointer marks the record as free for SanityCheck. The packed box is left as
    // it was.
    SObject& record = m_objects[index];
    record.m_object = nullptr;
    record.m_id = 0;
    record.m_sector = None;
    record.m_visibilityDistance = 0.0f;

    // For an object outside the tree, level must be the one it was inserted with, as it alone
    // selects the list to search.
    const uint16_t node = m_objectNode[index];
    if (node != None)
        RemoveObject(node, index);
    else
        (level == EAVL_Normal ? m_alwaysVisible : m_menuVisible).Remove(index);
    m_freeObjects.PushBack(index);
}

// Follows the same descent as an insertion but changes nothing, so several movers may run it at
// once while the tree stands still. It starts from m_bounds and is therefore right only for node 0
// at depth 0, as UpdateMT calls it.
uint16_t CVisGrid::CheckNode(uint16_t node, unsigned depth, const Box& box) const
{
    Box nodeBox = m_bounds;
    while (m_nodes[node].m_firstChild != None)
    {
        Box childBox;
        const int child = FitChild(box, depth, nodeBox, childBox);
        if (child < 0)
            break;
        node = static_cast<uint16_t>(m_nodes[node].m_firstChild + child);
        nodeBox = childBox;
        ++depth;
    }
    return node;
}

void CVisGrid::UpdateMT(uint16_t index, const Box& box, float visibilityDistance, EAlwaysVisibleLevel level)
{
    if (index == None)
        return;
    // Only the object's mover and the flush write its slot: with a move
    // queued, this one must replace it, or the flush would restore the older.
    if (m_pendingSlot[index] == None && CheckNode(0, 0, box) == m_objectNode[index])
    {
        // Only this thread writes this record now, and no job reads the
        // grid while the transform jobs run.
        SObject& record = m_objects[index];
        // The object stays in its node, so no list changes and no lock is taken.
        record.m_packedMin = PackPoint(box.min);
        record.m_packedMax = PackPoint(box.max);
        record.m_visibilityDistance = visibilityDistance;
        record.m_sector = GSectorManager.UpdateObject(box, record.m_sector);
        return;
    }
    // The mutex guards the queue, which movers of different objects share.
    CMutex::CScopedLock lock(&m_pendingMutex);
    const SPendingUpdate update{box, visibilityDistance, level, index};
    // A second move before the flush overwrites the first in its slot, so only the latest box is
    // applied and an object has at most one entry. That also keeps the queue's count within 16
    // bits.
    if (m_pendingSlot[index] != None)
    {
        m_pendingUpdates[m_pendingSlot[index]] = update;
        return;
    }
    m_pendingSlot[index] = static_cast<uint16_t>(m_pendingUpdates.Count());
    m_pendingUpdates.PushBack(update);
}

// Takes no lock and relinks nodes, so it must not overlap with UpdateMT or with jobs that read the
// grid.
void CVisGrid::FlushPendingUpdates()
{
    for (const SPendingUpdate& update : m_pendingUpdates)
    {
        m_pendingSlot[update.m_index] = None;
        // Pointer and id are copied out before Remove, which clears them in the record.
        const SObject& record = m_objects[update.m_index];
        const void* object = record.m_object;
        const uint16_t id = record.m_id;
        // Remove pushes the index on top of the free list and Insert pops
        // it again: the object keeps its index.
        Remove(update.m_index, update.m_level);
        Insert(object, id, update.m_box, update.m_visibilityDistance, update.m_level);
    }
    m_pendingUpdates.Clear();
}

// Children are merged before their parent is looked at, so one call can fold several levels into
// one node when few objects are left.
void CVisGrid::MergeRecursive(uint16_t node)
{
    const uint16_t first = m_nodes[node].m_firstChild;
    if (first == None)
        return;
    for (unsigned k = 0; k < 8; ++k)
        MergeRecursive(static_cast<uint16_t>(first + k));

    unsigned count = m_nodes[node].m_objectCount;
    for (unsigned k = 0; k < 8; ++k)
    {
        const SNode& child = m_nodes[first + k];
        // A child that still has children of its own blocks the merge, since its subtree would be
        // lost.
        if (child.m_firstChild != None)
            return;
        count += child.m_objectCount;
    }
    // With a merge threshold of 8, a parent with 3 objects and children with 4 in total merge, as
    // 7 is below 8; one more object and they stay apart.
    if (int(count) >= m_mergeThreshold)
        return;

    for (unsigned k = 8; k-- > 0;)
    {
        const uint16_t child = static_cast<uint16_t>(first + k);
        uint16_t object = m_nodes[child].m_firstObject;
        while (object != None)
        {
            // InsertObject reuses this link for the parent's list, so it is read beforehand.
            const uint16_t next = m_nextObject[object];
            InsertObject(node, object);
            object = next;
        }
        m_nodes[child] = SNode{};
        m_freeNodes.PushBack(child);
    }
    m_nodes[node].m_firstChild = None;
}

// Looks the sectors up afresh from the stored packed boxes, whereas UpdateMT starts from the
// sector the object had.
void CVisGrid::UpdateSectors()
{
    for (uint32_t index = 0; index < m_objects.Count(); ++index)
        m_objects[index].m_sector = GSectorManager.InsertObject(GetObjectBox(static_cast<uint16_t>(index)));
}

// --- Box query ---

void CVisGrid::GetObjectsFromNode(uint16_t node, TDynArray<uint16_t>& out) const
{
    // Yields the objects linked last first, because InsertObject adds at the head.
    for (uint16_t object = m_nodes[node].m_firstObject; object != None; object = m_nextObject[object])
        out.PushBack(object);
}

// Takes the whole subtree without testing a box, for a node already known to lie inside the
// queried one.
void CVisGrid::GetObjectsFromNodeRecursive(uint16_t node, TDynArray<uint16_t>& out) const
{
    GetObjectsFromNode(node, out);
    const uint16_t first = m_nodes[node].m_firstChild;
    if (first == None)
        return;
    for (unsigned k = 0; k < 8; ++k)
        GetObjectsFromNodeRecursive(static_cast<uint16_t>(first + k), out);
}

void CVisGrid::GetObjectIntersectingBox(const Box& box, TDynArray<uint16_t>& out) const
{
    GetObjectIntersectingBoxRecursive(0, 0, m_bounds, box, out);
}

// A node inside the box gives its whole subtree, a node apart from it gives nothing, and otherwise
// the node's own objects are tested one by one before the children. Results are appended; out is
// not cleared.
void CVisGrid::GetObjectIntersectingBoxRecursive(uint16_t node, unsigned depth, const Box& nodeBox, const Box& box,
                                                 TDynArray<uint16_t>& out) const
{
    if (ContainsBox(box, nodeBox))
    {
        GetObjectsFromNodeRecursive(node, out);
        return;
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        // A node that merely shares a face with the box is dropped here, while the object test
        // below uses closed intervals and also takes boxes that only touch.
        if (nodeBox.max[axis] <= box.min[axis] || nodeBox.min[axis] >= box.max[axis])
            return;
    }
    for (uint16_t object = m_nodes[node].m_firstObject; object != None; object = m_nextObject[object])
    {
        if (BoxesTouch(GetObjectBox(object), box))
            out.PushBack(object);
    }
    const uint16_t first = m_nodes[node].m_firstChild;
    if (first == None)
        return;
    for (unsigned k = 0; k < 8; ++k)
        GetObjectIntersectingBoxRecursive(static_cast<uint16_t>(first + k), depth + 1, ChildBox(depth, nodeBox, k), box,
                                          out);
}

// --- Visibility query ---

void CVisGrid::RunUpdateVisibleObjectsJobs(const CVisBeamTree& tree, SVisQueryContext& query,
                                           TDynArray<uint16_t>& output, bool checkSector, bool checkBoxes,
                                           bool boxesAsConvex, uint32_t& straddling, uint32_t& culled,
                                           float distanceMultiplier) const
{
    // The counters and lists start afresh, but output is only appended to. DestroyJobs deletes the
    // jobs of the query's previous run, which must have finished by then.
    straddling = 0;
    culled = 0;
    query.m_acceptedBSNodes.Clear();
    query.m_acceptedSSNodes.Clear();
    query.DestroyJobs();
    if (tree.IsEmpty())
        return;
    // Both node lists are complete before the first job is pushed, so the jobs read them without a
    // lock. Tree, query and output are held by pointer and must stay in place, with tree and node
    // lists unchanged, until the jobs are done. The order of the output depends on which job
    // flushes first.
    GetAcceptedNodesRecursive(0, 0, m_bounds, tree, query, 0, straddling, culled);
    RunGatherAcceptedBSNodesJobs(tree, query, output, checkSector, checkBoxes, boxesAsConvex, distanceMultiplier);
    RunGatherAcceptedSSNodesJobs(tree, query, output, checkSector, distanceMultiplier);
}

// Used below a node found wholly visible: its descendants lie inside it, so they are listed
// without further plane tests and without touching the counters.
void CVisGrid::GetAcceptedNodesRecursive(uint16_t node, TDynArray<uint16_t>& accepted) const
{
    accepted.PushBack(node);
    const uint16_t first = m_nodes[node].m_firstChild;
    if (first == None)
        return;
    for (unsigned k = 0; k < 8; ++k)
        GetAcceptedNodesRecursive(static_cast<uint16_t>(first + k), accepted);
}

void CVisGrid::GetAcceptedNodesRecursive(uint16_t node, unsigned depth, const Box& nodeBox, const CVisBeamTree& tree,
                                         SVisQueryContext& query, uint32_t beamNode, uint32_t& straddling,
                                         uint32_t& culled) const
{
    // Children start at the beam node whose plane cut their parent, not at the root: the planes
    // before it had the parent, and so its children, wholly on one side.
    uint32_t straddleNode = beamNode;
    switch (tree.GetPlaneSideRecursive(beamNode, nodeBox, straddleNode))
    {
        case CVisBeamTree::SIDE_STRADDLE:
        {
            // The node itself is listed as well as its children, since it may hold objects that
            // span them.
            query.m_acceptedBSNodes.PushBack(node);
            ++straddling;
            const uint16_t first = m_nodes[node].m_firstChild;
            if (first == None)
                return;
            for (unsigned k = 0; k < 8; ++k)
                GetAcceptedNodesRecursive(static_cast<uint16_t>(first + k), depth + 1, ChildBox(depth, nodeBox, k),
                                          tree, query, straddleNode, straddling, culled);
            return;
        }
        case CVisBeamTree::SIDE_VISIBLE: GetAcceptedNodesRecursive(node, query.m_acceptedSSNodes); return;
        // A hidden node counts once, however many nodes lie below it.
        default: ++culled; return;
    }
}

void CVisGrid::RunGatherAcceptedBSNodesJobs(const CVisBeamTree& tree, SVisQueryContext& query,
                                            TDynArray<uint16_t>& output, bool checkSector, bool checkBoxes,
                                            bool boxesAsConvex, float distanceMultiplier) const
{
    const uint32_t nodes = query.m_acceptedBSNodes.Count();
    const uint32_t count = NodeJobCount(nodes);
    ReserveJobs(query.m_bsJobs, count);
    // The jobs take half-open ranges of the list: 2 * NodesPerJob + 1 nodes make three jobs, the
    // last with a single node. All of them are filled in before any is pushed.
    for (uint32_t k = 0; k < count; ++k)
    {
        CGatherAcceptedBSNodesJob* job = new CGatherAcceptedBSNodesJob();
        job->m_grid = this;
        job->m_beamTree = &tree;
        job->m_nodes = &query.m_acceptedBSNodes;
        job->m_output = &output;
        job->m_outputMutex = &query.m_mutex;
        job->m_first = k * NodesPerJob;
        job->m_end = (k + 1) * NodesPerJob < nodes ? (k + 1) * NodesPerJob : nodes;
        job->m_checkSector = checkSector;
        job->m_checkBoxes = checkBoxes;
        job->m_boxesAsConvex = boxesAsConvex;
        job->m_distanceMultiplier = distanceMultiplier;
        query.m_bsJobs.PushBack(job);
    }
    PushJobs(query.m_bsJobs);
}

void CVisGrid::RunGatherAcceptedSSNodesJobs(const CVisBeamTree& tree, SVisQueryContext& query,
                                            TDynArray<uint16_t>& output, bool checkSector,
                                            float distanceMultiplier) const
{
    const uint32_t nodes = query.m_acceptedSSNodes.Count();
    const uint32_t count = NodeJobCount(nodes);
    ReserveJobs(query.m_ssJobs, count);
    for (uint32_t k = 0; k < count; ++k)
    {
        CGatherAcceptedSSNodesJob* job = new CGatherAcceptedSSNodesJob();
        job->m_grid = this;
        job->m_nodes = &query.m_acceptedSSNodes;
        // These jobs need only the eye, for the distance test; their nodes have passed the planes
        // already.
        job->m_eye = tree.m_eye;
        job->m_output = &output;
        job->m_outputMutex = &query.m_mutex;
        job->m_first = k * NodesPerJob;
        job->m_end = (k + 1) * NodesPerJob < nodes ? (k + 1) * NodesPerJob : nodes;
        job->m_checkSector = checkSector;
        job->m_distanceMultiplier = distanceMultiplier;
        query.m_ssJobs.PushBack(job);
    }
    PushJobs(query.m_ssJobs);
}

// Tests the sector first, which needs no box, then the distance. A negative visibility distance
// means no limit.
bool CVisGrid::AcceptObject(uint16_t index, const Vec3& eye, bool checkSector, float distanceMultiplier) const
{
    const SObject& record = m_objects[index];
    if (checkSector && !GSectorManager.IsSectorVisible(record.m_sector))
        return false;
    if (record.m_visibilityDistance < 0.0f)
        return true;
    const Box box = GetObjectBox(index);
    const Vec3 centre = box.Center();
    const Vec3 half = (box.max - box.min) * 0.5f;
    float distanceSq = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Measures from the eye to the nearest point of the box, axis by axis; an axis on which
        // the eye lies within the box adds nothing. With centre 10, half size 2 and eye 0 on x
        // alone, d is 8 and distanceSq 64.
        const float d = std::fabs(centre[axis] - eye[axis]) - half[axis];
        if (d > 0.0f)
            distanceSq += d * d;
    }
    const float limit = record.m_visibilityDistance * distanceMultiplier;
    // Comparing squares saves the root. The test is strict: for a distance of 8 a limit of 8
    // rejects and 9 accepts, and a limit of 0 rejects even with the eye inside the box.
    return limit * limit > distanceSq;
}

void CVisGrid::GatherAcceptedBSNodes(const CVisBeamTree& tree, const TDynArray<uint16_t>* nodes, uint32_t first,
                                     uint32_t end, TDynArray<uint16_t>* output, CMutex* mutex, bool checkSector,
                                     bool checkBoxes, bool boxesAsConvex, float distanceMultiplier) const
{
    CAcceptedBuffer accepted(output, mutex);
    for (uint32_t i = first; i < end; ++i)
    {
        for (uint16_t object = m_nodes[(*nodes)[i]].m_firstObject; object != None; object = m_nextObject[object])
        {
            if (!AcceptObject(object, tree.m_eye, checkSector, distanceMultiplier))
                continue;
            // The beam tree is walked only for objects that passed the sector and distance tests.
            // Without checkBoxes, all of those are accepted, although their node is only partly
            // visible.
            if (checkBoxes)
            {
                const Box box = GetObjectBox(object);
                if (!(boxesAsConvex ? tree.IsVisibleCheckConvex(box, object) : tree.IsVisible(box, object)))
                    continue;
            }
            accepted.Add(object);
        }
    }
}

// Does no plane tests on the boxes, as the nodes in this list lie wholly in visible space.
void CVisGrid::GatherAcceptedSSNodes(const Vec3& eye, const TDynArray<uint16_t>* nodes, uint32_t first, uint32_t end,
                                     TDynArray<uint16_t>* output, CMutex* mutex, bool checkSector,
                                     float distanceMultiplier) const
{
    CAcceptedBuffer accepted(output, mutex);
    for (uint32_t i = first; i < end; ++i)
    {
        for (uint16_t object = m_nodes[(*nodes)[i]].m_firstObject; object != None; object = m_nextObject[object])
        {
            if (AcceptObject(object, eye, checkSector, distanceMultiplier))
                accepted.Add(object);
        }
    }
}

// --- Debug operations ---

void CVisGrid::SanityCheck() const
{
    int count = 0;
    for (uint32_t index = 0; index < m_objects.Count(); ++index)
    {
        const SObject& record = m_objects[index];
        // Skips freed records, whose old boxes are still stored.
        if (!record.m_object)
            continue;
        const Box box = GetObjectBox(static_cast<uint16_t>(index));
        const Vec3 centre = box.Center();
        // Reports boxes centred within 0.01 units of the origin, whatever their size.
        if (centre.x * centre.x + centre.y * centre.y + centre.z * centre.z > 0.01f * 0.01f)
            continue;
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Object %p at (0,0,0) - box: (%.2f %.2f %.2f)-(%.2f %.2f %.2f)\n",
                          record.m_object, double(box.min.x), double(box.min.y), double(box.min.z), double(box.max.x),
                          double(box.max.y), double(box.max.z));
        ++count;
    }
    GLogSystem.PrintF(nullptr, LOG_WARNING, "%d objects at (0,0,0)\n", count);
}

void CVisGrid::DrawGrid(float, float, uint32_t colour) const { DrawNodeRecursive(0, 0, m_bounds, colour); }

void CVisGrid::DrawNodeRecursive(uint16_t node, unsigned depth, const Box& nodeBox, uint32_t colour) const
{
    // Inner nodes are drawn too, so the boxes of all levels appear nested.
    GLineRender.DrawBox(static_cast<int>(colour), nodeBox, SG_Translucent1);
    const uint16_t first = m_nodes[node].m_firstChild;
    if (first == None)
        return;
    for (unsigned k = 0; k < 8; ++k)
        DrawNodeRecursive(static_cast<uint16_t>(first + k), depth + 1, ChildBox(depth, nodeBox, k), colour);
}

// Finds the depth of the smallest node that could hold the box in a fully split grid, without
// looking at the nodes. minCell and maxCell receive three cell numbers each, counted at the
// deepest level.
int CVisGrid::FindChildNodeFromBox(const Box& box, int* minCell, int* maxCell) const
{
    const int cells = 1 << m_maxDepth;
    const Vec3 size = m_bounds.max - m_bounds.min;
    int combined = 0;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float scale = float(cells) / size[axis];
        const auto cell = [&](float coordinate)
        {
            const float f = (coordinate - m_bounds.min[axis]) * scale;
            // The negated test also sends NaN to cell 0. Clamping at the top before the cast keeps
            // huge coordinates out of the conversion to int.
            if (!(f > 0.0f))
                return 0;
            return f >= float(cells - 1) ? cells - 1 : static_cast<int>(f);
        };
        minCell[axis] = cell(box.min[axis]);
        maxCell[axis] = cell(box.max[axis]);
        combined |= minCell[axis] ^ maxCell[axis];
    }
    // The highest bit in which the two corners differ tells how many levels to go up: with a
    // maximum depth of 4, cells 4 and 6 differ by 2, which takes two bits, so the result is depth
    // 2. Corners in the same cell give the maximum depth.
    int bits = 0;
    while (combined >> bits)
        ++bits;
    return m_maxDepth - bits;
}

void CVisGrid::SplitNode(uint16_t node, uint32_t a, uint32_t b, uint32_t c)
{
    // Nodes have eight children, one per octant: 2 x 2 x 2 is the only split
    // the grid can hold.
    unsigned depth = 0;
    const Box nodeBox = GetNodeBox(node, depth);
    if (a != 2 || b != 2 || c != 2 || m_nodes[node].m_firstChild != None || int(depth) >= m_maxDepth ||
        !CanTakeNodeGroup())
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "CVisGrid::SplitNode: node %u cannot take %u x %u x %u children\n",
                          unsigned(node), a, b, c);
        return;
    }
    // Splits whatever the number of objects in the leaf; the split threshold is not consulted
    // here.
    SplitLeaf(node, depth, nodeBox);
}
