// The text is read line by line into declarations and instruction tokens;
// the container is built only once the whole text is read, so the signatures
// and resource definitions hold every declaration whatever its line.
#include "tools/shaderasm/ShaderText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>

namespace shaderasm
{
namespace
{
// Signature system values (not the program's own names).
constexpr uint32_t SignaturePosition = 1, SignatureVertexId = 6, SignatureInstanceId = 8, SignatureTarget = 64,
                   SignatureDepth = 65;
// The depth output has no register number in the signature.
constexpr uint32_t NoRegister = 0xFFFFFFFFu;
// This pair, the texture dimensions, SamplerModeComparison and SaturateControl are all passed as
// the controls argument of Instr, which fills bits 11-23 of the opcode token. They are therefore
// written unshifted: SaturateControl 4 is bit 2 of the controls and ends up as bit 13 of the
// token.
constexpr uint32_t InterpolationLinear = 2, InterpolationNoPerspective = 4;
constexpr uint32_t DimensionTexture2D = 3, DimensionTextureCube = 6;
// Resource-definition dimensions of the same.
constexpr uint32_t ViewDimensionTexture2D = 4, ViewDimensionTextureCube = 9;
constexpr uint32_t SamplerModeComparison = 1;
// Goes into the flags of the sampler's resource binding, while SamplerModeComparison goes into its
// declaration token. Both are chosen from TextResource::comparison, so the two places in the
// container agree.
constexpr uint32_t ComparisonSamplerFlag = 2;
constexpr uint32_t SaturateControl = 4;
// Input and output registers of a stage.
constexpr uint32_t StageRegisters = 32;
// Names of the variables that fill gaps in a constant buffer.
constexpr const char* PaddingPrefix = "_pad";

// Bytes a variable takes in the translated block: an array takes whole
// registers, so nothing may follow in its last one.
uint32_t Extent(uint32_t size, uint32_t elements) { return elements > 0 ? elements * 16 : size; }

// A system value may need two different numbers, one for the signature chunk and one for the
// declaration token. An ordinary semantic such as TEXCOORD2 keeps 0 in both and stays float.
// SV_Target has a signature value but no programName, so its register is declared with the plain
// output opcode.
struct Semantic
{
    std::string name;
    uint32_t index = 0;
    uint32_t systemValue = 0;   // in the signature
    uint32_t programName = 0;   // NAME_* of a system-value declaration, 0 for none
    uint32_t componentType = 3; // float
};

// One declared v or o register. The mask is used both for the operand of the declaration token and
// for the signature element, so the two describe the same components.
struct StageRegister
{
    uint32_t reg = 0;
    uint32_t mask = 0xF;
    Semantic semantic;
};

// A row of the mnemonic table. For a positive sources value the statement needs sources + 1
// fields, the destination coming first: mad has 3 and takes 4. With 0 there is no destination
// either, as in ret.
struct OpcodeInfo
{
    const char* name;
    uint32_t opcode;
    int sources; // -1: sample's form, -2: sample_c_lz's (sample's and a reference)
};

// Names stand here without _sat, which Instruction strips before the lookup. A new row with
// positive sources accepts _sat unless TakesNoSaturate knows its opcode, and a new comparison also
// has to be added to IsComparison, or its one-number immediates are not widened.
const OpcodeInfo Opcodes[] = {
    {"mov", OPCODE_MOV, 1},
    {"add", OPCODE_ADD, 2},
    {"mul", OPCODE_MUL, 2},
    {"min", OPCODE_MIN, 2},
    {"max", OPCODE_MAX, 2},
    {"dp2", OPCODE_DP2, 2},
    {"dp3", OPCODE_DP3, 2},
    {"dp4", OPCODE_DP4, 2},
    {"mad", OPCODE_MAD, 3},
    {"ret", OPCODE_RET, 0},
    {"sample", OPCODE_SAMPLE, -1},
    {"rsq", OPCODE_RSQ, 1},
    {"div", OPCODE_DIV, 2},
    {"lt", OPCODE_LT, 2},
    {"ge", OPCODE_GE, 2},
    {"movc", OPCODE_MOVC, 3},
    {"sample_c_lz", OPCODE_SAMPLE_C_LZ, -2},
    {"utof", OPCODE_UTOF, 1},
    {"ftou", OPCODE_FTOU, 1},
};

// Comparisons write all-ones or zero bit masks, which saturation would
// treat as floats.
bool IsComparison(uint32_t opcode) { return opcode == OPCODE_LT || opcode == OPCODE_GE; }
// Results that are integers or masks, not floats to saturate.
bool TakesNoSaturate(uint32_t opcode) { return IsComparison(opcode) || opcode == OPCODE_FTOU; }

// Carriage returns count as blanks, so text with Windows line ends parses the same as text without
// them.
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    // A blank text has to be answered here: first would be npos, and substr throws for a start
    // beyond the end. After this test the search for the last character is sure to succeed.
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Splits at commas outside parentheses and quotes.
std::vector<std::string> SplitFields(const std::string& text)
{
    std::vector<std::string> fields;
    std::string current;
    int depth = 0;
    bool quoted = false;
    for (char c : text)
    {
        // The quotes stay in the field, because Resource checks for them later. Parentheses within
        // quotes are not counted, so a path containing one does not upset depth.
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '(')
            depth++;
        else if (!quoted && c == ')')
            depth--;
        // Only a comma at depth 0 separates: "r0, l(0, 0, 0, 1)" gives two fields, and Immediate
        // splits the inner list again after removing its parentheses.
        if (c == ',' && depth == 0 && !quoted)
        {
            fields.push_back(Trim(current));
            current.clear();
        }
        else
            current += c;
    }
    // Blank text gives no fields at all, but after a comma the rest is kept even when empty. "r0,"
    // is thus two fields, the second empty, and is reported by the caller's check of the count or
    // of the field itself instead of passing as "r0".
    if (!Trim(current).empty() || !fields.empty())
        fields.push_back(Trim(current));
    return fields;
}

// Accepts plain decimal digits only, with no sign or blanks. On failure value keeps what it had,
// so defaults set by the caller survive.
bool ParseUnsigned(const std::string& text, uint32_t& value)
{
    // Nine digits reach at most 999999999, which fits 32 bits, so neither stoul nor the cast can
    // overflow.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = static_cast<uint32_t>(std::stoul(text));
    return true;
}

// Unlike ParseUnsigned, this may change value even when it returns false, so callers must not use
// it after a failure.
bool ParseFloat(const std::string& text, float& value)
{
    const std::string trimmed = Trim(text);
    if (trimmed.empty())
        return false;
    char* end = nullptr;
    // strtof reports a result out of range through errno and never clears it, so an older error
    // would otherwise be taken for one of this number.
    errno = 0;
    value = std::strtof(trimmed.c_str(), &end);
    // The whole text must have been consumed: for "1.5f" parsing stops at the f and the number is
    // refused.
    return errno == 0 && end == trimmed.c_str() + trimmed.size();
}

// Letters, digits and underscores, not starting with a digit. The casts to unsigned char are
// needed because the character functions are undefined for negative values, which a plain char may
// hold for non-ASCII bytes.
bool IsName(const std::string& text)
{
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_'))
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// The result is both a swizzle component number and the bit position in a write mask. Any other
// letter gives -1, which callers must test before they use it for either.
int ComponentIndex(char c)
{
    switch (c)
    {
        case 'x': return 0;
        case 'y': return 1;
        case 'z': return 2;
        case 'w': return 3;
        default: return -1;
    }
}

// A register operand as written: letters, number, optional [index], optional
// .suffix. A relative index [r<n>.<c> + <register>] keeps its register text
// in relative and the register (0 when left out) in index.
struct RegisterText
{
    // "cb2[r0.x + 4].y" gives kind "cb", number 2, hasIndex true, index 4, relative "r0.x" and
    // suffix "y". With "cb2[4]" relative stays empty, which is how callers tell a fixed index from
    // a relative one.
    std::string kind;
    uint32_t number = 0;
    bool hasIndex = false;
    uint32_t index = 0;
    std::string relative;
    // Kept without its dot and with its letters unchecked, since a mask, a swizzle and a single
    // component follow different rules. Each caller applies its own.
    std::string suffix;
};

// The inside of a relative index: "r<n>.<c>", optionally "+ <register>".
bool SplitRelativeIndex(const std::string& text, RegisterText& out)
{
    // Without a plus sign the position is npos and substr takes the whole text, so one expression
    // serves both forms.
    const size_t plus = text.find('+');
    const std::string reg = Trim(text.substr(0, plus));
    // Only the rough shape is tested here. Refusing "[" keeps an index from having an index of its
    // own; the register text is split and checked in full by RelativeIndex.
    if (reg.empty() || reg[0] != 'r' || reg.find_first_of(" \t[") != std::string::npos)
        return false;
    out.relative = reg;
    out.index = 0;
    return plus == std::string::npos || ParseUnsigned(Trim(text.substr(plus + 1)), out.index);
}

// Checks the form of a register, not its meaning: which kinds, indices and suffixes are allowed is
// left to the caller. Parts that are not written leave their fields alone, so out must be freshly
// constructed.
bool SplitRegister(const std::string& text, RegisterText& out)
{
    size_t at = 0;
    while (at < text.size() && std::isalpha(static_cast<unsigned char>(text[at])))
        at++;
    out.kind = text.substr(0, at);
    // The position is npos when the number ends the text, as in "r12". The length passed to substr
    // is then huge and is cut at the end of the text, and the tests below treat npos as nothing
    // more to read.
    const size_t digits = text.find_first_not_of("0123456789", at);
    if (!ParseUnsigned(text.substr(at, digits - at), out.number))
        return false;
    at = digits;
    if (at != std::string::npos && text[at] == '[')
    {
        const size_t close = text.find(']', at);
        if (close == std::string::npos)
            return false;
        const std::string inside = text.substr(at + 1, close - at - 1);
        // The fixed form is tried first. It fails on "r0.x + 4" without touching index, and the
        // relative form is then read.
        if (!ParseUnsigned(inside, out.index) && !SplitRelativeIndex(inside, out))
            return false;
        out.hasIndex = true;
        at = close + 1;
    }
    if (at == std::string::npos || at == text.size())
        return !out.kind.empty();
    // After the number or the closing bracket only a suffix may follow, and a dot with nothing
    // behind it is refused.
    if (text[at] != '.' || at + 1 == text.size())
        return false;
    out.suffix = text.substr(at + 1);
    // A text such as "4.x" has a number but no letters before it, so it is no register.
    return !out.kind.empty();
}

// Turns one text into one container. Each statement is checked against the declarations read so
// far and adds to the tables in m_out and to the token lists; Build then joins them. Reading stops
// at the first error. An object serves a single run, as nothing is reset between runs.
class CTextAssembler
{
public:
    // The line number starts one too low because Run raises it before it looks at each line. The
    // out object is held by reference and must outlive the assembler.
    CTextAssembler(AssembledShader& out, int firstLine)
        : m_out(out)
        , m_line(firstLine - 1)
    {
    }

    bool Run(const std::string& text);
    const std::string& Error() const { return m_error; }

private:
    // The result is false every time, so a check can end with "return Fail(...)" or be written as
    // "condition || Fail(...)". The message carries the line being read, unless Run has moved
    // m_line first.
    bool Fail(const std::string& what)
    {
        m_error = "line " + std::to_string(m_line) + ": " + what;
        return false;
    }
    bool Statement(const std::string& word, const std::vector<std::string>& fields);
    bool Version(const std::string& word);
    bool StageDeclaration(bool input, const std::vector<std::string>& fields);
    bool DepthDeclaration(const std::vector<std::string>& fields);
    bool ParseSemantic(const std::string& text, bool input, uint32_t reg, Semantic& out);
    bool ConstantBuffer(const std::vector<std::string>& fields);
    bool Variable(const std::vector<std::string>& fields);
    enum class ResourceKind
    {
        Sampler,
        Texture2D,
        TextureCube
    };
    bool Resource(ResourceKind kind, const std::vector<std::string>& fields);
    bool Reference(const std::string& text, OperandDesc& out);
    bool Temps(const std::vector<std::string>& fields);
    bool Instruction(const std::string& word, const std::vector<std::string>& fields);
    bool Destination(const std::string& text, OperandDesc& out);
    bool Source(const std::string& text, OperandDesc& out);
    bool Immediate(const std::string& text, OperandDesc& out);
    bool RelativeIndex(const RegisterText& reg, const TextConstantBuffer& buffer, OperandDesc& out);
    bool Mask(const std::string& suffix, uint32_t& mask);
    bool SlotOperand(const std::string& text, const char* kind, OperandDesc& out, const TextResource*& declared);
    void Build();

    // Serves as result and as symbol table: the statements look up the shader type, buffers,
    // textures and samplers here while the text is still being read.
    AssembledShader& m_out;
    int m_line;
    // Kept so that a missing ret is reported at the last instruction rather than at blank lines or
    // comments that follow it.
    int m_lastInstructionLine = 0;
    uint32_t m_lastOpcode = 0;
    std::string m_error;
    bool m_versionSeen = false;
    // Stays 0 until dcl_temps is read, so every r register used before that line is refused as
    // undeclared.
    uint32_t m_temps = 0;
    // Keyed by register number, so a register takes one declaration, and iteration gives the
    // signature elements in register order.
    std::map<uint32_t, StageRegister> m_inputs, m_outputs;
    // Kept apart from m_outputs because depth has no register number to serve as a key.
    bool m_depthOutput = false;
    // Two lists, so that all declarations precede the instructions in the program even when the
    // text mixes them. A declaration must still come before the statements that use it, since
    // those look it up at once.
    std::vector<Tokens> m_declarations, m_instructions;
    // Holds the shapes that TextVariable does not carry. Variable adds to both together, so each
    // listed variable has its type here. Reading with [] would quietly insert a default type for
    // an unknown key.
    std::map<std::pair<uint32_t, std::string>, TypeDesc> m_variableTypes; // by buffer slot and name
};

// Cuts comments and blanks from each line, splits off the first word and gives the rest to
// Statement as fields. The container is not built until the version line and the final ret have
// been confirmed, so a failed run leaves it unset.
bool CTextAssembler::Run(const std::string& text)
{
    size_t start = 0;
    // The "<=" lets an empty text or an empty last line be visited once. When no newline is left,
    // start becomes size + 1 and the loop ends.
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        m_line++;
        const size_t comment = line.find("//");
        if (comment != std::string::npos)
            line.resize(comment);
        line = Trim(line);
        if (line.empty())
            continue;
        // Only the first blank separates the word from its fields; later ones belong to the
        // fields, which are split at commas.
        const size_t space = line.find_first_of(" \t");
        const std::string word = line.substr(0, space);
        const std::vector<std::string> fields =
            space == std::string::npos ? std::vector<std::string>{} : SplitFields(line.substr(space + 1));
        if (!Statement(word, fields))
            return false;
    }
    if (!m_versionSeen)
        return Fail("no version line (vs_4_0, ps_4_0, ...)");
    // The translator writes a stage's outputs at its return; a program that
    // runs off its end would leave them unwritten.
    if (m_instructions.empty() || m_lastOpcode != OPCODE_RET)
    {
        // With no instruction at all there is no better place to point to than the last line read.
        m_line = m_instructions.empty() ? m_line : m_lastInstructionLine;
        return Fail("the program must end with ret");
    }
    Build();
    return true;
}

// Sends a statement to its handler. Whatever is not a known declaration is tried as an
// instruction, so an unknown word is reported from there.
bool CTextAssembler::Statement(const std::string& word, const std::vector<std::string>& fields)
{
    // The version has to come first because semantics, declaration opcodes and the depth output
    // depend on the shader type. The stage is stored even if extra fields then make the statement
    // fail, but the run stops at that failure.
    if (!m_versionSeen)
        return Version(word) && (fields.empty() || Fail("the version line takes nothing after it"));
    // Must be tested before the general dcl_output, whose handler wants a numbered register and
    // would reject oDepth. Testing only the prefix lets a misspelling such as "oDepth.x" get the
    // message about depth.
    if (word == "dcl_output" && !fields.empty() && fields[0].rfind("oDepth", 0) == 0)
        return DepthDeclaration(fields);
    if (word == "dcl_input" || word == "dcl_output")
        return StageDeclaration(word == "dcl_input", fields);
    if (word == "dcl_temps")
        return Temps(fields);
    if (word == "dcl_constantbuffer")
        return ConstantBuffer(fields);
    if (word == "dcl_variable")
        return Variable(fields);
    if (word == "dcl_sampler")
        return Resource(ResourceKind::Sampler, fields);
    if (word == "dcl_resource_texture2d")
        return Resource(ResourceKind::Texture2D, fields);
    if (word == "dcl_resource_texturecube")
        return Resource(ResourceKind::TextureCube, fields);
    return Instruction(word, fields);
}

// The match is exact, including case. Besides filling in the program header, major decides the
// layout of the resource definitions and the tag of the program chunk in Build.
bool CTextAssembler::Version(const std::string& word)
{
    const struct
    {
        const char* text;
        uint32_t type, major, minor;
    } versions[] = {{"vs_4_0", VERTEX_SHADER, 4, 0}, {"vs_4_1", VERTEX_SHADER, 4, 1}, {"vs_5_0", VERTEX_SHADER, 5, 0},
                    {"ps_4_0", PIXEL_SHADER, 4, 0},  {"ps_4_1", PIXEL_SHADER, 4, 1},  {"ps_5_0", PIXEL_SHADER, 5, 0}};
    for (const auto& v : versions)
        if (word == v.text)
        {
            m_out.shaderType = v.type;
            m_out.major = v.major;
            m_out.minor = v.minor;
            m_versionSeen = true;
            return true;
        }
    return Fail("expected a version line (vs_4_0, ps_4_0, ...), found '" + word + "'");
}

// Letters must be in xyzw order without repeats: "xz" gives 1 | 4 = 5, while "zx" fails at x
// because 0 is not above 2. An empty suffix gives 0, so callers apply their own default mask first
// and call this only for a written suffix.
bool CTextAssembler::Mask(const std::string& suffix, uint32_t& mask)
{
    mask = 0;
    int last = -1;
    for (char c : suffix)
    {
        const int i = ComponentIndex(c);
        // Since last starts at -1, this also catches an unknown letter, whose index is -1, before
        // it could be used as a shift count.
        if (i <= last)
            return Fail("bad mask '." + suffix + "'");
        mask |= 1u << i;
        last = i;
    }
    return true;
}

// Splits trailing digits off as the semantic index and, for names starting with SV_, fills in the
// system-value numbers. The reg argument matters only for SV_Target.
bool CTextAssembler::ParseSemantic(const std::string& text, bool input, uint32_t reg, Semantic& out)
{
    if (!IsName(text))
        return Fail("bad semantic '" + text + "'");
    size_t digits = text.size();
    // "TEXCOORD12" becomes name TEXCOORD with index 12, and "COLOR" keeps index 0. IsName has
    // ruled out a leading digit, so the name cannot end up empty.
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(text[digits - 1])))
        digits--;
    out.name = text.substr(0, digits);
    if (digits < text.size() && !ParseUnsigned(text.substr(digits), out.index))
        return Fail("bad semantic index in '" + text + "'");
    // Ordinary semantics are free names and need no table. The test is case-sensitive, so
    // "sv_position" passes as an ordinary name without a system value.
    if (out.name.rfind("SV_", 0) != 0)
        return true;
    const bool vertex = m_out.shaderType == VERTEX_SHADER;
    // True for a vertex output and for a pixel input, the two ends of the same interpolated
    // position. A vertex input or a pixel output falls through to the error.
    if (out.name == "SV_Position" && vertex != input)
    {
        out.systemValue = SignaturePosition;
        out.programName = NAME_POSITION;
    }
    else if ((out.name == "SV_VertexID" || out.name == "SV_InstanceID") && vertex && input)
    {
        out.systemValue = out.name == "SV_VertexID" ? SignatureVertexId : SignatureInstanceId;
        out.programName = out.name == "SV_VertexID" ? NAME_VERTEX_ID : NAME_INSTANCE_ID;
        out.componentType = 1; // uint
    }
    else if (out.name == "SV_Target" && !vertex && !input)
    {
        // The index of the target and the output register have to match, so SV_Target1 is accepted
        // on o1 alone.
        if (out.index != reg)
            return Fail("SV_Target" + std::to_string(out.index) + " must be written to o" + std::to_string(out.index));
        out.systemValue = SignatureTarget;
    }
    else
        return Fail("system value " + out.name + " is not known for this stage's " + (input ? "inputs" : "outputs"));
    return true;
}

// Handles dcl_input and dcl_output for both stages. It records the register for the signature and
// for later lookups, and emits the declaration token, whose opcode depends on direction, stage and
// whether the semantic is a system value.
bool CTextAssembler::StageDeclaration(bool input, const std::vector<std::string>& fields)
{
    const char* kind = input ? "v" : "o";
    RegisterText reg;
    // Only inputs may have a third field; an output with three fields fails the count test below.
    const bool typed = input && fields.size() == 3;
    if ((fields.size() != 2 && !typed) || !SplitRegister(fields[0], reg) || reg.kind != kind || reg.hasIndex)
        return Fail(std::string("expected ") +
                    (input ? "dcl_input v<n>[.mask], <semantic>[, uint]" : "dcl_output o<n>[.mask], <semantic>"));
    if (reg.number >= StageRegisters)
        return Fail(fields[0] + " is out of range (" + kind + "0 to " + kind + std::to_string(StageRegisters - 1) +
                    ")");
    StageRegister entry;
    entry.reg = reg.number;
    // Without a suffix the entry keeps its default of all four components.
    if (!reg.suffix.empty() && !Mask(reg.suffix, entry.mask))
        return false;
    if (!ParseSemantic(fields[1], input, reg.number, entry.semantic))
        return false;
    if (typed)
    {
        if (fields[2] != "uint")
            return Fail("unknown input type '" + fields[2] + "' (uint)");
        // Pixel inputs are interpolated, which integers are not.
        if (m_out.shaderType != VERTEX_SHADER || entry.semantic.systemValue != 0)
            return Fail("only a vertex input that is no system value can be uint");
        entry.semantic.componentType = 1; // uint
    }
    auto& table = input ? m_inputs : m_outputs;
    // emplace does not replace an existing entry and reports so through second. This also means
    // two semantics cannot share a register through different masks.
    if (!table.emplace(reg.number, entry).second)
        return Fail(std::string(kind) + std::to_string(reg.number) + " is declared twice");

    // System values append their NAME_* number after the operand and use the SIV or SGV opcodes.
    // In a pixel shader, position is declared without perspective correction and ordinary inputs
    // as linear, which is perspective-correct.
    const OperandDesc operand = Reg(input ? OPERAND_TYPE_INPUT : OPERAND_TYPE_OUTPUT, {reg.number}).Mask(entry.mask);
    const uint32_t name = entry.semantic.programName;
    if (!input)
        m_declarations.push_back(name != 0 ? Instr(OPCODE_DCL_OUTPUT_SIV, {operand}, 0, {name})
                                           : Instr(OPCODE_DCL_OUTPUT, {operand}));
    else if (m_out.shaderType == VERTEX_SHADER)
        m_declarations.push_back(name != 0 ? Instr(OPCODE_DCL_INPUT_SGV, {operand}, 0, {name})
                                           : Instr(OPCODE_DCL_INPUT, {operand}));
    else
        m_declarations.push_back(name != 0
                                     ? Instr(OPCODE_DCL_INPUT_PS_SIV, {operand}, InterpolationNoPerspective, {name})
                                     : Instr(OPCODE_DCL_INPUT_PS, {operand}, InterpolationLinear));
    return true;
}

// The pixel's depth: one float written in place of the rasterised depth.
bool CTextAssembler::DepthDeclaration(const std::vector<std::string>& fields)
{
    // No mask or semantic is taken here, because depth is a single component by nature; a mask is
    // accepted only where it is written to, in Destination.
    if (fields.size() != 1 || fields[0] != "oDepth")
        return Fail("expected dcl_output oDepth");
    if (m_out.shaderType != PIXEL_SHADER)
        return Fail("oDepth is a pixel shader output");
    if (m_depthOutput)
        return Fail("oDepth is declared twice");
    // Destination refuses oDepth until this is set, and Build adds the SV_Depth signature element
    // because of it.
    m_depthOutput = true;
    m_declarations.push_back(Instr(OPCODE_DCL_OUTPUT, {Reg(OPERAND_TYPE_OUTPUT_DEPTH, {}, 1)}));
    return true;
}

// The count is an upper bound for register numbers, not an index: dcl_temps 2 allows r0 and r1.
bool CTextAssembler::Temps(const std::vector<std::string>& fields)
{
    uint32_t count = 0;
    if (fields.size() != 1 || !ParseUnsigned(fields[0], count) || count > 4096)
        return Fail("expected dcl_temps <count>");
    if (m_temps != 0)
        return Fail("dcl_temps is given twice");
    m_temps = count;
    m_declarations.push_back(Instr(OPCODE_DCL_TEMPS, {}, 0, {count}));
    return true;
}

// The bracket holds a size here, whereas in dcl_variable and in sources it holds a register
// number: cb0[4] declares registers 0 to 3.
bool CTextAssembler::ConstantBuffer(const std::vector<std::string>& fields)
{
    RegisterText reg;
    if (fields.size() != 2 || !SplitRegister(fields[0], reg) || reg.kind != "cb" || !reg.hasIndex ||
        !reg.relative.empty() || !reg.suffix.empty() || !IsName(fields[1]))
        return Fail("expected dcl_constantbuffer cb<slot>[<registers>], <name>");
    if (reg.number > 13 || reg.index == 0 || reg.index > 4096)
        return Fail("constant buffer slot 0-13 with 1-4096 registers expected");
    // Names have to be as unique as slots among the buffers, and either kind of clash gives the
    // same message.
    for (const TextConstantBuffer& b : m_out.buffers)
        if (b.slot == reg.number || b.name == fields[1])
            return Fail("constant buffer cb" + std::to_string(reg.number) + " or " + fields[1] + " is declared twice");
    m_out.buffers.push_back(TextConstantBuffer{fields[1], reg.number, reg.index, {}});
    // The operand has the same shape as a source operand, but its second index carries the number
    // of registers.
    m_declarations.push_back(Instr(OPCODE_DCL_CONSTANT_BUFFER, {ConstantBufferOperand(reg.number, reg.index)}));
    return true;
}

// Places a named float variable or array in a declared buffer. No token is emitted: variables
// appear only in the resource definitions that Build writes, and in RelativeIndex, which needs the
// arrays.
bool CTextAssembler::Variable(const std::vector<std::string>& fields)
{
    RegisterText reg;
    if (fields.size() != 3 || !SplitRegister(fields[0], reg) || reg.kind != "cb" || !reg.hasIndex ||
        !reg.relative.empty() || reg.suffix.size() > 1 || !IsName(fields[1]))
        return Fail("expected dcl_variable cb<slot>[<register>][.x|.y|.z|.w], <name>, <type>");
    auto buffer = std::find_if(m_out.buffers.begin(), m_out.buffers.end(),
                               [&](const TextConstantBuffer& b) { return b.slot == reg.number; });
    if (buffer == m_out.buffers.end())
        return Fail("cb" + std::to_string(reg.number) + " is not declared");
    const int component = reg.suffix.empty() ? 0 : ComponentIndex(reg.suffix[0]);
    if (component < 0)
        return Fail("bad component '." + reg.suffix + "'");

    // float, float2, float3, float4, each optionally [count].
    std::string type = fields[2];
    // Stays 0 for a plain variable. An array of one is different from it: "float[1]" occupies a
    // whole register by Extent and may be read by a relative index.
    uint32_t elements = 0;
    const size_t open = type.find('[');
    if (open != std::string::npos)
    {
        // For "float4[8]" the bracket is at 6 and the length 9, so substr(7, 1) gives "8". The
        // type is then cut at the bracket, leaving "float4" for the comparison below.
        if (type.back() != ']' || !ParseUnsigned(type.substr(open + 1, type.size() - open - 2), elements) ||
            elements == 0)
            return Fail("bad array size in '" + fields[2] + "'");
        type.resize(open);
    }
    const uint32_t columns = type == "float"    ? 1
                             : type == "float2" ? 2
                             : type == "float3" ? 3
                             : type == "float4" ? 4
                                                : 0;
    if (columns == 0)
        return Fail("unknown variable type '" + fields[2] + "' (float, float2, float3, float4)");
    // The translated block is laid out by the GLSL rules, which must give
    // every variable the offset written here.
    const bool aligned = elements == 0 && (columns == 1 || (columns == 2 && component % 2 == 0));
    // A variable at .x starts on a register boundary and suits every type. Elsewhere a float fits
    // anywhere and a float2 only at .z, since .y or .w would break its eight-byte alignment.
    if (component != 0 && !aligned)
        return Fail("variable " + fields[1] + " is not aligned for its type (float2 at .x or .z; float3, float4 and " +
                    "arrays at .x)");
    if (fields[1].rfind(PaddingPrefix, 0) == 0)
        return Fail(std::string("names beginning with ") + PaddingPrefix + " are kept for padding");
    // Bytes from the start of the buffer, with 16 to a register and 4 to a component: cb0[2].z is
    // 2 * 16 + 2 * 4 = 40.
    const uint32_t offset = reg.index * 16 + static_cast<uint32_t>(component) * 4;
    // Every element but the last takes a full register, and the last only its own components:
    // float3[2] has size 16 + 12 = 28. Its extent is 32, and the extent is what the overlap test
    // uses.
    const uint32_t size = (elements > 1 ? (elements - 1) * 16 : 0) + columns * 4;
    if (offset + size > buffer->registers * 16)
        return Fail("variable " + fields[1] + " lies outside " + buffer->name);
    const uint32_t extent = Extent(size, elements);
    // Both ranges exclude their end, so a variable may begin exactly where another stops. A float3
    // at offset 0 ends at 12 and leaves .w free for a float, but nothing can follow in the last
    // register of an array.
    for (const TextVariable& v : buffer->variables)
        if (v.name == fields[1] ||
            (offset < v.offset + Extent(v.size, m_variableTypes[{reg.number, v.name}].elements) &&
             v.offset < offset + extent))
            return Fail("variable " + fields[1] + " overlaps or repeats " + v.name);
    buffer->variables.push_back(TextVariable{fields[1], offset, size});
    m_variableTypes[{reg.number, fields[1]}] = TypeDesc{static_cast<uint16_t>(columns == 1 ? SVC_SCALAR : SVC_VECTOR),
                                                        SVT_FLOAT,
                                                        1,
                                                        static_cast<uint16_t>(columns),
                                                        static_cast<uint16_t>(elements),
                                                        {}};
    return true;
}

// Shared by samplers and both texture kinds. The optional third field is a default path for a
// texture and the comparison mode for a sampler.
bool CTextAssembler::Resource(ResourceKind kind, const std::vector<std::string>& fields)
{
    const bool texture = kind != ResourceKind::Sampler;
    const char* form = kind == ResourceKind::Texture2D
                           ? "expected dcl_resource_texture2d t<n>, <name>[, \"<default texture path>\"]"
                       : kind == ResourceKind::TextureCube
                           ? "expected dcl_resource_texturecube t<n>, <name>[, \"<default texture path>\"]"
                           : "expected dcl_sampler s<n>, <name>[, mode_comparison]";
    RegisterText reg;
    if (fields.size() < 2 || fields.size() > 3 || !SplitRegister(fields[0], reg) || reg.kind != (texture ? "t" : "s") ||
        reg.hasIndex || !reg.suffix.empty() || !IsName(fields[1]))
        return Fail(form);
    if (reg.number > 127)
        return Fail(std::string(texture ? "t" : "s") + std::to_string(reg.number) + " is out of range");
    TextResource resource{fields[1], reg.number, {}};
    if (fields.size() == 3 && texture)
    {
        // The next quote after the first must be the last character, so a path cannot contain
        // quotes. A pair of quotes with nothing between them is accepted as an empty path.
        const std::string& quoted = fields[2];
        if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"' ||
            quoted.find('"', 1) != quoted.size() - 1)
            return Fail(form);
        resource.defaultPath = quoted.substr(1, quoted.size() - 2);
    }
    else if (fields.size() == 3)
    {
        if (fields[2] != "mode_comparison")
            return Fail(form);
        resource.comparison = true;
    }
    resource.cube = kind == ResourceKind::TextureCube;
    // Slots and names are compared within one list only, so t0 and s0 can both exist, even under
    // the same name.
    auto& list = texture ? m_out.textures : m_out.samplers;
    for (const TextResource& r : list)
        if (r.slot == reg.number || r.name == fields[1])
            return Fail(fields[0] + " or " + fields[1] + " is declared twice");
    list.push_back(resource);
    // The operand has no components, since a declaration names the slot and selects nothing. The
    // texture dimension used here is the token's own numbering; Build uses the ViewDimension
    // constants for the binding.
    if (texture)
        m_declarations.push_back(Instr(OPCODE_DCL_RESOURCE, {Reg(OPERAND_TYPE_RESOURCE, {reg.number}, 0)},
                                       resource.cube ? DimensionTextureCube : DimensionTexture2D, {0x5555}));
    else
        m_declarations.push_back(Instr(OPCODE_DCL_SAMPLER, {Reg(OPERAND_TYPE_SAMPLER, {reg.number}, 0)},
                                       resource.comparison ? SamplerModeComparison : 0));
    return true;
}

// Resolves the first operand of an instruction. A temp or output must already be declared, and
// without a suffix all four components are written.
bool CTextAssembler::Destination(const std::string& text, OperandDesc& out)
{
    // Handled before SplitRegister, which demands a number after the letters and would refuse the
    // name.
    if (text == "oDepth" || text.rfind("oDepth.", 0) == 0)
    {
        if (!m_depthOutput)
            return Fail("oDepth is not declared");
        // Bit 0 stands for x, so plain oDepth and oDepth.x come out the same and any other mask is
        // refused.
        uint32_t mask = 1;
        if (text.size() > 7 && !Mask(text.substr(7), mask))
            return false;
        if (mask != 1)
            return Fail("oDepth holds one component: write oDepth or oDepth.x, not '" + text + "'");
        out = Reg(OPERAND_TYPE_OUTPUT_DEPTH, {}, 1);
        return true;
    }
    RegisterText reg;
    if (!SplitRegister(text, reg) || (reg.kind != "r" && reg.kind != "o") || reg.hasIndex)
        return Fail("bad destination '" + text + "' (r<n>, o<n> with an optional mask, or oDepth)");
    if (reg.kind == "r" && reg.number >= m_temps)
        return Fail("r" + std::to_string(reg.number) + " is not declared (dcl_temps)");
    // Tests that the register is declared, not that the written components lie within its declared
    // mask.
    if (reg.kind == "o" && m_outputs.count(reg.number) == 0)
        return Fail("o" + std::to_string(reg.number) + " is not declared");
    uint32_t mask = 0xF;
    if (!reg.suffix.empty() && !Mask(reg.suffix, mask))
        return false;
    out = Reg(reg.kind == "r" ? OPERAND_TYPE_TEMP : OPERAND_TYPE_OUTPUT, {reg.number}).Mask(mask);
    return true;
}

// Reads "l(...)" with the sign already removed by Source.
bool CTextAssembler::Immediate(const std::string& text, OperandDesc& out)
{
    // Four characters are the shortest useful form, as "l(1)". The caller has checked the leading
    // "l(", so dropping two characters in front and one behind leaves the list of numbers.
    if (text.size() < 4 || text.back() != ')')
        return Fail("bad immediate '" + text + "'");
    const std::vector<std::string> parts = SplitFields(text.substr(2, text.size() - 3));
    std::vector<float> values(parts.size());
    for (size_t i = 0; i < parts.size(); i++)
        if (!ParseFloat(parts[i], values[i]))
            return Fail("bad number '" + parts[i] + "' in " + text);
    // Also catches blank parentheses such as "l( )", for which SplitFields returns nothing.
    if (values.size() != 1 && values.size() != 4)
        return Fail("an immediate holds one or four numbers: " + text);
    out = ImmFloat(values);
    return true;
}

// Reads a register, constant or immediate with an optional leading minus. Each register must be
// declared, and a constant must lie within its buffer.
bool CTextAssembler::Source(const std::string& written, OperandDesc& out)
{
    const bool negate = !written.empty() && written[0] == '-';
    const std::string text = negate ? written.substr(1) : written;
    if (text.rfind("l(", 0) == 0)
    {
        if (!Immediate(text, out))
            return false;
        // The minus in front of the parentheses becomes an operand modifier and applies to all the
        // numbers. A minus inside them is part of the number itself.
        out = out.Modifier(negate ? OPERAND_MODIFIER_NEG : 0);
        return true;
    }
    RegisterText reg;
    if (!SplitRegister(text, reg) || !(reg.kind == "r" || reg.kind == "v" || reg.kind == "cb") ||
        reg.hasIndex != (reg.kind == "cb"))
        return Fail("bad source '" + written + "' (r<n>, v<n>, cb<slot>[<register>] or l(...))");
    if (reg.kind == "r" && reg.number >= m_temps)
        return Fail("r" + std::to_string(reg.number) + " is not declared (dcl_temps)");
    if (reg.kind == "v" && m_inputs.count(reg.number) == 0)
        return Fail("v" + std::to_string(reg.number) + " is not declared");
    if (reg.kind == "cb")
    {
        auto buffer = std::find_if(m_out.buffers.begin(), m_out.buffers.end(),
                                   [&](const TextConstantBuffer& b) { return b.slot == reg.number; });
        if (buffer == m_out.buffers.end())
            return Fail("cb" + std::to_string(reg.number) + " is not declared");
        // With a relative index this checks only the fixed part; the value of the index register
        // is not known until the shader runs.
        if (reg.index >= buffer->registers)
            return Fail("cb" + std::to_string(reg.number) + "[" + std::to_string(reg.index) + "] lies outside " +
                        buffer->name);
        out = ConstantBufferOperand(reg.number, reg.index);
        // The indices are completed before the swizzle and modifier are set below. Each setter
        // returns a changed copy, so its result has to be assigned back.
        if (!reg.relative.empty() && !RelativeIndex(reg, *buffer, out))
            return false;
    }
    else
        out = Reg(reg.kind == "r" ? OPERAND_TYPE_TEMP : OPERAND_TYPE_INPUT, {reg.number});
    int swizzle[4] = {0, 1, 2, 3};
    if (reg.suffix.size() > 4)
        return Fail("bad swizzle '." + reg.suffix + "'");
    for (size_t i = 0; i < 4 && !reg.suffix.empty(); i++)
    {
        // The last letter written fills the remaining places: ".xy" reads as x, y, y, y and ".w"
        // as w four times. Without a suffix the loop is skipped and the components stay in order.
        swizzle[i] = ComponentIndex(reg.suffix[std::min(i, reg.suffix.size() - 1)]);
        if (swizzle[i] < 0)
            return Fail("bad swizzle '." + reg.suffix + "'");
    }
    out = out.Swizzle(swizzle[0], swizzle[1], swizzle[2], swizzle[3]).Modifier(negate ? OPERAND_MODIFIER_NEG : 0);
    return true;
}

// cb<slot>[r<n>.<c> + <register>]: the index register is one component of
// a declared temp, and the register lies in an array variable, which the
// translation indexes (a register outside one has no array to index).
bool CTextAssembler::RelativeIndex(const RegisterText& reg, const TextConstantBuffer& buffer, OperandDesc& out)
{
    // The index text is split by the same function as any register, which is why it must be
    // checked again for an index or a suffix of more than one letter.
    RegisterText index;
    if (!SplitRegister(reg.relative, index) || index.kind != "r" || index.hasIndex || index.suffix.size() != 1 ||
        ComponentIndex(index.suffix[0]) < 0)
        return Fail("bad index '" + reg.relative + "' (one component of a temp, as r0.x)");
    if (index.number >= m_temps)
        return Fail("r" + std::to_string(index.number) + " is not declared (dcl_temps)");
    // The fixed part selects the array. If an array covers registers 2 to 5, its offsets run from
    // 32 up to 96: cb0[r0.x + 3] gives 48 and is inside, while cb0[r0.x] gives 0 and is not.
    const uint32_t offset = reg.index * 16;
    const auto array = std::find_if(buffer.variables.begin(), buffer.variables.end(),
                                    [&](const TextVariable& v)
                                    {
                                        const uint32_t elements = m_variableTypes[{buffer.slot, v.name}].elements;
                                        return elements > 0 && v.offset <= offset && offset < v.offset + elements * 16;
                                    });
    if (array == buffer.variables.end())
        return Fail("cb" + std::to_string(reg.number) + "[" + std::to_string(reg.index) +
                    "] is read by index but lies in no array variable of " + buffer.name);
    // Index 0 of the operand is the buffer slot and index 1 the register, so it is index 1 that
    // becomes relative. Passing true keeps the fixed register as the part added to it.
    out = out.Relative(1, Temp(index.number).Select(ComponentIndex(index.suffix[0])), true);
    return true;
}

// t<n> (read as .xyzw) or s<n>, declared.
bool CTextAssembler::SlotOperand(const std::string& text, const char* kind, OperandDesc& out,
                                 const TextResource*& declared)
{
    RegisterText reg;
    const bool texture = kind[0] == 't';
    if (!SplitRegister(text, reg) || reg.kind != kind || reg.hasIndex || (!texture && !reg.suffix.empty()) ||
        (texture && !reg.suffix.empty() && reg.suffix != "xyzw"))
        return Fail("bad operand '" + text + "' (" + kind + "<n> expected)");
    const auto& list = texture ? m_out.textures : m_out.samplers;
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const TextResource& r) { return r.slot == reg.number; });
    if (found == list.end())
        return Fail(text + " is not declared");
    // Points into the vector held by m_out and lasts only until another resource is declared.
    // Instruction uses it within a single statement, which adds none.
    declared = &*found;
    out = texture ? Reg(OPERAND_TYPE_RESOURCE, {reg.number}).Swizzle(0, 1, 2, 3)
                  : Reg(OPERAND_TYPE_SAMPLER, {reg.number}, 0);
    return true;
}

// A depth compare's reference: one component of a register, or one number.
bool CTextAssembler::Reference(const std::string& text, OperandDesc& out)
{
    // The form is tested without the minus, but Source gets the full text and so applies the
    // negation.
    const std::string bare = !text.empty() && text[0] == '-' ? text.substr(1) : text;
    const bool immediate = bare.rfind("l(", 0) == 0;
    // Exactly one character must follow the last dot. "r0.xy" fails that, and so does "cb0[r1.x]",
    // where the last dot belongs to the index.
    const size_t dot = bare.rfind('.');
    if (!immediate && (dot == std::string::npos || dot + 2 != bare.size()))
        return Fail("the reference '" + text + "' must be one component (r0.x) or one number (l(0.5))");
    if (!Source(text, out))
        return false;
    if (immediate)
        return out.immediates.size() == 1 || Fail("the reference '" + text + "' must be one number");
    // Source has turned the single letter into a swizzle of four equal components; this reduces it
    // to a true one-component operand. The letter is known to be valid, as Source would have
    // refused it.
    out = out.Select(ComponentIndex(bare.back()));
    return true;
}

// Looks up the mnemonic, checks the number of fields, resolves each operand by its position and
// emits one instruction token group. Every check comes before the push, so a failed statement adds
// nothing to the program.
bool CTextAssembler::Instruction(const std::string& word, const std::vector<std::string>& fields)
{
    const bool saturate = word.size() > 4 && word.compare(word.size() - 4, 4, "_sat") == 0;
    const std::string name = saturate ? word.substr(0, word.size() - 4) : word;
    const OpcodeInfo* info = nullptr;
    for (const OpcodeInfo& candidate : Opcodes)
        if (name == candidate.name)
            info = &candidate;
    if (info == nullptr)
        return Fail("unknown statement '" + word + "'");
    // Instructions without sources and the sampling forms are refused along with those whose
    // result is not a float.
    if (saturate && (info->sources <= 0 || TakesNoSaturate(info->opcode)))
        return Fail(name + " takes no _sat");
    // The sampling forms take destination, coordinates, texture and sampler, and sample_c_lz adds
    // the reference value as a fifth field.
    const size_t wanted = info->sources == -1   ? 4
                          : info->sources == -2 ? 5
                          : info->sources == 0  ? 0
                                                : static_cast<size_t>(info->sources) + 1;
    if (fields.size() != wanted)
        return Fail(name + " takes " + std::to_string(wanted) + " operands, found " + std::to_string(fields.size()));
    std::vector<OperandDesc> operands(fields.size());
    if (!fields.empty() && !Destination(fields[0], operands[0]))
        return false;
    const TextResource* texture = nullptr;
    const TextResource* sampler = nullptr;
    // Starts at 1 because the destination is already resolved. For negative sources the position
    // decides the kind, and since the field count has been checked, both texture and sampler are
    // set once the loop ends.
    for (size_t i = 1; i < fields.size(); i++)
    {
        const bool ok = info->sources < 0 && i == 2   ? SlotOperand(fields[i], "t", operands[i], texture)
                        : info->sources < 0 && i == 3 ? SlotOperand(fields[i], "s", operands[i], sampler)
                        : info->sources < 0 && i == 4 ? Reference(fields[i], operands[i])
                                                      : Source(fields[i], operands[i]);
        if (!ok)
            return false;
    }
    // A comparison sampler filters the results of the compare, not texels;
    // the compare reads a two-dimensional depth texture (a cube compare has
    // no level-zero form in the GLSL the translator writes).
    if (info->opcode == OPCODE_SAMPLE && sampler->comparison)
        return Fail(fields[3] + " is a comparison sampler, which only sample_c_lz reads with");
    // Together with the test above this ties each sampler to one kind of sampling: comparison
    // samplers to sample_c_lz and the others to sample.
    if (info->opcode == OPCODE_SAMPLE_C_LZ && !sampler->comparison)
        return Fail(fields[3] + " is not a comparison sampler (dcl_sampler s<n>, <name>, mode_comparison)");
    if (info->opcode == OPCODE_SAMPLE_C_LZ && texture->cube)
        return Fail("sample_c_lz reads a two-dimensional texture; " + fields[2] + " is a cube");
    // The depth is one float: a register source is read as its first
    // component, so the translated assignment is scalar.
    if (!operands.empty() && operands[0].type == OPERAND_TYPE_OUTPUT_DEPTH)
        for (size_t i = 1; i < operands.size(); i++)
            if (operands[i].components == 4 && operands[i].mode == OPERAND_4_COMPONENT_SWIZZLE_MODE)
                operands[i] = operands[i].Select(static_cast<int>(operands[i].selection & 3));
    // Registers read as four components (a one-letter swizzle repeats), and
    // the translator widens the narrower side of a comparison to a vector,
    // which GLSL cannot compare with "<": one-number immediates are
    // written as four so both sides match.
    if (IsComparison(info->opcode))
        for (OperandDesc& operand : operands)
            if (operand.type == OPERAND_TYPE_IMMEDIATE32 && operand.immediates.size() == 1)
                operand = Imm32(std::vector<uint32_t>(4, operand.immediates[0])).Modifier(operand.modifier);
    m_instructions.push_back(Instr(info->opcode, operands, saturate ? SaturateControl : 0));
    // Both values are what Run examines after the last line to make sure that the program ends
    // with ret.
    m_lastOpcode = info->opcode;
    m_lastInstructionLine = m_line;
    return true;
}

// The translator declares a buffer's variables one after another without
// offsets, so gaps are filled with unused variables. Blocks are nameless in
// GLSL, so the names carry the buffer's slot to stay apart.
void AddPadding(BufferDesc& buffer, uint32_t slot, uint32_t from, uint32_t to)
{
    // Nothing is added when from is at or past to, so callers need not test for a gap themselves.
    while (from < to)
    {
        // A float4 is used only when a whole register is free. For a gap from 4 to 40 this gives
        // floats at 4, 8 and 12, a float4 at 16 and floats at 32 and 36. Larger steps elsewhere
        // would be moved by the GLSL alignment rules.
        const uint32_t columns = from % 16 == 0 && from + 16 <= to ? 4 : 1;
        // The byte offset in the name keeps paddings within one buffer distinct, as in "_pad0_16".
        // Variable refuses names with this prefix, so declared ones cannot collide with them.
        buffer.variables.push_back(VariableDesc{PaddingPrefix + std::to_string(slot) + "_" + std::to_string(from),
                                                from,
                                                columns * 4,
                                                TypeDesc{static_cast<uint16_t>(columns == 1 ? SVC_SCALAR : SVC_VECTOR),
                                                         SVT_FLOAT,
                                                         1,
                                                         static_cast<uint16_t>(columns),
                                                         0,
                                                         {}},
                                                {}});
        from += columns * 4;
    }
}

// The container: resource definitions, signatures and the program.
void CTextAssembler::Build()
{
    std::vector<BindingDesc> bindings;
    for (const TextResource& s : m_out.samplers)
        bindings.push_back(BindingDesc{s.name, 3, 0, 0, 0, s.slot, 1, s.comparison ? ComparisonSamplerFlag : 0});
    for (const TextResource& t : m_out.textures)
        bindings.push_back(BindingDesc{t.name, 2, 5, t.cube ? ViewDimensionTextureCube : ViewDimensionTexture2D,
                                       0xFFFFFFFFu, t.slot, 1, 0xC});
    std::vector<BufferDesc> buffers;
    for (const TextConstantBuffer& b : m_out.buffers)
    {
        bindings.push_back(BindingDesc{b.name, 0, 0, 0, 0, b.slot, 1, 0});
        BufferDesc desc{b.name, b.registers * 16, {}};
        std::vector<TextVariable> ordered = b.variables;
        // The text may declare variables in any order, but gaps can be found, and the translated
        // block laid out, only in order of offset.
        std::sort(ordered.begin(), ordered.end(),
                  [](const TextVariable& l, const TextVariable& r) { return l.offset < r.offset; });
        uint32_t at = 0;
        for (const TextVariable& v : ordered)
        {
            const TypeDesc type = m_variableTypes[{b.slot, v.name}];
            AddPadding(desc, b.slot, at, v.offset);
            desc.variables.push_back(VariableDesc{v.name, v.offset, v.size, type, {}});
            // Moves on by the extent rather than the size, so the unused tail of an array's last
            // register gets no padding; the array already takes it up in the translated block.
            at = v.offset + Extent(v.size, type.elements);
        }
        // The registers after the last variable too: a buffer read by
        // register alone (per-draw constants of the screen passes) declares none.
        AddPadding(desc, b.slot, at, b.registers * 16);
        buffers.push_back(desc);
    }
    const auto signature = [](const std::map<uint32_t, StageRegister>& table, bool input)
    {
        std::vector<SignatureElement> elements;
        // The map yields registers in ascending order, whatever the order of the declarations in
        // the text.
        for (const auto& [reg, entry] : table)
        {
            const uint8_t mask = static_cast<uint8_t>(entry.mask);
            elements.push_back(SignatureElement{entry.semantic.name, entry.semantic.index, entry.semantic.systemValue,
                                                entry.semantic.componentType, reg, mask,
                                                static_cast<uint8_t>(input ? mask : 0), 0, 0});
        }
        return elements;
    };
    std::vector<SignatureElement> outputs = signature(m_outputs, false);
    // Added after the numbered outputs, with a mask of x alone to match the one-component operand
    // of its declaration.
    if (m_depthOutput)
        outputs.push_back(SignatureElement{"SV_Depth", 0, SignatureDepth, 3, NoRegister, 1, 0, 0, 0});
    // Declarations go first, each list keeping the order of the text, so that the program has
    // declared every register before it is used.
    std::vector<Tokens> parts = m_declarations;
    parts.insert(parts.end(), m_instructions.begin(), m_instructions.end());
    const Tokens program = Program(m_out.shaderType, m_out.major, m_out.minor, parts);
    // The resource definitions use a variable layout that depends on the major version, and the
    // program chunk is tagged SHEX from shader model 5 on and SHDR before.
    m_out.container =
        Container({ResourceChunk(m_out.major, bindings, buffers), SignatureChunk("ISGN", signature(m_inputs, true)),
                   SignatureChunk("OSGN", outputs), ProgramChunk(program, m_out.major >= 5 ? "SHEX" : "SHDR")});
}
} // namespace

// Assembles into a local result and hands it over only on success. On failure out is unchanged and
// error holds the message; on success error is left as it was. Passing the line where the text
// begins in a larger file as firstLine makes the messages refer to that file.
bool AssembleShaderText(const std::string& text, AssembledShader& out, std::string& error, int firstLine)
{
    AssembledShader result;
    CTextAssembler assembler(result, firstLine);
    if (!assembler.Run(text))
    {
        error = assembler.Error();
        return false;
    }
    out = std::move(result);
    return true;
}
} // namespace shaderasm
