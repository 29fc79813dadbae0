/*
 * Chooses the shader path, flags, sort group and the blend, rasterizer and depth-stencil states of
 * each pass of a material, then loads the shaders those paths name. SelectShaders condenses the
 * input into SFacts, resets each pass, builds paths from the family's recipes and lets one Apply
 * function adjust the result. LoadShaderTable runs on that selection afterwards, because empty
 * paths, pass flags and the sort group of pass 0 decide what it loads. DisplacementBound stands
 * apart and derives a bound from the geometry distortion parameters.
 */
#include "engine/resource/ShaderSelection.h"

#include "core/log/Log.h"
#include "engine/resource/RenderUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

namespace
{
// --- What the rules test ---

struct SFacts
{
    // Borrowed, so the facts must not outlive the input they were made from.
    const SShaderSelectInput& in;
    uint32_t kind;
    bool skinned, lit, fog, mood, wind, refraction, alphaTestDefine;
};

// Compares whole names: a material that lists only "USE_GEOMETRY_DISTORTION_DIR" does not count as
// having "USE_GEOMETRY_DISTORTION".
bool HasDefine(const TDynArray<String>& defines, const char* name)
{
    for (const String& define : defines)
    {
        if (std::strcmp(define.c_str(), name) == 0)
            return true;
    }
    return false;
}

bool Bit(uint32_t flags, int bit) { return (flags >> bit) & 1; }

// Unpacks the option word: the low byte is the kind and single bits are switches. Flags of
// 0x00110001 give kind 1 with fog (bit 16) and lit (bit 20). Skinning is read from pass 0 and then
// holds for the paths of all passes. The values follow the member order of SFacts, so reordering
// the bools there without changing this list would swap their meanings silently.
SFacts Facts(const SShaderSelectInput& in)
{
    return {in,
            in.m_flags & 0xFF,
            (in.m_passFlags[0] & PASS_FLAG_SKINNED) != 0,
            Bit(in.m_flags, 20),
            Bit(in.m_flags, 16),
            Bit(in.m_flags, 17),
            HasDefine(in.m_defines, "USE_WIND"),
            HasDefine(in.m_defines, "USE_REFRACTION"),
            HasDefine(in.m_defines, "USE_ALPHA_TEST")};
}

// A condition under which a path item is appended.
enum ECondition : uint8_t
{
    ALWAYS,
    SKINNED,
    KIND_1,
    KIND_3,
    KIND_8,
    NOT_LIT,
    FOG,
    MOOD_COLOR,
    REFRACTION,
    ALPHA_3_OR_4,
    ALPHA_2_OR_4,
    ALPHA_1_OR_3,
    DIFFUSE_POINT,    // diffuse filtering 1
    BLOCK_SUN_SHAFTS, // alpha 0 and option bit 22
    MIRROR_ALLOWED,   // mirror mode 2 or 3
    DETAIL_MULTIPLY,  // detail blend 1
    ADDITIVE_BLEND,   // fog or refraction, with a blend mode
    NO_AMBIENT_OCCLUSION,
};

bool Holds(ECondition condition, const SFacts& f)
{
    const uint32_t a = f.in.m_alphaMode;
    switch (condition)
    {
        case ALWAYS: return true;
        case SKINNED: return f.skinned;
        case KIND_1: return f.kind == 1;
        case KIND_3: return f.kind == 3;
        case KIND_8: return f.kind == 8;
        case NOT_LIT: return !f.lit;
        case FOG: return f.fog;
        case MOOD_COLOR: return f.mood;
        case REFRACTION: return f.refraction;
        case ALPHA_3_OR_4: return a == 3 || a == 4;
        case ALPHA_2_OR_4: return a == 2 || a == 4;
        case ALPHA_1_OR_3: return a == 1 || a == 3;
        case DIFFUSE_POINT: return f.in.m_diffuseFiltering == 1;
        case BLOCK_SUN_SHAFTS: return a == 0 && Bit(f.in.m_flags, 22);
        case MIRROR_ALLOWED: return f.in.m_mirrorMode == 2 || f.in.m_mirrorMode == 3;
        case DETAIL_MULTIPLY: return f.in.m_detailBlend == 1;
        case ADDITIVE_BLEND: return (f.fog || f.refraction) && f.in.m_blendMode != 0;
        // Tests for the define's absence because the recipes using this condition already copy the
        // material's own defines; otherwise the name would be appended twice.
        case NO_AMBIENT_OCCLUSION:
            return (f.kind == 1 || f.kind == 5) && !HasDefine(f.in.m_defines, "NO_AMBIENT_OCCLUSION");
    }
    return false;
}

// --- Path recipes ---

// What a path item appends: a fixed define, the family's name, every piece
// of the material's defines, or those of its defines found in table A or B.
enum EItem : uint8_t
{
    ITEM_TEXT,
    ITEM_FAMILY,
    ITEM_DEFINES,
    ITEM_TABLE_A,
    ITEM_TABLE_B,
};

// One step of a recipe. The order of the steps is the order of the path's components, so moving
// one changes the path under which the shader is looked up. The text is null except for ITEM_TEXT.
struct SPathItem
{
    EItem item;
    const char* text;
    ECondition when;
};

constexpr SPathItem Text(const char* text, ECondition when = ALWAYS) { return {ITEM_TEXT, text, when}; }
constexpr SPathItem Family{ITEM_FAMILY, nullptr, ALWAYS};
constexpr SPathItem Defines{ITEM_DEFINES, nullptr, ALWAYS};
constexpr SPathItem TableA{ITEM_TABLE_A, nullptr, ALWAYS};
constexpr SPathItem TableB{ITEM_TABLE_B, nullptr, ALWAYS};

const char* const DefineTableB[] = {
    "USE_ALPHA_TEST", "USE_BASE_UV_SCROLL", "USE_WIND", "USE_GEOMETRY_DISTORTION", "USE_GEOMETRY_DISTORTION_DIR",
    "USE_GEOMETRY_DISTORTION_MASK", "USE_GEOMETRY_RGB_DISTORTION",
    // Table A is the seven above.
    "USE_BLEND", "USE_COLORING_DIFFUSE", "USE_COLORING_DIFFUSE_LAYER", "USE_DETAIL", "DETAIL_BLEND_MULTIPLY",
    "USE_VERTEX_COLOR", "USE_VERTEX_COLOR_B_AS_ALPHA", "USE_COLORING", "USE_LAYER", "USE_LAYER_UV_SCROLL",
    "USE_EMISSIVEMAP", "USE_EMISSIVE_UV_SCROLL", "USE_EMISSIVE_ALPHA_TEST"};
// Table A is the front part of table B, so a define added to both goes among the first entries and
// raises this count. Defines taken from a table come out in table order, not in the material's
// order, and unlisted ones are dropped.
constexpr unsigned DefineTableACount = 7;

const SPathItem OpaqueNormals[] = {
    Family,
    Text("ONLY_NORMALS"),
    Text("SKINNED", SKINNED),
    Text("WEAPON", KIND_1),
    Text("XRAY_BLOCKER", KIND_3),
    Text("NO_LIGHTING", NOT_LIT),
    Text("USE_ALPHA_TEST", ALPHA_3_OR_4),
    Defines,
    Text("NO_AMBIENT_OCCLUSION", NO_AMBIENT_OCCLUSION),
};
// The alpha mode acts differently here than in the normals recipe. Mode 3 gets "USE_ALPHA_TEST" in
// both; mode 4 gets it for the normals but "ALPHA_BLEND" here; mode 1 is tested here and mode 2
// blended here, and ApplyOpaque clears the normals path of both.
const SPathItem OpaqueMain[] = {
    Family,
    Text("SKINNED", SKINNED),
    Text("NO_LIGHTING", NOT_LIT),
    Text("FOG", FOG),
    Text("MOOD_COLOR", MOOD_COLOR),
    Text("ALPHA_BLEND", ALPHA_2_OR_4),
    Text("USE_ALPHA_TEST", ALPHA_1_OR_3),
    Text("DIFFUSE_POINT_FILTERING", DIFFUSE_POINT),
    Text("BLOCK_SUN_SHAFTS", BLOCK_SUN_SHAFTS),
    Text("ALLOW_MIRROR", MIRROR_ALLOWED),
    Text("DETAIL_BLEND_MULTIPLY", DETAIL_MULTIPLY),
    Defines,
    Text("NO_AMBIENT_OCCLUSION", NO_AMBIENT_OCCLUSION),
};
// Shadow recipes take only table A from the material, so two materials that differ just in
// "USE_COLORING" share one shadow path.
const SPathItem OpaqueSunShadow[] = {Text("shadow"), Text("BIAS_LIGHT_DIR"), Text("SKINNED", SKINNED), TableA};
const SPathItem OpaqueLocalShadow[] = {Text("shadow"), Text("SKINNED", SKINNED), TableA};
const SPathItem Outline[] = {Text("outline"), Text("SKINNED", SKINNED)};
const SPathItem OpaqueMirror[] = {Text("mirrorMesh"), Text("SKINNED", SKINNED), TableB};

const SPathItem TranslucentScene[] = {
    Family,
    Text("SKINNED", SKINNED),
    Text("BLEND_MODE_ADD", ADDITIVE_BLEND),
    Text("FOG", FOG),
    Text("MOOD_COLOR", MOOD_COLOR),
    Text("REFRACTION", REFRACTION),
    Text("NO_LIGHTING", NOT_LIT),
    Text("ALLOW_MIRROR", MIRROR_ALLOWED),
    Text("DETAIL_BLEND_MULTIPLY", DETAIL_MULTIPLY),
    Defines,
};
const SPathItem SunShaftBlocker[] = {Family, Text("SKINNED", SKINNED), Defines};
const SPathItem WaterScene[] = {
    Family, Text("FOG", FOG), Text("MOOD_COLOR", MOOD_COLOR), Text("ALLOW_MIRROR", MIRROR_ALLOWED), Defines,
};
const SPathItem WaterOpaqueNormals[] = {Family, Text("ONLY_NORMALS"), Text("WATER_SCREEN_SPACE", KIND_8), Defines};
const SPathItem WaterOpaqueMain[] = {
    Family,
    Text("WATER_SCREEN_SPACE", KIND_8),
    Text("FOG", FOG),
    Text("MOOD_COLOR", MOOD_COLOR),
    Text("ALLOW_MIRROR", MIRROR_ALLOWED),
    Text("NO_LIGHTING", NOT_LIT),
    Defines,
};
const SPathItem WaterMask[] = {Family};

// The recipes of a family, one per pass that has a path.
struct SPassRecipe
{
    // Index into the selection's paths; a pass without a recipe keeps the empty path that
    // SelectShaders gave it.
    uint8_t pass;
    std::span<const SPathItem> items;
};

const SPassRecipe OpaqueRecipes[] = {{0, OpaqueNormals},     {1, OpaqueMain}, {2, OpaqueSunShadow},
                                     {3, OpaqueLocalShadow}, {4, Outline},    {5, OpaqueMirror}};
const SPassRecipe TranslucentRecipes[] = {{0, TranslucentScene}, {4, Outline}};
const SPassRecipe SunShaftBlockerRecipes[] = {{1, SunShaftBlocker}};
const SPassRecipe WaterRecipes[] = {{0, WaterScene}};
const SPassRecipe WaterOpaqueRecipes[] = {{0, WaterOpaqueNormals}, {1, WaterOpaqueMain}};
const SPassRecipe WaterMaskRecipes[] = {{0, WaterMask}};

// Replaces the path with the items whose conditions hold. A lit "opaque" material with fog, alpha
// mode 3, the define "USE_WIND" and everything else at 0 gets opaque, FOG, USE_ALPHA_TEST,
// USE_WIND for pass 1. Each recipe opens with an unconditional item, so a built path has at least
// one component and an empty path can stand for a pass that is not drawn.
void BuildPath(std::span<const SPathItem> items, const SFacts& f, CPath& path)
{
    path = CPath();
    for (const SPathItem& item : items)
    {
        if (!Holds(item.when, f))
            continue;
        switch (item.item)
        {
            case ITEM_TEXT: path.PushBack(String(item.text)); break;
            case ITEM_FAMILY: path.PushBack(f.in.m_family); break;
            case ITEM_DEFINES:
                for (const String& define : f.in.m_defines)
                    path.PushBack(define);
                break;
            case ITEM_TABLE_A:
            case ITEM_TABLE_B:
            {
                const unsigned count = item.item == ITEM_TABLE_A ? DefineTableACount : std::size(DefineTableB);
                for (unsigned i = 0; i < count; ++i)
                {
                    if (HasDefine(f.in.m_defines, DefineTableB[i]))
                        path.PushBack(String(DefineTableB[i]));
                }
                break;
            }
        }
    }
}

// --- Sort groups and states of the opaque family ---

enum EAlphaCase : uint8_t
{
    ALPHA_ZERO,
    ALPHA_SET,     // alpha mode not 0
    ALPHA_BLENDED, // alpha mode 2 or 4
};

// How a sort-group entry depends on the material.
enum ESortModifier : uint8_t
{
    // Has to stay the first enumerator: modifiers left out of a row are zero-initialised and so
    // mean this one.
    AS_IS,
    TIMES_U,          // 0 unless the alpha mode is 3 or 4
    PLUS_T,           // one more with "USE_ALPHA_TEST"
    IF_SUN_SHADOWS,   // 0 unless option bit 18
    IF_LOCAL_SHADOWS, // 0 unless option bit 19
};

// Marks a depth-stencil override that leaves the state already chosen; the override fields are
// signed to hold it.
constexpr int8_t Keep = -1;

struct SOpaqueRow
{
    EAlphaCase alpha;
    int kind; // -1: any kind
    uint8_t sortGroups[SHADER_PASS_COUNT];
    // A list of just {TIMES_U} changes pass 0 only; the other passes take their values as they
    // are.
    ESortModifier modifiers[SHADER_PASS_COUNT];
    int8_t sceneDepthLit, sceneDepthUnlit, mainDepth; // depth-stencil overrides of passes 0 and 1
    bool refractionBlend; // blend of pass 1: 2 with refraction, else the blend mode's second state
};

// The first row that matches the alpha mode and kind applies.
const SOpaqueRow OpaqueRows[] = {
    {ALPHA_SET, 1, {13, 22, 0, 0, 0, 0}, {TIMES_U}, 18, 18, 6, true},
    {ALPHA_BLENDED, 6, {14, 21, 0, 0, 0, 0}, {TIMES_U}, 17, 17, 26, true},
    {ALPHA_BLENDED, -1, {14, 20, 0, 0, 0, 0}, {TIMES_U}, 17, 17, 26, true},
    {ALPHA_SET, -1, {14, 19, 0, 0, 0, 0}, {TIMES_U}, 17, 17, 26, true},
    {ALPHA_ZERO, 1, {5, 15, 0, 0, 24, 1}, {}, 13, 14, 5, false},
    {ALPHA_ZERO, 11, {7, 17, 43, 0, 0, 0}, {AS_IS, AS_IS, IF_SUN_SHADOWS}, 13, 14, Keep, false},
    {ALPHA_ZERO, 9, {11, 17, 0, 0, 0, 3}, {PLUS_T, AS_IS, AS_IS, AS_IS, AS_IS, PLUS_T}, 20, 21, Keep, false},
    {ALPHA_ZERO, 5, {6, 16, 0, 0, 24, 1}, {}, 15, 16, 5, false},
    {ALPHA_ZERO,
     -1,
     {8, 17, 43, 44, 24, 1},
     {PLUS_T, AS_IS, IF_SUN_SHADOWS, IF_LOCAL_SHADOWS, AS_IS, PLUS_T},
     Keep,
     Keep,
     Keep,
     false},
};

// Rows are tried from the top, so specific kinds have to stand before the rows for any kind. Alpha
// mode 2 with kind 6 stops at the second row, while mode 1 with kind 6 falls through to the
// fourth. The fourth and last rows accept any kind for a set and a zero alpha mode, so some row
// always matches.
bool Matches(const SOpaqueRow& row, const SFacts& f)
{
    const uint32_t a = f.in.m_alphaMode;
    const bool alphaMatches = row.alpha == ALPHA_ZERO ? a == 0 : row.alpha == ALPHA_SET ? a != 0 : (a == 2 || a == 4);
    return alphaMatches && (row.kind < 0 || static_cast<uint32_t>(row.kind) == f.kind);
}

// Turns a row's entry into the final sort group. PLUS_T looks at the material's own define, not at
// the alpha mode: 8 becomes 9 with "USE_ALPHA_TEST", and LoadShaderTable accepts both as
// dissolving groups. TIMES_U gives 0 for modes 1 and 2, whose normals path is cleared as well.
uint32_t SortGroup(uint8_t value, ESortModifier modifier, const SFacts& f)
{
    switch (modifier)
    {
        case AS_IS: return value;
        case TIMES_U: return (f.in.m_alphaMode == 3 || f.in.m_alphaMode == 4) ? value : 0;
        case PLUS_T: return value + (f.alphaTestDefine ? 1 : 0);
        case IF_SUN_SHADOWS: return Bit(f.in.m_flags, 18) ? value : 0;
        case IF_LOCAL_SHADOWS: return Bit(f.in.m_flags, 19) ? value : 0;
    }
    return value;
}

// Removes the paths of passes the material does not take part in, writes the family's default
// states, then lets the first matching row set the sort groups and override states. The defaults
// have to be written before the row, since a Keep entry relies on them.
void ApplyOpaque(const SFacts& f, uint8_t secondBlend, SShaderSelection& out)
{
    const uint32_t a = f.in.m_alphaMode;
    // Alpha-tested or blended materials cast no shadows, and only tested
    // ones write normals; options can switch passes off.
    if (a != 0)
    {
        out.m_paths[2] = CPath();
        out.m_paths[3] = CPath();
        if (a != 3 && a != 4)
            out.m_paths[0] = CPath();
    }
    if (!Bit(f.in.m_flags, 18))
        out.m_paths[2] = CPath();
    if (!Bit(f.in.m_flags, 19))
        out.m_paths[3] = CPath();
    // Bit 21 removes the normals, main and mirror passes; the outline path stays, and the shadow
    // paths stay as the tests above left them.
    if (Bit(f.in.m_flags, 21))
    {
        out.m_paths[0] = CPath();
        out.m_paths[1] = CPath();
        out.m_paths[5] = CPath();
    }

    // Five values only: pass 5 keeps the depth-stencil state 0 set by SelectShaders.
    const uint8_t depth[] = {static_cast<uint8_t>(f.lit ? 9 : 10), 24, 0, 0, 3};
    std::copy(std::begin(depth), std::end(depth), out.m_depthStencilStates);
    out.m_blendStates[0] = 1;
    out.m_blendStates[1] = a == 0 ? 1 : 2;

    for (const SOpaqueRow& row : OpaqueRows)
    {
        if (!Matches(row, f))
            continue;
        for (unsigned p = 0; p < SHADER_PASS_COUNT; ++p)
            out.m_sortGroups[p] = SortGroup(row.sortGroups[p], row.modifiers[p], f);
        const int8_t sceneDepth = f.lit ? row.sceneDepthLit : row.sceneDepthUnlit;
        if (sceneDepth != Keep)
            out.m_depthStencilStates[0] = static_cast<uint8_t>(sceneDepth);
        if (row.mainDepth != Keep)
            out.m_depthStencilStates[1] = static_cast<uint8_t>(row.mainDepth);
        // True in every row for a non-zero alpha mode, so for those materials the blend state
        // written above is replaced: 2 with refraction, otherwise the state derived from the blend
        // mode.
        if (row.refractionBlend)
            out.m_blendStates[1] = f.refraction ? 2 : secondBlend;
        return;
    }
}

// --- The other families ---

struct STranslucentKind
{
    uint32_t kind;
    int sortGroup; // -1: keep
    uint8_t depthStencil;
    const char* define; // appended to the scene path, or null
};

// A kind that is not listed, such as 6, keeps sort group 27 and depth-stencil state 34 from
// ApplyTranslucent. Kind 3 changes only the depth-stencil state, to 37.
const STranslucentKind TranslucentKinds[] = {
    {1, 30, 3, nullptr}, {2, 31, 38, nullptr},  {3, -1, 37, nullptr},
    {4, 31, 3, nullptr}, {5, 29, 6, "WEAPON2"}, {7, 34, 3, "USE_LDR_ENCODE"},
};

// Copies as many groups as it is given, which must not exceed the array. The callers give five, so
// pass 5 keeps the 0 from SelectShaders.
void SetSortGroups(SShaderSelection& out, std::initializer_list<uint32_t> groups)
{
    std::copy(groups.begin(), groups.end(), out.m_sortGroups);
}

// Sets the defaults of the translucent family, then applies the entry of the kind if there is one.
// The forward-lit flag set here makes LoadShaderTable load four light variants instead of one
// shader per pass.
void ApplyTranslucent(const SFacts& f, uint8_t secondBlend, SShaderSelection& out)
{
    SetSortGroups(out, {27, 0, 0, 0, 24});
    out.m_depthStencilStates[0] = 34;
    if (f.refraction)
        out.m_passFlags[0] |= PASS_FLAG_REFRACTION;
    if (f.lit)
        out.m_passFlags[0] |= PASS_FLAG_FORWARD_LIT;
    // Refraction overrides the material's blend mode with state 2.
    out.m_blendStates[0] = f.refraction ? 2 : secondBlend;
    for (const STranslucentKind& entry : TranslucentKinds)
    {
        if (entry.kind != f.kind)
            continue;
        if (entry.sortGroup >= 0)
            out.m_sortGroups[0] = static_cast<uint32_t>(entry.sortGroup);
        out.m_depthStencilStates[0] = entry.depthStencil;
        // Works only after the recipe has run, because BuildPath starts by emptying the path; the
        // define becomes the last component.
        if (entry.define)
            out.m_paths[0].PushBack(String(entry.define));
    }
}

void ApplySunShaftBlocker(SShaderSelection& out)
{
    SetSortGroups(out, {0, 25, 0, 0, 0});
    out.m_depthStencilStates[1] = 28;
    out.m_blendStates[1] = 6;
}

// Unlike translucent materials, water is marked forward-lit whether or not the lit bit is set;
// refraction only adds its own flag.
void ApplyWater(const SFacts& f, uint8_t secondBlend, SShaderSelection& out)
{
    SetSortGroups(out, {27, 0, 0, 0, 0});
    out.m_blendStates[0] = f.refraction ? 2 : secondBlend;
    out.m_depthStencilStates[0] = 34;
    out.m_passFlags[0] |= f.refraction ? (PASS_FLAG_REFRACTION | PASS_FLAG_FORWARD_LIT) : PASS_FLAG_FORWARD_LIT;
}

// Kind 8 is the one whose recipes add "WATER_SCREEN_SPACE", and it gets its own groups and depth
// states. Blend states are left alone, so the defaults of SelectShaders stay: 1 for pass 0 and 2
// for pass 1.
void ApplyWaterOpaque(const SFacts& f, SShaderSelection& out)
{
    if (f.kind == 8)
    {
        SetSortGroups(out, {10, 18, 0, 0, 0});
        out.m_depthStencilStates[0] = 22;
        out.m_depthStencilStates[1] = 27;
    }
    else
    {
        SetSortGroups(out, {8, 17, 0, 0, 0});
        out.m_depthStencilStates[0] = f.lit ? 9 : 10;
        out.m_depthStencilStates[1] = 24;
    }
}

void ApplyWaterMask(SShaderSelection& out)
{
    SetSortGroups(out, {26, 0, 0, 0, 0});
    out.m_depthStencilStates[0] = 23;
    out.m_blendStates[0] = 0;
}

enum EFamily : uint8_t
{
    FAMILY_OPAQUE,
    FAMILY_TRANSLUCENT,
    FAMILY_SUN_SHAFT_BLOCKER,
    FAMILY_WATER,
    FAMILY_WATER_OPAQUE,
    FAMILY_WATER_MASK,
};

struct SFamily
{
    const char* name;
    EFamily family;
    std::span<const SPassRecipe> recipes;
};

// The name is compared exactly with the material's family and also becomes the first path
// component through ITEM_FAMILY. That is how "water_ss" shares the recipes and states of
// "water_opaque" yet names a different shader.
const SFamily Families[] = {
    {"opaque", FAMILY_OPAQUE, OpaqueRecipes},
    {"translucent", FAMILY_TRANSLUCENT, TranslucentRecipes},
    {"invisible_sun_shaft_blocker", FAMILY_SUN_SHAFT_BLOCKER, SunShaftBlockerRecipes},
    {"water", FAMILY_WATER, WaterRecipes},
    {"water_opaque", FAMILY_WATER_OPAQUE, WaterOpaqueRecipes},
    {"water_mask", FAMILY_WATER_MASK, WaterMaskRecipes},
    // The open water's own shader (the water renderer's mesh): drawn as the
    // opaque water is, in the normal and compose passes.
    {"water_ss", FAMILY_WATER_OPAQUE, WaterOpaqueRecipes},
};

// The path followed by one more define.
CPath With(const CPath& path, const char* define)
{
    CPath longer = path;
    longer.PushBack(String(define));
    return longer;
}

// The optional flag lets a caller tell a value the material set from a fallback that happens to
// equal it.
template <class TParams>
Vec4 ParamOr(const TParams& params, const char* name, Vec4 fallback, bool* found = nullptr)
{
    const auto* entry = params.Find(String(name));
    if (found)
        *found = entry != nullptr;
    return entry ? entry->second : fallback;
}
} // namespace

// Fills the whole selection, so one used for an earlier material can be passed again. With an
// unknown family it logs an error and returns with default states and no paths, for which
// LoadShaderTable then loads nothing.
void SelectShaders(const SShaderSelectInput& input, SShaderSelection& out)
{
    const SFacts f = Facts(input);
    for (unsigned p = 0; p < SHADER_PASS_COUNT; ++p)
    {
        // Only the skinned flag is taken over from the caller; the others are worked out afresh
        // from the defines and options.
        uint8_t flags = input.m_passFlags[p] & PASS_FLAG_SKINNED;
        if (f.wind)
            flags |= PASS_FLAG_WIND;
        if (Bit(input.m_flags, 23))
            flags |= PASS_FLAG_OPTION_23;
        out.m_passFlags[p] = flags;
        out.m_sortGroups[p] = 0;
        out.m_paths[p] = CPath();
    }
    out.m_decalsAllowed = Bit(input.m_flags, 25);
    const uint8_t r = RUtils::CullTestToRasterizerState(input.m_cullTest);
    const uint8_t blend[] = {1, 2, 0, 0, 0, 2};
    // The shadow passes 2 and 3 use fixed rasterizer states; the remaining passes follow the
    // material's cull test.
    const uint8_t raster[] = {r, r, 0, 1, r, r};
    const uint8_t depth[] = {0, 5, 0, 0, 3, 0};
    std::copy(std::begin(blend), std::end(blend), out.m_blendStates);
    std::copy(std::begin(raster), std::end(raster), out.m_rasterizerStates);
    std::copy(std::begin(depth), std::end(depth), out.m_depthStencilStates);
    const uint8_t secondBlend = RUtils::BlendModeToBlendState(input.m_blendMode, true);

    const SFamily* family = nullptr;
    for (const SFamily& entry : Families)
    {
        if (std::strcmp(entry.name, input.m_family.c_str()) == 0)
            family = &entry;
    }
    if (!family)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Unknown shader name %s\n", input.m_family.c_str());
        return;
    }
    // Has to come before the switch below, whose functions clear some of these paths or append to
    // them.
    for (const SPassRecipe& recipe : family->recipes)
        BuildPath(recipe.items, f, out.m_paths[recipe.pass]);

    switch (family->family)
    {
        case FAMILY_OPAQUE: ApplyOpaque(f, secondBlend, out); break;
        case FAMILY_TRANSLUCENT: ApplyTranslucent(f, secondBlend, out); break;
        case FAMILY_SUN_SHAFT_BLOCKER: ApplySunShaftBlocker(out); break;
        case FAMILY_WATER: ApplyWater(f, secondBlend, out); break;
        case FAMILY_WATER_OPAQUE: ApplyWaterOpaque(f, out); break;
        case FAMILY_WATER_MASK: ApplyWaterMask(out); break;
    }
}

// Loads the shaders of a selection into table[variant][pass][light]. Variant 0 is the plain
// shader, 1 dissolving, 2 instanced, 3 both; the light index is used only by forward-lit materials
// and is 0 otherwise. Entries that do not apply stay null. The selection is changed too: on the
// path without forward lighting, passes with an empty path lose their sort group.
void LoadShaderTable(const SShaderSelectInput& input, SShaderSelection& selection, ShaderTable& table,
                     ShaderLoader load)
{
    for (auto& variant : table)
    {
        for (auto& pass : variant)
            std::fill(std::begin(pass), std::end(pass), nullptr);
    }
    const uint32_t kind = input.m_flags & 0xFF;
    const bool skinned = (selection.m_passFlags[0] & PASS_FLAG_SKINNED) != 0;
    // Skinned materials get no instanced variants, even with option bit 24 set.
    const bool instancing = !skinned && Bit(input.m_flags, 24);
    const CPath* paths = selection.m_paths;

    // Forward-lit materials take one shader per light sub-variant.
    if ((selection.m_passFlags[0] & PASS_FLAG_FORWARD_LIT) && paths[0].GetComponentCount() != 0)
    {
        // The two bits of v choose the defines: 0 adds none, 1 "AMBIENT_CUBE", 2
        // "FW_LOCAL_LIGHTS", 3 both in that order.
        for (unsigned v = 0; v < 4; ++v)
        {
            CPath path = paths[0];
            if (v & 1)
                path.PushBack(String("AMBIENT_CUBE"));
            if (v & 2)
                path.PushBack(String("FW_LOCAL_LIGHTS"));
            table[0][0][v] = load(path);
            if (instancing)
                table[2][0][v] = load(With(path, "INSTANCING"));
        }
        if (paths[4].GetComponentCount() != 0)
        {
            // The outline does not depend on lights, but the same path fills all four light
            // entries, so an index valid for pass 0 also finds a shader here.
            for (unsigned v = 0; v < 4; ++v)
                table[0][4][v] = load(paths[4]);
        }
        if (kind == 8)
            table[0][1][0] = load(paths[1]);
        // Leaves before the dissolve handling and the clearing of sort groups, so forward-lit
        // materials have no dissolving variants and keep the groups they were given.
        return;
    }

    static const char* const DissolveDefines[] = {nullptr, "DISSOLVE", "DISSOLVE_FROM_DIFFUSE",
                                                  "DISSOLVE_FROM_SCREEN_POSITION"};
    // The second byte of the option word: flags of 0x0200 give mode 2, "DISSOLVE_FROM_DIFFUSE". A
    // mode of 4 or more adds no define, so its dissolving entries load the plain path.
    const uint32_t dissolveMode = (input.m_flags >> 8) & 0xFF;
    // Read before the loop, which sets the group of an empty pass to 0. If option bit 21 has
    // removed the path of pass 0, the remaining shadow passes can therefore still get dissolving
    // shaders.
    const uint32_t sceneGroup = selection.m_sortGroups[0];
    const bool dissolves =
        dissolveMode != 0 && (sceneGroup == 5 || sceneGroup == 6 || sceneGroup == 8 || sceneGroup == 9);
    for (unsigned p = 0; p < SHADER_PASS_COUNT; ++p)
    {
        if (paths[p].GetComponentCount() == 0)
        {
            selection.m_sortGroups[p] = 0;
            continue;
        }
        table[0][p][0] = load(paths[p]);
        // The outline pass is never loaded instanced, though it can have a dissolving variant.
        const bool instanced = instancing && p != SHADER_PASS_OUTLINE;
        if (dissolves)
        {
            CPath dissolving = paths[p];
            if (dissolveMode < std::size(DissolveDefines))
                dissolving.PushBack(String(DissolveDefines[dissolveMode]));
            table[1][p][0] = load(dissolving);
            if (instanced)
                table[3][p][0] = load(With(dissolving, "INSTANCING"));
        }
        if (instanced)
            table[2][p][0] = load(With(paths[p], "INSTANCING"));
    }
}

// Returns 0 when the material uses neither distortion define; the plain one wins if both are
// present. In the RGB case it also rewrites the caller's parameters, so constants bound from that
// map afterwards see the absolute values.
float DisplacementBound(const TDynArray<String>& defines, TMap<String, Vec4, TaggedAllocator<MEMTAG_RESOURCE>>& params)
{
    if (HasDefine(defines, "USE_GEOMETRY_DISTORTION"))
    {
        bool found = false;
        const Vec4 distort = ParamOr(params, "fGeometryDistortParams", Vec4(0, 0, 0, 0), &found);
        // An amplitude y of -0.5 gives 1.5; a material that does not set the parameter counts as
        // amplitude 1 and gives 3.
        const float extent = found ? 3.0f * std::fabs(distort.y) : 3.0f;
        bool hasDir = false;
        const Vec4 dir = ParamOr(params, "fGeometryDistortDir", Vec4(0, 0, 0, 0), &hasDir);
        if (HasDefine(defines, "USE_GEOMETRY_DISTORTION_DIR") && hasDir)
            return extent * std::max({dir.x, dir.y, dir.z});
        return extent;
    }
    if (!HasDefine(defines, "USE_GEOMETRY_RGB_DISTORTION"))
        return 0.0f;

    // The amplitude and the three directions, made absolute; those the
    // material sets keep their absolute values.
    const char* const names[] = {"fGeometryRGBDistortAmplitude", "fGeometryRGBDistortDirR", "fGeometryRGBDistortDirG",
                                 "fGeometryRGBDistortDirB"};
    // With these defaults the three directions add up along z, so a material that sets nothing
    // gets 3, the same as the plain distortion's default.
    Vec4 v[4] = {Vec4(1, 1, 1, 1), Vec4(0, 0, 1, 0), Vec4(0, 0, 1, 0), Vec4(0, 0, 1, 0)};
    for (int i = 0; i < 4; ++i)
    {
        auto* entry = params.Find(String(names[i]));
        if (entry)
            v[i] = entry->second;
        v[i] = Vec4(std::fabs(v[i].x), std::fabs(v[i].y), std::fabs(v[i].z), std::fabs(v[i].w));
        // Writes through the pointer into the map; parameters the material does not set are not
        // added to it.
        if (entry)
            entry->second = v[i];
    }
    // With all signs removed, the three channels can only add up, which gives the largest shift
    // along each axis. Amplitudes (2, 1, 0) with R along (1, 0, 0) and G along (0.5, 0, 0) give x
    // = 2 * 1 + 1 * 0.5 = 2.5. The result is the largest single axis, not the length of the
    // vector.
    const Vec4& a = v[0];
    const float x = a.x * v[1].x + a.y * v[2].x + a.z * v[3].x;
    const float y = a.x * v[1].y + a.y * v[2].y + a.z * v[3].y;
    const float z = a.x * v[1].z + a.y * v[2].z + a.z * v[3].z;
    return std::max({x, y, z});
}
