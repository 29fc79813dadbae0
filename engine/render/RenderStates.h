#pragma once
// The fixed render state tables of the graphics driver: rasterizer, sampler,
// blend, depth-stencil and hi-stencil state descriptions, indexed by their
// enumerations, the primitive types and their OpenGL modes. The driver builds
// its OpenGL state records (GLBlendState and its kin, below) from the
// rasterizer, blend and depth-stencil tables at initialisation and reads the
// sampler table whenever it (re)creates its samplers.
//
// The values of the named constants are the OpenGL ones, written as plain
// numbers so that no graphics header is needed to read the tables.
//
// Thread-safety: constant data, initialised before any code runs.

#include <cstdint>

// --- OpenGL values the tables hold ---
inline constexpr uint32_t FILL_SOLID = 0x1B02;     // GL_FILL
inline constexpr uint32_t FILL_WIREFRAME = 0x1B01; // GL_LINE

inline constexpr uint32_t CULL_BACK = 0x405;  // GL_BACK
inline constexpr uint32_t CULL_FRONT = 0x404; // GL_FRONT
inline constexpr uint32_t CULL_NONE = 0;      // culling off

inline constexpr uint32_t ADRESS_WRAP = 0x2901;   // GL_REPEAT
inline constexpr uint32_t ADRESS_CLAMP = 0x812F;  // GL_CLAMP_TO_EDGE
inline constexpr uint32_t ADRESS_MIRROR = 0x8370; // GL_MIRRORED_REPEAT

// The anisotropic filter is trilinear; the driver adds the anisotropy.
inline constexpr uint32_t FILTER_ANISOTROPIC = 0x2703;              // GL_LINEAR_MIPMAP_LINEAR
inline constexpr uint32_t FILTER_MIN_MAG_MIP_LINEAR = 0x2703;       // GL_LINEAR_MIPMAP_LINEAR
inline constexpr uint32_t FILTER_MIN_MAG_LINEAR_MIP_POINT = 0x2701; // GL_LINEAR_MIPMAP_NEAREST
inline constexpr uint32_t FILTER_MIN_MAG_MIP_POINT = 0x2700;        // GL_NEAREST_MIPMAP_NEAREST
inline constexpr uint32_t FILTER_SHADOW_MAP = 0x2601;               // GL_LINEAR

inline constexpr uint32_t DEPTH_CMP_NEVER = 0x200; // GL_NEVER
inline constexpr uint32_t DEPTH_CMP_LESS = 0x201;  // GL_LESS

inline constexpr uint32_t BLEND_ZERO = 0;
inline constexpr uint32_t BLEND_ONE = 1;
inline constexpr uint32_t BLEND_SRC_ALPHA = 0x302;      // GL_SRC_ALPHA
inline constexpr uint32_t BLEND_INV_SRC_ALPHA = 0x303;  // GL_ONE_MINUS_SRC_ALPHA
inline constexpr uint32_t BLEND_DEST_ALPHA = 0x304;     // GL_DST_ALPHA
inline constexpr uint32_t BLEND_INV_DEST_ALPHA = 0x305; // GL_ONE_MINUS_DST_ALPHA
inline constexpr uint32_t BLEND_DEST_COLOR = 0x306;     // GL_DST_COLOR

inline constexpr uint32_t BLEND_OP_ADD = 0x8006; // GL_FUNC_ADD
inline constexpr uint32_t BLEND_OP_MAX = 0x8008; // GL_MAX

// Colour write mask bits.
inline constexpr uint8_t CWM_NONE = 0;
inline constexpr uint8_t CWM_R = 1;
inline constexpr uint8_t CWM_G = 2;
inline constexpr uint8_t CWM_B = 4;
inline constexpr uint8_t CWM_A = 8;
inline constexpr uint8_t CWM_RGB = 7;
inline constexpr uint8_t CWM_RGBA = 15;

inline constexpr uint32_t CMP_LESS = 0x201;          // GL_LESS
inline constexpr uint32_t CMP_EQUAL = 0x202;         // GL_EQUAL
inline constexpr uint32_t CMP_LESS_EQUAL = 0x203;    // GL_LEQUAL
inline constexpr uint32_t CMP_NOT_EQUAL = 0x205;     // GL_NOTEQUAL
inline constexpr uint32_t CMP_GREATER_EQUAL = 0x206; // GL_GEQUAL
inline constexpr uint32_t CMP_ALWAYS = 0x207;        // GL_ALWAYS

inline constexpr uint32_t SOP_KEEP = 0x1E00;    // GL_KEEP
inline constexpr uint32_t SOP_REPLACE = 0x1E01; // GL_REPLACE

// --- Rasterizer states ---
enum ERasterizerState
{
    RS_SOLID_CULL_BACK = 0,
    RS_SOLID_CULL_FRONT = 1,
    RS_SOLID_CULL_NONE = 2,
    RS_SOLID_CULL_NONE_SCISSOR = 3,
    RS_WIREFRAME_CULL_BACK = 4,
    RS_WIREFRAME_CULL_FRONT = 5,
    RS_WIREFRAME_CULL_NONE = 6,
    RS_WIREFRAME_CULL_NONE_SCISSOR = 7,
    RS_COUNT = 8
};

// The fill mode applies to both faces; a cull face of CULL_NONE disables
// culling.
struct SRasterizerStateDesc
{
    uint32_t m_fillMode;
    uint32_t m_cullFace;
    bool m_scissorEnable;
};

// --- Sampler states ---
enum ESamplerState
{
    SS_ANISOTROPIC_WRAP = 0,
    SS_ANISOTROPIC_CLAMP = 1,
    SS_LINEAR_WRAP = 2,
    SS_LINEAR_CLAMP = 3,
    SS_LINEAR_MIP_POINT_WRAP = 4,
    SS_LINEAR_MIP_POINT_CLAMP = 5,
    SS_LINEAR_MIP_POINT_MIRROR = 6,
    SS_POINT_WRAP = 7,
    SS_POINT_CLAMP = 8,
    SS_SHADOW_MAP = 9,
    SS_COUNT = 10
};

struct SSamplerStateDesc
{
    uint32_t m_filter;
    uint32_t m_address;
    uint32_t m_depthCompare;
};

// --- Blend states ---
enum EBlendState
{
    BS_NO_COLOR_WRITE = 0,
    BS_OPAQUE = 1,
    BS_OPAQUE_RGB = 2,
    BS_OPAQUE_R = 3,
    BS_OPAQUE_G = 4,
    BS_OPAQUE_B = 5,
    BS_OPAQUE_A = 6,
    BS_ALPHA = 7,
    BS_ALPHA_RGB = 8,
    BS_ADD = 9,
    BS_ADD_RGB = 10,
    BS_MAX_R = 11,
    BS_MAX_G = 12,
    BS_MAX_B = 13,
    BS_PREMULTIPLIED = 14,
    BS_PREMULTIPLIED_RGB = 15,
    BS_MULTIPLY = 16,
    BS_MULTIPLY_RGB = 17,
    BS_INV_DEST_ALPHA = 18,
    BS_INV_DEST_ALPHA_RGB = 19,
    BS_ALPHA_FADE_DEST_ALPHA = 20,
    BS_PREMULTIPLIED_FADE_DEST_ALPHA = 21,
    BS_COUNT = 22
};

// The four factors go to a separate blend function, the two operations to a
// separate blend equation, the mask (CWM_ bits) to the colour mask.
struct SBlendStateDesc
{
    bool m_blendEnable;
    uint32_t m_srcColor;
    uint32_t m_destColor;
    uint32_t m_colorOp;
    uint32_t m_srcAlpha;
    uint32_t m_destAlpha;
    uint32_t m_alphaOp;
    uint8_t m_writeMask;
};

// --- Depth-stencil states ---
// The renderer names these by number; their fields say what each does.
enum EDepthStencilState
{
    DSS_0,
    DSS_1,
    DSS_2,
    DSS_3,
    DSS_4,
    DSS_5,
    DSS_6,
    DSS_7,
    DSS_8,
    DSS_9,
    DSS_10,
    DSS_11,
    DSS_12,
    DSS_13,
    DSS_14,
    DSS_15,
    DSS_16,
    DSS_17,
    DSS_18,
    DSS_19,
    DSS_20,
    DSS_21,
    DSS_22,
    DSS_23,
    DSS_24,
    DSS_25,
    DSS_26,
    DSS_27,
    DSS_28,
    DSS_29,
    DSS_30,
    DSS_31,
    DSS_32,
    DSS_33,
    DSS_34,
    DSS_35,
    DSS_36,
    DSS_37,
    DSS_38,
    DSS_39,
    DSS_COUNT
};

// Stencil-fail and depth-fail keep the stencil. With the depth test off,
// depth is neither tested nor written; with the stencil test off the stencil
// fields are ignored. The reserved byte is not read by the OpenGL driver.
struct SDepthStencilStateDesc
{
    bool m_depthEnable;
    bool m_depthWrite;
    uint32_t m_depthFunc;
    uint8_t m_reserved;
    bool m_stencilEnable;
    uint8_t m_stencilRef;
    uint8_t m_stencilReadMask;
    uint8_t m_stencilWriteMask;
    uint32_t m_stencilFunc;
    uint32_t m_stencilPassOp;
};

// --- Hi-stencil states ---
// Kept for the renderer's calls; the OpenGL driver never applies them.
enum EHiStencilState
{
    HSS_0 = 0,
    HSS_1 = 1,
    HSS_2 = 2,
    HSS_COUNT = 3
};

struct SHiStencilStateDesc
{
    uint8_t m_enable;
    uint8_t m_reference;
    uint8_t m_mask;
    uint32_t m_compare;
};

extern const SRasterizerStateDesc GRasterizerStateDescArr[RS_COUNT];
extern const SSamplerStateDesc GSamplerStateDescArr[SS_COUNT];
extern const SBlendStateDesc GBlendStateDescArr[BS_COUNT];
extern const SDepthStencilStateDesc GDepthStencilStateDescArr[DSS_COUNT];
extern const SHiStencilStateDesc GHiStencilStateDescArr[HSS_COUNT];

// --- Constant buffer slots: the uniform buffer binding points ---
enum EConstantBuffer
{
    CB_GLOBAL = 0,   // "GlobalCB"
    CB_OBJECT = 1,   // "ObjectCB"
    CB_MATERIAL = 2, // "SkinnedVSCB", or "MaterialCB" in a program without it
    CB_COUNT = 3
};

// --- Primitive types ---
enum EPrimType : uint32_t
{
    PT_UNDEFINED = 0, // draws points
    PT_POINT_LIST = 1,
    PT_LINE_LIST = 2,
    PT_TRIANGLE_LIST = 3,
    PT_TRIANGLE_STRIP = 4,
    PT_QUAD_LIST = 5, // OpenGL mode 7, which a core context does not draw
    PT_RECT_LIST = 6, // mode 14, likewise
    PT_COUNT = 7
};

// The OpenGL primitive mode of each type.
extern const uint32_t GPrimTypeModes[PT_COUNT];

// --- OpenGL state records ---
// What the driver applies for a state: built once from the descriptors.
struct GLBlendState
{
    uint8_t m_enable;
    uint32_t m_srcColor;
    uint32_t m_destColor;
    uint32_t m_colorOp;
    uint32_t m_srcAlpha;
    uint32_t m_destAlpha;
    uint32_t m_alphaOp;
    uint8_t m_writeRed;
    uint8_t m_writeGreen;
    uint8_t m_writeBlue;
    uint8_t m_writeAlpha;
};

struct GLDepthStencilState
{
    uint8_t m_depthEnable;
    uint8_t m_depthWrite;
    uint32_t m_depthFunc;
    uint8_t m_stencilEnable;
    uint32_t m_stencilFunc;
    uint32_t m_stencilRef;
    uint32_t m_stencilReadMask;
    uint32_t m_stencilWriteMask;
    uint32_t m_stencilFailOp; // always keep
    uint32_t m_depthFailOp;   // always keep
    uint32_t m_stencilPassOp;
};

struct GLRasterState
{
    uint32_t m_fillMode;
    uint32_t m_cullFace; // 0 for none
    uint8_t m_scissorEnable;
};

GLBlendState MakeGLBlendState(const SBlendStateDesc& desc);
GLDepthStencilState MakeGLDepthStencilState(const SDepthStencilStateDesc& desc);
GLRasterState MakeGLRasterState(const SRasterizerStateDesc& desc);
