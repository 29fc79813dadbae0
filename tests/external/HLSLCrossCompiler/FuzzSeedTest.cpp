/*
 * Compares each seed built in memory with its stored file byte for byte, then decodes the bytes,
 * as a bare constant table for `.ctab` and as a program otherwise. With writing switched on, the
 * files are replaced first and go through the same comparison.
 */
#include "tests/external/HLSLCrossCompiler/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
using namespace shaderasm;

const std::filesystem::path SeedFolder() { return HLSLCC_SEED_FOLDER; }

// The seeds are written by running this test with HLSLCC_WRITE_SEEDS=1.
TEST(FuzzSeeds, CorpusFilesAreTheAssemblersSeedsAndDecode)
{
    // Presence alone counts, so a value of 0 turns writing on as well.
    const bool write = std::getenv("HLSLCC_WRITE_SEEDS") != nullptr;
    for (const auto& [name, bytes] : FuzzSeeds())
    {
        const std::filesystem::path path = SeedFolder() / name;
        if (write)
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        // The writer is closed by now, so its data can be read back. A missing file reads as empty
        // and fails the comparison.
        std::ifstream in(path, std::ios::binary);
        const Bytes stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(stored, bytes) << name;
        if (path.extension() != ".ctab")
        {
            DecodedShader shader(bytes);
            EXPECT_NE(shader.shader, nullptr) << name;
        }
        else
        {
            ShaderInfo info{};
            EXPECT_NE(LoadD3D9ConstantTable(bytes.data(), static_cast<uint32_t>(bytes.size()), &info), nullptr);
            FreeShaderInfo(&info);
        }
    }
}
} // namespace
