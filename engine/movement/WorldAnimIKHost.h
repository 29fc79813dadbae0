#pragma once
// The world's answers to skeletal IK (IAnimIKHost): agents by id from GWorld,
// their vertical offset and placement after a lift, and the world matrix and
// time step of the skinned mesh that samples with IK. The shell installs it
// in GAnimIKHost when it starts.
//
// Failure: without GWorld no agent is found, and IK solves nothing.
// Threads: the main thread, where skinned meshes sample.

class IAnimIKHost;

IAnimIKHost& WorldAnimIKHost();
