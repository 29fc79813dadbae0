#pragma once
// CLocStringParser: reads a language's localisation files into the entry map
// of the localisation table. The files are UTF-16 little-endian text with the
// byte-order mark FF FE, under StringUniFilesDirectory with the extension
// ".uni". A file holds commands, each optionally preceded by ';':
//
//   ReadFile("name")                         read name after this file
//   ReadFileConditional("name", "condition") the same, as an overriding file,
//                                            when the condition holds
//   AddString(KEY, "text")                   set KEY (the comma is optional)
//   AddStringTable(A = "x", B = "y",)        define pairs; an existing key is
//                                            replaced only by an overriding file
//
// Strings are quoted ("a\"b", with the escapes \" \\ \n \t; a line feed
// inside becomes a blank) or verbatim (@"a""b", no escapes). Comments are
// "// ..." and "/* ... */". Identifiers start with a letter and go on with
// letters, digits, '-' and '_'; keys are their 8-bit narrowing.
//
// Text is decoded chunk by chunk (8192 bytes of UTF-16 at a time, converted
// with SDL_iconv_string), so memory stays bounded whatever the file size; a
// surrogate pair split between two chunks is carried over whole.
//
// One parser serves one load on one thread and is destroyed after it.

#include "core/base/DynArray.h"
#include "core/base/DynQueue.h"
#include "core/base/Map.h"
#include "core/base/Pair.h"
#include "core/base/Ptr.h"
#include "core/base/Set.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/files/FileReaderContainer.h"

#include <cstdint>

// The folder of the localisation files: "data\localisation_unicode\".
extern const String StringUniFilesDirectory;

// A growable run of code units that receives the text of one identifier or
// string; its count includes the terminating zero unit.
struct LocStringBuff
{
    TDynArray<wchar_t> units;

    void Reset() { units.Clear(); }
    void Append(wchar_t unit) { units.PushBack(unit); }
    void Terminate() { units.PushBack(0); }
    const wchar_t* Data() const { return units.Data(); }
    uint32_t Count() const { return units.Count(); }
    // The text without its terminator.
    UniString ToUniString() const;
    String ToKey() const { return String::FromLocString(Data()); }
};

class CLocStringParser
{
public:
    // Token kinds.
    enum eLexem : uint16_t
    {
        LexemOpen = 0,  // "("
        LexemClose = 1, // ")"
        LexemIdentifier = 2,
        LexemString = 3,    // quoted or verbatim
        LexemComma = 4,     // ","
        LexemSemicolon = 5, // ";"
        LexemEquals = 6,    // "="
        LexemEnd = 7,       // end of input
    };

    // One token; an identifier or string goes into buffer, and a token
    // without a buffer cannot take one (reading one is an error).
    struct Token
    {
        eLexem kind = LexemEnd;
        LocStringBuff* buffer = nullptr;
    };

    // Results of ParseCommand.
    enum ECommand
    {
        CommandEnd = 0,
        CommandReadFile = 1,
        CommandAddString = 2,
        CommandAddStringTable = 3,
        CommandReadFileConditional = 4,
        CommandError = 5,
    };

    // The raw bytes of one chunk.
    static constexpr uint32_t ChunkBytes = 8192;
    // The units the decode buffer holds before it grows.
    static constexpr uint32_t DecodeUnits = 4096;

    explicit CLocStringParser(TMap<String, UniString>& entries);
    CLocStringParser(const CLocStringParser&) = delete;
    CLocStringParser& operator=(const CLocStringParser&) = delete;

    // Reads the named file (no folder, no extension) and every file it names,
    // directly or through others, first in first out, each after the one that
    // names it. True when every one was opened and parsed without error; a
    // failed file does not stop the others, and entries stored before an
    // error stay. Each file is read at most once per call, which ends cycles
    // of files naming each other.
    bool ReadFile(const String& name);

    // --- Steps, over the current file ---
    // Parses the current file to its end; false at the first error.
    bool ParseFile();
    // Skips ';' and reads the next command's name.
    ECommand ParseCommand();
    // False on a lexical error.
    bool ParseLexem(Token& token);
    // The arguments of AddStringTable.
    bool ParseTable();
    // An identifier token narrowed to a non-empty key.
    bool ParseId(String& key);
    // The next unit, refilling the decode buffer when it is used up.
    wchar_t ReadChar();
    // Reads and converts the next chunk of the current file.
    void DoBuffering();

private:
    bool ReadOneFile(const String& name, bool overriding);
    bool ParseReadFile(bool conditional);
    bool ParseAddString();
    bool Expect(eLexem kind);
    bool ReadString(LocStringBuff& buffer);
    // The rest of a string after its opening quote, into the token's
    // emptied buffer.
    bool ReadQuotedString(Token& token);
    bool ReadVerbatimString(Token& token);
    // Skips a comment after its "//" or "/*".
    void SkipLineComment();
    void SkipBlockComment();
    wchar_t PeekChar() const { return m_decoded[m_position]; }
    void StoreEntry(const String& key, const LocStringBuff& text, bool replace);
    void LogConversionError();

    Ptr<CFileReaderContainer, PtrGuardianMultiThreadsSafe> m_file;
    TDynArray<wchar_t> m_decoded; // the decoded units of the current chunk
    uint16_t m_position = 0;      // the next unit in m_decoded
    bool m_endOfInput = true;
    bool m_overriding = false;
    TMap<String, UniString>& m_entries;
    LocStringBuff m_tokenText;
    String m_currentPath;
    TDynQueue<TPair<String, bool>> m_fileQueue;
    TSet<String> m_readPaths; // the paths read in this load
    // The raw chunk: a high surrogate held back from the previous chunk, the
    // bytes read, and room for the 16-bit zero that ends the conversion.
    uint8_t m_raw[2 + ChunkBytes + 2];
    uint32_t m_carried = 0; // bytes held back at the start of m_raw (0 or 2)
    uint32_t m_line = 1;    // the line of the current file that ReadChar is on
};
