#pragma once
// Stand-in for the in-game console until it is built: its start, render and
// stop calls, under the real names. The console replaces this file.

class CConsole
{
public:
    void Init() {}
    void PostRenderInit() {}
    void Render() {}
    void Shutdown() {}
};

inline CConsole GConsole;
