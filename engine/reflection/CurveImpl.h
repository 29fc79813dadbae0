#pragma once
// The bodies of CCurve's building, calculation and sampling; included only by
// the files that instantiate the curve kinds.
//
// Calculate keeps these invariants: after it, node k's m_start is its place
// on the axis and m_segmentLength the span to node k+1 (0 after a break);
// placed nodes (m_start above -0.5) keep their place on every later
// calculation; the sample table holds exactly m_samplesCount samples, and the
// index table lists, ascending, every sample whose cell to the next sample
// does not cross a break (always including the last sample).

#include "engine/reflection/Curve.h"

template <class T, class Calc>
CCurve<T, Calc>::CCurve(int samplesCount)
    : m_samplesCount(CurveSampleCount(samplesCount))
{
}

template <class T, class Calc>
void CCurve<T, Calc>::AddNode(const T& value, bool isBreak, bool isBezier, bool isSmooth, const T& bezierIn,
                              const T& bezierOut, float positionTime)
{
    CNode node;
    node.m_value = value;
    node.m_isBreak = isBreak;
    node.m_isBezier = isBezier;
    node.m_isSmooth = isSmooth;
    node.m_bezier[0] = bezierIn;
    node.m_bezier[1] = bezierOut;
    node.m_positionTime = positionTime;
    node.m_start = positionTime;
    m_nodes.PushBack(std::move(node));
    ++m_version;
}

template <class T, class Calc>
void CCurve<T, Calc>::AddNode(const T& value, bool isBreak, float positionTime)
{
    AddNode(value, isBreak, false, false, T{}, T{}, positionTime);
}

template <class T, class Calc>
void CCurve<T, Calc>::SetNode(int index, const T& value, bool isBreak, float positionTime)
{
    if (index < 0 || static_cast<uint32_t>(index) >= m_nodes.Count())
        return;
    CNode& node = m_nodes[static_cast<uint32_t>(index)];
    // A new node's fields; the length table, which the next Calculate
    // measures afresh, keeps its storage.
    auto lengths = std::move(node.m_lengths);
    node = CNode();
    node.m_lengths = std::move(lengths);
    node.m_value = value;
    node.m_isBreak = isBreak;
    node.m_positionTime = positionTime;
    node.m_start = positionTime;
    ++m_version;
}

template <class T, class Calc>
void CCurve<T, Calc>::SetUseXAsTime(bool useXAsTime)
{
    if (m_useXAsTime == useXAsTime)
        return;
    m_useXAsTime = useXAsTime;
    ++m_version;
}

template <class T, class Calc>
void CCurve<T, Calc>::Clear()
{
    m_nodes.Clear();
    ++m_version;
}

template <class T, class Calc>
void CCurve<T, Calc>::ResetTables()
{
    m_calculated.Clear();
    m_calculatedIndices.Clear();
    m_breaksCount = 0;
    m_lengthScale = T{};
}

// Inline: measuring a Bezier segment asks for 31 of them.
template <class T, class Calc>
inline float CCurve<T, Calc>::Distance(const T& a, const T& b) const
{
    if (m_useXAsTime)
        return std::fabs(b.x - a.x);
    return Calc::Distance(a, b, m_lengthScale);
}

template <class T, class Calc>
inline T CCurve<T, Calc>::BezierPoint(const CNode& a, const CNode& b, float u)
{
    const float v = 1.0f - u;
    const T c1 = a.m_value + a.m_bezier[1];
    const T c2 = b.m_value + b.m_bezier[0];
    return a.m_value * (v * v * v) + c1 * (3.0f * v * v * u) + c2 * (3.0f * v * u * u) + b.m_value * (u * u * u);
}

// --- Calculation ---

template <class T, class Calc>
void CCurve<T, Calc>::Calculate(const T& lengthScale)
{
    if (m_nodes.Count() < 2)
        return;
    // The count is a public field: never fewer than the two ends.
    const uint32_t count = static_cast<uint32_t>(m_samplesCount < 2 ? 2 : m_samplesCount);
    m_lengthScale = lengthScale;
    m_calculated.Resize(count);
    m_calculatedIndices.Reserve(count);
    m_breaksCount = 0;
    m_totalLength = 0.0f;
    TDynArray<uint8_t> excluded;
    excluded.Resize(count);

    const float total = PlaceNodes();
    m_nodes.Back().m_start = total;
    m_totalLength = total;
    SampleNodes(excluded);

    m_calculatedIndices.Clear();
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!excluded[i])
            m_calculatedIndices.PushBack(static_cast<int32_t>(i));
    }
    m_samplesRange = static_cast<float>(count - 1);
}

template <class T, class Calc>
void CCurve<T, Calc>::CalculateIfChanged(const T& lengthScale)
{
    if (m_version == m_calculatedVersion)
        return;
    m_calculatedVersion = m_version;
    Calculate(lengthScale);
}

// The segment pass: places every node that is not placed yet after the
// running total and measures each segment; answers the axis length.
template <class T, class Calc>
float CCurve<T, Calc>::PlaceNodes()
{
    float total = 0.0f;
    for (uint32_t k = 0; k + 1 < m_nodes.Count(); ++k)
    {
        CNode& a = m_nodes[k];
        CNode& b = m_nodes[k + 1];
        if (a.m_isBreak)
        {
            a.m_start = total;
            a.m_segmentLength = 0.0f;
            continue;
        }
        if (a.m_isBezier)
        {
            PlaceBezier(a, b, MeasureBezier(a, b), total);
        }
        else if (a.m_start <= -0.5f)
        {
            a.m_segmentLength = Distance(a.m_value, b.m_value);
            a.m_start = total;
        }
        else
        {
            if (b.m_start < -0.5f)
                b.m_start = a.m_start;
            a.m_segmentLength = b.m_start - a.m_start;
        }
        total += a.m_segmentLength;
    }
    return total;
}

// Arc length of the Bezier segment from a to b, filling a's length table at
// the parameters i/31; 0 without measuring when both ends are equal, the
// table then holding nothing of an earlier shape. A table measured before
// keeps its keys and only takes the new lengths.
template <class T, class Calc>
float CCurve<T, Calc>::MeasureBezier(CNode& a, const CNode& b) const
{
    if (a.m_value == b.m_value)
    {
        a.m_lengths.Clear();
        return 0.0f;
    }
    float lengths[kBezierLengthPoints];
    lengths[0] = 0.0f;
    float arcLength = 0.0f;
    T previous = BezierPoint(a, b, 0.0f);
    for (int i = 1; i < kBezierLengthPoints; ++i)
    {
        const T point = BezierPoint(a, b, BezierLengthParameter(i));
        arcLength += Distance(previous, point);
        lengths[i] = arcLength;
        previous = point;
    }
    auto& table = a.m_lengths;
    const bool measured = table.Count() == static_cast<uint32_t>(kBezierLengthPoints) && table.begin()->first == 0.0f &&
                          (table.end() - 1)->first == 1.0f;
    if (!measured)
    {
        table.Clear();
        table.Reserve(kBezierLengthPoints);
        for (int i = 0; i < kBezierLengthPoints; ++i)
            table[BezierLengthParameter(i)] = lengths[i];
        return arcLength;
    }
    for (int i = 0; i < kBezierLengthPoints; ++i)
        table.begin()[i].second = lengths[i];
    return arcLength;
}

// Gives a Bezier segment its span: the arc length for an unplaced start, else
// the distance to the next node's place, the length table rescaled to it.
template <class T, class Calc>
void CCurve<T, Calc>::PlaceBezier(CNode& a, CNode& b, float arcLength, float total) const
{
    if (a.m_start <= -0.5f)
    {
        a.m_lengths[0.0f] = 0.0f;
        a.m_lengths[1.0f] = arcLength;
        a.m_segmentLength = arcLength;
        a.m_start = total;
        return;
    }
    if (b.m_start < -0.5f)
        b.m_start = a.m_start;
    const float span = b.m_start - a.m_start;
    const float factor = arcLength > 0.0f ? span / arcLength : 0.0f;
    for (auto& entry : a.m_lengths)
        entry.second *= factor;
    a.m_lengths[0.0f] = 0.0f;
    a.m_lengths[1.0f] = span;
    a.m_segmentLength = span;
}

// Fills the sample table, walking the nodes once; excluded marks the samples
// whose cell to the next sample crosses a break.
template <class T, class Calc>
void CCurve<T, Calc>::SampleNodes(TDynArray<uint8_t>& excluded)
{
    const uint32_t n = m_nodes.Count();
    const uint32_t count = m_calculated.Count();
    const float total = m_totalLength;
    uint32_t j = 1;
    for (uint32_t i = 0; i < count; ++i)
    {
        const float s = (static_cast<float>(i) * total) / static_cast<float>(count - 1);
        while (s > m_nodes[j].m_start)
        {
            // A break on the last node leads nowhere and marks nothing.
            if (m_nodes[j].m_isBreak && j + 1 < n && i > 0 && !excluded[i - 1])
            {
                excluded[i - 1] = 1;
                ++m_breaksCount;
            }
            if (++j == n)
            {
                // Past the last node: the rest of the table is the last
                // value, not samples left over from an earlier shape.
                for (uint32_t rest = i; rest < count; ++rest)
                    m_calculated[rest].m_value = m_nodes[n - 1].m_value;
                return;
            }
        }
        m_calculated[i].m_value = SampleSegment(m_nodes[j - 1], m_nodes[j], s);
    }
}

template <class T, class Calc>
T CCurve<T, Calc>::SampleSegment(const CNode& a, const CNode& b, float s) const
{
    const float len = a.m_segmentLength;
    float f = 1.0f;
    if (std::fabs(len) > 0.0001f)
    {
        f = (s - a.m_start) / len;
        f = f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f; // NaN goes to 0
    }
    if (!a.m_isBezier || a.m_isBreak)
        return Calc::Interpolate(a.m_value, b.m_value, f);
    if (f == 0.0f)
        return a.m_value;
    if (f == 1.0f)
        return b.m_value;
    return BezierPoint(a, b, BezierParameter(a, f * len));
}

// The Bezier parameter at which a's length table reaches target, linear
// between the two entries around it.
template <class T, class Calc>
float CCurve<T, Calc>::BezierParameter(const CNode& a, float target)
{
    bool havePrevious = false;
    float previousKey = 0.0f;
    float previousValue = 0.0f;
    for (const auto& entry : a.m_lengths)
    {
        if (entry.second >= target)
        {
            // Nothing below the target (a table falling with a negative
            // span): the entry itself.
            if (!havePrevious)
                return entry.first;
            return previousKey +
                   (entry.first - previousKey) * (target - previousValue) / (entry.second - previousValue);
        }
        havePrevious = true;
        previousKey = entry.first;
        previousValue = entry.second;
    }
    return havePrevious ? previousKey : 0.0f;
}

// --- Sampling ---

template <class T, class Calc>
T CCurve<T, Calc>::GetValue(float t, const T& lengthScale)
{
    if (m_version != m_calculatedVersion)
        CalculateIfChanged(lengthScale);
    else if (!(lengthScale == m_lengthScale))
        Calculate(lengthScale);
    return GetValueMT(t, lengthScale);
}

template <class T, class Calc>
T CCurve<T, Calc>::GetValueMT(float t, const T&) const
{
    const uint32_t n = m_nodes.Count();
    if (n == 0)
        return T{};
    if (n == 1 || !(t > 1e-7f)) // NaN samples as the start
        return m_nodes[0].m_value;
    const uint32_t count = m_calculated.Count();
    if (count < 2) // no table built yet
        return t >= 1.0f ? m_nodes[n - 1].m_value : m_nodes[0].m_value;
    if (t >= 1.0f)
        return m_calculated[count - 1].m_value;

    // Cells that do not cross a break: every cell, or those of the index table.
    const bool allCells = m_breaksCount == 0;
    const uint32_t cells = allCells ? count - 1 : m_calculatedIndices.Count() - 1;
    if (cells == 0 || cells > count - 1)
        return m_calculated[count - 1].m_value;
    const float p = t * (allCells ? m_samplesRange : static_cast<float>(cells));
    uint32_t i = p < static_cast<float>(cells) ? static_cast<uint32_t>(p) : cells - 1;
    const float f = p - static_cast<float>(i);
    const uint32_t k = allCells ? i : static_cast<uint32_t>(m_calculatedIndices[i]);
    if (k + 1 >= count)
        return m_calculated[count - 1].m_value;
    return Calc::Interpolate(m_calculated[k].m_value, m_calculated[k + 1].m_value, f);
}
