#pragma once
// Counts and sizes printed with K, M, G and T suffixes in steps of a unit
// (1024 for memory, 1000 for counts): below the unit the value itself, else
// value / unit^k with two decimals and the suffix ("1.50M"). The divisions
// are made in single precision.

#include <cstddef>
#include <cstdint>

// The longest text SprintfNumber can write, its terminator included.
inline constexpr size_t SprintfNumberBufferSize = 48;

// Writes into buffer, which holds at least SprintfNumberBufferSize bytes, and
// returns it.
char* SprintfNumber(int64_t value, char* buffer, float base);

// The same in wide characters into a buffer of size units (output that does
// not fit is cut); returns buffer.
wchar_t* SprintfLocNumber(int64_t value, wchar_t* buffer, size_t size, float base);
