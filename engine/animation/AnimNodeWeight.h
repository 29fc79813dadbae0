#pragma once
// SAnimNodeWeight: the own weight of an animation node or node definition,
// either fixed or read from one of the skeleton's master weights, possibly
// through a trapezoid remap (rising from 0 at P1 to 1 at P2, 1 up to P3,
// falling to 0 at P4). Nodes copy it from their definitions.
//
// Remap points are whole numbers in -127..127: a value out of range is
// clamped and one not whole is truncated toward zero, each with a warning.
// A master-weight index past the skeleton's weights reads as weight 0.
//
// Threads: none of its own; used by the thread of its skeleton.

#include <cstdint>

struct SAnimNodeWeight
{
    enum EMode : uint8_t
    {
        MODE_FIXED = 0,
        MODE_MASTER = 1,
        MODE_MASTER_REMAPPED = 2,  // three points (P3 = P2)
        MODE_MASTER_REMAPPED2 = 3, // four points
    };

    // Stores the weight; the mode is left as it is.
    void SetWeight(float weight);
    void SetMasterWeight(unsigned index);
    void SetMasterWeightRemapped(unsigned index, float p1, float p2, float p3);
    void SetMasterWeightRemapped2(unsigned index, float p1, float p2, float p3, float p4);
    // The index in the master modes, -1 for a fixed weight.
    int GetMasterWeightIndex() const;
    // The own weight over the skeleton's master weights (count of them).
    float GetWeight(const float* masterWeights, unsigned masterWeightCount) const;

    // A remap value as stored (clamped, truncated, logged).
    static int8_t ConvertRemapPoint(float value);

    uint32_t m_weightOrIndex = 0x3F800000u; // f32 1.0 in the fixed mode, else an index
    uint8_t m_mode = MODE_FIXED;
    int8_t m_remap[4] = {0, 0, 0, 0};
};
