#pragma once
// Runs a whole translation of an assembled container and keeps its text.

#include "tests/external/HLSLCrossCompiler/ShaderAssembler.h"

#include <memory>
#include <string>

namespace hlslcc_test
{
struct Translation
{
    int ok = 0;
    std::string text;
    std::unique_ptr<TranslatedShader> result = std::make_unique<TranslatedShader>();
};

Translation Translate(const Bytes& bytes, uint32_t flags = GLSL_UNIFORM_BLOCKS, uint32_t language = 7,
                      const GLExtensions* extensions = nullptr, StageLinkData* linkData = nullptr);

// The text between the first "void main()\n{\n" and the final "}\n".
std::string MainBody(const std::string& text);
// The text before the first "void main()".
std::string BeforeMain(const std::string& text);
} // namespace hlslcc_test
