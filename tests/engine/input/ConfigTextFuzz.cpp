// Fuzz target of the command parser and the configuration reader: any text
// is parsed, then run as a configuration file (variable assignments and
// bind lines reach real variables and bindings), without crashing; and the
// text, quoted as one word, always reads back as itself but for its line
// feeds.
#include "engine/console/CVar.h"
#include "engine/console/Vars.h"
#include "engine/input/Client.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
void CheckQuotedWordReadsBack(const String& text)
{
    // Line feeds are left out; a word ending in a backslash has to end its line.
    std::string expected = text.c_str();
    std::erase(expected, '\n');
    const bool endsLine = CCommands::QuotedWordEndsLine(text);
    CCommands::CParsedLine commands;
    CCommands::ParseParameters(String("v ") + CCommands::QuoteWord(text) + (endsLine ? "" : ";w"), commands);
    const auto* first = commands.Find(0);
    const auto* second = commands.Find(1);
    const bool exact = commands.Count() == (endsLine ? 1u : 2u) && first && first->second.Count() == 2 &&
                       (expected.size() > CCommands::MaxWordLength || expected == first->second[1].c_str()) &&
                       (endsLine || (second && second->second.Count() == 1));
    if (!exact)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool s_ready = false;
    static CVar s_int(String("f_int"), String("5"), 0, CVar::CVarInformation("", CVar::eTypeInt, 0, 10));
    static CVar s_float(String("f_float"), String("0.5"), 0, CVar::CVarInformation("", CVar::eTypeFloat, 0, 1, 0.01f));
    static CVar s_colour(String("f_colour"), String("0xFF00FF00"), 0, CVar::CVarInformation("", CVar::eTypeColorAlpha));
    static CVar s_text(String("f_text"), StringEmpty, CVar::eFlagNotStored, CVar::CVarInformation());
    static CVar s_locked(String("f_locked"), String1, CVar::eFlagReadOnly, CVar::CVarInformation("", CVar::eTypeBool));
    static CVar s_choice(String("f_choice"), String0, 0,
                         CVar::CVarInformation("", {String0, String("a")}, {String1, String("b")}));
    if (!s_ready)
    {
        GClient.Init();
        s_ready = true;
    }

    // Files are read up to their first zero byte.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const String text(bytes.c_str());
    CCommands::CParsedLine commands;
    CCommands::ParseParameters(text, commands);
    GCommands.ExecuteFileAsString(text);
    CheckQuotedWordReadsBack(text);

    GVars.RestoreDefaults();
    GClient.UnbindAll();
    return 0;
}
