// The foliage instancing grid: building it from placed instances, the
// per-frame traversal with its fades, and its part of the foliage file.
#include "engine/effects/foliage/QuadTree.h"

#include "core/base/Sort.h"
#include "core/log/Log.h"
#include "core/math/HalfFloat.h"
#include "engine/reflection/ObjectSerializer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Stores foliage instances in a sparse grid and turns the visible ones into instancing vertices. A
// block entry is either -1 or the start of a run of cells, and a cell holds, for each of two
// detail levels, an inclusive index range into an object array. BuildGrid sorts the objects by
// cell, which makes those ranges contiguous, then fills the cells through InsertObjectToGrid.
// Traverse reads them without bounds checks, so Deserialize accepts a file's grid only after
// IsConsistent has passed it. Building, inserting and traversing must all number cells through the
// same helpers.
constexpr int32_t PositionBits = 21;
constexpr int32_t PositionLimit = 1 << (PositionBits - 1); // counts in [−limit, limit)
constexpr uint64_t PositionMask = (uint64_t(1) << PositionBits) - 1;
constexpr float NearCut = 0.1f;
constexpr uint32_t CountFieldBytes = 4;

// Reads the low 21 bits as a two's complement number; higher bits are masked off, so a caller only
// has to shift. A field of 2097151 is at or above 1048576 and becomes -1.
int32_t SignExtend(uint64_t field)
{
    const auto value = static_cast<int32_t>(field & PositionMask);
    return value >= PositionLimit ? value - (1 << PositionBits) : value;
}

float Decode(uint64_t packed, int shift)
{
    return static_cast<float>(SignExtend(packed >> shift)) / CQuadTree::POSITIONS_PER_METRE;
}

// Block and cell numbers stay well inside 32 bits, whatever a file or a
// camera says.
constexpr int32_t MaxBlocks = 1 << 16;
constexpr float MaxCells = float(MaxBlocks) * CQuadTree::CELLS_PER_SIDE * 4.0f;

int32_t FloorDiv(float value, float size)
{
    // Floors rather than truncates, so -0.5 and 0.5 cells land in cells -1 and 0 instead of
    // sharing one. The clamp comes before the cast because converting a float beyond the int range
    // is undefined.
    return static_cast<int32_t>(std::clamp(std::floor(value / size), -MaxCells, MaxCells));
}

// The cell of a position in whole-grid cell coordinates.
int32_t CellOf(float value, int32_t origin)
{
    // The origin is counted in blocks, hence the multiplication. The result is 0 in the grid's
    // first cell and negative before it.
    return FloorDiv(value, CQuadTree::CELL_SIZE) - origin * CQuadTree::CELLS_PER_SIDE;
}

// The sort key of an object: cell row, cell column, then height.
struct SSortKey
{
    int32_t m_row;
    int32_t m_column;
    float m_z;
    uint32_t m_index;
};

bool KeyLess(const SSortKey& a, const SSortKey& b)
{
    // Row and column come first so that all objects of a cell end up next to each other, which the
    // cells' first and last indices rely on.
    if (a.m_row != b.m_row)
        return a.m_row < b.m_row;
    if (a.m_column != b.m_column)
        return a.m_column < b.m_column;
    return a.m_z < b.m_z;
}

bool RangeFits(int32_t first, int32_t last, uint32_t count)
{
    // Cells without objects hold -1 and -2. Traverse skips a range by the same test, so such
    // indices are never used.
    if (first > last)
        return true; // empty
    return first >= 0 && static_cast<uint32_t>(last) < count;
}

// Reads a count and that many records; false when the count runs past the
// bytes the serializer still holds.
template <class TArray>
bool ReadRecords(IObjectSerializer& serializer, TArray& array)
{
    unsigned count = 0;
    serializer.ReadUInt32(count);
    using T = std::remove_reference_t<decltype(array[0])>;
    // Multiplied in 64 bits: 1073741824 records of 4 bytes would wrap to 0 in 32 bits and pass.
    // The test precedes Resize, so a damaged count allocates nothing and leaves the array as it
    // was.
    if (uint64_t(count) * sizeof(T) > serializer.GetReadBytesLeft())
        return false;
    array.Resize(count);
    if (count)
        serializer.ReadBinaryData(array.Data(), static_cast<unsigned>(count * sizeof(T)));
    return true;
}

template <class TArray>
void WriteRecords(IObjectSerializer& serializer, TArray& array)
{
    using T = std::remove_reference_t<decltype(array[0])>;
    // The records go out as raw memory, so their layout in memory is part of the file format.
    // ReadRecords is the counterpart; an empty array is just its count.
    serializer.WriteUInt32(array.Count());
    if (array.Count())
        serializer.WriteBinaryData(array.Data(), static_cast<unsigned>(array.Count() * sizeof(T)));
}
} // namespace

void CQuadTree::SObject::GetRows(float rows[3][3]) const
{
    const uint16_t* const halves[3] = {m_row0, m_row1, m_row2};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            rows[row][column] = Half4::HalfToFloat(halves[row][column]);
}

void CQuadTree::SObject::SetRows(const float rows[3][3])
{
    Half4 packed[3];
    // The rows are rounded to half floats here, so GetRows returns close but not identical values:
    // 0.1 comes back as about 0.09998.
    for (int k = 0; k < 3; ++k)
        packed[k].Set3(rows[k]);
    std::memcpy(m_row0, &packed[0], sizeof(m_row0));
    std::memcpy(m_row1, &packed[1], sizeof(m_row1));
    std::memcpy(m_row2, &packed[2], sizeof(m_row2));
    m_one = packed[2].w;
}

Vec3 CQuadTree::SObject::GetPosition() const
{
    // x occupies the top field, y the middle and z the lowest 21 bits, matching the shifts in
    // PackPosition.
    return {Decode(m_position, 2 * PositionBits), Decode(m_position, PositionBits), Decode(m_position, 0)};
}

bool CQuadTree::PackPosition(const Vec3& position, uint64_t& packed)
{
    const float values[3] = {position.x, position.y, position.z};
    uint64_t result = 0;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float scaled = values[axis] * POSITIONS_PER_METRE;
        // The cast below truncates towards zero, so the lower bound may reach almost one count
        // further: -1048576.5 becomes -1048576, which still fits. Written as a negated test
        // because every comparison with NaN is false.
        if (!(scaled > -float(PositionLimit) - 1.0f && scaled < float(PositionLimit)))
            return false; // beyond the range, or NaN
        const auto count = static_cast<int32_t>(scaled);
        // The mask cuts a negative count to its low 21 bits, so -1 is stored as 2097151 and does
        // not spill into the neighbouring fields.
        result |= (static_cast<uint64_t>(static_cast<uint32_t>(count)) & PositionMask) << ((2 - axis) * PositionBits);
    }
    // Written only when all three axes fit; after a false return the caller's value is unchanged.
    packed = result;
    return true;
}

void CQuadTree::Clear()
{
    m_objects = Array<SObject>();
    m_lod1Objects = Array<SObject>();
    m_blocks = Array<int32_t>();
    m_cells = Array<SCell>();
    // A width and height of 0 make Traverse return at once, so a cleared grid draws nothing.
    m_width = m_height = m_originX = m_originY = 0;
}

void CQuadTree::BuildGrid(Box levelBox, const Box& meshBox)
{
    m_blocks.Clear();
    m_width = m_height = 0;
    m_originX = m_originY = 0;
    // An inverted box gives a grid without blocks; the objects are still sorted, but none is
    // inserted.
    if (levelBox.min.x <= levelBox.max.x && levelBox.min.y <= levelBox.max.y)
    {
        // The box is widened to whole blocks. One reaching from -0.4 to 2.3 blocks gets origin -1
        // and width 3 - (-1) = 4.
        const float bx0 = std::floor(levelBox.min.x / BLOCK_SIZE);
        const float by0 = std::floor(levelBox.min.y / BLOCK_SIZE);
        m_width = static_cast<int32_t>(std::ceil(levelBox.max.x / BLOCK_SIZE) - bx0);
        m_height = static_cast<int32_t>(std::ceil(levelBox.max.y / BLOCK_SIZE) - by0);
        m_originX = static_cast<int32_t>(bx0);
        m_originY = static_cast<int32_t>(by0);
    }
    m_blocks.Resize(static_cast<uint32_t>(m_width * m_height));
    m_cells = Array<SCell>();

    // Which blocks hold objects, and the sort keys.
    TDynArray<SSortKey> keys;
    keys.Reserve(m_objects.Count());
    TDynArray<uint8_t> occupied;
    occupied.Resize(m_blocks.Count());
    for (uint32_t i = 0; i < m_objects.Count(); ++i)
    {
        const Vec3 position = m_objects[i].GetPosition();
        keys.PushBack({CellOf(position.y, m_originY), CellOf(position.x, m_originX), position.z, i});
        const int32_t blockX = FloorDiv(position.x, BLOCK_SIZE) - m_originX;
        const int32_t blockY = FloorDiv(position.y, BLOCK_SIZE) - m_originY;
        // Objects outside the level box mark no block. They stay in the object array, but no cell
        // refers to them.
        if (blockX >= 0 && blockX < m_width && blockY >= 0 && blockY < m_height)
            occupied[static_cast<uint32_t>(blockY * m_width + blockX)] = 1;
    }
    for (uint32_t block = 0; block < m_blocks.Count(); ++block)
    {
        if (!occupied[block])
        {
            m_blocks[block] = -1;
            continue;
        }
        // Cells are allocated only for occupied blocks. If blocks 0 and 2 of three hold objects,
        // the entries are 0, -1 and CELLS_PER_BLOCK.
        m_blocks[block] = static_cast<int32_t>(m_cells.Count());
        m_cells.Resize(m_cells.Count() + CELLS_PER_BLOCK);
    }

    if (!keys.Empty())
        HeapSort(keys.begin(), keys.end(), KeyLess);
    Array<SObject> sorted;
    sorted.Reserve(m_objects.Count());
    // Cells store indices into the sorted array, so the objects must be in their final order
    // before any is inserted.
    for (const SSortKey& key : keys)
        sorted.PushBack(m_objects[key.m_index]);
    m_objects = std::move(sorted);

    m_lod1Objects = Array<SObject>();
    m_lod1Objects.Reserve(m_objects.Count() / 4);
    // Filtering the sorted array keeps its order, so the second list is contiguous per cell
    // without a sort of its own.
    for (const SObject& object : m_objects)
        if (object.m_lod1 == 1)
            m_lod1Objects.PushBack(object);

    // Puts each range back to the empty state that InsertObjectToGrid tests for.
    for (SCell& cell : m_cells)
        cell = SCell();
    // Level 0 goes first because a cell's first level 0 object resets the height limits. The level
    // 1 objects are a subset and can only confirm them.
    for (uint32_t k = 0; k < m_objects.Count(); ++k)
        InsertObjectToGrid(m_objects[k], static_cast<int>(k), 0, meshBox);
    for (uint32_t k = 0; k < m_lod1Objects.Count(); ++k)
        InsertObjectToGrid(m_lod1Objects[k], static_cast<int>(k), 1, meshBox);
}

void CQuadTree::InsertObjectToGrid(const SObject& object, int index, int lod, const Box& meshBox)
{
    const Vec3 position = object.GetPosition();
    const int32_t blockX = FloorDiv(position.x, BLOCK_SIZE) - m_originX;
    const int32_t blockY = FloorDiv(position.y, BLOCK_SIZE) - m_originY;
    if (blockX < 0 || blockX >= m_width || blockY < 0 || blockY >= m_height || lod < 0 || lod > 1)
        return; // outside the level box the grid was built over
    const int32_t firstCell = m_blocks[static_cast<uint32_t>(blockY * m_width + blockX)];
    if (firstCell < 0)
        return;
    // The remainder keeps the sign of a negative number in C++; adding CELLS_PER_SIDE and reducing
    // again yields 0 to CELLS_PER_SIDE - 1, so -1 maps to the last cell.
    const int32_t row = ((CellOf(position.y, m_originY) % CELLS_PER_SIDE) + CELLS_PER_SIDE) % CELLS_PER_SIDE;
    const int32_t column = ((CellOf(position.x, m_originX) % CELLS_PER_SIDE) + CELLS_PER_SIDE) % CELLS_PER_SIDE;
    SCell& cell = m_cells[static_cast<uint32_t>(firstCell + row * CELLS_PER_SIDE + column)];

    if (cell.m_ranges[lod].m_first == -1)
    {
        cell.m_ranges[lod].m_first = index;
        if (lod == 0)
        {
            // Inverted limits, so that the first object's heights replace them in the min and max
            // below.
            cell.m_minZ = kFloatMax;
            cell.m_maxZ = -kFloatMax;
        }
    }
    else
    {
        // The range covers everything between its ends, which is right only because the array is
        // sorted by cell: objects 12, 13 and 14 give first 12 and last 14.
        cell.m_ranges[lod].m_first = std::min(cell.m_ranges[lod].m_first, index);
    }
    if (cell.m_ranges[lod].m_last == -2 || cell.m_ranges[lod].m_last < index)
        cell.m_ranges[lod].m_last = index;

    float rows[3][3];
    object.GetRows(rows);
    // The length of the third column is the instance's scale along the mesh's z axis, whatever its
    // rotation. With scale 2, a mesh from -0.1 to 1.5 placed at height 10 widens the cell to 9.8
    // and 13.
    const float up = std::sqrt(rows[0][2] * rows[0][2] + rows[1][2] * rows[1][2] + rows[2][2] * rows[2][2]);
    cell.m_minZ = std::min(cell.m_minZ, position.z + meshBox.min.z * up);
    cell.m_maxZ = std::max(cell.m_maxZ, position.z + meshBox.max.z * up);
}

void CQuadTree::NoScaling(ParticleInstancingVertex& vertex, float)
{
    // Ignores the factor; the parameter is there so that it fits the same function pointer as the
    // real fades, which also call it to set the colour.
    vertex.m_color[0] = vertex.m_color[1] = vertex.m_color[2] = vertex.m_color[3] = 1.0f;
}

void CQuadTree::ScaleZ(ParticleInstancingVertex& vertex, float factor)
{
    // Only the rotation and scale columns shrink. The fourth column holds the translation, so the
    // instance keeps its place.
    for (auto& row : vertex.m_rows)
        row[2] *= factor;
    NoScaling(vertex, factor);
}

void CQuadTree::ScaleXY(ParticleInstancingVertex& vertex, float factor)
{
    for (auto& row : vertex.m_rows)
    {
        row[0] *= factor;
        row[1] *= factor;
    }
    NoScaling(vertex, factor);
}

void CQuadTree::ScaleColor(ParticleInstancingVertex& vertex, float factor)
{
    NoScaling(vertex, factor);
    // Has to follow NoScaling, which writes all four channels. The first channel counts how far
    // the fade has gone: 0 at full visibility, 0.25 at a factor of 0.75.
    vertex.m_color[0] = 1.0f - factor;
}

void CQuadTree::CheckNearPlayer(STraverseParams& params, const Vec3& position) const
{
    const Vec3 d = position - params.m_playerPosition;
    // The index is checked against the bit count before the bit is set; an instance exactly at the
    // radius does not count.
    if (d.x * d.x + d.y * d.y + d.z * d.z < params.m_nearRadiusSq && params.m_batchIndex >= 0 &&
        static_cast<uint32_t>(params.m_batchIndex) < params.m_nearBatches.GetBitCount())
        params.m_nearBatches.SetIndex(static_cast<uint32_t>(params.m_batchIndex));
}

void CQuadTree::Traverse(STraverseParams& params, ParticleInstancingVertex* vertices, int& written, unsigned& remaining,
                         SIMDBox& bounds) const
{
    // Besides saving work, this keeps the clamps below valid: with no cells their upper limit
    // would be -1, under the lower limit of 0.
    if (m_width <= 0 || m_height <= 0 || remaining == 0)
        return;
    void (*fade)(ParticleInstancingVertex&, float) = NoScaling;
    switch (static_cast<EFoliageScaling>(params.m_scalingMode))
    {
        case EFoliageScaling::ScaleZ: fade = ScaleZ; break;
        case EFoliageScaling::ScaleXY: fade = ScaleXY; break;
        case EFoliageScaling::Dissolve: fade = ScaleColor; break;
        default: break;
    }
    const int32_t lod = params.m_lod == 1 ? 1 : 0;
    const float range = params.m_range[lod];
    const Array<SObject>& objects = lod ? m_lod1Objects : m_objects;

    Vec3 corners[8];
    // The view volume is cut off at the batch's range, and the x and y extent of its corners
    // limits the cells to visit, so a short range visits few.
    Frustum::GetFrustumVertsCustomNearFar(corners, params.m_cornerMatrix, NearCut, range);
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec3& corner : corners)
    {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    const int32_t cellsX = m_width * CELLS_PER_SIDE;
    const int32_t cellsY = m_height * CELLS_PER_SIDE;
    const int32_t x0 = std::clamp(CellOf(minX, m_originX), 0, cellsX - 1);
    // Negating twice turns the floor into a ceiling: a maximum at 2.3 cells gives 3. An extent
    // wholly outside the grid clamps to its edge, where the frustum test still decides.
    const int32_t x1 = std::clamp(-FloorDiv(-maxX, CELL_SIZE) - m_originX * CELLS_PER_SIDE, 0, cellsX - 1);
    const int32_t y0 = std::clamp(CellOf(minY, m_originY), 0, cellsY - 1);
    const int32_t y1 = std::clamp(-FloorDiv(-maxY, CELL_SIZE) - m_originY * CELLS_PER_SIDE, 0, cellsY - 1);
    // The player's cell, floored like the instances' cells.
    const int32_t playerX = CellOf(params.m_playerPosition.x, m_originX);
    const int32_t playerY = CellOf(params.m_playerPosition.y, m_originY);
    const Vec3& eye = params.m_cameraPosition;

    const int32_t step = params.m_rowDirection < 0 ? -1 : 1;
    const int32_t firstRow = step < 0 ? y1 / CELLS_PER_SIDE : y0 / CELLS_PER_SIDE;
    // One past the last row in walking order, as the loop compares with !=. For block rows 1 to 4
    // it is 5 going up and 0 going down. Cells inside a block are walked upwards either way.
    const int32_t endRow = step < 0 ? y0 / CELLS_PER_SIDE - 1 : y1 / CELLS_PER_SIDE + 1;
    for (int32_t blockY = firstRow; blockY != endRow; blockY += step)
    {
        for (int32_t blockX = x0 / CELLS_PER_SIDE; blockX <= x1 / CELLS_PER_SIDE; ++blockX)
        {
            const int32_t firstCell = m_blocks[static_cast<uint32_t>(blockY * m_width + blockX)];
            if (firstCell < 0)
                continue;
            const int32_t rowStart = std::max(y0, blockY * CELLS_PER_SIDE);
            const int32_t rowEnd = std::min(y1, blockY * CELLS_PER_SIDE + CELLS_PER_SIDE - 1);
            const int32_t columnStart = std::max(x0, blockX * CELLS_PER_SIDE);
            const int32_t columnEnd = std::min(x1, blockX * CELLS_PER_SIDE + CELLS_PER_SIDE - 1);
            for (int32_t cellY = rowStart; cellY <= rowEnd; ++cellY)
            {
                for (int32_t cellX = columnStart; cellX <= columnEnd; ++cellX)
                {
                    // The grid-wide cell numbers are made local to the block, then laid out row by
                    // row as in InsertObjectToGrid.
                    const SCell& cell =
                        m_cells[static_cast<uint32_t>(firstCell + (cellY - blockY * CELLS_PER_SIDE) * CELLS_PER_SIDE +
                                                      (cellX - blockX * CELLS_PER_SIDE))];
                    // Cell numbers count from the grid's origin block, so its world position is
                    // added back; the heights are those collected at insertion.
                    const Vec3 boxMin(float(cellX) * CELL_SIZE + float(m_originX) * BLOCK_SIZE,
                                      float(cellY) * CELL_SIZE + float(m_originY) * BLOCK_SIZE, cell.m_minZ);
                    const Vec3 boxMax(boxMin.x + CELL_SIZE, boxMin.y + CELL_SIZE, cell.m_maxZ);
                    const SIMDBox box(Box(boxMin, boxMax));
                    if (params.m_frustum.Cull(box) == 0)
                        continue;
                    // Widened by the whole cell box before the range tests, so a cell that writes
                    // nothing can still enlarge it.
                    bounds.min = Vec4(std::min(bounds.min.x, boxMin.x), std::min(bounds.min.y, boxMin.y),
                                      std::min(bounds.min.z, boxMin.z), bounds.min.w);
                    bounds.max = Vec4(std::max(bounds.max.x, boxMax.x), std::max(bounds.max.y, boxMax.y),
                                      std::max(bounds.max.z, boxMax.z), bounds.max.w);
                    // A cell can hold level 0 objects and still be empty for level 1.
                    if (cell.m_ranges[lod].m_first > cell.m_ranges[lod].m_last)
                        continue;

                    const float half = CELL_SIZE * 0.5f;
                    const float dx = std::max(0.0f, std::fabs(eye.x - (boxMin.x + half)) - half);
                    const float dy = std::max(0.0f, std::fabs(eye.y - (boxMin.y + half)) - half);
                    // The distance is the larger of the x and y gaps from the eye to the cell, 0
                    // inside it. With range 50 and scale distance 10, a cell 45 away gets 0.5, one
                    // at 40 or nearer gets 1, and one at 50 is skipped.
                    const float cellFactor = std::min(1.0f, (range - std::max(dx, dy)) / params.m_scaleDistance);
                    if (!(cellFactor > 0.0f))
                        continue; // past the range: not drawn at all
                    // Limits the distance test to instances in the player's own cell.
                    const bool playerCell = cellX == playerX && cellY == playerY;

                    for (int32_t k = cell.m_ranges[lod].m_first; k <= cell.m_ranges[lod].m_last; ++k)
                    {
                        const SObject& object = objects[static_cast<uint32_t>(k)];
                        const Vec3 position = object.GetPosition();
                        // The height fade is taken per instance. With a z range of 20 and a z
                        // scale distance of 10, a difference of 25 gives 0.5; from 30 on the
                        // instance is skipped.
                        const float h = std::clamp(
                            (std::fabs(position.z - eye.z) - params.m_rangeZ) / params.m_scaleDistanceZ, 0.0f, 1.0f);
                        if (!(1.0f - h > 0.0f))
                            continue;
                        ParticleInstancingVertex& vertex = vertices[written];
                        float rows[3][3];
                        object.GetRows(rows);
                        const float translation[3] = {position.x, position.y, position.z};
                        for (int row = 0; row < 3; ++row)
                        {
                            std::memcpy(vertex.m_rows[row], rows[row], sizeof(rows[row]));
                            vertex.m_rows[row][3] = translation[row];
                        }
                        // Runs after the rows are in place, because it scales them. The two fades
                        // multiply: half by height and half by distance leaves 0.25.
                        fade(vertex, (1.0f - h) * cellFactor);
                        if (playerCell)
                            CheckNearPlayer(params, position);
                        ++written;
                        // Checked straight after the write, so the next index never leaves the
                        // caller's buffer. A remaining count of 0 tells the caller that the room
                        // ran out.
                        if (--remaining == 0)
                            return;
                    }
                }
            }
        }
    }
}

void CQuadTree::Serialize(IObjectSerializer& serializer)
{
    // Deserialize reads the fields in exactly this order, so the two must change together. The
    // magic number comes last, so a read that has drifted out of step is noticed.
    serializer.WriteInt32(m_width);
    serializer.WriteInt32(m_height);
    serializer.WriteInt32(m_originX);
    serializer.WriteInt32(m_originY);
    WriteRecords(serializer, m_blocks);
    WriteRecords(serializer, m_cells);
    const float positionsPerMetre = POSITIONS_PER_METRE;
    serializer.WriteBinaryData(&positionsPerMetre, sizeof(positionsPerMetre));
    WriteRecords(serializer, m_objects);
    WriteRecords(serializer, m_lod1Objects);
    serializer.WriteUInt32(MAGIC);
}

void CQuadTree::Deserialize(IObjectSerializer& serializer)
{
    // Starts from an empty grid and returns to one on failure, so a rejected file leaves nothing
    // half loaded.
    Clear();
    serializer.ReadInt32(m_width);
    serializer.ReadInt32(m_height);
    serializer.ReadInt32(m_originX);
    serializer.ReadInt32(m_originY);
    float positionsPerMetre = 0.0f;
    unsigned magic = 0;
    // Stops at the first array that does not fit, since the fields after it could no longer be
    // located.
    bool fits = ReadRecords(serializer, m_blocks) && ReadRecords(serializer, m_cells);
    if (fits)
    {
        serializer.ReadBinaryData(&positionsPerMetre, sizeof(positionsPerMetre));
        // The last condition makes sure the four bytes of the magic number are still there before
        // they are read.
        fits = ReadRecords(serializer, m_objects) && ReadRecords(serializer, m_lod1Objects) &&
               serializer.GetReadBytesLeft() >= CountFieldBytes;
    }
    if (fits)
        serializer.ReadUInt32(magic);
    // The short circuit matters: IsConsistent looks at the contents only once the sizes and the
    // magic number have been accepted. Each of the three failures logs the same message.
    if (!fits || magic != MAGIC || !IsConsistent())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "CQuadTree::Deserialize magic number mismatch\n");
        Clear();
    }
}

bool CQuadTree::IsConsistent() const
{
    // The product is formed in 64 bits; 65536 by 65536 would wrap to 0 in 32 bits and match an
    // empty block array.
    if (m_width < 0 || m_height < 0 || int64_t(m_width) * m_height != int64_t(m_blocks.Count()))
        return false;
    if (m_width > MaxBlocks || m_height > MaxBlocks || std::abs(m_originX) > MaxBlocks ||
        std::abs(m_originY) > MaxBlocks)
        return false;
    // A block entry must be -1 or leave room for its full run of cells, because Traverse adds a
    // cell offset to it without a further check.
    for (int32_t first : m_blocks)
        if (first < -1 || (first >= 0 && int64_t(first) + CELLS_PER_BLOCK > int64_t(m_cells.Count())))
            return false;
    // Each range is checked against its own level's array, since the two lists differ in length.
    for (const SCell& cell : m_cells)
        if (!RangeFits(cell.m_ranges[0].m_first, cell.m_ranges[0].m_last, m_objects.Count()) ||
            !RangeFits(cell.m_ranges[1].m_first, cell.m_ranges[1].m_last, m_lod1Objects.Count()))
            return false;
    return true;
}
