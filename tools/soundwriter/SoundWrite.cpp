// soundwrite: writes the sample data's event projects and their sounds.
//
//     soundwrite sample <folder>
//
// Writes global.fev, gui.fev, music.fev and vo.fev into the folder (the data's
// "sound" folder), each project's sounds in "<wave bank>.fsb/" beside it
// (SampleSounds.h).
//
// Exit status: 0 when every file was written; 1 when one could not be
// (message on standard error); 2 for a bad command line.

#include "tools/common/LaunchFolder.h"
#include "tools/soundwriter/SampleSounds.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3 || std::string(argv[1]) != "sample")
    {
        std::fputs("usage: soundwrite sample <folder>\n", stderr);
        return 2;
    }
    const std::filesystem::path folder = FromLaunchFolder(argv[2]);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return SoundWriter::WriteSampleSounds(folder.string()) ? 0 : 1;
}
