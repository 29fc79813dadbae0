/* Containers and phases: finds the program and reflection chunks of a DXBC
 * container, and walks the program's tokens into phase instances of
 * declarations and instructions. Each instance's arrays grow as records are
 * decoded, so memory follows what the program holds. */
#include "external/HLSLCrossCompiler/src/internal/decode.h"

#include <string.h>

/* Puts the first character in the lowest byte, so that a tag equals the word ReadWord loads from
   the same four characters on a little-endian machine: "DXBC" is 0x43425844. Being a constant
   expression, it can serve as a case label. */
#define FOURCC(a, b, c, d) ((uint32_t)(a) | ((uint32_t)(b) << 8) | ((uint32_t)(c) << 16) | ((uint32_t)(d) << 24))
#define FOURCC_DXBC FOURCC('D', 'X', 'B', 'C')
#define FOURCC_ISGN FOURCC('I', 'S', 'G', 'N')
#define FOURCC_OSGN FOURCC('O', 'S', 'G', 'N')
#define FOURCC_OSG5 FOURCC('O', 'S', 'G', '5')
#define FOURCC_ISG1 FOURCC('I', 'S', 'G', '1')
#define FOURCC_OSG1 FOURCC('O', 'S', 'G', '1')
#define FOURCC_PCSG FOURCC('P', 'C', 'S', 'G')
#define FOURCC_RDEF FOURCC('R', 'D', 'E', 'F')
#define FOURCC_IFCE FOURCC('I', 'F', 'C', 'E')
#define FOURCC_SHDR FOURCC('S', 'H', 'D', 'R')
#define FOURCC_SHEX FOURCC('S', 'H', 'E', 'X')

/* Copies the bytes because offsets in a container need not be aligned to 4. Nothing is checked
   here; the caller must have made certain that four bytes lie at offset. */
static uint32_t ReadWord(const uint8_t* bytes, uint32_t offset)
{
    uint32_t value;
    memcpy(&value, bytes + offset, sizeof(value));
    return value;
}

/* Doubles an instance's array. New entries are left as they come: the
 * decoders clear each record before filling it, and only counted records are
 * read, so memory is touched only as far as the program reaches. */
static int Grow(void** array, uint32_t* capacity, size_t elementSize)
{
    /* Capacities run 4, 8, 16 and so on, so the number of reallocations stays small however many
       records are decoded. */
    uint32_t grown = *capacity == 0 ? 4 : *capacity * 2;
    void* block = hlslcc_realloc(*array, (size_t)grown * elementSize);
    /* On failure the old array stays with its phase, where FreeShaderPhases finds it. */
    if (block == NULL)
        return 0;
    *array = block;
    *capacity = grown;
    return 1;
}

/* Gives a phase room for count instances, with empty arrays. */
static int AllocatePhaseInstances(ShaderPhase* phase, uint32_t count)
{
    /* Zeroed memory makes every instance start with null arrays and counts of 0, which the first
       Grow relies on. If one of the four allocations fails, the others stay in the phase for
       FreeShaderPhases to release. Call this once per phase, since it overwrites the pointers. */
    phase->declarationCounts = (uint32_t*)hlslcc_calloc(count, sizeof(uint32_t));
    phase->declarations = (Declaration**)hlslcc_calloc(count, sizeof(Declaration*));
    phase->instructionCounts = (uint32_t*)hlslcc_calloc(count, sizeof(uint32_t));
    phase->instructions = (Instruction**)hlslcc_calloc(count, sizeof(Instruction*));
    return phase->declarationCounts != NULL && phase->declarations != NULL && phase->instructionCounts != NULL &&
           phase->instructions != NULL;
}

/* Decodes declarations from position into one instance; the position of the
 * first token that is not a declaration, or null when one does not fit. */
static const uint32_t* DecodeDeclarations(const uint32_t* position, Shader* shader, ShaderPhase* phase,
                                          uint32_t instance)
{
    const uint32_t* end = shader->tokens + shader->tokenCount;
    uint32_t capacity = 0;
    /* The low 11 bits of a token hold its opcode. */
    while (position < end && IsDeclarationOpcode(*position & 0x7FF))
    {
        uint32_t count = phase->declarationCounts[instance];
        /* Count and capacity both start at 0, so the first record already allocates the array.
           Growing can move it, so record addresses are taken only afterwards. */
        if (count == capacity && !Grow((void**)&phase->declarations[instance], &capacity, sizeof(Declaration)))
            return NULL;
        const uint32_t* next = DecodeDeclaration(shader, position, &phase->declarations[instance][count]);
        if (next == NULL)
            return NULL;
        /* The record is counted only once it is fully decoded; cleanup therefore never walks into
           a half-filled one. */
        phase->declarationCounts[instance] = count + 1;
        position = next;
    }
    return position;
}

/* Decodes one instance of a phase: first its declarations, then its instructions up to the end of
   the program or the next fork or join phase. AllocatePhaseInstances must have made room for it.
   Returns the position where it stopped, or null on failure. */
const uint32_t* DecodeShaderPhase(const uint32_t* position, Shader* shader, uint32_t phaseIndex)
{
    ShaderPhase* phase = &shader->phases[phaseIndex];
    /* The instance is claimed before anything is decoded, so that what a failed decode leaves
       behind is still released by FreeShaderPhases. */
    const uint32_t instance = phase->instanceCount++;
    const uint32_t* end = shader->tokens + shader->tokenCount;

    position = DecodeDeclarations(position, shader, phase, instance);
    if (position == NULL)
        return NULL;

    uint32_t capacity = 0;
    while (position < end)
    {
        uint32_t count = phase->instructionCounts[instance];
        if (count == capacity && !Grow((void**)&phase->instructions[instance], &capacity, sizeof(Instruction)))
            return NULL;
        Instruction* instruction = &phase->instructions[instance][count];
        const uint32_t* next = DeocdeInstruction(position, instruction, shader);
        if (next == NULL)
            return NULL;
        /* The token opens another phase. Its record is not counted and position is not moved past
           it, so DecodeHullShader meets the same token again and starts the next instance from it. */
        if (instruction->opcode == OPCODE_HS_FORK_PHASE || instruction->opcode == OPCODE_HS_JOIN_PHASE)
            break;
        phase->instructionCounts[instance] = count + 1;
        position = next;
    }
    return position;
}

/* Counts the tokens of one phase opcode in the program and gives that phase
 * room for as many instances. The walk steps exactly as decoding does, so
 * decoding never starts more instances than are counted here. */
static int AllocateHullPhaseArrays(Shader* shader, uint32_t phaseOpcode, uint32_t phaseIndex)
{
    const uint32_t* end = shader->tokens + shader->tokenCount;
    uint32_t count = 0;
    /* The first two tokens are the version and the program's length, not instructions. */
    for (const uint32_t* position = shader->tokens + 2; position < end;)
    {
        const uint32_t opcode = *position & 0x7FF;
        /* Bits 24 to 30 give the length of an instruction in tokens, its first token included. */
        uint32_t length = (*position >> 24) & 0x7F;
        /* Custom data can be longer than seven bits can express, so its length stands in the token
           that follows; if that token lies beyond the end, the length counts as 0 and the walk
           fails. */
        if (opcode == OPCODE_CUSTOMDATA)
            length = end - position >= 2 ? position[1] : 0;
        if (opcode == phaseOpcode)
            count++;
        /* A length of 0 would keep the walk on the same token for ever. */
        if (length == 0)
            return 0;
        /* An instruction that runs past the end stops the counting without failing; the phases met
           so far still get their room. */
        if (length > (uint64_t)(end - position))
            break;
        position += length;
    }
    /* A phase the program does not use gets no arrays and is no error; its instanceCount stays 0,
       so nobody looks for them. */
    return count == 0 || AllocatePhaseInstances(&shader->phases[phaseIndex], count);
}

/* Decodes the declarations shared by all phases and hands each phase token to DecodeShaderPhase,
   which returns where the next phase begins. The loop depends on IsDeclarationOpcode accepting the
   phase opcodes, as they are dispatched from inside it. */
const uint32_t* DecodeHullShader(const uint32_t* position, Shader* shader)
{
    ShaderPhase* global = &shader->phases[HS_GLOBAL_DECL_PHASE];
    if (!AllocatePhaseInstances(global, 1))
        return NULL;
    /* Set here because the global phase is filled by this function and not by DecodeShaderPhase,
       which would raise the count itself. */
    global->instanceCount = 1;
    /* Room for all instances must exist before the first one is decoded, since DecodeShaderPhase
       only takes the next index and does not grow these arrays. Each call walks the whole program
       once for its own opcode. */
    if (!AllocateHullPhaseArrays(shader, OPCODE_HS_CONTROL_POINT_PHASE, HS_CTRL_PT_PHASE) ||
        !AllocateHullPhaseArrays(shader, OPCODE_HS_FORK_PHASE, HS_FORK_PHASE) ||
        !AllocateHullPhaseArrays(shader, OPCODE_HS_JOIN_PHASE, HS_JOIN_PHASE))
        return NULL;

    const uint32_t* end = shader->tokens + shader->tokenCount;
    uint32_t capacity = 0;
    while (position < end && IsDeclarationOpcode(*position & 0x7FF))
    {
        uint32_t count = global->declarationCounts[0];
        if (count == capacity && !Grow((void**)&global->declarations[0], &capacity, sizeof(Declaration)))
            return NULL;
        Declaration* declaration = &global->declarations[0][count];
        const uint32_t* next = DecodeDeclaration(shader, position, declaration);
        if (next == NULL)
            return NULL;
        /* A phase token is decoded into the next free slot just to learn its opcode and where its
           body starts. The count is not raised for it, so the next declaration reuses the slot. */
        switch (declaration->opcode)
        {
            case OPCODE_HS_CONTROL_POINT_PHASE: position = DecodeShaderPhase(next, shader, HS_CTRL_PT_PHASE); break;
            case OPCODE_HS_FORK_PHASE: position = DecodeShaderPhase(next, shader, HS_FORK_PHASE); break;
            case OPCODE_HS_JOIN_PHASE: position = DecodeShaderPhase(next, shader, HS_JOIN_PHASE); break;
            default:
                global->declarationCounts[0] = count + 1;
                position = next;
                break;
        }
        /* Only the phase cases can give null here; next was already checked. */
        if (position == NULL)
            return NULL;
    }
    return position;
}

/* The version token, the length, and the phases of the program. */
static int Decode(Shader* shader, const uint32_t* tokens)
{
    /* The tokens are not copied: the pointer leads into the bytecode the caller passed, which must
       therefore outlive any use of it. */
    shader->tokens = tokens;
    /* The version token carries the shader type in its upper half and the version in its two
       lowest hex digits: 0x00030050 is type 3, version 5.0. */
    shader->majorVersion = (tokens[0] >> 4) & 0xF;
    shader->minorVersion = tokens[0] & 0xF;
    shader->shaderType = (int32_t)(tokens[0] >> 16);
    /* The length counts the two header tokens as well, so tokens + tokenCount is the end of the
       program. */
    shader->tokenCount = tokens[1];
    if (shader->shaderType == HULL_SHADER)
        return DecodeHullShader(tokens + 2, shader) != NULL;
    ShaderPhase* main = &shader->phases[MAIN_PHASE];
    if (!AllocatePhaseInstances(main, 1))
        return 0;
    return DecodeShaderPhase(tokens + 2, shader, MAIN_PHASE) != NULL;
}

/* Checks the container, collects its chunks, then loads the reflection data and decodes the
   program. Returns null on any failure; otherwise the caller owns the shader and releases it with
   FreeShader. */
Shader* DecodeDXBC(const uint8_t* bytecode, uint32_t size)
{
    if (bytecode == NULL || size < 4)
        return NULL;
    const uint32_t magic = ReadWord(bytecode, 0);
    if (magic != FOURCC_DXBC)
    {
        /* Direct3D 9 programs have no container: they begin with a version token whose upper half
           is 0xFFFE for vertex and 0xFFFF for pixel shaders. */
        if ((magic >> 16) == 0xFFFE || (magic >> 16) == 0xFFFF)
            return DecodeDX9BC(bytecode, size);
        return NULL;
    }
    /* The header takes 32 bytes, with the chunk count in its last word and the table of chunk
       offsets right after it. */
    if (size < 32)
        return NULL;
    const uint32_t chunkCount = ReadWord(bytecode, 28);
    /* Dividing the space instead of multiplying the count avoids overflow with a huge count. A
       container of 48 bytes has room for at most 4 offsets. */
    if (chunkCount == 0 || chunkCount > (size - 32) / 4)
        return NULL;

    ReflectionChunk inputSignature = {0}, outputSignature = {0}, resources = {0}, interfaces = {0};
    ReflectionChunk inputSignature1 = {0}, outputSignature1 = {0}, outputSignature5 = {0}, patchConstants = {0};
    ReflectionChunk program = {0};
    for (uint32_t i = 0; i < chunkCount; i++)
    {
        const uint32_t offset = ReadWord(bytecode, 32 + 4 * i);
        /* Each chunk starts with a tag and a size of four bytes each, and both must be readable.
           As size is at least 32, the subtraction cannot wrap. */
        if (offset > size - 8)
            return NULL;
        const uint32_t chunkSize = ReadWord(bytecode, offset + 4);
        /* Subtracting from size keeps the check from wrapping, as offset + chunkSize could. With
           size 100 and offset 60, a chunk may hold up to 32 bytes. */
        if (chunkSize > size - 8 - offset)
            return NULL;
        const ReflectionChunk chunk = {bytecode + offset + 8, chunkSize};
        /* When a tag occurs twice the later chunk wins; tags not listed are skipped. Both program
           tags fill the same variable. */
        switch (ReadWord(bytecode, offset))
        {
            case FOURCC_ISGN: inputSignature = chunk; break;
            case FOURCC_OSGN: outputSignature = chunk; break;
            case FOURCC_OSG5: outputSignature5 = chunk; break;
            case FOURCC_ISG1: inputSignature1 = chunk; break;
            case FOURCC_OSG1: outputSignature1 = chunk; break;
            case FOURCC_PCSG: patchConstants = chunk; break;
            case FOURCC_RDEF: resources = chunk; break;
            case FOURCC_IFCE: interfaces = chunk; break;
            case FOURCC_SHDR:
            case FOURCC_SHEX: program = chunk; break;
            default: break;
        }
    }

    /* The program is read as 32-bit tokens in place, so it must be aligned
     * and hold the length its header gives. */
    if (program.data == NULL || program.size < 8 || ((uintptr_t)program.data & 3) != 0)
        return NULL;
    const uint32_t* tokens = (const uint32_t*)program.data;
    /* The token count must cover its own two header tokens and stay within the chunk, because the
       decoding loops take their end from this number alone. */
    if (tokens[1] < 2 || tokens[1] > program.size / 4)
        return NULL;

    /* Zeroed so that FreeShader can take the shader apart at whatever point the steps below fail. */
    Shader* shader = (Shader*)hlslcc_calloc(1, sizeof(Shader));
    if (shader == NULL)
        return NULL;
/* Passes a chunk that was not found as null. An empty chunk that was found still has a data
   pointer and so is passed on. */
#define CHUNK(c) ((c).data != NULL ? &(c) : NULL)
    if (!LoadShaderInfo((tokens[0] >> 4) & 0xF, tokens[0] & 0xF, CHUNK(inputSignature), CHUNK(outputSignature),
                        CHUNK(resources), CHUNK(interfaces), CHUNK(inputSignature1), CHUNK(outputSignature1),
                        CHUNK(outputSignature5), CHUNK(patchConstants), &shader->info) ||
        !Decode(shader, tokens))
    {
        FreeShader(shader);
        return NULL;
    }
#undef CHUNK
    return shader;
}

void FreeShaderPhases(Shader* shader)
{
    /* Covers every phase whatever the shader type; unused ones are all zero and have no instances. */
    for (int p = 0; p < NUM_PHASES; p++)
    {
        ShaderPhase* phase = &shader->phases[p];
        for (uint32_t i = 0; i < phase->instanceCount; i++)
        {
            if (phase->declarations != NULL && phase->declarations[i] != NULL)
            {
                /* Only counted records are visited, because Grow leaves the entries beyond them
                   uninitialised and their operands would hold stray pointers. */
                for (uint32_t d = 0; d < phase->declarationCounts[i]; d++)
                    for (int o = 0; o < 2; o++)
                        FreeOperandIndices(&phase->declarations[i][d].operands[o]);
                hlslcc_free(phase->declarations[i]);
            }
            if (phase->instructions != NULL && phase->instructions[i] != NULL)
            {
                /* The indices belong to the operands and must go before the array that holds the
                   records. */
                for (uint32_t n = 0; n < phase->instructionCounts[i]; n++)
                    for (int o = 0; o < MAX_INSTRUCTION_OPERANDS; o++)
                        FreeOperandIndices(&phase->instructions[i][n].operands[o]);
                hlslcc_free(phase->instructions[i]);
            }
        }
        /* These are released outside the instance loop, so they also go when
           AllocatePhaseInstances got only some of them and instanceCount is still 0. */
        hlslcc_free(phase->declarationCounts);
        hlslcc_free(phase->declarations);
        hlslcc_free(phase->instructionCounts);
        hlslcc_free(phase->instructions);
        /* Clears the counts and pointers, so a second call finds no instances to release. */
        memset(phase, 0, sizeof(*phase));
    }
}

void FreeShader(Shader* shader)
{
    if (shader == NULL)
        return;
    FreeShaderPhases(shader);
    FreeShaderInfo(&shader->info);
    hlslcc_free(shader);
}
