#pragma once
// CFileDataXML: the reader of the engine's XML documents. It accepts a small
// subset of XML: elements, attributes (quoted with either quote, or bare
// identifiers, or with no value at all), text content before any child
// element, processing instructions anywhere (their content is ignored) and
// the five named entities. Comments, declarations, character sections, text
// after a child element and text outside the root are rejected; closing
// names are not compared with the names they close.
//
// Names, bare values and element names are identifiers: non-empty runs of
// ASCII letters, digits, '_', '[' and ']'. White space is the blank, tab,
// line feed and carriage return.
//
// The reader is a plain value owned by one thread; each Parse starts afresh.

#include "core/base/String.h"
#include "core/files/FileDataSimpleXMLNode.h"

#include <cstdint>

class CFileDataXML
{
public:
    // The deepest nesting accepted. Trees are built, written and freed
    // recursively, so a deeper document is rejected rather than allowed to
    // exhaust the stack.
    static constexpr uint32_t MaxOpenElements = 1024;

    // The document's root element (the first top-level element; any later
    // ones are checked and discarded), or null when the text is not accepted
    // or holds no element.
    CFileDataSimpleXMLNodePtr Parse(const String& text);
    // Parse of the whole file's text; null without parsing for an absent or
    // empty file.
    CFileDataSimpleXMLNodePtr ParseFromFile(const String& path);

    // --- Steps of the reader, at the current position ---
    // Skips white space, then reads an identifier; false (identifier
    // unchanged) when there is none.
    bool GetIdentifier(String& identifier);
    // Skips white space, then reads an attribute value: quoted (up to the
    // same quote, both excluded) or an identifier. False when there is none
    // or the closing quote is missing.
    bool GetValue(String& value);
    // The text up to the next '<' or the end, entities decoded; the position
    // is left at the '<'.
    String GetData();
    // Skips white space; on a match with text, steps past it and answers
    // true, else answers false with the position after the white space.
    bool Get(const char* text);
    CFileDataXML& EatWhite();
    // Finishes a processing instruction whose "<?" was consumed: true, past
    // the first '>', when exactly one '?' stands before it; false, position
    // unchanged, for any other count or no '>'.
    bool EatComment();

private:
    // The parse proper: true with root set when the document is accepted.
    bool ParseElements(CFileDataSimpleXMLNodePtr& root);
    bool ParseAttributes(CFileDataSimpleXMLNode& node, bool& isOpen);
    bool AtEnd() const { return m_position >= m_text.Length(); }
    char Peek() const { return m_text.c_str()[m_position]; }
    String Cut(int start, int end) const;

    String m_text;
    int m_position = 0;
};
