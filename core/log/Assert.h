#pragma once
// Assertions and warnings. Both are logged and never stop the program; a
// warning then shows the warning box (MessageBox.h), which blocks the calling
// thread until it is closed (where no display exists it goes to standard
// error and returns at once).
//
// Two macros build on them:
// - IRONVALE_ASSERT(condition) checks an invariant the code states. It is
//   compiled in the checked trees only (IRONVALE_CHECKED: the sanitizer,
//   ThreadSanitizer and CI's unoptimised trees), where a false condition is
//   logged as an assertion and stops the program, so that the test that broke
//   the rule fails there. Elsewhere the condition is not evaluated (it still
//   compiles). Keep it cheap where it stands on a hot path.
// - IRONVALE_VERIFY_OR_RETURN(condition, result...) is the failure of a call
//   that goes on in every tree: a false condition is logged as an assertion
//   with its file and line, and the calling function returns (the result, if
//   one is given).

// Logs "ASSERT! file(line): text" as an error; returns true.
bool GDoAssert(const char* file, unsigned line, const char* text);

// Logs "WARNING! file(line): text" as a warning, then shows the warning box.
void GDoWarning(const char* file, unsigned line, const char* text);
// Logs "WARNING! text" as a warning, then shows the warning box.
void GDoWarning(const char* text);

// Logs the assertion and stops the program (the checked trees' failed check).
[[noreturn]] void GDoCheckFailed(const char* file, unsigned line, const char* text);

#if IRONVALE_CHECKED
#define IRONVALE_ASSERT(condition) ((condition) ? static_cast<void>(0) : GDoCheckFailed(__FILE__, __LINE__, #condition))
#else
#define IRONVALE_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#endif

#define IRONVALE_VERIFY_OR_RETURN(condition, ...)      \
    do                                                 \
    {                                                  \
        if (!(condition))                              \
        {                                              \
            GDoAssert(__FILE__, __LINE__, #condition); \
            return __VA_ARGS__;                        \
        }                                              \
    } while (false)
