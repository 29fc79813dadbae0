#pragma once
// Callback objects bound to a member function: CCallback registers itself for
// one callback structure's id while it lives; CCallResult waits for the answer
// to one call handle at a time (a new Set replaces the pending one, so a late
// answer to the replaced call is not delivered). Neither can be copied: the
// service holds their addresses.

#include "platform/userservice/UserServiceApi.h"

template <class TObject, class TData>
class CCallback : public CCallbackBase
{
public:
    using THandler = void (TObject::*)(TData*);

    CCallback(TObject* object, THandler handler)
        : m_object(object)
        , m_handler(handler)
    {
        SteamAPI_RegisterCallback(this, TData::CallbackId);
    }
    ~CCallback() override { Unregister(); }
    CCallback(const CCallback&) = delete;
    CCallback& operator=(const CCallback&) = delete;

    void Unregister()
    {
        if (m_registered)
            SteamAPI_UnregisterCallback(this, TData::CallbackId);
        m_registered = false;
    }
    bool IsRegistered() const { return m_registered; }

    void Run(const void* data, bool) override
    {
        TData copy = *static_cast<const TData*>(data);
        (m_object->*m_handler)(&copy);
    }

private:
    TObject* m_object;
    THandler m_handler;
    bool m_registered = true;
};

template <class TObject, class TData>
class CCallResult : public CCallbackBase
{
public:
    using THandler = void (TObject::*)(TData*, bool);

    CCallResult() = default;
    ~CCallResult() override { Cancel(); }
    CCallResult(const CCallResult&) = delete;
    CCallResult& operator=(const CCallResult&) = delete;

    // Forgets the pending call and waits for call (none when 0).
    void Set(SteamAPICall_t call, TObject* object, THandler handler)
    {
        Cancel();
        m_call = call;
        m_object = object;
        m_handler = handler;
        if (call != 0)
            SteamAPI_RegisterCallResult(this, call);
    }
    void Cancel()
    {
        if (m_call != 0)
            SteamAPI_UnregisterCallResult(this, m_call);
        m_call = 0;
    }
    SteamAPICall_t GetCall() const { return m_call; }

    void Run(const void* data, bool ioFailure) override
    {
        m_call = 0; // the service unregisters a call result it delivers
        TData copy = *static_cast<const TData*>(data);
        (m_object->*m_handler)(&copy, ioFailure);
    }

private:
    SteamAPICall_t m_call = 0;
    TObject* m_object = nullptr;
    THandler m_handler = nullptr;
};
