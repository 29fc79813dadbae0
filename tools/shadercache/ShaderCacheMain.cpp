// shadercache: builds the shader cache file "cache.bin" from a folder of
// shader texts, with the engine's own shader cache, so that the file is
// exactly what the engine loads.
//
//     shadercache <output folder> <shader folder>
//
// Every file named "*.shader" below the shader folder is one shader path
// and its variants with their vertex and pixel programs (the file form and
// its conditional lines: ShaderFile.h; the assembly grammar:
// tools/shaderasm/ShaderText.h). For each path the programs are assembled
// with its defines, the reflection written in front of each, and both blocks
// are stored under the path; the lookup string table holds the texture names and default
// paths. The file is written to <output folder>/cache.bin (the folder is made
// when missing), then read back and compared block for block.
//
// Exit status: 0 when the file was written and reads back whole; 1 when a
// text or the output is at fault (message on standard error, naming the file
// and line); 2 for a bad command line.

#include "core/base/Path.h"
#include "core/base/String.h"
#include "engine/render/ShaderCache.h"
#include "game/GlobalNames.h"
#include "tools/common/LaunchFolder.h"
#include "tools/shadercache/ShaderFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr const char* ShaderTextExtension = ".shader";

bool Fail(const std::string& message)
{
    std::fprintf(stderr, "shadercache: %s\n", message.c_str());
    return false;
}

// One path's two blocks, kept to compare the file with.
struct SStored
{
    std::string file;
    shaderasm::Bytes vertex, pixel;
};

bool ListTexts(const fs::path& folder, std::vector<fs::path>& out)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return Fail(folder.string() + ": not a folder");
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        std::error_code ignored;
        if (it->is_regular_file(ignored) && it->path().extension() == ShaderTextExtension)
            out.push_back(it->path());
    }
    if (error)
        return Fail(folder.string() + ": cannot list the folder");
    if (out.empty())
        return Fail(folder.string() + ": no " + ShaderTextExtension + " files");
    std::sort(out.begin(), out.end());
    return true;
}

bool StoreText(const fs::path& file, std::map<std::string, SStored>& stored)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in)
        return Fail(file.string() + ": cannot read");
    std::vector<shadercache::SShaderFile> variants;
    std::string error;
    if (!shadercache::ReadShaderVariants(text.str(), variants, error))
        return Fail(file.string() + ": " + error);
    for (const shadercache::SShaderFile& shader : variants)
    {
        SStored blocks{file.string(), {}, {}};
        if (!shadercache::MakeCacheBlock(shader.vertex, SHADER_TYPE_VERTEX, GLookupStringTable, blocks.vertex, error))
            return Fail(file.string() + ": " + shader.path + ": vertex program: " + error);
        if (!shadercache::MakeCacheBlock(shader.pixel, SHADER_TYPE_PIXEL, GLookupStringTable, blocks.pixel, error))
            return Fail(file.string() + ": " + shader.path + ": pixel program: " + error);
        const auto [place, added] = stored.emplace(shader.path, blocks);
        if (!added)
            return Fail(file.string() + ": path " + shader.path + " is also named by " + place->second.file);
        shadercache::StoreCacheBlocks(shader.path, blocks.vertex, blocks.pixel, GShaderCache);
    }
    return true;
}

bool Matches(const unsigned char* data, uint32_t size, const shaderasm::Bytes& expected)
{
    return data != nullptr && size == expected.size() && std::memcmp(data, expected.data(), size) == 0;
}

// Writes the file and reads it back; a file that does not read back whole is
// removed.
bool WriteCache(const fs::path& folder, const std::map<std::string, SStored>& stored)
{
    std::error_code error;
    fs::create_directories(folder, error);
    const fs::path file = folder / CACHE_NAME.c_str();
    fs::remove(file, error);
    GDirectoryLocalCache = String(folder.c_str());
    GShaderCache.Save();
    GShaderCache.Load(nullptr, nullptr);
    for (const auto& [text, blocks] : stored)
    {
        CPath path;
        path.Set(text.c_str());
        CShaderBytecode code;
        if (!GShaderCache.LoadShader(path, code) || !Matches(code.m_vertexData, code.m_vertexSize, blocks.vertex) ||
            !Matches(code.m_pixelData, code.m_pixelSize, blocks.pixel))
        {
            fs::remove(file, error);
            return Fail(file.string() + ": cannot write the shader cache");
        }
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-')
    {
        std::fprintf(stderr, "usage: shadercache <output folder> <shader folder>\n");
        return 2;
    }
    const fs::path output = FromLaunchFolder(argv[1]);
    const fs::path input = FromLaunchFolder(argv[2]);
    std::vector<fs::path> texts;
    if (!ListTexts(input, texts))
        return 1;
    std::map<std::string, SStored> stored;
    for (const fs::path& text : texts)
        if (!StoreText(text, stored))
            return 1;
    if (!WriteCache(output, stored))
        return 1;
    std::printf("shadercache: %s: %zu shaders\n", (output / CACHE_NAME.c_str()).c_str(), stored.size());
    return 0;
}
