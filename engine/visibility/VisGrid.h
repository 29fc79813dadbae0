#pragma once
// CVisGrid: the render scene's spatial index, a hierarchical grid over a
// fixed box of the world. Every registered object (an entity chunk, a light,
// an environment map) sits in the deepest node that wholly holds its box; a
// leaf splits into eight children when it would hold more than the split
// threshold, and a one-level subtree merges back below the merge threshold.
// Object boxes are packed into two 64-bit words (step 0.005 units); a
// coordinate past the packed range (-5242.88 .. 5242.875) is clamped to its
// edge. Objects outside the grid's box go into its border cells.
//
// Limits: object and node indices are 16-bit. A grid out of node indices
// stops splitting (the leaf keeps its objects); one out of object indices
// refuses the insert with a warning and answers None, which Remove and
// UpdateMT ignore. A node job hands its collected objects to the output
// whenever its buffer is full.
//
// Objects move from worker threads: a move that keeps the object in its node
// is written at once, any other is queued and applied on the main thread by
// FlushPendingUpdates. An object keeps at most one queued move: a later move
// before the flush replaces it, so the newest box wins. The visibility query classifies whole nodes against a
// beam tree and tests the objects of straddling nodes in node jobs.
//
// Thread-safety: Insert, Remove, FlushPendingUpdates, MergeRecursive and
// UpdateSectors on the main thread while no job reads the grid; UpdateMT on
// any thread, one thread per object at a time; queries read-only from any
// thread.

#include "core/base/DynArray.h"
#include "core/math/Box.h"
#include "core/math/Vector.h"
#include "core/system/Mutex.h"
#include "engine/jobs/Job.h"

#include <cstdint>

class CVisBeamTree;
class CVisGrid;

enum EAlwaysVisibleLevel : uint32_t
{
    EAVL_None = 0,   // placed in the node tree, culled by distance, sector and beam tree
    EAVL_Normal = 1, // never culled: gathered in every game frame
    EAVL_Menu = 2,   // gathered only in menu frames
};

// The objects of a range of straddling grid nodes, tested one by one.
class CGatherAcceptedBSNodesJob : public IJob
{
public:
    bool Process() override;
    const char* GetName() const override { return "CGatherAcceptedBSNodesJob"; }
    uint32_t GetColor() const override { return 0xFFFFD700; }

    const CVisGrid* m_grid = nullptr;
    const CVisBeamTree* m_beamTree = nullptr;
    const TDynArray<uint16_t>* m_nodes = nullptr;
    TDynArray<uint16_t>* m_output = nullptr;
    CMutex* m_outputMutex = nullptr;
    uint32_t m_first = 0;
    uint32_t m_end = 0;
    bool m_checkSector = false;
    bool m_checkBoxes = false;
    bool m_boxesAsConvex = false;
    float m_distanceMultiplier = 1.0f;
};

// The objects of a range of grid nodes wholly in visible space: only the
// sector and distance tests.
class CGatherAcceptedSSNodesJob : public IJob
{
public:
    bool Process() override;
    const char* GetName() const override { return "CGatherAcceptedSSNodesJob"; }
    uint32_t GetColor() const override { return 0xFFFFD700; }

    const CVisGrid* m_grid = nullptr;
    const TDynArray<uint16_t>* m_nodes = nullptr;
    Vec3 m_eye = {0.0f, 0.0f, 0.0f};
    TDynArray<uint16_t>* m_output = nullptr;
    CMutex* m_outputMutex = nullptr;
    uint32_t m_first = 0;
    uint32_t m_end = 0;
    bool m_checkSector = false;
    float m_distanceMultiplier = 1.0f;
};

// The state of one grid-against-beam-tree query.
struct SVisQueryContext
{
    SVisQueryContext() = default;
    ~SVisQueryContext();
    SVisQueryContext(const SVisQueryContext&) = delete;
    SVisQueryContext& operator=(const SVisQueryContext&) = delete;

    // Deletes the node jobs of the last query and empties both job arrays
    // (their memory stays). Only once every job of the query is done.
    void DestroyJobs();

    TDynArray<uint16_t> m_acceptedBSNodes;
    TDynArray<uint16_t> m_acceptedSSNodes;
    TDynArray<CGatherAcceptedBSNodesJob*> m_bsJobs;
    TDynArray<CGatherAcceptedSSNodesJob*> m_ssJobs;
    CMutex m_mutex; // guards the query's output
};

class CVisGrid
{
public:
    static constexpr uint16_t None = 0xFFFF;
    static constexpr unsigned MaxDepths = 16;
    // Accepted nodes per node job, and accepted objects a node job collects
    // before it takes the output's lock.
    static constexpr uint32_t NodesPerJob = 50;
    static constexpr uint32_t JobBufferSize = 8096;

    struct SNode
    {
        uint16_t m_parent = None;
        uint16_t m_firstChild = None; // None: a leaf; the children are m_firstChild + 0 .. 7
        uint16_t m_objectCount = 0;
        uint16_t m_firstObject = None;
    };
    struct SObject
    {
        uint64_t m_packedMin = 0;
        uint64_t m_packedMax = 0;
        uint16_t m_sector = 0; // 0 the global sector, None: none
        uint16_t m_id = 0;
        float m_visibilityDistance = 0.0f; // negative: no limit
        const void* m_object = nullptr;    // null in a released record
    };
    struct SPendingUpdate
    {
        Box m_box;
        float m_visibilityDistance;
        EAlwaysVisibleLevel m_level;
        uint16_t m_index;
    };

    CVisGrid(float halfExtent, short maxDepth, short mergeThreshold, short splitThreshold);

    uint16_t Insert(const void* object, uint16_t id, const Box& box, float visibilityDistance,
                    EAlwaysVisibleLevel level);
    void Remove(uint16_t index, EAlwaysVisibleLevel level);
    void UpdateMT(uint16_t index, const Box& box, float visibilityDistance, EAlwaysVisibleLevel level);
    void FlushPendingUpdates();
    void MergeRecursive(uint16_t node);
    void UpdateSectors();
    // Appends the objects whose boxes touch box.
    void GetObjectIntersectingBox(const Box& box, TDynArray<uint16_t>& out) const;
    // The visibility query: pushes node jobs that append the visible objects
    // to output (and waits for none of them).
    void RunUpdateVisibleObjectsJobs(const CVisBeamTree& tree, SVisQueryContext& query, TDynArray<uint16_t>& output,
                                     bool checkSector, bool checkBoxes, bool boxesAsConvex, uint32_t& straddling,
                                     uint32_t& culled, float distanceMultiplier) const;
    void GatherAcceptedBSNodes(const CVisBeamTree& tree, const TDynArray<uint16_t>* nodes, uint32_t first, uint32_t end,
                               TDynArray<uint16_t>* output, CMutex* mutex, bool checkSector, bool checkBoxes,
                               bool boxesAsConvex, float distanceMultiplier) const;
    void GatherAcceptedSSNodes(const Vec3& eye, const TDynArray<uint16_t>* nodes, uint32_t first, uint32_t end,
                               TDynArray<uint16_t>* output, CMutex* mutex, bool checkSector,
                               float distanceMultiplier) const;

    // The packed form of a point, and back.
    static uint64_t PackPoint(const Vec3& p);
    static Vec3 UnpackPoint(uint64_t packed);
    Box GetObjectBox(uint16_t index) const;

    // Debug operations.
    void SanityCheck() const;
    void DrawGrid(float, float, uint32_t colour) const;
    int FindChildNodeFromBox(const Box& box, int* minCell, int* maxCell) const;
    void SplitNode(uint16_t node, uint32_t a, uint32_t b, uint32_t c);

    short m_maxDepth;
    short m_mergeThreshold;
    short m_splitThreshold;
    Box m_bounds;
    Vec3 m_cellSize[MaxDepths];
    Vec3 m_invCellSize[MaxDepths];
    TDynArray<SNode> m_nodes;
    TDynArray<uint16_t> m_freeNodes;
    TDynArray<SObject> m_objects;
    TDynArray<uint16_t> m_freeObjects;
    TDynArray<uint16_t> m_nextObject;
    TDynArray<uint16_t> m_alwaysVisible;
    TDynArray<uint16_t> m_menuVisible;
    CMutex m_pendingMutex;
    TDynArray<SPendingUpdate> m_pendingUpdates;
    TDynArray<uint16_t> m_objectNode;
    // Per object: its entry in m_pendingUpdates, None when no move is queued.
    // Written by the object's mover (under m_pendingMutex) and the flush.
    TDynArray<uint16_t> m_pendingSlot;

private:
    uint16_t GetNewNode();
    uint16_t GetNewObject();
    // Whether eight more nodes can be had (indices stay below None).
    bool CanTakeNodeGroup() const;
    // Gives a leaf its eight children and moves down the objects that fit one.
    void SplitLeaf(uint16_t node, unsigned depth, const Box& nodeBox);
    void InsertIntoNode(uint16_t node, uint16_t index, unsigned depth, const Box& nodeBox);
    // Inserts into the child that the object's stored box fits; false when it
    // fits none.
    bool InsertIntoSubNodes(uint16_t node, uint16_t index, unsigned depth, const Box& nodeBox);
    void SplitObjects(uint16_t node, unsigned depth, const Box& nodeBox);
    // The node to which a descent from the root with box leads.
    uint16_t CheckNode(uint16_t node, unsigned depth, const Box& box) const;
    // The child of a node of the given depth that box fits (0 .. 7, with its
    // box), or -1 when it spans more than one.
    int FitChild(const Box& box, unsigned depth, const Box& nodeBox, Box& childBox) const;
    Box ChildBox(unsigned depth, const Box& nodeBox, unsigned child) const;
    // A node's box and depth, from its parent chain.
    Box GetNodeBox(uint16_t node, unsigned& depth) const;
    void InsertObject(uint16_t node, uint16_t object);
    void RemoveObject(uint16_t node, uint16_t object);
    void GetObjectsFromNode(uint16_t node, TDynArray<uint16_t>& out) const;
    void GetObjectsFromNodeRecursive(uint16_t node, TDynArray<uint16_t>& out) const;
    void GetObjectIntersectingBoxRecursive(uint16_t node, unsigned depth, const Box& nodeBox, const Box& box,
                                           TDynArray<uint16_t>& out) const;
    void GetAcceptedNodesRecursive(uint16_t node, TDynArray<uint16_t>& accepted) const;
    void GetAcceptedNodesRecursive(uint16_t node, unsigned depth, const Box& nodeBox, const CVisBeamTree& tree,
                                   SVisQueryContext& query, uint32_t beamNode, uint32_t& straddling,
                                   uint32_t& culled) const;
    void RunGatherAcceptedBSNodesJobs(const CVisBeamTree& tree, SVisQueryContext& query, TDynArray<uint16_t>& output,
                                      bool checkSector, bool checkBoxes, bool boxesAsConvex,
                                      float distanceMultiplier) const;
    void RunGatherAcceptedSSNodesJobs(const CVisBeamTree& tree, SVisQueryContext& query, TDynArray<uint16_t>& output,
                                      bool checkSector, float distanceMultiplier) const;
    // Whether an object passes the sector and distance tests.
    bool AcceptObject(uint16_t index, const Vec3& eye, bool checkSector, float distanceMultiplier) const;
    void DrawNodeRecursive(uint16_t node, unsigned depth, const Box& nodeBox, uint32_t colour) const;
};
