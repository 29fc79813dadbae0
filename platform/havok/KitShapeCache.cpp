// The shape cache blocks: a tree code's triangle hierarchy and a mesh
// shape's settings, each one block of its own (tag, length, payload).
#include "platform/havok/KitBridgeBullet.h"
#include "platform/havok/KitError.h"
#include "platform/havok/KitFileObjects.h"
#include "platform/havok/KitMeshTree.h"
#include "platform/havok/KitShapes.h"

#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include <cstring>

using namespace KitFileFormat;

namespace
{
using SSubpart = hkpExtendedMeshShape::TrianglesSubpart;

// Largest stride of a vertex or a triangle's indices a cache may give.
constexpr int KitCacheMaxStride = 1024;
// The stored size of one subpart, term by term in the order KitCacheTransferSubpart moves the
// fields; a field added there has to be added here too.
constexpr int KitCacheSubpartBytes = 4 + 4 + 1 + 4 + 4 + 8 + QsTransformBytes + 12;

// One triangle's welding: its key in Bullet's map, edge flags and angles.
struct SKitWeldedTriangle
{
    hkInt32 m_key = 0;
    hkInt32 m_flags = 0;
    // For the edges V0V1, V1V2 and V2V0, in that order.
    hkReal m_angles[3] = {};
};
constexpr int KitCacheWeldedTriangleBytes = 4 + 4 + 12;
constexpr int KitCacheWeldingThresholds = 6;

// The form a mesh shape takes between memory and block. The writer fills it from a shape and the
// reader from a payload, and both pass it through KitCacheTransferMesh, so the layout is spelled
// out only once.
struct SKitMeshSettings
{
    hkReal m_radius = 0.0f;
    hkInt32 m_numBitsForSubpartIndex = 12;
    hkUint64 m_userData = 0;
    hkArray<SSubpart> m_subparts;
    // When false, the block ends after this flag: neither thresholds nor triangles follow it.
    hkBool m_welded = false;
    hkReal m_weldingThresholds[KitCacheWeldingThresholds] = {};
    hkArray<SKitWeldedTriangle> m_welding;
};

// A stored value outside [low, high] marks the input bad; never refused when
// writing.
template <class TArchive>
void KitCacheRange([[maybe_unused]] TArchive& archive, [[maybe_unused]] int value, [[maybe_unused]] int low,
                   [[maybe_unused]] int high)
{
    if constexpr (TArchive::Reading)
    {
        // The value stays as read and the caller runs on; only the archive's Ok() tells of the
        // failure.
        if (value < low || value > high)
            archive.Fail();
    }
}

// The order of the calls is the stored layout, for reading and writing alike. The vertex and index
// pointers are not stored.
template <class TArchive>
bool KitCacheTransferSubpart(TArchive& archive, SSubpart& part)
{
    archive.Value(part.m_numVertices);
    KitCacheRange(archive, part.m_numVertices, 0, 0x7fffffff);
    archive.Value(part.m_vertexStriding);
    // At least 12 bytes, the room three floats of a position need.
    KitCacheRange(archive, part.m_vertexStriding, 12, KitCacheMaxStride);
    archive.Enum(part.m_stridingType, hkpExtendedMeshShape::INDICES_INT16, hkpExtendedMeshShape::INDICES_INT32);
    archive.Value(part.m_indexStriding);
    // Depends on the index type just moved, so the type has to come before the stride. The
    // smallest stride is 6 bytes for 16-bit indices and 12 for 32-bit ones.
    const int indexBytes = part.m_stridingType == hkpExtendedMeshShape::INDICES_INT32 ? 4 : 2;
    KitCacheRange(archive, part.m_indexStriding, 3 * indexBytes, KitCacheMaxStride);
    archive.Value(part.m_numTriangles);
    KitCacheRange(archive, part.m_numTriangles, 0, 0x7fffffff);
    // Goes through a 64-bit local so that the stored size does not depend on the width of hkUlong.
    hkUint64 userData = part.m_userData;
    archive.Value(userData);
    part.m_userData = static_cast<hkUlong>(userData);
    TransferQsTransform(archive, part.m_transform);
    TransferVector3(archive, part.m_extrusion);
    return archive.Ok();
}

template <class TArchive>
bool KitCacheTransferMesh(TArchive& archive, SKitMeshSettings& mesh)
{
    archive.Real(mesh.m_radius);
    if constexpr (TArchive::Reading)
    {
        if (mesh.m_radius < 0.0f)
            archive.Fail();
    }
    archive.Value(mesh.m_numBitsForSubpartIndex);
    KitCacheRange(archive, mesh.m_numBitsForSubpartIndex, 1, 31);
    archive.Value(mesh.m_userData);
    archive.Array(mesh.m_subparts, KitCacheSubpartBytes);
    // Stops at the first bad subpart; the archive keeps the failure for the return below.
    for (SSubpart& part : mesh.m_subparts)
        if (!KitCacheTransferSubpart(archive, part))
            break;
    archive.Bool(mesh.m_welded);
    if (!mesh.m_welded)
        return archive.Ok();
    for (hkReal& threshold : mesh.m_weldingThresholds)
        archive.Real(threshold);
    archive.Array(mesh.m_welding, KitCacheWeldedTriangleBytes);
    for (SKitWeldedTriangle& triangle : mesh.m_welding)
    {
        archive.Value(triangle.m_key);
        KitCacheRange(archive, triangle.m_key, 0, 0x7fffffff);
        archive.Value(triangle.m_flags);
        // Bullet's triangle info has six flag bits, a convex and a swapped-normal bit for each
        // edge, hence 63.
        KitCacheRange(archive, triangle.m_flags, 0, 63);
        for (hkReal& angle : triangle.m_angles)
            archive.Real(angle);
    }
    return archive.Ok();
}

// Bullet's welding thresholds in the block's order.
btScalar* KitCacheThreshold(btTriangleInfoMap& welding, int i)
{
    // The order of this table is the stored order of the thresholds, so reordering it would change
    // the meaning of existing blocks. Returning a pointer lets the writer read and the reader set
    // through the same table; i must be 0 to 5.
    btScalar* thresholds[KitCacheWeldingThresholds] = {
        &welding.m_convexEpsilon,         &welding.m_planarEpsilon,         &welding.m_equalVertexThreshold,
        &welding.m_edgeDistanceThreshold, &welding.m_maxEdgeAngleThreshold, &welding.m_zeroAreaThreshold};
    return thresholds[i];
}

// The payload of a tree code: whether it holds a hierarchy, then the
// hierarchy.
bool KitCacheWriteCode(CKitFileOut& out, const hkpMoppCode& code)
{
    hkKitMeshTree* tree = hkKitMoppCodeTree(&code);
    out.Value(hkUint8(tree ? 1 : 0));
    // A code without a tree is valid and its payload is the single byte 0.
    return !tree || tree->transfer(out);
}

bool KitCacheWriteMesh(CKitFileOut& out, const hkpExtendedMeshShape& shape)
{
    SKitMeshSettings mesh;
    mesh.m_radius = shape.getRadius();
    mesh.m_numBitsForSubpartIndex = shape.getNumBitsForSubpartIndex();
    mesh.m_userData = shape.getUserData();
    // The copies still carry the caller's buffer pointers, which the transfer leaves out.
    for (int i = 0; i < shape.getNumTrianglesSubparts(); ++i)
        mesh.m_subparts.pushBack(shape.getTrianglesSubpartAt(i));
    if (btTriangleInfoMap* welding = hkKitMeshWelding(&shape))
    {
        mesh.m_welded = true;
        for (int i = 0; i < KitCacheWeldingThresholds; ++i)
            mesh.m_weldingThresholds[i] = *KitCacheThreshold(*welding, i);
        for (int i = 0; i < welding->size(); ++i)
        {
            const btTriangleInfo& info = *welding->getAtIndex(i);
            SKitWeldedTriangle& triangle = mesh.m_welding.expandOne();
            triangle.m_key = welding->getKeyAtIndex(i).getUid1();
            triangle.m_flags = info.m_flags;
            triangle.m_angles[0] = info.m_edgeV0V1Angle;
            triangle.m_angles[1] = info.m_edgeV1V2Angle;
            triangle.m_angles[2] = info.m_edgeV2V0Angle;
        }
    }
    return KitCacheTransferMesh(out, mesh);
}

hkpMoppCode* KitCacheReadCode(CKitFileIn& in)
{
    hkUint8 hasTree = 0;
    in.Value(hasTree);
    // The read is checked before the flag is used: a failed one may leave hasTree at 0, which
    // would pass for a code without a tree.
    if (!in.Ok() || hasTree > 1)
        return nullptr;
    hkKitMeshTree* tree = nullptr;
    if (hasTree)
    {
        tree = new hkKitMeshTree();
        if (!tree->transfer(in))
        {
            // The tree belongs to this function until hkKitSetMoppCodeTree hands it to the code,
            // whose destructor deletes it.
            delete tree;
            return nullptr;
        }
    }
    hkpMoppCode* code = new hkpMoppCode();
    hkKitSetMoppCodeTree(code, tree);
    return code;
}

hkpExtendedMeshShape* KitCacheReadMesh(CKitFileIn& in)
{
    // The whole payload is read into settings before a shape is made, so a bad one leaves nothing
    // to undo.
    SKitMeshSettings settings;
    if (!KitCacheTransferMesh(in, settings))
        return nullptr;
    auto* mesh = new hkpExtendedMeshShape(settings.m_radius, settings.m_numBitsForSubpartIndex);
    mesh->setUserData(static_cast<hkUlong>(settings.m_userData));
    // The buffers are the caller's to give again.
    for (SSubpart part : settings.m_subparts)
    {
        // With null bases Bullet's view of the part has no triangles. The buffers have to be set
        // before a hkpMoppBvTreeShape is made over the mesh, as its constructor calls
        // syncBulletMesh to pick them up.
        part.m_vertexBase = nullptr;
        part.m_indexBase = nullptr;
        mesh->addTrianglesSubpart(part);
    }
    if (settings.m_welded)
    {
        auto* welding = new btTriangleInfoMap();
        for (int i = 0; i < KitCacheWeldingThresholds; ++i)
            *KitCacheThreshold(*welding, i) = settings.m_weldingThresholds[i];
        for (const SKitWeldedTriangle& triangle : settings.m_welding)
        {
            btTriangleInfo info;
            info.m_flags = triangle.m_flags;
            info.m_edgeV0V1Angle = triangle.m_angles[0];
            info.m_edgeV1V2Angle = triangle.m_angles[1];
            info.m_edgeV2V0Angle = triangle.m_angles[2];
            welding->insert(triangle.m_key, info);
        }
        // The mesh owns the map from here on and deletes it in its destructor.
        hkKitSetMeshWelding(mesh, welding);
    }
    return mesh;
}
} // namespace

namespace KitFileObjects
{
bool IsShapeCacheTag(hkUint32 tag) { return tag == TagMoppCode || tag == TagMeshShape; }

bool WriteShapeCacheBlock(CKitFileOut& out, const void* object, const hkClass& objectClass)
{
    const bool code = std::strcmp(objectClass.getName(), hkpMoppCode::staticClass().getName()) == 0;
    const bool mesh = std::strcmp(objectClass.getName(), hkpExtendedMeshShape::staticClass().getName()) == 0;
    // Refused before anything is written, so out is unchanged; a failure further down leaves the
    // block's beginning in it.
    if (!object || (!code && !mesh))
        return false;
    out.Value(code ? TagMoppCode : TagMeshShape);
    const int lengthAt = out.Size();
    // Holds the length's place until the payload is written. The length counts neither the tag nor
    // itself: a code without a tree gets 1.
    out.Value(hkUint32(0));
    const int payloadAt = out.Size();
    const bool written = code ? KitCacheWriteCode(out, *static_cast<const hkpMoppCode*>(object))
                              : KitCacheWriteMesh(out, *static_cast<const hkpExtendedMeshShape*>(object));
    if (!written)
        return false;
    out.Patch(lengthAt, hkUint32(out.Size() - payloadAt));
    return true;
}

hkResource* ReadShapeCacheBlock(hkUint32 tag, const hkUint8* payload, int length)
{
    CKitFileIn in(payload, length);
    hkResource* resource = new hkResource();
    bool read = false;
    if (tag == TagMoppCode)
    {
        if (hkpMoppCode* code = KitCacheReadCode(in))
        {
            resource->adoptUncountedObject("", code);
            read = true;
        }
    }
    else if (tag == TagMeshShape)
    {
        if (hkpExtendedMeshShape* mesh = KitCacheReadMesh(in))
        {
            resource->adoptUncountedObject("", mesh);
            read = true;
        }
    }
    // Bytes left over refuse the block even when its object was read, and an unknown tag ends here
    // with read still false.
    if (read && in.Ok() && in.BytesLeft() == 0)
        return resource;
    // Drops the only reference, so the resource goes and takes an object it has already adopted
    // with it.
    resource->removeReference();
    return nullptr;
}
} // namespace KitFileObjects
