#include "engine/save/SaveSystemHost.h"

namespace
{
// What the save system sees without an application: no local folder, no
// binding and nothing to restart.
class CSaveSystemHostNone : public ISaveSystemHost
{
public:
    String GetLocalDirectory() const override { return StringEmpty; }
    void GetAllBindings(TMap<String, CCommandBind>&, TMap<String, bool>*) const override {}
    String BindingLine(const String&, const CCommandBind&) const override { return StringEmpty; }
    void UnbindAll() override {}
    void RestartSound() override {}
    void UnlockCursor() override {}
    void SetDefaultTexQuality() override {}
};

CSaveSystemHostNone GSaveSystemHostNone;
} // namespace

constinit TInstalledService<ISaveSystemHost> GSaveSystemHost{GSaveSystemHostNone};
