#pragma once
// CCommands: the console command registry. Everything a player, a key, a
// configuration file or a script can type is a command line: commands
// separated by semicolons, each a name and its arguments. The registry maps
// names to handler functions, splits lines into commands and words, runs
// commands and executes command files line by line.
//
// Quoting in command lines: blanks, tabs and semicolons separate words and
// commands outside quotes; "..." and '...' hold them. A backslash makes the
// next byte ordinary, and \" and \' leave the quote alone; every other
// backslash stays in the word. Any text without a line feed can be written
// back as one word (QuoteWord, QuoteValue); one that ends in a backslash only
// as the last word of a line, since no quote can close after it.
//
// Failure: a failing command fills the result record's m_text and returns
// false; lines and files run from keys, files and scripts report nowhere.
//
// Thread safety: none. Registration and execution happen on one thread at a
// time (the main thread, and the "Init" thread during start-up).

#include "core/base/DynArray.h"
#include "core/base/DynString.h"
#include "core/base/Map.h"
#include "core/base/String.h"

class CCommands
{
public:
    enum ECommandCall
    {
        eCommandCallExecute = 1,
        eCommandCallHelp = 2,    // describe the command or complete its arguments
        eCommandCallRelease = 4, // the gamepad releases a held command
    };

    // What one call answers: a replacement for the console's input line
    // (help-mode completion) and a message, the error of a failed call.
    struct CCommandCallReturn
    {
        String m_newInputLine;
        String m_text;
    };

    // args holds the name as typed, then the arguments; never empty.
    using CommandFunction = bool (*)(ECommandCall mode, const TDynArray<String>& args, CCommandCallReturn& result);

    struct CRegisteredFunction
    {
        CommandFunction m_function = nullptr;
        int m_mask = 0; // the call modes the handler accepts
    };

    // Command index (semicolons before it) to the command's words.
    using CParsedLine = TMap<int, TDynArray<String>>;

    // The most characters of one word; longer words are cut.
    static constexpr int MaxWordLength = 4095;

    CCommands() = default;
    CCommands(const CCommands&) = delete;
    CCommands& operator=(const CCommands&) = delete;

    // The first registration of a name wins: false, nothing changed, when the
    // name already has a handler.
    bool RegisterFunction(String name, CommandFunction function, int mask);
    // False when the name is not registered.
    bool UnRegisterFunction(String name);
    // Removes every name handled by function; always true.
    bool UnRegisterFunction(CommandFunction function);

    // Splits line into commands and words, appending to commands.
    static void ParseParameters(String line, CParsedLine& commands);
    // text in double quotes with QuoteText's escapes, as ParseParameters
    // reads it back unchanged. When text ends in a backslash the quote is
    // left open (QuotedWordEndsLine): the word then reads back only at the
    // end of a line.
    static String QuoteValue(String text);
    // text as it stands when nothing in it is special, else QuoteValue.
    static String QuoteWord(String text);
    // text for inside double quotes: a backslash before every " and before
    // every ' that follows a backslash. Line feeds, which no line can carry,
    // are left out.
    static String QuoteText(String text);
    // True when the quoted form of text has to end its line.
    static bool QuotedWordEndsLine(String text);

    // One command: "Parse error" for no words, "Unknown function: " and the
    // name, "Unsupported call mode: " and "Execute" or "Help"; otherwise the
    // handler's answer. The flag has no effect.
    bool Execute(ECommandCall mode, const TDynArray<String>& args, CCommandCallReturn& result, bool flag = false);
    // A whole line, commands in order, stopping at the first failure; the
    // results are discarded. False for the empty line.
    bool Execute(String line, ECommandCall mode = eCommandCallExecute);
    // The same into the caller's record, also for the empty line.
    bool Execute(String line, CCommandCallReturn& result);
    bool Execute(ECommandCall mode, String line, CCommandCallReturn& result);

    // Logs "Executing commands from %s...", then runs the file's text; false
    // for a missing or empty file.
    bool ExecuteFile(String path);
    // Runs every line (trimmed; empty lines and lines starting with "#"
    // skipped), also after a failing one. A line whose first word names a
    // variable that is not stored is skipped whole. False for empty text.
    bool ExecuteFileAsString(String text);

    // Command names are not completed: count 0, GStringsBuffer returned.
    String* FindCommandsByPrefix(String prefix, unsigned& count, String& commonPrefix);
    // Each name, then blanks up to the next multiple of 20 columns.
    void PrintCommands(CDynString& out, const String* names, unsigned count);

private:
    bool ExecuteParsed(ECommandCall mode, const CParsedLine& commands, CCommandCallReturn& result);

    TMap<String, CRegisteredFunction> m_functions;
};

// The registry; built before every console variable (see ConsoleRegistries.cpp).
extern CCommands GCommands;
