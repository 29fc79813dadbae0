// "sqrun classes": counts the methods of the engine's script classes as a
// script sees them (the functions a walk over each class finds), checks that
// the world's registration is QSystem's alone, and quits.

function MethodCount(scriptClass)
{
    local count = 0;
    foreach (name, member in scriptClass)
        if (typeof member == "function")
            ++count;
    return count;
}

foreach (name in ["QSystem", "QMenu", "Debug", "QAreaLoader"])
    print(format("classes: %s has %d methods\n", name, MethodCount(::getroottable()[name])));
print(format("classes: root table registers the world %s\n",
             ("RegisterWorld" in ::getroottable() || "RegisterTemplatesManager" in ::getroottable()) ? "yes" : "no"));

local tree = ::CSquirrelTreeWindow("classes");
tree.AddSubItem("QAreaLoader", tree.AddRootItem("script classes"));
print(format("classes: tree window visible %s\n", tree.IsVisible() ? "yes" : "no"));

::q_World.AddGlobalEvent(0.5, function() {
    print("classes: quitting\n");
    ::Console.Execute("quit");
});
