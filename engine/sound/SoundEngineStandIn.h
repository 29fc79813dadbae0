#pragma once
// Stand-in for the sound engine until it is built: only the two calls the
// script host makes around the world script's Update, under their real names.
// Both are empty in the real engine too. The sound engine replaces this file.

class CSoundEngine
{
public:
    void MarkForWrite() {}
    void UnmarkForWrite() {}
};

extern CSoundEngine GSoundEngine;
