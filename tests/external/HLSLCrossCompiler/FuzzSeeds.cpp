/*
 * Assembles by hand the shader binaries that the corpus test and the allocation test share. Each
 * builder lists the instructions of one program and wraps them, with the signatures, reflection or
 * constant table they go with, in a DXBC container or a DX9 token stream. Registers, sizes and
 * slots appear both in the instructions and in the data around them, so the two have to be edited
 * together. FuzzSeeds gathers the results under file names, and a change to a builder also changes
 * the bytes that the stored corpus is compared with.
 */
#include "tests/external/HLSLCrossCompiler/FuzzSeeds.h"

namespace shaderasm
{
namespace
{
// `Material` is 96 bytes long, which is the 6 registers of 16 bytes that PixelSeed declares for
// it. Its members follow each other without a gap: Tint covers bytes 0 to 15, Bones 16 to 79 and
// Sun 80 to 95. If a member grows, the later offsets, the 96 and the declared 6 have to move with
// it.
Chunk PixelReflection()
{
    const TypeDesc inner{SVC_STRUCT, 0, 1, 1, 0, {{"c", TypeDesc{SVC_SCALAR, 3, 1, 1, 0, {}}, 0}}};
    // The nested structure starts right behind the three floats of `dir`, at 3 * 4 = 12. With Sun
    // at 80, `Sun.i.c` lies at 80 + 12 = 92 and takes the last 4 bytes of the buffer.
    const TypeDesc light{SVC_STRUCT, 0, 1, 1, 0, {{"dir", TypeDesc{SVC_VECTOR, 3, 1, 3, 0, {}}, 0}, {"i", inner, 12}}};
    return ResourceChunk(
        5,
        {{"Material", 0, 0, 0, 0, 0, 1},
         {"Albedo", 2, 5, 4, 0xFFFFFFFF, 0, 1},
         {"Shadow", 2, 5, 4, 0xFFFFFFFF, 1, 1},
         {"Linear", 3, 0, 0, 0, 0, 1},
         {"Cmp", 3, 0, 0, 0, 1, 1}},
        {BufferDesc{"Material",
                    96,
                    {{"Tint", 0, 16, TypeDesc{SVC_VECTOR, 3, 1, 4, 0, {}}, {0x3F800000, 0, 0, 0x3F800000}},
                     {"Bones", 16, 64, TypeDesc{SVC_MATRIX_COLUMNS, 3, 4, 4, 0, {}}, {}},
                     {"Sun", 80, 16, light, {}}}}});
}

// The order of the instructions matters: the comparison sample writes the x of Temp(1), and the
// multiply then uses it to index the constant buffer. Textures and samplers 0 and 1 are the slots
// that PixelReflection names. The MAD mixes a negated source with float and integer immediates, so
// both kinds of literal occur in one instruction.
Bytes PixelSeed()
{
    // Only x and y are read, since TEXCOORD is declared with mask 0x3; the last two places just
    // repeat x.
    const OperandDesc uv = Input(1).Swizzle(0, 1, 0, 0);
    return Container(
        {PixelReflection(), SignatureChunk("ISGN", {{"SV_Position", 0, 1, 3, 0}, {"TEXCOORD", 0, 0, 3, 1, 0x3, 0x3}}),
         SignatureChunk("OSGN", {{"SV_Target", 0, 0, 3, 0}}),
         ProgramChunk(Program(
             PIXEL_SHADER, 5, 0,
             {Instr(OPCODE_DCL_GLOBAL_FLAGS, {}, 1), Instr(OPCODE_DCL_CONSTANT_BUFFER, {ConstantBufferOperand(0, 6)}),
              Instr(OPCODE_DCL_SAMPLER, {Reg(OPERAND_TYPE_SAMPLER, {0}, 0)}),
              Instr(OPCODE_DCL_RESOURCE, {Reg(OPERAND_TYPE_RESOURCE, {0}, 0)}, 3, {0x5555}),
              Instr(OPCODE_DCL_RESOURCE, {Reg(OPERAND_TYPE_RESOURCE, {1}, 0)}, 3, {0x5555}),
              Instr(OPCODE_DCL_INPUT_PS, {Input(1).Mask(0x3)}, 2), Instr(OPCODE_DCL_OUTPUT, {Output(0)}),
              Instr(OPCODE_DCL_TEMPS, {}, 0, {2}), ImmediateConstantBuffer({1, 2, 3, 4}),
              Instr(OPCODE_SAMPLE, {Temp(0), uv, Reg(OPERAND_TYPE_RESOURCE, {0}).Swizzle(0, 1, 2, 3),
                                    Reg(OPERAND_TYPE_SAMPLER, {0}, 0)}),
              Instr(OPCODE_SAMPLE_C_LZ, {Temp(1).Mask(1), uv, Reg(OPERAND_TYPE_RESOURCE, {1}).Swizzle(0, 0, 0, 0),
                                         Reg(OPERAND_TYPE_SAMPLER, {1}, 0), ConstantBufferOperand(0, 0).Select(3)}),
              Instr(OPCODE_MUL, {Output(0), Temp(0), ConstantBufferOperand(0, 0).Relative(1, Temp(1).Select(0), true)}),
              Instr(OPCODE_MAD, {Temp(0).Mask(0x3), Temp(0).Swizzle(0, 1, 0, 0).Modifier(OPERAND_MODIFIER_NEG),
                                 ImmFloat({0.5f, 0.5f, 0, 0}), Imm32({1, 2, 3, 4})}),
              Instr(OPCODE_RET)}))});
}

// Holds a control point, a fork and a join phase, each closed by its own RET. The control point
// phase copies the input point whose index is the output point's id, which works because both
// counts are 3. The fork phase runs 3 instances and adds the instance id to register 0, so ids 0
// to 2 stay within the index range of 3 declared for it. The maximum factor is given as raw float
// bits: 0x41800000 is 16.0f.
Bytes HullSeed()
{
    return Container(
        {SignatureChunk("ISGN", {{"POSITION", 0, 0, 3, 0}}), SignatureChunk("OSGN", {{"POSITION", 0, 0, 3, 0}}),
         SignatureChunk("PCSG",
                        {{"SV_TessFactor", 0, 11, 3, 0, 0x1, 0xE}, {"SV_InsideTessFactor", 0, 12, 3, 1, 0x1, 0xE}}),
         ProgramChunk(Program(
             HULL_SHADER, 5, 0,
             {Instr(OPCODE_HS_DECLS),
              Instr(OPCODE_DCL_INPUT_CONTROL_POINT_COUNT, {}, 3),
              Instr(OPCODE_DCL_OUTPUT_CONTROL_POINT_COUNT, {}, 3),
              Instr(OPCODE_DCL_TESS_DOMAIN, {}, 2),
              Instr(OPCODE_DCL_TESS_PARTITIONING, {}, 1),
              Instr(OPCODE_DCL_TESS_OUTPUT_PRIMITIVE, {}, 3),
              Instr(OPCODE_DCL_HS_MAX_TESSFACTOR, {}, 0, {0x41800000}),
              Instr(OPCODE_HS_CONTROL_POINT_PHASE),
              Instr(OPCODE_DCL_INPUT, {Reg(OPERAND_TYPE_INPUT_CONTROL_POINT, {3, 0})}),
              Instr(OPCODE_DCL_OUTPUT, {Output(0)}),
              Instr(OPCODE_MOV, {Output(0), Reg(OPERAND_TYPE_INPUT_CONTROL_POINT, {0, 0})
                                                .Relative(0, Reg(OPERAND_TYPE_OUTPUT_CONTROL_POINT_ID, {}, 1), false)}),
              Instr(OPCODE_RET),
              Instr(OPCODE_HS_FORK_PHASE),
              Instr(OPCODE_DCL_HS_FORK_PHASE_INSTANCE_COUNT, {}, 0, {3}),
              Instr(OPCODE_DCL_INDEX_RANGE, {Output(0)}, 0, {3}),
              Instr(OPCODE_MOV, {Output(0).Mask(1).Relative(0, Reg(OPERAND_TYPE_INPUT_FORK_INSTANCE_ID, {}, 1), true),
                                 ImmFloat({4.0f})}),
              Instr(OPCODE_RET),
              Instr(OPCODE_HS_JOIN_PHASE),
              Instr(OPCODE_MOV, {Output(1).Mask(1), ImmFloat({4.0f})}),
              Instr(OPCODE_RET)}))});
}

// Moves an element from a structured view through a temp into group shared memory. The sizes
// belong together: elements are 16 bytes in the reflection, the view and the shared memory, and
// the 64 threads of a group have flattened indices 0 to 63, one for each of the 64 shared
// elements. The `$Element` entry is needed, because a structured view without its reflected
// element is refused by the translator.
Bytes ComputeSeed()
{
    // Both operands are built without components, as the declarations take them. The load and the
    // store need components, so the load builds its operand anew and the store adds four
    // components and a full mask to `shared`.
    const OperandDesc view = Reg(OPERAND_TYPE_UNORDERED_ACCESS_VIEW, {0}, 0);
    const OperandDesc shared = Reg(OPERAND_TYPE_THREAD_GROUP_SHARED_MEMORY, {0}, 0);
    return Container(
        {ResourceChunk(5, {{"Particles", 11, 6, 1, 0, 0, 1}},
                       {BufferDesc{"Particles", 16, {{"$Element", 0, 16, TypeDesc{SVC_VECTOR, 3, 1, 4, 0, {}}, {}}}}}),
         ProgramChunk(Program(
             COMPUTE_SHADER, 5, 0,
             {Instr(OPCODE_DCL_UNORDERED_ACCESS_VIEW_STRUCTURED, {view}, 0x20, {16}),
              Instr(OPCODE_DCL_THREAD_GROUP_SHARED_MEMORY_STRUCTURED, {shared}, 0, {16, 64}),
              Instr(OPCODE_DCL_THREAD_GROUP, {}, 0, {64, 1, 1}), Instr(OPCODE_DCL_INDEXABLE_TEMP, {}, 0, {0, 4, 4}),
              Instr(OPCODE_LD_STRUCTURED, {Temp(0), Reg(OPERAND_TYPE_INPUT_THREAD_ID, {}, 4).Select(0), Imm32({0}),
                                           Reg(OPERAND_TYPE_UNORDERED_ACCESS_VIEW, {0}).Swizzle(0, 1, 2, 3)}),
              Instr(OPCODE_MOV,
                    {Reg(OPERAND_TYPE_INDEXABLE_TEMP, {0, 1}).Relative(1, Temp(0).Select(0), true), Temp(0)}),
              Instr(OPCODE_SYNC, {}, 0xF),
              Instr(OPCODE_STORE_STRUCTURED,
                    {shared.Components(4).Mask(0xF), Reg(OPERAND_TYPE_INPUT_THREAD_ID_IN_GROUP_FLATTENED, {}, 1),
                     Imm32({0}), Temp(0)}),
              Instr(OPCODE_RET)}))});
}

// Uses the signature chunks ISG1 and OSG5, whose element records are longer than those of ISGN and
// OSGN in the other seeds. COLOR is put on stream 1, the stream that the program declares, emits
// to and cuts. The loop ends in an unconditional BREAK, so its body runs once and emits one
// vertex; the cut comes after it.
Bytes GeometrySeed()
{
    return Container(
        {SignatureChunk("ISG1", {{"SV_Position", 0, 1, 3, 0, 0xF, 0xF, 0, 0}, {"COLOR", 0, 0, 3, 1, 0xF, 0xF, 0, 1}}),
         SignatureChunk("OSG5", {{"SV_Position", 0, 1, 3, 0}, {"COLOR", 0, 0, 3, 1, 0xF, 0, 1}}),
         ProgramChunk(Program(
             GEOMETRY_SHADER, 5, 0,
             {Instr(OPCODE_DCL_GS_INPUT_PRIMITIVE, {}, 3), Instr(OPCODE_DCL_STREAM, {Reg(OPERAND_TYPE_STREAM, {1}, 0)}),
              Instr(OPCODE_DCL_GS_OUTPUT_PRIMITIVE_TOPOLOGY, {}, 5),
              Instr(OPCODE_DCL_MAX_OUTPUT_VERTEX_COUNT, {}, 0, {3}),
              Instr(OPCODE_DCL_INPUT_SIV, {Reg(OPERAND_TYPE_INPUT, {3, 0})}, 0, {NAME_POSITION}),
              Instr(OPCODE_DCL_GS_INSTANCE_COUNT, {}, 0, {2}), Instr(OPCODE_LOOP),
              Instr(OPCODE_MOV, {Output(0), Reg(OPERAND_TYPE_INPUT, {1, 0})}),
              Instr(OPCODE_MOV, {Output(1), Reg(OPERAND_TYPE_INPUT, {1, 1})}),
              Instr(OPCODE_EMIT_STREAM, {Reg(OPERAND_TYPE_STREAM, {1}, 0)}), Instr(OPCODE_BREAK), Instr(OPCODE_ENDLOOP),
              Instr(OPCODE_CUT_STREAM, {Reg(OPERAND_TYPE_STREAM, {1}, 0)}), Instr(OPCODE_RET)}))});
}

// DX9 register types and opcodes used by the seeds.
constexpr uint32_t kDx9Temp = 0, kDx9Input = 1, kDx9Const = 2, kDx9Address = 3, kDx9RastOut = 4, kDx9TexOut = 6,
                   kDx9ColorOut = 8, kDx9Sampler = 10, kDx9Loop = 15, kDx9ConstInt = 7;

Bytes Dx9PixelSeed()
{
    // The table names constant 0 `gColor` and sampler 0 `gSampler`, and travels inside the program
    // as a comment ahead of the instructions. Constant 1 has no entry: the program itself sets it
    // to 1.0f, 0, 0, 1.0f, with 0x3F800000 being the bits of 1.0f.
    const Bytes table = ConstantTable({{"gColor", 2, 0, 1}, {"gSampler", 3, 0, 1, 4, 12}});
    return Dx9Program(
        false, 3,
        {Dx9ConstantTableComment(table), Dx9Op(81, {Dx9Dst(kDx9Const, 1), 0x3F800000, 0, 0, 0x3F800000}),
         Dx9Op(31, {0x80000005u, Dx9Dst(kDx9Input, 0)}), Dx9Op(31, {0x80000000u | (2u << 27), Dx9Dst(kDx9Sampler, 0)}),
         Dx9Op(66, {Dx9Dst(kDx9Temp, 0), Dx9Src(kDx9Input, 0), Dx9Src(kDx9Sampler, 0)}),
         Dx9Op(41, {Dx9Src(kDx9Temp, 0, 0x00), Dx9Src(kDx9Const, 0, 0x55)}, 2), Dx9Op(65, {Dx9Dst(kDx9Temp, 0)}),
         Dx9Op(42), Dx9Op(37, {Dx9Dst(kDx9Temp, 1, 0x3), Dx9Src(kDx9Temp, 0, 0x00)}), Dx9Op(43),
         Dx9Op(88, {Dx9Dst(kDx9Temp, 2), Dx9Src(kDx9Temp, 0), Dx9Src(kDx9Const, 1), Dx9Src(kDx9Const, 0, 0xE4, 1)}),
         Dx9Op(18,
               {Dx9Dst(kDx9ColorOut, 0), Dx9Src(kDx9Temp, 2), Dx9Src(kDx9Temp, 1), Dx9Src(kDx9Const, 0, 0x1B, 0xB)})});
}

// Carries no constant table, so its constants have no names to go by. Integer constant 0 is set
// first because instructions 27 and 38 both read it. The address register is likewise written
// before it indexes constant 4: bit 13 marks that source as relative, and the token right behind
// it names the address register.
Bytes Dx9VertexSeed()
{
    return Dx9Program(true, 2,
                      {Dx9Op(48, {Dx9Dst(kDx9ConstInt, 0), 4, 0, 1, 0}), Dx9Op(31, {0x80000000u, Dx9Dst(kDx9Input, 0)}),
                       Dx9Op(46, {Dx9Dst(kDx9Address, 0, 0x1), Dx9Src(kDx9Input, 0, 0x00)}),
                       Dx9Op(27, {Dx9Src(kDx9Loop, 0), Dx9Src(kDx9ConstInt, 0)}),
                       Dx9Op(2, {Dx9Dst(kDx9Temp, 0), Dx9Src(kDx9Const, 4) | (1u << 13), Dx9Src(kDx9Address, 0, 0x00),
                                 Dx9Src(kDx9Temp, 0)}),
                       Dx9Op(29), Dx9Op(38, {Dx9Src(kDx9ConstInt, 0)}),
                       Dx9Op(32, {Dx9Dst(kDx9Temp, 1), Dx9Src(kDx9Temp, 0), Dx9Src(kDx9Input, 0)}), Dx9Op(39),
                       Dx9Op(1, {Dx9Dst(kDx9RastOut, 0), Dx9Src(kDx9Temp, 0)}),
                       Dx9Op(1, {Dx9Dst(kDx9TexOut, 0), Dx9Src(kDx9Temp, 1)})});
}
// A 1.x vertex program: no instruction lengths, a constant indexed by a0.x
// without an address token.
Bytes Dx9Model1Seed()
{
    const auto model1 = [](Tokens instruction)
    {
        // Clears bits 24 to 27, where later shader models keep the instruction length: a first
        // token of 0x0200001F would become 0x0000001F. The lambda takes its argument by value, so
        // it edits a copy.
        instruction[0] &= ~0x0F000000u;
        return instruction;
    };
    // The constant table comment must not go through `model1`. A DX9 comment token keeps its size
    // in bits 16 to 30, which overlap the cleared bits, so a reader could skip the wrong number of
    // tokens.
    return Dx9Program(true, 1,
                      {Dx9ConstantTableComment(ConstantTable({{"gRows", 2, 0, 8, 1, 3, 1, 4, 8}})),
                       model1(Dx9Op(31, {0x80000000u, Dx9Dst(kDx9Input, 0)})),
                       model1(Dx9Op(9, {Dx9Dst(kDx9RastOut, 0, 0x1), Dx9Src(kDx9Input, 0), Dx9Src(kDx9Const, 0)})),
                       model1(Dx9Op(1, {Dx9Dst(kDx9Address, 0, 0x1), Dx9Src(kDx9Input, 0, 0x55)})),
                       model1(Dx9Op(1, {Dx9Dst(kDx9TexOut, 0), Dx9Src(kDx9Const, 2) | (1u << 13)}))});
}
} // namespace

// Builds a vertex program with two function bodies, each listed in a table of its own, and one
// interface that refers to tables 0 and 1. `arraySize` goes into the second value of the interface
// declaration and `functionIndex` into the call; neither is checked here, so a caller can also
// build combinations that do not fit the tables. The bodies come after main's RET, each opened by
// a LABEL and closed by its own RET. The corpus uses 1 and 0.
Bytes InterfaceProgram(uint32_t arraySize, uint32_t functionIndex)
{
    return Container(
        {InterfaceChunk({{"Lambert", 0, 16, 0, 0}, {"Phong", 0, 16, 0, 0}}, {{"gLight", 1, 0, 0, 0, 0}},
                        {{{0, 1}, {0, 1}}}),
         ResourceChunk(4, {{"$ThisPointer", 0, 0, 0, 0, 1, 1}},
                       {BufferDesc{"$ThisPointer", 16, {{"gLight", 0, 4, TypeDesc{4, 0, 1, 1, 0, {}}, {}}}}}),
         ProgramChunk(Program(
             VERTEX_SHADER, 5, 0,
             {Instr(OPCODE_DCL_FUNCTION_BODY, {Reg(OPERAND_TYPE_FUNCTION_BODY, {0}, 0)}),
              Instr(OPCODE_DCL_FUNCTION_BODY, {Reg(OPERAND_TYPE_FUNCTION_BODY, {1}, 0)}),
              Instr(OPCODE_DCL_FUNCTION_TABLE, {}, 0, {0, 1, 0}), Instr(OPCODE_DCL_FUNCTION_TABLE, {}, 0, {1, 1, 1}),
              Instr(OPCODE_DCL_INTERFACE, {}, 0, {0, arraySize, 2 | (1 << 16), 0, 1}),
              Instr(OPCODE_INTERFACE_CALL, {Reg(OPERAND_TYPE_INTERFACE, {0, 0}, 0)}, 0, {}, {}, {functionIndex}),
              Instr(OPCODE_RET), Instr(OPCODE_LABEL, {Reg(OPERAND_TYPE_FUNCTION_BODY, {0}, 0)}), Instr(OPCODE_RET),
              Instr(OPCODE_LABEL, {Reg(OPERAND_TYPE_FUNCTION_BODY, {1}, 0)}), Instr(OPCODE_RET)}))});
}

// The names are file names in the seed folder, and the extension matters: `.ctab` marks a bare
// constant table, while other names are decoded as whole programs. After a seed is added or
// changed, the stored files have to be written again or the corpus test fails.
std::vector<std::pair<std::string, Bytes>> FuzzSeeds()
{
    return {{"pixel.dxbc", PixelSeed()},
            {"hull.dxbc", HullSeed()},
            {"compute.dxbc", ComputeSeed()},
            {"geometry.dxbc", GeometrySeed()},
            {"interfaces.dxbc", InterfaceProgram(1, 0)},
            {"pixel.dx9", Dx9PixelSeed()},
            {"vertex.dx9", Dx9VertexSeed()},
            {"vertex1.dx9", Dx9Model1Seed()},
            {"constants.ctab",
             ConstantTable({{"gColor", 2, 0, 1}, {"gDiffuse", 3, 0, 1, 4, 12}, {"gCount", 1, 1, 1, 0, 2, 1, 1}})}};
}
} // namespace shaderasm
