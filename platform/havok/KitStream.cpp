/*
 * Supplies reader defaults: skipping by reading and discarding, and a peek that reports no bytes.
 */
#include "platform/havok/KitStream.h"

int hkStreamReader::skip(int numBytes)
{
    char scratch[512];
    int skipped = 0;
    // skip(1200) reads 512, 512 and 176 bytes; a short read just leads to another.
    while (skipped < numBytes)
    {
        const int wanted = numBytes - skipped < static_cast<int>(sizeof(scratch)) ? numBytes - skipped
                                                                                  : static_cast<int>(sizeof(scratch));
        const int got = read(scratch, wanted);
        if (got <= 0)
            break;
        skipped += got;
    }
    return skipped;
}

int hkStreamReader::peek(void*, int) { return 0; }
