#pragma once
// CUniStringBuffer: the mutable wide text from which UniString values are
// built and on which text operations run (see TTextBuffer for the
// operations). A unit is the platform's 32-bit wide character; texts hold
// code points as single units, with no surrogates and no normalisation.

#include "core/base/TextBuffer.h"

#include <cstdint>

class CUniStringBuffer : public TTextBuffer<wchar_t, int32_t, CUniStringBuffer>
{
    using Base = TTextBuffer<wchar_t, int32_t, CUniStringBuffer>;
    friend Base;

public:
    using Base::Base;

    // Units in use, the terminator included (1 for the empty text).
    int32_t Count() const { return Size(); }
};

extern template class TTextBuffer<wchar_t, int32_t, CUniStringBuffer>;
