#pragma once
// Helpers shared by the tests of the two interned string kinds.

#include "core/system/Mutex.h"

#include <string>

// The container that holds text in the table of TString, or null.
template <class TString>
typename TString::CStringContainer* TableEntry(const typename TString::CharType* text)
{
    CMutex::CScopedLock lock(&GRefCountedObjectMutex);
    return TString::m_allStrings.Find(typename TString::BufferType(text));
}

// The text of s, embedded zero units included.
template <class TString>
std::basic_string<typename TString::CharType> TextOf(const TString& s)
{
    return std::basic_string<typename TString::CharType>(s.c_str(), static_cast<size_t>(s.Length()));
}
