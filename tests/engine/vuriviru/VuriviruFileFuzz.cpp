// Fuzz target of the .aix files: any bytes parsed as XML and read as a
// Vuriviru tree end in a tree that is written, read back and written again
// to the same text, or in a refused read; nothing is left behind.

#include "core/files/FileDataXML.h"
#include "engine/vuriviru/VuriviruObject.h"

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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
    CVuriviruObjectPtr tree(new CVuriviruObject());
    if (tree->SetXML(element, String("fuzz.aix")))
    {
        const CFileDataSimpleXMLNodePtr written = tree->GetXML();
        if (!written)
            std::abort();
        CVuriviruObjectPtr back(new CVuriviruObject());
        if (!back->SetXML(written, StringEmpty))
            std::abort();
        const CFileDataSimpleXMLNodePtr again = back->GetXML();
        if (!again || !(again->AsString() == written->AsString()))
            std::abort();
        back->Destroy();
    }
    tree->Destroy();
    element->Destroy();
    return 0;
}
