// The command registry: registration, running commands and lines, command
// files and the name listing.
#include "engine/console/Commands.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "engine/console/CVar.h"
#include "engine/console/Vars.h"

#include <cstring>

namespace
{
// A file is run as text up to its first zero byte. When a zero byte cut the
// text short, say so with the line it stands on, so that the lines after it
// are not lost without a word.
void ReportZeroByte(const String& path, const String& text)
{
    // Opened anew only to learn the size on disk. A file that does not open counts as size 0,
    // which is never more than the text's length, so a missing file ends the check here without a
    // warning.
    Ptr<CFileReaderContainer, PtrGuardianMultiThreadsSafe> reader = GFileSystem.OpenFileForRead(path, false);
    const int32_t size = reader->GetFile()->IsValid() ? reader->GetFile()->GetSize() : 0;
    if (size <= text.Length())
        return;
    TDynArray<char> bytes;
    bytes.Resize(static_cast<uint32_t>(size));
    if (GFileSystem.ReadFileToBuffer(path, bytes.Data(), static_cast<uint32_t>(size)) != size)
        return;
    // The search covers the bytes read and needs no terminator. Finding none means the text is
    // shorter for another reason, and nothing is reported.
    const char* zero = static_cast<const char*>(std::memchr(bytes.Data(), 0, bytes.Count()));
    if (!zero)
        return;
    unsigned line = 1;
    for (const char* c = bytes.Data(); c < zero; ++c)
        line += *c == '\n';
    GLogSystem.PrintF(nullptr, LOG_WARNING, "%s(%u): a zero byte ends the commands; the rest of the file is not run\n",
                      path.c_str(), line);
}
} // namespace

bool CCommands::RegisterFunction(String name, CommandFunction function, int mask)
{
    // Indexing creates the entry for a new name with a null handler, so a null handler is what
    // marks a name as still free. Execute treats such an entry as unknown.
    CRegisteredFunction& entry = m_functions[name];
    if (entry.m_function)
        return false;
    entry.m_function = function;
    entry.m_mask = mask;
    return true;
}

bool CCommands::UnRegisterFunction(String name) { return m_functions.Erase(name); }

bool CCommands::UnRegisterFunction(CommandFunction function)
{
    for (TMap<String, CRegisteredFunction>::iterator it(m_functions); !it.IsEnd(); ++it)
    {
        if (it->second.m_function == function)
            m_functions.Erase(it->first);
    }
    return true;
}

bool CCommands::Execute(ECommandCall mode, const TDynArray<String>& args, CCommandCallReturn& result, bool)
{
    if (args.Empty())
    {
        result.m_text = String("Parse error");
        return false;
    }
    // Find, unlike the indexing in RegisterFunction, adds no entry for a mistyped name.
    const auto* entry = m_functions.Find(args[0]);
    if (!entry || !entry->second.m_function)
    {
        result.m_text = String("Unknown function: ") + args[0];
        return false;
    }
    // The modes are single bits, so a mask is their sum: 3 accepts execute (3 & 1) and help (3 &
    // 2) but refuses release, since 3 & 4 is 0.
    if ((entry->second.m_mask & mode) == 0)
    {
        result.m_text = String("Unsupported call mode: ") + (mode == eCommandCallExecute ? "Execute" : "Help");
        return false;
    }
    return entry->second.m_function(mode, args, result);
}

bool CCommands::ExecuteParsed(ECommandCall mode, const CParsedLine& commands, CCommandCallReturn& result)
{
    // All commands of a line share one result record. For "a; b; c" with b failing, c is not run
    // and the record stays as b left it. A line that holds no commands succeeds and leaves the
    // record untouched.
    for (CParsedLine::const_iterator it(commands); !it.IsEnd(); ++it)
    {
        if (!Execute(mode, it->second, result))
            return false;
    }
    return true;
}

bool CCommands::Execute(String line, ECommandCall mode)
{
    // Only this overload tests for the empty line; those that take a result record go straight to
    // the parser.
    if (line.IsEmpty())
        return false;
    CCommandCallReturn result;
    return Execute(mode, line, result);
}

bool CCommands::Execute(String line, CCommandCallReturn& result) { return Execute(eCommandCallExecute, line, result); }

bool CCommands::Execute(ECommandCall mode, String line, CCommandCallReturn& result)
{
    CParsedLine commands;
    ParseParameters(line, commands);
    return ExecuteParsed(mode, commands, result);
}

bool CCommands::ExecuteFile(String path)
{
    const String text = GFileSystem.ReadFileToString(path);
    GLogSystem.PrintF(nullptr, LOG_INFO, "Executing commands from %s...\n", path.c_str());
    ReportZeroByte(path, text);
    return ExecuteFileAsString(text);
}

bool CCommands::ExecuteFileAsString(String text)
{
    if (text.IsEmpty())
        return false;
    TDynArray<String> lines;
    text.Split(StringNewLine, lines);
    for (const String& rawLine : lines)
    {
        // Trimming comes before both tests, so an indented "#" line is a comment too and a line of
        // blanks counts as empty.
        const String line = rawLine.Trim();
        if (line.IsEmpty() || line.c_str()[0] == '#')
            continue;
        CParsedLine commands;
        // Parsed here instead of through Execute, because the first word has to be known before
        // anything on the line runs.
        ParseParameters(line, commands);
        // Files never assign variables that are not stored, and what they
        // assign stays within the variable's range.
        CVar* variable = nullptr;
        if (!commands.Empty())
        {
            // The first entry of the map is the line's first command, and its word 0 is the
            // command's name. A line that starts with an ordinary command finds no variable and
            // simply runs.
            CParsedLine::const_iterator first(commands);
            if (!first->second.Empty())
                variable = GVars.FindVar(first->second[0]);
        }
        if (variable && (variable->GetFlags() & CVar::eFlagNotStored))
            continue;
        CCommandCallReturn ignored;
        ExecuteParsed(eCommandCallExecute, commands, ignored);
        // Clamping has to follow the command that assigns. For a variable with the range 32..1024,
        // a file line that sets 5000 leaves no more than 1024.
        if (variable)
            variable->ClampToRange();
    }
    // True means that there was text to run, not that its commands succeeded.
    return true;
}

String* CCommands::FindCommandsByPrefix(String, unsigned& count, String&)
{
    count = 0;
    return GStringsBuffer;
}

void CCommands::PrintCommands(CDynString& out, const String* names, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
    {
        out += names[i].c_str();
        // There is always at least one blank, so names never touch: 8 characters get 12 blanks, 25
        // get 15, and exactly 20 get 20 more.
        for (int blanks = 20 - names[i].Length() % 20; blanks > 0; --blanks)
            out += ' ';
    }
}
