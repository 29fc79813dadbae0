#pragma once
// The script API registration: ExportCPPConstants writes the native constants
// to the constants file or fills the VM's constant table; Bind2Squirrel
// registers every script class through bind_internal1 to bind_internal8, in
// that order; each
// defines its classes in a fixed order, a base before the classes derived
// from it and a class before what is added to it. The host reaches both
// through its registration interface, which GSquirrelBindRegistration fills:
// it installs itself during static initialisation, and every program that
// links this library links it (the library forces it in).
//
// Failure: ExportCPPConstants returns false when the file does not open.
// Threads: the thread that runs the VM, before any script runs.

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
void bind_internal1();
void bind_internal2();
void bind_internal3();
void bind_internal4();
void bind_internal5();
void bind_internal6();
void bind_internal7();
void bind_internal8();

// Has the world delete its pending entities now, then updates the decals;
// QMenu.WorldDeletePendingEntities.
void WorldDeletePendingEntities();

} // namespace SquirrelBind

// The registration as the script host's IScriptRegistration.
class CSquirrelBindRegistration final : public IScriptRegistration
{
public:
    bool ExportConstants(bool toFile, bool flag) override { return SquirrelBind::ExportCPPConstants(toFile, flag); }
    void Register() override { SquirrelBind::Bind2Squirrel(); }
};

extern CSquirrelBindRegistration GSquirrelBindRegistration;
