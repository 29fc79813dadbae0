#pragma once
// The application's side of the Vuriviru trees and their manager
// (engine/vuriviru/VuriviruHost.h): the system object's pause word and frame
// number, the menu manager's loading state, the input client's cursor and
// left button, the menus' key-binding placeholders of texts, GWorld's active
// camera for the stereo crosshair and for drawing (its matrices, position
// and stereo shift), the physics world's ray cast, and the scripts' calls:
// the root's AgentEvent for Vuriviru events and qm_User's
// EntityVuriviruActiveChanged. CSystem installs it beside the manager's
// Init.
//
// Thread-safety: main thread, as the trees.

class IVuriviruHost;

IVuriviruHost& ShellVuriviruHost();
