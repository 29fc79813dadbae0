// The XML writers and escaping: the compact form into bounded buffers, the
// indented form through a file writer, and building trees by hand.
#include "core/files/FileDataSimpleXMLNode.h"
#include "core/files/FileDataXML.h"
#include "core/files/FileVirtual.h"
#include "core/files/XMLEntities.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

CFileDataSimpleXMLNodePtr Node(const char* name)
{
    return CFileDataSimpleXMLNodePtr(new CFileDataSimpleXMLNode(String(name)));
}

// The node n with k = "a<b", data "t" and one bare child c.
CFileDataSimpleXMLNodePtr SampleTree()
{
    CFileDataSimpleXMLNodePtr n = Node("n");
    n->SetProperty(String("k"), String("a<b"));
    n->m_data = String("t");
    n->AddChild(Node("c"));
    return n;
}

// The indented form of node, written into an in-memory file.
std::string Indented(const CFileDataSimpleXMLNode& node, const char* prefix)
{
    CVirtualFileStorage storage;
    {
        Ptr<CFileWriterContainer, PtrGuardianMultiThreadsSafe> writer(
            new CFileWriterContainer(new CFileVirtual(storage)));
        EXPECT_TRUE(node.Write(writer, String(prefix)));
    }
    return std::string(storage.Data(), storage.Count());
}

TEST(XMLEntities, EscapingRunsTheTableInOrder)
{
    EXPECT_STREQ(XMLEscapeText(String("a&b\"c'd<e>f")).c_str(), "a&amp;b&quot;c&apos;d&lt;e&gt;f");
    EXPECT_STREQ(XMLEscapeText(String("&lt;")).c_str(), "&amp;lt;");
    EXPECT_STREQ(XMLUnescapeText(String("a&amp;b&quot;c&apos;d&lt;e&gt;f")).c_str(), "a&b\"c'd<e>f");
    EXPECT_STREQ(XMLUnescapeText(String("&amp;lt;")).c_str(), "&lt;");
    EXPECT_STREQ(XMLUnescapeText(String("&#65;&nbsp;&amp")).c_str(), "&#65;&nbsp;&amp");
}

TEST(XMLWriter, CompactAndIndentedFormsOfOneTree)
{
    CFileDataSimpleXMLNodePtr n = SampleTree();
    EXPECT_STREQ(n->AsString().c_str(), "<n k=\"a&lt;b\">t<c/></n>");
    EXPECT_EQ(Indented(*n, ""), "<n k=\"a&lt;b\">\n  t\n  <c />\n</n>\n");
    EXPECT_EQ(Indented(*n, "\t"), "\t<n k=\"a&lt;b\">\n\t  t\n\t  <c />\n\t</n>\n");

    CFileDataSimpleXMLNodePtr empty = Node("e");
    empty->SetProperty(String("q"), String("\"'&"));
    EXPECT_EQ(Indented(*empty, "  "), "  <e q=\"&quot;&apos;&amp;\" />\n");
}

TEST(XMLWriter, WrittenDocumentsReadBackToTheSameTree)
{
    CFileDataSimpleXMLNodePtr root = Node("save");
    root->SetProperty(String("name"), String("Tom & \"Jerry\""));
    CFileDataSimpleXMLNodePtr level = Node("level");
    level->SetProperty(String("id"), String("3"));
    root->AddChild(level);
    root->AddChild(Node("stats"));

    CFileDataXML reader;
    CFileDataSimpleXMLNodePtr compact = reader.Parse(root->AsString());
    ASSERT_TRUE(compact);
    EXPECT_STREQ(compact->AsString().c_str(), root->AsString().c_str());

    const std::string indented = Indented(*root, "");
    CFileDataSimpleXMLNodePtr reread = reader.Parse(String(indented.c_str()));
    ASSERT_TRUE(reread);
    EXPECT_STREQ(reread->AsString().c_str(), root->AsString().c_str());
}

TEST(XMLWriter, ToBufferStopsAtTheFirstPieceThatDoesNotFit)
{
    char buffer[16] = {};
    int position = 0;
    EXPECT_FALSE(Node("abc")->ToBuffer(buffer, 4, position, true, true, true));
    EXPECT_EQ(position, 1);
    EXPECT_EQ(buffer[0], '<');

    // "<abc/>" is 6 bytes: it needs a size of 7, the last byte left free.
    position = 0;
    EXPECT_FALSE(Node("abc")->ToBuffer(buffer, 6, position, true, true, true));
    EXPECT_EQ(position, 4);
    position = 0;
    EXPECT_TRUE(Node("abc")->ToBuffer(buffer, 7, position, true, true, true));
    EXPECT_EQ(std::string(buffer, position), "<abc/>");
}

TEST(XMLWriter, ToBufferWritesOnlyTheAskedParts)
{
    CFileDataSimpleXMLNodePtr n = SampleTree();
    struct SCase
    {
        bool open, content, close;
        const char* text;
    };
    const SCase cases[] = {
        {true, false, false, "<n k=\"a&lt;b\"><c/>"},
        {false, true, false, "t<c/>"},
        {false, false, true, "<c/></n>"},
        {true, true, false, "<n k=\"a&lt;b\">t<c/>"},
    };
    for (const SCase& c : cases)
    {
        char buffer[64];
        int position = 0;
        EXPECT_TRUE(n->ToBuffer(buffer, sizeof(buffer), position, c.open, c.content, c.close));
        EXPECT_EQ(std::string(buffer, position), c.text);
    }
    // Without content the bare element still closes as a pair.
    CFileDataSimpleXMLNodePtr bare = Node("b");
    char buffer[16];
    int position = 0;
    EXPECT_TRUE(bare->ToBuffer(buffer, sizeof(buffer), position, true, false, true));
    EXPECT_EQ(std::string(buffer, position), "<b/>");
}

TEST(XMLWriter, AddToBufferChecksTheWholeTextThenEachEscapedPiece)
{
    char buffer[8] = {};
    int position = 0;
    EXPECT_TRUE(AddToBuffer(buffer, 8, position, "abc", -1, false));
    EXPECT_EQ(position, 3);
    EXPECT_FALSE(AddToBuffer(buffer, 8, position, "abcde", 5, false)); // 3 + 5 is not below 8
    EXPECT_EQ(position, 3);

    position = 0;
    EXPECT_FALSE(AddToBuffer(buffer, 8, position, "a<b>", 4, true)); // "&gt;" does not fit after "a&lt;b"
    EXPECT_EQ(std::string(buffer, position), "a&lt;b");
    position = 0;
    EXPECT_FALSE(AddToBuffer(buffer, 8, position, "abc&", 4, true)); // "&amp;" would take the last byte
    EXPECT_EQ(std::string(buffer, position), "abc");
}

TEST(XMLWriter, AsStringCutsLongTreesAtTheLastPieceThatFits)
{
    CFileDataSimpleXMLNodePtr root = Node("r");
    root->m_data = String(std::string(70000, 'x').c_str());
    // The data does not fit whole, so only the open tag is kept.
    EXPECT_STREQ(root->AsString().c_str(), "<r>");

    CFileDataSimpleXMLNodePtr many = Node("r");
    for (int i = 0; i < 20000; ++i)
        many->AddChild(Node("abc"));
    const String text = many->AsString();
    // "<r>", 10,921 whole children, then the '<' and the name of the next
    // one; its "/>" would reach the buffer's last byte.
    EXPECT_EQ(text.Length(), 3 + 6 * 10921 + 4);
    EXPECT_STREQ(text.c_str() + text.Length() - 10, "<abc/><abc");
}

TEST(XMLNode, BuildingByHand)
{
    CFileDataSimpleXMLNodePtr node = Node("n");
    node->SetProperty(String("x"), String("1"));
    node->SetProperty(String("y"), String("2"));
    node->SetProperty(String("x"), String("3"));
    ASSERT_EQ(node->m_attributeOrder.Count(), 2u);
    EXPECT_STREQ(node->m_attributeOrder[0].c_str(), "x");
    EXPECT_STREQ(node->m_attributeOrder[1].c_str(), "y");
    EXPECT_STREQ(node->GetProperty(String("x"), StringEmpty).c_str(), "3");

    CFileDataSimpleXMLNodePtr child = Node("c");
    EXPECT_TRUE(node->AddChild(child));
    EXPECT_FALSE(node->AddChild(child));
    EXPECT_EQ(node->m_children.Count(), 1u);
    EXPECT_TRUE(node->AddChild(Node("c"))); // a different node of the same name
    EXPECT_STREQ(node->GetClassName(), "CFileDataSimpleXMLNode");
}

TEST(XMLNode, DestroyTakesTheTreeApartButKeepsNameAndData)
{
    CFileDataSimpleXMLNodePtr root = SampleTree();
    CFileDataSimpleXMLNodePtr child = root->m_children[0];
    child->SetProperty(String("z"), String("1"));
    root->Destroy();
    EXPECT_STREQ(root->AsString().c_str(), "<n>t</n>");
    EXPECT_TRUE(child->m_attributes.Empty());
    EXPECT_EQ(child->GetRefCount(), 1); // only this test holds it now
}

} // namespace
