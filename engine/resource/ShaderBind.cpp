#include "engine/resource/ShaderBind.h"

#include "core/base/Sort.h"

void CShaderBind::BindConstants(const TMap<String, Vec4>& params, const TDynArray<EShaderParam>& declared,
                                const String& customParams)
{
    uint32_t materialCount = 0;
    for (EShaderParam param : declared)
        materialCount += ShaderParam::GetDesc(param).m_material ? 1 : 0;
    m_constants.Reserve(m_constants.Count() + materialCount);

    bool wantsBufferId = false;
    for (EShaderParam param : declared)
    {
        const SShaderParamDesc& desc = ShaderParam::GetDesc(param);
        if (desc.m_material)
        {
            const auto* entry = params.Find(desc.m_name);
            m_constants.PushBack({entry ? entry->second : desc.m_default, param});
        }
        else if (param == SP_fMaterialBufferId)
        {
            wantsBufferId = true;
        }
    }

    m_bufferState = CMaterialBufferState();
    if (wantsBufferId)
    {
        m_bufferState.Bind(params, customParams);
        const float id = GMaterialBufferManager.Acquire(m_bufferState);
        m_constants.PushBack({Vec4(id, 0.0f, 0.0f, 0.0f), SP_fMaterialBufferId});
    }
    HeapSort(m_constants.begin(), m_constants.end(),
             [](const CBParam& a, const CBParam& b) { return a.m_param < b.m_param; });
}

void CShaderBind::Reset()
{
    m_constants = decltype(m_constants)(); // frees the storage too
    m_bufferState = CMaterialBufferState();
    m_vsTexture = nullptr;
    for (CTextureRes*& texture : m_psTextures)
        texture = nullptr;
    m_diffuseSlot = NoDiffuseSlot;
}
