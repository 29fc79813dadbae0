/*
 * Stores the driver's calls as they arrive and later folds them into one summary per pass.
 * OnDriverCall copies what a call only points at, so that entries stay readable after the frame.
 * Passes replays the entries in order, carrying the bound textures and the program along as
 * running state, and the other queries scan the same list. Two free helpers compute and compare
 * the constants that tests expect.
 */
#include "tests/engine/render/DriverCallRecord.h"

#include "tests/support/RenderInternals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

void CDriverCallRecord::OnDriverCall(const SDriverCall& call)
{
    SEntry entry{call, {}, {}};
    if (call.m_kind == SDriverCall::MarkerBegin && call.m_text)
        entry.m_text = call.m_text;
    // For this kind the first object is the data itself and the second value its size in bytes.
    if (call.m_kind == SDriverCall::ConstantBuffer && call.m_objects[0])
    {
        const auto* bytes = static_cast<const unsigned char*>(call.m_objects[0]);
        entry.m_data.assign(bytes, bytes + call.m_values[1]);
    }
    // The text and the data may be gone after the call, so their pointers are cleared; the copies
    // stand in for them. Other objects stay, as addresses to compare.
    entry.m_call.m_text = nullptr;
    entry.m_call.m_objects[0] = call.m_kind == SDriverCall::ConstantBuffer ? nullptr : call.m_objects[0];
    m_entries.push_back(std::move(entry));
}

std::vector<std::string> CDriverCallRecord::Markers() const
{
    std::vector<std::string> out;
    for (const SEntry& entry : m_entries)
        if (entry.m_call.m_kind == SDriverCall::MarkerBegin)
            out.push_back(entry.m_text);
    return out;
}

size_t CDriverCallRecord::DrawCount() const
{
    size_t count = 0;
    for (const SEntry& entry : m_entries)
        count += entry.m_call.m_kind == SDriverCall::Draw;
    return count;
}

uint32_t CDriverCallRecord::TargetIndex(const void* target)
{
    if (!target)
        return RT_None;
    for (uint32_t i = 0; i < RT_Count; ++i)
        if (target == &GRender.m_renderTargets[i])
            return i;
    return RT_Count + 1;
}

std::vector<CDriverCallRecord::SPass> CDriverCallRecord::Passes() const
{
    std::vector<SPass> passes;
    // Declared outside the loop because bindings outlast a pass: a texture bound before one
    // SetTargets is still seen by draws after the next.
    const void* bound[PassSlotCount] = {};
    const void* program = nullptr;
    for (const SEntry& entry : m_entries)
    {
        const SDriverCall& call = entry.m_call;
        if (call.m_kind == SDriverCall::PSTexture && call.m_values[0] < PassSlotCount)
            bound[call.m_values[0]] = call.m_objects[0];
        if (call.m_kind == SDriverCall::Program)
            program = call.m_objects[0];
        if (call.m_kind == SDriverCall::SetTargets)
        {
            passes.emplace_back();
            passes.back().m_colour = TargetIndex(call.m_objects[0]);
            passes.back().m_second = TargetIndex(call.m_objects[1]);
            passes.back().m_depth = TargetIndex(call.m_objects[2]);
            continue;
        }
        // Calls before the first SetTargets belong to no pass, yet their textures and program have
        // been noted above.
        if (passes.empty())
            continue;
        SPass& pass = passes.back();
        if (call.m_kind == SDriverCall::Viewport)
            std::copy(call.m_values, call.m_values + 4, pass.m_viewport);
        else if (call.m_kind == SDriverCall::Clear && (call.m_values[0] & 1))
        {
            pass.m_cleared = true;
            pass.m_clearColour = call.m_colour;
        }
        else if (call.m_kind == SDriverCall::ConstantBuffer && call.m_values[0] == CB_OBJECT)
        {
            // Only whole vectors are kept: 100 bytes give 6, and the last 4 bytes are dropped.
            // Unlike textures, constants do not carry over from an earlier pass.
            pass.m_consts.resize(entry.m_data.size() / sizeof(Vec4));
            std::memcpy(pass.m_consts.data(), entry.m_data.data(), pass.m_consts.size() * sizeof(Vec4));
        }
        else if (call.m_kind == SDriverCall::Draw)
        {
            // Each draw overwrites the snapshot, so the last one remains.
            ++pass.m_draws;
            pass.m_program = program;
            std::copy(bound, bound + PassSlotCount, pass.m_textures);
        }
    }
    return passes;
}

// Half the size in x and y, the centre in z and w. The rectangle (0.25, 0, 0.75, 1) gives (0.25,
// 0.5, 0.5, 0.5), and a corner at -1 or 1 maps back to 0.5 - 0.25 or 0.5 + 0.25.
Vec4 FullScreenRectConstant(const Vec4& r)
{
    return {(r.z - r.x) * 0.5f, (r.w - r.y) * 0.5f, (r.x + r.z) * 0.5f, (r.y + r.w) * 0.5f};
}

void ExpectVec4Near(const Vec4& actual, const Vec4& expected, const std::string& what)
{
    // The tolerance is relative above 1 and absolute below: 200 allows 0.002, 0 allows 0.00001. A
    // NaN never passes.
    const auto near = [](float a, float e) { return std::fabs(a - e) <= 1e-5f * std::max(1.0f, std::fabs(e)); };
    EXPECT_TRUE(near(actual.x, expected.x) && near(actual.y, expected.y) && near(actual.z, expected.z) &&
                near(actual.w, expected.w))
        << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w << "), expected ("
        << expected.x << ", " << expected.y << ", " << expected.z << ", " << expected.w << ")";
}
