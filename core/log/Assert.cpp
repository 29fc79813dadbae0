/*
 * Writes each failure to GLogSystem as an error or warning before anything that can block or end
 * the program, so the line is recorded even if nobody closes the box.
 */
#include "core/log/Assert.h"

#include "core/log/Log.h"
#include "core/log/messagebox/MessageBox.h"

#include <cstdio>
#include <cstdlib>

bool GDoAssert(const char* file, unsigned line, const char* text)
{
    GLogSystem.PrintF(nullptr, LOG_ERROR, "ASSERT! %s(%i): %s\n", file, static_cast<int>(line), text);
    return true;
}

void GDoWarning(const char* file, unsigned line, const char* text)
{
    GLogSystem.PrintF(nullptr, LOG_WARNING, "WARNING! %s(%i): %s\n", file, static_cast<int>(line), text);
    DoWarning(file, line, text);
}

void GDoWarning(const char* text)
{
    GLogSystem.PrintF(nullptr, LOG_WARNING, "WARNING! %s\n", text);
    DoWarning(nullptr, 0, text);
}

void GDoCheckFailed(const char* file, unsigned line, const char* text)
{
    GDoAssert(file, line, text);
    // The log may not reach a console (a test's log folder): say it there too.
    std::fprintf(stderr, "ASSERT! %s(%u): %s\n", file, line, text);
    // abort runs no destructors, so both reports must be written before it.
    std::abort();
}
