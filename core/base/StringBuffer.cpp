#include "core/base/StringBuffer.h"

#include "core/base/TextBufferImpl.h"

template class TTextBuffer<char, uint32_t, CStringBuffer>;

CStringBuffer CStringBuffer::FromInt64(int64_t value)
{
    char text[256];
    const int n = FormatText(text, sizeof(text), "%lld", static_cast<long long>(value));
    return CStringBuffer(text, n);
}
