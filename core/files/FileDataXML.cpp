/*
 * Builds a node tree from XML text in one forward pass. Parse stores the text, resets the cursor
 * and runs ParseElements, a loop that handles one piece per turn: a text run, a processing
 * instruction, a closing tag or an opening tag with its attributes. The small steps share only
 * m_text and m_position, and each starts where the one before left the cursor. Nesting lives in a
 * stack of open elements, so a new node is attached to the element on top. The first step that
 * answers false ends the parse, and the partial tree is dropped.
 */
#include "core/files/FileDataXML.h"

#include "core/files/FileSystem.h"
#include "core/files/XMLEntities.h"

#include <cstring>

namespace
{
bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsIdentifierChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '[' ||
           c == ']';
}
} // namespace

String CFileDataXML::Cut(int start, int end) const
{
    return String(CStringBuffer(m_text.c_str() + start, end - start));
}

CFileDataXML& CFileDataXML::EatWhite()
{
    while (!AtEnd() && IsWhite(Peek()))
        ++m_position;
    return *this;
}

bool CFileDataXML::Get(const char* text)
{
    EatWhite();
    const int length = static_cast<int>(std::strlen(text));
    // The length is compared first so that memcmp never reads past the end of the text.
    if (m_text.Length() - m_position < length || std::memcmp(m_text.c_str() + m_position, text, length) != 0)
        return false;
    m_position += length;
    return true;
}

bool CFileDataXML::GetIdentifier(String& identifier)
{
    EatWhite();
    const int start = m_position;
    int end = start;
    while (end < m_text.Length() && IsIdentifierChar(m_text.c_str()[end]))
        ++end;
    if (end == start)
        return false;
    identifier = Cut(start, end);
    m_position = end;
    return true;
}

bool CFileDataXML::GetValue(String& value)
{
    EatWhite();
    if (AtEnd())
        return false;
    const char quote = Peek();
    if (quote != '"' && quote != '\'')
        return GetIdentifier(value);
    const char* text = m_text.c_str();
    const int start = m_position + 1;
    // AtEnd was false above, so start is at most the text's length and the count cannot go
    // negative. Only the opening quote's kind ends the value: "a'b" in double quotes yields a'b.
    const void* close = std::memchr(text + start, quote, static_cast<size_t>(m_text.Length() - start));
    if (!close)
        return false;
    const int end = static_cast<int>(static_cast<const char*>(close) - text);
    value = Cut(start, end);
    m_position = end + 1;
    return true;
}

String CFileDataXML::GetData()
{
    const int start = m_position;
    while (!AtEnd() && Peek() != '<')
        ++m_position;
    // Entities are decoded after the cut, so an escaped '<' in the text cannot end the run early.
    return XMLUnescapeText(Cut(start, m_position));
}

bool CFileDataXML::EatComment()
{
    // For "<?xml version='1.0'?>" one '?' is counted before the '>', so it passes; "<?a?b?>"
    // counts two and is refused.
    int questionMarks = 0;
    for (int at = m_position; at < m_text.Length(); ++at)
    {
        const char c = m_text.c_str()[at];
        if (c == '?')
            ++questionMarks;
        else if (c == '>')
        {
            if (questionMarks != 1)
                return false;
            m_position = at + 1;
            return true;
        }
    }
    return false;
}

CFileDataSimpleXMLNodePtr CFileDataXML::Parse(const String& text)
{
    m_text = text;
    m_position = 0;
    CFileDataSimpleXMLNodePtr root;
    if (!ParseElements(root))
        return CFileDataSimpleXMLNodePtr(); // the partial tree goes with root
    return root;
}

CFileDataSimpleXMLNodePtr CFileDataXML::ParseFromFile(const String& path)
{
    const String text = GFileSystem.ReadFileToString(path);
    if (text.IsEmpty())
        return CFileDataSimpleXMLNodePtr();
    return Parse(text);
}

bool CFileDataXML::ParseElements(CFileDataSimpleXMLNodePtr& root)
{
    TDynArray<CFileDataSimpleXMLNodePtr> open; // innermost last
    for (;;)
    {
        EatWhite();
        // Running out of text is a success only when every element was closed. Blank text also
        // gets here, with root still null.
        if (AtEnd())
            return open.Empty();

        if (Peek() != '<')
        {
            // Text content: only inside an element, and only before its first
            // child. Leading white space is gone, trailing white space stays.
            if (open.Empty() || !open.Back()->m_children.Empty())
                return false;
            CFileDataSimpleXMLNode& element = *open.Back();
            // Appending joins text that a processing instruction splits: "<a>x<?p?>y</a>" gives
            // the data "xy".
            element.m_data = element.m_data + GetData();
            continue;
        }

        ++m_position;
        EatWhite();
        if (!AtEnd() && Peek() == '?')
        {
            ++m_position;
            if (!EatComment())
                return false;
            continue;
        }
        if (!AtEnd() && Peek() == '/')
        {
            ++m_position;
            String name;
            if (!GetIdentifier(name) || open.Empty())
                return false;
            open.PopBack();
            if (!Get(">"))
                return false;
            continue;
        }

        String name;
        // A '<' followed by '!' or by the end of the text fails here, since neither starts an
        // identifier.
        if (!GetIdentifier(name))
            return false;
        CFileDataSimpleXMLNodePtr node(new CFileDataSimpleXMLNode(name));
        // A later top-level element is held only by node and the stack, so it is freed once it has
        // been closed.
        if (!root)
            root = node;
        if (!open.Empty())
            open.Back()->m_children.PushBack(node); // a new node is never a duplicate child
        bool isOpen = false;
        if (!ParseAttributes(*node, isOpen))
            return false;
        if (isOpen)
        {
            // 1,024 elements may be open at once. A self-closing element inside the deepest one is
            // still accepted, because it never reaches this check.
            if (open.Count() >= MaxOpenElements)
                return false;
            open.PushBack(node);
        }
    }
}

bool CFileDataXML::ParseAttributes(CFileDataSimpleXMLNode& node, bool& isOpen)
{
    for (;;)
    {
        EatWhite();
        if (!AtEnd() && Peek() == '/')
        {
            ++m_position;
            isOpen = false;
            return Get(">");
        }
        if (!AtEnd() && Peek() == '>')
        {
            ++m_position;
            isOpen = true;
            return true;
        }
        String name;
        // An unfinished tag ends here too: at the end of the text there is no identifier to read.
        if (!GetIdentifier(name))
            return false;
        String value = StringEmpty;
        // Without '=' the attribute keeps StringEmpty, so "<a b c='1'>" sets b as well as c. Once
        // '=' is read, a value must follow.
        if (Get("=") && !GetValue(value))
            return false;
        node.SetProperty(name, XMLUnescapeText(value));
    }
}
