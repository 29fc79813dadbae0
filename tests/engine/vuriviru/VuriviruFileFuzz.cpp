// Fuzz target of the .aix files: any bytes parsed as XML and read as a
// Vuriviru tree end in a refused read or in a tree that can be written and
// read back; once a write and a read have settled what the file leaves out
// (negative values, a lost alpha byte), writing again gives the same text.
// Nothing is left behind.

#include "core/files/FileDataXML.h"
#include "engine/vuriviru/VuriviruObject.h"

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// The tree read from element, written; null after a failed read.
CFileDataSimpleXMLNodePtr ReadAndWrite(const CFileDataSimpleXMLNodePtr& element, bool& read)
{
    CVuriviruObjectPtr tree(new CVuriviruObject());
    read = tree->SetXML(element, String("fuzz.aix"));
    CFileDataSimpleXMLNodePtr written = read ? tree->GetXML() : CFileDataSimpleXMLNodePtr();
    tree->Destroy();
    return written;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool locale = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    (void)locale;
    if (size > 1 << 18)
        return 0;
    char* text = static_cast<char*>(std::malloc(size + 1));
    std::memcpy(text, data, size);
    text[size] = 0;
    CFileDataXML reader;
    const CFileDataSimpleXMLNodePtr element = reader.Parse(String(text));
    std::free(text);
    if (!element)
        return 0;
    bool read = false;
    const CFileDataSimpleXMLNodePtr first = ReadAndWrite(element, read);
    element->Destroy();
    if (!read)
        return 0;
    // A tree that was read is one a file can hold.
    if (!first)
        std::abort();
    const CFileDataSimpleXMLNodePtr second = ReadAndWrite(first, read);
    if (!second)
        std::abort();
    const CFileDataSimpleXMLNodePtr third = ReadAndWrite(second, read);
    if (!third || !(third->AsString() == second->AsString()))
    {
        std::fprintf(stderr, "written:\n%s\nwritten again:\n%s\n", second->AsString().c_str(),
                     third ? third->AsString().c_str() : "(none)");
        std::abort();
    }
    first->Destroy();
    second->Destroy();
    third->Destroy();
    return 0;
}
