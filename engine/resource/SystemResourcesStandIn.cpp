// Stand-in for the system textures and shaders until they exist: the
// resource system creates and destroys none. The real ones replace this file.
#include "engine/resource/ResourceSystem.h"

void CResourceSystem::CreateSystemResources() {}

void CResourceSystem::DestroySystemResources() {}
