#ifndef HLSLCC_REFLECT_H
#define HLSLCC_REFLECT_H
/* A program's reflection: its signatures, constant buffers with their
 * variables and types, resource bindings and interfaces, read from the chunks
 * of its container (or from a DX9 constant table). Arrays come from the
 * allocation hooks and belong to the record until FreeShaderInfo. */

#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

#define MAX_REFLECT_STRING_LENGTH 512
#define MAX_FUNCTION_TABLES 256
#define MAX_RESOURCE_BIND_POINTS 256

    typedef enum ResourceGroup
    {
        GROUP_CBUFFER = 0,
        GROUP_TEXTURE = 1,
        GROUP_SAMPLER = 2,
        GROUP_UAV = 3,
        RGROUP_COUNT = 4
    } ResourceGroup;

    typedef struct Signature
    {
        char semanticName[MAX_REFLECT_STRING_LENGTH];
        uint32_t semanticIndex;
        uint32_t systemValueType;
        uint32_t componentType;
        uint32_t registerIndex;
        uint32_t mask;
        uint32_t readWriteMask;
        uint32_t stream;
        uint32_t minPrecision;
    } Signature;

    typedef struct ResourceBinding
    {
        char name[MAX_REFLECT_STRING_LENGTH];
        uint32_t type;
        uint32_t bindPoint;
        uint32_t bindCount;
        uint32_t flags;
        uint32_t dimension;
        uint32_t returnType;
        uint32_t sampleCount;
    } ResourceBinding;

    typedef struct ShaderVarType
    {
        uint32_t varClass;
        uint32_t varType;
        uint32_t rows;
        uint32_t columns;
        uint32_t elements;
        uint32_t memberCount;
        uint32_t offset;
        char name[MAX_REFLECT_STRING_LENGTH];
        uint32_t parentCount;
        struct ShaderVarType* parent;
        char fullName[MAX_REFLECT_STRING_LENGTH];
        struct ShaderVarType* members;
    } ShaderVarType;

    typedef struct ShaderVar
    {
        char name[MAX_REFLECT_STRING_LENGTH];
        uint32_t hasDefaultValue;
        uint32_t* defaultValue;
        uint32_t startOffset;
        uint32_t size;
        ShaderVarType type;
    } ShaderVar;

    typedef struct ConstantBuffer
    {
        char name[MAX_REFLECT_STRING_LENGTH];
        uint32_t variableCount;
        ShaderVar* variables;
        uint32_t totalSize;
    } ConstantBuffer;

    typedef struct ClassType
    {
        char name[MAX_REFLECT_STRING_LENGTH];
        uint16_t id;
        uint16_t constantBufferStride;
        uint16_t texture;
        uint16_t sampler;
    } ClassType;

    typedef struct ClassInstance
    {
        char name[MAX_REFLECT_STRING_LENGTH];
        uint16_t typeId;
        uint16_t constantBuffer;
        uint16_t constantBufferOffset;
        uint16_t texture;
        uint16_t sampler;
    } ClassInstance;

    typedef struct ShaderInfo
    {
        uint32_t majorVersion;
        uint32_t minorVersion;

        uint32_t inputSignatureCount;
        Signature* inputSignatures;
        uint32_t outputSignatureCount;
        Signature* outputSignatures;
        uint32_t patchConstantSignatureCount;
        Signature* patchConstantSignatures;

        uint32_t resourceBindingCount;
        ResourceBinding* resourceBindings;
        uint32_t constantBufferCount;
        ConstantBuffer* constantBuffers;
        ConstantBuffer* thisPointerBuffer;

        uint32_t classTypeCount;
        ClassType* classTypes;
        uint32_t classInstanceCount;
        ClassInstance* classInstances;

        uint32_t tableToClassType[MAX_FUNCTION_TABLES];
        uint32_t constantBufferIndex[RGROUP_COUNT][MAX_RESOURCE_BIND_POINTS];
    } ShaderInfo;

    /* One chunk of a container: its data (after the 8-byte chunk header) and the
 * data's size in bytes. Every offset read from a chunk is checked against
 * that size. */
    typedef struct ReflectionChunk
    {
        const uint8_t* data;
        uint32_t size;
    } ReflectionChunk;

    /* Fills info from the kept chunks (each null when absent). 0 when a chunk
 * does not hold what it claims (an offset, count or name outside it, or more
 * than the record can take); the record is then freed again. */
    int LoadShaderInfo(uint32_t majorVersion, uint32_t minorVersion, const ReflectionChunk* inputSignature,
                       const ReflectionChunk* outputSignature, const ReflectionChunk* resources,
                       const ReflectionChunk* interfaces, const ReflectionChunk* inputSignature1,
                       const ReflectionChunk* outputSignature1, const ReflectionChunk* outputSignature5,
                       const ReflectionChunk* patchConstantSignature, ShaderInfo* info);

    /* Adds the "$Globals" buffer and the sampler bindings of a DX9 constant table
 * (the data after its "CTAB" tag); the buffer, or null when the table does not
 * fit its size. */
    ConstantBuffer* LoadD3D9ConstantTable(const uint8_t* table, uint32_t size, ShaderInfo* info);

    void FreeShaderInfo(ShaderInfo* info);

    ResourceGroup ResourceTypeToResourceGroup(uint32_t type);
    int GetResourceFromBindingPoint(ResourceGroup group, uint32_t bindPoint, const ShaderInfo* info,
                                    const ResourceBinding** binding);
    void GetConstantBufferFromBindingPoint(ResourceGroup group, uint32_t bindPoint, const ShaderInfo* info,
                                           ConstantBuffer** buffer);
    int GetInputSignatureFromRegister(uint32_t registerIndex, const ShaderInfo* info, const Signature** element);
    int GetOutputSignatureFromRegister(uint32_t phase, uint32_t registerIndex, uint32_t componentMask, uint32_t stream,
                                       const ShaderInfo* info, const Signature** element);
    int GetOutputSignatureFromSystemValue(uint32_t systemValue, uint32_t semanticIndex, const ShaderInfo* info,
                                          const Signature** element);
    int GetInterfaceVarFromOffset(uint32_t offset, const ShaderInfo* info, const ShaderVar** variable);
    int GetShaderVarFromOffset(uint32_t registerIndex, const uint32_t swizzle[4], const ConstantBuffer* buffer,
                               const ShaderVarType** type, int32_t* arrayIndex, int32_t* rebase);
    void FormatVariableName(char* name);

#ifdef __cplusplus
}
#endif

#endif
