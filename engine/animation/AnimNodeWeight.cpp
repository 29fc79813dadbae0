// The own weight of a node: fixed, a master weight, or a master weight
// through the trapezoid P1..P4.
#include "engine/animation/AnimNodeWeight.h"

#include "core/log/Log.h"

#include <bit>
#include <cmath>

// The float's bits share the field that the master modes read as an index, so 1.0 is held as
// 0x3F800000 and is a weight again only in the fixed mode.
void SAnimNodeWeight::SetWeight(float weight) { m_weightOrIndex = std::bit_cast<uint32_t>(weight); }

void SAnimNodeWeight::SetMasterWeight(unsigned index)
{
    m_mode = MODE_MASTER;
    m_weightOrIndex = index;
}

void SAnimNodeWeight::SetMasterWeightRemapped(unsigned index, float p1, float p2, float p3)
{
    // P2 fills both middle slots and the third point lands in slot 3, where GetWeight looks for
    // the end of the fall.
    SetMasterWeightRemapped2(index, p1, p2, p2, p3);
    // Must follow the call, which sets the four-point mode itself.
    m_mode = MODE_MASTER_REMAPPED;
}

void SAnimNodeWeight::SetMasterWeightRemapped2(unsigned index, float p1, float p2, float p3, float p4)
{
    m_mode = MODE_MASTER_REMAPPED2;
    m_weightOrIndex = index;
    const float points[4] = {p1, p2, p3, p4};
    for (int i = 0; i < 4; ++i)
        m_remap[i] = ConvertRemapPoint(points[i]);
}

int SAnimNodeWeight::GetMasterWeightIndex() const { return m_mode == MODE_FIXED ? -1 : int(m_weightOrIndex); }

int8_t SAnimNodeWeight::ConvertRemapPoint(float value)
{
    // Clamping comes before the cast because converting a float outside int8_t's range is
    // undefined.
    if (value < -127.0f)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Master weight remap value out of range, clamping to -127!");
        value = -127.0f;
    }
    else if (value > 127.0f)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Master weight remap value out of range, clamping to 127!");
        value = 127.0f;
    }
    // NaN compares false above: stored as 0 and reported as not whole.
    const int8_t stored = std::isnan(value) ? int8_t(0) : int8_t(value);
    // Catches lost fractions: 2.7 is stored as 2, and -2.7 as -2.
    if (float(stored) != value)
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Master weight remap value should be integer, casting!");
    return stored;
}

float SAnimNodeWeight::GetWeight(const float* masterWeights, unsigned masterWeightCount) const
{
    if (m_mode == MODE_FIXED)
        return std::bit_cast<float>(m_weightOrIndex);
    if (m_mode > MODE_MASTER_REMAPPED2)
        return 0.0f;
    const float v = m_weightOrIndex < masterWeightCount ? masterWeights[m_weightOrIndex] : 0.0f;
    if (m_mode == MODE_MASTER)
        return v;
    const float p1 = m_remap[0];
    const float p2 = m_remap[1];
    const float p3 = m_mode == MODE_MASTER_REMAPPED ? p2 : float(m_remap[2]);
    const float p4 = m_remap[3];
    auto clamp01 = [](float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); };
    // With points 0, 10, 20, 40, an input of 30 gives 1 - 10/20 = 0.5. When P3 equals P4 the fall
    // is a step to 0, which avoids dividing by zero.
    if (v > p3)
        return std::fabs(p4 - p3) <= 0.001f ? 0.0f : clamp01(1.0f - (v - p3) / (p4 - p3));
    if (v < p2)
    {
        // With the same points, 5 gives 5/10 = 0.5. Equal P1 and P2 skip the division.
        if (std::fabs(p2 - p1) > 0.001f)
            return clamp01((v - p1) / (p2 - p1));
        return v >= p1 ? 1.0f : 0.0f;
    }
    // The plateau includes both P2 and P3, since the tests above are strict.
    return 1.0f;
}
