#pragma once
// The blend-tree table of the sample animated system (a door on a hinge and
// a swinging platform): a simplified tree (class 48) with "closed" (the
// default state) and "open" (looping); the clips need not load for the
// states to run. Shared by the physics tests and the animation benchmark.

#include "squirrel/host/ScriptObject.h"

inline CScriptObject AnimatedSystemTree()
{
    CScriptObject open = CScriptObject::CreateTable();
    open.Set("Animation", "open");
    open.Set("Loop", true);
    CScriptObject animations = CScriptObject::CreateTable();
    animations.Set("closed", "closed");
    animations.SetValue("open", open);
    CScriptObject tree = CScriptObject::CreateTable();
    tree.Set("Class", 48);
    tree.Set("DefaultState", "closed");
    tree.SetValue("Animations", animations);
    return tree;
}
