// sqcompile: the script compiler tool. Compiles every ".nut" file of a source
// folder with the VM's compiler and writes each as a compiled closure under
// the output folder, at the same relative path.
//
//     sqcompile [-r] -i <source folder> -o <output folder> [-x] [-d <file>]...
//
//   -r  walk the subfolders too
//   -x  write the compiled files (without it the files are only checked)
//   -d  a file of constant definitions, compiled first so that every script
//       sees its constants (a missing one is skipped with a warning)
//
// Exit status: 0 when every file compiled, 1 when any did not (the compiler's
// message is printed on standard error as "<file>:<line>:<column>: <text>"),
// 2 for a bad command line or an output file that cannot be written.

#include "external/squirrel/include/squirrel.h"
#include "squirrel/memory/SquirrelAllocator.h"
#include "tools/common/WholeFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
struct SOptions
{
    bool recursive = false;
    bool write = false;
    std::string input;
    std::string output;
    std::vector<std::string> definitions;
};

void PrintCompileError(HSQUIRRELVM, const SQChar* description, const SQChar* source, SQInteger line, SQInteger column)
{
    std::fprintf(stderr, "%s:%lld:%lld: %s\n", source, static_cast<long long>(line), static_cast<long long>(column),
                 description);
}

void PrintFromScript(HSQUIRRELVM, const SQChar*, ...) {}

bool ParseArguments(int argc, char** argv, SOptions& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string word = argv[i];
        const bool hasValue = i + 1 < argc;
        if (word == "-r")
            options.recursive = true;
        else if (word == "-x")
            options.write = true;
        else if (word == "-i" && hasValue)
            options.input = argv[++i];
        else if (word == "-o" && hasValue)
            options.output = argv[++i];
        else if (word == "-d" && hasValue)
            options.definitions.push_back(argv[++i]);
        else
            return false;
    }
    return !options.input.empty() && (!options.write || !options.output.empty());
}

bool ReadWhole(const fs::path& path, std::string& text)
{
    if (!ReadWholeFile(path, text))
        return false;
    // A UTF-8 mark is not part of the source.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    return true;
}

// Compiles the file and leaves its closure on the stack; false (message
// printed) when it does not compile.
bool Compile(HSQUIRRELVM vm, const fs::path& path)
{
    std::string text;
    if (!ReadWhole(path, text))
    {
        std::fprintf(stderr, "%s: cannot read\n", path.string().c_str());
        return false;
    }
    return sq_compilebuffer(vm, text.data(), static_cast<SQInteger>(text.size()), path.string().c_str(), SQTrue) >= 0;
}

SQInteger WriteToFile(SQUserPointer file, SQUserPointer bytes, SQInteger size)
{
    return static_cast<SQInteger>(std::fwrite(bytes, 1, static_cast<size_t>(size), static_cast<FILE*>(file)));
}

bool WriteClosure(HSQUIRRELVM vm, const fs::path& target)
{
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    FILE* file = std::fopen(target.string().c_str(), "wb");
    if (!file)
        return false;
    const bool written = sq_writeclosure(vm, &WriteToFile, file) >= 0;
    return std::fclose(file) == 0 && written;
}

std::vector<fs::path> ScriptFiles(const SOptions& options)
{
    std::vector<fs::path> files;
    std::error_code error;
    auto take = [&](const fs::directory_entry& entry)
    {
        if (entry.is_regular_file() && entry.path().extension() == ".nut")
            files.push_back(entry.path());
    };
    if (options.recursive)
        for (const auto& entry : fs::recursive_directory_iterator(options.input, error))
            take(entry);
    else
        for (const auto& entry : fs::directory_iterator(options.input, error))
            take(entry);
    std::sort(files.begin(), files.end());
    return files;
}

int Run(HSQUIRRELVM vm, const SOptions& options)
{
    for (const std::string& definition : options.definitions)
    {
        if (!fs::exists(definition))
            std::fprintf(stderr, "warning: no definitions file %s\n", definition.c_str());
        else if (!Compile(vm, definition))
            return 1;
        sq_settop(vm, 0);
    }
    if (!fs::is_directory(options.input))
    {
        std::fprintf(stderr, "%s: not a folder\n", options.input.c_str());
        return 2;
    }
    int status = 0;
    for (const fs::path& file : ScriptFiles(options))
    {
        const bool compiled = Compile(vm, file);
        if (!compiled)
            status = 1;
        else if (options.write && !WriteClosure(vm, fs::path(options.output) / fs::relative(file, options.input)))
        {
            std::fprintf(stderr, "%s: cannot write the compiled file\n", file.string().c_str());
            return 2;
        }
        sq_settop(vm, 0);
    }
    return status;
}
} // namespace

int main(int argc, char** argv)
{
    SOptions options;
    if (!ParseArguments(argc, argv, options))
    {
        std::fprintf(stderr, "usage: sqcompile [-r] -i <source folder> -o <output folder> [-x] [-d <file>]...\n");
        return 2;
    }
    CSquirrelAllocator allocator;
    allocator.Initialize();
    GSquirrelAllocator = &allocator;
    HSQUIRRELVM vm = sq_open(1024);
    sq_setprintfunc(vm, &PrintFromScript);
    sq_setcompilererrorhandler(vm, &PrintCompileError);
    const int status = Run(vm, options);
    sq_close(vm);
    GSquirrelAllocator = nullptr;
    return status;
}
