// What a chunk material binds for its shaders: material constants with their
// values and the material buffer's entry, and the merged parameter maps.
#include "engine/resource/ShaderBind.h"

#include <gtest/gtest.h>

namespace
{
TEST(ShaderBind, MergedMapsKeepTheSecondValue)
{
    TMap<String, Vec4, TaggedAllocator<MEMTAG_RESOURCE_CHUNKS>> chunk;
    TMap<String, Vec4, TaggedAllocator<MEMTAG_RESOURCE>> material;
    chunk.Insert(String("a"), Vec4(1, 0, 0, 0));
    chunk.Insert(String("b"), Vec4(2, 0, 0, 0));
    material.Insert(String("b"), Vec4(5, 0, 0, 0));
    material.Insert(String("c"), Vec4(6, 0, 0, 0));
    const auto merged = chunk + material;
    ASSERT_EQ(merged.Count(), 3u);
    EXPECT_EQ(merged.Find(String("a"))->second.x, 1.0f);
    EXPECT_EQ(merged.Find(String("b"))->second.x, 5.0f);
    EXPECT_EQ(merged.Find(String("c"))->second.x, 6.0f);
}

TEST(ShaderBind, ConstantsAreTheDeclaredMaterialParametersSortedWithTheBufferId)
{
    static_assert(SP_fMaterialBufferId == 33 && SP_fAlphaTest == 20);
    TMap<String, Vec4> params;
    params.Insert(ShaderParam::GetDesc(SP_fAlphaTest).m_name, Vec4(0.5f, 0, 0.25f, 0));
    params.Insert(ShaderParam::GetDesc(SP_ObjectToWorld).m_name, Vec4(9, 9, 9, 9)); // not a material parameter

    TDynArray<EShaderParam> declared;
    declared.PushBack(SP_fMaterialBufferId);
    declared.PushBack(SP_fSpecularPowerMultiplier); // missing: its default
    declared.PushBack(SP_ObjectToWorld);
    declared.PushBack(SP_fAlphaTest);

    CShaderBind bind;
    bind.BindConstants(params, declared, String("USE_TRANSLUCENCY"));
    ASSERT_EQ(bind.m_constants.Count(), 3u);
    EXPECT_EQ(bind.m_constants[0].m_param, SP_fAlphaTest);
    EXPECT_EQ(bind.m_constants[0].m_value.x, 0.5f);
    EXPECT_EQ(bind.m_constants[1].m_param, SP_fSpecularPowerMultiplier);
    EXPECT_FLOAT_EQ(bind.m_constants[1].m_value.x, 0.57f);
    EXPECT_EQ(bind.m_constants[2].m_param, SP_fMaterialBufferId);
    // The translucency went into the buffer state and its entry's id came back.
    EXPECT_FLOAT_EQ(bind.m_bufferState.m_translucency, 0.25f);
    const float id = bind.m_constants[2].m_value.x;
    const unsigned entry = static_cast<unsigned>(id * 1023.0f + 0.5f);
    EXPECT_FLOAT_EQ(GMaterialBufferManager.GetState(entry).m_translucency, 0.25f);

    // Without the buffer id the state goes back to its defaults.
    declared.Clear();
    declared.PushBack(SP_fAlphaTest);
    CShaderBind plain;
    plain.m_bufferState.m_translucency = 3.0f;
    plain.BindConstants(params, declared, String("USE_TRANSLUCENCY"));
    EXPECT_EQ(plain.m_constants.Count(), 1u);
    EXPECT_EQ(plain.m_bufferState.m_translucency, 0.0f);

    plain.m_diffuseSlot = 2;
    plain.Reset();
    EXPECT_EQ(plain.m_constants.Count(), 0u);
    EXPECT_EQ(plain.m_diffuseSlot, CShaderBind::NoDiffuseSlot);
}
} // namespace
