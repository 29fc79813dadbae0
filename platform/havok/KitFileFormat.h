#pragma once
// The layer's own kit file format, private to the kit file reader and writer
// (the layout is described in platform/havok/KitFile.h): block tags, shape
// and constraint kinds, limits, and the two byte archives. A record is
// written and read by one template over an archive, so its two directions
// cannot drift apart: CKitFileIn checks every value it hands out (counts
// against the bytes left, names against their cap, indices against their
// range, floats for being finite), CKitFileOut appends.
//
// Both archives' failure is sticky: after the first bad value every further
// read fails and yields zero, so a record can be read to its end and checked
// once; nothing that uses an index may run before Ok() confirmed it.

#include "platform/havok/KitArray.h"
#include "platform/havok/KitBase.h"
#include "platform/havok/KitMath.h"
#include "platform/havok/KitString.h"

#include <cmath>
#include <cstring>

namespace KitFileFormat
{
constexpr hkUint32 MakeTag(const char (&text)[5])
{
    return hkUint32(hkUint8(text[0])) | hkUint32(hkUint8(text[1])) << 8 | hkUint32(hkUint8(text[2])) << 16 |
           hkUint32(hkUint8(text[3])) << 24;
}

constexpr hkUint32 Magic = MakeTag("IVKT");
constexpr hkUint32 Version = 2;    // 2: animations carry their keys
constexpr int HeaderSize = 8;      // magic, version
constexpr int BlockHeaderSize = 8; // tag, payload length

// Blocks, in file order; any other tag is skipped by its length.
constexpr hkUint32 TagPhysicsData = MakeTag("PHYD");
constexpr hkUint32 TagRagdollInstance = MakeTag("RAGI");
constexpr hkUint32 TagSkeleton = MakeTag("SKEL");
constexpr hkUint32 TagSkeletonMapper = MakeTag("SKMP");
constexpr hkUint32 TagAnimationContainer = MakeTag("ANIC");
constexpr hkUint32 TagScene = MakeTag("SCEN");
constexpr hkUint32 TagEnd = MakeTag("END ");

// Shape cache blocks, each alone with no file around it.
constexpr hkUint32 TagMoppCode = MakeTag("MOPP");
constexpr hkUint32 TagMeshShape = MakeTag("EMSH");

// Shape kinds of a body's shape tree.
enum EShapeKind : hkUint8
{
    SHAPE_SPHERE = 1,
    SHAPE_BOX = 2,
    SHAPE_CAPSULE = 3,
    SHAPE_CYLINDER = 4,
    SHAPE_CONVEX_VERTICES = 5,
    SHAPE_TRANSFORM = 6,
    SHAPE_CONVEX_TRANSFORM = 7,
    SHAPE_LIST = 8,
    // Kept for the mesh shapes: 9 extended mesh, 10 tree over a mesh.
};

// Constraint kinds; a breakable constraint wraps one of the others.
enum EConstraintKind : hkUint8
{
    CONSTRAINT_BALL_AND_SOCKET = 1,
    CONSTRAINT_LIMITED_HINGE = 2,
    CONSTRAINT_BREAKABLE = 3,
    CONSTRAINT_RAGDOLL = 4,
    CONSTRAINT_POWERED_HINGE = 5, // a limited hinge with a motor
};

constexpr int MaxNameLength = 256;
constexpr int MaxShapeDepth = 16;
// Largest file the loader takes into memory.
constexpr int MaxFileSize = 64 << 20;

// Least bytes of one item of a list, for bounding counts by the bytes left.
constexpr int NameBytes = 2;
constexpr int QsTransformBytes = 40;
constexpr int TransformBytes = 48;

class CKitFileIn
{
public:
    static constexpr bool Reading = true;

    CKitFileIn(const hkUint8* bytes, int size)
        : m_at(bytes)
        , m_end(bytes + size)
    {
    }

    bool Ok() const { return !m_failed; }
    int BytesLeft() const { return static_cast<int>(m_end - m_at); }
    const hkUint8* Position() const { return m_at; }
    // Marks the input bad (a value that the record's rules refuse).
    bool Fail()
    {
        m_failed = true;
        m_at = m_end;
        return false;
    }

    bool Bytes(void* out, int count)
    {
        if (m_failed || count > BytesLeft())
        {
            std::memset(out, 0, count);
            return Fail();
        }
        std::memcpy(out, m_at, count);
        m_at += count;
        return true;
    }
    template <class T>
    bool Value(T& value)
    {
        // Little-endian, as the machines the engine runs on.
        return Bytes(&value, sizeof(T));
    }
    bool Bool(hkBool& value)
    {
        hkUint8 byte = 0;
        Value(byte);
        value = byte != 0;
        return byte <= 1 || Fail();
    }
    bool Real(hkReal& value)
    {
        Value(value);
        return std::isfinite(value) || Fail();
    }
    // A list length: refused when count items of at least itemBytes each
    // cannot fit in what is left.
    bool Count(int& count, int itemBytes)
    {
        hkUint32 stored = 0;
        Value(stored);
        count = static_cast<int>(stored);
        if (stored <= hkUint32(BytesLeft() / itemBytes))
            return true;
        count = 0;
        return Fail();
    }
    // An index below limit, or -1 where allowNone.
    template <class T>
    bool Index(T& index, int limit, bool allowNone)
    {
        Value(index);
        if ((index >= 0 && index < limit) || (allowNone && index == -1))
            return true;
        index = allowNone ? T(-1) : T(0);
        return Fail();
    }
    // An enumeration value from first to last, stored in one signed byte.
    template <class T>
    bool Enum(T& value, int first, int last)
    {
        hkInt8 byte = 0;
        Value(byte);
        value = static_cast<T>(byte);
        if (byte >= first && byte <= last)
            return true;
        value = static_cast<T>(first);
        return Fail();
    }
    bool Name(hkStringPtr& name)
    {
        hkUint16 length = 0;
        Value(length);
        if (length > MaxNameLength || length > BytesLeft() || std::memchr(m_at, 0, length))
            return Fail();
        name = hkStringPtr(reinterpret_cast<const char*>(m_at), length);
        m_at += length;
        return true;
    }
    template <class T>
    bool Array(hkArray<T>& items, int itemBytes)
    {
        int count = items.getSize();
        Count(count, itemBytes);
        items.setSize(count);
        return Ok();
    }

private:
    const hkUint8* m_at;
    const hkUint8* m_end;
    bool m_failed = false;
};

class CKitFileOut
{
public:
    static constexpr bool Reading = false;

    explicit CKitFileOut(hkArray<hkUint8>& bytes)
        : m_bytes(bytes)
    {
    }

    // False once a value could not be written.
    bool Ok() const { return !m_failed; }
    bool Fail()
    {
        m_failed = true;
        return false;
    }
    int Size() const { return m_bytes.getSize(); }

    bool Bytes(const void* data, int count)
    {
        const auto* source = static_cast<const hkUint8*>(data);
        for (int i = 0; i < count; ++i)
            m_bytes.pushBack(source[i]);
        return true;
    }
    template <class T>
    bool Value(const T& value)
    {
        return Bytes(&value, sizeof(T));
    }
    bool Bool(const hkBool& value) { return Value(hkUint8(value ? 1 : 0)); }
    bool Real(const hkReal& value) { return Value(value); }
    bool Count(const int& count, int) { return Value(hkUint32(count)); }
    template <class T>
    bool Index(const T& index, int, bool)
    {
        return Value(index);
    }
    template <class T>
    bool Enum(const T& value, int, int)
    {
        return Value(hkInt8(value));
    }
    // A longer name than the loader takes is not written.
    bool Name(const hkStringPtr& name)
    {
        if (name.getLength() > MaxNameLength)
            m_failed = true;
        if (m_failed)
            return false;
        Value(hkUint16(name.getLength()));
        return Bytes(name.cString(), name.getLength());
    }
    template <class T>
    bool Array(const hkArray<T>& items, int)
    {
        return Count(items.getSize(), 0);
    }

    // Overwrites a 32-bit value written earlier (a block's length).
    void Patch(int offset, hkUint32 value) { std::memcpy(&m_bytes[offset], &value, sizeof(value)); }

private:
    hkArray<hkUint8>& m_bytes;
    bool m_failed = false;
};

// The maths records, the same in both directions.
template <class TArchive, class TVector>
bool TransferVector3(TArchive& archive, TVector& vector)
{
    for (int i = 0; i < 3; ++i)
        archive.Real(vector(i));
    return archive.Ok();
}

// A rigid transform: the rotation's three columns, then the translation.
template <class TArchive>
bool TransferTransform(TArchive& archive, hkTransformf& transform)
{
    for (int column = 0; column < 3; ++column)
        TransferVector3(archive, transform.m_rotation.getColumn(column));
    return TransferVector3(archive, transform.m_translation);
}

// A transform with scale: translation, rotation quaternion, scale.
template <class TArchive>
bool TransferQsTransform(TArchive& archive, hkQsTransformf& transform)
{
    TransferVector3(archive, transform.m_translation);
    for (int i = 0; i < 4; ++i)
        archive.Real(transform.m_rotation.m_vec(i));
    return TransferVector3(archive, transform.m_scale);
}

} // namespace KitFileFormat
