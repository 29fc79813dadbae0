#pragma once
// Sound projects written by the sound writer and installed as the file
// system's in-memory files under "data/sound/", where the sound engine reads
// them: for the tests and benches that need an engine over projects of their
// own.
//
// Failure: a project that cannot be written installs nothing. Threads: the
// caller's (the file system locks its own lists).

#include "core/files/FileSystem.h"
#include "tools/soundwriter/SoundWriter.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace SoundProjectFiles
{
// Every file of folder as the in-memory file "data/sound/<its path>", each
// path added to paths when given; the folder goes.
inline void InstallFolder(const std::filesystem::path& folder, std::vector<std::string>* paths = nullptr)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string path = "data/sound/" + std::filesystem::relative(entry.path(), folder).generic_string();
        GFileSystem.SetVirtualFile(String(path.c_str()), bytes.data(), static_cast<uint32_t>(bytes.size()));
        if (paths)
            paths->push_back(path);
    }
    std::filesystem::remove_all(folder);
}

// Writes project as "data/sound/<file>" with its sounds, in memory.
inline void Install(const SoundProjectFile::SProject& project, const std::vector<SoundWriter::SSoundData>& sounds,
                    const std::string& file)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("sound_project_" + std::to_string(getpid()));
    if (SoundWriter::WriteProject(project, sounds, folder.string(), file))
        InstallFolder(folder);
}
} // namespace SoundProjectFiles
