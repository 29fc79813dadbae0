/* Reflection of a DX9 program from its embedded constant table: samplers
 * become texture bindings, every other constant a variable of one "$Globals"
 * buffer. Offsets count from the table's start and are checked against its
 * size. */
#include "external/HLSLCrossCompiler/src/internal/reflect.h"

#include "external/HLSLCrossCompiler/include/hlslcc.h"

#include <string.h>

#define REGISTER_SET_BOOL 0
#define REGISTER_SET_INT4 1
#define REGISTER_SET_FLOAT4 2
#define REGISTER_SET_SAMPLER 3

/* Decoded form of a constant record; ReadConstant copies each field from its place in the 20
   bytes, so this layout is free to differ. */
typedef struct ConstantRecord
{
    uint32_t nameOffset;
    uint16_t registerSet;
    uint16_t registerIndex;
    uint16_t registerCount;
    uint32_t typeOffset;
} ConstantRecord;

/* Filled from six consecutive 16-bit values in the table, in this order. */
typedef struct TypeRecord
{
    uint16_t varClass, varType, rows, columns, elements, members;
} TypeRecord;

/* Every fixed-size read of the table goes through here. On failure the target is left unwritten,
   so the result has to be tested unless the range was checked before. */
static int ReadBlock(const uint8_t* table, uint32_t size, uint32_t offset, void* target, uint32_t length)
{
    /* Testing offset first keeps size - offset from wrapping, and no sum is formed that could
       overflow. With size 32, offset 20 and length 12 just fit. */
    if (offset > size || length > size - offset)
        return 0;
    memcpy(target, table + offset, length);
    return 1;
}

/* Takes the whole record in one checked read, then picks the fields out; bytes 10 to 11 and 16 to
   19 are not used. */
static int ReadConstant(const uint8_t* table, uint32_t size, uint32_t offset, ConstantRecord* record)
{
    uint8_t bytes[20];
    if (!ReadBlock(table, size, offset, bytes, sizeof(bytes)))
        return 0;
    memcpy(&record->nameOffset, bytes, 4);
    memcpy(&record->registerSet, bytes + 4, 2);
    memcpy(&record->registerIndex, bytes + 6, 2);
    memcpy(&record->registerCount, bytes + 8, 2);
    memcpy(&record->typeOffset, bytes + 12, 4);
    return 1;
}

/* The offset comes from a constant record and may point anywhere, so this can fail even when the
   constant list itself was in range. */
static int ReadType(const uint8_t* table, uint32_t size, uint32_t offset, TypeRecord* type)
{
    uint16_t halves[6];
    if (!ReadBlock(table, size, offset, halves, sizeof(halves)))
        return 0;
    type->varClass = halves[0];
    type->varType = halves[1];
    type->rows = halves[2];
    type->columns = halves[3];
    type->elements = halves[4];
    type->members = halves[5];
    return 1;
}

/* Gives back the formatted name, so callers need no further step. A name longer than the field is
   cut, but one with no terminator before the table's end is refused. */
static int ReadConstantName(const uint8_t* table, uint32_t size, uint32_t offset, char* name)
{
    if (offset >= size)
        return 0;
    const char* text = (const char*)table + offset;
    const char* terminator = (const char*)memchr(text, 0, size - offset);
    if (terminator == NULL)
        return 0;
    size_t length = (size_t)(terminator - text);
    if (length > MAX_REFLECT_STRING_LENGTH - 1)
        length = MAX_REFLECT_STRING_LENGTH - 1;
    memcpy(name, text, length);
    name[length] = 0;
    FormatVariableName(name);
    return 1;
}

/* Texture dimension of a sampler type: 1D for plain and 1D samplers, then 2D,
 * 3D and cube; 0 (unset) for anything else. */
static uint32_t SamplerDimension(uint16_t samplerType)
{
    switch (samplerType)
    {
    case 10:
    case 11:
        return 2;
    case 12:
        return 4;
    case 13:
        return 8;
    case 14:
        return 9;
    default:
        return 0;
    }
}

static void FillVariable(const ConstantRecord* record, const TypeRecord* type, ShaderVar* variable)
{
    /* Registers are 16 bytes wide: index 3 with count 4 gives startOffset 48 and size 64. */
    variable->startOffset = (uint32_t)record->registerIndex * 16;
    variable->size = (uint32_t)record->registerCount * 16;
    variable->type.rows = type->rows;
    variable->type.columns = type->columns;
    variable->type.elements = type->elements;
    /* No member array is built, so this count must not be used without testing members for null. */
    variable->type.memberCount = type->members;
    strcpy(variable->type.name, variable->name);
    strcpy(variable->type.fullName, variable->name);
    /* A larger class is dropped, and varClass keeps the 0 from the zeroed allocation. */
    if (type->varClass <= 5)
        variable->type.varClass = type->varClass;
    /* The declared type in the record is ignored here: the register set alone decides varType, and
       an unknown set leaves it at 0. */
    if (record->registerSet == REGISTER_SET_FLOAT4)
        variable->type.varType = 3;
    else if (record->registerSet == REGISTER_SET_INT4)
        variable->type.varType = 2;
    else if (record->registerSet == REGISTER_SET_BOOL)
        variable->type.varType = 1;
}

/* Returns the new buffer, owned by info, or NULL. info must not have constant buffers yet, and
   resourceBindingCount must be 0 because it serves as the write position for samplers. */
ConstantBuffer* LoadD3D9ConstantTable(const uint8_t* table, uint32_t size, ShaderInfo* info)
{
    uint32_t constantCount, constantOffset;
    if (info->constantBuffers != NULL || !ReadBlock(table, size, 12, &constantCount, 4) ||
        !ReadBlock(table, size, 16, &constantOffset, 4))
        return NULL;
    /* The 64-bit product cannot wrap. Passing this test is what lets both loops ignore the result
       of ReadConstant. */
    if (constantOffset > size || (uint64_t)constantCount * 20 > size - constantOffset)
        return NULL;

    ConstantBuffer* buffer = (ConstantBuffer*)hlslcc_calloc(1, sizeof(ConstantBuffer));
    if (buffer == NULL)
        return NULL;
    strcpy(buffer->name, "$Globals");
    /* Ownership moves to info before anything else can fail, so the refused path has a single
       owner to clean up. */
    info->constantBuffers = buffer;
    info->constantBufferCount = 1;

    /* Samplers are counted first because the two arrays are sized separately and never grown. */
    uint32_t samplerCount = 0;
    for (uint32_t i = 0; i < constantCount; i++)
    {
        ConstantRecord record;
        ReadConstant(table, size, constantOffset + 20 * i, &record);
        if (record.registerSet == REGISTER_SET_SAMPLER)
            samplerCount++;
    }
    /* At least one entry is requested, so a table without samplers is not mistaken for a failed
       allocation. */
    info->resourceBindings = (ResourceBinding*)hlslcc_calloc(samplerCount ? samplerCount : 1, sizeof(ResourceBinding));
    buffer->variables = (ShaderVar*)hlslcc_calloc(constantCount - samplerCount ? constantCount - samplerCount : 1,
                                                  sizeof(ShaderVar));
    if (info->resourceBindings == NULL || buffer->variables == NULL)
        goto refused;

    for (uint32_t i = 0; i < constantCount; i++)
    {
        ConstantRecord record;
        TypeRecord type;
        ReadConstant(table, size, constantOffset + 20 * i, &record);
        /* Checked for samplers too, since their dimension comes from the type record. */
        if (!ReadType(table, size, record.typeOffset, &type))
            goto refused;
        if (record.registerSet == REGISTER_SET_SAMPLER)
        {
            ResourceBinding* binding = &info->resourceBindings[info->resourceBindingCount];
            if (!ReadConstantName(table, size, record.nameOffset, binding->name))
                goto refused;
            binding->bindPoint = record.registerIndex;
            binding->bindCount = record.registerCount;
            binding->flags = 0;
            binding->sampleCount = 1;
            binding->returnType = 0;
            binding->type = 2;
            binding->dimension = SamplerDimension(type.varType);
            info->resourceBindingCount++;
        }
        else
        {
            ShaderVar* variable = &buffer->variables[buffer->variableCount];
            if (!ReadConstantName(table, size, record.nameOffset, variable->name))
                goto refused;
            FillVariable(&record, &type, variable);
            /* Raised only after the entry is complete, so the count never includes a variable
               whose name was refused. */
            buffer->variableCount++;
            /* Keeps the highest end: a constant at register 4 with count 1 ends at 80, and a later
               one ending at 64 does not lower it. */
            if (variable->startOffset + variable->size > buffer->totalSize)
                buffer->totalSize = variable->startOffset + variable->size;
        }
    }
    return buffer;

/* Empties the whole of info, including anything it held before this call. */
refused:
    FreeShaderInfo(info);
    return NULL;
}
