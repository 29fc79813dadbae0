#pragma once
// Key-value data files: lines of "key = value", optionally grouped under
// section headers "[name]". Read in a flat form (one map; section headers are
// skipped, so the keys of all sections merge) or a sectioned form (one map per
// section, sections in file order; two sections may share a name).
//
// Reading: the text is cut at every line feed; each line is trimmed of bytes
// 32 and below at both ends (bytes from 128 up are kept), so "\r\n" and "\n"
// line ends read alike. Empty lines and lines beginning with '#' are skipped.
// A line "[...]" (first character '[', last ']') opens a section named by the
// text between the brackets, untrimmed. Any other line is cut at its first
// '='; key and value are trimmed and the later of two equal keys wins. A line
// without '=' is skipped, and so is a key line before the first section
// header in the sectioned form.
//
// Writing: "%s = %s\n" per entry in map order, each section preceded by
// "[%s]\n"; nothing is quoted or escaped and nothing else is written.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Pair.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"

class CFileSystem;
class CFileWriterContainer;

using CKeyValueData = TMap<String, String>;
using CKeyValueSections = TDynArray<TPair<String, TMap<String, String>>>;

// The sectioned read raises the array's capacity to this before reading.
inline constexpr uint32_t KeyValueReservedSections = 1024;

// --- Over text: the text ends at its terminator ---
// Adds the entries of text to data.
void ParseKeyValueText(const char* text, CKeyValueData& data);
// Appends the sections of text to sections; the sections held before are
// never touched.
void ParseKeyValueSections(const char* text, CKeyValueSections& sections);
// One Printf per line; false when a line was not written whole.
bool WriteKeyValueData(CFileWriterContainer& writer, const CKeyValueData& data);
bool WriteKeyValueSections(CFileWriterContainer& writer, const CKeyValueSections& sections);

// --- Over files of the file system (in-memory, loose or packed) ---
// False, data or sections unchanged, when the file is missing or empty.
bool LoadKeyValueData(CFileSystem& fileSystem, const String& path, CKeyValueData& data);
bool LoadKeyValueSections(CFileSystem& fileSystem, const String& path, CKeyValueSections& sections);
// Written beside the file and moved over it (CFileSystem::ReplaceFileWith):
// false, the old file whole, when the file cannot be written.
bool SaveKeyValueData(CFileSystem& fileSystem, const String& path, const CKeyValueData& data);
bool SaveKeyValueSections(CFileSystem& fileSystem, const String& path, const CKeyValueSections& sections);
