#pragma once
// Stand-in for the script value tweaker window of the developer tools until
// they are built: only what the script host needs of it, under its real name.
// The host creates one on first request and deletes it through the virtual
// destructor when the VM's owner goes. The developer tools replace this file.

class CSquirrelValueTweaker
{
public:
    CSquirrelValueTweaker() = default;
    virtual ~CSquirrelValueTweaker() = default;
    CSquirrelValueTweaker(const CSquirrelValueTweaker&) = delete;
    CSquirrelValueTweaker& operator=(const CSquirrelValueTweaker&) = delete;
};
