/* Reflection from the chunks of a container (or a DX9 constant table). Every count, offset and name is
 * checked against its chunk before it is read; a chunk that claims more than
 * it holds makes LoadShaderInfo refuse the whole program. Lookups by register
 * and bind point follow at the end. */
#include "external/HLSLCrossCompiler/src/internal/reflect.h"

#include "external/HLSLCrossCompiler/include/hlslcc.h"

#include <string.h>

/* Types nest as deep as structures do, and a type record may be shared by
 * many members; these bounds keep a hostile chunk from nesting without end or
 * multiplying shared records past any real program. */
#define MAX_TYPE_DEPTH 16
/* ReadResources hands one counter down to all of its buffers, so this limit holds for the whole
   chunk and not per variable. */
#define MAX_TYPE_RECORDS 65536

/* A read outside the chunk answers 0 and gives 0. */
static int ReadU32(const ReflectionChunk* chunk, uint32_t offset, uint32_t* value)
{
    /* The size test comes first because chunk->size - 4 is unsigned and would wrap for a shorter
       chunk. With size 20, offset 16 is the last one accepted. */
    if (chunk->size < 4 || offset > chunk->size - 4)
    {
        *value = 0;
        return 0;
    }
    memcpy(value, chunk->data + offset, 4);
    return 1;
}

static int ReadU16(const ReflectionChunk* chunk, uint32_t offset, uint16_t* value)
{
    if (chunk->size < 2 || offset > chunk->size - 2)
    {
        *value = 0;
        return 0;
    }
    memcpy(value, chunk->data + offset, 2);
    return 1;
}

/* Whether count records of recordSize bytes start at offset inside the chunk. */
static int FitsRecords(const ReflectionChunk* chunk, uint32_t offset, uint32_t count, uint32_t recordSize)
{
    /* The product is taken in 64 bits: 0x10000000 records of 32 bytes would wrap to 0 in 32 bits
       and pass. Testing offset first keeps the subtraction from wrapping. Callers lean on this
       check and ignore the results of later reads inside the records. */
    return offset <= chunk->size && (uint64_t)count * recordSize <= chunk->size - offset;
}

/* Copies the zero-terminated name at offset, cut to the field; 0 when the
 * name does not end inside the chunk. */
static int ReadName(const ReflectionChunk* chunk, uint32_t offset, char* name)
{
    if (offset >= chunk->size)
        return 0;
    const char* text = (const char*)chunk->data + offset;
    const char* terminator = (const char*)memchr(text, 0, chunk->size - offset);
    if (terminator == NULL)
        return 0;
    size_t length = (size_t)(terminator - text);
    /* An overlong name is shortened, not refused, so names that differ only past the limit become
       equal. */
    if (length > MAX_REFLECT_STRING_LENGTH - 1)
        length = MAX_REFLECT_STRING_LENGTH - 1;
    memcpy(name, text, length);
    name[length] = 0;
    return 1;
}

/* Callers need the zero fill: a load that stops half way leaves null pointers in the entries it
   did not reach, which FreeShaderInfo can walk. Asking for at least one element makes NULL mean
   failure, not an empty array. */
static void* AllocateArray(uint32_t count, size_t size) { return hlslcc_calloc(count == 0 ? 1 : count, size); }

/* Works in place and never lengthens the name. Bindings and buffers both pass through here, so
   ReadResources can still match them by name. */
void FormatVariableName(char* name)
{
    /* "$tex" becomes "_tex", while the three listed names stay whole; LoadShaderInfo later
       searches for "$ThisPointer". */
    if (name[0] == '$' && strcmp(name, "$Element") != 0 && strcmp(name, "$Globals") != 0 &&
        strcmp(name, "$ThisPointer") != 0)
        name[0] = '_';
    /* Runs on the result of the step above, so "$_ab" becomes "__ab" and then "_ab". Three leading
       underscores are left alone. The moved bytes include the terminator. */
    if (strlen(name) >= 4 && name[0] == '_' && name[1] == '_' && name[2] != '_')
        memmove(name, name + 1, strlen(name));
}

/* Six words, from the name offset to the masks, are common to all layouts; the two longer ones put
   a stream word in front of them. */
typedef enum SignatureLayout
{
    SIGNATURE_PLAIN,     /* 24 bytes */
    SIGNATURE_PRECISION, /* 32 bytes: stream first, minimum precision last */
    SIGNATURE_STREAM     /* 28 bytes: stream first */
} SignatureLayout;

/* The element count is at byte 0 and the records start at byte 8. *elements must be null or a
   block from the hooks, since a later chunk replaces the earlier array instead of adding to it. */
static int ReadSignatures(const ReflectionChunk* chunk, SignatureLayout layout, int intRenderTargetIndex,
                          uint32_t* count, Signature** elements)
{
    const uint32_t recordSize = layout == SIGNATURE_PLAIN ? 24 : layout == SIGNATURE_PRECISION ? 32 : 28;
    uint32_t elementCount;
    /* Both tests come before the free, so a chunk refused here leaves the earlier array and count
       as they were. */
    if (!ReadU32(chunk, 0, &elementCount) || !FitsRecords(chunk, 8, elementCount, recordSize))
        return 0;
    hlslcc_free(*elements);
    *count = 0;
    *elements = (Signature*)AllocateArray(elementCount, sizeof(Signature));
    if (*elements == NULL)
        return 0;
    /* *count stays 0 until every record is read; after a refused name the array still belongs to
       *elements but shows no entries. */
    for (uint32_t i = 0; i < elementCount; i++)
    {
        Signature* element = &(*elements)[i];
        uint32_t at = 8 + i * recordSize;
        uint32_t words[8] = {0};
        for (uint32_t w = 0; w < recordSize / 4; w++)
            ReadU32(chunk, at + 4 * w, &words[w]);
        /* Points at the name offset in every layout, so the indexes below serve all three;
           fields[6] exists only in the 32-byte record. */
        const uint32_t* fields = words;
        if (layout != SIGNATURE_PLAIN)
        {
            element->stream = words[0];
            fields = words + 1;
        }
        if (!ReadName(chunk, fields[0], element->semanticName))
            return 0;
        element->semanticIndex = fields[1];
        element->systemValueType = fields[2];
        element->componentType = fields[3];
        element->registerIndex = fields[4];
        /* One word carries two masks, seven bits from each of its low two bytes: 0x0307 gives mask
           0x07 and readWriteMask 0x03. */
        element->mask = fields[5] & 0x7F;
        element->readWriteMask = (fields[5] >> 8) & 0x7F;
        if (layout == SIGNATURE_PRECISION)
            element->minPrecision = fields[6];
        /* Output and patch constant callers set the flag, which overrides the stored component
           type for system value 4; input callers keep what the chunk says. */
        if (intRenderTargetIndex && element->systemValueType == 4)
            element->componentType = 2;
    }
    *count = elementCount;
    return 1;
}

/* Frees the members depth first, but not the type itself, which lives inside a ShaderVar or its
   parent's array. The null test matters because types from a DX9 constant table can have a member
   count without an array. */
static void FreeVariableType(ShaderVarType* type)
{
    if (type->members == NULL)
        return;
    for (uint32_t i = 0; i < type->memberCount; i++)
        FreeVariableType(&type->members[i]);
    hlslcc_free(type->members);
    type->members = NULL;
}

/* Reads the type record at offset and its members, recursively; budget counts
 * the type records still allowed in this chunk. */
static int ReadShaderVariableType(uint32_t offset, const ReflectionChunk* chunk, ShaderVarType* type, uint32_t* budget)
{
    /* A record is 16 bytes: six 16-bit fields, then the offset of the member list. The caller has
       already set name, parent and parentCount, and for a variable's own type fullName too. */
    uint16_t halves[6];
    uint32_t memberOffset;
    for (int i = 0; i < 6; i++)
        if (!ReadU16(chunk, offset + 2 * i, &halves[i]))
            return 0;
    if (!ReadU32(chunk, offset + 12, &memberOffset))
        return 0;
    type->varClass = halves[0];
    type->varType = halves[1];
    type->rows = halves[2];
    type->columns = halves[3];
    type->elements = halves[4];
    type->memberCount = 0;
    /* TypeSize multiplies rows by columns, so a 3x3 matrix of this kind spans 4 * 3 * 4 = 48
       bytes, three registers, and not 36. */
    if ((type->varClass == 2 || type->varClass == 3) && type->varType == 3)
        type->rows = 4;
    if (type->parentCount != 0)
    {
        /* parent.full + "." + name, cut to the field */
        char full[MAX_REFLECT_STRING_LENGTH * 2 + 2];
        /* The parent's full name is final before its members are read. Both parts are already cut
           to the field, so the double-length buffer holds them and the dot: "light" and "color"
           give "light.color". */
        strcpy(full, type->parent->fullName);
        strcat(full, ".");
        strcat(full, type->name);
        full[MAX_REFLECT_STRING_LENGTH - 1] = 0;
        strcpy(type->fullName, full);
    }
    const uint32_t memberCount = halves[5];
    if (memberCount == 0)
        return 1;
    /* A record that lists itself as a member would recurse without end; the depth test stops it.
       Comparing with the budget before subtracting keeps the unsigned counter from wrapping.
       Shared records are charged on each visit: ten members that all use one ten-member structure
       cost 10 + 100. */
    if (type->parentCount >= MAX_TYPE_DEPTH || memberCount > *budget ||
        !FitsRecords(chunk, memberOffset, memberCount, 12))
        return 0;
    *budget -= memberCount;
    type->members = (ShaderVarType*)AllocateArray(memberCount, sizeof(ShaderVarType));
    if (type->members == NULL)
        return 0;
    /* Set only once the array exists. If a member is refused, FreeVariableType can still walk it,
       as unread entries are zero. */
    type->memberCount = memberCount;
    for (uint32_t i = 0; i < memberCount; i++)
    {
        ShaderVarType* member = &type->members[i];
        uint32_t nameOffset, typeOffset, memberByteOffset;
        const uint32_t at = memberOffset + 12 * i;
        ReadU32(chunk, at, &nameOffset);
        ReadU32(chunk, at + 4, &typeOffset);
        ReadU32(chunk, at + 8, &memberByteOffset);
        if (!ReadName(chunk, nameOffset, member->name))
            return 0;
        member->offset = memberByteOffset;
        /* Points into the parent's own storage, so the variable and member arrays must not be
           moved while types are in use. parentCount must be set before the recursive call, which
           tests it. */
        member->parent = type;
        member->parentCount = type->parentCount + 1;
        if (!ReadShaderVariableType(typeOffset, chunk, member, budget))
            return 0;
    }
    return 1;
}

/* Reads one buffer's variables with their types and default values. A failure frees nothing here;
   what is already attached to the buffer is left for FreeShaderInfo. */
static int ReadVariables(const ReflectionChunk* chunk, uint32_t majorVersion, uint32_t offset, ConstantBuffer* buffer,
                         uint32_t count, uint32_t* budget)
{
    /* The fields read below sit at the same offsets in both record sizes; the extra 16 bytes from
       version 5 on are skipped. */
    const uint32_t recordSize = majorVersion >= 5 ? 40 : 24;
    if (!FitsRecords(chunk, offset, count, recordSize))
        return 0;
    buffer->variables = (ShaderVar*)AllocateArray(count, sizeof(ShaderVar));
    if (buffer->variables == NULL)
        return 0;
    buffer->variableCount = count;
    for (uint32_t i = 0; i < count; i++)
    {
        ShaderVar* variable = &buffer->variables[i];
        const uint32_t at = offset + recordSize * i;
        uint32_t nameOffset, typeOffset, defaultOffset;
        ReadU32(chunk, at, &nameOffset);
        ReadU32(chunk, at + 4, &variable->startOffset);
        ReadU32(chunk, at + 8, &variable->size);
        ReadU32(chunk, at + 16, &typeOffset);
        ReadU32(chunk, at + 20, &defaultOffset);
        if (!ReadName(chunk, nameOffset, variable->name))
            return 0;
        /* Must precede the copies below, because the full names of members are built from
           type.fullName. */
        FormatVariableName(variable->name);
        strcpy(variable->type.name, variable->name);
        strcpy(variable->type.fullName, variable->name);
        if (!ReadShaderVariableType(typeOffset, chunk, &variable->type, budget))
            return 0;
        if (defaultOffset != 0)
        {
            /* Rounds down to whole words: a 6-byte variable keeps one word. The size comes from
               the chunk, so the range is checked before anything is allocated. */
            const uint32_t words = variable->size / 4;
            if (!FitsRecords(chunk, defaultOffset, words, 4))
                return 0;
            variable->defaultValue = (uint32_t*)AllocateArray(words, sizeof(uint32_t));
            if (variable->defaultValue == NULL)
                return 0;
            memcpy(variable->defaultValue, chunk->data + defaultOffset, (size_t)words * 4);
            variable->hasDefaultValue = 1;
        }
    }
    return 1;
}

/* The header gives buffer count and offset, then binding count and offset. Names on both sides are
   formatted while they are read, ahead of the matching at the end. */
static int ReadResources(const ReflectionChunk* chunk, ShaderInfo* info)
{
    uint32_t bufferCount, bufferOffset, bindingCount, bindingOffset;
    if (!ReadU32(chunk, 0, &bufferCount) || !ReadU32(chunk, 4, &bufferOffset) || !ReadU32(chunk, 8, &bindingCount) ||
        !ReadU32(chunk, 12, &bindingOffset))
        return 0;
    if (!FitsRecords(chunk, bindingOffset, bindingCount, 32) || !FitsRecords(chunk, bufferOffset, bufferCount, 24))
        return 0;

    info->resourceBindings = (ResourceBinding*)AllocateArray(bindingCount, sizeof(ResourceBinding));
    if (info->resourceBindings == NULL)
        return 0;
    info->resourceBindingCount = bindingCount;
    for (uint32_t i = 0; i < bindingCount; i++)
    {
        ResourceBinding* binding = &info->resourceBindings[i];
        const uint32_t at = bindingOffset + 32 * i;
        uint32_t nameOffset;
        ReadU32(chunk, at, &nameOffset);
        ReadU32(chunk, at + 4, &binding->type);
        ReadU32(chunk, at + 8, &binding->returnType);
        ReadU32(chunk, at + 12, &binding->dimension);
        ReadU32(chunk, at + 16, &binding->sampleCount);
        ReadU32(chunk, at + 20, &binding->bindPoint);
        ReadU32(chunk, at + 24, &binding->bindCount);
        ReadU32(chunk, at + 28, &binding->flags);
        if (!ReadName(chunk, nameOffset, binding->name))
            return 0;
        FormatVariableName(binding->name);
    }

    info->constantBuffers = (ConstantBuffer*)AllocateArray(bufferCount, sizeof(ConstantBuffer));
    if (info->constantBuffers == NULL)
        return 0;
    /* The count covers buffers not read yet; they are zeroed, and FreeShaderInfo skips a buffer
       whose variables pointer is null. */
    info->constantBufferCount = bufferCount;
    uint32_t budget = MAX_TYPE_RECORDS;
    for (uint32_t i = 0; i < bufferCount; i++)
    {
        ConstantBuffer* buffer = &info->constantBuffers[i];
        const uint32_t at = bufferOffset + 24 * i;
        uint32_t nameOffset, variableCount, variableOffset;
        ReadU32(chunk, at, &nameOffset);
        ReadU32(chunk, at + 4, &variableCount);
        ReadU32(chunk, at + 8, &variableOffset);
        ReadU32(chunk, at + 12, &buffer->totalSize);
        if (!ReadName(chunk, nameOffset, buffer->name))
            return 0;
        FormatVariableName(buffer->name);
        if (!ReadVariables(chunk, info->majorVersion, variableOffset, buffer, variableCount, &budget))
            return 0;
    }

    /* Each binding finds the buffer of its name; the index table holds bind
     * points below its size, and a matching binding beyond it is refused. */
    if (bufferCount != 0 && bindingCount != 0)
    {
        /* Matching goes by name alone. A binding of type 0 at bind point 3, named like buffer 2,
           sets constantBufferIndex[GROUP_CBUFFER][3] to 2. A binding that matches no buffer writes
           nothing, so its bind point is not limited. */
        for (uint32_t b = 0; b < bindingCount; b++)
        {
            const ResourceBinding* binding = &info->resourceBindings[b];
            /* There is no break after a match, so among buffers of equal name the last one wins. */
            for (uint32_t c = 0; c < bufferCount; c++)
            {
                if (strcmp(binding->name, info->constantBuffers[c].name) != 0)
                    continue;
                if (binding->bindPoint >= MAX_RESOURCE_BIND_POINTS)
                    return 0;
                info->constantBufferIndex[ResourceTypeToResourceGroup(binding->type)][binding->bindPoint] = c;
            }
        }
    }
    return 1;
}

/* Reads class types, class instances and the slots that tie function tables to class types. All
   three lists are checked before the first allocation. */
static int ReadInterfaces(const ReflectionChunk* chunk, ShaderInfo* info)
{
    uint32_t instanceCount, typeCount, slotCount, instanceOffset, typeOffset, slotOffset;
    if (!ReadU32(chunk, 0, &instanceCount) || !ReadU32(chunk, 4, &typeCount) || !ReadU32(chunk, 8, &slotCount) ||
        !ReadU32(chunk, 16, &instanceOffset) || !ReadU32(chunk, 20, &typeOffset) || !ReadU32(chunk, 24, &slotOffset))
        return 0;
    if (!FitsRecords(chunk, typeOffset, typeCount, 12) || !FitsRecords(chunk, instanceOffset, instanceCount, 14) ||
        !FitsRecords(chunk, slotOffset, slotCount, 16))
        return 0;

    info->classTypes = (ClassType*)AllocateArray(typeCount, sizeof(ClassType));
    if (info->classTypes == NULL)
        return 0;
    info->classTypeCount = typeCount;
    for (uint32_t i = 0; i < typeCount; i++)
    {
        ClassType* type = &info->classTypes[i];
        const uint32_t at = typeOffset + 12 * i;
        uint32_t nameOffset;
        ReadU32(chunk, at, &nameOffset);
        ReadU16(chunk, at + 4, &type->id);
        ReadU16(chunk, at + 6, &type->constantBufferStride);
        ReadU16(chunk, at + 8, &type->texture);
        ReadU16(chunk, at + 10, &type->sampler);
        if (!ReadName(chunk, nameOffset, type->name))
            return 0;
        /* The position in the list replaces the id read from the record, so a type's id equals its
           index in classTypes. */
        type->id = (uint16_t)i;
    }

    info->classInstances = (ClassInstance*)AllocateArray(instanceCount, sizeof(ClassInstance));
    if (info->classInstances == NULL)
        return 0;
    info->classInstanceCount = instanceCount;
    for (uint32_t i = 0; i < instanceCount; i++)
    {
        ClassInstance* instance = &info->classInstances[i];
        const uint32_t at = instanceOffset + 14 * i;
        uint16_t high, low;
        ReadU16(chunk, at, &high);
        ReadU16(chunk, at + 2, &low);
        ReadU16(chunk, at + 4, &instance->typeId);
        ReadU16(chunk, at + 6, &instance->constantBuffer);
        ReadU16(chunk, at + 8, &instance->constantBufferOffset);
        ReadU16(chunk, at + 10, &instance->texture);
        ReadU16(chunk, at + 12, &instance->sampler);
        if (!ReadName(chunk, ((uint32_t)high << 16) | low, instance->name))
            return 0;
    }

    /* Slots are not stored. Each one gives two parallel lists, 16-bit type ids and 32-bit table
       ids, whose entries pair up by position. */
    for (uint32_t s = 0; s < slotCount; s++)
    {
        const uint32_t at = slotOffset + 16 * s;
        uint32_t count, typeIdOffset, tableIdOffset;
        ReadU32(chunk, at + 4, &count);
        ReadU32(chunk, at + 8, &typeIdOffset);
        ReadU32(chunk, at + 12, &tableIdOffset);
        if (!FitsRecords(chunk, typeIdOffset, count, 2) || !FitsRecords(chunk, tableIdOffset, count, 4))
            return 0;
        for (uint32_t k = 0; k < count; k++)
        {
            uint16_t typeId;
            uint32_t table;
            ReadU16(chunk, typeIdOffset + 2 * k, &typeId);
            ReadU32(chunk, tableIdOffset + 4 * k, &table);
            /* The id indexes a fixed array. Type id 2 with table id 5 sets tableToClassType[5] to
               2; a table listed twice keeps the later type. */
            if (table >= MAX_FUNCTION_TABLES)
                return 0;
            info->tableToClassType[table] = typeId;
        }
    }
    return 1;
}

/* Null chunks are passed over. info should arrive zeroed: ReadSignatures frees the arrays it
   finds, the other readers overwrite their pointers, and thisPointerBuffer is written only on a
   match. On a 0 result info has already been emptied. */
int LoadShaderInfo(uint32_t majorVersion, uint32_t minorVersion, const ReflectionChunk* inputSignature,
                   const ReflectionChunk* outputSignature, const ReflectionChunk* resources,
                   const ReflectionChunk* interfaces, const ReflectionChunk* inputSignature1,
                   const ReflectionChunk* outputSignature1, const ReflectionChunk* outputSignature5,
                   const ReflectionChunk* patchConstantSignature, ShaderInfo* info)
{
    /* Stored first, because ReadResources passes majorVersion on to choose the variable record
       size. */
    info->majorVersion = majorVersion;
    info->minorVersion = minorVersion;
    int ok = 1;
    if (ok && inputSignature != NULL)
        ok = ReadSignatures(inputSignature, SIGNATURE_PLAIN, 0, &info->inputSignatureCount, &info->inputSignatures);
    /* Read second, so it wins when both input chunks are present; the output chunks below replace
       each other in the same way. */
    if (ok && inputSignature1 != NULL)
        ok =
            ReadSignatures(inputSignature1, SIGNATURE_PRECISION, 0, &info->inputSignatureCount, &info->inputSignatures);
    if (ok && resources != NULL)
        ok = ReadResources(resources, info);
    if (ok && interfaces != NULL)
        ok = ReadInterfaces(interfaces, info);
    if (ok && outputSignature != NULL)
        ok = ReadSignatures(outputSignature, SIGNATURE_PLAIN, 1, &info->outputSignatureCount, &info->outputSignatures);
    if (ok && outputSignature1 != NULL)
        ok = ReadSignatures(outputSignature1, SIGNATURE_PRECISION, 1, &info->outputSignatureCount,
                            &info->outputSignatures);
    if (ok && outputSignature5 != NULL)
        ok =
            ReadSignatures(outputSignature5, SIGNATURE_STREAM, 1, &info->outputSignatureCount, &info->outputSignatures);
    if (ok && patchConstantSignature != NULL)
        ok = ReadSignatures(patchConstantSignature, SIGNATURE_PLAIN, 1, &info->patchConstantSignatureCount,
                            &info->patchConstantSignatures);
    /* The first refusal skips all remaining steps, so this one clean-up serves a load that stopped
       at any point. */
    if (!ok)
    {
        FreeShaderInfo(info);
        return 0;
    }
    /* Waits until constantBuffers is complete, since it keeps a pointer into that array. The first
       match is the buffer GetInterfaceVarFromOffset searches. */
    for (uint32_t i = 0; i < info->constantBufferCount; i++)
        if (strcmp(info->constantBuffers[i].name, "$ThisPointer") == 0)
        {
            info->thisPointerBuffer = &info->constantBuffers[i];
            break;
        }
    return 1;
}

/* Releases what info owns, but not info itself. It also works on a half-loaded info, and a second
   call finds only null pointers and zero counts. */
void FreeShaderInfo(ShaderInfo* info)
{
    hlslcc_free(info->inputSignatures);
    hlslcc_free(info->outputSignatures);
    hlslcc_free(info->patchConstantSignatures);
    hlslcc_free(info->resourceBindings);
    for (uint32_t i = 0; i < info->constantBufferCount; i++)
    {
        ConstantBuffer* buffer = &info->constantBuffers[i];
        if (buffer->variables == NULL)
            continue;
        /* Default values and member arrays can be reached only through the variables array, so
           they go first. */
        for (uint32_t v = 0; v < buffer->variableCount; v++)
        {
            hlslcc_free(buffer->variables[v].defaultValue);
            FreeVariableType(&buffer->variables[v].type);
        }
        hlslcc_free(buffer->variables);
    }
    hlslcc_free(info->constantBuffers);
    hlslcc_free(info->classTypes);
    hlslcc_free(info->classInstances);
    info->inputSignatures = info->outputSignatures = info->patchConstantSignatures = NULL;
    info->inputSignatureCount = info->outputSignatureCount = info->patchConstantSignatureCount = 0;
    info->resourceBindings = NULL;
    info->resourceBindingCount = 0;
    info->constantBuffers = NULL;
    info->constantBufferCount = 0;
    /* Points into the constantBuffers array freed above and must not outlive it. */
    info->thisPointerBuffer = NULL;
    info->classTypes = NULL;
    info->classTypeCount = 0;
    info->classInstances = NULL;
    info->classInstanceCount = 0;
}

/* DX9 constant tables: samplers become texture bindings, every other
 * constant a variable of one "$Globals" buffer. */

#define REGISTER_SET_BOOL 0
#define REGISTER_SET_INT4 1
#define REGISTER_SET_FLOAT4 2
#define REGISTER_SET_SAMPLER 3

/* Holds the fields used from a 20-byte table record. They are read one by one, so the struct's
   padding need not match the table. */
typedef struct ConstantRecord
{
    uint32_t nameOffset;
    uint16_t registerSet;
    uint16_t registerIndex;
    uint16_t registerCount;
    uint32_t typeOffset;
} ConstantRecord;

typedef struct TypeRecord
{
    uint16_t varClass, varType, rows, columns, elements, members;
} TypeRecord;

static int ReadConstant(const ReflectionChunk* table, uint32_t offset, ConstantRecord* record)
{
    return ReadU32(table, offset, &record->nameOffset) && ReadU16(table, offset + 4, &record->registerSet) &&
           ReadU16(table, offset + 6, &record->registerIndex) && ReadU16(table, offset + 8, &record->registerCount) &&
           ReadU32(table, offset + 12, &record->typeOffset);
}

/* Type offsets come from the table and lie outside the check on the constant list, so the caller
   must test the result. */
static int ReadType(const ReflectionChunk* table, uint32_t offset, TypeRecord* type)
{
    return ReadU16(table, offset, &type->varClass) && ReadU16(table, offset + 2, &type->varType) &&
           ReadU16(table, offset + 4, &type->rows) && ReadU16(table, offset + 6, &type->columns) &&
           ReadU16(table, offset + 8, &type->elements) && ReadU16(table, offset + 10, &type->members);
}

/* Texture dimension of a sampler type: 1D for plain and 1D samplers, then 2D,
 * 3D and cube; 0 (unset) for anything else. */
static uint32_t SamplerDimension(uint16_t samplerType)
{
    switch (samplerType)
    {
        case 10:
        case 11: return 2;
        case 12: return 4;
        case 13: return 8;
        case 14: return 9;
        default: return 0;
    }
}

/* Expects a zeroed variable whose name is already read and formatted. */
static void FillVariable(const ConstantRecord* record, const TypeRecord* type, ShaderVar* variable)
{
    /* A register is 16 bytes: index 4 with count 2 gives startOffset 64 and size 32. */
    variable->startOffset = (uint32_t)record->registerIndex * 16;
    variable->size = (uint32_t)record->registerCount * 16;
    variable->type.rows = type->rows;
    variable->type.columns = type->columns;
    variable->type.elements = type->elements;
    /* Only the count is kept; members stays null, which FreeVariableType and
       GetShaderVarFromOffset both test for. */
    variable->type.memberCount = type->members;
    strcpy(variable->type.name, variable->name);
    strcpy(variable->type.fullName, variable->name);
    if (type->varClass <= 5)
        variable->type.varClass = type->varClass;
    /* varType follows the register set and not the type record, so a constant placed in float
       registers becomes type 3 whatever its declared type. */
    if (record->registerSet == REGISTER_SET_FLOAT4)
        variable->type.varType = 3;
    else if (record->registerSet == REGISTER_SET_INT4)
        variable->type.varType = 2;
    else if (record->registerSet == REGISTER_SET_BOOL)
        variable->type.varType = 1;
}

/* The table gives its constant count at byte 12 and the list offset at byte 16. The returned
   buffer belongs to info. majorVersion is not set here, yet GetConstantBufferFromBindingPoint
   depends on it. */
ConstantBuffer* LoadD3D9ConstantTable(const uint8_t* data, uint32_t size, ShaderInfo* info)
{
    const ReflectionChunk chunk = {data, size};
    const ReflectionChunk* table = &chunk;
    uint32_t constantCount, constantOffset;
    if (info->constantBuffers != NULL || !ReadU32(table, 12, &constantCount) || !ReadU32(table, 16, &constantOffset) ||
        !FitsRecords(table, constantOffset, constantCount, 20))
        return NULL;

    ConstantBuffer* buffer = (ConstantBuffer*)hlslcc_calloc(1, sizeof(ConstantBuffer));
    if (buffer == NULL)
        return NULL;
    strcpy(buffer->name, "$Globals");
    /* Attached at once, so that the refused path can release it through FreeShaderInfo. */
    info->constantBuffers = buffer;
    info->constantBufferCount = 1;

    /* The first pass only counts, to size both arrays; the second fills them, using the running
       counts as write positions. */
    uint32_t samplerCount = 0;
    for (uint32_t i = 0; i < constantCount; i++)
    {
        ConstantRecord record;
        ReadConstant(table, constantOffset + 20 * i, &record);
        if (record.registerSet == REGISTER_SET_SAMPLER)
            samplerCount++;
    }
    info->resourceBindings = (ResourceBinding*)AllocateArray(samplerCount, sizeof(ResourceBinding));
    buffer->variables = (ShaderVar*)AllocateArray(constantCount - samplerCount, sizeof(ShaderVar));
    if (info->resourceBindings == NULL || buffer->variables == NULL)
        goto refused;

    for (uint32_t i = 0; i < constantCount; i++)
    {
        ConstantRecord record;
        TypeRecord type;
        ReadConstant(table, constantOffset + 20 * i, &record);
        if (!ReadType(table, record.typeOffset, &type))
            goto refused;
        if (record.registerSet == REGISTER_SET_SAMPLER)
        {
            ResourceBinding* binding = &info->resourceBindings[info->resourceBindingCount];
            if (!ReadName(table, record.nameOffset, binding->name))
                goto refused;
            FormatVariableName(binding->name);
            binding->bindPoint = record.registerIndex;
            binding->bindCount = record.registerCount;
            binding->flags = 0;
            binding->sampleCount = 1;
            binding->returnType = 0;
            /* ResourceTypeToResourceGroup puts type 2 in GROUP_TEXTURE, so a lookup by bind point
               finds these as textures. */
            binding->type = 2;
            binding->dimension = SamplerDimension(type.varType);
            info->resourceBindingCount++;
        }
        else
        {
            ShaderVar* variable = &buffer->variables[buffer->variableCount];
            if (!ReadName(table, record.nameOffset, variable->name))
                goto refused;
            FormatVariableName(variable->name);
            FillVariable(&record, &type, variable);
            buffer->variableCount++;
            /* Constants need not come in register order, so the total is the furthest end seen:
               ends of 80 and then 64 leave 80. */
            if (variable->startOffset + variable->size > buffer->totalSize)
                buffer->totalSize = variable->startOffset + variable->size;
        }
    }
    return buffer;

/* FreeShaderInfo empties all of info, so signatures loaded earlier go too. */
refused:
    FreeShaderInfo(info);
    return NULL;
}

/* The group is the first index into constantBufferIndex. Any type not listed, 0 included, counts
   as GROUP_CBUFFER. */
ResourceGroup ResourceTypeToResourceGroup(uint32_t type)
{
    switch (type)
    {
        case 1:
        case 2:
        case 5:
        case 7: return GROUP_TEXTURE;
        case 3: return GROUP_SAMPLER;
        case 4:
        case 6:
        case 8:
        case 9:
        case 10:
        case 11: return GROUP_UAV;
        default: return GROUP_CBUFFER;
    }
}

/* Returns the first binding of the group whose range covers the point: bindPoint 4 with bindCount
   3 covers 4 to 6. *binding points into info and is left alone when nothing matches. */
int GetResourceFromBindingPoint(ResourceGroup group, uint32_t bindPoint, const ShaderInfo* info,
                                const ResourceBinding** binding)
{
    for (uint32_t i = 0; i < info->resourceBindingCount; i++)
    {
        const ResourceBinding* candidate = &info->resourceBindings[i];
        /* The end is added in 64 bits so a range near the top of the 32-bit numbers does not wrap. */
        if (ResourceTypeToResourceGroup(candidate->type) == group && bindPoint >= candidate->bindPoint &&
            (uint64_t)bindPoint < (uint64_t)candidate->bindPoint + candidate->bindCount)
        {
            *binding = candidate;
            return 1;
        }
    }
    return 0;
}

void GetConstantBufferFromBindingPoint(ResourceGroup group, uint32_t bindPoint, const ShaderInfo* info,
                                       ConstantBuffer** buffer)
{
    *buffer = NULL;
    if (info->constantBufferCount == 0)
        return;
    /* Below version 4 the first buffer answers for every group and bind point, which fits the
       single buffer of LoadD3D9ConstantTable. */
    if (info->majorVersion < 4)
    {
        *buffer = &info->constantBuffers[0];
        return;
    }
    if (bindPoint >= MAX_RESOURCE_BIND_POINTS)
        return;
    const uint32_t index = info->constantBufferIndex[group][bindPoint];
    if (index < info->constantBufferCount)
        *buffer = &info->constantBuffers[index];
}

/* When several elements share a register, the first in chunk order is returned, whatever its mask. */
int GetInputSignatureFromRegister(uint32_t registerIndex, const ShaderInfo* info, const Signature** element)
{
    for (uint32_t i = 0; i < info->inputSignatureCount; i++)
        if (info->inputSignatures[i].registerIndex == registerIndex)
        {
            *element = &info->inputSignatures[i];
            return 1;
        }
    return 0;
}

/* Elements may share a register, so component and stream must agree too. Phases 3 and 4 search the
   patch constant signature, the others the output signature. */
int GetOutputSignatureFromRegister(uint32_t phase, uint32_t registerIndex, uint32_t componentMask, uint32_t stream,
                                   const ShaderInfo* info, const Signature** element)
{
    const int patch = phase == 3 || phase == 4;
    const uint32_t count = patch ? info->patchConstantSignatureCount : info->outputSignatureCount;
    const Signature* elements = patch ? info->patchConstantSignatures : info->outputSignatures;
    /* One common bit is enough: mask 0x3 matches componentMask 0x2 but not 0x4, and a
       componentMask of 0 matches nothing. Elements from plain records have stream 0. */
    for (uint32_t i = 0; i < count; i++)
        if (elements[i].registerIndex == registerIndex && (elements[i].mask & componentMask) != 0 &&
            elements[i].stream == stream)
        {
            *element = &elements[i];
            return 1;
        }
    return 0;
}

/* Searches the output signature only, not the patch constants. */
int GetOutputSignatureFromSystemValue(uint32_t systemValue, uint32_t semanticIndex, const ShaderInfo* info,
                                      const Signature** element)
{
    for (uint32_t i = 0; i < info->outputSignatureCount; i++)
        if (info->outputSignatures[i].systemValueType == systemValue &&
            info->outputSignatures[i].semanticIndex == semanticIndex)
        {
            *element = &info->outputSignatures[i];
            return 1;
        }
    return 0;
}

/* offset is in bytes from the start of the "$ThisPointer" buffer; without such a buffer the answer
   is 0. */
int GetInterfaceVarFromOffset(uint32_t offset, const ShaderInfo* info, const ShaderVar** variable)
{
    const ConstantBuffer* buffer = info->thisPointerBuffer;
    if (buffer == NULL)
        return 0;
    for (uint32_t i = 0; i < buffer->variableCount; i++)
    {
        const ShaderVar* candidate = &buffer->variables[i];
        if (offset >= candidate->startOffset && (uint64_t)offset < (uint64_t)candidate->startOffset + candidate->size)
        {
            *variable = candidate;
            return 1;
        }
    }
    return 0;
}

/* Bytes a variable of this type spans in its buffer: arrays of elements under
 * 16 bytes start each element on a new register. */
static uint64_t TypeSize(const ShaderVarType* type)
{
    /* Taken in 64 bits because rows and columns can each be as large as 65535. */
    const uint64_t elementSize = (uint64_t)type->rows * type->columns * 4;
    if (type->elements == 0)
        return elementSize;
    /* The last element is not padded: four elements of 12 bytes span 16 * 3 + 12 = 60. */
    if (elementSize < 16)
        return 16 * ((uint64_t)type->elements - 1) + elementSize;
    return elementSize * type->elements;
}

/* Finds the variable, or the direct member of a structure, that covers a register and component.
   *arrayIndex and *rebase are written only in the cases at the end, so the caller must set them
   beforehand. */
int GetShaderVarFromOffset(uint32_t registerIndex, const uint32_t swizzle[4], const ConstantBuffer* buffer,
                           const ShaderVarType** type, int32_t* arrayIndex, int32_t* rebase)
{
    uint64_t address = (uint64_t)registerIndex * 16;
    /* Register 2 with swizzle[0] of 1 gives byte 36; a value outside 1 to 3 adds nothing. */
    if (swizzle[0] >= 1 && swizzle[0] <= 3)
        address += 4 * swizzle[0];

    const ShaderVarType* found = NULL;
    uint64_t start = 0;
    for (uint32_t i = 0; i < buffer->variableCount && found == NULL; i++)
    {
        const ShaderVar* variable = &buffer->variables[i];
        const ShaderVarType* variableType = &variable->type;
        if (variableType->varClass == 5)
        {
            /* DX9 constant tables give structures a member count but no members. */
            const uint32_t memberCount = variableType->members != NULL ? variableType->memberCount : 0;
            for (uint32_t m = 0; m < memberCount; m++)
            {
                const ShaderVarType* member = &variableType->members[m];
                const uint64_t memberStart = (uint64_t)variable->startOffset + member->offset;
                if (address >= memberStart && address < memberStart + TypeSize(member))
                {
                    found = member;
                    start = memberStart;
                    break;
                }
            }
        }
        else
        {
            const uint64_t variableStart = (uint64_t)variable->startOffset + variableType->offset;
            if (address >= variableStart && address < variableStart + TypeSize(variableType))
            {
                found = variableType;
                start = variableStart;
            }
        }
    }
    if (found == NULL)
        return 0;

    *type = found;
    /* Matrices and arrays of scalars or vectors report the register that was hit: start 32 and
       address 68 give (68 - 32) / 16 = 2. A lone vector of two or more columns reports where it
       begins in its register: start 20 gives rebase 4. */
    const int isMatrix = found->varClass == 2 || found->varClass == 3;
    if (((found->varClass == 0 || found->varClass == 1) && found->elements >= 2) || isMatrix)
        *arrayIndex = (int32_t)((address - start) / 16);
    else if (found->varClass == 1 && found->elements == 0 && found->columns >= 2)
        *rebase = (int32_t)(start % 16);
    return 1;
}
