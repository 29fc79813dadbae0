// "sqrun tweak": publishes four values in the window "Squirrel tweakables"
// (the float g_speed, the integer g_count, the vector g_offset and the float
// g_gain over 0 to 2), each edit printed as "tweak <name> <value>".
// "sqrun tweak stop": prints each value read back and stops tweaking them
// all, which hides the window.

local params = ::q_Common.m_params;
if (params != null && params.len() > 0 && params[0] == "stop")
{
    print("tweak g_speed " + ::Debug.GetTweakFloat("g_speed") + "\n");
    print("tweak g_count " + ::Debug.GetTweakInt("g_count") + "\n");
    // The script reads a vector's first component only.
    print("tweak g_offset x " + ::Debug.GetTweakFloat("g_offset") + "\n");
    print("tweak g_gain " + ::Debug.GetTweakFloat("g_gain") + "\n");
    foreach (name in ["g_speed", "g_count", "g_offset", "g_gain"])
        ::Debug.StopTweaking(name);
    print("tweak: stopped\n");
}
else
{
    ::Debug.TweakFloat("g_speed", 1.0, function(value) { print("tweak g_speed " + value + "\n"); });
    ::Debug.TweakInt("g_count", 3, function(value) { print("tweak g_count " + value + "\n"); });
    ::Debug.TweakVec("g_offset", 1.0, 2.0, 3.0,
        function(x, y, z) { print("tweak g_offset " + x + " " + y + " " + z + "\n"); });
    ::Debug.TweakFloatBoundings("g_gain", 0.5, 0.0, 2.0, function(value) { print("tweak g_gain " + value + "\n"); });
    print("tweak: 4 values published\n");
}
