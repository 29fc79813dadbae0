/*
 * Defines the records that pass from decoding to translation. A Shader holds a fixed set of
 * phases, each phase holds arrays of declarations and instructions per instance, and those embed
 * their operands by value. An operand can in turn own further operands through its relative
 * indices, so releasing a program means walking that whole tree, which FreeShader does. The side
 * tables in Shader are plain arrays, so a register number has to be checked against the table's
 * capacity before it is used as an index.
 */
#ifndef HLSLCC_STRUCTS_H
#define HLSLCC_STRUCTS_H
/* The decoded program: operands, declarations and instructions grouped into
 * phases, the reflection, and the side tables that translation reads by
 * register number. Every record has fixed capacities; decoding refuses a
 * program that would exceed one. */

#include "external/HLSLCrossCompiler/include/hlslcc.h"
#include "external/HLSLCrossCompiler/src/internal/reflect.h"
#include "external/HLSLCrossCompiler/src/internal/tokens.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

#define MAX_IMMEDIATE_CONST_BUFFER_VEC4_SIZE 1024
#define MAX_TEXTURE_SAMPLERS_PAIRS 32
#define MAX_TEXTURE_SAMPLER_NAMES 256
#define MAX_SHADER_VEC4_INPUT 512
#define MAX_SHADER_VEC4_OUTPUT 512
#define MAX_FUNCTION_BODIES 1024
#define MAX_FUNCTION_POINTERS 1024
#define MAX_INTERFACES 128
#define MAX_CLASS_TYPES 1024
#define MAX_TEXTURES 128
#define MAX_DX9_IMMCONST 256
#define MAX_GROUPSHARED 8
#define MAX_SYSTEM_VALUE_TEXT 64
/* Matches the largest value of the two-bit dimension field in an operand token. With a smaller
   value, operand decoding would write past the index arrays. */
#define MAX_OPERAND_INDICES 3
#define MAX_INSTRUCTION_OPERANDS 6

    /* The values index Shader's phases and the per-phase arrays of the translation context, so
       they must stay contiguous from 0 with NUM_PHASES last. */
    typedef enum SHADER_PHASE_TYPE
    {
        MAIN_PHASE = 0,
        HS_GLOBAL_DECL_PHASE = 1,
        HS_CTRL_PT_PHASE = 2,
        HS_FORK_PHASE = 3,
        HS_JOIN_PHASE = 4,
        NUM_PHASES = 5
    } SHADER_PHASE_TYPE;

    /* Owns the operands in relativeIndex. A plain struct copy shares those pointers, so only one
       of the copies may be passed to FreeOperandIndices. */
    typedef struct Operand
    {
        int32_t extended;
        int32_t type; /* OPERAND_TYPE */
        int32_t modifier;
        int32_t minPrecision;
        int32_t indexDimensions;
        int32_t selectionEnabled;
        /* Operand decoding stores 0, 1 or 4 here, and this is also how many immediates it reads. */
        int32_t componentCount;
        int32_t selectionMode;
        /* Four bits taken from the token in mask mode, but all 32 bits set for the depth outputs,
           so it can't be assumed to be below 16. */
        uint32_t componentMask;
        uint32_t rawSwizzle;
        uint32_t swizzle[4];
        /* The immediate part of each index; 0 when the index is purely relative. */
        uint32_t indices[MAX_OPERAND_INDICES];
        /* A copy of the last index's immediate part, signed because depth outputs without indices
           carry -1. */
        int32_t registerNumber;
        uint32_t immediates32[4]; /* float values are kept as their bits */
        double immediates64[4];
        int32_t integerImmediate;
        int32_t systemValueName;
        char systemValueText[MAX_SYSTEM_VALUE_TEXT];
        /* Only the first indexDimensions entries are decoded; the others stay 0. */
        int32_t indexRepresentation[MAX_OPERAND_INDICES];
        /* Null where an index has no relative part. An entry adds to the value in indices when
           both parts are present. */
        struct Operand* relativeIndex[MAX_OPERAND_INDICES];
        uint32_t componentDataTypes[4]; /* SHADER_VARIABLE_TYPE */
    } Operand;

    typedef struct Declaration
    {
        int32_t opcode; /* OPCODE_TYPE */
        uint32_t operandCount;
        Operand operands[2];
        /* Embedded in every declaration whatever its opcode: 1024 * 4 * 4 bytes make each
           Declaration larger than 16 KB, which matters when arrays of them are allocated or
           copied. */
        uint32_t immediateConstantBuffer[MAX_IMMEDIATE_CONST_BUFFER_VEC4_SIZE][4];
        uint32_t value; /* for DCL_HS_MAX_TESSFACTOR the bits of a float */
        uint32_t value2;
        uint32_t value3;
        uint32_t uavGloballyCoherent;
        uint32_t uavStructureStride;
        uint8_t uavHasCounter;
        uint32_t uavReturnType;
        uint32_t tgsmStride;
        uint32_t tgsmCount;
        uint32_t indexableTempRegister;
        uint32_t indexableTempSize;
        uint32_t indexableTempComponents;
        uint32_t interfaceArraySize;
        uint32_t isShadowTexture;
        /* Only the first pairedSamplerCount entries are valid. MarkTextureSamplerPair appends to
           them and reports 0 when the capacity would be exceeded. */
        uint32_t pairedSamplers[MAX_TEXTURE_SAMPLERS_PAIRS];
        uint32_t pairedSamplerCount;
    } Declaration;

    typedef struct Instruction
    {
        int32_t opcode; /* OPCODE_TYPE */
        uint32_t testNonZero;
        uint32_t dx9Comparison;
        uint32_t syncFlags;
        uint32_t operandCount;
        uint32_t firstSourceOperand;
        Operand operands[MAX_INSTRUCTION_OPERANDS];
        uint32_t saturate;
        uint32_t interfaceFunctionIndex;
        uint32_t resInfoReturnType;
        uint32_t hasTexelOffset;
        int8_t texelOffset[3];
        uint32_t resourceReturnType[4];
        uint32_t resourceDimension;
    } Instruction;

    /* The instances of one phase; each instance has its own declaration and
 * instruction arrays and their counts. */
    typedef struct ShaderPhase
    {
        uint32_t instanceCount;
        /* Runs parallel to declarations: entry n is the length of declarations[n], for n below
           instanceCount. The instruction arrays pair up the same way. */
        uint32_t* declarationCounts;
        Declaration** declarations;
        uint32_t* instructionCounts;
        Instruction** instructions;
    } ShaderPhase;

    typedef struct InterfaceRecord
    {
        uint32_t functionTables[MAX_FUNCTION_TABLES];
        uint32_t arraySize;
    } InterfaceRecord;

    /* Far too large for a typical stack frame: functionTables alone takes 256 * 1024 * 4 bytes,
       which is 1 MiB. */
    typedef struct Shader
    {
        uint32_t majorVersion;
        uint32_t minorVersion;
        int32_t shaderType; /* SHADER_TYPE */
        int32_t targetLanguage;
        const GLExtensions* extensions;
        uint32_t tokenCount;

        uint32_t functionTableToInterface[MAX_FUNCTION_TABLES];
        uint32_t functionBodyToTable[MAX_FUNCTION_BODIES];
        uint32_t functionTables[MAX_FUNCTION_TABLES][MAX_FUNCTION_POINTERS];
        InterfaceRecord interfaces[MAX_INTERFACES];
        uint32_t classFunctionCounters[MAX_CLASS_TYPES];

        /* Points into the caller's bytecode and is not owned, so the bytecode must outlive the
           Shader. */
        const uint32_t* tokens;
        /* Indexed by SHADER_PHASE_TYPE. */
        ShaderPhase phases[NUM_PHASES];
        /* Embedded by value, but its arrays are separate allocations that FreeShader releases
           together with the phases. */
        ShaderInfo info;

        /* Translation state of the back end. */
        uint32_t usesDoubles;
        uint32_t tessPartitioning;
        uint32_t tessOutputPrimitive;
        uint32_t textureDimensions[MAX_TEXTURES];
        int32_t inputDeclared[MAX_SHADER_VEC4_INPUT];
        uint32_t outputDeclaredKey[MAX_SHADER_VEC4_OUTPUT];
        uint32_t currentStream;
        uint32_t dx9ImmConstCount;
        uint32_t dx9ImmConstIndex[MAX_DX9_IMMCONST];
        ShaderVarType tgsmVariables[MAX_GROUPSHARED];

        /* Side tables filled by decoding. */
        uint32_t outputIndexRangeLength[MAX_SHADER_VEC4_OUTPUT];
        int32_t inputIndexRangeLength[MAX_SHADER_VEC4_INPUT];
        uint32_t inputIndexRangeStart[MAX_SHADER_VEC4_INPUT];
        uint32_t inputUsed[MAX_SHADER_VEC4_INPUT];
        uint32_t opcodeUsed[NUM_OPCODES];

        uint32_t textureSamplerCount;
        /* Only the first textureSamplerCount names are in use. */
        char textureSamplerNames[MAX_TEXTURE_SAMPLER_NAMES][MAX_REFLECT_STRING_LENGTH];
    } Shader;

#ifdef __cplusplus
}
#endif

#endif
