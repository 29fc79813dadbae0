#pragma once
// MurmurHash2, 32-bit (multiplier 0x5BD1E995, shift 24), seeded. The
// package index, shader cache, state checksums and the animation nodes'
// identities all hash with it. MurmurHash2Mix is the hash before its final
// avalanche: the value h after the four-byte blocks and the tail, for
// callers that spread the last steps over a wider result themselves.
//
// Bytes are read one by one (little-endian blocks), so the data need not be
// aligned and the result is the same on every platform.
//
// Threads: pure functions.

#include <cstdint>

// h after the body and the tail (seed XOR length to start), not avalanched.
uint32_t MurmurHash2Mix(const void* data, uint32_t length, uint32_t seed);
// The standard MurmurHash2 result.
uint32_t MurmurHash2(const void* data, uint32_t length, uint32_t seed);
