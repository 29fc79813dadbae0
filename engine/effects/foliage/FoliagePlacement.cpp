// The foliage density field and placement: the spawn mesh rasterised from
// above into half-metre cells of density, height and normal, and the seeded
// placement of an element's instances over that field.
#include "core/log/Log.h"
#include "engine/effects/foliage/FoliageManager.h"
#include "engine/resource/GeometryRes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
using SFieldValue = CFoliageGraph::SFieldValue;

// Serves three tests: whether a cell was covered, whether a triangle has an area, and whether an
// axis can be normalised.
constexpr float NormalEpsilon = 1e-7f;
constexpr float CellWidth = 1.0f / CFoliageGraph::SCALE;
constexpr float Pi = 3.1415927f;
constexpr float TwoPi = 6.2831855f;
// An instance is marked for LOD 1 when its draw falls below this, about one in five.
constexpr float Lod1Share = 0.2f;
// A half-metre cell covers 0.5 x 0.5 = 0.25 square metres, which makes the element's densities
// instances per square metre: density 4 on fully painted ground gives one per cell.
constexpr float DensityPerCell = 0.25f;

// The normal is not renormalised. The three corners of a triangle carry the same face normal, so
// interpolating between them leaves it as it was.
SFieldValue Lerp(const SFieldValue& a, const SFieldValue& b, float f)
{
    SFieldValue v;
    v.m_density = a.m_density + (b.m_density - a.m_density) * f;
    v.m_height = a.m_height + (b.m_height - a.m_height) * f;
    for (int k = 0; k < 3; ++k)
        v.m_normal[k] = a.m_normal[k] + (b.m_normal[k] - a.m_normal[k]) * f;
    return v;
}

// Tells cells no triangle covered from covered ones. It relies on the field starting out zeroed
// and on CreateDensityField giving even a degenerate triangle a unit normal.
bool IsZeroNormal(const SFieldValue& v)
{
    return std::fabs(v.m_normal[0]) <= NormalEpsilon && std::fabs(v.m_normal[1]) <= NormalEpsilon &&
           std::fabs(v.m_normal[2]) <= NormalEpsilon;
}

float Component(const Vec3& v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }

float Length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The points are in field cells relative to the field's origin, while m_height in the values keeps
// the mesh's own unit.
struct STriangle
{
    Vec3 m_points[3];
    SFieldValue m_values[3];
};
} // namespace

// One triangle edge in field cells, running from smaller to larger y.
template <class T>
struct Edge
{
    Edge() = default;
    Edge(const T& value1, int x1, int y1, const T& value2, int x2, int y2)
    {
        // Ordering by y makes m_y2 - m_y1 zero or positive, which the extent comparison and the
        // row loop depend on. A horizontal edge takes the other branch and ends with extent 0.
        if (y1 < y2)
        {
            m_value1 = value1, m_x1 = x1, m_y1 = y1;
            m_value2 = value2, m_x2 = x2, m_y2 = y2;
        }
        else
        {
            m_value1 = value2, m_x1 = x2, m_y1 = y2;
            m_value2 = value1, m_x2 = x1, m_y2 = y1;
        }
    }

    T m_value1, m_value2;
    int m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
};

// A scan converter writing interpolated values into a width × height array;
// it never reads the cells, so a later triangle overwrites an earlier one.
template <class T>
class Rasterizer
{
public:
    // The target is borrowed and must hold width x height cells, stored row by row.
    Rasterizer(T* target, unsigned width, unsigned height)
        : m_target(target)
        , m_width(width)
        , m_height(height)
    {
    }

    // Splits the triangle along its tallest edge, which spans all of its rows; the other two edges
    // share those rows between them. Corners at rows 0, 2 and 6 give extents 2, 4 and 6, so the
    // third edge is the long one and is paired with the other two in turn.
    void DrawTriangle(const T& value0, float x0, float y0, const T& value1, float x1, float y1, const T& value2,
                      float x2, float y2)
    {
        // Corners snap to whole cells by dropping the fraction: 3.7 becomes 3.
        const int ix0 = static_cast<int>(x0), iy0 = static_cast<int>(y0);
        const int ix1 = static_cast<int>(x1), iy1 = static_cast<int>(y1);
        const int ix2 = static_cast<int>(x2), iy2 = static_cast<int>(y2);
        const Edge<T> edges[3] = {Edge<T>(value0, ix0, iy0, value1, ix1, iy1),
                                  Edge<T>(value1, ix1, iy1, value2, ix2, iy2),
                                  Edge<T>(value2, ix2, iy2, value0, ix0, iy0)};
        int extents[3];
        for (int k = 0; k < 3; ++k)
            extents[k] = edges[k].m_y2 - edges[k].m_y1;
        int longEdge = 0;
        if (extents[2] > std::max(extents[0], extents[1]))
            longEdge = 2;
        else if (extents[0] < extents[1])
            longEdge = 1;
        DrawSpansBetweenEdges(edges[longEdge], edges[(longEdge + 1) % 3]);
        DrawSpansBetweenEdges(edges[longEdge], edges[(longEdge + 2) % 3]);
    }

    // Fills the rows of e2, so e1 must be the long edge that covers them all. Rows and columns are
    // half-open: the last row and the rightmost cell are left to the neighbouring triangle.
    void DrawSpansBetweenEdges(const Edge<T>& e1, const Edge<T>& e2)
    {
        const float e1Extent = static_cast<float>(e1.m_y2 - e1.m_y1);
        const float e2Extent = static_cast<float>(e2.m_y2 - e2.m_y1);
        // A horizontal edge has no rows to fill, and its extent would be a divisor of zero below.
        // A triangle lying within one row of cells therefore draws nothing.
        if (e1Extent == 0.0f || e2Extent == 0.0f)
            return;
        // Starts e1 at the row where e2 begins. With e1 over rows 0 to 6 and e2 over rows 2 to 6,
        // f1 starts at 2/6 and grows by 1/6 a row, while f2 starts at 0 and grows by 1/4.
        float f1 = static_cast<float>(e2.m_y1 - e1.m_y1) / e1Extent;
        const float step1 = 1.0f / e1Extent;
        float f2 = 0.0f;
        const float step2 = 1.0f / e2Extent;
        for (int y = e2.m_y1; y < e2.m_y2; ++y)
        {
            int xa = e1.m_x1 + static_cast<int>(static_cast<float>(e1.m_x2 - e1.m_x1) * f1);
            int xb = e2.m_x1 + static_cast<int>(static_cast<float>(e2.m_x2 - e2.m_x1) * f2);
            T va = Lerp(e1.m_value1, e1.m_value2, f1);
            T vb = Lerp(e2.m_value1, e2.m_value2, f2);
            // The span runs from left to right, so the ends are swapped when needed, together with
            // their values.
            if (xa > xb)
            {
                std::swap(xa, xb);
                std::swap(va, vb);
            }
            // An empty span draws nothing and would otherwise divide by zero.
            if (xa != xb)
            {
                const float step = 1.0f / static_cast<float>(xb - xa);
                float f = 0.0f;
                for (int x = xa; x < xb; ++x)
                {
                    // Casting to unsigned lets one comparison cover both sides: -1 becomes
                    // 4294967295 and fails the test just as a column beyond the width does.
                    if (static_cast<unsigned>(x) < m_width && static_cast<unsigned>(y) < m_height)
                        m_target[static_cast<size_t>(y) * m_width + static_cast<unsigned>(x)] = Lerp(va, vb, f);
                    f += step;
                }
            }
            f1 += step1;
            f2 += step2;
        }
    }

private:
    T* m_target;
    unsigned m_width;
    unsigned m_height;
};

// Advances the seed by one and hashes the new value, so the result depends on the seed alone and
// the same start gives the same sequence. Unsigned arithmetic lets the seed and the products wrap,
// where signed overflow would be undefined.
float CFoliageGraph::Random(int& seed)
{
    seed = static_cast<int>(static_cast<uint32_t>(seed) + 1u);
    const uint32_t s = static_cast<uint32_t>(seed);
    const uint32_t n = s ^ (s << 13);
    const uint32_t k = (n * (n * n * 15731u + 789221u) + 0x5208DD0Du) & 0x7FFFFFFFu;
    // k has 31 bits and is divided by 2^30, giving 0 to 2, which is then mirrored and halved: k =
    // 0 answers 1, and k = 2^30 answers 0.5.
    return (1.0f - static_cast<float>(k) / 1073741824.0f) * 0.5f + 0.5f;
}

// Goes over the chosen meshes twice: first their chunk boxes give the size of the field, then
// their triangles are collected and drawn into it. Even an empty field is a real allocation that
// the caller must release.
CFoliageGraph::SFieldValue* CFoliageGraph::CreateDensityField(const CGeometryRes* spawnGeometry, const String& meshName,
                                                              unsigned& width, unsigned& height, Vec3& origin,
                                                              Box& levelBox)
{
    const bool all = meshName == String("*");
    const MeshArray& meshes = spawnGeometry->GetMeshes();
    const ChunkArray& chunks = spawnGeometry->GetChunks();
    TDynArray<const CMesh*> selected;
    Box bounds = Box::Empty();
    for (const CMesh& mesh : meshes)
    {
        if (!all && mesh.m_name != meshName)
            continue;
        selected.PushBack(&mesh);
        for (uint32_t c = mesh.m_chunkStart; c < mesh.m_chunkStart + mesh.m_chunkCount && c < chunks.Count(); ++c)
        {
            const Box& b = chunks[c].m_bounds;
            // Only x and y matter for the size of the field; z keeps its empty bounds, and the
            // test below leaves it out.
            bounds.min = Vec3(std::min(bounds.min.x, b.min.x), std::min(bounds.min.y, b.min.y), bounds.min.z);
            bounds.max = Vec3(std::max(bounds.max.x, b.max.x), std::max(bounds.max.y, b.max.y), bounds.max.z);
        }
    }
    // An empty union gives an empty field (no conversion of infinite bounds).
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    if (bounds.min.x <= bounds.max.x && bounds.min.y <= bounds.max.y)
    {
        minX = std::floor(bounds.min.x);
        minY = std::floor(bounds.min.y);
        maxX = std::ceil(bounds.max.x);
        maxY = std::ceil(bounds.max.y);
    }
    // Two cells per metre, so this factor has to change with SCALE. Bounds from 0.3 to 4.2 widen
    // to 0 to 5 and give 10 cells.
    width = 2u * static_cast<unsigned>(maxX - minX);
    height = 2u * static_cast<unsigned>(maxY - minY);
    origin = Vec3(minX, minY, 0.0f);
    // The trailing parentheses zero the cells. That gives uncovered ground density 0, so nothing
    // grows there, and the zero normal that IsZeroNormal looks for.
    auto* field = new SFieldValue[static_cast<size_t>(width) * height]();

    unsigned vertexCount = 0, indexCount = 0;
    MeshVertex* vertices = nullptr;
    unsigned short* indices = nullptr;
    spawnGeometry->GetVertices(&vertexCount, &vertices);
    spawnGeometry->GetIndicies(&indexCount, &indices);

    TDynArray<STriangle> triangles;
    triangles.Reserve(indexCount / 3);
    float lowestZ = kFloatMax, highestZ = -kFloatMax;
    for (const CMesh* mesh : selected)
    {
        for (uint32_t c = mesh->m_chunkStart; c < mesh->m_chunkStart + mesh->m_chunkCount && c < chunks.Count(); ++c)
        {
            const CChunk& chunk = chunks[c];
            for (uint32_t t = 0; t < chunk.m_primCount; ++t)
            {
                STriangle triangle;
                bool inside = true;
                const MeshVertex* corners[3] = {};
                for (uint32_t k = 0; k < 3 && inside; ++k)
                {
                    const uint64_t at = uint64_t(chunk.m_startIndex) + 3u * t + k;
                    if (at >= indexCount)
                    {
                        inside = false;
                        break;
                    }
                    // The 16-bit indices are relative to the chunk's base index. The sum is taken
                    // in 64 bits so that it cannot wrap round to a small number that would pass
                    // the test.
                    const uint64_t vertex = uint64_t(chunk.m_baseIndex) + indices[at];
                    if (vertex >= vertexCount)
                        inside = false;
                    else
                        corners[k] = &vertices[vertex];
                }
                if (!inside)
                    continue; // a damaged mesh: indices past its raw data
                for (int k = 0; k < 3; ++k)
                {
                    const float* p = corners[k]->m_position;
                    // Moves the corner to the field's origin and into cells: x = -1.5 with minX =
                    // -3 lands at 3. All three axes are scaled alike, so the cross product below
                    // keeps the direction it has in mesh space.
                    triangle.m_points[k] = Vec3((p[0] - minX) * SCALE, (p[1] - minY) * SCALE, p[2] * SCALE);
                    lowestZ = std::min(lowestZ, triangle.m_points[k].z);
                    highestZ = std::max(highestZ, triangle.m_points[k].z);
                }
                Vec3 normal =
                    Cross(triangle.m_points[1] - triangle.m_points[0], triangle.m_points[2] - triangle.m_points[0]);
                const float length = Length(normal);
                // A triangle without area still gets a unit normal. This avoids a division by zero
                // and keeps the cells it covers from looking uncovered.
                normal = length > NormalEpsilon ? normal * (1.0f / length) : Vec3(1.0f, 0.0f, 0.0f);
                for (int k = 0; k < 3; ++k)
                {
                    SFieldValue& value = triangle.m_values[k];
                    // The painted density is the second-lowest byte of the vertex colour: 255
                    // gives 1 and 128 gives about 0.5.
                    value.m_density = static_cast<float>((corners[k]->m_color >> 8) & 0xFFu) / 255.0f;
                    value.m_height = corners[k]->m_position[2];
                    value.m_normal[0] = normal.x;
                    value.m_normal[1] = normal.y;
                    value.m_normal[2] = normal.z;
                }
                triangles.PushBack(triangle);
            }
        }
    }
    // Reached when no mesh has the name or the meshes hold no usable triangle. The field is still
    // returned, with density 0 throughout, so it places nothing.
    if (triangles.Empty())
        GLogSystem.PrintF(nullptr, LOG_WARNING, "CFoliageGraph::CreateDensityField no triangles for mesh '%s'\n",
                          meshName.c_str());

    Rasterizer<SFieldValue> rasterizer(field, width, height);
    for (const STriangle& t : triangles)
        rasterizer.DrawTriangle(t.m_values[0], t.m_points[0].x, t.m_points[0].y, t.m_values[1], t.m_points[1].x,
                                t.m_points[1].y, t.m_values[2], t.m_points[2].x, t.m_points[2].y);

    // Without triangles the bounds may be the 0 defaults from above, which would pull the level
    // box towards the world origin.
    if (!triangles.Empty())
    {
        levelBox.min =
            Vec3(std::min(levelBox.min.x, minX), std::min(levelBox.min.y, minY), std::min(levelBox.min.z, lowestZ));
        levelBox.max =
            Vec3(std::max(levelBox.max.x, maxX), std::max(levelBox.max.y, maxY), std::max(levelBox.max.z, highestZ));
    }
    return field;
}

// Walks the field row by row and decides per cell how many instances stand there and how each is
// placed. Width, height and origin must be the ones CreateDensityField gave for this field. The
// number and order of the Random calls are part of the result: an extra, missing or reordered draw
// changes the instances that follow.
void CFoliageGraph::AddVegetation(const CFoliageElement* element, int& seed, const SFieldValue* field, unsigned width,
                                  unsigned height, Vec3 origin, CQuadTree::Array<CQuadTree::SObject>& objects,
                                  uint32_t& skipped)
{
    if (!field || width == 0 || height == 0)
        return;
    // Estimates the most instances by the highest count per cell: densityMax 5 gives ceil(1.25) =
    // 2 for each.
    const uint64_t room = uint64_t(width) * height * static_cast<uint64_t>(std::ceil(element->m_densityMax * 0.25f));
    // For very large estimates the reservation is skipped, which keeps the 32-bit sum from
    // overflowing; the array then grows as instances are added.
    if (room + objects.Count() < UINT32_MAX / 2)
        objects.Reserve(objects.Count() + static_cast<uint32_t>(room));

    const float densityMin = element->m_densityMin;
    const float densityRange = element->m_densityMax - element->m_densityMin;
    for (unsigned i = 0; i < height; ++i)
    {
        for (unsigned j = 0; j < width; ++j)
        {
            const SFieldValue& c = field[static_cast<size_t>(i) * width + j];
            // With densities 1 to 3, a draw of 0.5 and full paint, e is 2 x 0.25 = 0.5. The draw
            // happens before the paint is applied, so a bare cell uses up one as well.
            const float e = (densityMin + Random(seed) * densityRange) * c.m_density * DensityPerCell;
            // Written as a negation so that a NaN density is skipped too.
            if (!(e > 0.0f))
                continue;
            const int candidates = std::max(1, static_cast<int>(std::ceil(e)));
            const bool whole = e == std::floor(e);
            for (int n = 0; n < candidates; ++n)
            {
                // For e = 0.5 there is one candidate, kept when its draw is at most 0.5. A whole e
                // has fraction 0, which would reject nearly every candidate, so it skips the test
                // and its draw.
                if (!whole && static_cast<double>(Random(seed)) > static_cast<double>(e) - std::floor(double(e)))
                    continue;
                const float theta = Random(seed) * TwoPi - Pi;
                const float x = origin.x + (static_cast<float>(j) + Random(seed)) * CellWidth;
                const float y = origin.y + (static_cast<float>(i) + Random(seed)) * CellWidth;

                // The position within the cell, 0 at its own corner and 1 at the next cell, is the
                // weight for blending heights.
                const float fx = (x - origin.x) * SCALE - static_cast<float>(j);
                const float fy = (y - origin.y) * SCALE - static_cast<float>(i);
                // In the last column and row the neighbour is the cell itself, so no read goes
                // past the field.
                const unsigned right = std::min(j + 1, width - 1);
                const unsigned lower = std::min(i + 1, height - 1);
                const SFieldValue* rightCell = &field[static_cast<size_t>(i) * width + right];
                const SFieldValue* lowerCell = &field[static_cast<size_t>(lower) * width + j];
                const SFieldValue* diagonal = &field[static_cast<size_t>(lower) * width + right];
                // An uncovered neighbour has height 0 and would drag instances at the edge of the
                // mesh towards it, so a covered cell stands in. The diagonal must come last, since
                // it falls back on lowerCell after that has been settled.
                if (IsZeroNormal(*rightCell))
                    rightCell = &c;
                if (IsZeroNormal(*lowerCell))
                    lowerCell = &c;
                if (IsZeroNormal(*diagonal))
                    diagonal = lowerCell;
                // Blends along x on both rows, then along y. Heights 2 and 4 above 6 and 8 with fx
                // = 0.5 and fy = 0.25 give 3 and 7, and z = 4.
                const float top = c.m_height + (rightCell->m_height - c.m_height) * fx;
                const float bottom = lowerCell->m_height + (diagonal->m_height - lowerCell->m_height) * fx;
                const float z = top + (bottom - top) * fy;

                // A turn by theta about the vertical axis, which stands as it is unless the
                // element follows the ground.
                const Vec3 r0(std::cos(theta), -std::sin(theta), 0.0f);
                Vec3 r1(std::sin(theta), std::cos(theta), 0.0f);
                Vec3 r2(0.0f, 0.0f, 1.0f);
                const Vec3 normal(c.m_normal[0], c.m_normal[1], c.m_normal[2]);
                const float normalSq = normal.x * normal.x + normal.y * normal.y + normal.z * normal.z;
                if (element->m_alignWithNormal && normalSq > 0.001f)
                {
                    r2 = normal * (1.0f / std::sqrt(normalSq));
                    // For an upright normal this cross product gives the same r1 as the plain turn
                    // above, so level ground looks alike with and without alignment.
                    r1 = Cross(r2, r0);
                    const float length = Length(r1);
                    if (length > NormalEpsilon)
                        r1 = r1 * (1.0f / length);
                }
                const Vec3& lo = element->m_scaleMin;
                const Vec3& hi = element->m_scaleMax;
                // Each axis has its own draw, taken even when minimum and maximum are equal, so
                // changing the scales does not shift the sequence.
                const float sx = lo.x + Random(seed) * (hi.x - lo.x);
                const float sy = lo.y + Random(seed) * (hi.y - lo.y);
                const float sz = lo.z + Random(seed) * (hi.z - lo.z);
                const bool lod1 = Random(seed) < Lod1Share;

                const float scales[3] = {sx, sy, sz};
                const Vec3 axes[3] = {r0, r1, r2};
                float rows[3][3];
                for (int k = 0; k < 3; ++k)
                {
                    const float components[3] = {Component(axes[0], k), Component(axes[1], k), Component(axes[2], k)};
                    // Row k collects component k of the three axes and is multiplied as a whole by
                    // scales[k]. With theta = 0 and no alignment the result is the diagonal sx,
                    // sy, sz.
                    for (int m = 0; m < 3; ++m)
                        rows[k][m] = scales[k] * components[m];
                }
                CQuadTree::SObject object;
                // Tested after all draws for this instance, so one that is skipped advances the
                // seed exactly as a placed one does.
                if (!CQuadTree::PackPosition(Vec3(x, y, z), object.m_position))
                {
                    ++skipped;
                    continue;
                }
                object.SetRows(rows);
                // The index is narrowed to 16 bits. Compute calls this only for elements whose
                // index equals that of the grid being filled, so it is not negative there.
                object.m_batchIndex = static_cast<int16_t>(element->m_batchIndex);
                object.m_lod1 = lod1 ? 1 : 0;
                objects.PushBack(object);
            }
        }
    }
}
