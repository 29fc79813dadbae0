// What a chunk material binds for its shaders: material constants with their
// values and the material buffer's entry, and the merged parameter maps.
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/ShaderBind.h"
#include "engine/resource/TextureRes.h"
#include "tests/engine/resource/ResourceTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Adding two maps keeps each key once, and on a shared key the right operand wins: b is 2 in the
// chunk and 5 in the material, so the sum holds 5 and has 3 entries, not 4. Swapping the operands
// would therefore change the result. The two maps carry different allocator tags, and the addition
// has to accept that mix.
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
    // The expected order below rests on these numbers. The constants come out sorted by parameter
    // number (20, 29, 33), whatever the order of declaration.
    static_assert(SP_fMaterialBufferId == 33 && SP_fAlphaTest == 20);
    TMap<String, Vec4> params;
    // Two components are checked separately: x comes back as the constant's value, 0.5, while z,
    // 0.25, ends up as the translucency in the buffer state.
    params.Insert(ShaderParam::GetDesc(SP_fAlphaTest).m_name, Vec4(0.5f, 0, 0.25f, 0));
    params.Insert(ShaderParam::GetDesc(SP_ObjectToWorld).m_name, Vec4(9, 9, 9, 9)); // not a material parameter

    TDynArray<EShaderParam> declared;
    declared.PushBack(SP_fMaterialBufferId);
    declared.PushBack(SP_fSpecularPowerMultiplier); // missing: its default
    // Declared and given a value, yet left out, because its table entry has material flag 0. The
    // buffer id has flag 0 too but is still bound, so 4 declared parameters make 3 constants.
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
    // The id is the entry number scaled by 1/1023. Adding a half before the cast rounds to the
    // nearest entry; without it a product such as 2.9999 would be cut to 2 instead of 3.
    const unsigned entry = static_cast<unsigned>(id * 1023.0f + 0.5f);
    EXPECT_FLOAT_EQ(GMaterialBufferManager.GetState(entry).m_translucency, 0.25f);

    // Without the buffer id the state goes back to its defaults.
    declared.Clear();
    declared.PushBack(SP_fAlphaTest);
    CShaderBind plain;
    // Starting from 3 shows that the 0 expected below was written by BindConstants. The define is
    // still passed and params still hold 0.25, so only the missing buffer id makes the difference.
    plain.m_bufferState.m_translucency = 3.0f;
    plain.BindConstants(params, declared, String("USE_TRANSLUCENCY"));
    EXPECT_EQ(plain.m_constants.Count(), 1u);
    EXPECT_EQ(plain.m_bufferState.m_translucency, 0.0f);

    plain.m_diffuseSlot = 2;
    plain.Reset();
    EXPECT_EQ(plain.m_constants.Count(), 0u);
    EXPECT_EQ(plain.m_diffuseSlot, CShaderBind::NoDiffuseSlot);
}
CShaderReflection::STextureDesc Desc(const char* name, const char* fallback)
{
    CShaderReflection::STextureDesc desc;
    desc.m_used = true;
    desc.m_name = String(name);
    desc.m_default = String(fallback);
    return desc;
}

class ShaderBindTextures : public CResourceTest
{
protected:
    void SetUp() override
    {
        CResourceTest::SetUp();
        for (const char* name : {"rock", "rock_n", "white", "sky", "black_cube", "wave"})
            AddTexture(name, std::string("data/textures/") + name + ".dds");
        // The system's blank cube map; the stand-in describes every file
        // texture as two-dimensional.
        GResourceSystem.m_systemTextures[12] = GTexRes.GetRes(String("black_cube"), 0);
    }

    void TearDown() override
    {
        // The system textures go first, as slot 12 points to a resource that GTexRes handed out.
        // The base class comes last because it removes the files and repository entries behind
        // those textures.
        GResourceSystem.DestroySystemResources();
        GTexRes.Shutdown();
        CResourceTest::TearDown();
    }
};

TEST_F(ShaderBindTextures, SlotsTakeTheMaterialsTexturesOrTheirDefaults)
{
    TMap<String, String> properties;
    properties.Insert(String("Diffuse"), String("rock"));
    properties.Insert(String("EnvMap"), String("sky"));
    properties.Insert(String("Waves"), String("wave"));

    CShaderReflection::STextureDesc pixel[CShaderBind::PixelSlotCount];
    pixel[1] = Desc("Normal", "rock_n"); // not in the properties: the default
    pixel[3] = Desc("Diffuse", "white");
    pixel[5] = Desc("EnvMap", "black_cube");
    pixel[6] = Desc("Unused", "white");
    pixel[6].m_used = false;

    CShaderBind bind;
    bind.BindVSTextures(properties, Desc("Waves", "white"));
    bind.BindPSTextures(properties, pixel);

    // A texture's path is its short repository name, not the .dds file behind it.
    const auto name = [](const CTextureRes* texture)
    { return texture ? std::string(texture->GetPath().AsString().c_str()) : std::string("none"); };
    EXPECT_EQ(name(bind.m_vsTexture), "wave");
    EXPECT_EQ(name(bind.m_psTextures[1]), "rock_n");
    EXPECT_EQ(name(bind.m_psTextures[3]), "rock");
    EXPECT_EQ(bind.m_diffuseSlot, 3);
    EXPECT_EQ(name(bind.m_psTextures[6]), "none");
    EXPECT_EQ(name(bind.m_psTextures[0]), "none");

    // The environment slot named a flat texture: logged once, its reference
    // given back, the blank cube bound with a reference of its own.
    EXPECT_EQ(bind.m_psTextures[5], GResourceSystem.m_systemTextures[12]);
    EXPECT_EQ(Logged(LOG_INFO), std::vector<std::string>{"Non env map mesh texture, forcing blank env map\n"});
    EXPECT_EQ(GTexRes.FindRes(CProbeRes::MakePath("sky"))->GetRefCount(), 0);
    // One reference was taken in SetUp, the other by this binding.
    EXPECT_EQ(GResourceSystem.m_systemTextures[12]->GetRefCount(), 2);

    // An unused vertex slot binds nothing.
    CShaderBind none;
    none.BindVSTextures(properties, CShaderReflection::STextureDesc());
    EXPECT_EQ(none.m_vsTexture, nullptr);

    // The binding does not give its references back by itself here, so the test does, before
    // TearDown shuts the manager down.
    for (CTextureRes* texture : {bind.m_vsTexture, bind.m_psTextures[1], bind.m_psTextures[3], bind.m_psTextures[5]})
        texture->RemoveRef(0);
}
} // namespace
