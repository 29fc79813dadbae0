#pragma once
// The sample data's event projects: "global" (the categories the engine
// names, the group "category_ducking" with its category rules and the
// paused-game and movie ducking events), "gui" (the console's sounds
// "gui/gui/console-in" and "gui/gui/console-out" and the briefings' chimes
// "gui/gui/hint_fade_in_2D", "..._out_2D", "gui/gui/message_fade_in_2D" and
// "..._out_2D", and the level results' clicks "gui/gui/item-stats" and
// "gui/gui/select"), "music" (the credits music "music/menu/credits") and "VO"
// (the voice-over "VO/strings/sample_floating" of a localised text).

#include <string>

namespace SoundWriter
{
// Writes global.fev, gui.fev, music.fev and vo.fev with their sounds into folder
// (the data's "sound" folder); false when a file cannot be written.
bool WriteSampleSounds(const std::string& folder);
} // namespace SoundWriter
