#pragma once
// The physics kit's collision shapes: convex primitives (sphere, box,
// capsule, cylinder, convex vertices), transform wrappers, the list shape
// whose children carry their own filter words and enable bits, the extended
// mesh shape of triangle subparts and the bounding-volume tree over a list
// or a mesh (hkpMoppBvTreeShape).
//
// Each shape keeps the Bullet shape that stands for it (reached through the
// layer's private bridge). A list gives every child a Bullet shape of its
// own, so that a contact or hit on a child tells which key it was; mesh
// children share their tree's triangle hierarchy. A child under transform
// shapes is its innermost shape placed by their product, and only enabled
// children are in Bullet's compound, so that a list collides as a plain
// compound of its enabled leaves; the list's bounds take in every child.
//
// Shape keys: a list child's key is its index; a mesh triangle's key is its
// subpart in the top bits (getNumBitsForSubpartIndex of them, 16 as the
// engine sets it) and its triangle index below.
//
// Failure: out-of-range keys give null shapes and filter word 0; shapes are
// immutable once a body uses them, except the list's filter words and enable
// bits, which may change at any time between steps, and a box's half
// extents (setHalfExtents), which change between steps.
// Threads: shapes are built on one thread; once built they are read from
// any thread, and changed only between steps on the stepping thread.

#include "platform/havok/KitArray.h"
#include "platform/havok/KitBase.h"
#include "platform/havok/KitClass.h"
#include "platform/havok/KitMath.h"

class btCollisionShape;
class btTransform;
struct btTriangleInfoMap;
class btTriangleIndexVertexArray;
class hkKitMeshTree;
class hkpShapeContainer;

using hkpShapeKey = hkUint32;
constexpr hkpShapeKey HK_INVALID_SHAPE_KEY = 0xffffffffu;

// The convex radius a shape gets unless told otherwise.
constexpr hkReal hkConvexShapeDefaultRadius = 0.05f;

namespace hkcdShapeType
{
enum ShapeTypeEnum : hkUint8
{
    SPHERE = 0,
    CYLINDER = 1,
    TRIANGLE = 2,
    BOX = 3,
    CAPSULE = 4,
    CONVEX_VERTICES = 5,
    LIST = 8,
    MOPP = 9,
    CONVEX_TRANSLATE = 10,
    CONVEX_TRANSFORM = 11,
    EXTENDED_MESH = 12,
    TRANSFORM = 14,
    BV_TREE = 22,
    MULTI_SPHERE = 25,
    INVALID = 0xff
};
} // namespace hkcdShapeType

using hkpShapeType = hkcdShapeType::ShapeTypeEnum;

class hkpShape : public hkReferencedObject
{
public:
    ~hkpShape() override;

    hkpShapeType getType() const { return m_type; }
    hkUlong getUserData() const { return m_userData; }
    void setUserData(hkUlong data) { m_userData = data; }

    // The shape's box under localToWorld, grown by tolerance on every side.
    void getAabb(const hkTransformf& localToWorld, hkReal tolerance, hkAabb& out) const;

    // The children of a collection or of the collection under a tree; null
    // for every other shape.
    virtual const hkpShapeContainer* getContainer() const { return nullptr; }

    // A new Bullet shape of the same geometry, for one list child (the
    // layer's own use). placement comes in as where this shape stands in the
    // list and goes out as where the returned shape stands: transforms and
    // the placing of capsules and cylinders go into it rather than into
    // nested compounds. Null for a shape that cannot collide alone.
    virtual btCollisionShape* createBulletChild(btTransform& placement) const;

protected:
    explicit hkpShape(hkpShapeType type)
        : m_type(type)
    {
    }
    // Takes over the Bullet shape that stands for this one.
    void setBulletShape(btCollisionShape* shape, bool owned = true);
    void releaseBulletShape();

private:
    friend btCollisionShape* hkKitBulletShape(const hkpShape* shape);

    hkpShapeType m_type;
    hkUlong m_userData = 0;
    btCollisionShape* m_bullet = nullptr;
    bool m_ownsBullet = true;
};

// The children of a shape collection, walked by key.
class hkpShapeContainer
{
public:
    virtual ~hkpShapeContainer() = default;

    virtual int getNumChildShapes() const = 0;
    // Keys in order; HK_INVALID_SHAPE_KEY after the last one.
    virtual hkpShapeKey getFirstKey() const = 0;
    virtual hkpShapeKey getNextKey(hkpShapeKey key) const = 0;
    // The child's shape; null for a key without one (a mesh's triangles
    // have no shape object here).
    virtual const hkpShape* getChildShape(hkpShapeKey key) const = 0;
    virtual hkUint32 getCollisionFilterInfo(hkpShapeKey) const { return 0; }
    virtual bool isChildEnabled(hkpShapeKey) const { return true; }
};

// A shape that is its own container of children.
class hkpShapeCollection : public hkpShape, public hkpShapeContainer
{
public:
    const hkpShapeContainer* getContainer() const override { return this; }

protected:
    using hkpShape::hkpShape;
};

class hkpConvexShape : public hkpShape
{
public:
    hkReal getRadius() const { return m_radius; }

protected:
    hkpConvexShape(hkpShapeType type, hkReal radius)
        : hkpShape(type)
        , m_radius(radius)
    {
    }

private:
    hkReal m_radius;
};

class hkpSphereShape final : public hkpConvexShape
{
public:
    explicit hkpSphereShape(hkReal radius);
    btCollisionShape* createBulletChild(btTransform& placement) const override;
};

// The half extents are the box's whole size; the convex radius rounds its
// edges inside them.
class hkpBoxShape final : public hkpConvexShape
{
public:
    explicit hkpBoxShape(const hkVector4f& halfExtents, hkReal radius = hkConvexShapeDefaultRadius);
    const hkVector4f& getHalfExtents() const { return m_halfExtents; }
    // Resizes the box and its Bullet shape in place, the radius kept. The
    // bodies and phantoms that use it see the new size at once in queries
    // and in the broadphase from their next move or step; a list built over
    // the box keeps the copy it made of it.
    void setHalfExtents(const hkVector4f& halfExtents);
    btCollisionShape* createBulletChild(btTransform& placement) const override;

private:
    hkVector4f m_halfExtents;
};

// Two end points and the radius around the segment between them.
class hkpCapsuleShape final : public hkpConvexShape
{
public:
    hkpCapsuleShape(const hkVector4f& vertexA, const hkVector4f& vertexB, hkReal radius);
    const hkVector4f& getVertex(int i) const { return i == 0 ? m_vertexA : m_vertexB; }
    btCollisionShape* createBulletChild(btTransform& placement) const override;

private:
    hkVector4f m_vertexA;
    hkVector4f m_vertexB;
};

// A cylinder from vertexA to vertexB; its padding radius rounds the edges
// inside the cylinder radius.
class hkpCylinderShape final : public hkpConvexShape
{
public:
    hkpCylinderShape(const hkVector4f& vertexA, const hkVector4f& vertexB, hkReal cylinderRadius,
                     hkReal paddingRadius = hkConvexShapeDefaultRadius);
    const hkVector4f& getVertex(int i) const { return i == 0 ? m_vertexA : m_vertexB; }
    hkReal getCylinderRadius() const { return m_cylinderRadius; }
    btCollisionShape* createBulletChild(btTransform& placement) const override;

private:
    hkVector4f m_vertexA;
    hkVector4f m_vertexB;
    hkReal m_cylinderRadius;
};

// The convex hull of a point cloud.
class hkpConvexVerticesShape final : public hkpConvexShape
{
public:
    explicit hkpConvexVerticesShape(const hkArray<hkVector4f>& vertices, hkReal radius = hkConvexShapeDefaultRadius);
    const hkArray<hkVector4f>& getVertices() const { return m_vertices; }
    btCollisionShape* createBulletChild(btTransform& placement) const override;

private:
    hkArray<hkVector4f> m_vertices;
};

// A child shape placed by a transform. hkpTransformShape takes any child;
// hkpConvexTransformShape a convex one.
class hkpTransformShape : public hkpShape
{
public:
    hkpTransformShape(const hkpShape* childShape, const hkTransformf& transform);
    ~hkpTransformShape() override;

    const hkpShape* getChildShape() const { return m_child; }
    const hkTransformf& getTransform() const { return m_transform; }
    btCollisionShape* createBulletChild(btTransform& placement) const override;

protected:
    hkpTransformShape(hkpShapeType type, const hkpShape* childShape, const hkTransformf& transform);

private:
    const hkpShape* m_child;
    hkTransformf m_transform;
};

class hkpConvexTransformShape final : public hkpTransformShape
{
public:
    hkpConvexTransformShape(const hkpConvexShape* childShape, const hkTransformf& transform);
};

// Children keyed 0..n-1, each with its own filter word and enable bit.
// Only the first MAX_DISABLED_CHILDREN keys have an enable bit: later keys
// are always enabled, and enabling or disabling them does nothing.
class hkpListShape final : public hkpShapeCollection
{
public:
    static constexpr hkpShapeKey MAX_DISABLED_CHILDREN = 256;

    // Whether the list holds a reference to each child.
    enum ReferencePolicy
    {
        REFERENCE_POLICY_IGNORE = 0,
        REFERENCE_POLICY_INCREMENT = 1
    };

    hkpListShape(const hkpShape* const* shapeArray, int numShapes, ReferencePolicy ref = REFERENCE_POLICY_INCREMENT);
    ~hkpListShape() override;

    int getNumChildShapes() const override { return m_children.getSize(); }
    hkpShapeKey getFirstKey() const override;
    hkpShapeKey getNextKey(hkpShapeKey key) const override;
    const hkpShape* getChildShape(hkpShapeKey key) const override;
    hkUint32 getCollisionFilterInfo(hkpShapeKey key) const override;
    bool isChildEnabled(hkpShapeKey key) const override;

    void setCollisionFilterInfo(hkpShapeKey key, hkUint32 filterInfo);
    void enableChild(hkpShapeKey key);
    void disableChild(hkpShapeKey key);
    // The list's bounds, again (the layer's take in every child, enabled or
    // not, so they do not change with the enable bits).
    void recalcAabbExtents();

    // Goes up with every change of a filter word or enable bit, so that the
    // world can drop the contacts of the bodies that use the list.
    hkUint32 getChangeCount() const { return m_changeCount; }
    // Goes up with every such change of any list: while it stands, no list's
    // count has moved.
    static hkUint32 getChangesOfAllLists();

private:
    struct Child
    {
        const hkpShape* m_shape = nullptr;
        hkUint32 m_filterInfo = 0;
        bool m_enabled = true;
    };
    void setChildEnabled(hkpShapeKey key, bool enabled);
    // Bullet's compound holds the enabled children in key order: the ones
    // from key on are taken out and the enabled ones put back.
    void syncBulletChildren(hkpShapeKey from) const;
    void countChange();

    hkArray<Child> m_children;
    ReferencePolicy m_policy;
    hkUint32 m_changeCount = 0;
};

// Triangle subparts over vertex and index buffers that the caller keeps
// alive while the shape exists.
class hkpExtendedMeshShape final : public hkpShapeCollection
{
public:
    enum IndexStridingType
    {
        INDICES_INVALID = 0,
        INDICES_INT8 = 1,
        INDICES_INT16 = 2,
        INDICES_INT32 = 3
    };

    struct TrianglesSubpart
    {
        const float* m_vertexBase = nullptr;
        int m_vertexStriding = 12; // bytes from one vertex to the next
        int m_numVertices = 0;
        const void* m_indexBase = nullptr;
        IndexStridingType m_stridingType = INDICES_INT16;
        int m_indexStriding = 6; // bytes from one triangle's indices to the next
        int m_numTriangles = 0;
        hkUlong m_userData = 0;
        hkQsTransformf m_transform; // identity
        hkVector4f m_extrusion;     // none
    };

    static const hkClass& staticClass();

    explicit hkpExtendedMeshShape(hkReal radius = hkConvexShapeDefaultRadius, int numBitsForSubpartIndex = 12);
    ~hkpExtendedMeshShape() override;

    // Subparts are added before a tree is built over the mesh. Only 16- and
    // 32-bit indices are taken; others are refused with a warning.
    void addTrianglesSubpart(const TrianglesSubpart& part);
    int getNumTrianglesSubparts() const { return m_subparts.getSize(); }
    const TrianglesSubpart& getTrianglesSubpartAt(int i) const { return m_subparts[i]; }
    // A subpart may be changed in place (a mesh loaded from a shape cache
    // gets its buffers again this way) until a tree is made over the mesh;
    // the tree reads the subparts as they are then. A subpart without a
    // vertex or index base, or of another index type than 16 or 32 bits,
    // counts as empty.
    TrianglesSubpart& getTrianglesSubpartAt(int i) { return m_subparts[i]; }

    void setNumBitsForSubpartIndex(int numBits) { m_numBitsForSubpartIndex = numBits; }
    int getNumBitsForSubpartIndex() const { return m_numBitsForSubpartIndex; }
    hkUint32 getSubPartIndex(hkpShapeKey key) const { return key >> (32 - m_numBitsForSubpartIndex); }
    hkUint32 getTriangleIndex(hkpShapeKey key) const { return key & (0xffffffffu >> m_numBitsForSubpartIndex); }
    hkpShapeKey getKey(int subpart, int triangle) const
    {
        return (hkpShapeKey(subpart) << (32 - m_numBitsForSubpartIndex)) | hkpShapeKey(triangle);
    }

    void setRadius(hkReal radius) { m_radius = radius; }
    hkReal getRadius() const { return m_radius; }

    int getNumChildShapes() const override;
    hkpShapeKey getFirstKey() const override;
    hkpShapeKey getNextKey(hkpShapeKey key) const override;
    const hkpShape* getChildShape(hkpShapeKey) const override { return nullptr; }

    btCollisionShape* createBulletChild(btTransform&) const override { return nullptr; }

private:
    friend btTriangleIndexVertexArray* hkKitBulletMesh(const hkpExtendedMeshShape* mesh);
    friend btTriangleInfoMap* hkKitMeshWelding(const hkpExtendedMeshShape* mesh);
    friend void hkKitSetMeshWelding(const hkpExtendedMeshShape* mesh, btTriangleInfoMap* welding);
    friend class hkpMoppBvTreeShape;
    friend struct hkpMoppUtility;

    // Bullet's view of the subparts brought up to date with m_subparts.
    void syncBulletMesh() const;

    hkArray<TrianglesSubpart> m_subparts;
    hkReal m_radius;
    int m_numBitsForSubpartIndex;
    btTriangleIndexVertexArray* m_meshInterface;
    // The welding information of the triangles' edges (owned; null until
    // computed), which trees over the mesh use.
    mutable btTriangleInfoMap* m_weldingInfo = nullptr;
};

// The tree data of a hkpMoppBvTreeShape. Over a mesh it holds the triangle
// hierarchy that buildCode made (Bullet's bounding-volume tree nodes), which
// a shape cache saves and loads (platform/havok/KitFile.h) so that a loaded
// tree needs no rebuild; over a list it holds nothing (the list's own tree
// serves).
class hkpMoppCode final : public hkReferencedObject
{
public:
    static const hkClass& staticClass();

    hkpMoppCode();
    ~hkpMoppCode() override;
    hkpMoppCode(const hkpMoppCode&) = delete;
    hkpMoppCode& operator=(const hkpMoppCode&) = delete;

    // Whether the code holds a triangle hierarchy.
    bool hasTree() const { return m_tree != nullptr; }

private:
    friend class hkpMoppBvTreeShape;
    friend struct hkpMoppUtility;
    friend hkKitMeshTree* hkKitMoppCodeTree(const hkpMoppCode* code);
    friend void hkKitSetMoppCodeTree(hkpMoppCode* code, hkKitMeshTree* tree);

    hkKitMeshTree* m_tree = nullptr;
};

struct hkpMoppCompilerInput
{
};

struct hkpMoppUtility
{
    // A new code object (one reference) for a tree over the container: over
    // a mesh, its triangle hierarchy as the subparts are now (quantized up to
    // hkpMoppBvTreeShape::MAX_QUANTIZED_SUBPARTS subparts); over a list,
    // an empty code.
    static hkpMoppCode* buildCode(const hkpShapeContainer* container, const hkpMoppCompilerInput& input);
};

// A bounding-volume tree over a list or a mesh; it holds a reference on the
// collection and on the code. Over a mesh it is Bullet's triangle
// hierarchy: the code's, when the code has one that fits the mesh's
// subparts as they are now (every leaf names a triangle there); otherwise,
// or without a code, one built here (with a warning when a code did not
// fit). Built hierarchies are quantized up to 1,024 subparts, unquantized
// beyond (Bullet's quantized build fails with more); a mesh without
// triangles gives an empty tree that nothing meets. Over a list it is the
// list's own Bullet shape, whose child tree serves.
class hkpMoppBvTreeShape final : public hkpShape
{
public:
    hkpMoppBvTreeShape(const hkpShapeCollection* collection, const hkpMoppCode* code);
    ~hkpMoppBvTreeShape() override;

    const hkpShapeCollection* getShapeCollection() const { return m_collection; }
    const hkpMoppCode* getMoppCode() const { return m_code; }
    const hkpShapeContainer* getContainer() const override { return m_collection->getContainer(); }
    btCollisionShape* createBulletChild(btTransform& placement) const override;

    // Subparts up to which the mesh tree is quantized.
    static constexpr int MAX_QUANTIZED_SUBPARTS = 1024;

private:
    const hkpShapeCollection* m_collection;
    const hkpMoppCode* m_code;
};
