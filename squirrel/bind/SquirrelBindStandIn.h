#pragma once
// Stand-in for the script API registration until it is built: only what the
// script host calls and what reaches the host from scripts, under the real
// names. ExportCPPConstants writes the constants file or fills the VM's
// constant table (with an empty constant list here); Bind2Squirrel registers
// the host's own script functions (RegisterWorld and RegisterTemplatesManager,
// also on QSystem, and ListenToCVar) and the world's deferred deletion (WorldDeletePendingEntities,
// through squirrel/bind/ScriptWorld.h) as root-table functions, and the
// stand-in managers' classes (squirrel/bind/ScriptManagersStandIn.h). The host reaches both through its
// registration interface, which GSquirrelBindRegistration fills: it installs
// itself during static initialisation, and every program that links this
// library links it (the library forces it in). The real registration
// replaces this file and its source.
//
// Failure: ExportCPPConstants returns false when the file does not open.
// Threads: the thread that runs the VM.

#include "external/squirrel/include/squirrel.h"
#include "squirrel/host/ScriptInterface.h"

namespace SquirrelBind
{
// Sets CONST_VERSION_RUNTIME and exports every native constant, to
// "main/common/cppConst.nut" under the script sources folder or into the VM's
// constant table.
bool ExportCPPConstants(bool toFile, bool flag);
// Registers the script API into the root table.
void Bind2Squirrel();

// Has the world delete its pending entities now (nothing without a world).
SQInteger WorldDeletePendingEntities(HSQUIRRELVM vm);

} // namespace SquirrelBind

// The registration as the script host's IScriptRegistration.
class CSquirrelBindRegistration final : public IScriptRegistration
{
public:
    bool ExportConstants(bool toFile, bool flag) override { return SquirrelBind::ExportCPPConstants(toFile, flag); }
    void Register() override { SquirrelBind::Bind2Squirrel(); }
};

extern CSquirrelBindRegistration GSquirrelBindRegistration;
