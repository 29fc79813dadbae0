#pragma once
// TGA files: true-colour, grey and colour-mapped images, plain or run-length
// coded, with 8, 16, 24 or 32 bits per pixel. Output rows run top to bottom;
// 24- and 32-bit pixels come out red first, 16-bit pixels keep their two
// stored bytes.
//
// Failure: false (the reader) or null (the image decoder). A file whose rows,
// packets or colour map run past its buffer, a colour map without entries,
// and an image of more than ImageMaxPixelBytes are refused.
//
// Thread-safety: no state; any thread.

struct Image;

// Colour-map type 0 or 1, image type 1, 2, 3, 9, 10 or 11, width and height
// not 0, and 8, 16, 24 or 32 bits per pixel; bytes past the end read as 0.
bool TGAIsTGA(const void* data, unsigned long size);

// Decodes into a new pixel block (C allocator, released by the caller with
// free) of byteCount bytes; glPixelFormat is GL_RED, GL_RG, GL_RGB or GL_RGBA
// for one to four bytes per pixel.
bool TGAGetTexture(const void* data, unsigned long size, void** pixels, unsigned long* byteCount,
                   unsigned* glPixelFormat, unsigned* width, unsigned* height);
