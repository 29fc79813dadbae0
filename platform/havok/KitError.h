#pragma once
// The physics kit's error singleton: every kit message (reports, warnings,
// asserts, errors) goes to the installed hkError, which decides what is shown
// and answers whether the caller should stop. hkBaseSystem::init installs the
// kit's own, which passes the messages to the report function given there;
// the engine replaces it with its own handler.
//
// The layer's own warnings carry message ids of their own, none of those the
// engine disables, and are raised with hkRaiseWarning.
//
// Threads: the singleton is installed and replaced on the start-up thread
// while no other thread uses the kit; messages come from any thread, and what
// a handler does with them is its own concern.

#include "platform/havok/KitBase.h"

class hkError : public hkReferencedObject
{
public:
    // Message levels.
    enum Message
    {
        MESSAGE_REPORT = 0,
        MESSAGE_WARNING = 1,
        MESSAGE_ASSERT = 2,
        MESSAGE_ERROR = 3
    };

    // One message; the answer is non-zero when the caller should stop.
    virtual int message(Message level, int id, const char* text, const char* file, int line) = 0;
    virtual void setEnabled(int id, hkBool enabled) = 0;
    virtual hkBool isEnabled(int id) = 0;
    // Messages below the level are dropped.
    virtual void setMinimumMessageLevel(Message level) = 0;
    virtual Message getMinimumMessageLevel() = 0;
    virtual void enableAll() = 0;
    // Brackets of a group of messages.
    virtual void sectionBegin(int id, const char* sectionName) = 0;
    virtual void sectionEnd() = 0;

    // The installed singleton; only valid between hkBaseSystem::init and
    // quit (hasInstance tells).
    static hkError& getInstance();
    static bool hasInstance();
    // Installs error as the singleton and takes over the caller's reference;
    // the caller releases the previous one's reference itself first (null
    // installs nothing).
    static void replaceInstance(hkError* error);
};

// The kit's own handler, with the caller's one reference; its messages go
// to the base system's report function.
hkError* hkCreateDefaultError();

// Raises a layer warning through the singleton; dropped when none is
// installed. The answer is the singleton's.
int hkRaiseWarning(int id, const char* text, const char* file, int line);

#define HK_KIT_WARN(id, text) hkRaiseWarning((id), (text), __FILE__, __LINE__)
