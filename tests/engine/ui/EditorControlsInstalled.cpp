// The toolkit's controls in these tests build the editor's controls and
// dialogs, as they do in the game, where the shell installs them.
#include "engine/editor/UIEditorControlsOfEditor.h"
#include "engine/ui/UIEditorControls.h"

namespace
{
const bool GEditorControlsInstalled = (GUIEditorControls.Install(EditorUIControls()), true);
} // namespace
