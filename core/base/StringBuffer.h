#pragma once
// CStringBuffer: the mutable 8-bit text from which String values are built
// and on which text operations run (see TTextBuffer for the operations).

#include "core/base/TextBuffer.h"

#include <cstdint>

class CStringBuffer : public TTextBuffer<char, uint32_t, CStringBuffer>
{
    using Base = TTextBuffer<char, uint32_t, CStringBuffer>;
    friend Base;

public:
    using Base::Base;

    static CStringBuffer FromInt64(int64_t value);
};

extern template class TTextBuffer<char, uint32_t, CStringBuffer>;
