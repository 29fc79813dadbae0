#pragma once
// The five named entities of the engine's XML files and the two directions of
// escaping over them. The table is constant data, so both directions may run
// on any thread.

#include "core/base/String.h"

// One character and the entity that stands for it.
struct SXMLEntity
{
    char character;
    const char* entity;
    int entityLength;
};

// In this order: '&' "&amp;", '"' "&quot;", '\'' "&apos;", '<' "&lt;",
// '>' "&gt;". The ampersand comes first so that escaping never escapes the
// ampersand of an entity it has just written.
inline constexpr int XMLEntityCount = 5;
extern const SXMLEntity GXMLEntities[XMLEntityCount];

// The entity of a character, or null when the character stands for itself.
const SXMLEntity* FindXMLEntity(char character);

// The text with every character of the table replaced by its entity.
String XMLEscapeText(const String& text);
// The text with the five entities replaced by their characters, "&gt;" first
// and "&amp;" last (so "&amp;lt;" gives "&lt;"). Numeric references and any
// other entity stay as they are.
String XMLUnescapeText(const String& text);
