#pragma once
// ISaveSystemHost: what the save system needs of the libraries above it: the
// application's local folder (where "profiles.cfg" and the profiles folder
// lie), the input client's key bindings, listed, written as binding lines and
// removed, and the restarts a profile's settings ask for. The application shell implements it and installs itself
// (GSaveSystemHost) at the start of CSystem::Init; without a host the save
// system sees no local folder and no binding, which is what its tests see
// unless they install their own.
//
// Thread-safety: installed on the main thread before the save system starts;
// the bindings are read on the thread that writes a profile's files.

#include "core/base/InstalledService.h"
#include "core/base/Map.h"
#include "core/base/String.h"
#include "engine/console/CommandBind.h"

class ISaveSystemHost
{
public:
    virtual ~ISaveSystemHost() = default;
    // The local folder, game form, without a trailing separator.
    virtual String GetLocalDirectory() const = 0;
    // Sets out[binding name] for every non-empty binding and, with unbound,
    // unbound[binding name] for every empty one (CClient::GetAllBindings).
    virtual void GetAllBindings(TMap<String, CCommandBind>& out, TMap<String, bool>* unbound) const = 0;
    // The binding as one line of a bindings file, CR LF included; the empty
    // text when it cannot be written as a line (CClient::BindingLine).
    virtual String BindingLine(const String& name, const CCommandBind& bind) const = 0;
    // Removes every key binding (CClient::UnbindAll).
    virtual void UnbindAll() = 0;
    // What a profile's new settings need: the sound engine restarted for
    // its output mode (ResetForceStereo), the mouse cursor unlocked after a
    // video restart, the textures' default quality applied again.
    virtual void RestartSound() = 0;
    virtual void UnlockCursor() = 0;
    virtual void SetDefaultTexQuality() = 0;
};

// The installed host, else one with no folder and no binding.
extern TInstalledService<ISaveSystemHost> GSaveSystemHost;
inline ISaveSystemHost& SaveSystemHost() { return GSaveSystemHost.Get(); }
