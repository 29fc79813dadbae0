// The kept blocks lie in a small array under one lock; a take scans it for
// an equal size, a give-back fills a free entry while the bound allows.

#include "external/theoraplay/theoraplay_blocks.h"

#include <cstdlib>
#include <mutex>
#include <new>

namespace
{
constexpr int KeptBlocks = 8;
constexpr size_t KeptBytesLimit = size_t(32) << 20;

struct SKeptBlock
{
    unsigned char* m_block = nullptr;
    size_t m_bytes = 0;
};

struct SKeptBlocks
{
    std::mutex m_lock;
    SKeptBlock m_blocks[KeptBlocks]; // guarded by m_lock
    size_t m_bytes = 0;              // guarded by m_lock
};

// Never destroyed: a picture may still be freed while the process's
// statics are torn down.
SKeptBlocks& Kept()
{
    alignas(SKeptBlocks) static unsigned char storage[sizeof(SKeptBlocks)];
    static SKeptBlocks* const kept = new (storage) SKeptBlocks;
    return *kept;
}
} // namespace

unsigned char* TakePictureBlock(size_t bytes)
{
    SKeptBlocks& kept = Kept();
    {
        std::lock_guard<std::mutex> lock(kept.m_lock);
        for (SKeptBlock& entry : kept.m_blocks)
        {
            if (entry.m_block && entry.m_bytes == bytes)
            {
                unsigned char* block = entry.m_block;
                entry = {};
                kept.m_bytes -= bytes;
                return block;
            }
        }
    }
    return static_cast<unsigned char*>(std::malloc(bytes));
}

void GiveBackPictureBlock(unsigned char* block, size_t bytes)
{
    if (!block)
        return;
    SKeptBlocks& kept = Kept();
    {
        std::lock_guard<std::mutex> lock(kept.m_lock);
        if (kept.m_bytes + bytes <= KeptBytesLimit)
        {
            for (SKeptBlock& entry : kept.m_blocks)
            {
                if (!entry.m_block)
                {
                    entry = {block, bytes};
                    kept.m_bytes += bytes;
                    return;
                }
            }
        }
    }
    std::free(block);
}
