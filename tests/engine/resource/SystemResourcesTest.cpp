// The system textures and shaders: which table slots are filled, the paths
// they are asked for with, and that shutdown gives every reference back.
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ResourceSystem.h"
#include "tests/engine/resource/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
using Components = std::vector<std::string>;

// Copies the path into plain strings, so a mismatch prints as two readable lists and the order of
// the defines is compared as well. The shader is dereferenced unchecked, so a caller has to rule
// out null first, as ExpectPath does.
Components ComponentsOf(const CShaderRes* shader)
{
    Components out;
    const CPath& path = shader->GetPath();
    for (unsigned i = 0; i < path.GetComponentCount(); ++i)
        out.push_back(path.GetComponent(i).c_str());
    return out;
}

// An empty expectation means the slot is left out.
void ExpectPath(const CShaderRes* slot, const Components& expected)
{
    // The null test has to come before ComponentsOf, which reads through the pointer. None of
    // these checks is fatal, so a loop over cases carries on after a mismatch.
    if (expected.empty())
        EXPECT_EQ(slot, nullptr);
    else if (!slot)
        ADD_FAILURE() << "slot empty";
    else
        EXPECT_EQ(ComponentsOf(slot), expected);
}

// Every shader and texture the system asks for exists, so every slot holds
// the resource of the path it asked for rather than a manager's default.
class SystemResources : public CResourceTest
{
protected:
    // The in-memory files must be registered before CreateSystemResources, because the slots are
    // filled during that call. A shader or texture newly requested by the system needs its name
    // added to these lists too.
    void SetUp() override
    {
        CResourceTest::SetUp();
        // One entry stands for one source file. The defines that tell variants apart are path
        // components, not files, so the single deferredLight entry serves the whole light table.
        const char* shaders[] = {"generic",
                                 "dummy",
                                 "simple",
                                 "clear",
                                 "blit",
                                 "debugView",
                                 "screenshot",
                                 "deferredLight",
                                 "ppToneMapping",
                                 "ppGlowSource",
                                 "ppDOF",
                                 "ppBlur",
                                 "ppSSAODepthDownsample",
                                 "ppSSAO",
                                 "ppSSAOBlur",
                                 "ppSSAOUpsample",
                                 "ppSSAOTemporal",
                                 "ppLuminance",
                                 "ppLuminanceDownsample",
                                 "deferredParticleLight",
                                 "flare",
                                 "fogVolume",
                                 "rainBox",
                                 "downsample",
                                 "downsampleColor",
                                 "particleCompose",
                                 "video",
                                 "sshCreateMask",
                                 "sshCreate",
                                 "ppRadialBlur",
                                 "ppChromaticAberration",
                                 "lightning",
                                 "fillStencil",
                                 "fxaa",
                                 "lensFlare",
                                 "outlineDilate",
                                 "outlineCompose"};
        for (const char* name : shaders)
            AddFile(std::string(CShaderRes::SHADER_PATH) + name + CShaderRes::SHADER_EXT);
        // "generic" comes first and "black_cube" has index 12, the slot under which the texture
        // test looks it up.
        const char* textures[] = {
            "generic",         "gradient",     "noise",         "thumb_mip",          "#rtvurivirutarget",
            "#rtvurivirutext", "dissolvemask", "random_normal", "randomize_depth",    "blank_d",
            "black_d",         "alpha_d",      "black_cube",    "vuriviru_lightcube", "vx_icon",
            "generic_avatar"};
        for (const char* name : textures)
            AddTexture(name, std::string("data/textures/") + name + ".dds");
        m_system.CreateSystemResources();
    }

    void TearDown() override
    {
        // The slots give their references back before the base fixture is torn down.
        // DestroyGivesEveryReferenceBack has already called Shutdown in its body, so this can be
        // the second call on the same object and has to be harmless then.
        m_system.Shutdown();
        CResourceTest::TearDown();
    }

    // googletest builds a new fixture for each test, so one test may destroy these resources
    // without emptying the tables of another.
    CResourceSystem m_system;
};

// Two checks complement each other: the counts show a combination wrongly added or dropped
// anywhere in the table, and the sampled cases show that a filled slot holds the right defines,
// which a count cannot tell.
TEST_F(SystemResources, DeferredLightTableLeavesOutImpossibleCombinations)
{
    // Filled slots per kind, summed over the subtypes. Kind 6 has 2, and the cases below name both
    // (subtype 0 with flags 0 and 32), so its other slots must be null.
    const unsigned expectedPerKind[CResourceSystem::DeferredLightKinds] = {224, 96, 16, 16, 48, 48, 2};
    for (unsigned kind = 0; kind < CResourceSystem::DeferredLightKinds; ++kind)
    {
        unsigned filled = 0;
        for (auto* const& slot : m_system.m_deferredLightShaders[kind][0])
            filled += slot != nullptr;
        // Starts at 1 because subtype 0 was counted just above.
        for (unsigned subtype = 1; subtype < CResourceSystem::DeferredLightSubtypes; ++subtype)
        {
            for (auto* const& slot : m_system.m_deferredLightShaders[kind][subtype])
                filled += slot != nullptr;
        }
        EXPECT_EQ(filled, expectedPerKind[kind]) << "kind " << kind;
    }

    struct Case
    {
        // The three indices of m_deferredLightShaders, in that order; flags is a set of bits, not
        // a running number.
        unsigned kind, subtype, flags;
        Components path; // empty: the slot is left out
    };
    // The flag bits are 1 DYNAMIC_SHADOWS, 2 PROJECTOR, 4 CLIPBOX, 8 SPOTSHADOWS, 16
    // DYNAMIC_SHADOW_FILTERING and 32 MODULATOR. Flags 36 is 4 + 32, so that path ends in CLIPBOX,
    // MODULATOR. Subtype 0 adds no define, and kind 5 adds two, DIRECTIONAL and AMBIENT_CUBE.
    // Flags 16 alone is left out, as it filters shadows that are not there.
    const Case cases[] = {
        {0, 0, 9, {"deferredLight", "POINT", "DYNAMIC_SHADOWS", "SPOTSHADOWS"}},
        {1, 0, 8, {}},
        {6, 0, 0, {"deferredLight", "AMBIENT_CUBE"}},
        {6, 0, 32, {"deferredLight", "AMBIENT_CUBE", "MODULATOR"}},
        {6, 1, 0, {}},
        {6, 0, 4, {}},
        {2, 0, 16, {}},
        {0, 0, 16, {}},
        {4, 0, 17, {"deferredLight", "DIRECTIONAL", "DYNAMIC_SHADOWS", "DYNAMIC_SHADOW_FILTERING"}},
        // Filtering goes before projector although its bit is higher.
        {1,
         2,
         19,
         {"deferredLight", "SPOTLIGHT", "SUBTYPE_HEMISPHERICAL", "DYNAMIC_SHADOWS", "DYNAMIC_SHADOW_FILTERING",
          "PROJECTOR"}},
        {5,
         3,
         33,
         {"deferredLight", "DIRECTIONAL", "AMBIENT_CUBE", "SUBTYPE_BIDIRECTIONAL", "DYNAMIC_SHADOWS", "MODULATOR"}},
        {3, 1, 36, {"deferredLight", "ANGLETUBE", "SUBTYPE_WRAPAROUND", "CLIPBOX", "MODULATOR"}},
    };
    for (const Case& c : cases)
    {
        const CShaderRes* slot = m_system.m_deferredLightShaders[c.kind][c.subtype][c.flags];
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " subtype " << c.subtype << " flags " << c.flags);
        ExpectPath(slot, c.path);
    }
    // Shadow filtering with shadows is filled for exactly the shadowed kinds.
    for (unsigned kind = 0; kind < CResourceSystem::DeferredLightKinds; ++kind)
    {
        // Index 17 is 1 + 16, shadows with filtering. The comparison works both ways: kinds 2, 3
        // and 6 must have null here, and the others must not.
        const bool shadowed = kind == 0 || kind == 1 || kind == 4 || kind == 5;
        EXPECT_EQ(m_system.m_deferredLightShaders[kind][0][17] != nullptr, shadowed) << "kind " << kind;
    }
}

// The tables do not share one index scheme. The second flare index is a set of bits, the rain box
// index picks one of three alternatives, and index 3 of the depth of field table becomes a define
// with a value. BLEND_MODE_ADD is index 1 for flares but 2 for lightning.
TEST_F(SystemResources, BitTablesAppendTheirDefinesInOrder)
{
    struct Case
    {
        // Only a label for the trace, so the index in it has to be kept in step with the slot by
        // hand.
        const char* table;
        const CShaderRes* slot;
        Components path; // empty: the slot is left out
    };
    const auto& s = m_system;
    // In the tone mapping table bit 0 adds no define but must be set for the effect bits to count:
    // index 0 is POST_PROCESS_OFF, 1 the bare shader, 2 is left out, and 511 adds all eight
    // effects. Flare index 60 is 4 + 8 + 16 + 32, which gives the four noise defines without SOFT
    // and OCCLUSION_FLARE, the two lowest bits.
    const Case cases[] = {
        {"tone 0", s.m_toneMappingShaders[0], {"ppToneMapping", "POST_PROCESS_OFF"}},
        {"tone 1", s.m_toneMappingShaders[1], {"ppToneMapping"}},
        {"tone 2", s.m_toneMappingShaders[2], {}},
        {"tone 511",
         s.m_toneMappingShaders[511],
         {"ppToneMapping", "VIGNETTE", "NOISE", "DOF", "SUN_SHAFTS", "SHARPEN", "GLOW", "COLOR_GRADING", "BLUR"}},
        {"flare 1/3", s.m_flareShaders[1][3], {"flare", "BLEND_MODE_ADD", "SOFT", "OCCLUSION_FLARE"}},
        {"flare 2/60",
         s.m_flareShaders[2][60],
         {"flare", "BLEND_MODE_MUL", "NOISE", "NOISE_ADD", "NOISE2", "NOISE2_ADD"}},
        {"flare 0/0", s.m_flareShaders[0][0], {"flare", "BLEND_MODE_BLEND"}},
        {"ssao blur 3", s.m_ssaoBlurShaders[3], {"ppSSAOBlur", "FINAL_PASS", "QUALITY_LOW"}},
        {"rain 0", s.m_rainBoxShaders[0], {"rainBox"}},
        {"rain 1", s.m_rainBoxShaders[1], {"rainBox", "FALL"}},
        {"rain 2", s.m_rainBoxShaders[2], {"rainBox", "SPLASH"}},
        {"lightning 2", s.m_lightningShaders[2], {"lightning", "BLEND_MODE_ADD"}},
        {"lens flare 3", s.m_lensFlareShaders[3], {"lensFlare", "GLOW", "SATURATION"}},
        {"dof 3", s.m_dofShaders[3], {"ppDOF", "DOF_SAMPLE_COUNT=8"}},
        {"blit 1", s.m_blitShaders[1], {"blit", "CLAMP_UV"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.table);
        ExpectPath(c.slot, c.path);
    }

    unsigned toneFilled = 0;
    for (const CShaderRes* slot : s.m_toneMappingShaders)
        toneFilled += slot != nullptr;
    // Slot 0 plus the 2^8 = 256 settings of the effect bits that have bit 0 set.
    EXPECT_EQ(toneFilled, 257u);
    // The flare table has no impossible combinations, so a null in any blend mode is an error.
    for (const auto& mode : s.m_flareShaders)
    {
        for (const CShaderRes* slot : mode)
            EXPECT_NE(slot, nullptr);
    }
    // A single slot's text and a table's components name the same resource.
    EXPECT_EQ(s.m_flareOcclusionShader, GShaderRes.FindRes(s.m_flareOcclusionShader->GetPath()));
}

TEST_F(SystemResources, TexturesAreTheNamedOnesAndSlotZeroTheDefault)
{
    EXPECT_TRUE(GTexRes.IsDefaultRes(m_system.m_systemTextures[0]));
    // Holds pointers, so two slots that share one resource count once and bring the size below 15.
    std::set<const CTextureRes*> distinct;
    for (unsigned i = 1; i < CResourceSystem::SystemTextureCount; ++i)
    {
        // Fatal, so that a null slot is neither passed to IsDefaultRes nor added to the set.
        ASSERT_NE(m_system.m_systemTextures[i], nullptr) << i;
        EXPECT_FALSE(GTexRes.IsDefaultRes(m_system.m_systemTextures[i])) << i;
        distinct.insert(m_system.m_systemTextures[i]);
    }
    // SetUp registers sixteen textures; slot 0 takes the default, which leaves 15. A new system
    // texture changes this number.
    EXPECT_EQ(distinct.size(), 15u);
    EXPECT_EQ(m_system.m_systemTextures[12]->GetPath().AsString(), String("black_cube"));
}

TEST_F(SystemResources, DestroyGivesEveryReferenceBack)
{
    // Saved before the destroy call, which sets the slots to null. Reading the counts afterwards
    // relies on the managers keeping a resource alive when its last reference is gone.
    const CShaderRes* blit = m_system.m_blitShaders[0];
    const CShaderRes* light = m_system.m_deferredLightShaders[0][0][9];
    // Exactly one reference, the slot's own; without this check the 0 below could not be put down
    // to the destroy call.
    EXPECT_EQ(blit->GetRefCount(), 1);
    m_system.DestroySystemResources();
    EXPECT_EQ(blit->GetRefCount(), 0);
    EXPECT_EQ(light->GetRefCount(), 0);
    EXPECT_EQ(m_system.m_blitShaders[0], nullptr);
    EXPECT_EQ(m_system.m_systemTextures[3], nullptr);
    // The managers shut down without any resource still referenced.
    m_system.Shutdown();
    // Looks only for the message about leftover references; other error lines do not fail the
    // test.
    for (const std::string& line : Logged(LOG_ERROR))
        EXPECT_EQ(line.find("Resource with references"), std::string::npos) << line;
}
} // namespace
