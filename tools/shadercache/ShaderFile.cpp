/*
 * Turns one shader text into a list of paths, each with an assembled vertex and pixel program, and
 * packs such programs into the blocks the shader cache stores. ReadPaths collects the base path
 * and its variants from the head. For each path PreprocessShaderText then resolves the
 * conditionals with the defines that path names, and ReadPrograms splits and assembles what is
 * left. The passes keep the number of lines unchanged, so a message names the line of the text as
 * written. On failure the caller's result is left as it was. MakeCacheBlock and StoreCacheBlocks
 * work on programs read this way.
 */
#include "tools/shadercache/ShaderFile.h"

#include "tools/shadercache/ShaderReflection.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <utility>

namespace shadercache
{
namespace
{
// Removes blanks and tabs at both ends, and the carriage return that std::getline leaves on texts
// with CR LF line ends.
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    // The last character to keep exists here, since first has already found one; a line of one
    // character gives a length of 1.
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Cuts at the first "//", which also separates the defines of a shader path. The result is
// therefore good for recognising a line, not for reading a path from it.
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
    // A second word that is not a comment makes the whole line malformed, so ReadPaths reports it
    // instead of dropping the word.
    if (!after.empty() && after.rfind("//", 0) != 0)
        return "";
    return rest.substr(0, end);
}

// Expects a line that is already trimmed. Just the prefix is tested, so a version such as vs_9_9
// still starts a program and is left to AssembleShaderText to judge.
bool IsVersionLine(const std::string& line) { return line.rfind("vs_", 0) == 0 || line.rfind("ps_", 0) == 0; }

std::string LineError(int number, const std::string& what) { return "line " + std::to_string(number) + ": " + what; }

// The first word of a trimmed line and the rest after it, trimmed.
void SplitWord(const std::string& line, std::string& word, std::string& rest)
{
    const size_t end = line.find_first_of(" \t");
    word = line.substr(0, end);
    rest = end == std::string::npos ? "" : Trim(line.substr(end));
}

// "variant <shader path>" with an optional comment; empty when the line is
// none or malformed.
std::string VariantOfLine(const std::string& line)
{
    std::string word, rest;
    SplitWord(Trim(line), word, rest);
    if (word != "variant")
        return "";
    const size_t end = rest.find_first_of(" \t");
    const std::string after = end == std::string::npos ? "" : Trim(rest.substr(end));
    if (!after.empty() && after.rfind("//", 0) != 0)
        return "";
    return rest.substr(0, end);
}

// Matches by prefix, so a malformed line such as "variants x" counts as a variant line too;
// VariantOfLine then returns nothing for it and ReadPaths reports the line. "variant_bits" matches
// as well, which is why ReadPaths looks for that word first.
bool IsVariantLine(const std::string& line) { return Trim(line).rfind("variant", 0) == 0; }

std::string BaseName(const std::string& path) { return path.substr(0, path.find("//")); }

bool IsWord(const std::string& word)
{
    if (word.empty())
        return false;
    // The cast is needed because std::isalnum is undefined for the negative values a plain char
    // can hold.
    for (const char c : word)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

// NAME or NAME=VALUE ("DOF_SAMPLE_COUNT=4"); #ifdef names the whole of it.
bool IsDefineName(const std::string& name)
{
    // Splits at the first '='. "A=" fails on its empty value, and "A=B=C" fails because '=' is no
    // word character.
    const size_t equals = name.find('=');
    if (equals == std::string::npos)
        return IsWord(name);
    return IsWord(name.substr(0, equals)) && IsWord(name.substr(equals + 1));
}

// A program's lines from its version line on, and where it starts.
struct SProgramText
{
    int firstLine = 0;
    std::string text;
};

// "variant_bits A B C": every non-empty set of the defines as a variant of
// the base path, numbered by bits (A is bit 0) and each naming its defines
// lowest bit first, so variant i is the path a caller builds from the bits
// of i.
bool AddBitVariants(const std::string& rest, int number, std::vector<std::string>& paths, std::string& error)
{
    // Bounds the list, which doubles with each further define: 12 defines make 4095 variants, each
    // of them preprocessed and read on its own.
    constexpr size_t MaxBits = 12;
    std::istringstream words(rest);
    std::vector<std::string> defines;
    for (std::string define; words >> define;)
        defines.push_back(define);
    if (paths.empty() || defines.empty() || defines.size() > MaxBits)
    {
        error = LineError(number, paths.empty() ? "a variant_bits line before the path line"
                                                : "variant_bits names 1 to 12 defines");
        return false;
    }
    for (const std::string& define : defines)
        if (!IsDefineName(define))
        {
            error = LineError(number, "bad define '" + define + "' in variant_bits");
            return false;
        }
    const std::string base = paths[0];
    // Starts at 1 because set 0 is the base path, already in the list. For the defines A and B,
    // set 1 appends //A, set 2 appends //B and set 3 appends //A//B.
    for (size_t set = 1; set < (size_t(1) << defines.size()); set++)
    {
        std::string named = base;
        for (size_t bit = 0; bit < defines.size(); bit++)
            if (set & (size_t(1) << bit))
                named += "//" + defines[bit];
        // Catches a define given twice in the line ("A A" makes //A from set 1 and again from set
        // 2) as well as a clash with an earlier variant line. Paths are compared as text, so
        // //A//B and //B//A count as different.
        if (std::find(paths.begin(), paths.end(), named) != paths.end())
        {
            error = LineError(number, "the path " + named + " is named twice");
            return false;
        }
        paths.push_back(named);
    }
    return true;
}

// The paths the head of the text names (the lines before the first
// program): the base path, then the variants.
bool ReadPaths(const std::string& text, std::vector<std::string>& paths, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        number++;
        // The stripped line serves to classify the line and to read variant_bits. The path and
        // variant readers get the whole line, because their "//" belongs to the path.
        const std::string trimmed = WithoutComment(line);
        if (IsVersionLine(trimmed))
            break;
        if (trimmed.empty())
            continue;
        // Refusing directives here keeps the list of paths independent of defines, which are
        // themselves taken from those paths. It also means the first program's version line cannot
        // be conditional, while later programs can be wrapped whole.
        if (trimmed[0] == '#')
        {
            error = LineError(number, "conditional lines belong in the programs");
            return false;
        }
        std::string word, rest;
        SplitWord(trimmed, word, rest);
        if (word == "variant_bits")
        {
            if (!AddBitVariants(rest, number, paths, error))
                return false;
            continue;
        }
        const bool variant = IsVariantLine(line);
        const std::string named = variant ? VariantOfLine(line) : PathOfLine(line);
        // Refuses three cases: a malformed line, a variant with no base path yet, and a second
        // path line. After this check paths[0] is the base path and stays so.
        if (named.empty() || (variant && paths.empty()) || (!variant && !paths.empty()))
        {
            error = LineError(number, variant && !named.empty()
                                          ? "a variant line before the path line"
                                          : "expected one \"path <shader path>\" line and \"variant <shader path>\" "
                                            "lines before the programs");
            return false;
        }
        // The cache keys paths by their text up to a NUL: a path holding one
        // would be stored under another's name.
        if (named.find('\0') != std::string::npos)
        {
            error = LineError(number, "the shader path holds a NUL byte");
            return false;
        }
        // The base path may name defines too, and they are checked alike. A path ending in "//"
        // yields an empty define and is refused here.
        for (const std::string& define : PathDefines(named))
        {
            if (!IsDefineName(define))
            {
                error = LineError(number, "bad define '" + define + "' in " + named +
                                              " (letters, digits and _ after each //, optionally =<value>)");
                return false;
            }
        }
        if (variant)
        {
            // Comparing base names lets a variant follow a base path that has defines of its own:
            // with "fx//A" as the path, "fx//B" is accepted, and plain "fx" is not.
            if (BaseName(named) != BaseName(paths[0]) || PathDefines(named).empty())
            {
                error = LineError(number, "variant " + named + " is no variant of " + BaseName(paths[0]) +
                                              " (that name, then //<DEFINE>)");
                return false;
            }
            if (std::find(paths.begin(), paths.end(), named) != paths.end())
            {
                error = LineError(number, "the path " + named + " is named twice");
                return false;
            }
        }
        paths.push_back(named);
    }
    if (paths.empty())
    {
        error = LineError(number, "no \"path <shader path>\" line");
        return false;
    }
    return true;
}

// Compares by position, so the same variables in another order count as different. The slot takes
// no part in the comparison.
bool SameVariables(const shaderasm::TextConstantBuffer& a, const shaderasm::TextConstantBuffer& b)
{
    if (a.registers != b.registers || a.variables.size() != b.variables.size())
        return false;
    for (size_t i = 0; i < a.variables.size(); i++)
    {
        const shaderasm::TextVariable& l = a.variables[i];
        const shaderasm::TextVariable& r = b.variables[i];
        if (l.name != r.name || l.offset != r.offset || l.size != r.size)
            return false;
    }
    return true;
}

// The linker joins the two programs' blocks of one name: they must be
// declared alike (registers, and the variables in the same order).
bool SameSharedBuffers(const SShaderFile& file, std::string& error)
{
    // A buffer that just one of the programs declares has no partner here and passes.
    for (const shaderasm::TextConstantBuffer& v : file.vertex.buffers)
        for (const shaderasm::TextConstantBuffer& p : file.pixel.buffers)
            if (v.name == p.name && !SameVariables(v, p))
            {
                error = "the programs declare " + v.name + " differently (" + std::to_string(v.registers) + " and " +
                        std::to_string(p.registers) + " registers); they share it";
                return false;
            }
    return true;
}

// Programs assembled while reading one file, by first line and text: most
// variants of a file share one of their two programs, assembled once.
using CAssembledPrograms = std::map<std::pair<int, std::string>, shaderasm::AssembledShader>;

// The programs of a preprocessed text; the head has been read already.
bool ReadPrograms(const std::string& text, const std::string& path, SShaderFile& out, std::string& error,
                  CAssembledPrograms& assembled)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    std::vector<SProgramText> programs;
    while (std::getline(lines, line))
    {
        number++;
        // Lines before the first version line, the head among them, are dropped but still counted.
        // A version line in a branch that was not kept is blank by now, so its program does not
        // exist for this variant.
        if (IsVersionLine(WithoutComment(line)))
            programs.push_back(SProgramText{number, ""});
        if (!programs.empty())
            programs.back().text += line + "\n";
    }
    SShaderFile result;
    result.path = path;
    bool haveVertex = false, havePixel = false;
    for (const SProgramText& program : programs)
    {
        shaderasm::AssembledShader shader;
        // Lines removed by the preprocessor are still present as blanks, so two variants that keep
        // the same lines of a program produce the same key. The text runs up to the next version
        // line, so a difference anywhere in that stretch means assembling again.
        std::pair<int, std::string> key(program.firstLine, program.text);
        // The shader is copied out of the map and into it, never moved, because the entry must
        // serve later variants while this copy is moved into the result below.
        const auto known = assembled.find(key);
        if (known != assembled.end())
            shader = known->second;
        else if (shaderasm::AssembleShaderText(program.text, shader, error, program.firstLine))
            assembled.emplace(std::move(key), shader);
        else
            return false;
        const bool vertex = shader.shaderType == VERTEX_SHADER;
        if (vertex ? haveVertex : havePixel)
        {
            error = LineError(program.firstLine, std::string("a second ") + (vertex ? "vertex" : "pixel") + " program");
            return false;
        }
        (vertex ? haveVertex : havePixel) = true;
        (vertex ? result.vertex : result.pixel) = std::move(shader);
    }
    // Checked after the loop, so the message carries the number of the last line. With no program
    // at all the vertex program is the one reported.
    if (!haveVertex || !havePixel)
    {
        error = LineError(number, std::string("no ") + (haveVertex ? "pixel" : "vertex") + " program");
        return false;
    }
    if (!SameSharedBuffers(result, error))
    {
        // SameSharedBuffers knows no line numbers; the message is placed at the later program,
        // where the second declaration stands. Both programs exist at this point, so back() is
        // valid.
        error = LineError(programs.back().firstLine, error);
        return false;
    }
    out = std::move(result);
    return true;
}

// One open #ifdef or #ifndef.
struct SCondition
{
    int line;
    bool keep;      // this branch's lines are kept
    bool outerKeep; // the lines around the conditional are kept
    bool seenElse;
};
} // namespace

// Returns the pieces after each "//", in path order: "fx/blur//A//B=2" has its first "//" at 7 and
// the next at 10, giving "A" and then "B=2". A path without "//" gives an empty list.
std::vector<std::string> PathDefines(const std::string& path)
{
    std::vector<std::string> defines;
    size_t at = path.find("//");
    while (at != std::string::npos)
    {
        const size_t next = path.find("//", at + 2);
        defines.push_back(path.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2));
        at = next;
    }
    return defines;
}

bool PreprocessShaderText(const std::string& text, const std::vector<std::string>& defines, std::string& out,
                          std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    std::vector<SCondition> open;
    std::string result;
    while (std::getline(lines, line))
    {
        number++;
        // The innermost conditional is enough to ask, because its keep already includes the state
        // of the lines around it.
        const bool keep = open.empty() || open.back().keep;
        const std::string trimmed = WithoutComment(line);
        if (trimmed.empty() || trimmed[0] != '#')
        {
            // A dropped line leaves an empty one behind, so that line numbers in later messages
            // still fit the text.
            result += (keep ? line : "") + "\n";
            continue;
        }
        std::string directive, name;
        SplitWord(trimmed, directive, name);
        // Directives are followed and checked inside dropped branches as well; otherwise a nested
        // #endif would close the wrong conditional.
        if (directive == "#ifdef" || directive == "#ifndef")
        {
            if (!IsDefineName(name))
            {
                error = LineError(number, "expected " + directive + " <NAME>");
                return false;
            }
            // Compared as whole text: a path with //N=4 satisfies "#ifdef N=4" but not "#ifdef N".
            const bool defined = std::find(defines.begin(), defines.end(), name) != defines.end();
            open.push_back(SCondition{number, keep && defined == (directive == "#ifdef"), keep, false});
        }
        else if (directive == "#else" || directive == "#endif")
        {
            if (!name.empty())
            {
                error = LineError(number, directive + " takes nothing after it");
                return false;
            }
            if (open.empty())
            {
                error = LineError(number, directive + " without #ifdef or #ifndef");
                return false;
            }
            if (directive == "#else" && open.back().seenElse)
            {
                error = LineError(number, "a second #else for the #ifdef or #ifndef of line " +
                                              std::to_string(open.back().line));
                return false;
            }
            if (directive == "#endif")
            {
                open.pop_back();
            }
            else
            {
                SCondition& c = open.back();
                // A false keep can mean that the condition failed or that the surrounding lines
                // are dropped. outerKeep tells the two apart; without it, the #else of a
                // conditional nested in a dropped branch would bring its lines back.
                c.keep = c.outerKeep && !c.keep;
                c.seenElse = true;
            }
        }
        else
        {
            error = LineError(number, "unknown directive '" + directive + "' (#ifdef, #ifndef, #else, #endif)");
            return false;
        }
        result += "\n";
    }
    if (!open.empty())
    {
        // With several conditionals left open, the innermost one is named.
        error = LineError(open.back().line, "#ifdef or #ifndef without #endif");
        return false;
    }
    out = std::move(result);
    return true;
}

bool ReadShaderVariants(const std::string& text, std::vector<SShaderFile>& out, std::string& error)
{
    std::vector<std::string> paths;
    if (!ReadPaths(text, paths, error))
        return false;
    // Sized up front so that result[i] belongs to paths[i], with the base path first. One bad
    // variant fails the whole text.
    std::vector<SShaderFile> result(paths.size());
    CAssembledPrograms assembled;
    for (size_t i = 0; i < paths.size(); i++)
    {
        std::string variantText;
        const bool ok = PreprocessShaderText(text, PathDefines(paths[i]), variantText, error) &&
                        ReadPrograms(variantText, paths[i], result[i], error, assembled);
        if (!ok)
        {
            // The same line can be right for one variant and wrong for another, so a variant's
            // path goes in front of the message; an error in the base path stands without it.
            if (i > 0)
                error = paths[i] + ": " + error;
            return false;
        }
    }
    out = std::move(result);
    return true;
}

// Reads the programs of the base path alone, yet the variant lines are still checked, since
// ReadPaths goes through the whole head. ReadPaths fails on an empty list, so paths[0] exists
// after it.
bool ReadShaderFile(const std::string& text, SShaderFile& out, std::string& error)
{
    std::vector<std::string> paths;
    std::string variantText;
    if (!ReadPaths(text, paths, error) || !PreprocessShaderText(text, PathDefines(paths[0]), variantText, error))
        return false;
    CAssembledPrograms assembled;
    return ReadPrograms(variantText, paths[0], out, error, assembled);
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
    // This is the padded length, so the container starts at 4 + length. A reflection of 10 bytes
    // is padded to 12, and its program begins at byte 16 of the block.
    const uint32_t length = static_cast<uint32_t>(reflection.size());
    out.clear();
    // Writes the length lowest byte first, whatever the byte order of the machine: 12 becomes 12,
    // 0, 0, 0.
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
    // The bytecode record gets pointers into the caller's vectors, not copies, so both must stay
    // alive and unchanged at least until StoreShader returns.
    code.m_vertexData = vertex.data();
    code.m_vertexSize = static_cast<uint32_t>(vertex.size());
    code.m_pixelData = pixel.data();
    code.m_pixelSize = static_cast<uint32_t>(pixel.size());
    cache.StoreShader(key, code);
}
} // namespace shadercache
