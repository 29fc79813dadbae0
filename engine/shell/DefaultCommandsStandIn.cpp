// Stand-in for the default command set until it is built: only "quit", which
// ends the run through CSystem::Quit(true) once start-up has reached stage 5
// (before that it refuses without a message, like every default command). The
// default command set replaces this file.
#include "engine/console/Commands.h"
#include "engine/console/Globals.h"
#include "engine/shell/System.h"

namespace
{
bool QuitCommand(CCommands::ECommandCall mode, const TDynArray<String>&, CCommands::CCommandCallReturn&)
{
    if (mode != CCommands::eCommandCallExecute || GSystem.GetInitStage() < 5)
        return false;
    GSystem.Quit(true);
    return true;
}
} // namespace

struct SDefaultCommandsStandIn
{
    SDefaultCommandsStandIn()
    {
        GCommands.RegisterFunction(GCommandQuit, &QuitCommand, CCommands::eCommandCallExecute);
    }
};

// After the command names (138); forced into every program that links the shell.
__attribute__((init_priority(139))) SDefaultCommandsStandIn GDefaultCommandsStandIn;
