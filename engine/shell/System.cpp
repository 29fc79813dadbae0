// The application object's construction and its one global.
#include "engine/shell/System.h"

#include "core/files/FileSystem.h"
#include "core/system/Machine.h"
#include "core/system/Timer.h"
#include "engine/resource/ResourceDataConverters.h"
#include "engine/shell/SystemServices.h"

namespace
{
// Above this much virtual memory the particle code may use larger pools.
constexpr int64_t LargeAddressSpaceBytes = 0xAF000000;
} // namespace

// Built with the other global objects of the program, after the script
// strings and before the command registry (see game/Globals.cpp).
__attribute__((init_priority(135))) CSystem GSystem;

CSystem::CSystem()
{
    PlugShellIntoCore();
    m_counterFrequency = QZSys::GetTSCFrequency();
    m_lastCounter = QZSys::GetTSCValue();
    m_largeAddressSpace = QZSys::GetTotalVirtualMemorySize() > LargeAddressSpaceBytes;
    // The texture (8) and shader (9) converters of the key=value data files.
    RegisterResourceDataConverters(GFileSystem);
}

CSystem::~CSystem() { delete m_initThread; }
