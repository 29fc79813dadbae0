// The texture and shader converters of key-value data files, reached
// through the file system's reader of key = value files.
#include "engine/resource/ResourceDataConverters.h"
#include "engine/resource/ResourceManagers.h"
#include "tests/engine/resource/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// GTexRes and GShaderRes are globals that outlive a single test, so the fixture empties both in
// TearDown, before the base fixture takes down what it set up. Without this, resources made by one
// test would still be registered in the next.
class ResourceDataConverters : public CResourceTest
{
protected:
    void TearDown() override
    {
        GTexRes.Shutdown();
        GShaderRes.Shutdown();
        CResourceTest::TearDown();
    }
};

TEST_F(ResourceDataConverters, QuotedNamesBecomeResources)
{
    RegisterResourceDataConverters(GFileSystem);
    AddTexture("generic", "data/textures/generic.dds");
    AddTexture("rock", "data/textures/rock.dds");
    AddFile("data/shaders/generic.hlsl");
    AddFile("data/shaders/ppDOF.hlsl");
    // All values but x are quoted, and the quotes belong to the value that reaches the converter:
    // "rock" arrives as six characters and names the four-character rock.
    AddFile("data\\converters.txt", "texture = \"rock\"\n"
                                    "empty = \"\"\n"
                                    "single = x\n"
                                    "shader = \"ppDOF/DOF_SAMPLE_COUNT=1\"\n"
                                    "noShader = \"Missing\"\n");
    CTextureRes* texture = nullptr;
    CTextureRes* empty = nullptr;
    CTextureRes* single = nullptr;
    CShaderRes* shader = nullptr;
    CShaderRes* noShader = nullptr;
    // Each key is paired with a converter and the address of the pointer it fills, so the pointers
    // declared above have to outlive LoadData.
    TMap<String, CFileDataConvert> descriptors;
    descriptors.Insert(String("texture"), {CFileDataConvert::ConvertTexture, &texture});
    descriptors.Insert(String("empty"), {CFileDataConvert::ConvertTexture, &empty});
    descriptors.Insert(String("single"), {CFileDataConvert::ConvertTexture, &single});
    descriptors.Insert(String("shader"), {CFileDataConvert::ConvertShader, &shader});
    descriptors.Insert(String("noShader"), {CFileDataConvert::ConvertShader, &noShader});
    ASSERT_TRUE(GFileSystem.LoadData(String("data\\converters.txt"), descriptors));

    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->GetPath().AsString().c_str(), "rock");
    EXPECT_FALSE(GTexRes.IsDefaultRes(texture));

    // Two characters, or fewer, name the empty name, which has no texture of
    // its own.
    CTextureRes* emptyName = GTexRes.GetRes(StringEmpty, 0);
    // The value "" has two characters and x has one, so both converters end at the same resource
    // as a direct request for the empty name.
    EXPECT_EQ(empty, emptyName);
    EXPECT_EQ(single, emptyName);
    EXPECT_TRUE(GTexRes.IsDefaultRes(empty));

    // Shader paths keep their case: the source file's name must match.
    ASSERT_NE(shader, nullptr);
    EXPECT_FALSE(GShaderRes.IsDefaultRes(shader));
    // The slash of the value becomes a backslash, while the capitals of ppDOF and DOF_SAMPLE_COUNT
    // survive.
    EXPECT_STREQ(shader->GetPath().AsString().c_str(), "ppDOF\\DOF_SAMPLE_COUNT=1");
    EXPECT_TRUE(GShaderRes.IsDefaultRes(noShader));
    // The path occurs once in the file, so the converter has taken exactly one reference. Nothing
    // here gives it back; the manager's Shutdown in TearDown ends the resource.
    EXPECT_EQ(shader->GetRefCount(), 1);
}
} // namespace
