/*
 * Escapes and unescapes text by running one whole-string replacement per row of a shared table,
 * forwards to escape and backwards to unescape. Both return the input as it is when a first scan
 * finds nothing to replace.
 */
#include "core/files/XMLEntities.h"

#include <cstring>

const SXMLEntity GXMLEntities[XMLEntityCount] = {
    {'&', "&amp;", 5}, {'"', "&quot;", 6}, {'\'', "&apos;", 6}, {'<', "&lt;", 4}, {'>', "&gt;", 4},
};

const SXMLEntity* FindXMLEntity(char character)
{
    for (const SXMLEntity& entity : GXMLEntities)
    {
        if (entity.character == character)
            return &entity;
    }
    return nullptr;
}

String XMLEscapeText(const String& text)
{
    bool any = false;
    for (int i = 0; i < text.Length() && !any; ++i)
        any = FindXMLEntity(text.c_str()[i]) != nullptr;
    if (!any)
        return text;
    String result = text;
    // With the ampersand row later, "<" would become "&lt;" and then "&amp;lt;".
    for (const SXMLEntity& entity : GXMLEntities)
        result = result.ReplaceF(String(entity.character), String(entity.entity), 0);
    return result;
}

String XMLUnescapeText(const String& text)
{
    if (!std::memchr(text.c_str(), '&', static_cast<size_t>(text.Length())))
        return text;
    String result = text;
    for (int i = XMLEntityCount - 1; i >= 0; --i)
        result = result.ReplaceF(String(GXMLEntities[i].entity), String(GXMLEntities[i].character), 0);
    return result;
}
