/*
 * Prints an integer either exactly or as a scaled figure with a suffix letter. Both printers let
 * Scale choose the suffix and then format into the caller's buffer, so narrow and wide output
 * agree on the figures.
 */
#include "core/base/SprintfNumber.h"

#include <cmath>
#include <cstdio>
#include <cwchar>

namespace
{
// The scaled value and the index of its suffix (0 for none).
struct SScaled
{
    float value;
    int suffix;
};

SScaled Scale(int64_t value, float base)
{
    const float magnitude = std::fabs(static_cast<float>(value));
    float unit = base;
    int suffix = 0;
    while (suffix < 4 && magnitude >= unit)
    {
        ++suffix;
        // The unit stops growing at the fourth suffix, so larger values stay in T.
        if (suffix < 4)
            unit *= base;
    }
    if (suffix == 0)
        return {0.0f, 0};
    // With base 1024, 1536 gives suffix 1 and 1.5, printed "1.50K"; 1048575 is still below the
    // second unit and rounds to "1024.00K".
    float divisor = base;
    for (int i = 1; i < suffix; ++i)
        divisor *= base;
    return {static_cast<float>(value) / divisor, suffix};
}

constexpr char Suffixes[] = " KMGT";
} // namespace

char* SprintfNumber(int64_t value, char* buffer, float base)
{
    const SScaled scaled = Scale(value, base);
    if (scaled.suffix == 0)
        std::snprintf(buffer, SprintfNumberBufferSize, "%lld", static_cast<long long>(value));
    else
        std::snprintf(buffer, SprintfNumberBufferSize, "%.2f%c", static_cast<double>(scaled.value),
                      Suffixes[scaled.suffix]);
    return buffer;
}

wchar_t* SprintfLocNumber(int64_t value, wchar_t* buffer, size_t size, float base)
{
    if (size == 0)
        return buffer;
    buffer[0] = 0;
    const SScaled scaled = Scale(value, base);
    int written;
    if (scaled.suffix == 0)
        written = std::swprintf(buffer, size, L"%li", static_cast<long>(value));
    else
        written = std::swprintf(buffer, size, L"%.2f%lc", static_cast<double>(scaled.value),
                                static_cast<wint_t>(Suffixes[scaled.suffix]));
    // swprintf returns a negative result when the text does not fit, so the last unit is made the
    // terminator.
    if (written < 0)
        buffer[size - 1] = 0;
    return buffer;
}
