#include "engine/shell/ShellSaveSystemHost.h"

#include "engine/input/Client.h"
#include "engine/save/SaveSystemHost.h"
#include "engine/shell/ShellGlobals.h"

namespace
{
class CShellSaveSystemHost : public ISaveSystemHost
{
public:
    String GetLocalDirectory() const override { return GDirectoryLocal; }
    void GetAllBindings(TMap<String, CCommandBind>& out, TMap<String, bool>* unbound) const override
    {
        GClient.GetAllBindings(out, unbound);
    }
    String BindingLine(const String& name, const CCommandBind& bind) const override
    {
        return CClient::BindingLine(name, bind);
    }
};
} // namespace

ISaveSystemHost& ShellSaveSystemHost()
{
    static CShellSaveSystemHost host;
    return host;
}
