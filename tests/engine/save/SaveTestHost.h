#pragma once
// The save system's view of the application for its tests: a test's folder
// as the local folder, the real input client's bindings, and the restarts a
// profile's settings ask for counted.
#include "engine/input/Client.h"
#include "engine/save/SaveSystemHost.h"

class CTestSaveSystemHost : public ISaveSystemHost
{
public:
    String GetLocalDirectory() const override { return m_localDirectory; }
    void GetAllBindings(TMap<String, CCommandBind>& out, TMap<String, bool>* unbound) const override
    {
        GClient.GetAllBindings(out, unbound);
    }
    String BindingLine(const String& name, const CCommandBind& bind) const override
    {
        return CClient::BindingLine(name, bind);
    }
    void UnbindAll() override { GClient.UnbindAll(); }
    void RestartSound() override { ++m_soundRestarts; }
    void UnlockCursor() override { ++m_cursorUnlocks; }
    void SetDefaultTexQuality() override {}

    String m_localDirectory;
    int m_soundRestarts = 0;
    int m_cursorUnlocks = 0;
};
