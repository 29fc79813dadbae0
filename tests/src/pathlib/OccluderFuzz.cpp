// Fuzz target of the ".occluder" file: any bytes load as a shape without a
// crash or a read past their end; a loaded chain has corners in every piece
// and no more pieces than the bytes could hold. It then saves and loads
// again to the same shape: the same boxes and corners in every piece, where
// a piece that is not convex may come back reversed (the orientation test
// looks at one side of the closing edge only, so such a piece is repaired
// again on every load).
#include "core/files/FileSystem.h"
#include "src/pathlib/ConvexShape.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
void OccluderFuzzCheck(bool condition)
{
    if (!condition)
        std::abort();
}

const char* const OccluderFuzzName = "fuzz\\input";
const char* const OccluderFuzzPath = "fuzz\\input.occluder";
const char* const OccluderFuzzSavedName = "fuzz\\saved";
const char* const OccluderFuzzSavedPath = "fuzz\\saved.occluder";

bool OccluderFuzzSameBits(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; }

bool OccluderFuzzSameOrReversed(const TDynArray<Vec2>& a, const TDynArray<Vec2>& b)
{
    const uint32_t n = a.Count();
    if (b.Count() != n)
        return false;
    if (OccluderFuzzSameBits(a.Data(), b.Data(), sizeof(Vec2) * n))
        return true;
    for (uint32_t i = 0; i < n; ++i)
        if (!OccluderFuzzSameBits(&a[i], &b[n - 1 - i], sizeof(Vec2)))
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GFileSystem.SetVirtualFile(OccluderFuzzPath, reinterpret_cast<const char*>(data), uint32_t(size));
    std::unique_ptr<PathLib::CConvexShape> shape(PathLib::CConvexShape::Load(OccluderFuzzName));
    if (!shape)
        return 0;

    size_t bytes = 4;
    for (const PathLib::CConvexShape* piece = shape.get(); piece; piece = piece->m_next)
    {
        OccluderFuzzCheck(!piece->m_vertices.Empty());
        bytes += 26 + sizeof(Vec2) * piece->m_vertices.Count();
    }
    OccluderFuzzCheck(size >= bytes);

    GFileSystem.RemoveVirtualFile(OccluderFuzzSavedPath);
    GFileSystem.SetVirtualFile(OccluderFuzzSavedPath, nullptr, 0);
    OccluderFuzzCheck(shape->Save(OccluderFuzzSavedName));
    std::unique_ptr<PathLib::CConvexShape> again(PathLib::CConvexShape::Load(OccluderFuzzSavedName));
    OccluderFuzzCheck(again != nullptr);
    const PathLib::CConvexShape* a = shape.get();
    const PathLib::CConvexShape* b = again.get();
    for (; a && b; a = a->m_next, b = b->m_next)
    {
        OccluderFuzzCheck(OccluderFuzzSameOrReversed(a->m_vertices, b->m_vertices));
        OccluderFuzzCheck(OccluderFuzzSameBits(&a->m_bbox, &b->m_bbox, sizeof(Box)));
    }
    OccluderFuzzCheck(a == nullptr && b == nullptr);
    GFileSystem.RemoveVirtualFile(OccluderFuzzSavedPath);
    return 0;
}
