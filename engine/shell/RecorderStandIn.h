#pragma once
// Stand-in for the gameplay recorder until it is built: the one call the frame
// loop makes, under its real name. The recorder replaces this file.

class CRecorder
{
public:
    // Per-frame work of an open recording; nothing is ever recording here.
    void Update() {}
};
