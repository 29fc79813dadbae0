// Materials: the binary form written and read back, damaged forms refused,
// the source time stamp, parameter defaults and the version corrections.
#include "engine/resource/MaterialRes.h"
#include "tests/core/system/TempFolder.h"
#include "tests/engine/resource/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace
{
// CPath is filled through Set, so this makes a path usable inside an expression.
CPath PathOf(const std::string& text)
{
    CPath path;
    path.Set(text.c_str());
    return path;
}

// A material with every field set away from its starting value.
void Fill(CMaterialRes& material)
{
    // The extra bits lie in both the low and the second byte, so a form that kept only one byte of
    // the flags would be noticed.
    material.m_flags = CMaterialRes::FlagDecalsAllowed | 0x0203;
    material.m_alphaMode = 3;
    material.m_blendMode = EBlendMode(4);
    material.m_cullTest = ECullTest(2);
    material.m_mirrorMode = 3;
    material.m_auxInt = 5;
    material.m_surfaceVelocity = Vec3(1.0f, 2.0f, 3.0f);
    material.m_auxVector = Vec3(-1.0f, -2.0f, -3.0f);
    material.m_sortOffset = 0.25f;
    material.m_chunkOverride = 80.0f;
    material.m_auxFloat = 9.5f;
    material.m_diffuseFiltering = 1;
    material.m_detailBlend = 1;
    // The third component is 0 on purpose: the version corrections turn it into 1, and their test
    // needs to see that change.
    material.m_params.Insert(String("fEnvMapMultiplier"), Vec4(2.0f, 1.0f, 0.0f, 1.0f));
    material.m_params.Insert(String("fAlphaTest"), Vec4(0.5f, 0.0f, 0.0f, 0.0f));
    material.m_strings.Insert(String("Name"), String("opaque"));
    material.m_strings.Insert(String("Diffuse"), String("rock"));
}

// Exact comparison is right here, because the values are copied or set and not computed.
bool SameVec(const Vec4& a, const Vec4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// Covers what the binary form carries. The path and the time stamp are left out, since the
// materials compared are built with different paths and the stamp is passed in separately.
void ExpectSame(const CMaterialRes& a, const CMaterialRes& b)
{
    EXPECT_EQ(a.m_flags, b.m_flags);
    EXPECT_EQ(a.m_alphaMode, b.m_alphaMode);
    EXPECT_EQ(a.m_blendMode, b.m_blendMode);
    EXPECT_EQ(a.m_cullTest, b.m_cullTest);
    EXPECT_EQ(a.m_mirrorMode, b.m_mirrorMode);
    EXPECT_EQ(a.m_auxInt, b.m_auxInt);
    EXPECT_EQ(std::memcmp(&a.m_surfaceVelocity, &b.m_surfaceVelocity, sizeof(Vec3)), 0);
    EXPECT_EQ(std::memcmp(&a.m_auxVector, &b.m_auxVector, sizeof(Vec3)), 0);
    EXPECT_EQ(a.m_sortOffset, b.m_sortOffset);
    EXPECT_EQ(a.m_chunkOverride, b.m_chunkOverride);
    EXPECT_EQ(a.m_auxFloat, b.m_auxFloat);
    EXPECT_EQ(a.m_diffuseFiltering, b.m_diffuseFiltering);
    EXPECT_EQ(a.m_detailBlend, b.m_detailBlend);
    // With equal counts and unique keys, finding every entry of a in b proves that both maps hold
    // the same, whatever their order.
    ASSERT_EQ(a.m_params.Count(), b.m_params.Count());
    for (const auto& param : a.m_params)
    {
        const auto* other = b.m_params.Find(param.first);
        ASSERT_NE(other, nullptr) << param.first.c_str();
        EXPECT_TRUE(SameVec(param.second, other->second)) << param.first.c_str();
    }
    ASSERT_EQ(a.m_strings.Count(), b.m_strings.Count());
    for (const auto& property : a.m_strings)
    {
        const auto* other = b.m_strings.Find(property.first);
        ASSERT_NE(other, nullptr) << property.first.c_str();
        EXPECT_EQ(property.second, other->second);
    }
}

TEST(MaterialRes, BinaryFormIsAFixedHeadThenCountedEntries)
{
    CMaterialRes material(PathOf("m"));
    CMaterialRes::Bytes bytes;
    bytes.PushBack(0xAA); // replaced, not appended to
    material.Serialize(bytes);
    // A head of 62 bytes, then two counts of 4 bytes each, both zero because there are no
    // parameters and no strings.
    ASSERT_EQ(bytes.Count(), 70u);
    for (uint32_t i = 62; i < 70; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(bytes[9], 1); // a new material's cull test

    material.m_params.Insert(String("ab"), Vec4(1.0f, 2.0f, 3.0f, 4.0f));
    material.Serialize(bytes);
    // The parameter adds 20 bytes to the 70: a length of 2, the two letters and four floats of 4
    // bytes each.
    ASSERT_EQ(bytes.Count(), 90u);
    // The parameter count starts at byte 62, low byte first. The text length takes bytes 66 and
    // 67, and the letters follow without a terminator being counted.
    EXPECT_EQ(bytes[62], 1);
    EXPECT_EQ(bytes[66], 2);
    EXPECT_EQ(bytes[67], 0);
    EXPECT_EQ(bytes[68], 'a');
    EXPECT_EQ(bytes[69], 'b');
}

TEST(MaterialRes, SerializedFormReadsBackIntoAnotherMaterial)
{
    CMaterialRes written(PathOf("a"));
    Fill(written);
    CMaterialRes::Bytes bytes;
    written.Serialize(bytes);
    CMaterialRes read(PathOf("b"));
    // Reading must replace what the material held. If this entry survived, the parameter counts
    // would differ.
    read.m_params.Insert(String("stale"), Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    // The time stamp comes from the caller, not from the bytes.
    ASSERT_TRUE(read.Deserialize(bytes, 1234));
    EXPECT_EQ(read.GetTimeStamp(), 1234u);
    ExpectSame(written, read);
}

TEST(MaterialRes, DamagedFormsAreRefused)
{
    CMaterialRes written(PathOf("a"));
    Fill(written);
    CMaterialRes::Bytes whole;
    written.Serialize(whole);
    // Cuts the form at every length from nothing to one byte short, so each field, count and text
    // is broken off at least once.
    for (uint32_t size = 0; size < whole.Count(); ++size)
    {
        CMaterialRes::Bytes cut;
        for (uint32_t i = 0; i < size; ++i)
            cut.PushBack(whole[i]);
        CMaterialRes read(PathOf("b"));
        EXPECT_FALSE(read.Deserialize(cut, 0)) << size;
    }

    // Texts are read into a bounded buffer: 2047 bytes fit, 2048 do not.
    for (const int length : {2047, 2048})
    {
        CMaterialRes material(PathOf("a"));
        // Writing puts no such limit on the text, so the refusal of the longer one happens while
        // reading.
        material.m_strings.Insert(String("Name"), String(std::string(length, 'n').c_str()));
        CMaterialRes::Bytes bytes;
        material.Serialize(bytes);
        CMaterialRes read(PathOf("b"));
        EXPECT_EQ(read.Deserialize(bytes, 0), length == 2047) << length;
    }
}

TEST(MaterialRes, ShaderDefaultParamLeavesTheOutputAloneWhenMissing)
{
    CMaterialRes material(PathOf("m"));
    Fill(material);
    // Sevens occur nowhere in the filled material, so any write to the output on a failed lookup
    // would show.
    Vec4 value(7.0f, 7.0f, 7.0f, 7.0f);
    EXPECT_FALSE(material.GetShaderDefaultParam(String("fMissing"), value));
    EXPECT_TRUE(SameVec(value, Vec4(7.0f, 7.0f, 7.0f, 7.0f)));
    EXPECT_TRUE(material.GetShaderDefaultParam(String("fEnvMapMultiplier"), value));
    EXPECT_TRUE(SameVec(value, Vec4(2.0f, 1.0f, 0.0f, 1.0f)));
}

TEST(MaterialRes, SingleValueParametersExpandByName)
{
    const struct
    {
        const char* name;
        bool expanded;
        Vec4 expected;
    } cases[] = {
        {"fEnvMapMultiplier", true, {3.0f, 1.0f, 1.0f, 1.0f}}, {"fDisplacementScale", true, {3.0f, 0.0f, 0.0f, 0.0f}},
        {"fAlphaTest", true, {3.0f, 0.0f, 0.0f, 0.0f}},        {"fFresnelPower", true, {3.0f, 0.5f, 1.0f, 10.0f}},
        {"fOther", false, {3.0f, 9.0f, 9.0f, 9.0f}},
    };
    for (const auto& c : cases)
    {
        // The nines mark components that were not supplied. A known name keeps the 3 and replaces
        // them with its own defaults, while an unknown name leaves them and returns false.
        Vec4 value(3.0f, 9.0f, 9.0f, 9.0f);
        EXPECT_EQ(CMaterialRes::TryExpandingParameter(String(c.name), value), c.expanded) << c.name;
        EXPECT_TRUE(SameVec(value, c.expected)) << c.name;
    }
    EXPECT_FALSE(CMaterialRes::IsGammaUncorrectionNeeded(String("vDiffuseColor")));
}

TEST(MaterialRes, OldVersionsGainTheThirdEnvironmentMapComponent)
{
    CMaterialRes material(PathOf("m"));
    Fill(material);
    // Version 2 needs no correction. It must be tried before version 1, because both calls work on
    // the same material and the second one changes it.
    CMaterialRes::DoVersionCorrections(2, &material, nullptr, nullptr);
    EXPECT_EQ(material.m_params.Find(String("fEnvMapMultiplier"))->second.z, 0.0f);
    CMaterialRes::DoVersionCorrections(1, &material, nullptr, nullptr);
    EXPECT_EQ(material.m_params.Find(String("fEnvMapMultiplier"))->second.z, 1.0f);

    const String envMap("fEnvMapMultiplier");
    String value("(2,1,0,1)");
    // The other way to call it: no material, but one parameter's name and its value as text, which
    // is corrected in place.
    CMaterialRes::DoVersionCorrections(1, nullptr, &envMap, &value);
    Vec4 corrected(0.0f, 0.0f, 0.0f, 0.0f);
    // Parsed back instead of compared as text, so the test does not depend on how the numbers are
    // written.
    EXPECT_TRUE(value.ToVec4(corrected));
    EXPECT_TRUE(SameVec(corrected, Vec4(2.0f, 1.0f, 1.0f, 1.0f)));
    const String other("fAlphaTest");
    String untouched("(2,1,0,1)");
    // Version 0 is old enough to be corrected, so only the name protects this value. The text must
    // come back unchanged to the letter.
    CMaterialRes::DoVersionCorrections(0, nullptr, &other, &untouched);
    EXPECT_STREQ(untouched.c_str(), "(2,1,0,1)");
}

using MaterialCollisionGroup = CResourceTest;

// The aux int is the collision group: outside -1 to 6 it is logged and read
// as -1, the rest is kept.
TEST_F(MaterialCollisionGroup, OutOfRangeGroupsAreLoggedAndReadAsNone)
{
    // Both ends of the range, the numbers just outside them, and the smallest integer. A stored -1
    // is valid in itself and must not be logged.
    const struct
    {
        int32_t stored;
        int32_t read;
    } cases[] = {{-1, -1}, {0, 0}, {6, 6}, {-2, -1}, {7, -1}, {INT32_MIN, -1}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.stored);
        // Messages from the case before would otherwise be counted again.
        m_recorder.m_messages.clear();
        CMaterialRes written(PathOf("data/materials/odd"));
        written.m_auxInt = test.stored;
        CMaterialRes::Bytes bytes;
        written.Serialize(bytes);
        CMaterialRes read(PathOf("data/materials/odd"));
        // A group out of range does not make the form damaged: the material still loads.
        ASSERT_TRUE(read.Deserialize(bytes, 0));
        EXPECT_EQ(test.read, read.m_auxInt);
        // One warning exactly when the value read differs from the one stored.
        EXPECT_EQ(test.read == test.stored ? 0u : 1u, Logged(LOG_WARNING).size());
    }
}

using MaterialSource = CTempFolderTest;

TEST_F(MaterialSource, TimeStampIsComparedWithTheSourceFile)
{
    CMaterialRes material(PathOf(Path("rock")));
    // True tells that the stamp does not match a source file, which includes the case of having
    // none. The material's path has no extension, and the source is looked for with ".mat" added.
    EXPECT_TRUE(material.CheckTimeStamp()); // no source file
    WriteText("rock.mat", "source");
    auto reader = GFileSystem.OpenFileForRead(String(Path("rock.mat").c_str()), false);
    ASSERT_TRUE(reader->GetFile()->IsValid());
    // Taken from the file itself, not from a clock, so that the comparison below can be exact.
    const uint64_t written = reader->GetFile()->GetLastWriteTime();
    // Zero would make the subtraction below wrap round to the largest number.
    ASSERT_NE(written, 0u);
    material.SetTimeStamp(written);
    EXPECT_FALSE(material.CheckTimeStamp());
    // A stamp older by the smallest possible step already counts as different.
    material.SetTimeStamp(written - 1);
    EXPECT_TRUE(material.CheckTimeStamp());
}
} // namespace
