#pragma once
// CQuadTree: the placed instances of one foliage draw batch in a two-level
// grid over the ground plane: 64 m blocks, allocated only where instances
// are, each split into 16 × 16 cells of 4 m. The instances are sorted by
// cell, so a cell names one range of them for the full set (LOD 0) and one
// for the reduced set (LOD 1). Traverse culls the cells against the camera,
// fades the instances near the end of the range and writes them straight
// into the instancing vertex buffer, noting whether the player stands among
// them.
//
// An instance (SObject) packs its rotation-and-scale rows as halves and its
// position as three 21-bit counts of 5 mm, so positions reach ±5,242.88 m;
// PackPosition refuses one beyond that.
//
// Failure: Deserialize treats a form whose counts run past the bytes left,
// whose block count is not width × height, whose occupied blocks or cell
// ranges point past its cells or objects, or whose trailing magic is wrong
// as damaged: it logs "CQuadTree::Deserialize magic number mismatch\n" and
// leaves the tree empty, so that Traverse never reads outside its arrays.
//
// Threads: none of its own; the foliage manager's mutex guards a tree while
// it is built, read from a file or traversed.

#include "core/base/BitSet.h"
#include "core/base/DynArray.h"
#include "core/math/Box.h"
#include "core/math/Frustum.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "core/memory/Memory.h"
#include "engine/reflection/FoliageScaling.h"
#include "engine/resource/VertexFormats.h"

#include <cstdint>

class IObjectSerializer;

class CQuadTree
{
public:
    static constexpr float BLOCK_SIZE = 64.0f;
    static constexpr float CELL_SIZE = 4.0f;
    static constexpr int32_t CELLS_PER_SIDE = 16;
    static constexpr int32_t CELLS_PER_BLOCK = CELLS_PER_SIDE * CELLS_PER_SIDE;
    static constexpr float POSITIONS_PER_METRE = 200.0f;
    static constexpr uint32_t MAGIC = 0x12345678;

    // The objects of one cell in one set, first to last inclusive.
    struct SRange
    {
        int32_t m_first = -1; // −1 when none
        int32_t m_last = -2;  // −2 when none
    };

    struct SCell
    {
        SRange m_ranges[2]; // per LOD
        float m_minZ = 0.0f;
        float m_maxZ = 0.0f;
    };
    static_assert(sizeof(SCell) == 24, "a cell is its 24-byte file record");

    struct SObject
    {
        uint16_t m_row0[3];
        int16_t m_batchIndex;
        uint16_t m_row1[3];
        int16_t m_lod1;
        uint16_t m_row2[3];
        uint16_t m_one; // 1.0 as a half
        uint64_t m_position;

        // The rows of the rotation-and-scale matrix, row-major.
        void GetRows(float rows[3][3]) const;
        // Packs the rows as halves, with the 1.0 after them.
        void SetRows(const float rows[3][3]);
        Vec3 GetPosition() const;
    };
    static_assert(sizeof(SObject) == 32, "an instance is its 32-byte file record");

    struct STraverseParams
    {
        Frustum m_frustum;
        Matrix m_cornerMatrix; // inverse view-projection of the camera
        Vec3 m_cameraPosition = {0, 0, 0};
        int32_t m_rowDirection = 1;
        float m_range[2] = {0.0f, 0.0f};
        float m_scaleDistance = 5.0f;
        float m_scaleDistanceZ = 5.0f;
        float m_rangeZ = 15.0f;
        int32_t m_lod = 0;
        int32_t m_batchIndex = 0;
        int32_t m_scalingMode = 0;
        Vec3 m_playerPosition = {0, 0, 0};
        float m_nearRadiusSq = 0.25f;
        float m_rangeFactor = 1.0f;
        CBitSet m_nearBatches;
    };

    // The position as 21-bit counts; false (packed untouched) beyond the range.
    static bool PackPosition(const Vec3& position, uint64_t& packed);

    void BuildGrid(Box levelBox, const Box& meshBox);
    void InsertObjectToGrid(const SObject& object, int index, int lod, const Box& meshBox);
    // Writes the visible instances from vertices[written] on, counting
    // written up and remaining down; stops when remaining reaches 0. Grows
    // bounds by every cell inside the frustum.
    void Traverse(STraverseParams& params, ParticleInstancingVertex* vertices, int& written, unsigned& remaining,
                  SIMDBox& bounds) const;
    void CheckNearPlayer(STraverseParams& params, const Vec3& position) const;

    static void NoScaling(ParticleInstancingVertex& vertex, float factor);
    static void ScaleZ(ParticleInstancingVertex& vertex, float factor);
    static void ScaleXY(ParticleInstancingVertex& vertex, float factor);
    static void ScaleColor(ParticleInstancingVertex& vertex, float factor);

    void Serialize(IObjectSerializer& serializer);
    void Deserialize(IObjectSerializer& serializer);

    template <class T>
    using Array = TDynArray<T, TaggedAllocator<MEMTAG_FOLIAGE>>;

    Array<SObject> m_objects;
    Array<SObject> m_lod1Objects;
    Array<int32_t> m_blocks;
    Array<SCell> m_cells;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_originX = 0;
    int32_t m_originY = 0;

private:
    // Whether the counts and ranges read from a file fit together.
    bool IsConsistent() const;
    void Clear();
};
