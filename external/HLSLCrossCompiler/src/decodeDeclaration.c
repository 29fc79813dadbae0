/* Declarations: what each declaration opcode keeps of its tokens, and the
 * side tables of the Shader it fills (index ranges, function tables,
 * interfaces). A declaration reads only inside its own length. */
#include "external/HLSLCrossCompiler/src/internal/decode.h"

#include <string.h>

/* Reading inside one declaration: the position and the declaration's end. */
typedef struct TokenCursor
{
    const uint32_t* position;
    /* One past the last token of the declaration. It is a limit to compare with and is not read
       through. */
    const uint32_t* end;
} TokenCursor;

/* On failure neither the position nor *value changes, so a caller that reads past the end gets 0
   and whatever it held before. */
static int ReadToken(TokenCursor* cursor, uint32_t* value)
{
    if (cursor->position >= cursor->end)
        return 0;
    *value = *cursor->position++;
    return 1;
}

/* Fills operands[0] only, and moves the cursor by the number of tokens that DecodeOperand reports.
   A report of 0 means the operand was refused; the cursor then stays put and operandCount keeps
   its value. */
static int ReadOperand(TokenCursor* cursor, Declaration* declaration)
{
    uint32_t used = DecodeOperand(cursor->position, cursor->end, &declaration->operands[0]);
    if (used == 0)
        return 0;
    cursor->position += used;
    declaration->operandCount = 1;
    return 1;
}

/* Indexed directly by the system-value number, so the order must follow the NAME_ constants up to
   NAME_SAMPLE_INDEX. For example, number 6 gives "vertexID" and number 10, the last entry, gives
   "sampleIndex". */
static const char* const SystemValueTexts[] = {
    "undefined",          "position", "clipDistance", "cullDistance", "renderTargetArrayIndex",
    "viewportArrayIndex", "vertexID", "primitiveID",  "instanceID",   "isFrontFace",
    "sampleIndex",
};

/* The system-value name of a declaration, from the token after its operand. */
static int DecodeNameToken(TokenCursor* cursor, Operand* operand)
{
    uint32_t token;
    if (!ReadToken(cursor, &token))
        return 0;
    /* Only the low 16 bits carry the name; the upper half of the token is dropped. */
    uint32_t name = token & 0xFFFF;
    operand->systemValueName = (int32_t)name;
    /* A number above the tessellation factors keeps this empty text and is still accepted;
       systemValueName holds the raw number for such cases. */
    const char* text = "";
    if (name <= NAME_SAMPLE_INDEX)
        text = SystemValueTexts[name];
    else if (name <= NAME_FINAL_LINE_DENSITY_TESSFACTOR)
        text = "tessFactor";
    /* The copy has no length limit of its own, so systemValueText must hold the longest table
       entry: "renderTargetArrayIndex", 22 characters plus the terminator. */
    strcpy(operand->systemValueText, text);
    return 1;
}

/* DecodeDeclaration returns NULL for an opcode that is not listed here. A new declaration needs a
   case here and one in DecodeBody as well, because the default there refuses the token.
   OPCODE_CUSTOMDATA is the exception: it is decoded before DecodeBody is reached. */
int IsDeclarationOpcode(uint32_t opcode)
{
    switch (opcode)
    {
        case OPCODE_CUSTOMDATA:
        case OPCODE_DCL_RESOURCE:
        case OPCODE_DCL_CONSTANT_BUFFER:
        case OPCODE_DCL_SAMPLER:
        case OPCODE_DCL_INDEX_RANGE:
        case OPCODE_DCL_GS_OUTPUT_PRIMITIVE_TOPOLOGY:
        case OPCODE_DCL_GS_INPUT_PRIMITIVE:
        case OPCODE_DCL_MAX_OUTPUT_VERTEX_COUNT:
        case OPCODE_DCL_INPUT:
        case OPCODE_DCL_INPUT_SGV:
        case OPCODE_DCL_INPUT_SIV:
        case OPCODE_DCL_INPUT_PS:
        case OPCODE_DCL_INPUT_PS_SGV:
        case OPCODE_DCL_INPUT_PS_SIV:
        case OPCODE_DCL_OUTPUT:
        case OPCODE_DCL_OUTPUT_SGV:
        case OPCODE_DCL_OUTPUT_SIV:
        case OPCODE_DCL_TEMPS:
        case OPCODE_DCL_INDEXABLE_TEMP:
        case OPCODE_DCL_GLOBAL_FLAGS:
        case OPCODE_HS_DECLS:
        case OPCODE_HS_CONTROL_POINT_PHASE:
        case OPCODE_HS_FORK_PHASE:
        case OPCODE_HS_JOIN_PHASE:
        case OPCODE_DCL_STREAM:
        case OPCODE_DCL_FUNCTION_BODY:
        case OPCODE_DCL_FUNCTION_TABLE:
        case OPCODE_DCL_INTERFACE:
        case OPCODE_DCL_INPUT_CONTROL_POINT_COUNT:
        case OPCODE_DCL_OUTPUT_CONTROL_POINT_COUNT:
        case OPCODE_DCL_TESS_DOMAIN:
        case OPCODE_DCL_TESS_PARTITIONING:
        case OPCODE_DCL_TESS_OUTPUT_PRIMITIVE:
        case OPCODE_DCL_HS_MAX_TESSFACTOR:
        case OPCODE_DCL_HS_FORK_PHASE_INSTANCE_COUNT:
        case OPCODE_DCL_THREAD_GROUP:
        case OPCODE_DCL_UNORDERED_ACCESS_VIEW_TYPED:
        case OPCODE_DCL_UNORDERED_ACCESS_VIEW_RAW:
        case OPCODE_DCL_UNORDERED_ACCESS_VIEW_STRUCTURED:
        case OPCODE_DCL_THREAD_GROUP_SHARED_MEMORY_RAW:
        case OPCODE_DCL_THREAD_GROUP_SHARED_MEMORY_STRUCTURED:
        case OPCODE_DCL_RESOURCE_RAW:
        case OPCODE_DCL_RESOURCE_STRUCTURED:
        case OPCODE_DCL_GS_INSTANCE_COUNT: return 1;
        default: return 0;
    }
}

/* An immediate constant buffer: a block whose second token is its length in
 * tokens, header included, holding four-component entries. */
static const uint32_t* DecodeCustomData(const uint32_t* position, const uint32_t* programEnd, Declaration* declaration)
{
    /* The length sits in the second token, so two tokens must be present before it can be read. */
    if (programEnd - position < 2)
        return NULL;
    uint32_t length = position[1];
    /* A length below 2 would make the subtraction below wrap to a huge entry count. The comparison
       is done in 64 bits so that both sides are unsigned and nothing is cut off. */
    if (length < 2 || length > (uint64_t)(programEnd - position))
        return NULL;
    /* A length of 18 gives (18 - 2) / 4 = 4 entries. Tokens left over after the last whole entry
       are not copied, but the returned position still steps over them. */
    uint32_t entries = (length - 2) / 4;
    if (entries > MAX_IMMEDIATE_CONST_BUFFER_VEC4_SIZE)
        return NULL;
    memcpy(declaration->immediateConstantBuffer, position + 2, (size_t)entries * 4 * sizeof(uint32_t));
    /* For custom data this field counts four-component entries, not operands, so it must not be
       used as a bound for the operands array. */
    declaration->operandCount = entries;
    return position + length;
}

/* Reads the first register as an operand and the number of registers as the token after it, then
   records the range in the Shader for inputs or outputs. Other operand types are accepted and
   leave the tables alone. */
static int DecodeIndexRange(Shader* shader, TokenCursor* cursor, Declaration* declaration)
{
    if (!ReadOperand(cursor, declaration) || !ReadToken(cursor, &declaration->value))
        return 0;
    const Operand* operand = &declaration->operands[0];
    /* A negative register number becomes a very large unsigned value here, so the upper-bound
       tests below refuse it too. */
    uint32_t first = (uint32_t)operand->registerNumber;
    uint32_t length = declaration->value;
    if (operand->type == OPERAND_TYPE_INPUT)
    {
        /* The order matters: once first is known to be below the maximum, the subtraction cannot
           wrap, and comparing this way avoids an overflow in first + length. */
        if (first >= MAX_SHADER_VEC4_INPUT || length > MAX_SHADER_VEC4_INPUT - first)
            return 0;
        /* The first register holds the length and the others hold -1, while all of them point back
           to the first. With first 2 and length 3, the lengths at 2, 3 and 4 become 3, -1, -1 and
           the starts become 2, 2, 2. */
        shader->inputIndexRangeLength[first] = (int32_t)length;
        shader->inputIndexRangeStart[first] = first;
        for (uint32_t r = first + 1; r < first + length; r++)
        {
            shader->inputIndexRangeLength[r] = -1;
            shader->inputIndexRangeStart[r] = first;
        }
    }
    else if (operand->type == OPERAND_TYPE_OUTPUT)
    {
        /* Outputs record the length at the first register only, so that is the one index to check. */
        if (first >= MAX_SHADER_VEC4_OUTPUT)
            return 0;
        shader->outputIndexRangeLength[first] = length;
    }
    return 1;
}

/* Keeps the relation in both directions. Table 2 with bodies 5 and 7 sets functionTables[2][0] to
   5 and functionTables[2][1] to 7, and functionBodyToTable at 5 and 7 to 2. A body listed by
   several tables keeps the last one decoded. */
static int DecodeFunctionTable(Shader* shader, TokenCursor* cursor)
{
    uint32_t table, count;
    if (!ReadToken(cursor, &table) || !ReadToken(cursor, &count))
        return 0;
    if (table >= MAX_FUNCTION_TABLES || count > MAX_FUNCTION_POINTERS)
        return 0;
    for (uint32_t k = 0; k < count; k++)
    {
        uint32_t body;
        /* A refusal here does not undo the entries written by earlier rounds of the loop. */
        if (!ReadToken(cursor, &body) || body >= MAX_FUNCTION_BODIES)
            return 0;
        shader->functionBodyToTable[body] = table;
        shader->functionTables[table][k] = body;
    }
    return 1;
}

/* Links an interface to its function tables, again in both directions. The fixed part is three
   tokens: the id, the array size, and a token that packs two 16-bit numbers. */
static int DecodeInterface(Shader* shader, TokenCursor* cursor, Declaration* declaration)
{
    uint32_t id, arraySize, tableToken;
    if (!ReadToken(cursor, &id) || !ReadToken(cursor, &arraySize) || !ReadToken(cursor, &tableToken))
        return 0;
    if (id >= MAX_INTERFACES)
        return 0;
    declaration->value = id;
    declaration->interfaceArraySize = arraySize;
    shader->interfaces[id].arraySize = arraySize;
    /* The low half is the number of table tokens that follow and the high half goes to value3:
       0x00020003 gives value2 = 3 and value3 = 2. */
    declaration->value2 = tableToken & 0xFFFF;
    declaration->value3 = tableToken >> 16;
    /* The count comes from the bytecode and drives k, the index into functionTables, so it is
       capped before the loop. */
    if (declaration->value2 > MAX_FUNCTION_TABLES)
        return 0;
    for (uint32_t k = 0; k < declaration->value2; k++)
    {
        uint32_t table;
        if (!ReadToken(cursor, &table) || table >= MAX_FUNCTION_TABLES)
            return 0;
        shader->functionTableToInterface[table] = id;
        shader->interfaces[id].functionTables[k] = table;
    }
    return 1;
}

/* A structured read-write view takes its element size from the buffer that
 * the reflection registers at its binding, and its counter from the binding's
 * type (append, consume, or structured with counter). */
static void ReadStructuredViewReflection(const Shader* shader, Declaration* declaration)
{
    const ResourceBinding* binding = NULL;
    ConstantBuffer* buffer = NULL;
    /* Set before the lookups, so that a view without reflection data ends with stride 0 and no
       counter. Missing reflection is not an error, and the declaration is still accepted. */
    declaration->uavStructureStride = 0;
    declaration->uavHasCounter = 0;
    if (!GetResourceFromBindingPoint(GROUP_UAV, (uint32_t)declaration->operands[0].registerNumber, &shader->info,
                                     &binding))
        return;
    /* The result is judged by the pointer, which is why buffer starts as NULL. */
    GetConstantBufferFromBindingPoint(GROUP_UAV, binding->bindPoint, &shader->info, &buffer);
    if (buffer == NULL)
        return;
    declaration->uavStructureStride = buffer->totalSize;
    declaration->uavHasCounter = binding->type == 9 || binding->type == 10 || binding->type == 11;
}

/* Picks the layout by opcode and returns 1 when accepted, 0 when refused. Fields that a case does
   not set keep the zero from DecodeDeclaration. A case may leave tokens unread, since the caller
   moves on by the declared length and not by the cursor. */
static int DecodeBody(Shader* shader, uint32_t token, TokenCursor* cursor, Declaration* declaration)
{
    const uint32_t opcode = token & 0x7FF;
    /* Bits 11 to 14. Other opcodes use the same bits for other things, so this value has meaning
       only in the pixel shader input cases. */
    const uint32_t interpolation = (token >> 11) & 0xF;
    switch (opcode)
    {
        case OPCODE_DCL_RESOURCE:
            declaration->value = (token >> 11) & 0x1F;
            declaration->pairedSamplerCount = 0;
            return ReadOperand(cursor, declaration);
        case OPCODE_DCL_CONSTANT_BUFFER:
        case OPCODE_DCL_INPUT:
        case OPCODE_DCL_OUTPUT:
        case OPCODE_DCL_STREAM:
        case OPCODE_DCL_FUNCTION_BODY:
        case OPCODE_DCL_RESOURCE_RAW:
        case OPCODE_DCL_RESOURCE_STRUCTURED: return ReadOperand(cursor, declaration);
        /* Accepted without reading anything after the opcode token, so operandCount stays 0 for
           these. */
        case OPCODE_DCL_SAMPLER:
        case OPCODE_DCL_OUTPUT_SGV:
        case OPCODE_DCL_INPUT_CONTROL_POINT_COUNT:
        case OPCODE_HS_DECLS:
        case OPCODE_HS_CONTROL_POINT_PHASE:
        case OPCODE_HS_FORK_PHASE:
        case OPCODE_HS_JOIN_PHASE: return 1;
        case OPCODE_DCL_INDEX_RANGE: return DecodeIndexRange(shader, cursor, declaration);
        case OPCODE_DCL_GS_OUTPUT_PRIMITIVE_TOPOLOGY:
        case OPCODE_DCL_GS_INPUT_PRIMITIVE:
        case OPCODE_DCL_OUTPUT_CONTROL_POINT_COUNT: declaration->value = (token >> 11) & 0x3F; return 1;
        case OPCODE_DCL_MAX_OUTPUT_VERTEX_COUNT:
        case OPCODE_DCL_TEMPS:
        case OPCODE_DCL_GS_INSTANCE_COUNT:
        case OPCODE_DCL_HS_MAX_TESSFACTOR: return ReadToken(cursor, &declaration->value);
        case OPCODE_DCL_INPUT_SGV:
        case OPCODE_DCL_INPUT_PS_SGV:
        case OPCODE_DCL_OUTPUT_SIV:
            return ReadOperand(cursor, declaration) && DecodeNameToken(cursor, &declaration->operands[0]);
        case OPCODE_DCL_INPUT_SIV:
            /* In other shader types value stays 0. */
            if (shader->shaderType == PIXEL_SHADER)
                declaration->value = interpolation;
            return ReadOperand(cursor, declaration);
        case OPCODE_DCL_INPUT_PS: declaration->value = interpolation; return ReadOperand(cursor, declaration);
        case OPCODE_DCL_INPUT_PS_SIV:
            declaration->value = interpolation;
            return ReadOperand(cursor, declaration) && DecodeNameToken(cursor, &declaration->operands[0]);
        case OPCODE_DCL_INDEXABLE_TEMP:
            return ReadToken(cursor, &declaration->indexableTempRegister) &&
                   ReadToken(cursor, &declaration->indexableTempSize) &&
                   ReadToken(cursor, &declaration->indexableTempComponents);
        /* The flags stay at bits 11 to 23 instead of being shifted down, so they must be tested
           with masks in those positions. */
        case OPCODE_DCL_GLOBAL_FLAGS: declaration->value = token & 0xFFF800; return 1;
        case OPCODE_DCL_FUNCTION_TABLE: return DecodeFunctionTable(shader, cursor);
        case OPCODE_DCL_INTERFACE: return DecodeInterface(shader, cursor, declaration);
        case OPCODE_DCL_TESS_DOMAIN: declaration->value = (token >> 11) & 3; return 1;
        case OPCODE_DCL_TESS_PARTITIONING:
        case OPCODE_DCL_TESS_OUTPUT_PRIMITIVE: declaration->value = (token >> 11) & 7; return 1;
        case OPCODE_DCL_HS_FORK_PHASE_INSTANCE_COUNT:
            /* Zero-based index of the latest fork phase, which must already be counted in the
               Shader when this is decoded: an instanceCount of 2 gives 1. */
            declaration->value = shader->phases[HS_FORK_PHASE].instanceCount - 1;
            return ReadToken(cursor, &declaration->value2);
        case OPCODE_DCL_THREAD_GROUP:
            return ReadToken(cursor, &declaration->value) && ReadToken(cursor, &declaration->value2) &&
                   ReadToken(cursor, &declaration->value3);
        case OPCODE_DCL_UNORDERED_ACCESS_VIEW_TYPED:
        {
            declaration->value = (token >> 11) & 0x1F;
            /* Bit 16 is kept in place, so test this field against zero and not against 1. */
            declaration->uavGloballyCoherent = token & 0x10000;
            declaration->uavHasCounter = 0;
            declaration->uavStructureStride = 0;
            uint32_t returnType;
            if (!ReadOperand(cursor, declaration) || !ReadToken(cursor, &returnType))
                return 0;
            /* ReadOperand has set the count to 1. Only operands[0] was decoded; operands[1] is
               still all zero. */
            declaration->operandCount = 2;
            /* The token packs four bits per component, and the first component's type is the one
               kept. */
            declaration->uavReturnType = returnType & 0xF;
            return 1;
        }
        case OPCODE_DCL_UNORDERED_ACCESS_VIEW_RAW:
            declaration->uavGloballyCoherent = token & 0x10000;
            declaration->uavHasCounter = 0;
            declaration->uavStructureStride = 0;
            return ReadOperand(cursor, declaration);
        case OPCODE_DCL_UNORDERED_ACCESS_VIEW_STRUCTURED:
            declaration->uavGloballyCoherent = token & 0x10000;
            if (!ReadOperand(cursor, declaration))
                return 0;
            /* Has to come after ReadOperand, because the binding is looked up by the register
               number in operands[0]. */
            ReadStructuredViewReflection(shader, declaration);
            return 1;
        case OPCODE_DCL_THREAD_GROUP_SHARED_MEMORY_RAW:
            declaration->uavGloballyCoherent = 0;
            /* Raw shared memory has no stride token, so the stride is fixed at 4 and the token
               after the operand is the count. The structured form below reads the stride first and
               then the count. */
            declaration->tgsmStride = 4;
            return ReadOperand(cursor, declaration) && ReadToken(cursor, &declaration->tgsmCount);
        case OPCODE_DCL_THREAD_GROUP_SHARED_MEMORY_STRUCTURED:
            declaration->uavGloballyCoherent = 0;
            return ReadOperand(cursor, declaration) && ReadToken(cursor, &declaration->tgsmStride) &&
                   ReadToken(cursor, &declaration->tgsmCount);
        default: return 0;
    }
}

/* Decodes one declaration and returns the position of the next, or NULL at the end of the program,
   at an opcode that is not a declaration, or on malformed tokens. The old contents of *declaration
   are overwritten without being released. On success the caller holds any operand indices that
   were allocated. */
const uint32_t* DecodeDeclaration(Shader* shader, const uint32_t* position, Declaration* declaration)
{
    const uint32_t* programEnd = shader->tokens + shader->tokenCount;
    memset(declaration, 0, sizeof(*declaration));
    if (position >= programEnd)
        return NULL;
    const uint32_t token = position[0];
    const uint32_t opcode = token & 0x7FF;
    /* Marked before the declaration test, so the instruction that ends a run of declarations is
       marked as well. The bound protects opcodeUsed, since 11 bits can hold numbers past the
       table. */
    if (opcode < NUM_OPCODES)
        shader->opcodeUsed[opcode] = 1;
    if (!IsDeclarationOpcode(opcode))
        return NULL;
    declaration->opcode = (int32_t)opcode;
    /* Custom data carries its length in its own token, so it must branch off before the 7-bit
       length field is read. */
    if (opcode == OPCODE_CUSTOMDATA)
        return DecodeCustomData(position, programEnd, declaration);

    const uint32_t length = (token >> 24) & 0x7F;
    /* With length 0 the returned position would equal the current one, and a caller looping over
       declarations would never advance. */
    if (length == 0 || length > (uint64_t)(programEnd - position))
        return NULL;
    TokenCursor cursor = {position + 1, position + length};
    /* Bit 31 announces an extended token, which is skipped unread. With length 1 this puts the
       cursor one past its end, which the next test catches. */
    if (token >> 31)
        cursor.position++;
    if (cursor.position > cursor.end || !DecodeBody(shader, token, &cursor, declaration))
    {
        /* The body can fail after its operand was decoded, for example when the name token is
           missing, so the indices are released here and the caller has nothing to free. */
        FreeOperandIndices(&declaration->operands[0]);
        FreeOperandIndices(&declaration->operands[1]);
        return NULL;
    }
    return position + length;
}
