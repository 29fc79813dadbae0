#pragma once
// The world's side of the sound engine: the clocks of the world host, the
// entities of GWorld that sound instances follow and own, and the body of a
// static mesh that carries one; the agents' sound occlusion. The shell
// installs it in GSoundEngineWorld.

class ISoundEngineWorld;

ISoundEngineWorld& WorldSoundEngineWorld();
