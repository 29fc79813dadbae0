#pragma once
// Stand-in for the user service over Steam until it is built: the interface
// the application shell drives and its one implementation, the global GUsers,
// under their real names. Every operation does nothing yet; the user service
// replaces this file and its source.
//
// Threads: the main thread and the start-up thread, as the shell calls them.

class IUsers
{
public:
    virtual ~IUsers() = default;

    virtual void Init() {}
    virtual void InitResources() {}
    virtual void PostSquirrelInit() {}
    virtual void Update() {}
    virtual void Shutdown() {}
    // Picks the language from the shell's language list.
    virtual void ChooseLanguage() const {}
};

class CUsersSteam : public IUsers
{
};

extern CUsersSteam GUsers;
