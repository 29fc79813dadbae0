// Shader objects filled from serialized reflection blocks: the constant
// block size and entries, the texture slots of each stage, blocks that are
// too short or name slots a stage lacks, and the parameter look-ups.
#include "engine/render/ShaderObject.h"
#include "tests/core/log/LogTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Takes 3 bytes in a block, without the padding this struct has in memory, so Block writes it
// field by field. An offset of 0xFFFF marks a parameter the stage does not have.
struct SConstant
{
    uint8_t param;
    uint16_t offset;
};

// Takes 5 bytes in a block. The name and the fallback are not texts but indexes into
// GLookupStringTable.
struct STexture
{
    uint16_t name;
    uint8_t slot;
    uint16_t fallback;
};

// One reflection block as the shader cache stores it.
std::vector<unsigned char> Block(uint32_t blockSize, const std::vector<SConstant>& constants,
                                 const std::vector<STexture>& textures)
{
    std::vector<unsigned char> bytes;
    const auto u8 = [&bytes](unsigned v) { bytes.push_back(static_cast<unsigned char>(v)); };
    // Low byte first: 0x1234 becomes 34 12, and u32 builds on this by writing the low half first.
    const auto u16 = [&u8](unsigned v) { u8(v & 0xFF), u8(v >> 8); };
    const auto u32 = [&u16](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    // The order is the format: constant block size, constant count and entries, texture count and
    // entries. The length is 12 bytes plus 3 per constant and 5 per texture.
    u32(blockSize);
    u32(static_cast<uint32_t>(constants.size()));
    for (const SConstant& c : constants)
        u8(c.param), u16(c.offset);
    u32(static_cast<uint32_t>(textures.size()));
    for (const STexture& t : textures)
        u16(t.name), u8(t.slot), u16(t.fallback);
    return bytes;
}

class ShaderObject : public CRecordingLogTest
{
protected:
    void SetUp() override
    {
        CRecordingLogTest::SetUp();
        GLookupStringTable.Clear();
        // The order matters, because the tests name textures by index: 0 is DiffuseTex, 1 its
        // fallback textures\white, 2 NormalTex and 3 its fallback textures\flat.
        for (const char* text : {"DiffuseTex", "textures\\white", "NormalTex", "textures\\flat"})
            GLookupStringTable.Append(String(text));
    }
    void TearDown() override
    {
        GLookupStringTable.Clear();
        CRecordingLogTest::TearDown();
    }

    // Reads into the fixture's one object. Successive calls add up, as when the vertex and pixel
    // blocks of one program are read in turn.
    bool Read(const std::vector<unsigned char>& block, EShaderType stage)
    {
        return m_object.DeserializeReflection(block.data(), static_cast<unsigned>(block.size()), stage);
    }

    CShaderObject m_object;
};

TEST_F(ShaderObject, StartsWithoutConstantsOrTextures)
{
    // A new object counts as in use before it is live, and it has neither a program nor constants.
    EXPECT_TRUE(m_object.m_flags.IsInUse());
    EXPECT_FALSE(m_object.m_flags.IsLive());
    EXPECT_EQ(m_object.m_program.GetProgram(), nullptr);
    EXPECT_EQ(m_object.m_constantBufferSize, 0u);
    EXPECT_TRUE(m_object.m_constants.Empty());
    EXPECT_FALSE(m_object.m_vertexTexture.m_used);
    for (const auto& texture : m_object.m_pixelTextures)
        EXPECT_FALSE(texture.m_used);
}

TEST_F(ShaderObject, AnEmptyBlockChangesOnlyTheBlockSize)
{
    const std::vector<unsigned char> block = Block(64, {}, {});
    // The block size and two counts of zero, 4 bytes each.
    ASSERT_EQ(block.size(), 12u);
    EXPECT_TRUE(Read(block, SHADER_TYPE_VERTEX));
    EXPECT_EQ(m_object.m_constantBufferSize, 64u);
    EXPECT_TRUE(m_object.m_constants.Empty());
    EXPECT_FALSE(m_object.m_vertexTexture.m_used);
    // The stages share one block: a smaller one keeps the larger size.
    EXPECT_TRUE(Read(Block(32, {}, {}), SHADER_TYPE_PIXEL));
    EXPECT_EQ(m_object.m_constantBufferSize, 64u);
}

TEST_F(ShaderObject, ConstantsOfBothStagesAreKeptInOrderAndTheFirstEntryAnswers)
{
    EXPECT_TRUE(Read(Block(96, {{SP_ObjectToWorld, 0}, {SP_fAlphaTest, 0xFFFF}}, {}), SHADER_TYPE_VERTEX));
    EXPECT_TRUE(Read(Block(80, {{SP_fAlphaTest, 48}, {SP_fColoring, 64}}, {}), SHADER_TYPE_PIXEL));
    // Entries are appended, not merged: the vertex stage's two come first, so index 2 is the pixel
    // stage's SP_fAlphaTest.
    ASSERT_EQ(m_object.m_constants.Count(), 4u);
    EXPECT_EQ(m_object.m_constants[2].m_param, SP_fAlphaTest);
    EXPECT_EQ(m_object.m_constants[2].m_offset, 48);
    struct SCase
    {
        EShaderParam param;
        bool has;
        uint16_t offset;
    };
    // A look-up stops at the first entry of a parameter. SP_fAlphaTest therefore counts as absent
    // although the pixel stage gives it offset 48, and it answers 0xFFFF just like
    // SP_fFresnelPower, which has no entry at all.
    const SCase cases[] = {
        {SP_ObjectToWorld, true, 0},
        {SP_fColoring, true, 64},
        {SP_fAlphaTest, false, 0xFFFF}, // the vertex stage's absent entry comes first
        {SP_fFresnelPower, false, 0xFFFF},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(m_object.HasParam(c.param), c.has) << int(c.param);
        EXPECT_EQ(m_object.GetParamOffset(c.param), c.offset) << int(c.param);
    }
}

TEST_F(ShaderObject, TexturesFillTheSlotOfTheirStage)
{
    // Name index 2, slot 0, fallback index 3: NormalTex with textures\flat. The pixel entry below
    // puts name 0 and fallback 1 into slot 3.
    EXPECT_TRUE(Read(Block(0, {}, {{2, 0, 3}}), SHADER_TYPE_VERTEX));
    EXPECT_TRUE(Read(Block(0, {}, {{0, 3, 1}}), SHADER_TYPE_PIXEL));
    EXPECT_TRUE(m_object.m_vertexTexture.m_used);
    EXPECT_STREQ(m_object.m_vertexTexture.m_name.c_str(), "NormalTex");
    EXPECT_STREQ(m_object.m_vertexTexture.m_default.c_str(), "textures\\flat");
    for (unsigned slot = 0; slot < CShaderObject::PixelTextureCount; ++slot)
        EXPECT_EQ(m_object.m_pixelTextures[slot].m_used, slot == 3) << slot;
    EXPECT_STREQ(m_object.m_pixelTextures[3].m_name.c_str(), "DiffuseTex");
    EXPECT_STREQ(m_object.m_pixelTextures[3].m_default.c_str(), "textures\\white");

    // Clears the used mark in the slots of both stages.
    m_object.ResetSamplerStates();
    EXPECT_FALSE(m_object.m_vertexTexture.m_used);
    EXPECT_FALSE(m_object.m_pixelTextures[3].m_used);
}

TEST_F(ShaderObject, TextureSlotsAStageLacksAreRefusedAndTheRestIsRead)
{
    struct SCase
    {
        EShaderType stage;
        uint8_t slot;
        const char* stageName;
    };
    const SCase cases[] = {
        {SHADER_TYPE_VERTEX, 1, "vertex"},
        {SHADER_TYPE_PIXEL, 10, "pixel"},
        {SHADER_TYPE_PIXEL, 255, "pixel"},
    };
    for (const SCase& c : cases)
    {
        // A fresh object for each case, since constants and textures pile up over several reads.
        CShaderObject object;
        m_recorder.m_messages.clear();
        // The refused texture stands before a good one, so the check of slot 0 shows that reading
        // goes on with the next entry.
        const std::vector<unsigned char> block = Block(16, {{SP_fColoring, 0}}, {{0, c.slot, 1}, {2, 0, 3}});
        EXPECT_TRUE(object.DeserializeReflection(block.data(), static_cast<unsigned>(block.size()), c.stage));
        EXPECT_EQ(object.GetParamOffset(SP_fColoring), 0);
        const CShaderObject::STextureDesc& slot0 =
            c.stage == SHADER_TYPE_VERTEX ? object.m_vertexTexture : object.m_pixelTextures[0];
        EXPECT_STREQ(slot0.m_name.c_str(), "NormalTex");
        for (unsigned slot = 1; slot < CShaderObject::PixelTextureCount; ++slot)
            EXPECT_FALSE(object.m_pixelTextures[slot].m_used) << slot;
        const std::string expected = "Shader reflection: texture 'DiffuseTex' has slot " + std::to_string(c.slot) +
                                     ", which the " + c.stageName + " stage lacks\n";
        // Compares the whole list, so a second message would fail the test too.
        EXPECT_EQ(m_recorder.Texts(), std::vector<std::string>{expected});
    }
}

TEST_F(ShaderObject, ABlockShorterThanItsEntriesChangesNothing)
{
    // 23 bytes: 4 for the size, 4 + 2 * 3 for the constants and 4 + 5 for the texture. The lengths
    // below end before the constant count (4), inside it (7), inside the second constant (12 and
    // 13) and one byte before the end (22).
    const std::vector<unsigned char> whole = Block(48, {{SP_fColoring, 16}, {SP_fAlphaTest, 32}}, {{0, 1, 1}});
    std::vector<std::vector<unsigned char>> blocks;
    for (size_t length : {size_t(0), size_t(4), size_t(7), size_t(12), size_t(13), whole.size() - 1})
        blocks.emplace_back(whole.begin(), whole.begin() + length);
    // Counts that pass the 32-bit range when multiplied by the entry size.
    blocks.push_back(Block(48, {}, {}));
    // Bytes 4 to 7 are the constant count. 0xFFFFFFFF entries of 3 bytes would be 0x2FFFFFFFD
    // bytes, more than 32 bits hold.
    blocks.back()[4] = blocks.back()[5] = blocks.back()[6] = blocks.back()[7] = 0xFF;
    blocks.push_back(Block(48, {}, {}));
    // With no constants the texture count follows at bytes 8 to 11.
    blocks.back()[8] = blocks.back()[9] = blocks.back()[10] = blocks.back()[11] = 0xFF;
    for (const auto& block : blocks)
    {
        m_recorder.m_messages.clear();
        EXPECT_FALSE(Read(block, SHADER_TYPE_PIXEL)) << block.size();
        // Most of these blocks hold the size 48 intact, yet it is not taken over: a block is
        // applied as a whole or not at all.
        EXPECT_EQ(m_object.m_constantBufferSize, 0u);
        EXPECT_TRUE(m_object.m_constants.Empty());
        EXPECT_FALSE(m_object.m_pixelTextures[1].m_used);
        EXPECT_EQ(m_recorder.m_messages.size(), 1u);
    }
    // The same object then accepts the full block, so the refusals before it left nothing behind.
    EXPECT_TRUE(Read(whole, SHADER_TYPE_PIXEL));
    EXPECT_TRUE(m_object.m_pixelTextures[1].m_used);
}

TEST_F(ShaderObject, OtherStagesKeepTheirConstantsButNoTextures)
{
    // Stage 2 has no texture slots here. Its texture entry is passed over without a message, and
    // the read still succeeds.
    EXPECT_TRUE(Read(Block(16, {{SP_fColoring, 0}}, {{0, 0, 1}}), static_cast<EShaderType>(2)));
    EXPECT_TRUE(m_object.HasParam(SP_fColoring));
    EXPECT_FALSE(m_object.m_vertexTexture.m_used);
    EXPECT_FALSE(m_object.m_pixelTextures[0].m_used);
    EXPECT_TRUE(m_recorder.m_messages.empty());
}

TEST_F(ShaderObject, ReflectedNamesBecomeParametersAndUnknownOnesAreSkipped)
{
    TDynArray<CShaderObject::CConstantDesc> constants;
    CShaderObject::ReflectShaderParam(constants, "fAlphaTest", 32, 16);
    CShaderObject::ReflectShaderParam(constants, "gNotAParameter", 48, 16);
    CShaderObject::ReflectShaderParam(constants, "ObjectToWorld", 0, 48);
    // The unknown name leaves no gap, so ObjectToWorld moves up to index 1.
    ASSERT_EQ(constants.Count(), 2u);
    EXPECT_EQ(constants[0].m_param, SP_fAlphaTest);
    EXPECT_EQ(constants[0].m_offset, 32);
    EXPECT_EQ(constants[1].m_param, SP_ObjectToWorld);
}

TEST_F(ShaderObject, SerializingIsNotAvailable)
{
    unsigned char* data = nullptr;
    unsigned size = 0;
    CShaderObject::STextureDesc textures[11];
    // The call fails and leaves both outputs as they were.
    EXPECT_FALSE(CShaderObject::SerializeReflection(data, size, {}, 0, textures, 11, m_object.m_constants));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    // The pointer is still null after the failed call, so freeing null has to be accepted.
    CShaderObject::FreeSerializationBuffer(nullptr);
}
// The patch list follows the constants of both stages: '=' at the
// refraction rectangle, 'D' at the Vuriviru uv block, 'E' at the Vuriviru
// parameters, in that order whatever the constants' order; a parameter the
// shaders lack (or whose first entry has no offset) has no entry.
TEST_F(ShaderObject, ConstantPatchesComeFromTheReflectionOfBothStages)
{
    EXPECT_EQ(m_object.m_patchCount, 0u);
    // SP_fColoring gets no patch, which leaves the one entry 'E' at 64.
    EXPECT_TRUE(Read(Block(160, {{SP_PPVuriviruParams, 64}, {SP_fColoring, 0}}, {}), SHADER_TYPE_VERTEX));
    ASSERT_EQ(m_object.m_patchCount, 1u);
    EXPECT_EQ(m_object.m_patches[0].m_kind, 'E');
    EXPECT_EQ(m_object.m_patches[0].m_offset, 64);
    EXPECT_TRUE(Read(Block(160, {{SP_PPVuriviruUV, 48}, {SP_RefractionSrcRect, 16}}, {}), SHADER_TYPE_PIXEL));
    // The pixel stage's constants come later in the list, but their patches stand in front of the
    // existing 'E'. New patches are thus not simply appended.
    ASSERT_EQ(m_object.m_patchCount, 3u);
    const char kinds[] = {'=', 'D', 'E'};
    const uint16_t offsets[] = {16, 48, 64};
    for (unsigned i = 0; i < 3; ++i)
    {
        EXPECT_EQ(m_object.m_patches[i].m_kind, kinds[i]);
        EXPECT_EQ(m_object.m_patches[i].m_offset, offsets[i]);
    }

    CShaderObject absent;
    // An offset of 0xFFFF means the parameter is absent, so there is no place to patch.
    const std::vector<unsigned char> block = Block(32, {{SP_RefractionSrcRect, 0xFFFF}, {SP_fColoring, 0}}, {});
    EXPECT_TRUE(absent.DeserializeReflection(block.data(), static_cast<unsigned>(block.size()), SHADER_TYPE_VERTEX));
    EXPECT_EQ(absent.m_patchCount, 0u);
}

} // namespace
