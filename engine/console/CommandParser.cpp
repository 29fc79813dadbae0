// Splitting command lines into commands and words, and the quoting that
// writes text back as one word.
//
// The scan keeps a quote state and one word in a fixed buffer. A byte after
// a backslash is ordinary; a backslash kept in the word and followed by a
// quote character collapses into that quote (\" and \' read as " and '). No
// other backslash changes, so paths such as cfg\new.cfg read as written.
//
// Quoting follows from that: inside double quotes a backslash goes before
// every " and before every ' that follows a backslash, and nothing else is
// touched. A closing quote right after a backslash would be ordinary, so a
// text ending in a backslash leaves its quote open and can only end a line.
#include "engine/console/Commands.h"

#include "core/base/StringBuffer.h"

namespace
{
enum class EQuote
{
    None,
    Double,
    Single,
};

// One word under construction; bytes beyond MaxWordLength are dropped.
class CWord
{
public:
    void Append(char c)
    {
        if ((c == '"' || c == '\'') && m_lastIsRawBackslash)
        {
            m_text[m_length - 1] = c;
            m_lastIsRawBackslash = false;
            return;
        }
        if (m_length == CCommands::MaxWordLength)
        {
            m_lastIsRawBackslash = false;
            return;
        }
        m_text[m_length++] = c;
        m_lastIsRawBackslash = c == '\\';
    }
    bool IsEmpty() const { return m_length == 0; }
    String ToString() const { return String(CStringBuffer(m_text, m_length)); }
    void Clear()
    {
        m_length = 0;
        m_lastIsRawBackslash = false;
    }

private:
    char m_text[CCommands::MaxWordLength + 1];
    int m_length = 0;
    bool m_lastIsRawBackslash = false;
};

class CLineParser
{
public:
    CLineParser(const String& line, CCommands::CParsedLine& commands)
        : m_text(line.c_str())
        , m_length(line.Length())
        , m_commands(commands)
    {
    }

    void Run()
    {
        for (int i = 0; i < m_length; ++i)
        {
            const char c = m_text[i];
            if (i > 0 && m_text[i - 1] == '\\')
                m_word.Append(c);
            else if (m_quote == EQuote::None && (c == ' ' || c == '\t' || c == ';'))
                EndWord(i);
            else if ((m_quote == EQuote::Double && c == '"') || (m_quote == EQuote::Single && c == '\''))
                EndWord(i);
            else if (m_quote == EQuote::None && c == '"')
                m_quote = EQuote::Double;
            else if (m_quote == EQuote::None && c == '\'')
                m_quote = EQuote::Single;
            else
                m_word.Append(c);
        }
        EndWord(m_length);
    }

private:
    // Position i holds the byte that ends the word, or the line's end.
    void EndWord(int i)
    {
        const char at = i < m_length ? m_text[i] : '\0';
        const bool emptyQuotes = i > 0 && m_text[i - 1] == '"' && at == '"';
        if (!m_word.IsEmpty() || emptyQuotes)
            m_commands[m_command].PushBack(m_word.ToString());
        // A command that ends in a blank gets a trailing empty word.
        if (i >= 2 && m_text[i - 1] == ' ' && (i == m_length || at == ';'))
            m_commands[m_command].PushBack(StringEmpty);
        if (i < m_length && at == ';')
            m_commands[++m_command];
        m_word.Clear();
        m_quote = EQuote::None;
    }

    const char* m_text;
    int m_length;
    CCommands::CParsedLine& m_commands;
    CWord m_word;
    EQuote m_quote = EQuote::None;
    int m_command = 0;
};

bool EndsInBackslash(const String& text) { return !text.IsEmpty() && text.c_str()[text.Length() - 1] == '\\'; }

bool NeedsQuotes(const String& text)
{
    if (text.IsEmpty())
        return true;
    for (const char* c = text.c_str(); *c; ++c)
    {
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (byte <= 32 || byte == ';' || byte == '"' || byte == '\'' || byte == '\\')
            return true;
    }
    return false;
}
} // namespace

void CCommands::ParseParameters(String line, CParsedLine& commands) { CLineParser(line, commands).Run(); }

String CCommands::QuoteText(String text)
{
    CDynString out;
    char previous = '\0';
    for (const char* c = text.c_str(); *c; ++c)
    {
        if (*c == '\n')
            continue;
        if (*c == '"' || (*c == '\'' && previous == '\\'))
            out += '\\';
        out += *c;
        previous = *c;
    }
    return String(out.c_str());
}

String CCommands::QuoteValue(String text)
{
    const String inside = QuoteText(text);
    return String("\"") + inside + (EndsInBackslash(inside) ? "" : "\"");
}

String CCommands::QuoteWord(String text) { return NeedsQuotes(text) ? QuoteValue(text) : text; }

bool CCommands::QuotedWordEndsLine(String text) { return EndsInBackslash(QuoteText(text)); }
