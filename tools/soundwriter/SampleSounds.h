#pragma once
// The sample data's event projects: "global" (the categories the engine
// names, the group "category_ducking" with its category rules and the
// paused-game and movie ducking events), "gui" (the console's sounds
// "gui/gui/console-in" and "gui/gui/console-out") and "music" (the credits
// music "music/menu/credits").

#include <string>

namespace SoundWriter
{
// Writes global.fev, gui.fev and music.fev with their sounds into folder
// (the data's "sound" folder); false when a file cannot be written.
bool WriteSampleSounds(const std::string& folder);
} // namespace SoundWriter
