// Fuzz target of the XML reader: any bytes are either rejected or give a tree
// whose compact form reads back to the same compact form; nothing crashes.
#include "core/files/FileDataXML.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const String text(CStringBuffer(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    CFileDataXML reader;
    CFileDataSimpleXMLNodePtr root = reader.Parse(text);
    if (!root)
        return 0;
    const String compact = root->AsString();
    if (compact.Length() >= CFileDataSimpleXMLNode::AsStringBufferSize - 2)
        return 0; // cut short: not a whole document
    CFileDataXML again;
    CFileDataSimpleXMLNodePtr reread = again.Parse(compact);
    if (!reread || reread->AsString() != compact)
        std::abort();
    return 0;
}
