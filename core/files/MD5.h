#pragma once
// MD5 message digests (RFC 1321) of memory buffers, as 16 raw bytes or as 32
// lower-case hexadecimal digits. The save system digests save data; the
// version command shows the digest of the compiled scripts.

#include <cstdint>

// Running state of one digest.
struct MD5_CTX
{
    uint32_t bitCount[2]; // message bits so far modulo 2^64, low word first
    uint32_t state[4];    // A, B, C, D
    uint8_t input[64];    // the part of a block received so far
    uint8_t digest[16];   // filled by MD5Final
};

void MD5Init(MD5_CTX* context);
void MD5Update(MD5_CTX* context, const uint8_t* data, uint32_t length);
void MD5Final(MD5_CTX* context);

// A raw digest.
struct CMD5Hash
{
    uint8_t m_bytes[16];

    void Calculate(const void* data, uint32_t length);
};

// Writes the 32 hexadecimal digits of the buffer's digest and a terminator into
// output (at least 33 bytes) and returns output.
char* GCalculateMd5(const void* data, uint32_t length, char* output);
