/*
 * Holds a tree of XML elements and writes it out in two forms: ToBuffer packs it without added
 * line breaks into a fixed buffer, and WriteLines prints it indented to a file writer. Both take
 * the attributes in the order kept by m_attributeOrder, look their values up in m_attributes, and
 * recurse into the children. Attribute values and data are escaped on the way out, while names are
 * written as they are.
 */
#include "core/files/FileDataSimpleXMLNode.h"

#include "core/files/XMLEntities.h"

#include <cstring>

bool CFileDataSimpleXMLNode::AddChild(const CFileDataSimpleXMLNodePtr& child)
{
    for (const CFileDataSimpleXMLNodePtr& existing : m_children)
    {
        // Identity decides, not content: two separate nodes with equal names and attributes are
        // both accepted.
        if (existing.Get() == child.Get())
            return false;
    }
    m_children.PushBack(child);
    return true;
}

void CFileDataSimpleXMLNode::SetProperty(const String& name, const String& value)
{
    // The lookup must come before the insert, or the name would always be found and never enter
    // the order. Setting a, b and then a again writes a first, with its new value, and lists it
    // once.
    if (!m_attributes.Find(name))
        m_attributeOrder.PushBack(name);
    m_attributes.Insert(name, value);
}

String CFileDataSimpleXMLNode::GetProperty(const String& name, const String& defaultValue) const
{
    // An attribute set to the empty text counts as present and does not give the default.
    const auto* attribute = m_attributes.Find(name);
    return attribute ? attribute->second : defaultValue;
}

void CFileDataSimpleXMLNode::Destroy()
{
    m_attributes.Clear();
    m_attributeOrder.Clear();
    // Children are emptied as objects, not merely released, so any other holder of a child sees it
    // without attributes and children too. The name and data stay.
    for (CFileDataSimpleXMLNodePtr& child : m_children)
        child->Destroy();
    m_children.Clear();
}

bool AddToBuffer(char* buffer, int size, int& position, const char* text, int length, bool escape)
{
    if (length == -1)
        length = static_cast<int>(std::strlen(text));
    // The strict bound keeps at least one byte free after the text, and no terminator is written.
    // With size 10 and position 4, a length of 5 fits and 6 is refused before anything is copied.
    if (position + length >= size)
        return false;
    if (!escape)
    {
        std::memcpy(buffer + position, text, static_cast<size_t>(length));
        position += length;
        return true;
    }
    for (int i = 0; i < length; ++i)
    {
        const SXMLEntity* entity = FindXMLEntity(text[i]);
        const char* piece = entity ? entity->entity : text + i;
        const int pieceLength = entity ? entity->entityLength : 1;
        // An entity can be longer than the character it replaces, so the check above is not enough
        // for escaped text. Pieces go in whole, so an entity is never cut, but those already
        // copied stay when a later one fails.
        if (position + pieceLength >= size)
            return false;
        std::memcpy(buffer + position, piece, static_cast<size_t>(pieceLength));
        position += pieceLength;
    }
    return true;
}

namespace
{
bool AddText(char* buffer, int size, int& position, const String& text, bool escape)
{
    return AddToBuffer(buffer, size, position, text.c_str(), text.Length(), escape);
}
} // namespace

bool CFileDataSimpleXMLNode::ToBuffer(char* buffer, int size, int& position, bool open, bool content, bool close) const
{
    if (open)
    {
        if (!AddToBuffer(buffer, size, position, "<", 1, false) || !AddText(buffer, size, position, m_name, false))
            return false;
        for (const String& name : m_attributeOrder)
        {
            if (!AddToBuffer(buffer, size, position, " ", 1, false) || !AddText(buffer, size, position, name, false) ||
                !AddToBuffer(buffer, size, position, "=\"", 2, false) ||
                !AddText(buffer, size, position, GetProperty(name, StringEmpty), true) ||
                !AddToBuffer(buffer, size, position, "\"", 1, false))
                return false;
        }
        // The short form needs close as well, because a caller that asks only for the opening tag
        // will add the rest itself. Returning here also skips the closing tag below.
        if (close && m_data.IsEmpty() && m_children.Empty())
            return AddToBuffer(buffer, size, position, "/>", 2, false);
        if (!AddToBuffer(buffer, size, position, ">", 1, false))
            return false;
    }
    if (content && !m_data.IsEmpty() && !AddText(buffer, size, position, m_data, true))
        return false;
    for (const CFileDataSimpleXMLNodePtr& child : m_children)
    {
        if (!child->ToBuffer(buffer, size, position, true, true, true))
            return false;
    }
    if (close)
    {
        if (!AddToBuffer(buffer, size, position, "</", 2, false) || !AddText(buffer, size, position, m_name, false) ||
            !AddToBuffer(buffer, size, position, ">", 1, false))
            return false;
    }
    return true;
}

String CFileDataSimpleXMLNode::AsString() const
{
    char buffer[AsStringBufferSize];
    int position = 0;
    // The result is ignored, so a tree that does not fit yields the text up to the last piece that
    // did. The position is the length, which is why the buffer needs no terminator.
    ToBuffer(buffer, AsStringBufferSize - 1, position, true, true, true);
    return String(CStringBuffer(buffer, position));
}

bool CFileDataSimpleXMLNode::Write(const Ptr<CFileWriterContainer, PtrGuardianMultiThreadsSafe>& writer,
                                   const String& prefix) const
{
    WriteLines(*writer, prefix);
    return true;
}

void CFileDataSimpleXMLNode::WriteLines(CFileWriterContainer& writer, const String& prefix) const
{
    writer.Printf("%s<%s", prefix.c_str(), m_name.c_str());
    // The escaped temporary lives until the end of the full expression, so its pointer holds
    // throughout the Printf.
    for (const String& name : m_attributeOrder)
        writer.Printf(" %s=\"%s\"", name.c_str(), XMLEscapeText(GetProperty(name, StringEmpty)).c_str());
    if (m_data.IsEmpty() && m_children.Empty())
    {
        writer.Printf(" />\n");
        return;
    }
    writer.Printf(">\n");
    // Data gets a line of its own, so the element's text in the file carries white space that
    // m_data does not hold.
    if (!m_data.IsEmpty())
        writer.Printf("%s  %s\n", prefix.c_str(), XMLEscapeText(m_data).c_str());
    // Each level adds one String2Space to the prefix it was given.
    const String childPrefix = prefix + String2Space;
    for (const CFileDataSimpleXMLNodePtr& child : m_children)
        child->WriteLines(writer, childPrefix);
    writer.Printf("%s</%s>\n", prefix.c_str(), m_name.c_str());
}
