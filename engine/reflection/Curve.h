#pragma once
// Key-framed curves: a parameter in 0..1 mapped to a Vec2, Vec3, Vec4 or a
// quaternion held in a Vec4 as (x, y, z, w). The nodes are kept in the order
// in which they were added; the segment from one node to the next is plain
// (linear, or spherical for quaternions), a cubic Bezier curve shaped by two
// handles, or a jump (a break). The parameter is spread over an axis: the
// accumulated weighted distance between node values, the first component of
// the values (use x as time) or times carried by the nodes.
//
// Sampling never walks the nodes. Every change counts up m_version;
// Calculate turns the nodes into a table of equally spaced samples along the
// axis, and GetValue / GetValueMT interpolate in that table in constant time.
//
// Failure: nothing here fails or logs. Degenerate curves sample as the zero
// vector (no node) or as their only node; out-of-range and NaN parameters
// never read outside the tables.
//
// Threads: no locks. GetValueMT only reads (nodes, the two tables and plain
// fields) and may run on any number of worker threads at once. Every change,
// Calculate and GetValue belong to one thread (the main thread) and must not
// overlap with readers of the same curve; the curves manager recalculates
// queued curves once per frame before the worker threads sample them.

#include "core/base/ArrayMap.h"
#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/RefCounted.h"
#include "core/base/String.h"
#include "core/files/FileDataSimpleXMLNode.h"
#include "core/math/Vector.h"
#include "core/memory/Memory.h"

#include <cmath>
#include <cstdint>

using TCurveAllocator = TaggedAllocator<MEMTAG_CURVE>;

// The sample count that the default size setting gives, kept to the setting's
// range 32..1024 so that no console value can empty or overflow a table.
int ClampCurveDefaultSize(int value);
// The sample count of a new curve: -1 takes the default size setting; other
// counts below 2 become 2 (a table needs two ends to interpolate between).
int CurveSampleCount(int requested);

// The change counter of a curve: 1 when new, counted up by every change.
class CVersionable
{
public:
    int32_t m_version = 1;
};

// The interface of every curve; the curves manager holds curves through it.
class ICurve : public CRefCountedObject
{
public:
    const char* GetClassName() const override { return "ICurve"; }

    // Parses XML text and reads its root element with SetXML. False, curve
    // unchanged, when the text holds no well-formed element.
    virtual bool SetFromString(const String& text);
    // Removes every node (a change).
    virtual void Clear() = 0;
    virtual bool Empty() const = 0;
    // The curve as a new element; id is written when it is not empty.
    virtual CFileDataSimpleXMLNodePtr GetXML(const String& id) const = 0;
    // Reads an element written by GetXML. False, curve unchanged, for a null
    // element or one of another name.
    virtual bool SetXML(const CFileDataSimpleXMLNodePtr& element) = 0;
};

// Number of float components of a curve value.
template <class T>
inline constexpr int kCurveComponents = static_cast<int>(sizeof(T) / sizeof(float));

template <class T>
inline float CurveComponent(const T& value, int i)
{
    return (&value.x)[i];
}

// Distance and interpolation of vector curves: the weighted Euclidean
// distance, linear interpolation.
template <class T>
struct CalculateVec
{
    static float Distance(const T& a, const T& b, const T& weights)
    {
        float sum = 0.0f;
#pragma GCC unroll 4
        for (int i = 0; i < kCurveComponents<T>; ++i)
        {
            const float d = (CurveComponent(b, i) - CurveComponent(a, i)) * CurveComponent(weights, i);
            sum += d * d;
        }
        return std::sqrt(sum);
    }
    static T Interpolate(const T& a, const T& b, float f) { return a + (b - a) * f; }
};

// Quaternion curves (x, y, z, w in a Vec4): the "distance" is the dot
// product of the two rotations, the interpolation spherical and not
// normalised.
struct CalculateQuaternion
{
    static float Distance(const Vec4& a, const Vec4& b, const Vec4&) { return Dot(a, b); }
    static Vec4 Interpolate(const Vec4& a, const Vec4& b, float f);
};

template <class T, class Calc>
class CCurve : public ICurve, public CVersionable
{
public:
    using ValueType = T;

    // Bezier parameters at which a segment's length table is measured.
    static constexpr int kBezierLengthPoints = 32;
    // The i-th of those parameters, i / 31.
    static float BezierLengthParameter(int i)
    {
        return static_cast<float>(i) / static_cast<float>(kBezierLengthPoints - 1);
    }

    struct CNode
    {
        T m_value{};
        bool m_isBezier = false; // the segment to the next node is a cubic Bezier curve
        bool m_isSmooth = false; // kept for editors and the XML form; sampling ignores it
        bool m_isBreak = false;  // the curve jumps to the next node; wins over m_isBezier
        // Handles as offsets from m_value: [0] shapes the segment arriving
        // here, [1] the segment leaving.
        T m_bezier[2]{};
        // Bezier parameter u to the length (or time) from this node to the
        // point at u on the segment leaving it; a sorted array, so that a
        // curve measured again reuses its storage.
        TArrayMap<float, float, true, Less<TPair<float, float>>, TCurveAllocator> m_lengths;
        float m_positionTime = -1.0f; // the node's own time; -1 for none
        float m_start = -1.0f;        // place on the axis; -0.5 or below: not placed yet
        float m_segmentLength = 0.0f; // axis span to the next node, set by Calculate
    };

    struct CCalculated
    {
        T m_value{};
    };

    // samplesCount: see CurveSampleCount.
    explicit CCurve(int samplesCount = -1);
    CCurve(const CCurve&) = default;
    // Copies every field, change counters included.
    CCurve& operator=(const CCurve&) = default;

    // --- Building; each is a change ---
    void AddNode(const T& value, bool isBreak, bool isBezier, bool isSmooth, const T& bezierIn, const T& bezierOut,
                 float positionTime);
    void AddNode(const T& value, bool isBreak, float positionTime);
    // Replaces the node at index as the short AddNode builds it; an index
    // outside the nodes changes nothing (not even m_version).
    void SetNode(int index, const T& value, bool isBreak, float positionTime);
    // A change only when the flag changes.
    void SetUseXAsTime(bool useXAsTime);
    void Clear() override;
    bool Empty() const override { return m_nodes.Empty(); }
    // The same curve, or the same number of nodes equal in order in their
    // value, Bezier and break flags and both handles, floats compared
    // exactly (a NaN equals nothing); the smooth flag, the node's own time,
    // settings and tables are not compared.
    bool operator==(const CCurve& other) const
    {
        if (this == &other)
            return true;
        if (m_nodes.Count() != other.m_nodes.Count())
            return false;
        for (uint32_t i = 0; i < m_nodes.Count(); ++i)
        {
            const CNode& a = m_nodes[i];
            const CNode& b = other.m_nodes[i];
            if (!(a.m_value == b.m_value) || a.m_isBezier != b.m_isBezier || a.m_isBreak != b.m_isBreak ||
                !(a.m_bezier[0] == b.m_bezier[0]) || !(a.m_bezier[1] == b.m_bezier[1]))
                return false;
        }
        return true;
    }

    // --- XML form (CurveXML.cpp) ---
    CFileDataSimpleXMLNodePtr GetXML(const String& id) const override;
    bool SetXML(const CFileDataSimpleXMLNodePtr& element) override;

    // --- Tables ---
    // Rebuilds segment lengths, length tables, the sample table and the index
    // table with the given distance weights. Touches no change counter;
    // nothing happens with fewer than two nodes.
    void Calculate(const T& lengthScale);
    // Calculate when the curve changed since the last counted calculation,
    // noting the counter first.
    void CalculateIfChanged(const T& lengthScale);

    // --- Sampling ---
    // Brings the tables up to date (also when the weights changed), then
    // samples them. Not for worker threads.
    virtual T GetValue(float t, const T& lengthScale);
    // Samples the tables as they stand; writes nothing. lengthScale is unused.
    virtual T GetValueMT(float t, const T& lengthScale) const;

    // The Bezier segment from a to b with the outgoing handle of a and the
    // incoming handle of b, at parameter u.
    static T BezierPoint(const CNode& a, const CNode& b, float u);

    // --- Fields; editors and owners read them directly ---
    int32_t m_calculatedVersion = 0; // m_version at the last counted calculation
    int32_t m_samplesCount;          // N, entries of the sample table
    TDynArray<CNode, TCurveAllocator> m_nodes;
    TDynArray<CCalculated, TCurveAllocator> m_calculated;    // sample i at axis position i·L/(N−1)
    float m_samplesRange = 0.0f;                             // N − 1, stored by Calculate
    int32_t m_breaksCount = 0;                               // samples whose next cell crosses a break
    TDynArray<int32_t, TCurveAllocator> m_calculatedIndices; // ascending samples not followed by a break
    T m_lengthScale{};                                       // weights of the last Calculate
    bool m_useXAsTime = false;                               // the first component is the axis
    float m_totalLength = -1.0f;                             // L after the last Calculate

protected:
    float Distance(const T& a, const T& b) const;
    // Empties the tables after the nodes were replaced wholesale.
    void ResetTables();

private:
    float PlaceNodes();
    float MeasureBezier(CNode& a, const CNode& b) const;
    void PlaceBezier(CNode& a, CNode& b, float arcLength, float total) const;
    void SampleNodes(TDynArray<uint8_t>& excluded);
    T SampleSegment(const CNode& a, const CNode& b, float s) const;
    static float BezierParameter(const CNode& a, float target);
};

extern template class CCurve<Vec2, CalculateVec<Vec2>>;
extern template class CCurve<Vec3, CalculateVec<Vec3>>;
extern template class CCurve<Vec4, CalculateVec<Vec4>>;
extern template class CCurve<Vec4, CalculateQuaternion>;
