#pragma once
// The interning hash of the string tables: MurmurHash2 (multiplier
// 0x5BD1E995, shift 24) over at most the first 128 bytes of a text, seeded
// with 0x8F4AA814 XOR the number of bytes hashed. Wide texts hash the bytes of
// their units in little-endian order.

#include <cstdint>

uint32_t GInternHash(const void* bytes, uint32_t byteCount);
