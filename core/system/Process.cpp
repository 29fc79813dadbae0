/*
 * Starts external programs through fork and execv, and formats the process's memory use as text.
 * StartProcess has CArguments build the argument vector in the parent; the child inherits a copy
 * of it across the fork and either becomes the program or exits. GetMemoryStats combines the
 * current resident size from /proc with the peak from getrusage.
 */
#include "core/system/Process.h"

#include "core/memory/Memory.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace
{
// The words of a command line, split at every blank, with the null-ended
// argument vector over them.
class CArguments
{
public:
    explicit CArguments(const char* commandLine)
    {
        const size_t length = std::strlen(commandLine);
        m_words = static_cast<char*>(GMallocTagged(length + 1, MEMTAG_STRING));
        std::memcpy(m_words, commandLine, length + 1);
        // n blanks separate n + 1 words, and the vector needs one more slot for the closing null.
        // "a  b" has two blanks, so count is 3 and the four slots hold "a", "", "b" and null.
        size_t count = 1;
        for (size_t i = 0; i < length; ++i)
            count += m_words[i] == ' ' ? 1 : 0;
        m_vector = static_cast<char**>(GMallocTagged((count + 1) * sizeof(char*), MEMTAG_STRING));
        size_t word = 0;
        m_vector[word++] = m_words;
        for (size_t i = 0; i < length; ++i)
        {
            if (m_words[i] == ' ')
            {
                // The blank becomes the word's terminator, so the vector points into m_words and
                // both blocks must live equally long.
                m_words[i] = 0;
                m_vector[word++] = m_words + i + 1;
            }
        }
        m_vector[word] = nullptr;
    }
    ~CArguments()
    {
        GFree(m_vector);
        GFree(m_words);
    }
    CArguments(const CArguments&) = delete;
    CArguments& operator=(const CArguments&) = delete;

    char* const* Vector() const { return m_vector; }

private:
    char* m_words;
    char** m_vector;
};
} // namespace

namespace QZSys
{
bool StartProcess(char* commandLine, bool wait, const char* workingFolder)
{
    // Everything the child needs is made before the fork: in the child of
    // a threaded process nothing may allocate before exec.
    const CArguments arguments(commandLine ? commandLine : "");
    const pid_t child = fork();
    if (child == 0)
    {
        // Changing folder comes before execv, so a relative program name is resolved against
        // workingFolder.
        if (workingFolder && chdir(workingFolder) != 0)
            _exit(127);
        execv(arguments.Vector()[0], arguments.Vector());
        _exit(127); // never back into the caller's code
    }
    if (child < 0)
        return false;
    if (wait)
        waitpid(child, nullptr, WNOHANG);
    return true;
}

bool StartProcessLogOutput(const char* /*commandLine*/, const char* /*text*/) { return false; }

int GetMemoryStats(char* buffer, int size, bool /*flag*/)
{
    uint32_t commit = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r"))
    {
        long residentPages = 0;
        // The first field, the total size, is skipped; the second is the resident page count. The
        // shift applies to the whole product: 25600 pages of 4096 bytes give 104857600 >> 20 = 100
        // MB. If the read fails, commit stays 0.
        if (std::fscanf(statm, "%*s%ld", &residentPages) == 1)
            commit = static_cast<uint32_t>(residentPages) * static_cast<uint32_t>(sysconf(_SC_PAGESIZE)) >> 20;
        std::fclose(statm);
    }
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in kilobytes, hence the factor 1024 before the shift to MB.
    const uint32_t peak = static_cast<uint32_t>(usage.ru_maxrss) * 1024u >> 20;
    // A size of 0 or less passes a null buffer, and snprintf then only measures the text.
    return std::snprintf(size > 0 ? buffer : nullptr, size > 0 ? static_cast<size_t>(size) : 0,
                         "Memory commit: %d MB, peak %d MB", static_cast<int>(commit), static_cast<int>(peak));
}

void ScanMemory(uint64_t /*value*/) {}
} // namespace QZSys
