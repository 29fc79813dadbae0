// "sqrun status <page>": opens a page of the player's status ("objectives",
// "hints") over the level being played, through the menu stack. Nothing
// opens while no level is loaded or while a menu is open; the page named
// is the key binding's (data/binds.cfg).

local page = ::q_Common.m_params.len() > 0 ? ::q_Common.m_params[0] : "";
if (page == "")
    print("status: no page named\n");
else if (::q_World.m_levelName == "")
    print("status: no level loaded for " + page + "\n");
else if (::q_menuManager.Size() != 0)
    print("status: a menu is open, " + page + " waits\n");
else
    ::q_menuManager.Push(page, 0);
