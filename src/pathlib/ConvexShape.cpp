// Convex shapes and their ".occluder" files (layout in ConvexShape.h).
//
// The files come with levels and mods, so the reader trusts no count in
// them: a piece's corners and box must all be there before anything is
// allocated, a version-2 piece count must fit the bytes left, and a piece
// without corners or a file without pieces is refused. Duplicate corners and
// clockwise pieces are what exporters produce; they are repaired and logged.
#include "src/pathlib/ConvexShape.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "core/math/polygons/Polygon2D.h"
#include "src/pathlib/Occluder.h"

#include <algorithm>
#include <cstdio>

namespace PathLib
{
namespace
{
constexpr uint32_t ConvexShapeFileCornerSize = 8;
constexpr uint32_t ConvexShapeFileBoxSize = 24;
// The smallest piece: its corner count and its box.
constexpr uint32_t ConvexShapeFileMinPieceSize = 2 + ConvexShapeFileBoxSize;

static_assert(sizeof(Vec2) == ConvexShapeFileCornerSize, "a corner is two f32, the file's record");
static_assert(sizeof(Box) == ConvexShapeFileBoxSize, "a box is six f32, the file's record");

void ConvexShapeGrowBox(Box& box, const Vec3& p)
{
    box.min.x = std::min(box.min.x, p.x);
    box.min.y = std::min(box.min.y, p.y);
    box.min.z = std::min(box.min.z, p.z);
    box.max.x = std::max(box.max.x, p.x);
    box.max.y = std::max(box.max.y, p.y);
    box.max.z = std::max(box.max.z, p.z);
}

// The file path of a shape name into path; false (logged) when it does not fit.
bool ConvexShapeFilePath(const char* name, char (&path)[CConvexShape::PATH_BUFFER_SIZE])
{
    const int length = std::snprintf(path, sizeof(path), "%s.occluder", name);
    if (length < 0 || uint32_t(length) >= sizeof(path))
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Occluder name %s is too long for a file path!\n", name);
        return false;
    }
    return true;
}

// Corner j to the right of the closing edge (last corner to corner 0) for
// the first j that is anywhere off it: the piece runs clockwise.
bool ConvexShapeIsClockwise(const TDynArray<Vec2>& corners)
{
    const uint32_t n = corners.Count();
    if (n < 3)
        return false;
    const Vec2& last = corners[n - 1];
    const float ex = corners[0].x - last.x;
    const float ey = corners[0].y - last.y;
    for (uint32_t j = 1; j + 1 < n; ++j)
    {
        const float wx = corners[j].x - last.x;
        const float wy = corners[j].y - last.y;
        if (ex * wy - ey * wx < 0.0f)
            return true;
    }
    return false;
}

// One piece's corners and box into shape; false, logged, when the piece is
// refused.
bool ConvexShapeReadPiece(Ptr<CFileReaderContainer, PtrGuardianMultiThreadsSafe>& file, const char* name,
                          CConvexShape& shape)
{
    uint16_t count = 0;
    if (file->Get(count) != sizeof(count) ||
        file->GetBytesLeft() < uint64_t(count) * ConvexShapeFileCornerSize + ConvexShapeFileBoxSize)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Occluder %s ends early!\n", name);
        return false;
    }
    if (count == 0)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Occluder %s has a piece without corners!\n", name);
        return false;
    }
    shape.m_vertices.Resize(count);
    file->Read(shape.m_vertices.Data(), count * ConvexShapeFileCornerSize);

    // Dropping a last corner can leave a new last one almost on the first;
    // dropping until nothing changes keeps a saved shape loading as it was.
    bool dropped = false;
    while (!CConvexOccluder::EnsureNoAlmostSameVertexes(shape.m_vertices))
        dropped = true;
    if (dropped)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR,
                          "Performance warning! Occluder %s has some verts in almost the same position. Could you "
                          "re-export it?\n",
                          name);
        if (shape.m_vertices.Count() < 3)
        {
            GLogSystem.PrintF(nullptr, LOG_ERROR, "Too few vertexes skipping occluder %s!\n", name);
            return false;
        }
    }
    if (ConvexShapeIsClockwise(shape.m_vertices))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Occluder %s is badly oriented!\n", name);
        std::reverse(shape.m_vertices.begin(), shape.m_vertices.end());
    }
    file->Read(&shape.m_bbox, ConvexShapeFileBoxSize);
    return true;
}
} // namespace

CConvexShape::CConvexShape()
    : m_bbox(Box::Empty())
{
}

CConvexShape::~CConvexShape()
{
    // One piece at a time, so that a long chain does not recurse.
    CConvexShape* next = m_next;
    while (next)
    {
        CConvexShape* after = next->m_next;
        next->m_next = nullptr;
        delete next;
        next = after;
    }
}

CConvexShape* CConvexShape::Load(const char* name)
{
    char path[PATH_BUFFER_SIZE];
    if (!ConvexShapeFilePath(name, path))
        return nullptr;
    auto file = GFileSystem.OpenFileForRead(String(path), true);
    if (!file->IsValid())
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Couldnt open %s for read (%s)!\n", path,
                          CFileSystem::GetLastError().c_str());
        return nullptr;
    }
    CConvexShape* shape = new CConvexShape();
    if (!shape->LoadOccluder(file, name))
    {
        delete shape;
        return nullptr;
    }
    return shape;
}

bool CConvexShape::LoadOccluder(Ptr<CFileReaderContainer, PtrGuardianMultiThreadsSafe>& file, const char* name)
{
    // Reading replaces whatever chain the shape had.
    delete m_next;
    m_next = nullptr;

    uint32_t version = 0;
    if (file->Get(version) != sizeof(version))
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Occluder %s ends early!\n", name);
        return false;
    }
    uint16_t pieceCount = 1;
    if (version == MULTI_SHAPE_VERSION)
    {
        if (file->Get(pieceCount) != sizeof(pieceCount) ||
            file->GetBytesLeft() < uint64_t(pieceCount) * ConvexShapeFileMinPieceSize)
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Occluder %s ends early!\n", name);
            return false;
        }
        if (pieceCount == 0)
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Occluder %s has no pieces!\n", name);
            return false;
        }
    }
    else if (version != SINGLE_SHAPE_VERSION)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Occluder of obsolate file format!\n");
        return false;
    }

    CConvexShape* piece = this;
    for (uint16_t index = 0; index < pieceCount; ++index)
    {
        if (index > 0)
        {
            piece->m_next = new CConvexShape();
            piece = piece->m_next;
        }
        if (!ConvexShapeReadPiece(file, name, *piece))
            return false;
    }
    return true;
}

bool CConvexShape::Save(const char* name) const
{
    char path[PATH_BUFFER_SIZE];
    if (!ConvexShapeFilePath(name, path))
        return false;
    auto file = GFileSystem.OpenFileForWrite(String(path));
    if (!file->IsValid())
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Couldnt open %s for write (%s)!\n", path,
                          CFileSystem::GetLastError().c_str());
        return false;
    }
    return SaveOccluder(file);
}

bool CConvexShape::SaveOccluder(Ptr<CFileWriterContainer, PtrGuardianMultiThreadsSafe>& file) const
{
    uint16_t pieceCount = 0;
    for (const CConvexShape* piece = this; piece; piece = piece->m_next)
        ++pieceCount;
    if (pieceCount == 1)
    {
        file->Put(SINGLE_SHAPE_VERSION);
    }
    else
    {
        file->Put(MULTI_SHAPE_VERSION);
        file->Put(pieceCount);
    }
    for (const CConvexShape* piece = this; piece; piece = piece->m_next)
    {
        const uint16_t cornerCount = uint16_t(piece->m_vertices.Count());
        file->Put(cornerCount);
        if (!piece->m_vertices.Empty())
            file->Write(piece->m_vertices.Data(), piece->m_vertices.Count() * ConvexShapeFileCornerSize);
        file->Write(&piece->m_bbox, ConvexShapeFileBoxSize);
    }
    return true;
}

CConvexShape* CConvexShape::ComputeFromVerts(Vec3* points, uint32_t count)
{
    CConvexShape* shape = new CConvexShape();
    TDynArray<Vec2> flat;
    flat.Reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        flat.PushBack(Vec2(points[i].x, points[i].y));
        ConvexShapeGrowBox(shape->m_bbox, points[i]);
    }
    Math::ComputeConvexHull2D(flat, shape->m_vertices);
    return shape;
}

void CConvexShape::ComputeFromVerts(Vec2* corners, uint32_t count, float minZ, float maxZ, CConvexShape& shape)
{
    shape.m_bbox.min.z = minZ;
    shape.m_bbox.max.z = maxZ;
    shape.m_vertices.Clear();
    shape.m_vertices.Reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        shape.m_vertices.PushBack(corners[i]);
        ConvexShapeGrowBox(shape.m_bbox, Vec3(corners[i].x, corners[i].y, 0.0f));
    }
}
} // namespace PathLib
