#pragma once
// A save the scripts ask to be made later, once the level results are on
// screen: the script save-game object fills it (and clears the flag with
// every immediate request), the results window reads it. It lives here, in
// the save system's library, which both the script API and the menus reach.
// Nothing clears the flag after the save is made: a later results window
// with the flag still set saves again with the same values.
//
// Thread-safety: main thread only.

#include "core/base/String.h"

struct SDelayedSaveRequest
{
    bool m_requested = false;
    String m_levelName;
    String m_checkpoint;
    bool m_isUberfinalSafe = false;
};

inline SDelayedSaveRequest GDelayedSave;
