#pragma once
// CFileDataSimpleXMLNode: one element of an XML document: its name, its text
// content, its attributes in the order in which each was first set, and its
// child elements in document order. Trees are built by the reader
// (CFileDataXML) or by hand, and written either indented, one tag per line,
// through a file writer (Write) or compact into a bounded buffer (ToBuffer,
// AsString).
//
// A node holds its children and never its parent, so releasing the last
// reference to a root frees the whole tree. Nodes are shared through the
// unlocked guardian: a tree belongs to one thread at a time.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Ptr.h"
#include "core/base/RefCounted.h"
#include "core/base/String.h"
#include "core/files/FileWriterContainer.h"

#include <cstdint>

class CFileDataSimpleXMLNode;
using CFileDataSimpleXMLNodePtr = Ptr<CFileDataSimpleXMLNode, PtrGuardianMultiThreadsUnsafe>;

class CFileDataSimpleXMLNode : public CRefCountedObject
{
public:
    // The size of the buffer in which AsString builds its text.
    static constexpr int AsStringBufferSize = 65536;

    CFileDataSimpleXMLNode() = default;
    explicit CFileDataSimpleXMLNode(const String& name)
        : m_name(name)
    {
    }

    // --- Building ---
    // False, nothing changed, when the same node is already a child.
    bool AddChild(const CFileDataSimpleXMLNodePtr& child);
    // A new name goes to the end of the attribute order; a known one keeps
    // its place and takes the new value.
    void SetProperty(const String& name, const String& value);
    // The attribute's value, or defaultValue when there is none.
    String GetProperty(const String& name, const String& defaultValue) const;

    // Empties the attributes, destroys every child and releases them all,
    // leaving the name and data only; on a root it takes the tree apart.
    void Destroy() override;
    const char* GetClassName() const override { return "CFileDataSimpleXMLNode"; }

    // --- Compact form: no blanks, indentation or line feeds between pieces ---
    // Writes the open tag, the content (data and children) and the close tag
    // as asked, advancing position. A piece of n bytes is written only when
    // position + n < size, so the last byte stays free for a terminator; false
    // at the first piece that does not fit, with the earlier pieces in place.
    bool ToBuffer(char* buffer, int size, int& position, bool open, bool content, bool close) const;
    // The compact form of the whole tree; a tree longer than
    // AsStringBufferSize - 2 bytes is cut at the last piece that fitted.
    String AsString() const;

    // --- Indented form: one tag per line, two blanks per level ---
    // Writes the tree with the given prefix in front of this node's lines.
    // Print failures are not reported: always true.
    bool Write(const Ptr<CFileWriterContainer, PtrGuardianMultiThreadsSafe>& writer, const String& prefix) const;

    // --- Fields, read directly by users ---
    String m_name;
    String m_data;
    TMap<String, String> m_attributes;
    TDynArray<String> m_attributeOrder;
    TDynArray<CFileDataSimpleXMLNodePtr> m_children;

private:
    void WriteLines(CFileWriterContainer& writer, const String& prefix) const;
};

// Adds text (length -1: measured up to its terminator) at position when
// position + length < size; with escape, each character of the entity table
// goes as its entity, each piece checked against the size on its own. True
// when the whole text was added; on false the pieces that fitted stay.
bool AddToBuffer(char* buffer, int size, int& position, const char* text, int length, bool escape);
