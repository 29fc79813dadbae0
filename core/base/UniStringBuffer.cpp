/*
 * Emits the single instantiation that the header's extern template declaration relies on.
 */
#include "core/base/UniStringBuffer.h"

#include "core/base/TextBufferImpl.h"

template class TTextBuffer<wchar_t, int32_t, CUniStringBuffer>;
