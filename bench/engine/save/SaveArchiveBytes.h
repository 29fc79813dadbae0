#pragma once
// A save archive's bytes as the game writes one: meta (difficulty 1, level
// "levels/sample", a timestamp after the index), a bin of script data and a
// level shot; empty when it cannot be written.
#include "engine/save/SaveArchive.h"
#include "engine/save/SaveSystem.h"

#include <string>
#include <vector>

inline std::string SaveArchiveBytes(int index, const std::string& bin, const std::string& shot)
{
    std::vector<char> work(CSaveSystem::ARCHIVE_BUFFER_SIZE);
    CSaveArchiveWriter writer(work.data(), uint32_t(work.size()));
    const std::string meta = "<meta checkpoint=\"cp\" difficulty=\"1\" level=\"levels/sample\" version=\"2.0\" "
                             "timestamp=\"" +
                             std::to_string(1700000000 + index) + "\"/>";
    const bool written = writer.AddEntry(String("meta"), meta.data(), uint32_t(meta.size())) &&
                         writer.AddEntry(String("bin"), bin.data(), uint32_t(bin.size())) &&
                         writer.AddEntry(String("screenshot"), shot.data(), uint32_t(shot.size())) && writer.Finish();
    return written ? std::string(work.data(), writer.Length()) : std::string();
}
