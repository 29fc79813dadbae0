// Shader selection of chunk materials: the paths, states and sort groups each
// family gives its passes, the variants loaded for them, and the vertex
// displacement bound. Expected values are rows written out by hand.
#include "engine/resource/RenderUtils.h"
#include "engine/resource/ShaderSelection.h"
#include "tests/core/log/LogTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
// Option bits of a material's flags.
constexpr uint32_t Fog = 1u << 16, Lit = 1u << 20, SunShadows = 1u << 18, LocalShadows = 1u << 19,
                   NoMainPasses = 1u << 21, Instancing = 1u << 24, Decals = 1u << 25;

// Builds an input from the family, the option bits and the defines, leaving the other fields at
// their defaults for the test to set. The material's kind sits in the low bits of flags and the
// dissolve mode starts at bit 8, so 5 | Lit is a lit material of kind 5.
SShaderSelectInput Input(const char* family, uint32_t flags, std::vector<const char*> defines = {})
{
    SShaderSelectInput in;
    in.m_family = String(family);
    in.m_flags = flags;
    for (const char* define : defines)
        in.m_defines.PushBack(String(define));
    return in;
}

// A path as "a/b/c"; empty components stay visible as "//".
std::string Text(const CPath& path)
{
    // A path without components gives an empty text, which is how the rows below write a pass that
    // has no shader.
    std::string text;
    for (unsigned i = 0; i < path.GetComponentCount(); ++i)
        text += (i ? "/" : "") + std::string(path.GetComponent(i).c_str());
    return text;
}

// One expected value per pass in each array, with the pass number as index. Passes without a
// shader need an explicit "" in paths: an entry left out would be a null pointer, which cannot be
// compared with a std::string.
struct SExpected
{
    const char* paths[SHADER_PASS_COUNT];
    uint32_t sortGroups[SHADER_PASS_COUNT];
    uint8_t depthStencil[SHADER_PASS_COUNT];
    uint8_t blend[SHADER_PASS_COUNT];
};

void ExpectSelection(const char* what, const SShaderSelectInput& in, const SExpected& expected)
{
    SCOPED_TRACE(what);
    // A new selection for each row, so nothing carries over from the row before. Values are
    // compared for passes without a path too: pass 4 has depth-stencil state 3 and pass 5 has
    // blend state 2 in every row, whether or not a shader is selected.
    SShaderSelection out;
    SelectShaders(in, out);
    for (unsigned p = 0; p < SHADER_PASS_COUNT; ++p)
    {
        EXPECT_EQ(Text(out.m_paths[p]), expected.paths[p]) << "pass " << p;
        EXPECT_EQ(out.m_sortGroups[p], expected.sortGroups[p]) << "pass " << p;
        EXPECT_EQ(out.m_depthStencilStates[p], expected.depthStencil[p]) << "pass " << p;
        EXPECT_EQ(out.m_blendStates[p], expected.blend[p]) << "pass " << p;
    }
}

TEST(ShaderSelection, OpaqueFamilyPassesFollowAlphaModeKindAndOptions)
{
    struct Case
    {
        const char* what;
        SShaderSelectInput in;
        SExpected expected;
    };
    // The same flags as the first row of the table. Alpha mode 1 alone takes away the normals pass
    // and both shadow passes, although the shadow bits are set.
    SShaderSelectInput alphaTested = Input("opaque", Lit | SunShadows | LocalShadows);
    alphaTested.m_alphaMode = 1;
    SShaderSelectInput weaponBlended = Input("opaque", 1 | Lit, {"USE_REFRACTION"});
    weaponBlended.m_alphaMode = 4;
    SShaderSelectInput kind9 = Input("opaque", 9, {"USE_ALPHA_TEST"});
    kind9.m_cullTest = 2;
    // The row with the empty define shows that passes treat defines differently: the opaque paths
    // keep the empty piece (USE_WIND//USE_BLEND), the mirror path drops it, and the shadow path
    // takes only USE_WIND. In the row without main passes the sort groups stay 8, 17 and 1 beside
    // empty paths, so a non-zero group from SelectShaders does not mean that the pass has a
    // shader.
    const Case cases[] = {
        {"lit, both shadows",
         Input("opaque", Lit | SunShadows | LocalShadows),
         {{"opaque/ONLY_NORMALS", "opaque", "shadow/BIAS_LIGHT_DIR", "shadow", "outline", "mirrorMesh"},
          {8, 17, 43, 44, 24, 1},
          {9, 24, 0, 0, 3, 0},
          {1, 1, 0, 0, 0, 2}}},
        {"defines with an empty piece reach the tables",
         Input("opaque", SunShadows, {"USE_WIND", "", "USE_BLEND"}),
         {{"opaque/ONLY_NORMALS/NO_LIGHTING/USE_WIND//USE_BLEND", "opaque/NO_LIGHTING/USE_WIND//USE_BLEND",
           "shadow/BIAS_LIGHT_DIR/USE_WIND", "", "outline", "mirrorMesh/USE_WIND/USE_BLEND"},
          {8, 17, 43, 0, 24, 1},
          {10, 24, 0, 0, 3, 0},
          {1, 1, 0, 0, 0, 2}}},
        {"alpha test 1: no normals, no shadows",
         alphaTested,
         {{"", "opaque/USE_ALPHA_TEST", "", "", "outline", "mirrorMesh"},
          {0, 19, 0, 0, 0, 0},
          {17, 26, 0, 0, 3, 0},
          {1, 7 + 1, 0, 0, 0, 2}}},
        {"kind 9 with alpha test define, unlit",
         kind9,
         {{"opaque/ONLY_NORMALS/NO_LIGHTING/USE_ALPHA_TEST", "opaque/NO_LIGHTING/USE_ALPHA_TEST", "", "", "outline",
           "mirrorMesh/USE_ALPHA_TEST"},
          {12, 17, 0, 0, 0, 4},
          {21, 24, 0, 0, 3, 0},
          {1, 1, 0, 0, 0, 2}}},
        {"no main passes",
         Input("opaque", Lit | SunShadows | LocalShadows | NoMainPasses),
         {{"", "", "shadow/BIAS_LIGHT_DIR", "shadow", "outline", ""},
          {8, 17, 43, 44, 24, 1},
          {9, 24, 0, 0, 3, 0},
          {1, 1, 0, 0, 0, 2}}},
    };
    for (const Case& c : cases)
        ExpectSelection(c.what, c.in, c.expected);

    // Weapon with alpha mode 4: normals with the alpha test, blended main
    // pass, refraction blend, its own depth-stencil states.
    SShaderSelection out;
    // The input defines only USE_REFRACTION, so WEAPON, USE_ALPHA_TEST, ALPHA_BLEND and
    // NO_AMBIENT_OCCLUSION are added by the selection. The alpha test goes to the normals pass and
    // the blending to the main pass. Pass 2 is empty because no shadow bit is set.
    SelectShaders(weaponBlended, out);
    EXPECT_EQ(Text(out.m_paths[0]), "opaque/ONLY_NORMALS/WEAPON/USE_ALPHA_TEST/USE_REFRACTION/NO_AMBIENT_OCCLUSION");
    EXPECT_EQ(Text(out.m_paths[1]), "opaque/ALPHA_BLEND/USE_REFRACTION/NO_AMBIENT_OCCLUSION");
    EXPECT_EQ(Text(out.m_paths[2]), "");
    EXPECT_EQ(out.m_sortGroups[0], 13u);
    EXPECT_EQ(out.m_sortGroups[1], 22u);
    EXPECT_EQ(out.m_depthStencilStates[0], 18);
    EXPECT_EQ(out.m_depthStencilStates[1], 6);
    EXPECT_EQ(out.m_blendStates[1], 2);
}

// A suite of its own because googletest wants one fixture class per suite: the ShaderSelection
// tests use plain TEST, while this one needs the log recorder.
class ShaderSelectionLog : public CRecordingLogTest
{
};

TEST_F(ShaderSelectionLog, OtherFamiliesAndUnknownNames)
{
    SShaderSelectInput weaponGlass = Input("translucent", 5 | Lit, {"USE_X"});
    // Translucent materials put their main shader in pass 0 and leave pass 1 empty. The expected
    // blend state 10 equals BlendModeToBlendState(1, true), that is 9 + 1, and the 15 of the next
    // row equals the same call for mode 2, 14 + 1.
    weaponGlass.m_blendMode = 1;
    ExpectSelection("translucent kind 5", weaponGlass,
                    {{"translucent/USE_X/WEAPON2", "", "", "", "outline", ""},
                     {29, 0, 0, 0, 24, 0},
                     {6, 5, 0, 0, 3, 0},
                     {10, 2, 0, 0, 0, 2}});
    // No defines are passed, so every piece after the family name is derived from the flags, the
    // blend mode and the mirror mode. NO_LIGHTING is there because Lit is not set.
    SShaderSelectInput foggyAdd = Input("translucent", 3 | Fog);
    foggyAdd.m_blendMode = 2;
    foggyAdd.m_mirrorMode = 3;
    ExpectSelection("translucent kind 3, fog with a blend mode", foggyAdd,
                    {{"translucent/BLEND_MODE_ADD/FOG/NO_LIGHTING/ALLOW_MIRROR", "", "", "", "outline", ""},
                     {27, 0, 0, 0, 24, 0},
                     {37, 5, 0, 0, 3, 0},
                     {15, 2, 0, 0, 0, 2}});
    ExpectSelection("sun shaft blocker", Input("invisible_sun_shaft_blocker", 0, {"A"}),
                    {{"", "invisible_sun_shaft_blocker/A", "", "", "", ""},
                     {0, 25, 0, 0, 0, 0},
                     {0, 28, 0, 0, 3, 0},
                     {1, 6, 0, 0, 0, 2}});
    // Fog and NO_LIGHTING go to the main pass only; the normals path keeps just the screen space
    // piece, which comes with kind 8.
    ExpectSelection("water opaque, screen space", Input("water_opaque", 8 | Fog),
                    {{"water_opaque/ONLY_NORMALS/WATER_SCREEN_SPACE", "water_opaque/WATER_SCREEN_SPACE/FOG/NO_LIGHTING",
                      "", "", "", ""},
                     {10, 18, 0, 0, 0, 0},
                     {22, 27, 0, 0, 3, 0},
                     {1, 2, 0, 0, 0, 2}});
    // Sort groups 8 and 17 and depth-stencil states 9 and 24 are those of the lit opaque row, but
    // the main pass blends with state 2 instead of 1.
    ExpectSelection("open water, lit, as the opaque water", Input("water_ss", Lit, {"USE_WATER_GEOM_WAVE_2"}),
                    {{"water_ss/ONLY_NORMALS/USE_WATER_GEOM_WAVE_2", "water_ss/USE_WATER_GEOM_WAVE_2", "", "", "", ""},
                     {8, 17, 0, 0, 0, 0},
                     {9, 24, 0, 0, 3, 0},
                     {1, 2, 0, 0, 0, 2}});
    ExpectSelection("water mask", Input("water_mask", 0, {"IGNORED"}),
                    {{"water_mask", "", "", "", "", ""}, {26, 0, 0, 0, 0, 0}, {23, 5, 0, 0, 3, 0}, {0, 2, 0, 0, 0, 2}});

    // Checked outside the rows because SExpected has no pass flags. The input has no option bits,
    // so the forward-lit flag here does not depend on Lit.
    SShaderSelection water;
    SelectShaders(Input("water", 0, {"USE_REFRACTION"}), water);
    EXPECT_EQ(water.m_passFlags[0], PASS_FLAG_REFRACTION | PASS_FLAG_FORWARD_LIT);
    EXPECT_EQ(water.m_blendStates[0], 2);
    EXPECT_EQ(water.m_sortGroups[0], 27u);

    SShaderSelection unknown;
    SelectShaders(Input("glass", Lit | Decals), unknown);
    // Fatal, since back() on an empty list would be undefined behaviour.
    ASSERT_FALSE(m_recorder.m_messages.empty());
    EXPECT_EQ(m_recorder.m_messages.back().m_text, "Unknown shader name glass\n");
    EXPECT_EQ(m_recorder.m_messages.back().m_priority, LOG_ERROR);
    // An unknown family still gets its decal option read from the flags; only the passes stay
    // empty, with sort group 0.
    EXPECT_TRUE(unknown.m_decalsAllowed);
    for (unsigned p = 0; p < SHADER_PASS_COUNT; ++p)
    {
        EXPECT_EQ(unknown.m_paths[p].GetComponentCount(), 0u);
        EXPECT_EQ(unknown.m_sortGroups[p], 0u);
    }
}

// A loader that hands out a distinct fake pointer per path and remembers it.
std::map<std::string, int> GLoaded;
CShaderRes* FakeLoad(const CPath& path)
{
    // The number is worked out before the insertion and starts at 1, so the first path gets
    // address 16, the next 32, and none gets null. A path already present keeps its number, so
    // loading it twice gives the same pointer. These pointers are only compared, never followed.
    auto [it, fresh] = GLoaded.emplace(Text(path), static_cast<int>(GLoaded.size()) + 1);
    return reinterpret_cast<CShaderRes*>(static_cast<uintptr_t>(it->second) * 16);
}
// Turns a pointer from FakeLoad back into its path. Null matches no entry, as the numbers start at
// 1, so an empty table slot reads as "".
std::string PathOf(const CShaderRes* shader)
{
    for (const auto& [path, id] : GLoaded)
    {
        if (reinterpret_cast<uintptr_t>(shader) == static_cast<uintptr_t>(id) * 16)
            return path;
    }
    return "";
}

class ShaderTableTest : public testing::Test
{
protected:
    // The order matters: LoadShaderTable works from the selection that SelectShaders has just
    // filled and may change its sort groups. Clearing GLoaded restarts the numbering, so pointers
    // from an earlier Load must not be looked up afterwards.
    void Load(const SShaderSelectInput& in)
    {
        GLoaded.clear();
        SelectShaders(in, m_selection);
        LoadShaderTable(in, m_selection, m_table, FakeLoad);
    }
    // Both outer indices work as bits. In variant, 1 stands for dissolving and 2 for instanced, so
    // 3 is both; in light, 1 adds AMBIENT_CUBE and 2 adds FW_LOCAL_LIGHTS.
    std::string At(int variant, int pass, int light) const { return PathOf(m_table[variant][pass][light]); }

    SShaderSelection m_selection;
    ShaderTable m_table;
};

TEST_F(ShaderTableTest, DissolvingAndInstancedVariants)
{
    // Opaque kind 0 with dissolve mode 2 and instancing: pass 4 is never
    // instanced.
    Load(Input("opaque", (2u << 8) | Lit | SunShadows | Instancing));
    EXPECT_EQ(At(0, 1, 0), "opaque");
    EXPECT_EQ(At(1, 1, 0), "opaque/DISSOLVE_FROM_DIFFUSE");
    EXPECT_EQ(At(2, 1, 0), "opaque/INSTANCING");
    EXPECT_EQ(At(3, 1, 0), "opaque/DISSOLVE_FROM_DIFFUSE/INSTANCING");
    // The outline dissolves, but its slot for dissolving and instanced together stays empty
    // instead of falling back to the dissolving shader.
    EXPECT_EQ(At(1, 4, 0), "outline/DISSOLVE_FROM_DIFFUSE");
    EXPECT_EQ(At(2, 4, 0), "");
    EXPECT_EQ(At(3, 4, 0), "");
    // The local shadow pass has no path, so its sort group goes to 0.
    EXPECT_EQ(At(0, 3, 0), "");
    EXPECT_EQ(m_selection.m_sortGroups[3], 0u);

    // A skinned chunk never gets instanced variants.
    SShaderSelectInput skinned = Input("opaque", Lit | Instancing);
    // The flag is set on pass 0 alone, yet the path of pass 1 gets SKINNED as well.
    skinned.m_passFlags[0] = PASS_FLAG_SKINNED;
    Load(skinned);
    EXPECT_EQ(At(0, 1, 0), "opaque/SKINNED");
    for (int pass = 0; pass < SHADER_PASS_COUNT; ++pass)
        EXPECT_EQ(At(2, pass, 0), "") << pass;
}

TEST_F(ShaderTableTest, ForwardLitFamiliesTakeLightSubVariants)
{
    // A translucent material (sort group 27) makes no dissolving variant.
    Load(Input("translucent", (1u << 8) | Lit | Instancing));
    EXPECT_EQ(At(0, 0, 0), "translucent");
    EXPECT_EQ(At(0, 0, 1), "translucent/AMBIENT_CUBE");
    EXPECT_EQ(At(0, 0, 2), "translucent/FW_LOCAL_LIGHTS");
    EXPECT_EQ(At(0, 0, 3), "translucent/AMBIENT_CUBE/FW_LOCAL_LIGHTS");
    EXPECT_EQ(At(2, 0, 3), "translucent/AMBIENT_CUBE/FW_LOCAL_LIGHTS/INSTANCING");
    // The outline path takes no light pieces, but all four light slots are filled with it, so any
    // light index finds a shader there.
    for (int light = 0; light < 4; ++light)
        EXPECT_EQ(At(0, 4, light), "outline") << light;
    EXPECT_EQ(At(1, 0, 0), "");
    EXPECT_EQ(m_selection.m_sortGroups[4], 24u);
}

TEST(ShaderSelection, DisplacementBound)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> defines;
        std::map<std::string, Vec4> params;
        float expected;
    };
    // With RGB distortion, each direction is scaled by its amplitude, the absolute values are
    // added per axis and the largest axis counts. By default three directions of (0, 0, 1) with
    // amplitude 1 give Z = 3. In the last row X = 6 beats Z = 1.5. For plain distortion a missing
    // vector counts with its table default, and a direction has no effect without its define: that
    // row gives 3, the same as with no parameters.
    const Case cases[] = {
        {"no distortion", {"USE_WIND"}, {{"fGeometryDistortParams", Vec4(1, 5, 0, 0)}}, 0.0f},
        {"distortion without parameters", {"USE_GEOMETRY_DISTORTION"}, {}, 3.0f},
        {"distortion params", {"USE_GEOMETRY_DISTORTION"}, {{"fGeometryDistortParams", Vec4(1, -2, 0, 0)}}, 6.0f},
        {"with direction",
         {"USE_GEOMETRY_DISTORTION", "USE_GEOMETRY_DISTORTION_DIR"},
         {{"fGeometryDistortParams", Vec4(1, -2, 0, 0)}, {"fGeometryDistortDir", Vec4(0.5f, -1, 0.25f, 0)}},
         3.0f},
        {"direction without its define",
         {"USE_GEOMETRY_DISTORTION"},
         {{"fGeometryDistortDir", Vec4(0.5f, -1, 0.25f, 0)}},
         3.0f},
        {"rgb defaults: amplitude 1, directions up", {"USE_GEOMETRY_RGB_DISTORTION"}, {}, 3.0f},
        {"rgb with negative components",
         {"USE_GEOMETRY_RGB_DISTORTION"},
         {{"fGeometryRGBDistortAmplitude", Vec4(2, -1, 0.5f, 0)}, {"fGeometryRGBDistortDirR", Vec4(-3, 0, 0, 0)}},
         6.0f}, // X = 2*3; Z = 1 + 0.5
    };
    for (const Case& c : cases)
    {
        TDynArray<String> defines;
        for (const char* define : c.defines)
            defines.PushBack(String(define));
        // Filled anew for each case because DisplacementBound writes into the map it is given.
        TMap<String, Vec4, TaggedAllocator<MEMTAG_RESOURCE>> params;
        for (const auto& [name, value] : c.params)
            params.Insert(String(name.c_str()), value);
        EXPECT_FLOAT_EQ(DisplacementBound(defines, params), c.expected) << c.what;
    }

    // Vectors taken from the material are written back made absolute.
    TDynArray<String> rgb;
    rgb.PushBack(String("USE_GEOMETRY_RGB_DISTORTION"));
    TMap<String, Vec4, TaggedAllocator<MEMTAG_RESOURCE>> params;
    params.Insert(String("fGeometryRGBDistortDirG"), Vec4(-1, -2, -3, -4));
    DisplacementBound(rgb, params);
    const Vec4& g = params.Find(String("fGeometryRGBDistortDirG"))->second;
    EXPECT_EQ(g.x, 1.0f);
    // The fourth component is made absolute too, although a direction uses only three.
    EXPECT_EQ(g.w, 4.0f);
    // A vector the material does not have is taken from the defaults without being inserted, so
    // the map gains no entries.
    EXPECT_EQ(params.Find(String("fGeometryRGBDistortDirR")), nullptr);
}

TEST(RenderUtils, BlendModesAndCullTests)
{
    // States for modes 0 to 5 with the second argument false. With true, modes 0 to 4 give the
    // next state, for example 7 becomes 8, while mode 5 gives 1 either way.
    const uint8_t first[] = {7, 9, 14, 16, 18, 1};
    for (uint32_t mode = 0; mode < 6; ++mode)
    {
        EXPECT_EQ(RUtils::BlendModeToBlendState(mode, false), first[mode]) << mode;
        EXPECT_EQ(RUtils::BlendModeToBlendState(mode, true), mode < 5 ? first[mode] + 1 : 1) << mode;
    }
    EXPECT_EQ(RUtils::CullTestToRasterizerState(0), 2);
    EXPECT_EQ(RUtils::CullTestToRasterizerState(1), 0);
    EXPECT_EQ(RUtils::CullTestToRasterizerState(2), 1);
    // A value outside 0 to 2 gives the same state as cull test 1.
    EXPECT_EQ(RUtils::CullTestToRasterizerState(7), 0);
}
} // namespace
