// "sqrun tree": opens the script tree window "Scripts" (kept on ::q_World)
// and fills it with one item per placed object of the level; its buttons
// and items then call the world's QuickLook methods.

if (::q_World.m_treeWindow == null)
    ::q_World.m_treeWindow = ::CSquirrelTreeWindow("Scripts");
::q_World.QuickLook();
