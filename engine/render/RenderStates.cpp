/*
 * Describes the fixed-function render states as constant tables and turns a description into the
 * plain structs the OpenGL side works with. A state's enumeration value is its row index, so a new
 * state needs its row at the same position as its enumerator. The array bounds come from the
 * enumeration counts: a row too many does not compile, but a missing one is silently zero-filled
 * at the end. The three Make functions read only the row they are given and return by value, so
 * they share no state and may be called in any order.
 */
#include "engine/render/RenderStates.h"

// One row per state, in enumeration order; the tables are constant data and
// need no start-up code.

constinit const SRasterizerStateDesc GRasterizerStateDescArr[RS_COUNT] = {
    // fill, cull, scissor
    {FILL_SOLID, CULL_BACK, false},     {FILL_SOLID, CULL_FRONT, false},    {FILL_SOLID, CULL_NONE, false},
    {FILL_SOLID, CULL_NONE, true},      {FILL_WIREFRAME, CULL_BACK, false}, {FILL_WIREFRAME, CULL_FRONT, false},
    {FILL_WIREFRAME, CULL_NONE, false}, {FILL_WIREFRAME, CULL_NONE, true},
};

// Filters come as wrap then clamp, but the mirror row at index 6 breaks the even and odd pattern:
// 4 is wrap and 5 clamp, then 7 is wrap and 8 clamp. Address modes therefore cannot be derived
// from the parity of the index. Only the last row compares depth.
constinit const SSamplerStateDesc GSamplerStateDescArr[SS_COUNT] = {
    // filter, address, depth comparison
    {FILTER_ANISOTROPIC, ADRESS_WRAP, DEPTH_CMP_NEVER},
    {FILTER_ANISOTROPIC, ADRESS_CLAMP, DEPTH_CMP_NEVER},
    {FILTER_MIN_MAG_MIP_LINEAR, ADRESS_WRAP, DEPTH_CMP_NEVER},
    {FILTER_MIN_MAG_MIP_LINEAR, ADRESS_CLAMP, DEPTH_CMP_NEVER},
    {FILTER_MIN_MAG_LINEAR_MIP_POINT, ADRESS_WRAP, DEPTH_CMP_NEVER},
    {FILTER_MIN_MAG_LINEAR_MIP_POINT, ADRESS_CLAMP, DEPTH_CMP_NEVER},
    {FILTER_MIN_MAG_LINEAR_MIP_POINT, ADRESS_MIRROR, DEPTH_CMP_NEVER},
    {FILTER_MIN_MAG_MIP_POINT, ADRESS_WRAP, DEPTH_CMP_NEVER},
    {FILTER_MIN_MAG_MIP_POINT, ADRESS_CLAMP, DEPTH_CMP_NEVER},
    {FILTER_SHADOW_MAP, ADRESS_WRAP, DEPTH_CMP_LESS},
};

namespace
{
// With ONE and ADD this gives source * 1 + target * 0, the source unchanged, so the rows with
// blending off describe the same result as no blending.
constexpr uint32_t ZERO = BLEND_ZERO;
constexpr uint32_t ONE = BLEND_ONE;
// Ordinary transparency pairs this with INV_SRC_A: source 0.8 at alpha 0.25 over 0.4 gives 0.2 +
// 0.3 = 0.5.
constexpr uint32_t SRC_A = BLEND_SRC_ALPHA;
constexpr uint32_t INV_SRC_A = BLEND_INV_SRC_ALPHA;
constexpr uint32_t DEST_A = BLEND_DEST_ALPHA;
constexpr uint32_t INV_DEST_A = BLEND_INV_DEST_ALPHA;
// With ZERO for the target this multiplies the two colours: 0.5 over 0.8 gives 0.4. The alpha
// columns use DEST_A for the same product.
constexpr uint32_t DEST_C = BLEND_DEST_COLOR;
constexpr uint32_t ADD = BLEND_OP_ADD;
// OpenGL ignores the blend factors for this operation, so the ONE entries beside it have no
// effect. These rows keep ADD for alpha, which their single-channel masks never write.
constexpr uint32_t MAX = BLEND_OP_MAX;
} // namespace

// clang-format off
constinit const SBlendStateDesc GBlendStateDescArr[BS_COUNT] = {
    // on     colour src, dst, op       alpha src, dst, op        mask
    {false, ONE,        ZERO,      ADD, ONE,        ZERO,      ADD, CWM_NONE},
    {false, ONE,        ZERO,      ADD, ONE,        ZERO,      ADD, CWM_RGBA},
    {false, ONE,        ZERO,      ADD, ONE,        ZERO,      ADD, CWM_RGB},
    {false, ONE,        ZERO,      ADD, ONE,        ZERO,      ADD, CWM_R},
    {false, ONE,        ZERO,      ADD, ONE,        ZERO,      ADD, CWM_G},
    {false, ONE,        ZERO,      ADD, ONE,        ZERO,      ADD, CWM_B},
    {false, ONE,        ZERO,      ADD, ONE,        ZERO,      ADD, CWM_A},
    {true,  SRC_A,      INV_SRC_A, ADD, SRC_A,      INV_SRC_A, ADD, CWM_RGBA},
    {true,  SRC_A,      INV_SRC_A, ADD, SRC_A,      INV_SRC_A, ADD, CWM_RGB},
    {true,  ONE,        ONE,       ADD, ONE,        ONE,       ADD, CWM_RGBA},
    {true,  ONE,        ONE,       ADD, ONE,        ONE,       ADD, CWM_RGB},
    {true,  ONE,        ONE,       MAX, ONE,        ONE,       ADD, CWM_R},
    {true,  ONE,        ONE,       MAX, ONE,        ONE,       ADD, CWM_G},
    {true,  ONE,        ONE,       MAX, ONE,        ONE,       ADD, CWM_B},
    {true,  ONE,        INV_SRC_A, ADD, ONE,        INV_SRC_A, ADD, CWM_RGBA},
    {true,  ONE,        INV_SRC_A, ADD, ONE,        INV_SRC_A, ADD, CWM_RGB},
    {true,  DEST_C,     ZERO,      ADD, DEST_A,     ZERO,      ADD, CWM_RGBA},
    {true,  DEST_C,     ZERO,      ADD, DEST_A,     ZERO,      ADD, CWM_RGB},
    {true,  INV_DEST_A, DEST_A,    ADD, INV_DEST_A, DEST_A,    ADD, CWM_RGBA},
    {true,  INV_DEST_A, DEST_A,    ADD, INV_DEST_A, DEST_A,    ADD, CWM_RGB},
    {true,  SRC_A,      INV_SRC_A, ADD, ZERO,       INV_SRC_A, ADD, CWM_RGBA},
    {true,  ONE,        INV_SRC_A, ADD, ZERO,       INV_SRC_A, ADD, CWM_RGBA},
};
// clang-format on

namespace
{
constexpr uint32_t LESS = CMP_LESS;
// As a depth test this passes only where an earlier draw left exactly the same depth, so both
// draws must compute positions identically. As a stencil test it compares under the read mask: in
// row 25, reference 4 and mask 6 accept a stored 5 (5 & 6 = 4) and refuse a stored 6.
constexpr uint32_t EQUAL = CMP_EQUAL;
constexpr uint32_t LESS_EQUAL = CMP_LESS_EQUAL;
// Row 9 (reference 3, read 2, write 5) passes where bit 2 is clear. A stored 4 passes and becomes
// 1: bit 1 is set, bit 4 cleared and bit 2 left alone by the write mask.
constexpr uint32_t NOT_EQUAL = CMP_NOT_EQUAL;
constexpr uint32_t GREATER_EQUAL = CMP_GREATER_EQUAL;
// OpenGL writes no depth while the depth test is off, so rows 2 and 8, which write depth
// unconditionally, keep the test on with this function.
constexpr uint32_t ALWAYS = CMP_ALWAYS;
constexpr uint32_t KEEP = SOP_KEEP;
// Stores the reference through the write mask, and only where stencil and depth tests both pass.
// Row 23 writes 8 under mask 8, turning a stored 3 into 11.
constexpr uint32_t REPLACE = SOP_REPLACE;
} // namespace

// clang-format off
constinit const SDepthStencilStateDesc GDepthStencilStateDescArr[DSS_COUNT] = {
    // depth test, write, func    reserved  stencil test, ref, read, write  func, pass op
    {true,  true,  LESS,          0, false, 0,    0xFF, 0xFF, ALWAYS,    KEEP},    // 0
    {true,  true,  LESS,          0, false, 4,    0xFF, 0xFF, ALWAYS,    KEEP},
    {true,  true,  ALWAYS,        0, false, 0,    0xFF, 0xFF, ALWAYS,    KEEP},
    {false, false, ALWAYS,        0, false, 0,    0xFF, 0xFF, ALWAYS,    KEEP},
    {true,  false, LESS,          0, false, 0,    0xFF, 0xFF, ALWAYS,    KEEP},
    {true,  false, EQUAL,         0, false, 0,    0xFF, 0xFF, ALWAYS,    KEEP},    // 5
    {true,  false, LESS_EQUAL,    0, false, 0,    0xFF, 0xFF, ALWAYS,    KEEP},
    {false, false, ALWAYS,        0, true,  0xFF, 0xFF, 0xFF, ALWAYS,    REPLACE},
    {true,  true,  ALWAYS,        0, true,  0xFF, 0xFF, 0xFF, ALWAYS,    REPLACE},
    {true,  true,  LESS,          0, true,  3,    2,    5,    NOT_EQUAL, REPLACE},
    {true,  true,  LESS,          0, true,  2,    2,    5,    NOT_EQUAL, REPLACE}, // 10
    {true,  true,  LESS,          0, true,  7,    2,    5,    NOT_EQUAL, REPLACE},
    {true,  true,  LESS,          0, true,  6,    2,    5,    NOT_EQUAL, REPLACE},
    {true,  true,  LESS,          0, true,  3,    0,    3,    ALWAYS,    REPLACE},
    {true,  true,  LESS,          0, true,  2,    0,    3,    ALWAYS,    REPLACE},
    {true,  true,  LESS,          0, true,  3,    2,    5,    ALWAYS,    REPLACE}, // 15
    {true,  true,  LESS,          0, true,  2,    2,    5,    ALWAYS,    REPLACE},
    {true,  false, LESS,          0, true,  3,    2,    5,    NOT_EQUAL, REPLACE},
    {true,  false, LESS,          0, true,  3,    2,    3,    ALWAYS,    KEEP},
    {true,  false, LESS,          0, true,  7,    6,    5,    NOT_EQUAL, REPLACE},
    {true,  true,  LESS,          0, true,  3,    2,    5,    NOT_EQUAL, REPLACE}, // 20
    {true,  true,  LESS,          0, true,  2,    2,    5,    NOT_EQUAL, REPLACE},
    {true,  true,  LESS,          0, true,  9,    10,   5,    EQUAL,     REPLACE},
    {true,  false, LESS,          0, true,  8,    0,    8,    ALWAYS,    REPLACE},
    {true,  false, EQUAL,         0, true,  0,    2,    0,    EQUAL,     KEEP},
    {true,  false, EQUAL,         0, true,  4,    6,    0,    EQUAL,     KEEP},    // 25
    {true,  false, LESS_EQUAL,    0, true,  0,    2,    0,    EQUAL,     KEEP},
    {true,  false, EQUAL,         0, true,  8,    10,   0,    EQUAL,     KEEP},
    {true,  false, LESS_EQUAL,    0, true,  0,    2,    0,    EQUAL,     KEEP},
    {false, false, ALWAYS,        0, true,  1,    1,    0,    EQUAL,     KEEP},
    {false, false, ALWAYS,        0, true,  1,    3,    0,    EQUAL,     KEEP},    // 30
    {true,  false, LESS_EQUAL,    0, true,  1,    1,    0,    EQUAL,     KEEP},
    {true,  false, LESS_EQUAL,    1, true,  1,    1,    0,    EQUAL,     KEEP},
    {true,  false, GREATER_EQUAL, 1, true,  1,    1,    0,    EQUAL,     KEEP},
    {true,  false, LESS,          0, true,  0,    2,    0,    EQUAL,     KEEP},
    {false, false, ALWAYS,        0, true,  0,    2,    0,    EQUAL,     KEEP},    // 35
    {false, false, ALWAYS,        0, true,  0,    2,    0,    EQUAL,     KEEP},
    {true,  false, LESS,          0, true,  4,    2,    0,    EQUAL,     REPLACE},
    {false, false, ALWAYS,        0, true,  4,    4,    0,    EQUAL,     KEEP},
    {false, false, ALWAYS,        0, true,  2,    2,    0,    NOT_EQUAL, KEEP},
};
// clang-format on

constinit const SHiStencilStateDesc GHiStencilStateDescArr[HSS_COUNT] = {
    {0, 0, 0, CMP_ALWAYS},
    {1, 1, 1, CMP_EQUAL},
    {1, 2, 2, CMP_EQUAL},
};

// Indexed by primitive type. The first two types share mode 0, so a mode cannot be mapped back to
// its type.
constinit const uint32_t GPrimTypeModes[PT_COUNT] = {
    0, // GL_POINTS
    0, // GL_POINTS
    1, // GL_LINES
    4, // GL_TRIANGLES
    5, // GL_TRIANGLE_STRIP
    7, // quads
    14,
};

GLBlendState MakeGLBlendState(const SBlendStateDesc& desc)
{
    // The initialisers are positional and must follow the field order of GLBlendState. The mask is
    // split because OpenGL switches each colour channel separately; comparing with 0 makes every
    // flag 0 or 1, so CWM_RGB becomes 1, 1, 1, 0.
    return {desc.m_blendEnable,
            desc.m_srcColor,
            desc.m_destColor,
            desc.m_colorOp,
            desc.m_srcAlpha,
            desc.m_destAlpha,
            desc.m_alphaOp,
            static_cast<uint8_t>((desc.m_writeMask & CWM_R) != 0),
            static_cast<uint8_t>((desc.m_writeMask & CWM_G) != 0),
            static_cast<uint8_t>((desc.m_writeMask & CWM_B) != 0),
            static_cast<uint8_t>((desc.m_writeMask & CWM_A) != 0)};
}

// The reserved column is not carried over, so rows 31 and 32, which differ only there, produce the
// same state.
GLDepthStencilState MakeGLDepthStencilState(const SDepthStencilStateDesc& desc)
{
    // The stencil function moves ahead of reference and read mask, unlike in the table. A row
    // names only the operation for a full pass; the two KEEP values leave the stencil untouched
    // when the stencil or depth test fails.
    return {desc.m_depthEnable, desc.m_depthWrite, desc.m_depthFunc,       desc.m_stencilEnable,
            desc.m_stencilFunc, desc.m_stencilRef, desc.m_stencilReadMask, desc.m_stencilWriteMask,
            SOP_KEEP,           SOP_KEEP,          desc.m_stencilPassOp};
}

// Scissoring belongs to the state: only rows 3 and 7 enable it, both without culling.
GLRasterState MakeGLRasterState(const SRasterizerStateDesc& desc)
{
    return {desc.m_fillMode, desc.m_cullFace, desc.m_scissorEnable};
}
