/*
 * Runs the translator on assembled containers and gives the tests helpers to examine the resulting
 * GLSL. Translate is the entry point: it keeps a copy of the text and releases the translator's
 * own. The table runner and the body helpers then search or cut that text. When
 * HLSLCC_GLSLANG_VALIDATOR is defined, texts are also written to temporary files and compiled by
 * that program; without it the error functions return empty strings, so their checks pass.
 */
#include "tests/external/HLSLCrossCompiler/Translation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include <unistd.h>

namespace shaderasm
{
Translation Translate(const Bytes& bytes, uint32_t flags, uint32_t language, const GLExtensions* extensions,
                      StageLinkData* linkData)
{
    Translation out;
    // The program is read in place as tokens, so it is handed over aligned.
    std::vector<uint32_t> aligned((bytes.size() + 3) / 4);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes. The word count is rounded up, so 5 bytes take 2 words with a zeroed tail, while the
    // translator is still told 5.
    if (!bytes.empty())
        std::memcpy(aligned.data(), bytes.data(), bytes.size());
    out.ok = TranslateHLSLFromMem(reinterpret_cast<const uint8_t*>(aligned.data()), static_cast<uint32_t>(bytes.size()),
                                  flags, language, extensions, linkData, out.result.get());
    if (out.ok)
    {
        // Copied before FreeGLSLShader releases the source. After a failure the text stays empty
        // and nothing is freed.
        out.text = out.result->source != nullptr ? out.result->source : "";
        FreeGLSLShader(out.result.get());
    }
    return out;
}

Tokens Dcl(uint32_t opcode, const OperandDesc& operand, uint32_t controls, const Tokens& after)
{
    return Instr(opcode, {operand}, controls, after);
}

// The same link pointer goes to each case in turn, so whatever one translation stores there is
// seen by the next, and the order of the cases can matter.
void RunProgramCases(const std::vector<ProgramCase>& cases, StageLinkData* link)
{
    for (const ProgramCase& c : cases)
    {
        std::vector<Chunk> chunks = c.reflection;
        std::vector<Tokens> parts = c.parts;
        parts.push_back(Instr(OPCODE_RET));
        chunks.push_back(ProgramChunk(Program(c.shaderType, 5, 0, parts)));
        Translation t = Translate(Container(chunks), c.flags, c.language, nullptr, link);
        ASSERT_EQ(t.ok, 1) << c.what;
        size_t at = 0;
        for (const char* fragment : c.fragments)
        {
            const size_t found = t.text.find(fragment, at);
            EXPECT_NE(found, std::string::npos) << c.what << ": " << fragment << "\n" << t.text;
            // The next search starts one character further on, so a fragment listed twice has to
            // occur twice, though matches may overlap. A missing fragment leaves the position
            // alone and the rest are still looked for.
            if (found != std::string::npos)
                at = found + 1;
        }
        for (const char* fragment : c.absent)
            EXPECT_EQ(t.text.find(fragment), std::string::npos) << c.what << ": " << fragment << "\n" << t.text;
    }
}

std::string MainBody(const std::string& text)
{
    const std::string open = "void main()\n{\n";
    const size_t start = text.find(open);
    if (start == std::string::npos || text.size() < 2)
        return "";
    // The last two characters are taken to be the closing brace and its newline. With 14
    // characters of opening and "a;\n" as body, the text has 19 characters and 19 - 2 - 14 leaves
    // 3.
    return text.substr(start + open.size(), text.size() - 2 - (start + open.size()));
}

std::string TrimBody(const std::string& text, const std::string& prologue)
{
    std::string body = MainBody(text);
    if (!prologue.empty() && body.rfind(prologue, 0) == 0)
        body = body.substr(prologue.size());
    const std::string ret = "    return;\n";
    // Only one return at the very end is removed; earlier ones are part of what a case expects.
    if (body.size() >= ret.size() && body.compare(body.size() - ret.size(), ret.size(), ret) == 0)
        body.resize(body.size() - ret.size());
    return body;
}

#ifdef HLSLCC_GLSLANG_VALIDATOR
namespace
{
// Writes the text to a new temporary file whose extension names the stage,
// as the validator takes the stage from it; the file's path.
std::string WriteValidatorSource(const std::string& text, uint32_t glShaderType)
{
    const char* stage = glShaderType == 0x8B31   ? "vert"
                        : glShaderType == 0x8DD9 ? "geom"
                        : glShaderType == 0x8E88 ? "tesc"
                        : glShaderType == 0x8E87 ? "tese"
                        : glShaderType == 0x91B9 ? "comp"
                                                 : "frag";
    // The counter separates files within a process and the process id separates test processes
    // running at the same time.
    static int serial = 0;
    const std::string source =
        testing::TempDir() + "hlslcc_" + std::to_string(getpid()) + "_" + std::to_string(serial++) + "." + stage;
    // The validator does not implement subroutines; the type line that every
    // text from GLSL 4.00 on opens with is left out where no subroutine uses it.
    std::string checked = text;
    const std::string subroutineType = "subroutine void SubroutineType();\n";
    const size_t at = checked.find(subroutineType);
    if (at != std::string::npos && checked.find("subroutine", at + subroutineType.size()) == std::string::npos)
        checked.erase(at, subroutineType.size());
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the validator opens it.
    std::ofstream(source) << checked;
    return source;
}

// Runs the validator over the files; its exit status, its output in log.
int RunValidator(const std::vector<std::string>& sources, std::string& log)
{
    const std::string report = testing::TempDir() + "hlslcc_" + std::to_string(getpid()) + ".log";
    std::string command = std::string("'") + HLSLCC_GLSLANG_VALIDATOR + "'";
    for (const std::string& source : sources)
        command += " '" + source + "'";
    command += " > '" + report + "' 2>&1";
    const int status = std::system(command.c_str());
    std::stringstream text;
    text << std::ifstream(report).rdbuf();
    std::remove(report.c_str());
    log = text.str();
    return status;
}
} // namespace
#endif

std::string GlslErrors(const std::string& text, uint32_t glShaderType)
{
#ifdef HLSLCC_GLSLANG_VALIDATOR
    const std::string source = WriteValidatorSource(text, glShaderType);
    std::string log;
    const int status = RunValidator({source}, log);
    std::remove(source.c_str());
    return status == 0 ? "" : log + "\n" + text;
#else
    (void)text;
    (void)glShaderType;
    return "";
#endif
}

std::vector<std::string> GlslErrorsOfEach(const std::vector<std::pair<std::string, uint32_t>>& texts)
{
    std::vector<std::string> errors(texts.size());
#ifdef HLSLCC_GLSLANG_VALIDATOR
    // Starting the validator costs far more than compiling a text: one run
    // checks them all, and only a failing run is repeated text by text to
    // tell which failed.
    std::vector<std::string> sources;
    for (const auto& [text, type] : texts)
        sources.push_back(WriteValidatorSource(text, type));
    std::string log;
    const int status = texts.empty() ? 0 : RunValidator(sources, log);
    for (const std::string& source : sources)
        std::remove(source.c_str());
    if (status != 0)
    {
        // The files of the joint run are already removed; GlslErrors writes its own for each text.
        for (size_t i = 0; i < texts.size(); ++i)
            errors[i] = GlslErrors(texts[i].first, texts[i].second);
    }
#endif
    return errors;
}

void GlslChecks::Add(const std::string& text, uint32_t glShaderType, const std::string& what)
{
    m_texts.emplace_back(text, glShaderType);
    m_whats.push_back(what);
}

void GlslChecks::Check()
{
    // Errors come back in the order of the texts, so one index serves both them and m_whats.
    const std::vector<std::string> errors = GlslErrorsOfEach(m_texts);
    for (size_t i = 0; i < errors.size(); ++i)
        EXPECT_EQ(errors[i], "") << m_whats[i];
    m_texts.clear();
    m_whats.clear();
}

// Without a main, find returns npos and the whole text is returned.
std::string BeforeMain(const std::string& text) { return text.substr(0, text.find("void main()")); }
} // namespace shaderasm
