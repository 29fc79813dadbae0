// The material cache writer: what it writes is what the engine's material
// cache and materials read back, and lists that do not read name the line.
#include "core/base/ByteStream.h"
#include "engine/resource/MatCache.h"
#include "engine/resource/MaterialRes.h"
#include "tools/matcachewriter/MatCacheWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
void Load(CMatCache& cache, const std::vector<uint8_t>& bytes)
{
    CBufferByteSource source(bytes.data(), static_cast<uint32_t>(bytes.size()));
    cache.Load(source);
}

TEST(MatCacheWriter, TheEngineReadsBackEveryMaterialOfAList)
{
    const char* const list = R"(# two materials
material meshes\materials\crate
  flags 0x100000   # lit
  alpha 2
  blend 1
  cull 0
  mirror 3
  sort 0.5
  timestamp 77
  group 4
  velocity 1.5 0 -0.25
  param fColoring 0.8 0.4 0.2 1
  param fEmissiveMultiplier 2
  text Name opaque
  text Diffuse textures\crate wood.dds

material meshes\materials\floor
)";
    std::vector<MatCacheWriter::SMaterial> materials;
    std::string error;
    ASSERT_TRUE(MatCacheWriter::ReadMaterialList(list, materials, error)) << error;
    ASSERT_EQ(materials.size(), 2u);

    CMatCache cache;
    Load(cache, MatCacheWriter::WriteMatCache(materials));
    ASSERT_EQ(cache.GetEntryCount(), 2u);
    EXPECT_EQ(cache.GetTimeStamp(String("meshes\\materials\\crate")), 77u);

    CMaterialRes crate{CPath{}};
    ASSERT_TRUE(cache.Get(&crate, String("meshes\\materials\\crate")));
    EXPECT_EQ(crate.m_flags, 0x100000u);
    EXPECT_EQ(crate.m_alphaMode, 2);
    EXPECT_EQ(static_cast<int>(crate.m_blendMode), 1);
    EXPECT_EQ(static_cast<int>(crate.m_cullTest), 0);
    EXPECT_EQ(crate.m_mirrorMode, 3);
    EXPECT_EQ(crate.m_sortOffset, 0.5f);
    EXPECT_EQ(crate.m_auxInt, 4);
    EXPECT_EQ(crate.m_surfaceVelocity, Vec3(1.5f, 0.0f, -0.25f));
    Vec4 value;
    ASSERT_TRUE(crate.GetShaderDefaultParam(String("fColoring"), value));
    EXPECT_EQ(value, Vec4(0.8f, 0.4f, 0.2f, 1.0f));
    ASSERT_TRUE(crate.GetShaderDefaultParam(String("fEmissiveMultiplier"), value));
    EXPECT_EQ(value, Vec4(2.0f, 0.0f, 0.0f, 0.0f)); // numbers left out are 0
    const auto* name = crate.m_strings.Find(String("Name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->second, String("opaque"));
    const auto* diffuse = crate.m_strings.Find(String("Diffuse"));
    ASSERT_NE(diffuse, nullptr);
    EXPECT_EQ(diffuse->second, String("textures\\crate wood.dds")); // the rest of the line, blanks kept

    // A material with nothing but its key has the defaults of a new one.
    CMaterialRes floor{CPath{}};
    ASSERT_TRUE(cache.Get(&floor, String("meshes\\materials\\floor")));
    EXPECT_EQ(floor.m_flags, 0u);
    EXPECT_EQ(static_cast<int>(floor.m_cullTest), 1);
    EXPECT_EQ(floor.m_auxInt, 0);
    EXPECT_EQ(floor.m_surfaceVelocity, Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(floor.m_params.Count(), 0u);
    EXPECT_EQ(floor.m_strings.Count(), 0u);
}

TEST(MatCacheWriter, AnEmptyListIsAnEmptyCache)
{
    const std::vector<uint8_t> bytes = MatCacheWriter::WriteMatCache({});
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(MatCacheWriter, ListsThatDoNotReadNameTheLineAndAddNothing)
{
    const struct
    {
        std::string list;
        const char* error;
    } cases[] = {
        {"flags 1\n", "line 1: \"flags\" before the first material"},
        {"material a\nparam x 1 2 3 4 5\n", "line 2: param takes a name and 1 to 4 numbers"},
        {"material a\nparam x one\n", "line 2: \"one\" is not a number"},
        {"material a\n\nflags -1\n", "line 3: \"-1\" is not a number for flags"},
        {"material a\nblend 256\n", "line 2: \"256\" is not a number for blend"},
        {"material a\ncull\n", "line 2: cull takes one value"},
        {"material a\ntext Name\n", "line 2: text takes a key and a value"},
        {"material a\nshine 1\n", "line 2: unknown statement \"shine\""},
        {"material\n", "line 1: material takes one key"},
        {"material a\nsort inf\n", "line 2: \"inf\" is not a number"},
        {"material a\ngroup 7\n", "line 2: \"7\" is not a number for group"},
        {"material a\ngroup -2\n", "line 2: \"-2\" is not a number for group"},
        {"material a\nvelocity 1 0\n", "line 2: velocity takes 3 numbers"},
        {"material a\nvelocity 1 nan 0\n", "line 2: \"nan\" is not a number"},
        {"material " + std::string(2048, 'k') + "\n", "line 1: the key is too long"},
    };
    for (const auto& c : cases)
    {
        std::vector<MatCacheWriter::SMaterial> materials(1);
        std::string error;
        EXPECT_FALSE(MatCacheWriter::ReadMaterialList(c.list, materials, error)) << c.error;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(materials.size(), 1u) << c.error;
    }
}
} // namespace
