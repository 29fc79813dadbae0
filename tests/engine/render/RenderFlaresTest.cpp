// Flare bookkeeping without a device: removing the flare fragments of the
// last preparation from fragment list 0 (the fragments around them kept,
// the range reset) and the texture order of lens-flare parts.
#include "engine/render/Render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
class RenderFlares : public ::testing::Test
{
protected:
    void SetUp() override { GRender.GetReadList().Reset(); }
    void TearDown() override { GRender.GetReadList().Reset(); }
};

// Fragment list 0 holds fragments named by their base vertex.
TEST_F(RenderFlares, ClearingRemovesTheFlareRangeAndKeepsTheRest)
{
    const struct
    {
        const char* name;
        std::vector<uint32_t> before;
        int32_t start, end;
        std::vector<uint32_t> after;
    } cases[] = {
        {"no flare fragments", {1, 2, 3}, -1, -1, {1, 2, 3}},
        {"range at the end", {1, 2, 90, 91, 92}, 2, 5, {1, 2}},
        {"the whole list", {90, 91}, 0, 2, {}},
        // Later fragments fill the hole from the back of the list.
        {"two after the range", {1, 2, 90, 91, 3, 4}, 2, 4, {1, 2, 3, 4}},
        {"one after a longer range", {1, 90, 91, 92, 3}, 1, 4, {1, 3}},
        {"three after one", {90, 1, 2, 3}, 0, 1, {3, 1, 2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRenderList& list = GRender.GetReadList();
        list.Reset();
        for (uint32_t id : c.before)
            list.m_fragmentLists[0].CreateFragment()->m_baseVertex = id;
        list.m_flareState[0] = c.start;
        list.m_flareState[1] = c.end;
        GRender.ClearFlareFragments();
        std::vector<uint32_t> after;
        for (const SFragmentObject& fragment : list.m_fragmentLists[0].m_fragments)
            after.push_back(fragment.m_baseVertex);
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(list.m_flareState[0], -1);
        EXPECT_EQ(list.m_flareState[1], -1);
    }
}

TEST_F(RenderFlares, LensFlarePartsSortByTextureInPlace)
{
    const std::vector<std::vector<uint16_t>> cases = {
        {}, {4}, {7, 3, 7}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {2, 2, 1, 65535, 0, 2, 1, 300, 300, 5, 1},
    };
    for (const std::vector<uint16_t>& textures : cases)
    {
        CRenderList::TRecordArray<CLensFlarePart> parts;
        // Each part carries its original place, so none is lost or doubled.
        for (size_t i = 0; i < textures.size(); ++i)
        {
            CLensFlarePart part{};
            part.m_texture = textures[i];
            part.m_imageIndex = static_cast<uint32_t>(i);
            parts.PushBack(part);
        }
        GRender.SortLensFlareParts(parts);
        std::vector<uint16_t> sorted = textures;
        std::sort(sorted.begin(), sorted.end());
        std::vector<uint16_t> got;
        std::vector<uint32_t> frames;
        for (const CLensFlarePart& part : parts)
        {
            got.push_back(part.m_texture);
            frames.push_back(part.m_imageIndex);
            EXPECT_EQ(part.m_texture, textures[part.m_imageIndex]) << "a part kept its own fields";
        }
        EXPECT_EQ(got, sorted);
        std::sort(frames.begin(), frames.end());
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(frames[i], i);
    }
}
} // namespace
