#pragma once
// CCompareStringsLess: text order for the sorted containers and HeapSort,
// through CompareStrings: case-insensitive by default, case-sensitive with the
// flag. (Less<String> orders by container address instead: fast, but stable
// within one run only.)

#include "core/base/CharArray.h"
#include "core/base/String.h"

class CCompareStringsLess
{
public:
    explicit CCompareStringsLess(bool caseSensitive = false)
        : m_caseSensitive(caseSensitive)
    {
    }

    bool operator()(const String& a, const String& b) const { return (*this)(a.c_str(), b.c_str()); }
    bool operator()(const CStringBuffer& a, const CStringBuffer& b) const { return (*this)(a.Data(), b.Data()); }
    bool operator()(const char* a, const char* b) const { return CompareStrings(a, b, m_caseSensitive) < 0; }

private:
    bool m_caseSensitive;
};
