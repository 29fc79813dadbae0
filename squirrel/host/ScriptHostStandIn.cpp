#include "squirrel/host/ScriptHostStandIn.h"

#include "squirrel/host/ScriptObject.h"

namespace
{
// Built on first use and never destroyed: it may be read after other globals
// are gone. Whoever sets it clears it before the VM closes.
CScriptObject& RootHandle()
{
    static CScriptObject* root = new CScriptObject;
    return *root;
}
} // namespace

const CScriptObject& GetScriptHostRootTable() { return RootHandle(); }

void SetScriptHostRootTable(const CScriptObject& root) { RootHandle() = root; }
