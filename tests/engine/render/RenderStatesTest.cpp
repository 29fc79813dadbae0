// The render state tables against the state tables as the renderer's design
// writes them: one text row per state, read cell by cell and turned into
// numbers through this file's own list of the OpenGL values.
#include "engine/render/RenderStates.h"
#include "tests/engine/resource/TableRows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{

// The OpenGL value behind each name the rows use.
const std::map<std::string, uint32_t> kGLValues = {
    {"FILL_SOLID", 0x1B02},
    {"FILL_WIREFRAME", 0x1B01},
    {"CULL_BACK", 0x405},
    {"CULL_FRONT", 0x404},
    {"CULL_NONE", 0},
    {"ADRESS_WRAP", 0x2901},
    {"ADRESS_CLAMP", 0x812F},
    {"ADRESS_MIRROR", 0x8370},
    {"FILTER_ANISOTROPIC", 0x2703},
    {"FILTER_MIN_MAG_MIP_LINEAR", 0x2703},
    {"FILTER_MIN_MAG_LINEAR_MIP_POINT", 0x2701},
    {"FILTER_MIN_MAG_MIP_POINT", 0x2700},
    {"FILTER_SHADOW_MAP", 0x2601},
    {"DEPTH_CMP_NEVER", 0x200},
    {"DEPTH_CMP_LESS", 0x201},
    // Blend factors and operations, as the blend rows write them.
    {"ZERO", 0},
    {"ONE", 1},
    {"SRC_ALPHA", 0x302},
    {"INV_SRC_ALPHA", 0x303},
    {"DEST_ALPHA", 0x304},
    {"INV_DEST_ALPHA", 0x305},
    {"DEST_COLOR", 0x306},
    {"ADD", 0x8006},
    {"MAX", 0x8008},
    {"CWM_NONE", 0},
    {"CWM_R", 1},
    {"CWM_G", 2},
    {"CWM_B", 4},
    {"CWM_A", 8},
    {"CWM_RGB", 7},
    {"CWM_RGBA", 15},
    // Comparisons and stencil operations, as the depth-stencil rows write them.
    {"LESS", 0x201},
    {"EQUAL", 0x202},
    {"LESS_EQUAL", 0x203},
    {"NOT_EQUAL", 0x205},
    {"GREATER_EQUAL", 0x206},
    {"ALWAYS", 0x207},
    {"KEEP", 0x1E00},
    {"REPLACE", 0x1E01},
    {"on", 1},
    {"off", 0},
    {"yes", 1},
    {"no", 0},
};

// The values of a row, the first being the row's number, as numbers.
std::vector<uint32_t> Numbers(const char* row)
{
    // The row's number is an ordinary first cell, so it comes out as element 0. Blend row "13 |
    // yes | ONE, ONE, MAX | ONE, ONE, ADD | CWM_B" becomes {13, 1, 1, 1, 0x8008, 1, 1, 0x8006, 4}.
    std::vector<uint32_t> numbers;
    for (const std::string& value : TableRows::Values(row))
    {
        const auto named = kGLValues.find(value);
        // Names are looked up before any parsing, because strtoul would turn "on" or "LESS" into
        // 0. The match is exact, case included.
        if (named != kGLValues.end())
        {
            numbers.push_back(named->second);
            continue;
        }
        char* end = nullptr;
        // Base 0 lets the rows mix decimal and hexadecimal: "10" is ten, and "0x0A" is ten too. A
        // leading zero would mean octal, so "010" would be read as 8.
        numbers.push_back(static_cast<uint32_t>(std::strtoul(value.c_str(), &end, 0)));
        // strtoul leaves end at the first character it did not use. A misspelt name such as
        // "ALWAY" yields 0 with end still on the 'A'; without this check it would match any field
        // that happens to be 0. The check is non-fatal, since gtest's fatal ones need a void
        // function, and the number is already stored, so later columns keep their places.
        EXPECT_EQ(*end, '\0') << "unknown value \"" << value << "\" in " << row;
    }
    return numbers;
}

// Each state against its row: the row's number, then the fields in order.
template <size_t N, class TDesc, class TFields>
void ExpectTableMatchesRows(const char* const (&rows)[N], const TDesc (&table)[N], TFields fields)
{
    // N is deduced from the rows and from the table, so a state added to one without the other
    // does not compile. The loop therefore needs no length check.
    for (uint32_t i = 0; i < N; ++i)
    {
        // The fields callback has to list the members in the column order of the rows; nothing
        // else links a column to a member.
        std::vector<uint32_t> actual = fields(table[i]);
        // The table index goes in front to meet the number written in the row. A row at position 3
        // that starts with "4" fails here even when the rest of its cells match.
        actual.insert(actual.begin(), i);
        // Whole vectors are compared, so a missing or extra column fails by length as well as by
        // value. The message prints the row, and the loop goes on to report further mismatches in
        // the same run.
        EXPECT_EQ(Numbers(rows[i]), actual) << rows[i];
    }
}

// The table tests turn names into numbers through kGLValues and never through the engine's
// constants. This test ties the two together, so a constant with a wrong value is reported by its
// own name and not just as a mismatch in the rows that use it.
TEST(RenderStates, NamedConstantsHoldTheOpenGLValues)
{
    // The left side is the key in kGLValues, spelt as the rows spell it, which is why BLEND_ZERO,
    // CMP_LESS and SOP_KEEP appear as "ZERO", "LESS" and "KEEP". The four keys on, off, yes and no
    // have no constant to compare with. A new name used in a row needs an entry in the map and, if
    // a constant stands behind it, one here.
    const std::pair<const char*, uint32_t> constants[] = {
        {"FILL_SOLID", FILL_SOLID},
        {"FILL_WIREFRAME", FILL_WIREFRAME},
        {"CULL_BACK", CULL_BACK},
        {"CULL_FRONT", CULL_FRONT},
        {"CULL_NONE", CULL_NONE},
        {"ADRESS_WRAP", ADRESS_WRAP},
        {"ADRESS_CLAMP", ADRESS_CLAMP},
        {"ADRESS_MIRROR", ADRESS_MIRROR},
        {"FILTER_ANISOTROPIC", FILTER_ANISOTROPIC},
        {"FILTER_MIN_MAG_MIP_LINEAR", FILTER_MIN_MAG_MIP_LINEAR},
        {"FILTER_MIN_MAG_LINEAR_MIP_POINT", FILTER_MIN_MAG_LINEAR_MIP_POINT},
        {"FILTER_MIN_MAG_MIP_POINT", FILTER_MIN_MAG_MIP_POINT},
        {"FILTER_SHADOW_MAP", FILTER_SHADOW_MAP},
        {"DEPTH_CMP_NEVER", DEPTH_CMP_NEVER},
        {"DEPTH_CMP_LESS", DEPTH_CMP_LESS},
        {"ZERO", BLEND_ZERO},
        {"ONE", BLEND_ONE},
        {"SRC_ALPHA", BLEND_SRC_ALPHA},
        {"INV_SRC_ALPHA", BLEND_INV_SRC_ALPHA},
        {"DEST_ALPHA", BLEND_DEST_ALPHA},
        {"INV_DEST_ALPHA", BLEND_INV_DEST_ALPHA},
        {"DEST_COLOR", BLEND_DEST_COLOR},
        {"ADD", BLEND_OP_ADD},
        {"MAX", BLEND_OP_MAX},
        {"CWM_NONE", CWM_NONE},
        {"CWM_R", CWM_R},
        {"CWM_G", CWM_G},
        {"CWM_B", CWM_B},
        {"CWM_A", CWM_A},
        {"CWM_RGB", CWM_RGB},
        {"CWM_RGBA", CWM_RGBA},
        {"LESS", CMP_LESS},
        {"EQUAL", CMP_EQUAL},
        {"LESS_EQUAL", CMP_LESS_EQUAL},
        {"NOT_EQUAL", CMP_NOT_EQUAL},
        {"GREATER_EQUAL", CMP_GREATER_EQUAL},
        {"ALWAYS", CMP_ALWAYS},
        {"KEEP", SOP_KEEP},
        {"REPLACE", SOP_REPLACE},
    };
    // at() throws for a name the map lacks, which gtest reports as a failure of this test; the
    // const map has no operator[] to fall back on.
    for (const auto& [name, value] : constants)
        EXPECT_EQ(value, kGLValues.at(name)) << name;
}

// number | fill | cull | scissor
const char* const kRasterizerRows[] = {
    "0 | FILL_SOLID | CULL_BACK | off",     "1 | FILL_SOLID | CULL_FRONT | off",
    "2 | FILL_SOLID | CULL_NONE | off",     "3 | FILL_SOLID | CULL_NONE | on",
    "4 | FILL_WIREFRAME | CULL_BACK | off", "5 | FILL_WIREFRAME | CULL_FRONT | off",
    "6 | FILL_WIREFRAME | CULL_NONE | off", "7 | FILL_WIREFRAME | CULL_NONE | on",
};

// States 4 to 7 repeat the culling and scissor settings of 0 to 3 in wireframe, so state 1 and
// state 5 differ in fill mode alone.
TEST(RenderStates, RasterizerTableMatchesItsRows)
{
    ExpectTableMatchesRows(kRasterizerRows, GRasterizerStateDescArr,
                           [](const SRasterizerStateDesc& desc) {
                               // The scissor flag is compared as a number: "on" is 1, so any other
                               // non-zero value in the field would fail.
                               return std::vector<uint32_t>{desc.m_fillMode, desc.m_cullFace, desc.m_scissorEnable};
                           });
}

// number | filter | address | comparison
const char* const kSamplerRows[] = {
    "0 | FILTER_ANISOTROPIC | ADRESS_WRAP | DEPTH_CMP_NEVER",
    "1 | FILTER_ANISOTROPIC | ADRESS_CLAMP | DEPTH_CMP_NEVER",
    "2 | FILTER_MIN_MAG_MIP_LINEAR | ADRESS_WRAP | DEPTH_CMP_NEVER",
    "3 | FILTER_MIN_MAG_MIP_LINEAR | ADRESS_CLAMP | DEPTH_CMP_NEVER",
    "4 | FILTER_MIN_MAG_LINEAR_MIP_POINT | ADRESS_WRAP | DEPTH_CMP_NEVER",
    "5 | FILTER_MIN_MAG_LINEAR_MIP_POINT | ADRESS_CLAMP | DEPTH_CMP_NEVER",
    "6 | FILTER_MIN_MAG_LINEAR_MIP_POINT | ADRESS_MIRROR | DEPTH_CMP_NEVER",
    "7 | FILTER_MIN_MAG_MIP_POINT | ADRESS_WRAP | DEPTH_CMP_NEVER",
    "8 | FILTER_MIN_MAG_MIP_POINT | ADRESS_CLAMP | DEPTH_CMP_NEVER",
    "9 | FILTER_SHADOW_MAP | ADRESS_WRAP | DEPTH_CMP_LESS",
};

// FILTER_ANISOTROPIC and FILTER_MIN_MAG_MIP_LINEAR are both 0x2703, so states 0 and 2 hold the
// same three values, as do 1 and 3. Only the shadow map sampler, state 9, compares depth with
// anything but DEPTH_CMP_NEVER.
TEST(RenderStates, SamplerTableMatchesItsRows)
{
    ExpectTableMatchesRows(kSamplerRows, GSamplerStateDescArr,
                           [](const SSamplerStateDesc& desc) {
                               return std::vector<uint32_t>{desc.m_filter, desc.m_address, desc.m_depthCompare};
                           });
}

// number | on | colour src, dst, op | alpha src, dst, op | mask
const char* const kBlendRows[] = {
    "0 | no | ONE, ZERO, ADD | ONE, ZERO, ADD | CWM_NONE",
    "1 | no | ONE, ZERO, ADD | ONE, ZERO, ADD | CWM_RGBA",
    "2 | no | ONE, ZERO, ADD | ONE, ZERO, ADD | CWM_RGB",
    "3 | no | ONE, ZERO, ADD | ONE, ZERO, ADD | CWM_R",
    "4 | no | ONE, ZERO, ADD | ONE, ZERO, ADD | CWM_G",
    "5 | no | ONE, ZERO, ADD | ONE, ZERO, ADD | CWM_B",
    "6 | no | ONE, ZERO, ADD | ONE, ZERO, ADD | CWM_A",
    "7 | yes | SRC_ALPHA, INV_SRC_ALPHA, ADD | SRC_ALPHA, INV_SRC_ALPHA, ADD | CWM_RGBA",
    "8 | yes | SRC_ALPHA, INV_SRC_ALPHA, ADD | SRC_ALPHA, INV_SRC_ALPHA, ADD | CWM_RGB",
    "9 | yes | ONE, ONE, ADD | ONE, ONE, ADD | CWM_RGBA",
    "10 | yes | ONE, ONE, ADD | ONE, ONE, ADD | CWM_RGB",
    "11 | yes | ONE, ONE, MAX | ONE, ONE, ADD | CWM_R",
    "12 | yes | ONE, ONE, MAX | ONE, ONE, ADD | CWM_G",
    "13 | yes | ONE, ONE, MAX | ONE, ONE, ADD | CWM_B",
    "14 | yes | ONE, INV_SRC_ALPHA, ADD | ONE, INV_SRC_ALPHA, ADD | CWM_RGBA",
    "15 | yes | ONE, INV_SRC_ALPHA, ADD | ONE, INV_SRC_ALPHA, ADD | CWM_RGB",
    "16 | yes | DEST_COLOR, ZERO, ADD | DEST_ALPHA, ZERO, ADD | CWM_RGBA",
    "17 | yes | DEST_COLOR, ZERO, ADD | DEST_ALPHA, ZERO, ADD | CWM_RGB",
    "18 | yes | INV_DEST_ALPHA, DEST_ALPHA, ADD | INV_DEST_ALPHA, DEST_ALPHA, ADD | CWM_RGBA",
    "19 | yes | INV_DEST_ALPHA, DEST_ALPHA, ADD | INV_DEST_ALPHA, DEST_ALPHA, ADD | CWM_RGB",
    "20 | yes | SRC_ALPHA, INV_SRC_ALPHA, ADD | ZERO, INV_SRC_ALPHA, ADD | CWM_RGBA",
    "21 | yes | ONE, INV_SRC_ALPHA, ADD | ZERO, INV_SRC_ALPHA, ADD | CWM_RGBA",
};

// States 0 to 6 have blending off, yet their factors and operations are still compared and must
// hold ONE, ZERO, ADD.
TEST(RenderStates, BlendTableMatchesItsRows)
{
    ExpectTableMatchesRows(kBlendRows, GBlendStateDescArr,
                           [](const SBlendStateDesc& desc)
                           {
                               // Colour and alpha are read separately because they differ in
                               // several states: 11 to 13 take MAX for colour but ADD for alpha,
                               // and 20 and 21 use ZERO as the alpha source. The mask is a sum of
                               // channel bits, so CWM_RGB is 1 + 2 + 4 = 7.
                               return std::vector<uint32_t>{desc.m_blendEnable, desc.m_srcColor, desc.m_destColor,
                                                            desc.m_colorOp,     desc.m_srcAlpha, desc.m_destAlpha,
                                                            desc.m_alphaOp,     desc.m_writeMask};
                           });
}

// number | depth test, write, func | stencil test, ref, read, write | stencil func, pass op
const char* const kDepthStencilRows[] = {
    "0 | on, on, LESS | off, 0, 0xFF, 0xFF | ALWAYS, KEEP",
    "1 | on, on, LESS | off, 4, 0xFF, 0xFF | ALWAYS, KEEP",
    "2 | on, on, ALWAYS | off, 0, 0xFF, 0xFF | ALWAYS, KEEP",
    "3 | off, off, ALWAYS | off, 0, 0xFF, 0xFF | ALWAYS, KEEP",
    "4 | on, off, LESS | off, 0, 0xFF, 0xFF | ALWAYS, KEEP",
    "5 | on, off, EQUAL | off, 0, 0xFF, 0xFF | ALWAYS, KEEP",
    "6 | on, off, LESS_EQUAL | off, 0, 0xFF, 0xFF | ALWAYS, KEEP",
    "7 | off, off, ALWAYS | on, 0xFF, 0xFF, 0xFF | ALWAYS, REPLACE",
    "8 | on, on, ALWAYS | on, 0xFF, 0xFF, 0xFF | ALWAYS, REPLACE",
    "9 | on, on, LESS | on, 3, 2, 5 | NOT_EQUAL, REPLACE",
    "10 | on, on, LESS | on, 2, 2, 5 | NOT_EQUAL, REPLACE",
    "11 | on, on, LESS | on, 7, 2, 5 | NOT_EQUAL, REPLACE",
    "12 | on, on, LESS | on, 6, 2, 5 | NOT_EQUAL, REPLACE",
    "13 | on, on, LESS | on, 3, 0, 3 | ALWAYS, REPLACE",
    "14 | on, on, LESS | on, 2, 0, 3 | ALWAYS, REPLACE",
    "15 | on, on, LESS | on, 3, 2, 5 | ALWAYS, REPLACE",
    "16 | on, on, LESS | on, 2, 2, 5 | ALWAYS, REPLACE",
    "17 | on, off, LESS | on, 3, 2, 5 | NOT_EQUAL, REPLACE",
    "18 | on, off, LESS | on, 3, 2, 3 | ALWAYS, KEEP",
    "19 | on, off, LESS | on, 7, 6, 5 | NOT_EQUAL, REPLACE",
    "20 | on, on, LESS | on, 3, 2, 5 | NOT_EQUAL, REPLACE",
    "21 | on, on, LESS | on, 2, 2, 5 | NOT_EQUAL, REPLACE",
    "22 | on, on, LESS | on, 9, 10, 5 | EQUAL, REPLACE",
    "23 | on, off, LESS | on, 8, 0, 8 | ALWAYS, REPLACE",
    "24 | on, off, EQUAL | on, 0, 2, 0 | EQUAL, KEEP",
    "25 | on, off, EQUAL | on, 4, 6, 0 | EQUAL, KEEP",
    "26 | on, off, LESS_EQUAL | on, 0, 2, 0 | EQUAL, KEEP",
    "27 | on, off, EQUAL | on, 8, 10, 0 | EQUAL, KEEP",
    "28 | on, off, LESS_EQUAL | on, 0, 2, 0 | EQUAL, KEEP",
    "29 | off, off, ALWAYS | on, 1, 1, 0 | EQUAL, KEEP",
    "30 | off, off, ALWAYS | on, 1, 3, 0 | EQUAL, KEEP",
    "31 | on, off, LESS_EQUAL | on, 1, 1, 0 | EQUAL, KEEP",
    "32 | on, off, LESS_EQUAL | on, 1, 1, 0 | EQUAL, KEEP",
    "33 | on, off, GREATER_EQUAL | on, 1, 1, 0 | EQUAL, KEEP",
    "34 | on, off, LESS | on, 0, 2, 0 | EQUAL, KEEP",
    "35 | off, off, ALWAYS | on, 0, 2, 0 | EQUAL, KEEP",
    "36 | off, off, ALWAYS | on, 0, 2, 0 | EQUAL, KEEP",
    "37 | on, off, LESS | on, 4, 2, 0 | EQUAL, REPLACE",
    "38 | off, off, ALWAYS | on, 4, 4, 0 | EQUAL, KEEP",
    "39 | off, off, ALWAYS | on, 2, 2, 0 | NOT_EQUAL, KEEP",
};

// The reference is masked on both reading and writing, so its value alone does not tell what a
// state does. State 9 has reference 3, read mask 2 and write mask 5: NOT_EQUAL passes where bit 1
// is clear, and REPLACE then sets bit 0 and clears bit 2. In state 37 the write mask is 0, so its
// REPLACE changes nothing.
TEST(RenderStates, DepthStencilTableMatchesItsRows)
{
    ExpectTableMatchesRows(kDepthStencilRows, GDepthStencilStateDescArr,
                           [](const SDepthStencilStateDesc& desc)
                           {
                               // The masks come before the function here, while the record rows
                               // further down put the function before the reference; the two lists
                               // cannot be swapped. State 9 gives 1, 1, 0x201, 1, 3, 2, 5, 0x205,
                               // 0x1E01.
                               return std::vector<uint32_t>{
                                   desc.m_depthEnable,      desc.m_depthWrite,  desc.m_depthFunc,
                                   desc.m_stencilEnable,    desc.m_stencilRef,  desc.m_stencilReadMask,
                                   desc.m_stencilWriteMask, desc.m_stencilFunc, desc.m_stencilPassOp};
                           });
    // The reserved byte is set in two states only.
    for (uint32_t i = 0; i < DSS_COUNT; ++i)
        EXPECT_EQ(GDepthStencilStateDescArr[i].m_reserved, i == 32 || i == 33 ? 1 : 0) << "state " << i;
}

TEST(RenderStates, HiStencilTableHoldsItsThreeStates)
{
    // The three rows also fix the size of the table, since the helper accepts only arrays of equal
    // length. Row 2 reads as {2, 1, 2, 2, 0x202}.
    const char* const rows[] = {"0 | 0, 0, 0, ALWAYS", "1 | 1, 1, 1, EQUAL", "2 | 1, 2, 2, EQUAL"};
    ExpectTableMatchesRows(
        rows, GHiStencilStateDescArr,
        [](const SHiStencilStateDesc& desc) {
            return std::vector<uint32_t>{desc.m_enable, desc.m_reference, desc.m_mask, desc.m_compare};
        });
}

// The OpenGL records the driver builds, against the record columns of the
// design: the write mask split into red, green, blue, alpha flags; the
// stencil-fail and depth-fail operations always keep.

// number | on | colour src, dst, op | alpha src, dst, op | write r, g, b, a
const char* const kBlendRecordRows[] = {
    "0 | off | ONE, ZERO, ADD | ONE, ZERO, ADD | 0, 0, 0, 0",
    "3 | off | ONE, ZERO, ADD | ONE, ZERO, ADD | 1, 0, 0, 0",
    "4 | off | ONE, ZERO, ADD | ONE, ZERO, ADD | 0, 1, 0, 0",
    "5 | off | ONE, ZERO, ADD | ONE, ZERO, ADD | 0, 0, 1, 0",
    "6 | off | ONE, ZERO, ADD | ONE, ZERO, ADD | 0, 0, 0, 1",
    "8 | on | SRC_ALPHA, INV_SRC_ALPHA, ADD | SRC_ALPHA, INV_SRC_ALPHA, ADD | 1, 1, 1, 0",
    "13 | on | ONE, ONE, MAX | ONE, ONE, ADD | 0, 0, 1, 0",
    "21 | on | ONE, INV_SRC_ALPHA, ADD | ZERO, INV_SRC_ALPHA, ADD | 1, 1, 1, 1",
};

// number | depth test, write, func | stencil test, func, ref, read, write | fail, depth fail, pass
const char* const kDepthStencilRecordRows[] = {
    "3 | off, off, ALWAYS | off, ALWAYS, 0, 0xFF, 0xFF | KEEP, KEEP, KEEP",
    "9 | on, on, LESS | on, NOT_EQUAL, 3, 0x02, 0x05 | KEEP, KEEP, REPLACE",
    "22 | on, on, LESS | on, EQUAL, 9, 0x0A, 0x05 | KEEP, KEEP, REPLACE",
    "37 | on, off, LESS | on, EQUAL, 4, 0x02, 0x00 | KEEP, KEEP, REPLACE",
    "39 | off, off, ALWAYS | on, NOT_EQUAL, 2, 0x02, 0x00 | KEEP, KEEP, KEEP",
};

// Each row's record, built from the descriptor the row's number names,
// against the row: the number, then the record's fields in order.
template <size_t N, class TFields>
void ExpectRecordsMatchRows(const char* const (&rows)[N], TFields fields)
{
    // The loop runs over the rows and not over a table, so the rows may be a sample with gaps,
    // such as blend states 0, 3, 4. Nothing here notices a state that has no row.
    for (const char* row : rows)
    {
        // The row is parsed first because its number selects the descriptor. That number is used
        // as an array index unchecked, so it must be a valid state of the table the callback
        // reads.
        const std::vector<uint32_t> expected = Numbers(row);
        std::vector<uint32_t> actual = fields(expected[0]);
        // This number is copied from the row and cannot mismatch; it only lines the two vectors
        // up.
        actual.insert(actual.begin(), expected[0]);
        EXPECT_EQ(expected, actual) << row;
    }
}

// The descriptors themselves are checked by the table tests, so when those pass, a failure here
// points to the conversion. The blend sample includes each channel written alone, in states 3 to
// 6, which would expose two swapped channel flags.
TEST(RenderStates, OpenGLRecordsFollowTheirDescriptors)
{
    ExpectRecordsMatchRows(kBlendRecordRows,
                           [](uint32_t state)
                           {
                               const GLBlendState r = MakeGLBlendState(GBlendStateDescArr[state]);
                               // The channel flags must be 0 or 1, not the bit taken from the
                               // mask: state 5 has mask 4 and expects blue to be 1. State 8, with
                               // mask 7, expects 1, 1, 1, 0.
                               return std::vector<uint32_t>{r.m_enable,     r.m_srcColor,  r.m_destColor, r.m_colorOp,
                                                            r.m_srcAlpha,   r.m_destAlpha, r.m_alphaOp,   r.m_writeRed,
                                                            r.m_writeGreen, r.m_writeBlue, r.m_writeAlpha};
                           });
    ExpectRecordsMatchRows(kDepthStencilRecordRows,
                           [](uint32_t state)
                           {
                               const GLDepthStencilState r = MakeGLDepthStencilState(GDepthStencilStateDescArr[state]);
                               // The two fail operations have no column in the descriptor rows.
                               // State 9 shows that REPLACE must reach the pass operation alone:
                               // 0x1E00, 0x1E00, 0x1E01. State 3 shows that the reference and
                               // masks are carried over even with the stencil test off.
                               return std::vector<uint32_t>{
                                   r.m_depthEnable,   r.m_depthWrite,  r.m_depthFunc,       r.m_stencilEnable,
                                   r.m_stencilFunc,   r.m_stencilRef,  r.m_stencilReadMask, r.m_stencilWriteMask,
                                   r.m_stencilFailOp, r.m_depthFailOp, r.m_stencilPassOp};
                           });
    // The descriptor rows serve again because the record has the same three columns, so all eight
    // states are covered. CULL_NONE stays 0 in the record; that is no face OpenGL can cull, so 0
    // has to be read as culling off.
    ExpectRecordsMatchRows(kRasterizerRows,
                           [](uint32_t state)
                           {
                               const GLRasterState r = MakeGLRasterState(GRasterizerStateDescArr[state]);
                               return std::vector<uint32_t>{r.m_fillMode, r.m_cullFace, r.m_scissorEnable};
                           });
}

TEST(RenderStates, PrimitiveTypesSelectTheirOpenGLModes)
{
    // GL_POINTS, GL_POINTS, GL_LINES, GL_TRIANGLES, GL_TRIANGLE_STRIP, quads, 14
    const uint32_t modes[PT_COUNT] = {0, 0, 1, 4, 5, 7, 14};
    // Types 0 and 1 both expect mode 0. The expected array is sized by PT_COUNT, so if the count
    // grows without a new value here, the added type is expected to be 0 as well, while a surplus
    // value does not compile.
    for (uint32_t type = 0; type < PT_COUNT; ++type)
        EXPECT_EQ(GPrimTypeModes[type], modes[type]) << "type " << type;
}

} // namespace
