// Any bytes read as an event project file.

#include "platform/soundevent/SoundProjectFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SoundProjectFile::SProject project;
    LayerString error;
    if (SoundProjectFile::Read(data, size, project, error))
        SoundProjectFile::Write(project);
    return 0;
}
