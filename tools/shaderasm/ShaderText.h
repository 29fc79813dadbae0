#pragma once
// Assembles a small shader-model 4/5 assembly text into a complete compiled
// container (signatures, resource definitions, program) that the translator
// reads, and keeps the declarations the shader cache tools need to write the
// stage's reflection. Failure is a false result with one message naming the
// line; nothing is kept then. Plain functions without shared state.
//
// The text, one statement per line; "//" starts a comment, blank lines are
// skipped, names and keywords are case-sensitive:
//
//   vs_4_0 | vs_4_1 | vs_5_0 | ps_4_0 | ps_4_1 | ps_5_0      the first statement
//
//   dcl_input v<n>[.mask], <SEMANTIC><index>[, uint]
//   dcl_output o<n>[.mask], <SEMANTIC><index>
//       The semantic's trailing digits are its index (TEXCOORD1, SV_Target0).
//       System values: SV_Position (vertex output, pixel input), SV_VertexID
//       and SV_InstanceID (vertex input), SV_Target<n> (pixel output o<n>);
//       any other "SV_" name is refused. Pixel inputs are interpolated
//       linearly (SV_Position without perspective). Registers 0 to 31.
//       "uint" makes a vertex input (not a system value) unsigned integers,
//       as a vertex stream of integer bytes (bone indices) feeds it; read it
//       through utof.
//   dcl_output oDepth
//       Pixel shaders: the depth written in place of the rasterised one,
//       one component (oDepth or oDepth.x as a destination; a source reads
//       its first component).
//   dcl_temps <count>
//   dcl_constantbuffer cb<slot>[<registers>], <BufferName>
//   dcl_variable cb<slot>[<register>][.x|.y|.z|.w], <name>, <type>
//       type: float, float2, float3 or float4, optionally an array
//       float4[<count>]; array elements start on a register each. The
//       variable must lie inside its buffer's registers. The translated
//       block is laid out by the GLSL rules, so float2 starts at .x or .z,
//       float3, float4 and arrays at .x, and nothing shares an array's last
//       register; gaps, and the registers after the last variable (all of
//       them in a buffer that declares none, read by register alone), are
//       filled with unused variables named "_pad<slot>_<offset>" (a prefix the text
//       may not use).
//   dcl_sampler s<n>, <SamplerName>[, mode_comparison]
//       A comparison sampler is read by sample_c_lz alone, a plain one by
//       sample alone.
//   dcl_resource_texture2d t<n>, <TextureName>[, "<default texture path>"]
//   dcl_resource_texturecube t<n>, <TextureName>[, "<default texture path>"]
//       A cube is sampled with a three-component direction.
//
//   <op>[_sat] <destination>[, <source>...]
//       mov, add, mul, div, min, max, dp2, dp3, dp4, rsq (destination,
//       sources as usual), mad (three sources), sample (destination,
//       coordinate, t<n>, s<n>), sample_c_lz (destination, coordinate,
//       t<n> of a 2D texture, s<n> of a comparison sampler, reference: one
//       component such as r0.z or one number; 1 where the reference passes
//       the sampler's compare with the level-zero texel, 0 where it fails,
//       filtered between texels), ret (no operands). The last instruction is
//       ret. lt and ge compare two sources per component and write a mask
//       (all bits set where true, zero where false; no _sat); movc takes a
//       mask and two sources and picks the first where the mask is set,
//       the second elsewhere. utof turns unsigned integers into floats,
//       ftou floats into unsigned integers (rounding towards zero; no
//       _sat): the index register of a relative constant read.
//
// Operands: r<n>, o<n>, oDepth as destinations with an optional mask (.x, .xy, .xyw,
// ...; letters in order); r<n>, v<n>, cb<slot>[<register>] as sources with an
// optional swizzle of one to four letters (a shorter one repeats its last
// letter, so .xy reads as .xyyy); l(<f>) or l(<f>, <f>, <f>, <f>) immediate
// floats; a leading "-" negates a source; t<n> and s<n> in sample. Every
// register used must be declared (temps below dcl_temps' count, constant
// registers inside their buffer).
// A constant register may be indexed by one component of a temp holding an
// unsigned integer (ftou's result): cb<slot>[r<n>.<c> + <register>] or
// cb<slot>[r<n>.<c>] (register 0), reading the register that many past the
// given one. The given register must lie in an array variable; reads past
// the buffer's end are the program's to avoid.

#include "tools/shaderasm/ShaderAssembler.h"

#include <string>
#include <vector>

namespace shaderasm
{
struct TextVariable
{
    std::string name;
    uint32_t offset = 0; // bytes from the start of the buffer
    uint32_t size = 0;   // bytes
};

struct TextConstantBuffer
{
    std::string name;
    uint32_t slot = 0;
    uint32_t registers = 0; // 16-byte registers; the buffer's size is 16 times this
    std::vector<TextVariable> variables;
};

struct TextResource
{
    std::string name;
    uint32_t slot = 0;
    std::string defaultPath; // textures only; empty when the text names none
    bool cube = false;       // textures: a cube map
    bool comparison = false; // samplers: a comparison sampler
};

// One assembled program: its stage (PIXEL_SHADER or VERTEX_SHADER), the
// container and the declarations in the order the text gives them.
struct AssembledShader
{
    uint32_t shaderType = 0;
    uint32_t major = 0, minor = 0;
    Bytes container;
    std::vector<TextConstantBuffer> buffers;
    std::vector<TextResource> textures;
    std::vector<TextResource> samplers;
};

// Assembles text; firstLine is the number of its first line in the file it
// came from, for the message. On failure error reads "line <n>: <what>".
bool AssembleShaderText(const std::string& text, AssembledShader& out, std::string& error, int firstLine = 1);
} // namespace shaderasm
