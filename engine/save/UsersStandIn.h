#pragma once
// Stand-in for the user service until it is built: what the process entry,
// start-up and the frame call of IUsers, under the real names. There is no
// platform user; the language stays as the settings have it. The user
// service replaces this file.

class IUsers
{
public:
    void Init() {}
    void InitResources() {}
    void PostSquirrelInit() {}
    void Update() {}
    void Shutdown() {}
    void ChooseLanguage() const {}
};

inline IUsers GUsers;
