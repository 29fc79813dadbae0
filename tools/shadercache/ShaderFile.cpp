#include "tools/shadercache/ShaderFile.h"

#include "tools/shadercache/ShaderReflection.h"

#include <sstream>

namespace shadercache
{
namespace
{
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string WithoutComment(const std::string& line) { return Trim(line.substr(0, line.find("//"))); }

// "path <shader path>" with an optional comment after it; the path holds
// "//" itself, so it ends at the first blank. Empty when the line is none.
std::string PathOfLine(const std::string& line)
{
    const std::string trimmed = Trim(line);
    if (trimmed.rfind("path ", 0) != 0 && trimmed.rfind("path\t", 0) != 0)
        return "";
    const std::string rest = Trim(trimmed.substr(5));
    const size_t end = rest.find_first_of(" \t");
    const std::string after = end == std::string::npos ? "" : Trim(rest.substr(end));
    if (!after.empty() && after.rfind("//", 0) != 0)
        return "";
    return rest.substr(0, end);
}

bool IsVersionLine(const std::string& line) { return line.rfind("vs_", 0) == 0 || line.rfind("ps_", 0) == 0; }

// A program's lines from its version line on, and where it starts.
struct SProgramText
{
    int firstLine = 0;
    std::string text;
};
} // namespace

bool ReadShaderFile(const std::string& text, SShaderFile& out, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    std::string path;
    std::vector<SProgramText> programs;
    while (std::getline(lines, line))
    {
        number++;
        const std::string trimmed = WithoutComment(line);
        if (IsVersionLine(trimmed))
            programs.push_back(SProgramText{number, ""});
        if (!programs.empty())
        {
            programs.back().text += line + "\n";
            continue;
        }
        if (trimmed.empty())
            continue;
        const std::string named = PathOfLine(line);
        if (named.empty() || !path.empty())
        {
            error = "line " + std::to_string(number) + ": expected one \"path <shader path>\" line before the programs";
            return false;
        }
        // The cache keys paths by their text up to a NUL: a path holding one
        // would be stored under another's name.
        if (named.find('\0') != std::string::npos)
        {
            error = "line " + std::to_string(number) + ": the shader path holds a NUL byte";
            return false;
        }
        path = named;
    }
    if (path.empty())
    {
        error = "line " + std::to_string(number) + ": no \"path <shader path>\" line";
        return false;
    }
    SShaderFile result;
    result.path = path;
    bool haveVertex = false, havePixel = false;
    for (const SProgramText& program : programs)
    {
        shaderasm::AssembledShader shader;
        if (!shaderasm::AssembleShaderText(program.text, shader, error, program.firstLine))
            return false;
        const bool vertex = shader.shaderType == VERTEX_SHADER;
        if (vertex ? haveVertex : havePixel)
        {
            error = "line " + std::to_string(program.firstLine) + ": a second " + (vertex ? "vertex" : "pixel") +
                    " program";
            return false;
        }
        (vertex ? haveVertex : havePixel) = true;
        (vertex ? result.vertex : result.pixel) = std::move(shader);
    }
    if (!haveVertex || !havePixel)
    {
        error = "line " + std::to_string(number) + ": no " + (haveVertex ? "pixel" : "vertex") + " program";
        return false;
    }
    out = std::move(result);
    return true;
}

bool MakeCacheBlock(const shaderasm::AssembledShader& shader, EShaderType stage, CLookupStringTable& strings,
                    shaderasm::Bytes& out, std::string& error)
{
    shaderasm::Bytes reflection;
    if (!WriteShaderReflection(shader, stage, strings, reflection, error))
        return false;
    // The translator reads the program in place as 32-bit tokens and refuses
    // it unaligned: the reflection is padded (its reader stops after its
    // entries) so that the program, and every block, keeps 4-byte steps.
    reflection.resize((reflection.size() + 3) / 4 * 4, 0);
    const uint32_t length = static_cast<uint32_t>(reflection.size());
    out.clear();
    for (int i = 0; i < 4; i++)
        out.push_back(static_cast<uint8_t>(length >> (8 * i)));
    out.insert(out.end(), reflection.begin(), reflection.end());
    out.insert(out.end(), shader.container.begin(), shader.container.end());
    return true;
}

void StoreCacheBlocks(const std::string& path, const shaderasm::Bytes& vertex, const shaderasm::Bytes& pixel,
                      CShaderCache& cache)
{
    CPath key;
    key.Set(path.c_str());
    CShaderBytecode code;
    code.m_vertexData = vertex.data();
    code.m_vertexSize = static_cast<uint32_t>(vertex.size());
    code.m_pixelData = pixel.data();
    code.m_pixelSize = static_cast<uint32_t>(pixel.size());
    cache.StoreShader(key, code);
}
} // namespace shadercache
