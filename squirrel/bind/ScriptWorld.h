#pragma once
// IScriptWorld: what the script API asks of the world, which stands above
// the script API's library: deleting the entities waiting for deletion at
// once, and the world's script classes and constants (trigger zones), which
// the registration adds when the VM opens and writes with the constants file.
// The application shell installs the world's side (SetScriptWorld) when it
// starts, before the VM opens; without it the requests do nothing.
//
// Thread-safety: installed and called on the thread that runs the VM.

class IExporterImpl;

class IScriptWorld
{
public:
    // The world's deferred deletions, now.
    virtual void DeletePendingEntities() = 0;
    // The world's script classes, into the root table of the running VM.
    virtual void RegisterScriptClasses() {}
    // The world's enumerations, through the constants exporter.
    virtual void ExportScriptConstants(IExporterImpl&) {}

protected:
    ~IScriptWorld() = default;
};

// The installed world side, or null.
IScriptWorld* ScriptWorld();
// Installs it; null removes it.
void SetScriptWorld(IScriptWorld* world);
