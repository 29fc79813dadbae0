/*
 * Reads a language's text files from a queue and fills the caller's map. ReadFile drains the
 * queue; each file goes through ReadOneFile and ParseFile, whose commands store entries or push
 * further file names onto the same queue. ParseLexem builds tokens from ReadChar, which takes
 * units from a decoded chunk that DoBuffering refills. The refill happens as soon as the last unit
 * is taken, so m_endOfInput is up to date before the next read. Command names, keys and entry
 * texts share m_tokenText, which the next such token overwrites, so keys are copied out first.
 */
#include "core/localisation/LocStringParser.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "core/localisation/LocalisationSettings.h"
#include "core/system/SdlLibrary.h"

#include <cstring>
#include <cwchar>
#include <cwctype>

__attribute__((init_priority(126))) const String StringUniFilesDirectory("data\\localisation_unicode\\");

namespace
{
// The isw functions follow the process's C locale, so which units outside ASCII count as blanks or
// letters depends on it.
bool IsSeparator(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }
bool IsLetter(wchar_t c) { return std::iswalpha(static_cast<wint_t>(c)) != 0; }
bool IsIdentifierUnit(wchar_t c) { return std::iswalnum(static_cast<wint_t>(c)) != 0 || c == L'-' || c == L'_'; }
bool IsHighSurrogate(uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

uint16_t UnitAt(const uint8_t* bytes, uint32_t index)
{
    return static_cast<uint16_t>(bytes[2 * index] | bytes[2 * index + 1] << 8);
}

// Replaces every surrogate without its partner by U+FFFD. The converter
// stops at such a unit without writing the terminating zero (and skips
// single bytes, garbling the rest), so only well-formed text is handed to
// it.
void ReplaceLoneSurrogates(uint8_t* bytes, uint32_t units)
{
    for (uint32_t i = 0; i < units; ++i)
    {
        const uint16_t unit = UnitAt(bytes, i);
        if (IsHighSurrogate(unit) && i + 1 < units && IsLowSurrogate(UnitAt(bytes, i + 1)))
            ++i;
        else if (IsHighSurrogate(unit) || IsLowSurrogate(unit))
        {
            bytes[2 * i] = 0xFD;
            bytes[2 * i + 1] = 0xFF;
        }
    }
}
} // namespace

UniString LocStringBuff::ToUniString() const
{
    // Count includes the terminator: "abc" counts 4 and yields 3 units. The test gives an empty
    // text for a buffer with no units at all.
    return UniString(CUniStringBuffer(Data(), Count() > 0 ? static_cast<int>(Count()) - 1 : 0));
}

CLocStringParser::CLocStringParser(TMap<String, UniString>& entries)
    : m_entries(entries)
{
    m_decoded.Reserve(DecodeUnits);
}

bool CLocStringParser::ReadFile(const String& name)
{
    m_fileQueue.Push({name, false});
    bool result = true;
    while (!m_fileQueue.Empty())
    {
        const TPair<String, bool> entry = m_fileQueue.Pop();
        if (!ReadOneFile(entry.first, entry.second))
            result = false;
    }
    m_currentPath = StringEmpty;
    // Forgotten only after the whole queue is done, so a later ReadFile call on this parser can
    // read the same files again.
    m_readPaths.Clear();
    return result;
}

bool CLocStringParser::ReadOneFile(const String& name, bool overriding)
{
    m_currentPath = (StringUniFilesDirectory + name + ".uni").ReplaceF(StringSlash, StringBackSlash, 0);
    if (m_readPaths.Contains(m_currentPath))
        return true;
    // Entered before the file is opened: a file that names itself is then skipped, and one that
    // failed is neither retried nor logged twice.
    m_readPaths.Insert(m_currentPath);
    m_overriding = overriding;

    m_file = GFileSystem.OpenFileForRead(m_currentPath, false);
    m_line = 1;
    // The whole table is refused for one file: say why, and where.
    const char* refusal = nullptr;
    bool parsed = false;
    // Reading the mark also moves past it, so DoBuffering starts at the first unit of text.
    uint8_t mark[2] = {};
    if (!m_file->GetFile()->IsValid())
        refusal = "cannot be opened";
    else if (m_file->Read(mark, 2) != 2 || mark[0] != 0xFF || mark[1] != 0xFE)
        refusal = "is not UTF-16 little-endian text (no byte-order mark FF FE)";
    else
        parsed = ParseFile();
    m_file = nullptr;
    if (refusal)
        GLogSystem.PrintF(nullptr, LOG_ERROR, "%s: the localisation file %s\n", m_currentPath.c_str(), refusal);
    else if (!parsed)
        GLogSystem.PrintF(nullptr, LOG_ERROR, "%s(%u): the localisation file cannot be parsed on this line\n",
                          m_currentPath.c_str(), m_line);
    return parsed;
}

// Loops only while a read yields nothing to convert; otherwise it leaves at least one unit in
// m_decoded or sets m_endOfInput. ReadChar and PeekChar index m_decoded without a bounds check and
// rely on this.
void CLocStringParser::DoBuffering()
{
    m_decoded.Clear();
    m_position = 0;
    for (;;)
    {
        const uint32_t read = m_file->Read(m_raw + m_carried, ChunkBytes);
        if (read == 0)
        {
            m_carried = 0; // a high surrogate without its partner ends nothing
            m_endOfInput = true;
            return;
        }
        // Whole UTF-16 units only: an odd last byte is dropped.
        const uint32_t whole = (m_carried + read) & ~1u;
        // Each chunk is converted by itself, so a high surrogate that ends this
        // one is held back and converted with its partner in the next.
        uint32_t held = 0;
        if (whole >= 2 && IsHighSurrogate(UnitAt(m_raw, whole / 2 - 1)))
            held = 2;
        const uint32_t convert = whole - held;
        // The terminator written next lands on the held unit, so its bytes are saved first. With 2
        // bytes carried and 8192 read, convert is at most 8194 and the terminator fills bytes 8194
        // and 8195, the last of m_raw.
        const uint8_t heldBytes[2] = {m_raw[convert], m_raw[convert + 1]};
        m_raw[convert] = 0;
        m_raw[convert + 1] = 0;
        m_carried = held;
        if (convert == 0)
        {
            // Nothing but the held unit yet: read on.
            m_raw[0] = heldBytes[0];
            m_raw[1] = heldBytes[1];
            continue;
        }

        ReplaceLoneSurrogates(m_raw, convert / 2);
        const QZSys::SSdlCalls* sdl = QZSys::GetSdl();
        char* converted =
            sdl ? sdl->iconvString("UCS-4LE", "UTF-16LE", reinterpret_cast<const char*>(m_raw), convert + 2) : nullptr;
        if (held)
        {
            m_raw[0] = heldBytes[0];
            m_raw[1] = heldBytes[1];
        }
        uint32_t unit = 0;
        if (converted)
            std::memcpy(&unit, converted, sizeof(unit));
        // Covers a null result and one that starts with the terminator. The input ends here as it
        // would at the end of the file.
        if (unit == 0)
        {
            if (converted)
                sdl->free(converted);
            LogConversionError();
            m_endOfInput = true;
            return;
        }
        for (const char* at = converted;; at += sizeof(unit))
        {
            // Copied rather than dereferenced, since a char buffer promises no alignment for
            // 32-bit reads. The zero unit converted along with the text ends the loop.
            std::memcpy(&unit, at, sizeof(unit));
            if (unit == 0)
                break;
            m_decoded.PushBack(static_cast<wchar_t>(unit));
        }
        sdl->free(converted);
        m_endOfInput = false;
        return;
    }
}

void CLocStringParser::LogConversionError()
{
    GLogSystem.PrintF(nullptr, LOG_ERROR,
                      "There was an error converting a localization file from UTF-16LE to UCS-4LE.\n");
    GLogSystem.PrintF(nullptr, LOG_ERROR, "be sure output from 'iconv -l' contains those two encodings.\n");
    GLogSystem.PrintF(nullptr, LOG_ERROR,
                      "If it does, then ensure you have 32bit iconv libs located in /usr/lib/gconv.\n");
    GLogSystem.PrintF(nullptr, LOG_ERROR,
                      "If you don't have them try to install a package with 'glibc locale' libs in it.\n");
}

wchar_t CLocStringParser::ReadChar()
{
    if (m_endOfInput)
        return 0;
    const wchar_t unit = m_decoded[m_position++];
    if (unit == L'\n')
        ++m_line;
    // Refilling here, not on the next call, makes m_endOfInput true as soon as the last unit is
    // taken; a caller may therefore hold a valid unit while the flag is set.
    if (m_position >= m_decoded.Count())
        DoBuffering();
    return unit;
}

bool CLocStringParser::ParseLexem(Token& token)
{
    for (;;)
    {
        if (m_endOfInput)
        {
            token.kind = LexemEnd;
            return true;
        }
        const wchar_t c = ReadChar();
        if (IsSeparator(c))
            continue;
        if (IsLetter(c))
        {
            if (!token.buffer)
                return false;
            token.buffer->Reset();
            token.buffer->Append(c);
            // The unit that ends an identifier is only peeked at, so "KEY=" leaves the '=' for the
            // next token.
            while (!m_endOfInput && IsIdentifierUnit(PeekChar()))
                token.buffer->Append(ReadChar());
            token.buffer->Terminate();
            token.kind = LexemIdentifier;
            return true;
        }
        switch (c)
        {
            case L'"':
            case L'@':
                // '@' counts only with a quote directly after it; the test consumes that quote, so
                // both string readers start behind it.
                if (!token.buffer || (c == L'@' && (m_endOfInput || ReadChar() != L'"')))
                    return false;
                token.buffer->Reset();
                return c == L'"' ? ReadQuotedString(token) : ReadVerbatimString(token);
            case L'(': token.kind = LexemOpen; return true;
            case L')': token.kind = LexemClose; return true;
            case L',': token.kind = LexemComma; return true;
            case L';': token.kind = LexemSemicolon; return true;
            case L'=': token.kind = LexemEquals; return true;
            case L'/':
            {
                const wchar_t next = m_endOfInput ? 0 : ReadChar();
                if (next == L'/')
                    SkipLineComment();
                else if (next == L'*')
                    SkipBlockComment();
                else
                    return false;
                continue;
            }
            default: return false;
        }
    }
}

bool CLocStringParser::ReadQuotedString(Token& token)
{
    LocStringBuff& text = *token.buffer;
    for (;;)
    {
        if (m_endOfInput)
        {
            // An unclosed string is reported as LexemEnd, not as a failure; ReadString and
            // ParseAddString refuse it because they want LexemString.
            text.Terminate();
            token.kind = LexemEnd;
            return true;
        }
        const wchar_t c = ReadChar();
        if (c == L'"')
            break;
        if (c == L'\\')
        {
            if (m_endOfInput)
                return false;
            switch (ReadChar())
            {
                case L'"': text.Append(L'"'); break;
                case L'\\': text.Append(L'\\'); break;
                case L'n': text.Append(L'\n'); break;
                case L't': text.Append(L'\t'); break;
                default: return false;
            }
        }
        else
            text.Append(c == L'\n' ? L' ' : c);
    }
    text.Terminate();
    token.kind = LexemString;
    return true;
}

bool CLocStringParser::ReadVerbatimString(Token& token)
{
    LocStringBuff& text = *token.buffer;
    for (;;)
    {
        if (m_endOfInput)
            return false;
        const wchar_t c = ReadChar();
        if (c == L'"')
        {
            // For @"a""b" the quote after a is followed by another, so one is dropped and the
            // other stored: a"b. A quote that is the last unit of the file closes the string.
            if (m_endOfInput || PeekChar() != L'"')
                break;
            ReadChar(); // two quotes stand for one
        }
        text.Append(c);
    }
    text.Terminate();
    token.kind = LexemString;
    return true;
}

void CLocStringParser::SkipLineComment()
{
    while (!m_endOfInput && ReadChar() != L'\n')
    {
    }
}

void CLocStringParser::SkipBlockComment()
{
    wchar_t previous = 0;
    while (!m_endOfInput)
    {
        const wchar_t c = ReadChar();
        if (previous == L'*' && c == L'/')
            return;
        previous = c;
    }
}

bool CLocStringParser::Expect(eLexem kind)
{
    // Has no buffer, so an identifier or string here fails inside ParseLexem, and text already in
    // m_tokenText stays untouched.
    Token token;
    return ParseLexem(token) && token.kind == kind;
}

bool CLocStringParser::ReadString(LocStringBuff& buffer)
{
    Token token{LexemEnd, &buffer};
    return ParseLexem(token) && token.kind == LexemString;
}

bool CLocStringParser::ParseId(String& key)
{
    Token token{LexemEnd, &m_tokenText};
    if (!ParseLexem(token) || token.kind != LexemIdentifier)
        return false;
    key = m_tokenText.ToKey();
    return !key.IsEmpty();
}

void CLocStringParser::StoreEntry(const String& key, const LocStringBuff& text, bool replace)
{
    // AddString passes replace as true, so the last one read wins; a plain table keeps the first
    // definition, even one from the same table.
    auto* entry = m_entries.Find(key);
    if (!entry)
        m_entries.Insert(key, text.ToUniString());
    else if (replace)
        entry->second = text.ToUniString();
}

CLocStringParser::ECommand CLocStringParser::ParseCommand()
{
    Token token{LexemEnd, &m_tokenText};
    do
    {
        if (!ParseLexem(token))
            return CommandError;
    } while (token.kind == LexemSemicolon);
    if (token.kind == LexemEnd)
        return CommandEnd;
    if (token.kind != LexemIdentifier)
        return CommandError;
    // The comparison is exact in case and relies on the terminator that ParseLexem appended; the
    // name is gone once an argument is read into m_tokenText.
    const wchar_t* name = m_tokenText.Data();
    if (std::wcscmp(name, L"ReadFile") == 0)
        return CommandReadFile;
    if (std::wcscmp(name, L"AddString") == 0)
        return CommandAddString;
    if (std::wcscmp(name, L"AddStringTable") == 0)
        return CommandAddStringTable;
    if (std::wcscmp(name, L"ReadFileConditional") == 0)
        return CommandReadFileConditional;
    return CommandError;
}

bool CLocStringParser::ParseFile()
{
    // A file abandoned on an error may have left a held surrogate, which must not run into the
    // next file's text.
    m_carried = 0;
    DoBuffering();
    while (!m_endOfInput)
    {
        bool ok = false;
        switch (ParseCommand())
        {
            case CommandEnd: return true;
            case CommandReadFile: ok = ParseReadFile(false); break;
            case CommandReadFileConditional: ok = ParseReadFile(true); break;
            case CommandAddString: ok = ParseAddString(); break;
            case CommandAddStringTable: ok = ParseTable(); break;
            case CommandError: break;
        }
        if (!ok)
            return false;
    }
    return true;
}

bool CLocStringParser::ParseReadFile(bool conditional)
{
    LocStringBuff name;
    LocStringBuff condition;
    if (!Expect(LexemOpen) || !ReadString(name))
        return false;
    if (conditional && (!Expect(LexemComma) || !ReadString(condition)))
        return false;
    if (!Expect(LexemClose) || name.Count() <= 1)
        return false;

    bool overriding = false;
    if (conditional)
    {
        // An empty condition never holds.
        const UniString wanted = condition.ToUniString();
        const UniString forced = GLocalisationForceCondition();
        // The condition holds for "pad" with the pad-oriented UI, or when a non-empty forced
        // condition equals it. With "pad" wanted, no pad-oriented UI and "pad" forced, it holds by
        // the second way.
        if (!(wanted == UniString(L"pad") && GUsePadOrientedUI()) && (forced.IsEmpty() || forced != wanted))
            return true; // skipped, not an error
        overriding = true;
    }
    // The flag belongs to this entry alone: a file that an overriding file names by ReadFile is
    // queued as a plain one.
    m_fileQueue.Push({name.ToKey(), overriding});
    return true;
}

bool CLocStringParser::ParseAddString()
{
    String key;
    if (!Expect(LexemOpen) || !ParseId(key))
        return false;
    Token token{LexemEnd, &m_tokenText};
    if (!ParseLexem(token))
        return false;
    // On a comma the next token is read instead, so KEY "x" and KEY, "x" meet the same test below.
    if (token.kind == LexemComma && !ParseLexem(token))
        return false;
    if (token.kind != LexemString || !Expect(LexemClose))
        return false;
    StoreEntry(key, m_tokenText, true);
    return true;
}

bool CLocStringParser::ParseTable()
{
    if (!Expect(LexemOpen))
        return false;
    Token token{LexemEnd, &m_tokenText};
    if (!ParseLexem(token))
        return false;
    // For (A = "x", B = "y",) the comma after "y" is skipped and ')' ends the loop. The comma may
    // also be missing between pairs, and () is an empty table.
    while (token.kind != LexemClose)
    {
        if (token.kind != LexemIdentifier)
            return false;
        // Copied before ReadString puts the value into the same buffer; the value in turn is
        // stored before the next key is read.
        const String key = m_tokenText.ToKey();
        if (!Expect(LexemEquals) || !ReadString(m_tokenText))
            return false;
        // Only an overriding file replaces what earlier files defined.
        StoreEntry(key, m_tokenText, m_overriding);
        if (!ParseLexem(token))
            return false;
        if (token.kind == LexemComma && !ParseLexem(token))
            return false;
    }
    return true;
}
