// Render lists and their fragment lists: fragment defaults and growth, the
// constant blocks placed by the shader's offsets, what Reset clears and keeps,
// the Vuriviru group records, and the hand-out of fragment lists to gather
// jobs (seven at most; an eighth waits).
#include "engine/render/RenderList.h"

#include "engine/resource/ShaderReflection.h"
#include "engine/resource/ShaderBind.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace
{
// --- Fragments ---

TEST(FragmentList, CreateFragmentWritesTheDefaultsOverARecycledSlot)
{
    // The slot is filled with junk, dropped by Reset and handed out again, so each default checked
    // below must have been written by CreateFragment itself. A field it skipped would still read
    // 0x5A in all its bytes.
    CFragmentListMT list;
    SFragmentObject* dirty = list.CreateFragment();
    std::memset(static_cast<void*>(dirty), 0x5A, sizeof(*dirty));
    list.Reset();

    const SFragmentObject& f = *list.CreateFragment();
    EXPECT_EQ(&f, dirty); // the memory is kept across Reset
    EXPECT_EQ(f.m_sortBias, 0.0f);
    // Not all defaults are zero: the primitive type is 3, the cull mask 1, the blend state 2 and
    // the occlusion query -1. Clearing the slot to zero bytes would therefore not be enough.
    EXPECT_EQ(f.m_primType, 3u);
    EXPECT_EQ(f.m_startInstance, 0u);
    EXPECT_EQ(f.m_instanceCount, 0u);
    EXPECT_EQ(f.m_flags, 0u);
    EXPECT_EQ(f.m_cullMask, 1u);
    EXPECT_EQ(f.m_instanceGeometry, 0);
    EXPECT_EQ(f.m_vertexTexture, 0);
    for (uint16_t texture : f.m_textures)
        EXPECT_EQ(texture, 0);
    EXPECT_EQ(f.m_constantBuffer, 0);
    EXPECT_EQ(f.m_blendState, 2);
    EXPECT_EQ(f.m_depthStencilState, 0);
    EXPECT_EQ(f.m_rasterizerState, 0);
    for (int32_t edge : f.m_scissor)
        EXPECT_EQ(edge, 0);
    EXPECT_EQ(f.m_constBlock, 0u);
    EXPECT_EQ(f.m_vuriviruTextGroup, 0u);
    EXPECT_EQ(f.m_vuriviruGroup, 0u);
    EXPECT_EQ(f.m_vuriviruVideo, 0u);
    EXPECT_EQ(f.m_occlusionQuery, -1);
}

// A writer holds a fragment pointer only until its next CreateFragment: when
// the array is full it moves, and what was written before comes along.
TEST(FragmentList, GrowthMovesTheFragmentsAndKeepsTheirContents)
{
    // The new capacity is 2 x (old + 1): 2, then 2 x 3 = 6, 2 x 7 = 14 and 2 x 15 = 30. Fifteen
    // fragments are the fewest that reach the fourth step, because fourteen still fit in 14.
    CFragmentListMT list;
    std::vector<uint32_t> capacities;
    const SFragmentObject* firstBlock = nullptr;
    for (uint32_t i = 0; i < 15; ++i)
    {
        // Read before the call because the growth happens inside CreateFragment.
        const uint32_t capacityBefore = list.m_fragments.Capacity();
        SFragmentObject* f = list.CreateFragment();
        f->m_sortGroup = i;
        f->m_sortKey = 1000 + i;
        f->m_textures[9] = static_cast<uint16_t>(i);
        // Kept only as an address to compare with the array's final one; nothing is read through
        // it once the array has moved.
        if (i == 0)
            firstBlock = f;
        if (list.m_fragments.Capacity() != capacityBefore)
            capacities.push_back(list.m_fragments.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<uint32_t>{2, 6, 14, 30}));
    EXPECT_NE(list.m_fragments.Data(), firstBlock);
    ASSERT_EQ(list.m_fragments.Count(), 15u);
    // Fragments written before a move must read the same afterwards. Number 0, for instance, has
    // been through three moves, from 2 to 6, to 14 and to 30.
    for (uint32_t i = 0; i < 15; ++i)
    {
        EXPECT_EQ(list.m_fragments[i].m_sortGroup, i);
        EXPECT_EQ(list.m_fragments[i].m_sortKey, 1000 + i);
        EXPECT_EQ(list.m_fragments[i].m_textures[9], i);
    }
}

TEST(FragmentList, ReserveAdditionalFragmentsMakesExactlyTheRoomAsked)
{
    struct SCase
    {
        uint32_t fragments; // created first: capacity 2, 6 or 14
        unsigned more;
        uint32_t capacity; // after the reserve
    };
    // The reserve compares count plus request with the capacity. Two fragments fill a capacity of
    // 2, so 3 more give exactly 5, without the doubling CreateFragment uses. Three fragments
    // already have room for 6, so asking for 3 or 1 more changes nothing. Seven plus 100 gives
    // 107, and a request for 0 leaves the 14 alone.
    const SCase cases[] = {
        {0, 5, 5}, {2, 3, 5}, {3, 3, 6}, {3, 1, 6}, {7, 100, 107}, {7, 0, 14},
    };
    for (const SCase& c : cases)
    {
        CFragmentListMT list;
        for (uint32_t i = 0; i < c.fragments; ++i)
            list.CreateFragment()->m_sortKey = i;
        list.ReserveAdditionalFragments(c.more);
        EXPECT_EQ(list.m_fragments.Capacity(), c.capacity) << c.fragments << " + " << c.more;
        // Reserving makes room only: the count stays as it was, and the fragments survive the
        // move.
        EXPECT_EQ(list.m_fragments.Count(), c.fragments);
        for (uint32_t i = 0; i < c.fragments; ++i)
            EXPECT_EQ(list.m_fragments[i].m_sortKey, i);
    }
}

TEST(FragmentId, KeepsTheListInTheLowAndTheFragmentInTheHighHalf)
{
    struct SCase
    {
        uint32_t list, fragment, value;
    };
    // The value is fragment x 0x10000 + list, so fragment 0x1234 of list 1 gives 0x12340001. The
    // fragment half has 16 bits, which makes 0xFFFF the last index an id can hold, and the list
    // number must not spill into it.
    const SCase cases[] = {{0, 0, 0}, {7, 0, 7}, {0, 1, 0x10000}, {3, 0xFFFF, 0xFFFF0003}, {1, 0x1234, 0x12340001}};
    for (const SCase& c : cases)
    {
        const SFragmentId id = SFragmentId::Make(c.list, c.fragment);
        EXPECT_EQ(id.m_value, c.value);
        EXPECT_EQ(id.ListIndex(), c.list);
        EXPECT_EQ(id.FragmentIndex(), c.fragment);
    }
}

// --- Constant blocks ---

// Shader objects by id for the fragment lists' look-up: id 1 has a 64-byte
// block, id 2 none; other ids are unknown.
class ConstBlocks : public ::testing::Test
{
protected:
    static constexpr unsigned short BlockShader = 1;
    static constexpr unsigned short EmptyShader = 2;
    static constexpr uint32_t BlockSize = 64;

    void SetUp() override
    {
        // The look-up is a plain function pointer with no context argument, so Find can reach this
        // fixture's table only through a static pointer.
        s_shaders = m_shaders;
        CShaderReflection& shader = m_shaders[BlockShader];
        shader.m_constantBufferSize = BlockSize;
        shader.m_constants.PushBack({SP_fGeometryDistortParams, 0}); // 16 bytes
        shader.m_constants.PushBack({SP_BlinkingEnabled, 16});       // 4 bytes
        // This parameter covers bytes 20 to 68 and so overlaps the next one at 56 and runs past
        // the 64-byte block. That does not disturb the cases, since each of them writes a single
        // parameter.
        shader.m_constants.PushBack({SP_ObjectToWorld, 20});         // 48 bytes
        shader.m_constants.PushBack({SP_fColoring, 56});             // 16 bytes, 8 of them in the block
        CFragmentListMT::SetShaderLookup(&Find);
    }
    // The look-up is shared by all fragment lists, so it is taken away before the table it reads
    // goes with the fixture. A later test would otherwise call Find on a table that no longer
    // exists.
    void TearDown() override
    {
        CFragmentListMT::SetShaderLookup(nullptr);
        s_shaders = nullptr;
    }

    // Ids 0 to 2 index the table. A larger id yields null, which BeginConstBlock treats like a
    // shader without constants.
    static const CShaderReflection* Find(unsigned short id) { return id < 3 ? &s_shaders[id] : nullptr; }

    static CShaderReflection* s_shaders;
    CShaderReflection m_shaders[3];
};

CShaderReflection* ConstBlocks::s_shaders = nullptr;

// Each case opens a block after a first one (so offsets matter), fills both
// with a marker, runs one SetConst and compares the whole constant memory.
TEST_F(ConstBlocks, SetConstPlacesBytesAtTheShadersOffsetWithinTheBlock)
{
    struct SCase
    {
        const char* name;
        EShaderParam param;
        unsigned short bytes; // 0: the CBParam form
        uint32_t writtenAt;   // in the block
        uint32_t written;     // bytes changed
    };
    // Take the clipped case: the parameter starts at 56 in a 64-byte block, so 64 - 56 = 8 of the
    // 16 bytes are copied. As the block itself starts at 64, they land at 120 to 127 of the
    // constant memory.
    const SCase cases[] = {
        {"present parameter", SP_fGeometryDistortParams, 16, 0, 16},
        {"fewer bytes than the parameter", SP_fGeometryDistortParams, 8, 0, 8},
        {"parameter at an inner offset", SP_BlinkingEnabled, 4, 16, 4},
        {"absent parameter", SP_fAlphaTest, 16, 0, 0},
        {"bytes past the block's end are dropped", SP_fColoring, 16, 56, 8},
        {"CBParam copies the parameter's size", SP_BlinkingEnabled, 0, 16, 4},
        {"CBParam of a larger parameter copies its 16 bytes", SP_ObjectToWorld, 0, 20, 16},
        {"CBParam of an absent parameter", SP_fAlphaTest, 0, 0, 0},
    };
    // The first 32 values are distinct, and none of them is 0 or the marker 0xEE. A written byte
    // therefore always differs from an untouched one, and a copy from the wrong source position
    // shows.
    const uint8_t source[64] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
    for (const SCase& c : cases)
    {
        CFragmentListMT list;
        list.BeginConstBlock(BlockShader);
        list.EndConstBlock();
        const uint32_t offset = list.BeginConstBlock(BlockShader);
        ASSERT_EQ(offset, BlockSize);
        // The marker goes in after the second BeginConstBlock, because opening a block may move
        // the memory to a larger allocation.
        std::memset(list.m_constMemory, 0xEE, list.m_constCapacity);
        std::vector<uint8_t> expected(list.m_constMemory, list.m_constMemory + list.m_constCapacity);
        // The expected image is the marked memory with only the case's bytes patched in. With a
        // written count of 0 it stays all marker, which is how the absent parameters are checked.
        std::memcpy(expected.data() + offset + c.writtenAt, source, c.written);

        if (c.bytes)
        {
            list.SetConst(c.param, source, c.bytes);
        }
        else
        {
            // A CBParam carries a 16-byte value and no length, so the copy is bounded by the
            // shader's parameter size and by those 16 bytes. The 4-byte parameter takes 4 bytes of
            // it, and the 48-byte one gets 16 with its remainder left untouched.
            CBParam value;
            std::memcpy(&value.m_value, source, sizeof(value.m_value));
            value.m_param = c.param;
            list.SetConst(value);
        }
        // Comparing the full capacity also catches stray writes into the first block or behind the
        // second.
        EXPECT_EQ(std::vector<uint8_t>(list.m_constMemory, list.m_constMemory + list.m_constCapacity), expected)
            << c.name;
    }
}

TEST_F(ConstBlocks, SetConstWithoutAnOpenBlockChangesNothing)
{
    CFragmentListMT list;
    // Opening a block first makes the list allocate, so there is memory in which a wrong write
    // could be seen.
    list.BeginConstBlock(BlockShader);
    std::memset(list.m_constMemory, 0xEE, list.m_constCapacity);
    list.EndConstBlock();
    // An index of -1 marks the closed state. It cannot be 0, which is a valid offset for the first
    // block.
    EXPECT_EQ(list.m_currentBlock, -1);
    EXPECT_EQ(list.m_currentShader, nullptr);

    const float value[4] = {1, 2, 3, 4};
    // The shader used above does declare this parameter, so only the closed block can stop the
    // write.
    list.SetConst(SP_fGeometryDistortParams, value, sizeof(value));
    for (uint32_t i = 0; i < list.m_constCapacity; ++i)
        ASSERT_EQ(list.m_constMemory[i], 0xEE) << i;
}

TEST_F(ConstBlocks, BlocksWithoutConstantsOpenAtTheEndAndAllocateNothing)
{
    CFragmentListMT list;
    // One id is known but has a block size of 0, the other is not in the table at all. Both have
    // to behave alike.
    for (unsigned short id : {EmptyShader, static_cast<unsigned short>(7)})
    {
        EXPECT_EQ(list.BeginConstBlock(id), 0u) << id;
        // The block counts as open although it has no bytes, so each begin still needs its
        // EndConstBlock.
        EXPECT_EQ(list.m_currentBlock, 0) << id;
        list.EndConstBlock();
    }
    EXPECT_EQ(list.m_constCapacity, 0u);
    EXPECT_EQ(list.m_constMemory, nullptr);

    list.BeginConstBlock(BlockShader);
    list.EndConstBlock();
    const uint32_t capacity = list.m_constCapacity;
    // An empty block gets the current end as its offset, here 64. It takes up no bytes, so the
    // next block with constants would start at the same offset.
    EXPECT_EQ(list.BeginConstBlock(EmptyShader), BlockSize);
    const float value[4] = {1, 2, 3, 4};
    list.SetConst(SP_fGeometryDistortParams, value, sizeof(value)); // the empty shader declares nothing
    list.EndConstBlock();
    EXPECT_EQ(list.m_constUsed, BlockSize);
    EXPECT_EQ(list.m_constCapacity, capacity);

    CFragmentListMT::SetShaderLookup(nullptr); // no renderer: every id is empty
    // The same id opened a 64-byte block a moment ago. Without a look-up its size is unknown, so
    // nothing is added to the used bytes.
    EXPECT_EQ(list.BeginConstBlock(BlockShader), BlockSize);
    EXPECT_EQ(list.m_constUsed, BlockSize);
}

// Capacity runs 0, 2 x (0 + 64) = 128, then 2 x (128 + 64) = 384 and
// 2 x (384 + 64) = 896; the blocks written before move with the memory.
TEST_F(ConstBlocks, GrowthDoublesCapacityPlusBlockAndKeepsEarlierBlocks)
{
    CFragmentListMT list;
    std::vector<uint32_t> capacities;
    for (uint32_t i = 0; i < 12; ++i)
    {
        SFragmentObject* f = list.CreateFragment();
        // The fragment stores an offset, not a pointer, so it remains correct when a later block
        // makes the memory move.
        f->m_constBlock = list.BeginConstBlock(BlockShader);
        const float value[4] = {float(i), float(i) + 0.5f, 0, 0};
        list.SetConst(SP_fGeometryDistortParams, value, sizeof(value));
        list.EndConstBlock();
        // A capacity is noted only when it changes, which leaves one entry for each growth.
        if (capacities.empty() || capacities.back() != list.m_constCapacity)
            capacities.push_back(list.m_constCapacity);
    }
    // Twelve blocks need 12 x 64 = 768 bytes. That is more than 384 and fits in 896, so there is
    // no fourth growth.
    EXPECT_EQ(capacities, (std::vector<uint32_t>{128, 384, 896}));
    EXPECT_EQ(list.m_constUsed, 12 * BlockSize);
    for (uint32_t i = 0; i < 12; ++i)
    {
        EXPECT_EQ(list.m_fragments[i].m_constBlock, i * BlockSize);
        float value[2];
        std::memcpy(value, list.m_constMemory + list.m_fragments[i].m_constBlock, sizeof(value));
        EXPECT_EQ(value[0], float(i));
        EXPECT_EQ(value[1], float(i) + 0.5f);
    }
}

TEST_F(ConstBlocks, ResetEmptiesTheListAndKeepsItsMemory)
{
    CFragmentListMT list;
    for (int i = 0; i < 5; ++i)
    {
        list.CreateFragment();
        list.BeginConstBlock(BlockShader);
        list.EndConstBlock();
    }
    // The addresses are taken once the arrays have reached the size five rounds need. The same
    // five rounds after Reset must then run without another allocation.
    const SFragmentObject* fragments = list.m_fragments.Data();
    const uint8_t* memory = list.m_constMemory;
    list.Reset();
    EXPECT_EQ(list.m_fragments.Count(), 0u);
    EXPECT_EQ(list.m_constUsed, 0u);

    for (int i = 0; i < 5; ++i)
    {
        list.CreateFragment();
        list.BeginConstBlock(BlockShader);
        list.EndConstBlock();
    }
    EXPECT_EQ(list.m_fragments.Data(), fragments);
    EXPECT_EQ(list.m_constMemory, memory);
}

// --- Render lists ---

TEST(RenderList, ResetClearsTheFramesCountsAndRecordsAndKeepsWhatWritersOverwrite)
{
    auto list = std::make_unique<CRenderList>();
    CRenderList& l = *list;
    // Everything written during a frame.
    l.m_particleLightCount = 9;
    l.m_flareVertexCount = 8;
    l.m_vuriviruFragmentCount = 7;
    l.m_vuriviruTextFragmentCount = 6;
    l.m_backBufferCopyMode = 2;
    l.m_shadowCasterCount = 5;
    l.m_menuFrame = 1;
    l.m_clearBorders = 1;
    l.m_videoRestart = 2;
    l.m_loadFrame = 3;
    l.m_reactivated = 1;
    l.m_lights.PushBack({});
    l.CreateRainBox();
    l.CreateFogVolume();
    l.CreateFlare();
    int lensFlare = -1;
    l.CreateLensFlare(lensFlare);
    l.CreateLensFlarePartGlowSource();
    l.CreateLensFlarePartGlowMask();
    l.CreateLensFlarePartOverlay();
    unsigned group = 0;
    l.CreateVuriviruFragmentGroup(group);
    l.CreateVuriviruTextFragmentGroup(group);
    const uint32_t message = 42;
    // Each pipe gets one complete message: begin with type and size, the bytes, then end. Without
    // it the empty reads after Reset would prove nothing.
    for (CPipe* pipe : {&l.m_preDrawPipe, &l.m_postDrawPipe})
    {
        pipe->BeginWritingMessage(1, sizeof(message));
        pipe->Write(&message, sizeof(message));
        pipe->EndWritingMessage();
    }
    l.m_flareState[0] = 3;
    l.m_flareState[1] = 5;
    l.m_sceneParams.m_sunShadows = 1;
    // The reflection is passed to BeginConstBlock directly, because this test installs no shader
    // look-up and every id would open an empty block.
    CShaderReflection shader;
    shader.m_constantBufferSize = 32;
    for (CFragmentListMT& fragments : l.m_fragmentLists)
    {
        fragments.CreateFragment()->m_constBlock = fragments.BeginConstBlock(shader);
        fragments.EndConstBlock();
    }
    // What the writers overwrite every frame.
    l.m_lastFrame = 1;
    l.m_cameraProj[2] = Matrix::Translation({1, 2, 3});
    l.m_view = Matrix::Translation({4, 5, 6});
    l.m_mirrorShaderViewProj = Matrix::Translation({7, 8, 9});
    l.m_cameraFov = 1.25f;
    l.m_frameTime = 10.0f;
    l.m_frameDelta = 0.5f;
    l.m_realTime = 11.0f;
    l.m_realDelta = 0.25f;
    l.m_nearZ = 0.15f;
    l.m_weaponInFront = 1;
    l.m_stereo = 1;
    l.m_stereoSeparation = 0.06f;
    l.m_cascadeMatrices[1] = Matrix::Translation({1, 1, 1});
    l.m_outlineAlpha[2] = 0.75f;
    l.m_mirrorVisibleCount = 1;

    // Reset has to tell two groups of members apart: those set above up to the fragment lists go
    // back to their start values, and those after them stay.
    l.Reset();

    EXPECT_EQ(l.m_particleLightCount.load(), 0u);
    EXPECT_EQ(l.m_flareVertexCount, 0u);
    EXPECT_EQ(l.m_vuriviruFragmentCount, 0u);
    EXPECT_EQ(l.m_vuriviruTextFragmentCount, 0u);
    EXPECT_EQ(l.m_backBufferCopyMode, 0u);
    EXPECT_EQ(l.m_shadowCasterCount, 0u);
    EXPECT_EQ(l.m_menuFrame, 0);
    EXPECT_EQ(l.m_clearBorders, 0);
    EXPECT_EQ(l.m_videoRestart, 0u);
    EXPECT_EQ(l.m_loadFrame, 0);
    EXPECT_EQ(l.m_reactivated, 0);
    for (uint32_t count :
         {l.m_lights.Count(), l.m_rainBoxes.Count(), l.m_fogVolumes.Count(), l.m_flares.Count(), l.m_lensFlares.Count(),
          l.m_lensFlarePartsGlowSource.Count(), l.m_lensFlarePartsGlowMask.Count(), l.m_lensFlarePartsOverlay.Count(),
          l.m_vuriviruGroups.Count(), l.m_vuriviruTextGroups.Count()})
        EXPECT_EQ(count, 0u);
    unsigned type = 0;
    // A false return means there is no message to read. The write position must be 0 as well, so
    // that the next frame's messages start at the beginning of the pipe.
    EXPECT_FALSE(l.m_preDrawPipe.BeginReadingMessage(&type));
    EXPECT_FALSE(l.m_postDrawPipe.BeginReadingMessage(&type));
    EXPECT_EQ(l.m_preDrawPipe.GetWritePos(), 0u);
    EXPECT_EQ(l.m_postDrawPipe.GetWritePos(), 0u);
    // The cleared value is -1, the same as in a new list, and not 0.
    EXPECT_EQ(l.m_flareState[0], -1);
    EXPECT_EQ(l.m_flareState[1], -1);
    EXPECT_EQ(l.m_sceneParams.m_sunShadows, 0);
    for (const CFragmentListMT& fragments : l.m_fragmentLists)
    {
        EXPECT_EQ(fragments.m_fragments.Count(), 0u);
        EXPECT_EQ(fragments.m_constUsed, 0u);
    }

    // These members keep last frame's values until a writer replaces them, so a new member that is
    // not written every frame needs clearing in Reset instead. Exact comparison is right here
    // because the values are only left alone, never recalculated.
    EXPECT_EQ(l.m_lastFrame, 1);
    EXPECT_EQ(l.m_cameraProj[2], Matrix::Translation({1, 2, 3}));
    EXPECT_EQ(l.m_view, Matrix::Translation({4, 5, 6}));
    EXPECT_EQ(l.m_mirrorShaderViewProj, Matrix::Translation({7, 8, 9}));
    EXPECT_EQ(l.m_cameraFov, 1.25f);
    EXPECT_EQ(l.m_frameTime, 10.0f);
    EXPECT_EQ(l.m_frameDelta, 0.5f);
    EXPECT_EQ(l.m_realTime, 11.0f);
    EXPECT_EQ(l.m_realDelta, 0.25f);
    EXPECT_EQ(l.m_nearZ, 0.15f);
    EXPECT_EQ(l.m_weaponInFront, 1);
    EXPECT_EQ(l.m_stereo, 1);
    EXPECT_EQ(l.m_stereoSeparation, 0.06f);
    EXPECT_EQ(l.m_cascadeMatrices[1], Matrix::Translation({1, 1, 1}));
    EXPECT_EQ(l.m_outlineAlpha[2], 0.75f);
    EXPECT_EQ(l.m_mirrorVisibleCount, 1u);
}

TEST(RenderList, FlareStateStartsEmpty)
{
    // The constructor has to set the -1 itself, since a new list is used before its first Reset.
    auto list = std::make_unique<CRenderList>();
    EXPECT_EQ(list->m_flareState[0], -1);
    EXPECT_EQ(list->m_flareState[1], -1);
}

// Fragments store 0 for "no group", so the first group is number 1; a
// group's boxes start empty so that the writer can grow them from nothing.
TEST(RenderList, VuriviruGroupsAreNumberedFromOneAndStartEmpty)
{
    auto list = std::make_unique<CRenderList>();
    for (unsigned expected = 1; expected <= 3; ++expected)
    {
        unsigned index = 0;
        CVuriviruFragmentGroup* group = list->CreateVuriviruFragmentGroup(index);
        EXPECT_EQ(index, expected);
        // The number handed out is one more than the array place, so a reader subtracts 1: group 1
        // is element 0.
        EXPECT_EQ(group, &list->m_vuriviruGroups[index - 1]);
        EXPECT_EQ(group->m_first, 0u);
        EXPECT_EQ(group->m_count, 0u);
        EXPECT_EQ(group->m_uvBox, Box::Empty());
        EXPECT_EQ(group->m_clipBox, Box::Empty());
        // An empty box has its minimum at the largest float, so the first point merged in always
        // becomes the new minimum.
        EXPECT_EQ(group->m_uvBox.min.x, 3.4028235e38f);
        group->m_first = 100; // the writer's; must not leak into the next group
        group->m_uvBox = Box({0, 0, 0}, {1, 1, 1});

        // Text groups have their own array and their own numbering. Both kinds therefore return
        // the same number in each round.
        CVuriviruTextFragmentGroup* text = list->CreateVuriviruTextFragmentGroup(index);
        EXPECT_EQ(index, expected);
        EXPECT_EQ(text, &list->m_vuriviruTextGroups[index - 1]);
        EXPECT_EQ(text->m_first, 0u);
        EXPECT_EQ(text->m_count, 0u);
        text->m_count = 9;
    }
    // Reset starts the numbering again at 1, and the first slots are reused. They were left with a
    // first index of 100, a unit box and a text count of 9, so the create calls must write the
    // defaults again.
    list->Reset();
    unsigned index = 0;
    const CVuriviruFragmentGroup* group = list->CreateVuriviruFragmentGroup(index);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(group->m_first, 0u);
    EXPECT_EQ(group->m_uvBox, Box::Empty());
    EXPECT_EQ(list->CreateVuriviruTextFragmentGroup(index)->m_count, 0u);
}

// Lens flares count from 0, unlike the Vuriviru groups, so the index is used without subtracting
// 1.
TEST(RenderList, LensFlareIndexIsItsPlaceInTheArray)
{
    auto list = std::make_unique<CRenderList>();
    for (int expected = 0; expected < 4; ++expected)
    {
        int index = -1;
        CLensFlareObject* flare = list->CreateLensFlare(index);
        EXPECT_EQ(index, expected);
        EXPECT_EQ(flare, &list->m_lensFlares[static_cast<uint32_t>(index)]);
    }
}

// --- Fragment-list hand-out ---

TEST(RenderListLocks, ListZeroIsTheMainThreadsAndGatherJobsGetTheLowestFree)
{
    auto list = std::make_unique<CRenderList>();
    for (unsigned i = 0; i < CRenderList::FragmentListCount; ++i)
        EXPECT_EQ(list->m_fragmentLists[i].m_index, i);

    std::vector<CFragmentListMT*> held;
    for (unsigned expected = 1; expected < CRenderList::FragmentListCount; ++expected)
    {
        held.push_back(list->LockFragmentList());
        EXPECT_EQ(held.back(), &list->m_fragmentLists[expected]);
    }
    // The semaphore counts the free lists. With 0 left, one more LockFragmentList on this thread
    // would block the test for good.
    EXPECT_EQ(list->m_fragListSemaphore.GetCount(), 0);

    list->UnlockFragmentList(*held[4]); // list 5
    list->UnlockFragmentList(*held[1]); // list 2
    // List 5 was given back first, yet list 2 comes out first: the lowest free index decides, not
    // the order of return.
    EXPECT_EQ(list->LockFragmentList(), &list->m_fragmentLists[2]);
    EXPECT_EQ(list->LockFragmentList(), &list->m_fragmentLists[5]);
    // Lists 2 and 5 were locked again and are still named in the vector, so this loop gives each
    // of the seven back exactly once.
    for (CFragmentListMT* fragments : held)
        list->UnlockFragmentList(*fragments);
    EXPECT_EQ(list->m_fragListSemaphore.GetCount(), 7);
}

// Giving a list back twice must not let a later lock run past the eight
// lists: the second give-back is ignored, and so is giving back list 0.
TEST(RenderListLocks, GivingBackAListThatIsNotHeldIsIgnored)
{
    auto list = std::make_unique<CRenderList>();
    CFragmentListMT* taken = list->LockFragmentList();
    list->UnlockFragmentList(*taken);
    // If this call raised the semaphore, it would count 8 for seven lists, and an eighth lock
    // would get through with no list left to take.
    list->UnlockFragmentList(*taken);
    EXPECT_EQ(list->m_fragListSemaphore.GetCount(), 7);

    std::set<CFragmentListMT*> held;
    for (unsigned i = 1; i < CRenderList::FragmentListCount; ++i)
        held.insert(list->LockFragmentList());
    EXPECT_EQ(held.size(), 7u);
    EXPECT_EQ(held.count(&list->m_fragmentLists[0]), 0u);
    // TryAcquire tests for an empty semaphore without blocking, where a further lock would hang.
    EXPECT_FALSE(list->m_fragListSemaphore.TryAcquire());
    for (CFragmentListMT* fragments : held)
        list->UnlockFragmentList(*fragments);
}

// Waits up to the limit for the flag; false when it did not come.
bool WaitFor(const std::atomic<bool>& flag, std::chrono::milliseconds limit)
{
    // The steady clock is used because changes to the system time do not move it.
    const auto end = std::chrono::steady_clock::now() + limit;
    // The flag is tested before the time, so a flag set during the last sleep still counts even
    // when the limit has just passed.
    while (!flag.load())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(RenderListLocks, AnEighthGatherJobWaitsUntilAListIsGivenBack)
{
    // Leaked if the waiting thread never returns, so that it is not left
    // with a destroyed list.
    auto* list = new CRenderList();
    // The vector has its full size from the start, so every holder thread can write its own
    // element without the storage moving.
    std::vector<CFragmentListMT*> held(CRenderList::FragmentListCount - 1);
    std::atomic<bool> holdersReady[CRenderList::FragmentListCount - 1] = {};
    std::atomic<bool> releaseThird{false};
    std::vector<std::thread> holders;
    for (unsigned i = 0; i < held.size(); ++i)
    {
        // The index is captured by value because the loop variable changes while the threads run;
        // everything else is shared by reference.
        holders.emplace_back(
            [&, i]
            {
                // The list is stored before the flag is raised, so whoever sees the flag can read
                // the element. The same order is used for the eighth thread below.
                held[i] = list->LockFragmentList();
                holdersReady[i] = true;
                // Only this holder stays alive to give its list back. The others end while their
                // lists remain locked, since a lock belongs to the list and not to the thread that
                // took it.
                if (i == 2)
                {
                    while (!releaseThird.load())
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    list->UnlockFragmentList(*held[i]);
                }
            });
    }
    for (const std::atomic<bool>& ready : holdersReady)
        ASSERT_TRUE(WaitFor(ready, std::chrono::seconds(10)));
    std::set<CFragmentListMT*> distinct(held.begin(), held.end());
    EXPECT_EQ(distinct.size(), held.size());

    std::atomic<bool> eighthGotOne{false};
    CFragmentListMT* eighthList = nullptr;
    std::thread eighth(
        [&]
        {
            eighthList = list->LockFragmentList();
            eighthGotOne = true;
        });
    // Nothing signals that a thread is blocked, so 50 ms without a list is taken as waiting.
    EXPECT_FALSE(WaitFor(eighthGotOne, std::chrono::milliseconds(50)));

    CFragmentListMT* third = held[2];
    releaseThird = true;
    const bool proceeded = WaitFor(eighthGotOne, std::chrono::seconds(10));
    EXPECT_TRUE(proceeded);
    // If the eighth job is stuck, all lists are given back to wake it. The third may already have
    // been returned by its holder, and that second return is ignored.
    if (!proceeded)
    {
        for (unsigned i = 0; i < held.size(); ++i)
            list->UnlockFragmentList(*held[i]);
        if (!WaitFor(eighthGotOne, std::chrono::seconds(2)))
        {
            // Destroying a std::thread that is still joinable ends the program, so the stuck one
            // is detached before the return.
            eighth.detach();
            for (std::thread& holder : holders)
                holder.join();
            return;
        }
    }
    // The join comes before eighthList is read, because that pointer is not atomic.
    eighth.join();
    for (std::thread& holder : holders)
        holder.join();
    // The threads lock in no fixed order, so the third holder may have any list from 1 to 7. The
    // check therefore compares pointers and not a list number.
    EXPECT_EQ(eighthList, third);
    // Slot 2 now belongs to the eighth job, so its list is returned through eighthList, and the
    // other six through their holders' entries.
    for (unsigned i = 0; i < held.size(); ++i)
        list->UnlockFragmentList(*(i == 2 ? eighthList : held[i]));
    EXPECT_EQ(list->m_fragListSemaphore.GetCount(), 7);
    delete list;
}

// Gather jobs taking and giving back lists at once: no list is ever held by
// two of them, and list 0 never leaves the main thread.
TEST(RenderListLocks, ConcurrentGatherJobsNeverShareAList)
{
    auto list = std::make_unique<CRenderList>();
    std::atomic<int> holders[CRenderList::FragmentListCount] = {};
    std::atomic<int> faults{0};
    std::vector<std::thread> jobs;
    // Ten jobs compete for seven lists, so some may have to wait in LockFragmentList while others
    // run.
    for (int t = 0; t < 10; ++t)
    {
        jobs.emplace_back(
            [&]
            {
                for (int round = 0; round < 200; ++round)
                {
                    CFragmentListMT* fragments = list->LockFragmentList();
                    const unsigned index = fragments->m_index;
                    // fetch_add returns the count before the addition. Anything but 0 means
                    // another job is still using the same list.
                    if (index == 0 || holders[index].fetch_add(1) != 0)
                        ++faults;
                    // The job appends between lock and unlock, as a real gather job would. Two
                    // jobs on one list could lose fragments, which the total at the end would
                    // show.
                    fragments->CreateFragment()->m_sortKey = static_cast<uint32_t>(round);
                    // The counter goes down before the list is given back. In the other order the
                    // next job could take the list, still find a 1 and report a fault that did not
                    // happen.
                    holders[index].fetch_sub(1);
                    list->UnlockFragmentList(*fragments);
                }
            });
    }
    for (std::thread& job : jobs)
        job.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(list->m_fragListSemaphore.GetCount(), 7);
    uint32_t written = 0;
    // Giving a list back does not empty it, so the fragments of successive holders add up. Ten
    // jobs of 200 rounds must leave 2000 in total, however they were spread over the lists.
    for (const CFragmentListMT& fragments : list->m_fragmentLists)
        written += fragments.m_fragments.Count();
    EXPECT_EQ(written, 10u * 200u);
}
} // namespace
