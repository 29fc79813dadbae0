#pragma once
// CConvexShape: the shape of an occluder before it is placed, a chain of
// convex pieces, each a polygon in its own x, y frame with a vertical extent.
// Shapes live in ".occluder" files, one per shape name, which Save writes and
// Load reads; the occluders map caches what Load gives by name.
//
// The ".occluder" file (little-endian, no magic, nothing after the last
// piece): u32 version, 1 (one piece) or 2 (followed by a u16 piece count);
// then per piece a u16 corner count n, n corners as f32 x, y, and the
// piece's box as six f32 (min x, y, z, max x, y, z): 26 + 8n bytes.
//
// Failure: Load answers null after logging why (a file that does not open, a
// version it does not know, a piece without corners or with fewer than three
// left after dropping near-duplicates, a file that ends early); clockwise
// pieces are repaired and logged. Names too long for the 1,024-byte path are
// refused with a log. Save logs a file that does not open and answers false.
//
// Threads: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/math/Box.h"
#include "core/math/Vector.h"

#include <cstdint>

class CFileReaderContainer;
class CFileWriterContainer;

namespace PathLib
{

class CConvexShape
{
public:
    static constexpr uint32_t SINGLE_SHAPE_VERSION = 1;
    static constexpr uint32_t MULTI_SHAPE_VERSION = 2;
    // Size of the buffer the file path is formatted into.
    static constexpr uint32_t PATH_BUFFER_SIZE = 1024;

    // No corners, an empty box, not kept loaded, no next piece.
    CConvexShape();
    // Destroys the chain of pieces after this one.
    ~CConvexShape();
    CConvexShape(const CConvexShape&) = delete;
    CConvexShape& operator=(const CConvexShape&) = delete;

    // Reads the shape of name from name + ".occluder"; the caller owns it.
    static CConvexShape* Load(const char* name);
    // Reads an opened file's body into this shape and the pieces it chains;
    // name appears in messages only.
    bool LoadOccluder(Ptr<CFileReaderContainer, PtrGuardianMultiThreadsSafe>& file, const char* name);
    // Writes this shape and its chain to name + ".occluder".
    bool Save(const char* name) const;
    bool SaveOccluder(Ptr<CFileWriterContainer, PtrGuardianMultiThreadsSafe>& file) const;

    // A new one-piece shape: the counter-clockwise hull of the points' x, y,
    // the box grown by every point. The caller owns it.
    static CConvexShape* ComputeFromVerts(Vec3* points, uint32_t count);
    // The corners as given, z extent minZ to maxZ, the box grown by each
    // corner at z = 0.
    static void ComputeFromVerts(Vec2* corners, uint32_t count, float minZ, float maxZ, CConvexShape& shape);

    TDynArray<Vec2> m_vertices;
    Box m_bbox;
    bool m_keepLoaded = false;
    CConvexShape* m_next = nullptr;
};

} // namespace PathLib
