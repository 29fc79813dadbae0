// The XML reader: the exact subset it accepts, the trees it builds, and the
// cases it rejects.
#include "core/files/FileDataXML.h"
#include "core/files/FileSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Feeds short documents to the XML reader and checks the trees it returns. Parse uses a fresh
// reader for each document and gives a null root for a rejected one. Shape turns that result into
// one string, which lets the tables of accepted and rejected documents compare plain text. The
// later tests look into the nodes themselves, at the nesting limit, at single reader steps and at
// reading through the global file system.
CFileDataSimpleXMLNodePtr Parse(const std::string& text)
{
    CFileDataXML reader;
    return reader.Parse(String(CStringBuffer(text.data(), static_cast<int>(text.size()))));
}

// The compact form, or "null" for a rejected document.
std::string Shape(const std::string& text)
{
    // The compact form of a tree starts with "<", so it can't be mistaken for "null".
    CFileDataSimpleXMLNodePtr root = Parse(text);
    return root ? root->AsString().c_str() : "null";
}

std::vector<std::string> AttributeOrder(const CFileDataSimpleXMLNode& node)
{
    std::vector<std::string> names;
    for (const String& name : node.m_attributeOrder)
        names.emplace_back(name.c_str());
    return names;
}

struct SAcceptCase
{
    const char* text;
    const char* compact; // AsString of the root
};

TEST(XMLReader, AcceptsTheSubsetAndBuildsTheTree)
{
    // In "<a><b></c></a>" the tag </c> closes b, the innermost open element. AsString puts
    // attribute values in double quotes, so a double quote inside one is written as &quot;.
    // "&#65;" is not decoded, so its ampersand is ordinary text and is written as &amp;.
    const SAcceptCase cases[] = {
        {"<a/>", "<a/>"},
        {"< a />", "<a/>"},
        {"<a / >", "<a/>"},
        {"\n\t<a></a>\r\n", "<a/>"},
        {"<a><b/></a>", "<a><b/></a>"},
        {"<a><b></c></a>", "<a><b/></a>"}, // closing names are not compared
        {"<a> <b/> </a>", "<a><b/></a>"},
        {"<a/><b/>", "<a/>"}, // later top-level elements are discarded
        {"<a><?pi?></a>", "<a/>"},
        {"<?xml version='1.0'?><a/><?end?>", "<a/>"},
        {"<a>x<?pi?>y</a>", "<a>xy</a>"}, // text around an instruction joins
        {"<list[0]/>", "<list[0]/>"},
        {"<a_b1/>", "<a_b1/>"},
        {"<a v=12/>", "<a v=\"12\"/>"},
        {"<a v = \"x y\" w='\"'/>", "<a v=\"x y\" w=\"&quot;\"/>"},
        {"<a>&#65;</a>", "<a>&amp;#65;</a>"}, // numeric references stay text
        {"", "null"},                         // no element at all
        {"  <?only?>  ", "null"},
    };
    for (const SAcceptCase& c : cases)
        EXPECT_EQ(Shape(c.text), c.compact) << "document: " << c.text;
}

TEST(XMLReader, RejectsEverythingOutsideTheSubset)
{
    // Several cases differ little from accepted ones. Text may continue after an instruction but
    // not after a child element, where only white space passes. An unquoted value may be 12 but
    // not 1.5. A second top-level element is tolerated after the root, but text there is not.
    const char* const cases[] = {
        "junk<a/>",
        "\xef\xbb\xbf<a/>", // a byte-order mark is text before the root
        "<a>",
        "<a><b>",
        "<a>x<b/>y</a>",
        "<a><b/>y</a>",
        "<a><!-- note --></a>",
        "<!DOCTYPE a><a/>",
        "<a><![CDATA[x]]></a>",
        "<?x?y?><a/>",
        "<?x><a/>",
        "<?x",
        "<my-tag/>",
        "<a:b/>",
        "<a v=1.5/>",
        "<a v='1/>",
        "<a v=/>",
        "<a v=\"x\"",
        "<a/ x>",
        "<a></a",
        "<a></>",
        "</a><a/>", // a closing tag with nothing open
        "<a/></a>",
        "<a/>text",
        "<",
        "<a x",
    };
    for (const char* text : cases)
        EXPECT_EQ(Shape(text), "null") << "document: " << text;
}

TEST(XMLReader, AttributesKeepTheirFirstOrderAndDecodeEntities)
{
    // The attribute b is given twice, and d has no value at all.
    CFileDataSimpleXMLNodePtr root =
        Parse("<?xml version='1.0' encoding='UTF-8'?><a b='1' c='x&amp;y' d b=\"2\" e='&amp;lt;'/>");
    ASSERT_TRUE(root);
    EXPECT_STREQ(root->m_name.c_str(), "a");
    // The repeated b keeps its first place in the order but takes the later value, "2".
    EXPECT_EQ(AttributeOrder(*root), (std::vector<std::string>{"b", "c", "d", "e"}));
    EXPECT_STREQ(root->GetProperty(String("b"), StringEmpty).c_str(), "2");
    EXPECT_STREQ(root->GetProperty(String("c"), StringEmpty).c_str(), "x&y");
    // An attribute without a value exists and is empty, so the default is not returned; it is for
    // "missing" below.
    EXPECT_STREQ(root->GetProperty(String("d"), String("default")).c_str(), "");
    // Entities are decoded once: "&amp;lt;" becomes "&lt;" and must not go on to become "<".
    EXPECT_STREQ(root->GetProperty(String("e"), StringEmpty).c_str(), "&lt;");
    EXPECT_STREQ(root->GetProperty(String("missing"), String("default")).c_str(), "default");
    EXPECT_TRUE(root->m_data.IsEmpty());
    EXPECT_TRUE(root->m_children.Empty());
}

TEST(XMLReader, TextDropsLeadingWhiteSpaceAndKeepsTrailing)
{
    // The line feed and two spaces before "hello" are dropped, while the two spaces and line feed
    // after the entity stay.
    CFileDataSimpleXMLNodePtr root = Parse("<a>\n  hello &lt;you&gt;  \n</a>");
    ASSERT_TRUE(root);
    EXPECT_STREQ(root->m_data.c_str(), "hello <you>  \n");
}

TEST(XMLReader, DocumentsNestedPastTheLimitAreRejected)
{
    // Builds elements one inside the other: nested(3) gives "<a><a><a></a></a></a>".
    auto nested = [](uint32_t depth)
    {
        std::string text;
        for (uint32_t i = 0; i < depth; ++i)
            text += "<a>";
        for (uint32_t i = 0; i < depth; ++i)
            text += "</a>";
        return text;
    };
    CFileDataSimpleXMLNodePtr deepest = Parse(nested(CFileDataXML::MaxOpenElements));
    ASSERT_TRUE(deepest);
    // Starts at 1 for the root and adds one for each first child, so the result counts elements,
    // not steps between them.
    uint32_t depth = 1;
    for (CFileDataSimpleXMLNode* node = deepest.Get(); !node->m_children.Empty(); node = node->m_children[0].Get())
        ++depth;
    EXPECT_EQ(depth, CFileDataXML::MaxOpenElements);
    // One element past the limit rejects the whole document; no tree cut at the limit is returned.
    EXPECT_FALSE(Parse(nested(CFileDataXML::MaxOpenElements + 1)));
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    EXPECT_FALSE(Parse(deep)); // rejected long before the stack could run out
}

TEST(XMLReader, ReaderStepsLeaveThePositionWhereTheySay)
{
    CFileDataXML reader;
    // Parsing an empty text leaves the reader with nothing more to read, so the steps below are
    // tried at the end of the text.
    reader.Parse(StringEmpty);
    String value("unchanged");
    EXPECT_FALSE(reader.GetIdentifier(value));
    // A step that fails must leave the caller's string as it was.
    EXPECT_STREQ(value.c_str(), "unchanged");
    EXPECT_FALSE(reader.GetValue(value));
    EXPECT_FALSE(reader.Get("x"));
    EXPECT_STREQ(reader.GetData().c_str(), "");
    EXPECT_FALSE(reader.EatComment());
}

TEST(XMLFiles, ParseFromFileReadsTheWholeFileAndRefusesEmptyOrAbsentFiles)
{
    const String path("ui\\menu.aix");
    const char text[] = "<menu id='main'><item/></menu>";
    // The global file system outlives this test, so each file set here is removed again. The size
    // leaves out the closing zero byte.
    GFileSystem.SetVirtualFile(path, text, sizeof(text) - 1);
    CFileDataXML reader;
    CFileDataSimpleXMLNodePtr root = reader.ParseFromFile(path);
    ASSERT_TRUE(root);
    EXPECT_STREQ(root->AsString().c_str(), "<menu id=\"main\"><item/></menu>");
    GFileSystem.RemoveVirtualFile(path);

    // The in-memory file has just been removed, so the same path now counts as absent.
    EXPECT_FALSE(reader.ParseFromFile(path));
    const char blank[] = "\0<a/>"; // the text ends at its first zero byte
    // Five bytes are stored, so the file itself is not empty; only the text read from it is.
    GFileSystem.SetVirtualFile(path, blank, sizeof(blank) - 1);
    EXPECT_FALSE(reader.ParseFromFile(path));
    GFileSystem.RemoveVirtualFile(path);
}

} // namespace
