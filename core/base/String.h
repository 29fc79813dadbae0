#pragma once
// String: the engine's interned, immutable 8-bit string. Names, keys, paths,
// event names, console commands and script identifiers are String values
// everywhere; equal texts share one container, so copying copies a pointer
// and comparing compares two pointers (see TInternedString).
//
// The interning table lives from the start of static initialisation; the
// predefined constants below are built right after GRefCountedObjectMutex
// and released at exit before the table's shutdown guard deletes whatever
// is left in it.

#include "core/base/InternedString.h"
#include "core/base/StringBuffer.h"

#include <cstdint>

struct Quaternion;
class UniString;

class String : public TInternedString<char, CStringBuffer, String>
{
    using Base = TInternedString<char, CStringBuffer, String>;

public:
    using Base::Base;
    using Base::ToVec4;
    String() = default;
    // The one-byte text; 0 gives the empty text.
    String(unsigned char c)
        : Base(static_cast<char>(c))
    {
    }

    // StringTrue or StringFalse.
    static String FromBool(bool value);

    // Formats into an 8192-byte buffer (output beyond 8191 characters is cut)
    // and interns the result.
    static String PrintfToString(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Narrows wide text with the C library's conversion in the process's
    // locale (the C locale: 7-bit ASCII only), at most one byte per
    // character; the text ends at the first character that does not convert.
    // Null or empty text gives the empty String.
    static String FromLocString(const wchar_t* text);
    static String FromLocString(const UniString& text);

    // --- Quaternions, components in their stored order (w, x, y, z) ---
    // "(%g,%g,%g,%g)"; components the text does not give are 0.
    Quaternion ToQuaternion() const;
    void ToQuaternion(Quaternion& quaternion) const;
    static String FromQuaternion(const Quaternion& quaternion);
    // Reads "(%g,%g,%g,%g)" in place: components the text does not give stay
    // as they were. True when all four were read.
    bool ToVec4(Vec4& vector) const;

    // --- Paths; every '\' is first turned into '/' ---
    // The part after the last '/'; the whole text when there is none.
    String GetFilenameFromPath() const;
    // The text before the last '.' anywhere in it (a folder's '.' too); the
    // text itself when there is none. Keeps '/' separators.
    String ToPathNoExt() const;
    // GetFilenameFromPath of ToPathNoExt.
    String GetFilenameNoExtFromPath() const;
    // The text before the last '/'; "" when there is none.
    String GetDirectoryFromPath() const;

private:
    CStringBuffer ToForwardSlashes() const;
};

template <>
const char* TStringContainer<CStringBuffer, String>::GetObjectInformation() const;
template <>
const char* TStringContainer<CStringBuffer, String>::GetClassName() const;

extern template class TStringContainer<CStringBuffer, String>;
extern template class TInternedString<char, CStringBuffer, String>;

// --- Predefined constants, built at start-up in this order ---
extern const String StringEmpty; // "" (String::CreateEmptyString)
extern const String StringA, StringB, StringC, StringD, StringE, StringF, StringG, StringH, StringI, StringJ, StringK,
    StringL, StringM, StringN, StringO, StringP, StringQ, StringR, StringS, StringT, StringU, StringV, StringW, StringX,
    StringY, StringZ; // "a" to "z"
extern const String String0, String1, String2, String3, String4, String5, String6, String7, String8, String9;
extern const String String1Point, String2Point, String3Point, String4Point; // ".", "..", "...", "...."
extern const String StringUnderscore, StringHash, StringDollar, StringStar;
extern const String StringComma, StringColon, StringSemicolon, StringEq;
extern const String StringLt, StringGt, StringPlus, StringMinus;
extern const String StringLeftParenthesis, StringRightParenthesis, StringQuote, StringPercent;
extern const String StringSpace;
extern const String StringNBSP; // the single byte 0xFE
extern const String StringNewLine, StringDOSNewLine;
extern const String String2Space, String4Space, String6Space, String8Space;
extern const String StringSlash, StringBackSlash;
extern const String StringTrue, StringFalse;
extern const String StringGeneric, StringDefault;
