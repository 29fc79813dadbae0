#pragma once
// IScriptWorld: what the script API asks of the world, which stands above
// the script API's library: deleting the entities waiting for deletion at
// once. The application shell installs the world's side (SetScriptWorld)
// when it starts; without it the request does nothing.
//
// Thread-safety: installed and called on the thread that runs the VM.

class IScriptWorld
{
public:
    // The world's deferred deletions, now.
    virtual void DeletePendingEntities() = 0;

protected:
    ~IScriptWorld() = default;
};

// The installed world side, or null.
IScriptWorld* ScriptWorld();
// Installs it; null removes it.
void SetScriptWorld(IScriptWorld* world);
