/*
 * Instantiates the interned string's templates for 8-bit text and adds formatting, quaternion and
 * path helpers. Each path helper cuts a slash-normalised buffer and interns only its result. A
 * guard object here also ties the table's tear-down to the end of static destruction.
 */
#include "core/base/String.h"

#include "core/base/InternedStringImpl.h"
#include "core/math/Quaternion.h"

#include <cstdarg>
#include <cstdio>

template <>
const char* TStringContainer<CStringBuffer, String>::GetObjectInformation() const
{
    return m_text.Data();
}

template <>
const char* TStringContainer<CStringBuffer, String>::GetClassName() const
{
    return "CStringContainer";
}

// The header declares both instantiations extern, so other units link to the members emitted here.
template class TStringContainer<CStringBuffer, String>;
template class TInternedString<char, CStringBuffer, String>;

namespace
{
// Tears the 8-bit table down at exit. Built at the very start of static
// initialisation, before GRefCountedObjectMutex and the predefined
// strings, so it is destroyed after all of them.
class StringsDestructor
{
public:
    ~StringsDestructor() { String::TearDownTable(); }
};

__attribute__((init_priority(102))) StringsDestructor GStringsDestructor;
} // namespace

String String::FromBool(bool value) { return value ? StringTrue : StringFalse; }

String String::PrintfToString(const char* format, ...)
{
    char text[8192];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (written < 0)
        return String();
    // vsnprintf returns the length the whole text needed, not what it stored: 10000 wanted
    // characters become 8191 here, leaving out the terminator.
    const int length = written < static_cast<int>(sizeof(text)) ? written : static_cast<int>(sizeof(text)) - 1;
    return String(CStringBuffer(text, length));
}

Quaternion String::ToQuaternion() const
{
    Quaternion quaternion;
    ToQuaternion(quaternion);
    return quaternion;
}

void String::ToQuaternion(Quaternion& quaternion) const
{
    float values[4] = {};
    ScanComponents(values, 4);
    quaternion = Quaternion(values[0], values[1], values[2], values[3]);
}

String String::FromQuaternion(const Quaternion& quaternion)
{
    const float values[4] = {quaternion.w, quaternion.x, quaternion.y, quaternion.z};
    return PrintComponents(values, 4);
}

bool String::ToVec4(Vec4& vector) const
{
    // Starting from the vector's own values is what preserves components that the scan does not
    // reach; ToQuaternion starts from zeros instead.
    float values[4] = {vector.x, vector.y, vector.z, vector.w};
    const int read = ScanComponents(values, 4);
    vector = Vec4(values[0], values[1], values[2], values[3]);
    return read == 4;
}

CStringBuffer String::ToForwardSlashes() const
{
    return GetBuffer().ReplaceF(CStringBuffer("\\"), CStringBuffer("/"), 0);
}

String String::GetFilenameFromPath() const
{
    const CStringBuffer path = ToForwardSlashes();
    // Without a slash ReverseFind gives -1, so the cut starts at 0 and keeps everything; "a/b.txt"
    // has its slash at 1 and yields "b.txt".
    return String(path.SubString(path.ReverseFind('/', -1) + 1, -1));
}

String String::ToPathNoExt() const
{
    const CStringBuffer path = ToForwardSlashes();
    const int dot = path.ReverseFind('.', -1);
    return String(dot < 0 ? path : path.SubString(0, dot));
}

// The extension goes first, over the whole path: "a/b.txt" becomes "a/b", then "b". With "x.y/b"
// the last dot is the folder's, so the result is "x".
String String::GetFilenameNoExtFromPath() const { return ToPathNoExt().GetFilenameFromPath(); }

String String::GetDirectoryFromPath() const
{
    const CStringBuffer path = ToForwardSlashes();
    const int slash = path.ReverseFind('/', -1);
    return slash < 0 ? StringEmpty : String(path.SubString(0, slash));
}
