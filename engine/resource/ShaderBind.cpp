/*
 * Resolves what the shaders declare against what a material sets: constants become a list sorted
 * by parameter, textures become referenced resources in their slots. The three Bind methods do not
 * depend on each other's results. BindConstants appends to the list it finds, and the texture
 * methods overwrite pointers without releasing them, so Reset comes before a second binding, after
 * the owner has given back the old references.
 */
#include "engine/resource/ShaderBind.h"

#include "core/base/Sort.h"
#include "core/log/Log.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ResourceSystem.h"

#include <cstring>

namespace
{
// The texture a slot reads: the material's name for it, else its default.
CTextureRes* SlotTexture(const TMap<String, String>& properties, const CShaderReflection::STextureDesc& desc)
{
    const auto* entry = properties.Find(desc.m_name);
    return GTexRes.GetRes(entry ? entry->second : desc.m_default, 0);
}
} // namespace

void CShaderBind::BindConstants(const TMap<String, Vec4>& params, const TDynArray<EShaderParam>& declared,
                                const String& customParams)
{
    // Counted first so the list reserves room once for the material constants; the buffer id is
    // not in this count.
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
        // The state has to be filled before Acquire, which takes it to give the id. The id travels
        // as a float in the x component.
        m_bufferState.Bind(params, customParams);
        const float id = GMaterialBufferManager.Acquire(m_bufferState);
        m_constants.PushBack({Vec4(id, 0.0f, 0.0f, 0.0f), SP_fMaterialBufferId});
    }
    // Entries arrive in the shaders' declaration order with the buffer id last; sorting by enum
    // value restores the order the list promises.
    HeapSort(m_constants.begin(), m_constants.end(),
             [](const CBParam& a, const CBParam& b) { return a.m_param < b.m_param; });
}

void CShaderBind::BindVSTextures(const TMap<String, String>& properties, const CShaderReflection::STextureDesc& desc)
{
    if (desc.m_used)
        m_vsTexture = SlotTexture(properties, desc);
}

void CShaderBind::BindPSTextures(const TMap<String, String>& properties,
                                 const CShaderReflection::STextureDesc (&descs)[PixelSlotCount])
{
    constexpr uint8_t CubeType = 3;
    for (unsigned i = 0; i < PixelSlotCount; ++i)
    {
        const CShaderReflection::STextureDesc& desc = descs[i];
        if (!desc.m_used)
            continue;
        CTextureRes* texture = SlotTexture(properties, desc);
        const char* name = desc.m_name.c_str();
        // The manager's default texture is replaced even if it is a cube map, but then without the
        // log line; a null texture stays null.
        if (std::strcmp(name, "EnvMap") == 0 && texture &&
            (GTexRes.IsDefaultRes(texture) || texture->GetType() != CubeType))
        {
            if (texture->GetType() != CubeType)
                GLogSystem.PrintF(nullptr, LOG_INFO, "Non env map mesh texture, forcing blank env map\n");
            // The reference from GetRes is given back before the pointer is replaced, and the
            // system texture gains one of its own, so a filled slot still holds one reference.
            texture->RemoveRef(0);
            texture = GResourceSystem.m_systemTextures[12]; // "black_cube"
            if (texture)
                texture->AddRef(true, 0);
        }
        m_psTextures[i] = texture;
        if (std::strcmp(name, "Diffuse") == 0)
            m_diffuseSlot = static_cast<uint8_t>(i);
    }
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
