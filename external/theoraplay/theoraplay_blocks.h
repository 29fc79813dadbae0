#pragma once
// The pixel blocks of decoded pictures. A freed picture's block is kept for
// the next picture of the same size (a few blocks, bounded in bytes), so a
// decoder's steady stream of pictures neither asks the C library for memory
// nor has it faulted in afresh: a block freed on the consumer's thread would
// otherwise often go back to the system at once. Sizes are computed in 64
// bits by the callers.
//
// Thread safety: any thread may take and give back blocks.

#include <cstddef>

// A block of bytes from the kept ones or from malloc; null when it cannot
// be allocated.
unsigned char* TakePictureBlock(size_t bytes);
// Keeps the block, which holds bytes, for a later take, or frees it when
// enough are kept; null is ignored.
void GiveBackPictureBlock(unsigned char* block, size_t bytes);
