/*
 * Answers the save system's requests by passing each one to the owner of the matter: the input
 * client, the input object, the renderer, the sound restart or the local folder's global. The host
 * has no state of its own.
 */
#include "engine/shell/ShellSaveSystemHost.h"

#include "engine/input/Client.h"
#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/save/SaveSystemHost.h"
#include "engine/shell/SettingObservers.h"
#include "engine/shell/ShellGlobals.h"

namespace
{
class CShellSaveSystemHost : public ISaveSystemHost
{
public:
    // Reads the global at each call, so a host installed before the folder is set still returns
    // the later value.
    String GetLocalDirectory() const override { return GDirectoryLocal; }
    void GetAllBindings(TMap<String, CCommandBind>& out, TMap<String, bool>* unbound) const override
    {
        GClient.GetAllBindings(out, unbound);
    }
    String BindingLine(const String& name, const CCommandBind& bind) const override
    {
        return CClient::BindingLine(name, bind);
    }
    void UnbindAll() override { GClient.UnbindAll(); }
    void RestartSound() override { ResetForceStereo(); }
    void UnlockCursor() override { GInput.SetCursorLocked(false, true); }
    void SetDefaultTexQuality() override { GRender.SetDefaultTexQuality(); }
};
} // namespace

ISaveSystemHost& ShellSaveSystemHost()
{
    static CShellSaveSystemHost host;
    return host;
}
