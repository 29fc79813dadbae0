#pragma once
// The application's side of the Vuriviru trees (engine/vuriviru/
// VuriviruStandIn.h): the system object's pause word and frame number, the
// input client's cursor, the menus' key-binding placeholders of texts, GWorld's active camera for the stereo crosshair and for drawing
// (its matrices, position and stereo shift)
// and the physics world's ray cast. CSystem installs it beside the manager's
// Init.
//
// Thread-safety: main thread, as the trees.

class IVuriviruHost;

IVuriviruHost& ShellVuriviruHost();
