#pragma once
// The plain character-array functions: text comparison of zero-terminated
// 8-bit and wide texts, and the bounded copy and append that always leave a
// terminated text behind. None of them keeps state.

#include <cstddef>

// Compares two terminated texts unit by unit: 0 when they end together with
// all units equal, else -1 when the first differing unit of a is less than
// that of b, else 1. Units compare as signed values (8-bit or 32-bit);
// without caseSensitive both pass through the C library's tolower first,
// which folds only A to Z in the C locale and leaves every unit outside 0 to
// 255 unchanged.
int CompareStrings(const char* a, const char* b, bool caseSensitive);
int CompareStrings(const wchar_t* a, const wchar_t* b, bool caseSensitive);

// The same over exactly n units, without stopping at a terminator: both
// arrays must hold n units or differ before either ends. n <= 0 gives 0.
int CompareStrings(const char* a, const char* b, int n, bool caseSensitive);
int CompareStrings(const wchar_t* a, const wchar_t* b, int n, bool caseSensitive);

// Copies source with its terminator, at most size bytes, then always writes
// a terminator at destination[size - 1]. Size 0 does nothing.
void strncpy_qz(char* destination, size_t size, const char* source);

// Appends source at the terminator of destination (found within its first
// size bytes; position 0 when there is none), never past destination[size -
// 1], then always writes a terminator there. Size 0 does nothing.
void strncat_qz(char* destination, size_t size, const char* source);
