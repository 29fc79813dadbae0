// Fuzz target of the regular-expression engine: the input's first line is a
// pattern, the rest a subject. Any pattern either compiles or fails with a
// message; matching and searching never crash, hang or read outside the text.
#include "external/squirrel/sqstdlib/sqstdrex.h"

#include "tests/external/squirrel/ScriptMachine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Patterns and subjects of script size keep each run short.
    if (size > 512)
        return 0;
    // Patterns live in the script allocator.
    SharedScriptMachine();

    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\n');
    const std::string pattern = input.substr(0, split).c_str();
    const std::string subject = split == std::string::npos ? std::string() : input.substr(split + 1);

    const SQChar* error = nullptr;
    SQRex* rex = sqstd_rex_compile(pattern.c_str(), &error);
    if (!rex)
    {
        if (!error)
            std::abort();
        return 0;
    }
    sqstd_rex_match(rex, subject.c_str());
    // The subject as bytes without a terminator, so a read past its end shows.
    char* bytes = static_cast<char*>(std::malloc(subject.empty() ? 1 : subject.size()));
    subject.copy(bytes, subject.size());
    const SQChar* begin = nullptr;
    const SQChar* end = nullptr;
    if (sqstd_rex_searchrange(rex, bytes, bytes + subject.size(), &begin, &end))
    {
        if (begin < bytes || end < begin || end > bytes + subject.size())
            std::abort();
        for (SQInteger n = 0; n < sqstd_rex_getsubexpcount(rex); n++)
        {
            SQRexMatch m;
            if (!sqstd_rex_getsubexp(rex, n, &m))
                std::abort();
            if (m.begin && (m.begin < bytes || m.begin + m.len > bytes + subject.size()))
                std::abort();
        }
    }
    std::free(bytes);
    sqstd_rex_free(rex);
    return 0;
}
