#pragma once
// Runs a whole translation of an assembled container and keeps its text.

#include "tools/shaderasm/ShaderAssembler.h"

#include <memory>
#include <string>
#include <vector>

namespace shaderasm
{
struct Translation
{
    int ok = 0;
    std::string text;
    std::unique_ptr<TranslatedShader> result = std::make_unique<TranslatedShader>();
};

Translation Translate(const Bytes& bytes, uint32_t flags = GLSL_UNIFORM_BLOCKS, uint32_t language = 7,
                      const GLExtensions* extensions = nullptr, StageLinkData* linkData = nullptr);

// A program of one stage (shader model 5) ending in a return, and the text
// fragments its translation must hold, in order, and must not hold.
struct ProgramCase
{
    const char* what;
    uint32_t shaderType;
    std::vector<Tokens> parts;
    std::vector<const char*> fragments;
    uint32_t flags = GLSL_UNIFORM_BLOCKS;
    uint32_t language = 7;
    std::vector<Chunk> reflection = {};
    std::vector<const char*> absent = {};
};
void RunProgramCases(const std::vector<ProgramCase>& cases, StageLinkData* link = nullptr);

// A declaration token with one operand.
Tokens Dcl(uint32_t opcode, const OperandDesc& operand, uint32_t controls = 0, const Tokens& after = {});

// A run of instructions and the body of main they translate to.
struct BodyCase
{
    const char* what;
    std::vector<Tokens> instructions;
    std::string body;
    uint32_t language = 7;
};
// The body of main without the given prologue lines and the final return.
std::string TrimBody(const std::string& text, const std::string& prologue = "");

// What the reference GLSL compiler says against a translated text of the
// given OpenGL shader type: empty when it compiles, or when the compiler is
// not installed.
std::string GlslErrors(const std::string& text, uint32_t glShaderType);
// The same for many texts (text, OpenGL shader type) at once: one entry per
// text, in their order.
std::vector<std::string> GlslErrorsOfEach(const std::vector<std::pair<std::string, uint32_t>>& texts);

// Gathers the translated texts of a table of cases and expects, at Check,
// that each compiles; a failure names its case.
class GlslChecks
{
public:
    void Add(const std::string& text, uint32_t glShaderType, const std::string& what);
    void Check();

private:
    std::vector<std::pair<std::string, uint32_t>> m_texts;
    std::vector<std::string> m_whats;
};

// The text between the first "void main()\n{\n" and the final "}\n".
std::string MainBody(const std::string& text);
// The text before the first "void main()".
std::string BeforeMain(const std::string& text);
} // namespace shaderasm
