// The G-buffer normal and compose passes on the device, called on their own
// after a frame has filed one fragment into every group they draw (told
// apart by base vertex = group): which groups each draws with which view
// under the frame flags and draw settings, the targets and texture slots
// they bind and unbind, the refraction copy of group 21, and the weapon's
// depth-stencil patch.
#include "engine/console/CVar.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLObjects.h"
#include "tests/support/RenderInternals.h"
#include "engine/render/RenderVars.h"
#include "engine/render/TextureObject.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/ShaderRes.h"
#include "engine/resource/TextureRes.h"
#include "tests/engine/render/DriverCallRecord.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/render/SampleShaders.h"
#include "tests/engine/render/ViewPassesGLFixture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// A named namespace: the unity build joins this file with others that have
// helpers of the same names.
namespace GBufferPassesTest
{
using namespace ViewPassesGL;

constexpr unsigned DissolveMaskIndex = 6;
constexpr unsigned BlankIndex = 9;

using SGroupView = std::pair<uint32_t, int>; // group, view

// The fragment draws in order, each with the view uploaded last.
std::vector<SGroupView> GroupDraws(const CDriverCallRecord& record)
{
    std::vector<SGroupView> out;
    int view = -1;
    for (const CDriverCallRecord::SEntry& e : record.m_entries)
    {
        const SDriverCall& c = e.m_call;
        if (c.m_kind == SDriverCall::ConstantBuffer && c.m_values[0] == CB_GLOBAL)
            view = ViewOf(e.m_data);
        if (c.m_kind == SDriverCall::Draw && c.m_values[0] == FragmentIndexCount && c.m_values[2] > 0)
            out.emplace_back(static_cast<uint32_t>(c.m_values[2]), view);
    }
    return out;
}

int FirstView(const CDriverCallRecord& record)
{
    for (const CDriverCallRecord::SEntry& e : record.m_entries)
    {
        if (e.m_call.m_kind == SDriverCall::ConstantBuffer && e.m_call.m_values[0] == CB_GLOBAL)
            return ViewOf(e.m_data);
    }
    return -2;
}

// The texture a pixel slot was last set to before the first fragment draw.
const void* SlotBeforeDraws(const CDriverCallRecord& record, int64_t slot)
{
    const void* texture = nullptr;
    for (const CDriverCallRecord::SEntry& e : record.m_entries)
    {
        if (e.m_call.m_kind == SDriverCall::Draw)
            break;
        if (e.m_call.m_kind == SDriverCall::PSTexture && e.m_call.m_values[0] == slot)
            texture = e.m_call.m_objects[0];
    }
    return texture;
}

// The GL texture bound to a pixel slot's unit (2D).
GLint BoundOnUnit(unsigned unit)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return name;
}

// A system texture that is loaded, showing a render target's texture.
class CSystemTexture : public CTextureRes
{
public:
    CSystemTexture()
        : CTextureRes(CPath())
    {
    }
    void GPULoad() override {}
    void GPUUnload() override {}
};

class GBufferPassesGL : public CViewPassesGLTest
{
protected:
    void SetUp() override
    {
        CViewPassesGLTest::SetUp();
        if (HasFatalFailure())
            return;
        InstallSystemTexture(DissolveMaskIndex, m_dissolveMask, RT_Temp23);
        InstallSystemTexture(BlankIndex, m_blank, RT_Temp14);

        CRenderList& list = GRender.GetCurrentRenderList();
        SetNumberedViews(list);
        for (uint32_t g = SG_GBufferWeapon1; g <= SG_GBufferFillOrder2; ++g)
            AddFragment(list.m_fragmentLists[0], g, g, 1);
        list.m_weaponInFront = 1;
        GRender.RenderThreadSync(false);
        GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
    }

    void TearDown() override
    {
        RemoveSystemTexture(DissolveMaskIndex, m_dissolveMask);
        RemoveSystemTexture(BlankIndex, m_blank);
        CViewPassesGLTest::TearDown();
    }

    void InstallSystemTexture(unsigned index, CSystemTexture& texture, ERenderTargets target)
    {
        CTextureObject* object = GRender.GetNewTextureObject(texture);
        ASSERT_NE(object, nullptr);
        object->m_view = GRender.m_renderTargets[target].GetTexture();
        texture.AddRef(false, 0);
        m_saved[index == BlankIndex] = GResourceSystem.m_systemTextures[index];
        GResourceSystem.m_systemTextures[index] = &texture;
    }

    void RemoveSystemTexture(unsigned index, CSystemTexture& texture)
    {
        GResourceSystem.m_systemTextures[index] = m_saved[index == BlankIndex];
        if (texture.GetRenderObjectIndex() == 0)
            return;
        texture.RemoveRef(0);
        CTextureObject* object = GRender.FindTextureObject(texture.GetRenderObjectIndex());
        object->m_view = nullptr;
        object->Discard();
        texture.SetRenderObjectIndex(0);
    }

    static SFragmentObject& FragmentOf(SFragmentId id)
    {
        return GRender.GetReadList().m_fragmentLists[id.ListIndex()].m_fragments[id.FragmentIndex()];
    }

    // One pass of the frame just drawn, on this thread, recorded.
    template <class TPass>
    static void Record(CDriverCallRecord& record, TPass pass)
    {
        CGLContextGrab grab;
        record.Clear();
        GGFXDriver.SetCallObserver(&record);
        pass();
        GGFXDriver.SetCallObserver(nullptr);
    }
    static void Normal(CDriverCallRecord& record, uint32_t flags)
    {
        Record(record, [flags] { GRender.GBufferNormalPass(flags, ESE_Left); });
    }
    static void Compose(CDriverCallRecord& record, uint32_t flags)
    {
        Record(record, [flags] { GRender.GBufferCompose(flags, ESE_Left); });
    }

    CSystemTexture m_dissolveMask;
    CSystemTexture m_blank;
    CTextureRes* m_saved[2] = {};
};

// The groups each pass draws with its views, by frame flag bit 0 and the
// draw settings; without the weapon the first upload is the camera's.
TEST_F(GBufferPassesGL, PassesDrawTheirGroupsWithTheirViews)
{
    struct SCase
    {
        const char* m_what;
        uint32_t m_flags;
        CVar* m_off;
        std::vector<SGroupView> m_normal;
        std::vector<SGroupView> m_compose;
    };
    const SCase cases[] = {
        {"all",
         1,
         nullptr,
         {{5, 3}, {13, 4}, {6, 3}, {7, 0}, {8, 0}, {9, 0}, {26, 0}, {10, 0}, {12, 0}, {11, 0}, {14, 1}},
         {{15, 3}, {16, 3}, {22, 4}, {17, 0}, {18, 0}, {25, 0}, {19, 1}, {20, 1}, {21, 1}}},
        {"flag bit 0 clear",
         0xFFFE,
         nullptr,
         {{7, 0}, {8, 0}, {9, 0}, {26, 0}, {10, 0}, {12, 0}, {11, 0}, {14, 1}},
         {{17, 0}, {18, 0}, {25, 0}, {19, 1}, {20, 1}, {21, 1}}},
        {"r_draw_opaques off",
         1,
         &VDrawOpaques,
         {{5, 3}, {13, 4}, {6, 3}, {7, 0}, {14, 1}},
         {{18, 0}, {25, 0}, {19, 1}, {20, 1}, {21, 1}}},
        {"r_draw_decals off",
         1,
         &VDrawDecals,
         {{5, 3}, {6, 3}, {7, 0}, {8, 0}, {9, 0}, {26, 0}, {10, 0}, {12, 0}, {11, 0}},
         {{15, 3}, {16, 3}, {17, 0}, {18, 0}, {25, 0}}},
        {"r_draw_water_ss off",
         1,
         &VDrawWaterSS,
         {{5, 3}, {13, 4}, {6, 3}, {7, 0}, {8, 0}, {9, 0}, {10, 0}, {12, 0}, {11, 0}, {14, 1}},
         {{15, 3}, {16, 3}, {22, 4}, {17, 0}, {25, 0}, {19, 1}, {20, 1}, {21, 1}}},
        {"r_draw_opaques_skybox off",
         1,
         &VDrawOpaquesSkyBox,
         {{5, 3}, {13, 4}, {6, 3}, {7, 0}, {8, 0}, {9, 0}, {26, 0}, {10, 0}, {14, 1}},
         {{15, 3}, {16, 3}, {22, 4}, {17, 0}, {18, 0}, {25, 0}, {19, 1}, {20, 1}, {21, 1}}},
        {"r_draw_invisible_sun_shaft_blockers off",
         1,
         &VDrawInvisibleSunShaftBlockers,
         {{5, 3}, {13, 4}, {6, 3}, {7, 0}, {8, 0}, {9, 0}, {26, 0}, {10, 0}, {12, 0}, {11, 0}, {14, 1}},
         {{15, 3}, {16, 3}, {22, 4}, {17, 0}, {18, 0}, {19, 1}, {20, 1}, {21, 1}}},
    };
    CDriverCallRecord record;
    for (const SCase& c : cases)
    {
        if (c.m_off)
            c.m_off->ForceSet(0);
        Normal(record, c.m_flags);
        EXPECT_EQ(GroupDraws(record), c.m_normal) << c.m_what;
        EXPECT_EQ(FirstView(record), (c.m_flags & 1) ? ERV_Weapon : ERV_Camera) << c.m_what;
        Compose(record, c.m_flags);
        EXPECT_EQ(GroupDraws(record), c.m_compose) << c.m_what;
        if (c.m_off)
            c.m_off->ForceSet(1);
    }
}

// The weapon decal groups are skipped when empty, while decals stay on.
TEST_F(GBufferPassesGL, EmptyWeaponDecalGroupsAreSkipped)
{
    GRender.m_sortLists[SG_GBufferWeaponDecals].Clear();
    GRender.m_sortLists[SG_ComposeWeaponDecals].Clear();
    CDriverCallRecord record;
    Normal(record, 1);
    const std::vector<SGroupView> normal = {{5, 3},  {6, 3},  {7, 0},  {8, 0},  {9, 0},
                                            {26, 0}, {10, 0}, {12, 0}, {11, 0}, {14, 1}};
    EXPECT_EQ(GroupDraws(record), normal);
    Compose(record, 1);
    const std::vector<SGroupView> compose = {{15, 3}, {16, 3}, {17, 0}, {18, 0}, {25, 0}, {19, 1}, {20, 1}, {21, 1}};
    EXPECT_EQ(GroupDraws(record), compose);
}

// The normal pass draws into the normals target over the depth-stencil
// target, with the dissolve mask on slot 12; the compose pass binds the
// accumulated light, the refraction copy, the mirror, the mask and the
// occlusion (or white without SSAO), and leaves slots 10 and 13 empty.
TEST_F(GBufferPassesGL, PassesBindTheirTargetsAndTextures)
{
    CDriverCallRecord record;
    Normal(record, 1);
    ASSERT_FALSE(record.m_entries.empty());
    bool targets = false;
    for (const CDriverCallRecord::SEntry& e : record.m_entries)
    {
        if (e.m_call.m_kind != SDriverCall::SetTargets)
            continue;
        targets = true;
        EXPECT_EQ(CDriverCallRecord::TargetIndex(e.m_call.m_objects[0]), RT_Normals);
        EXPECT_EQ(CDriverCallRecord::TargetIndex(e.m_call.m_objects[1]), RT_None);
        EXPECT_EQ(CDriverCallRecord::TargetIndex(e.m_call.m_objects[2]), RT_DepthStencil);
        EXPECT_EQ(e.m_call.m_values[0], 1);
    }
    EXPECT_TRUE(targets);
    EXPECT_EQ(record.Markers(), std::vector<std::string>{"GBuffer"});
    EXPECT_EQ(SlotBeforeDraws(record, 12), GRender.m_renderTargets[RT_Temp23].GetTexture());

    const struct
    {
        int m_ssao;
        GLTexture* m_occlusion;
    } cases[] = {
        {1, GRender.m_renderTargets[RT_SSAOResult].GetTexture()},
        {0, GRender.m_renderTargets[RT_Temp14].GetTexture()}, // "blank_d"
    };
    for (const auto& c : cases)
    {
        VSSAO.ForceSet(c.m_ssao);
        Compose(record, 1);
        EXPECT_EQ(record.Markers().front(), "GBuffer compose");
        EXPECT_EQ(SlotBeforeDraws(record, 10), c.m_occlusion) << c.m_ssao;
        EXPECT_EQ(SlotBeforeDraws(record, 11), GRender.m_renderTargets[RT_Temp13].GetTexture());
        EXPECT_EQ(SlotBeforeDraws(record, 12), GRender.m_renderTargets[RT_Temp23].GetTexture());
        EXPECT_EQ(SlotBeforeDraws(record, 13), GRender.m_renderTargets[RT_Lighting].GetTexture());
        EXPECT_EQ(SlotBeforeDraws(record, 16), GRender.m_renderTargets[RT_MirrorColor].GetTexture());
        CGLContextGrab grab;
        EXPECT_EQ(BoundOnUnit(10), 0) << c.m_ssao;
        EXPECT_EQ(BoundOnUnit(13), 0) << c.m_ssao;
    }
    VSSAO.ForceSet(1);
}

// Without the system textures the passes still draw; the mask is not bound
// and the occlusion slot is emptied rather than left to an old texture.
TEST_F(GBufferPassesGL, MissingSystemTexturesAreNotBound)
{
    RemoveSystemTexture(DissolveMaskIndex, m_dissolveMask);
    RemoveSystemTexture(BlankIndex, m_blank);
    VSSAO.ForceSet(0);
    CDriverCallRecord record;
    Normal(record, 1);
    EXPECT_EQ(SlotBeforeDraws(record, 12), nullptr);
    Compose(record, 1);
    EXPECT_EQ(SlotBeforeDraws(record, 12), nullptr);
    EXPECT_EQ(GroupDraws(record).size(), 9u);
    CGLContextGrab grab;
    EXPECT_EQ(BoundOnUnit(10), 0);
    VSSAO.ForceSet(1);
}

// Group 21 alone asks for the refraction copy, and only when it holds
// fragments; the copy is bound to slot 11 again before the group draws.
TEST_F(GBufferPassesGL, RefractionCopyOnlyForAFilledGroup21)
{
    auto copies = [](const CDriverCallRecord& record)
    {
        return std::count_if(record.m_entries.begin(), record.m_entries.end(),
                             [](const CDriverCallRecord::SEntry& e)
                             {
                                 return e.m_call.m_kind == SDriverCall::SetTargets &&
                                        CDriverCallRecord::TargetIndex(e.m_call.m_objects[0]) == RT_Temp13;
                             });
    };
    CDriverCallRecord record;
    Compose(record, 1);
    EXPECT_EQ(copies(record), 1);
    // After the copy (which draws into slot 11's target), the copy is bound
    // to slot 11 again before group 21 draws.
    bool copied = false;
    const void* slot11 = nullptr;
    int group21Draws = 0;
    for (const CDriverCallRecord::SEntry& e : record.m_entries)
    {
        if (e.m_call.m_kind == SDriverCall::SetTargets &&
            CDriverCallRecord::TargetIndex(e.m_call.m_objects[0]) == RT_Temp13)
        {
            copied = true;
            slot11 = nullptr;
        }
        if (e.m_call.m_kind == SDriverCall::PSTexture && e.m_call.m_values[0] == 11)
            slot11 = e.m_call.m_objects[0];
        if (e.m_call.m_kind == SDriverCall::Draw && e.m_call.m_values[2] == SG_ComposeDecalsSorted2)
        {
            ++group21Draws;
            EXPECT_TRUE(copied);
            EXPECT_EQ(slot11, GRender.m_renderTargets[RT_Temp13].GetTexture());
        }
    }
    EXPECT_EQ(group21Draws, 1);

    GRender.m_sortLists[SG_ComposeDecalsSorted2].Clear();
    Compose(record, 1);
    EXPECT_EQ(copies(record), 0);
}

// The weapon's G-buffer fragments keep their depth-stencil states with the
// weapon in front; behind, 18, 14 and 13 become 17, 10 and 9 in groups 5
// and 13 only, and without the weapon nothing is patched.
TEST_F(GBufferPassesGL, WeaponBehindPatchesItsDepthStencilStates)
{
    struct SCase
    {
        uint8_t m_state;
        uint8_t m_inFront, m_behind;
    };
    const SCase states[] = {{18, 18, 17}, {14, 14, 10}, {13, 13, 9}, {17, 17, 17}, {3, 3, 3}};
    const ESortGroup weaponGroups[] = {SG_GBufferWeapon1, SG_GBufferWeaponDecals};
    const ESortGroup otherGroups[] = {SG_GBufferWeapon2, SG_GBuffer1, SG_ComposeWeapon1};
    struct SRun
    {
        uint8_t m_weaponInFront;
        uint32_t m_flags;
    };
    for (const SRun run : {SRun{1, 1}, SRun{0, 1}, SRun{0, 0}})
    {
        for (const SCase& c : states)
        {
            auto setAll = [&](auto& groups)
            {
                for (ESortGroup g : groups)
                    for (SFragmentId id : GRender.m_sortLists[g])
                        FragmentOf(id).m_depthStencilState = c.m_state;
            };
            setAll(weaponGroups);
            setAll(otherGroups);
            GRender.m_frameState.m_weaponInFront = run.m_weaponInFront;
            CDriverCallRecord record;
            Normal(record, run.m_flags);
            const uint8_t expected = run.m_weaponInFront == 0 && run.m_flags == 1 ? c.m_behind : c.m_inFront;
            for (ESortGroup g : weaponGroups)
                for (SFragmentId id : GRender.m_sortLists[g])
                    EXPECT_EQ(FragmentOf(id).m_depthStencilState, expected)
                        << "group " << g << ", state " << int(c.m_state) << ", in front " << int(run.m_weaponInFront)
                        << ", flags " << run.m_flags;
            for (ESortGroup g : otherGroups)
                for (SFragmentId id : GRender.m_sortLists[g])
                    EXPECT_EQ(FragmentOf(id).m_depthStencilState, c.m_state) << "group " << g;
        }
    }
}

} // namespace GBufferPassesTest
