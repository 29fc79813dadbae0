#include "tests/external/HLSLCrossCompiler/Translation.h"

#include <cstring>
#include <vector>

namespace hlslcc_test
{
Translation Translate(const Bytes& bytes, uint32_t flags, uint32_t language, const GLExtensions* extensions,
                      StageLinkData* linkData)
{
    Translation out;
    // The program is read in place as tokens, so it is handed over aligned.
    std::vector<uint32_t> aligned((bytes.size() + 3) / 4);
    if (!bytes.empty())
        std::memcpy(aligned.data(), bytes.data(), bytes.size());
    out.ok = TranslateHLSLFromMem(reinterpret_cast<const uint8_t*>(aligned.data()), static_cast<uint32_t>(bytes.size()),
                                  flags, language, extensions, linkData, out.result.get());
    if (out.ok)
    {
        out.text = out.result->source != nullptr ? out.result->source : "";
        FreeGLSLShader(out.result.get());
    }
    return out;
}

std::string MainBody(const std::string& text)
{
    const std::string open = "void main()\n{\n";
    const size_t start = text.find(open);
    if (start == std::string::npos || text.size() < 2)
        return "";
    return text.substr(start + open.size(), text.size() - 2 - (start + open.size()));
}

std::string BeforeMain(const std::string& text)
{
    return text.substr(0, text.find("void main()"));
}
} // namespace hlslcc_test
