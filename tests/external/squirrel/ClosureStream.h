#pragma once
// An in-memory closure stream for the tests and the fuzz target: the write
// function appends, the read function hands out the bytes in order, and
// either can be told to fail after a number of bytes.

#include "external/squirrel/include/squirrel.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

struct SMemoryStream
{
    std::vector<uint8_t> bytes;
    size_t readPos = 0;
    size_t limit = SIZE_MAX; // bytes a write may reach before it fails
    unsigned emptyWrites = 0;

    static SQInteger Write(SQUserPointer up, SQUserPointer data, SQInteger size)
    {
        SMemoryStream* s = static_cast<SMemoryStream*>(up);
        if (size == 0)
            s->emptyWrites++;
        if (s->bytes.size() + static_cast<size_t>(size) > s->limit)
            return 0;
        const uint8_t* p = static_cast<const uint8_t*>(data);
        s->bytes.insert(s->bytes.end(), p, p + size);
        return size;
    }

    static SQInteger Read(SQUserPointer up, SQUserPointer data, SQInteger size)
    {
        SMemoryStream* s = static_cast<SMemoryStream*>(up);
        const size_t n = std::min(static_cast<size_t>(size), s->bytes.size() - s->readPos);
        if (n)
            std::memcpy(data, s->bytes.data() + s->readPos, n);
        s->readPos += n;
        return static_cast<SQInteger>(n);
    }
};
