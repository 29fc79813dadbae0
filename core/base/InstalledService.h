#pragma once
// TInstalledService: the plug-in point of a lower library for a service of a
// higher one. The lower library owns the interface (or the function type)
// and a do-nothing default; the higher one installs its own when it starts.
// Get() always answers a service, so callers never test for null: until
// something is installed, and again after Reset, it answers the default.
// Tests install their own and Reset (or install the one Install answered)
// to put things back.
//
// A hook is a global, constant-initialised so that it is usable from any
// static constructor: the owner's header declares it and the owner's source
// defines it with its default,
//   extern constinit TInstalledService<IWorldHost> GWorldHost;
//   constinit TInstalledService<IWorldHost> GWorldHost{GNoWorldHost};
// TService may be a function type; Get() then answers the function. Where
// the owner is a header only, used by libraries that link nothing of its
// folder, the header defines it: inline constinit ... {default}.
//
// Threads: installing and reading are atomic, so a reader on another thread
// sees either service whole; the services themselves say what they allow.

#include <atomic>

template <class TService>
class TInstalledService
{
public:
    explicit constexpr TInstalledService(TService& fallback)
        : m_fallback(fallback)
        , m_installed(&fallback)
    {
    }
    TInstalledService(const TInstalledService&) = delete;
    TInstalledService& operator=(const TInstalledService&) = delete;

    // The installed service, else the default.
    TService& Get() const { return *m_installed.load(std::memory_order_acquire); }
    // Installs the service; answers the one it replaces.
    TService& Install(TService& service) { return *m_installed.exchange(&service, std::memory_order_acq_rel); }
    // Puts the default back.
    void Reset() { m_installed.store(&m_fallback, std::memory_order_release); }
    // Puts the default back when the service is the installed one (a service
    // that goes away takes itself out, and only itself).
    void Uninstall(TService& service)
    {
        TService* expected = &service;
        m_installed.compare_exchange_strong(expected, &m_fallback, std::memory_order_acq_rel);
    }
    // Whether a service other than the default is installed.
    bool IsInstalled() const { return &Get() != &m_fallback; }

private:
    TService& m_fallback;
    std::atomic<TService*> m_installed;
};
