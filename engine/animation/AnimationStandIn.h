#pragma once
// Stand-in for the blend-tree factory and the animation events cache until
// they are built: their start and stop calls, under the real names. The
// animation subsystems replace this file.

class CBlendTreeFactory
{
public:
    static void Init() {}
    static void Shutdown() {}
};

class CAnimationEventsCache
{
public:
    static void Shutdown() {}
};
