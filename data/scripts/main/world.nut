// The world object the engine ticks and asks about the game, and its user:
// the player's side of the input. The area is null; the player is active
// (moves, jumps and crouches) once a level script has placed one.

// The player's view: the world's camera rides at the player's eyes, turned
// by the yaw and the aim pitch the player behaviour computes from the
// mouse, the turn keys and the pad (the behaviour clamps the pitch). The
// eyes ease down to the crouch's height and back up as the crouch capsule
// comes and goes, and rise and fall with the character in a jump. Updated
// after the physics step, before the camera's transform is taken, so the
// frame shows where the player stands now. A script that places the camera
// itself (a debug visit) holds the view meanwhile.
// Over the eyes the camera follows the camera agent: an animated agent on
// the camera rig (data\meshes\camera) whose blend tree
// (blendtrees/camera.nut) layers the walking bob, the shakes and the rolls
// on the rig's bones; the view takes the eye bone (below the shake, roll
// and movement bones) as the camera's offset and turn from the eyes. The
// agent stands at the eyes, where shakes are felt, plays "Bob" while the
// player walks on the ground and stops it when the player stands still.
class CPlayerView
{
    static StandingEyes = 1.6; // the standing capsule is 1.8 m high
    static CrouchedEyes = 0.8; // the crouch capsule is 1.0 m high
    static EyesRate = 2.4;     // metres a second: a crouch takes a third of a second
    static CameraAgentId = 2;            // beside the player's 1
    static CameraRig = "data\\meshes\\camera";
    static CameraBone = "cam_eye";       // below the movement bone
    static WalkingSpeed = 0.5;           // metres a second on the ground: bobbing
    m_eyes = 1.6;
    m_delta = 0.0;
    m_held = false;
    m_rig = null;      // the camera agent's entity (its skeleton the rig's)
    m_bobbing = false; // "Bob" is playing
    m_feet = null;     // where the feet were at the last update

    function Hold(held) { m_held = held; }
    // No player: the camera goes back to the level's own (its Camera table),
    // the menus' background, and a hold ends.
    function ToLevelCamera()
    {
        ReleaseCameraAgent();
        m_held = false;
        if (!("q_Level" in ::getroottable()) || ::q_Level == null || !("Camera" in ::q_Level))
            return;
        HoldAt(::q_Level.Camera.Position, ::q_Level.Camera.Target);
        m_held = false;
    }
    function IsHeld() { return m_held; }
    // Holds the view with the camera at position looking at target (arrays
    // of three numbers), as the level's own camera (its Camera table) does.
    function HoldAt(position, target)
    {
        m_held = true;
        local dx = target[0] - position[0], dy = target[1] - position[1], dz = target[2] - position[2];
        local q = Orientation(atan2(-dx, dy), atan2(dz, sqrt(dx * dx + dy * dy)), null);
        local camera = ::CEntity.GetCamera();
        // No world, no camera (a script host without a level).
        if (camera == null || ::CEntity.IsNull(camera))
            return;
        camera.SetPosition(position[0], position[1], position[2]);
        camera.SetOrientation(q[0], q[1], q[2], q[3]);
    }
    // A new player: the eyes start standing, the view the player's, and a
    // camera agent of its own comes with the first update.
    function Reset()
    {
        ReleaseCameraAgent();
        m_eyes = StandingEyes;
        m_held = false;
    }
    function Update(id, delta)
    {
        if (m_held || id == null)
            return;
        local agent = ::CAgent.GetById(id);
        if (agent == null || ::CAgent.IsNull(agent))
            return;
        local behavior = agent.GetCreatureBehavior();
        local wanted = ::CAgent.IsPlayerCrouching(agent) ? CrouchedEyes : StandingEyes;
        local step = EyesRate * delta;
        m_eyes = wanted > m_eyes ? (m_eyes + step < wanted ? m_eyes + step : wanted)
                                 : (m_eyes - step > wanted ? m_eyes - step : wanted);
        local p = { X = 0.0, Y = 0.0, Z = 0.0 };
        ::CAgent.GetPositionFast(id, p);
        local yaw = behavior.GetYawOrientation();
        local eyes = [p.X, p.Y, p.Z + m_eyes];
        Bob(behavior, p, delta);
        // The movement bone in the rig's space: x to the right, y ahead, z
        // up of the player's yaw.
        local offset = [0.0, 0.0, 0.0], turn = [1.0, 0.0, 0.0, 0.0];
        if (m_rig != null)
        {
            m_rig.SetPosition(eyes[0], eyes[1], eyes[2]);
            local at = ::CEntity.GetAttachmentLocalPosition(m_rig, CameraBone);
            local r = ::CEntity.GetAttachmentLocalOrientation(m_rig, CameraBone);
            offset = [at.X, at.Y, at.Z];
            turn = [r.W, r.X, r.Y, r.Z];
        }
        local c = cos(yaw), s = sin(yaw);
        local camera = ::CEntity.GetCamera();
        camera.SetPosition(eyes[0] + c * offset[0] - s * offset[1], eyes[1] + s * offset[0] + c * offset[1],
                           eyes[2] + offset[2]);
        local q = Orientation(yaw, behavior.GetAimPitch(), turn);
        camera.SetOrientation(q[0], q[1], q[2], q[3]);
    }
    // The walking bob: "Bob" plays while the feet move over the ground at a
    // walk or faster, and stops (the rig settles) when they stand or leave
    // the ground.
    function Bob(behavior, feet, delta)
    {
        if (m_rig == null)
            MakeCameraAgent(feet);
        local moved = 0.0;
        if (m_feet != null && delta > 0.0)
        {
            local dx = feet.X - m_feet.X, dy = feet.Y - m_feet.Y;
            moved = sqrt(dx * dx + dy * dy) / delta;
        }
        else if (delta <= 0.0)
            return;
        m_feet = { X = feet.X, Y = feet.Y };
        local walking = moved > WalkingSpeed && behavior.OnGround();
        local camera = ::CAgent.GetById(CameraAgentId);
        if (walking == m_bobbing || camera == null || ::CAgent.IsNull(camera))
            return;
        m_bobbing = walking;
        if (walking)
            camera.GetBehavior().PlayAnimation("Bob");
        else
            camera.GetBehavior().StopAnimation("Bob");
        print("view: bob " + (walking ? "on" : "off") + "\n");
    }
    // The camera agent on the rig, with the camera's tree; without the rig
    // or the tree the view rides the eyes alone.
    function MakeCameraAgent(at)
    {
        if (!("q_CameraBlendTree" in ::getroottable()))
            return;
        local rig = ::CEntitySkinnedMesh.CreateMesh(CameraRig, "", "", "");
        if (rig == null || ::CEntity.IsNull(rig))
            return;
        local agent = ::CAgent.Create(CameraAgentId, 48); // animated, static
        agent.ControlEntity(rig);
        ::CAgent.Add2World(agent, at.X, at.Y, at.Z);
        if (!agent.GetBehavior().SpawnBlendTreeController(::q_CameraBlendTree))
        {
            print("view: no camera tree\n");
            ::CAgent.Delete(agent);
            rig.Delete();
            return;
        }
        agent.GetBehavior().SetBlendTreeActive(true);
        m_rig = rig;
        m_bobbing = false;
        m_feet = null;
        print("view: camera agent " + CameraAgentId + "\n");
    }
    function ReleaseCameraAgent()
    {
        local agent = ::CAgent.GetById(CameraAgentId);
        if (agent != null && !::CAgent.IsNull(agent))
            ::CAgent.Delete(agent);
        if (m_rig != null && !::CEntity.IsNull(m_rig))
            m_rig.Delete();
        m_rig = null;
        m_bobbing = false;
        m_feet = null;
    }
    // The camera's rotation (W, X, Y, Z) as SetOrientation takes it (the
    // conjugate of the turn) for a yaw about Z (left positive, 0 north),
    // then the rig's turn (W, X, Y, Z; none for null) in the player's
    // frame, then a pitch (up positive): the camera looks along its -Z with
    // +Y up, so a quarter turn about X levels it before the pitch.
    function Orientation(yaw, pitch, turn)
    {
        local a = 0.5 * (0.5 * PI + pitch), b = 0.5 * yaw;
        local q = [cos(b), 0.0, 0.0, sin(b)];
        if (turn != null)
            q = Product(q, turn);
        q = Product(q, [cos(a), sin(a), 0.0, 0.0]);
        return [q[0], -q[1], -q[2], -q[3]];
    }
    // The rotation a then b (W, X, Y, Z each).
    function Product(a, b)
    {
        return [a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3],
                a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
                a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1],
                a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]];
    }
    // The eyes above the player's feet, metres.
    function GetEyes() { return m_eyes; }
}

// The HUD of play (vx/hud/sample_hud): shown while a level's player is
// placed, its bar the player's health, its number the ammunition held. The
// crosshair at the centre is the game page's own (vx/hud/crosshair_custom,
// the tree its preview plays), in the shape, size, colour, opacity and
// outline chosen there, while the game's option shows one. A menu over the
// game hides both, paused or not (the level results), and they show again
// once the menus have closed.
class CPlayHud
{
    m_id = -1;
    m_crosshairId = -1;
    m_health = null;
    m_ammo = null;
    m_crosshairRoot = null;
    m_crosshair = null;
    m_root = null;
    m_shown = null; // what the items show: [health, ammo, crosshair, the whole HUD, the crosshair's look]

    function IsShown() { return m_id != -1; }
    function Start()
    {
        if (m_id != -1)
            return;
        m_id = ::CVuriviru.Start("vx/hud/sample_hud", 1.0, false);
        local root = m_id == -1 ? null : ::CVuriviruObject.GetById(m_id);
        if (root == null)
        {
            m_id = -1;
            print("hud: none\n");
            return;
        }
        m_root = root;
        m_health = root.FindItem("health");
        m_ammo = root.FindItem("ammo");
        m_crosshairId = ::CVuriviru.Start("vx/hud/crosshair_custom", 1.0, false);
        m_crosshairRoot = m_crosshairId == -1 ? null : ::CVuriviruObject.GetById(m_crosshairId);
        m_crosshair = m_crosshairRoot == null ? null : m_crosshairRoot.FindItem("crosshair");
        m_shown = [null, null, null, true, null];
        print("hud: shown " + m_id + "\n");
    }
    function Stop()
    {
        if (m_id == -1)
            return;
        ::CVuriviru.Stop(m_id);
        if (m_crosshairId != -1)
            ::CVuriviru.Stop(m_crosshairId);
        m_id = m_crosshairId = -1;
        m_root = m_health = m_ammo = m_crosshairRoot = m_crosshair = null;
        print("hud: hidden\n");
    }
    // "0x" and eight hexadecimal digits, alpha first, as the colour option
    // writes them; white when the text is not one.
    static function ParseColour(text)
    {
        if (text.len() != 10 || text.slice(0, 2) != "0x")
            return 0xFFFFFFFF;
        local value = 0;
        foreach (c in text.slice(2).toupper())
        {
            local digit = c >= '0' && c <= '9' ? c - '0' : (c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1);
            if (digit < 0)
                return 0xFFFFFFFF;
            value = (value << 4) | digit;
        }
        return value;
    }
    // The crosshair as the game page set it, applied when a setting changed.
    function UpdateCrosshairLook()
    {
        local type = ::CVar.GetVar("s_hud_crosshair_custom").GetInt();
        local scale = ::CVar.GetVar("s_hud_crosshair_custom_scale").GetFloat();
        local colour = ::CVar.GetVar("s_hud_crosshair_custom_color").GetPChar();
        local alpha = ::CVar.GetVar("s_hud_crosshair_custom_alpha").GetFloat();
        local outline = ::CVar.GetVar("s_hud_crosshair_custom_outline").GetInt() != 0;
        local look = format("%d %g %s %g %d", type, scale, colour, alpha, outline ? 1 : 0);
        if (look == m_shown[4])
            return;
        m_shown[4] = look;
        m_crosshair.SetTexture(format("hud_a_crosshair_%02d", type));
        m_crosshair.SetScale(scale);
        m_crosshair.SetStartColor(ParseColour(colour));
        m_crosshair.SetAlpha(alpha);
        m_crosshairRoot.SetOutlineEnabled(outline);
        print("hud: crosshair " + look + "\n");
    }
    function Update(user)
    {
        if (m_id == -1)
            return;
        local health = user.GetHealthFraction();
        if (health != m_shown[0])
        {
            m_shown[0] = health;
            m_health.SetScaleXY(health, 1.0);
            print(format("hud: health %d%%\n", (health * 100 + 0.5).tointeger()));
        }
        local ammo = user.m_holdings.ammo;
        if (ammo != m_shown[1])
        {
            m_shown[1] = ammo;
            m_ammo.SetText(ammo.tostring());
        }
        // A menu over the running game (the level results) covers it.
        local shown = ::q_menuManager.Size() == 0;
        if (shown != m_shown[3])
        {
            m_shown[3] = shown;
            ::CVuriviru.SetAlpha(m_id, shown ? 1.0 : 0.0);
            if (m_crosshairId != -1)
                ::CVuriviru.SetAlpha(m_crosshairId, shown ? 1.0 : 0.0);
        }
        if (m_crosshair == null)
            return;
        local crosshair = ::CVar.GetVar("s_hud_crosshair").GetInt() != 0;
        if (crosshair != m_shown[2])
        {
            m_shown[2] = crosshair;
            m_crosshair.SetVisible(crosshair);
        }
        UpdateCrosshairLook();
    }
}

class CUser
{
    m_playerId = null;
    qm_Profile = null;
    qm_Achievements = null;
    m_survivalController = null; // set while a survival arena is played
    m_dead = false;
    m_holdings = null; // what the player carries; the cheats add to it
    m_view = null;     // the player's view (CPlayerView)
    m_hud = null;      // the HUD of play (CPlayHud)
    m_health = 100.0;  // of MaxHealth
    m_levelPoints = 0; // reached in the running level
    m_runAchievements = null; // the achievements earned in the running level, by name

    constructor()
    {
        qm_Profile = CProfile();
        qm_Achievements = ::qm_Achievements;
        m_view = CPlayerView();
        m_hud = CPlayHud();
        ResetHoldings();
    }

    function ResetHoldings()
    {
        m_holdings = { immortal = false, weapons = ["katana"], upgrades = false, skills = false, powers = false,
                       katana = 0, money = 0, skillPoints = 0, powerPoints = 0, ammo = 0, kills = 0 };
    }

    static MaxHealth = 100.0;
    function GetHealthFraction() { return m_health / MaxHealth; }

    // The player's jump, heard as its own (its landing: CWorld.Footsteps).
    function OnJump(forward) { ::CSoundEngine.PlayAndForget("global/player/jump", 0.0, 0.0, 0.0); }

    // The player died (the level's hazard): the death menu asks how to go on.
    function IsPlayerDead() { return m_dead; }
    function Kill()
    {
        if (m_dead || m_holdings.immortal)
            return false;
        m_dead = true;
        m_health = 0.0;
        qm_Profile.m_playthroughDeaths++;
        qm_Profile.qm_ProfileDeaths++;
        print("player died\n");
        return true;
    }

    // A cheat of the cheats page (gameplay/debug/<name>.nut) changes what
    // the player holds.
    function Cheat(name)
    {
        local h = m_holdings;
        local cheats = {
            imbad = function() : (h) { h.immortal = true; }
            getallweapons = function() : (h) { h.weapons = ["katana", "pistol", "shotgun", "rifle"]; }
            getallupgrades = function() : (h) { h.weapons = ["katana", "pistol", "shotgun", "rifle"]; h.upgrades = true; }
            getallskills = function() : (h) { h.skills = true; }
            getallpowers = function() : (h) { h.powers = true; }
            add_katana1 = function() : (h) { h.katana = h.katana > 1 ? h.katana : 1; }
            add_katana2 = function() : (h) { h.katana = h.katana > 2 ? h.katana : 2; }
            add_slash = function() : (h) { h.katana = 3; }
            addmoney = function() : (h) { h.money += 1000; }
            addscrolls = function() : (h) { h.skillPoints += 10; }
            addpoints = function() : (h) { h.powerPoints += 10; }
            addammo = function() : (h) { h.ammo += 100; }
            killall = function() : (h) { h.kills++; }
        };
        if (!(name in cheats))
        {
            print("cheat " + name + ": unknown\n");
            return;
        }
        cheats[name]();
        print("cheat " + name + "\n");
    }

    // The level's points as the level results count them: the sample's
    // most, and as many reached: the sample gives them all for reaching
    // its exit (ReachedExit), none before.
    function GetLevelTotalPoints() { return ::q_World.m_levelName == "" ? 0 : m_levelPoints; }
    // The profile keeps the best a level of q_levels gave (the artbook
    // unlocks the pages of the levels that gave some).
    function ReachedExit()
    {
        m_levelPoints = GetLevelTotalPointsMax();
        // The sample walked from its start to its exit: the first steps.
        Earn("ACH_FIRST_STEPS");
        foreach (index, name in ::q_levels)
            if (name == ::q_World.m_levelName && qm_Profile.LevelPoints(index) < m_levelPoints)
                qm_Profile.SetLevelPoints(index, m_levelPoints);
    }
    function GetLevelTotalPointsMax() { return ::q_World.m_levelName == "" ? 0 : 500; }
    // A hidden place of a level found ("<level>/<place>"): the profile
    // counts it once; the last of them earns the explorer.
    function FoundSecret(place)
    {
        qm_Profile.FoundSecret(place);
        if (qm_Profile.qm_ProfileSecretsCnt >= qm_Profile.SecretsMax())
            Earn("ACH_EXPLORER");
    }
    // An achievement earned the first time: the user service and the
    // profile record it, and the running level's results count it.
    function Earn(name)
    {
        if (IsAchievementUnlocked(name))
            return;
        ::QMenu.AchievementUnlocked(name, "", -1, false);
        AddAchievement(name, 0);
        m_runAchievements.append(name);
    }
    function RecalculateLevelStats(flag) { print("level stats recalculated\n"); }

    // The most points a level of q_levels gives, by its index: the open
    // sample keeps none, so the profile screen leaves it out.
    function LevelPoints(level)
    {
        local most = { sample = 500 };
        return (level >= 0 && level < ::q_levels.len() && (::q_levels[level] in most)) ? most[::q_levels[level]] : 0;
    }
    // The running game's statistics into the profile; the sample keeps none.
    function UpdateProfile() { print("profile updated\n"); }
    // A save asked for in the pause menu: a new save, not the quick save. A
    // save's name comes from its level, checkpoint and difficulty, so the
    // checkpoint names the moment of play (the profile's time played, in
    // tenths of a second): each menu save is one more row of the load list
    // rather than a replacement of the last one.
    function SaveGameFromMenu()
    {
        local checkpoint = format("manual_%d", (qm_Profile.qm_ProfileTime * 10.0).tointeger());
        local accepted = ::QSaveGameSystem.SaveGameAndProfileRequest(checkpoint, false, ::q_World.LevelShotOffset());
        print("save from menu: " + (accepted ? "asked" : "refused") + "\n");
        return accepted;
    }

    // The unlocked achievements against the platform's; there is none yet.
    function CheckAchievements() { print("achievements checked: " + qm_Profile.AchievementsUnlocked() + " unlocked\n"); }
    function ClearAchievements(all)
    {
        qm_Profile.m_achievements = {};
        print("achievements cleared\n");
    }
    function IsAchievement(name)
    {
        foreach (achievement in qm_Achievements)
            if (achievement.qm_Id == name)
                return true;
        return false;
    }
    // The achievements page's questions: the table, whether one is
    // unlocked, its points ("10"; a starred one "10,40" while locked, ten a
    // tier, else those of its tiers as the profile counts them) and the
    // localised key of a starred one's tier ("ach_tier_1" on; empty for
    // none).
    function GetAchievements() { return qm_Achievements; }
    function IsAchievementUnlocked(name) { return name in qm_Profile.m_achievements; }
    function IsStarred(name)
    {
        foreach (achievement in qm_Achievements)
            if (achievement.qm_Id == name)
                return achievement.qm_UseStars;
        return false;
    }
    function GetAchievementPoints(name)
    {
        if (!IsStarred(name))
            return "10";
        if (!IsAchievementUnlocked(name))
            return "10,40";
        local stars = qm_Profile.m_achievements[name];
        return (10 * (stars > 0 ? stars : 1)).tostring();
    }
    function GetAchievementTier(name)
    {
        if (!IsStarred(name) || !IsAchievementUnlocked(name))
            return "";
        local stars = qm_Profile.m_achievements[name];
        return "ach_tier_" + (stars > 0 ? stars : 1);
    }
    function AddAchievement(name, stars)
    {
        local known = IsAchievement(name);
        if (known)
            qm_Profile.m_achievements[name] <- stars;
        print("achievement " + name + ": " + (known ? stars + " stars" : "unknown") + "\n");
    }

    // The crosshair came onto an in-world Vuriviru screen (true) or left it.
    function EntityVuriviruActiveChanged(id, active) { print("EntityVuriviruActiveChanged " + id + " " + active + "\n"); }

    function GetSurvivalController() { return m_survivalController; }
    // A player placed anew lives.
    function SetPlayer(id)
    {
        m_playerId = id;
        m_dead = false;
        m_health = MaxHealth;
        m_levelPoints = 0;
        m_runAchievements = [];
        m_view.Reset();
        if (id != null)
            m_hud.Start();
        else
        {
            m_hud.Stop();
            m_view.ToLevelCamera();
        }
    }
    function GetPlayerId() { return m_playerId; }
    function IsPlayerActive() { return m_playerId != null && !m_dead; }
    function BriefingPaused() { return false; }
    // The status key: the level's statistics over the running level, or
    // away again ("status: shown", "status: closed").
    function ShowIngameStatus()
    {
        ::QMenu.ToggleInGameStats();
        print("status: " + (::q_menuManager.Size() > 0 ? "shown" : "closed") + "\n");
    }
    function AllowUpgrades() { return false; }
    function GetRecordingData() { return null; }
    // True when the script took the button; nothing is taken without a player.
    function ButtonDown(button) { return false; }
    function ButtonUp(button) { return false; }
    function IsCameraFree() { return false; }
    function AllowMove() { return IsPlayerActive(); }
    function AllowJump() { return IsPlayerActive(); }
    function AllowCrouch() { return IsPlayerActive(); }
    function FlyMode(on) {}
    function CanUse() { return false; }
    function IsZoomingIn() { return false; }
    function IsAimingAtEnemy() { return false; }
    function HasWeaponCircle() { return false; }
    // The gameplay keys' calls: the sample player carries no weapon, power,
    // zoom or flashlight, so each is heard and does nothing.
    function PCFire(attack) {}
    function PCFireStop(attack) {}
    function PCFastAttack() {}
    function PCSpecialPowerOn() {}
    function PCSpecialPowerOff() {}
    function PCSelectSpecialPower(...) {}
    function PCReloadWeapon(on) {}
    function PCZoom(on) {}
    function PCZoomToggle() {}
    function PCUse(on) {}
    function PCFlashlight() {}
    function PCSelectWeapon(slot) {}
    function PCWeaponNext(step) {}
    function PCWeaponLast() {}
    function PCWeaponCircle(on) {}
    function SetWeaponCircle(x, y) {}
    function SetWeaponCircleItem(item) {}
    function GetAutoAimCurrent() { return null; }
    // The sample plays no cutscene; the game pauses itself only in play.
    function IsCutscenePlaying() { return false; }
    function AllowAutoPause() { return IsPlayerActive(); }
    // Briefings come whenever the message lines are quiet.
    function AllowBriefing() { return true; }
    function GetPlaythroughDifficulty() { return ::q_World.GetDifficulty(); }
    function AllowAutoAim(a, b) { return false; }
}

class CWorld
{
    qm_User = null;
    qm_Area = null;
    m_levelName = "";
    m_paused = false;
    m_difficulty = 1;
    m_time = 0.0;
    m_events = null; // [due time, closure] pairs
    m_quickSaves = 0; // quick saves accepted this run
    m_loadedSave = null; // a save's value while its level loads
    m_agents = null; // agent id to the script object that hears its damage and events (or a level's object by its id)
    m_treeWindow = null; // the script tree window "sqrun tree" opens
    m_treeItems = null;  // its root item ids
    m_stepFrom = null;   // where the player's last footstep was counted from
    m_stepWalked = 0.0;  // metres walked since the last footstep
    m_falling = false;   // the player sank fast in the last frame

    constructor()
    {
        qm_User = CUser();
        m_events = [];
        m_agents = {};
    }

    function Initialize()
    {
        // The loaded level lets go of what it placed while the engine still runs.
        if ("q_Level" in ::getroottable() && ::q_Level != null && "Unload" in ::q_Level)
            ::q_Level.Unload();
        qm_Area = null;
        qm_User.SetPlayer(null);
        qm_User.m_survivalController = null;
        m_levelName = "";
        m_time = 0.0;
        m_events.clear();
        m_agents = {};
    }
    function Release() { Initialize(); }
    function StopGame() { Initialize(); }
    function GetArea() { return qm_Area; }
    // The script object of an agent id, or of a level's object that the
    // engine wakes by id (the sea's buoy); null for an id without one.
    function GetById(id) { return id in m_agents ? m_agents[id] : null; }
    function SetPaused(paused) { m_paused = paused; }
    // The pause menu may save while a level runs and no save is being written.
    function IsQuickSavePossible() { return m_levelName != "" && !::QSaveGameSystem.IsOperating(); }
    function SetDifficulty(level)
    {
        m_difficulty = level;
        print("world difficulty " + level + "\n");
    }
    function AddGlobalEvent(delay, closure) { m_events.append([m_time + delay, closure]); }
    // Around a new sound engine (a speaker change) the loaded level lets go
    // of its sounds on the old engine and places them again on the new one.
    function PurgeCache() { LevelSoundCall("PurgeCache"); }
    // An animation's properties as its clip is read: the sounds of its
    // events load when they first play, so nothing is kept ahead.
    function PrecacheAnimEvent(properties) {}
    function SoundInit() { LevelSoundCall("SoundInit"); }
    function LevelSoundCall(name)
    {
        if ("q_Level" in ::getroottable() && ::q_Level != null && name in ::q_Level)
            ::q_Level[name]();
    }
    function GetDifficulty() { return m_difficulty; }

    // A quick save of the game and the profile; the world's save finds the
    // player where he stands.
    function TrySaveGame(name, flag, ai)
    {
        local accepted = ::QSaveGameSystem.SaveGameAndProfileRequest(name, true, LevelShotOffset());
        if (accepted)
            m_quickSaves++;
        return accepted;
    }

    // The game's data on the saving thread: the level, where the player
    // stands, the game time and the difficulty.
    function SaveWorld(areaInitial, level, finalSave, checkpoint)
    {
        if (!::QSaveGameSystem.CreateSaveWriter(m_levelName))
            return false;
        ::QSaveGameSystem.WriteBinaryMarker();
        local at = PlayerPosition();
        local facing = PlayerFacing();
        local written = ::QSaveGameSystem.WriteObject({ level = m_levelName, position = at, yaw = facing.yaw,
                                                       pitch = facing.pitch, time = m_time, difficulty = m_difficulty });
        print(format("world save: %s %s at %.3f %.3f %.3f facing yaw %.1f pitch %.1f\n", m_levelName,
                     written ? "written" : "failed", at.X, at.Y, at.Z, facing.yaw, facing.pitch));
        if (written)
            print(format("level %s: player at %.3f %.3f %.3f\n", m_levelName, at.X, at.Y, at.Z));
        return written;
    }

    // A save's data back: the saved level loads through the loading screen
    // (the phases below, on the "Loading" thread), then the player is put
    // where the save left it. The temporary files and states the engine
    // registered for the load go at once: the sample keeps its data in the
    // value.
    function LoadWorld(value, areaInitial)
    {
        ::QSaveGameSystem.DeleteTempSQBINfiles();
        if (!("level" in value) || !("position" in value))
            return false;
        m_loadedSave = value;
        ::StartSaveLoad(value.level);
        return true;
    }
    function LoadSaveGameInternal() { ::LoadMapInternal(); }
    function LoadSaveGameInternalCont() { return ::LoadMapInternalCont(); }
    function LoadSaveGameInternalCont2() { return ::LoadMapInternalCont2(); }
    function LoadSaveGameInternalCont3()
    {
        ::LoadMapInternalCont3();
        local value = m_loadedSave;
        m_loadedSave = null;
        if (value != null)
            PlaceSavedPlayer(value);
    }

    function PlaceSavedPlayer(value)
    {
        local id = qm_User.GetPlayerId();
        if (m_levelName != value.level || id == null)
        {
            print("world load: " + value.level + " not loaded\n");
            return;
        }
        if ("time" in value)
            m_time = value.time;
        if ("difficulty" in value)
            m_difficulty = value.difficulty;
        local yaw = ("yaw" in value) ? value.yaw : StartYaw();
        local pitch = ("pitch" in value) ? value.pitch : 0.0;
        local at = value.position;
        ::CAgent.SetPositionAndOrientationFast(id, { X = at.X, Y = at.Y, Z = at.Z }, FacingRotation(yaw, pitch));
        print(format("world load: %s at %.3f %.3f %.3f yaw %.1f pitch %.1f\n", value.level, at.X, at.Y, at.Z, yaw,
                     pitch));
        local placed = PlayerPosition();
        print(format("level %s: player at %.3f %.3f %.3f\n", value.level, placed.X, placed.Y, placed.Z));
    }

    // A restart loads the current level again through the loading screen,
    // with the phases of a new game's load (main/loading.nut).
    function RestartGame(flag)
    {
        ::q_Common.m_loadingLevel = m_levelName;
        ::LoadMapInternal();
    }
    function RestartGameCont() { return ::LoadMapInternalCont(); }
    function RestartGameCont2() { return ::LoadMapInternalCont2(); }
    function RestartGameCont3() { ::LoadMapInternalCont3(); }
    // The sample saves nothing when its map state changes: the game goes on.
    function TrySaveGameFromMapstateChange(value) { return false; }

    // The player's facing as the level placed it: the facing of a save
    // written before saves kept the player's own.
    function StartYaw()
    {
        if ("q_Level" in ::getroottable() && ::q_Level != null && "Player" in ::q_Level && "Yaw" in ::q_Level.Player)
            return ::q_Level.Player.Yaw;
        return 0.0;
    }

    // Where the player looks, in degrees: the yaw about Z (to the left seen
    // from above) and the aim pitch, read from the behaviour's orientation
    // (the pitch about X, then the yaw about Z).
    function PlayerFacing()
    {
        local id = qm_User.GetPlayerId();
        local agent = id != null ? ::CAgent.GetById(id) : null;
        if (agent == null || ::CAgent.IsNull(agent))
            return { yaw = StartYaw(), pitch = 0.0 };
        local q = agent.GetYawOrientation();
        local s = 2.0 * (q.W * q.X - q.Y * q.Z);
        local pitch = asin(s < -1.0 ? -1.0 : (s > 1.0 ? 1.0 : s));
        local yaw = atan2(2.0 * (q.W * q.Z + q.X * q.Y), 1.0 - 2.0 * (q.X * q.X + q.Z * q.Z));
        return { yaw = yaw * 180.0 / PI, pitch = pitch * 180.0 / PI };
    }

    // The rotation of a facing: the pitch about X, then the yaw about Z, as
    // the player's behaviour reads an orientation.
    function FacingRotation(yaw, pitch)
    {
        local y = yaw * PI / 360.0, p = pitch * PI / 360.0;
        return { W = cos(p) * cos(y), X = sin(p) * cos(y), Y = -sin(p) * sin(y), Z = cos(p) * sin(y) };
    }

    // What a save request's level shot adds to the camera's place: nothing,
    // so that the shot shows what the player sees. (The player's position
    // there would put the shot's camera as far again from the origin.)
    function LevelShotOffset() { return { X = 0.0, Y = 0.0, Z = 0.0 }; }

    function PlayerPosition()
    {
        local position = { X = 0.0, Y = 0.0, Z = 0.0 };
        local id = qm_User.GetPlayerId();
        if (id != null)
            ::CAgent.GetPositionFast(id, position);
        return position;
    }

    // Runs the global events that have come due.
    function Update(delta)
    {
        qm_User.m_view.m_delta = delta;
        qm_User.m_hud.Update(qm_User);
        m_time += delta;
        if (m_levelName != "")
        {
            qm_User.qm_Profile.m_playthroughTime += delta;
            qm_User.qm_Profile.qm_ProfileTime += delta;
        }
        local waiting = [];
        foreach (event in m_events)
        {
            if (event[0] <= m_time)
                event[1]();
            else
                waiting.append(event);
        }
        m_events = waiting;
        Footsteps(delta);
    }
    // The player's footsteps: one each StepLength metres walked, at its
    // feet, by what is underfoot; none while it stands, jumps or falls
    // (rising or sinking fast).
    // A fall that stops (a jump's or from a height) is a landing.
    StepLength = 1.6;
    function Footsteps(delta)
    {
        local id = qm_User.GetPlayerId();
        if (id == null || m_levelName == "" || delta <= 0.0)
        {
            m_stepFrom = null;
            return;
        }
        local at = PlayerPosition();
        local from = m_stepFrom;
        m_stepFrom = at;
        if (from == null)
            return;
        local dx = at.X - from.X;
        local dy = at.Y - from.Y;
        local rise = (at.Z - from.Z) / delta;
        local falling = m_falling;
        m_falling = rise < -1.5;
        if (fabs(rise) > 1.5)
        {
            m_stepWalked = 0.0;
            return;
        }
        if (falling)
            ::CSoundEngine.PlayAndForget("global/player/land", 0.0, 0.0, 0.0);
        m_stepWalked += sqrt(dx * dx + dy * dy);
        if (m_stepWalked < StepLength)
            return;
        m_stepWalked = 0.0;
        // The foliage underfoot (the level's grass) or the floor.
        local step = ::CSoundEngine.GetFoliageMaterial() == "" ? "footstep" : "footstep_grass";
        ::CSoundEngine.PlayAndForget("global/sample/" + step, at.X, at.Y, at.Z);
    }
    function WarmupUpdate(delta) {}
    // Each paused frame; a debug script may watch them.
    function PausedUpdate()
    {
        qm_User.m_hud.Update(qm_User);
        if ("m_pausedObserver" in ::q_Common && ::q_Common.m_pausedObserver != null)
            ::q_Common.m_pausedObserver();
    }
    function PostPhysics() { qm_User.m_view.Update(qm_User.GetPlayerId(), qm_User.m_view.m_delta); }
    function CameraDependentUpdate() {}

    // --- The script tree window's quick looks, over the level's placed
    // objects (its scene entities) ---

    // [name, entity] of every placed object of the loaded level.
    function QuickLookObjects()
    {
        local found = [];
        if (!("q_Level" in ::getroottable()) || ::q_Level == null || !("m_scene" in ::q_Level))
            return found;
        foreach (entity in ::q_Level.m_scene)
            found.append(["object " + entity.GetId(), entity]);
        return found;
    }
    // The tree holds exactly these objects, each with its position under it.
    function QuickLookShow(what, objects)
    {
        print("QuickLook " + what + ": " + objects.len() + " object(s)\n");
        if (m_treeWindow == null)
            return;
        if (m_treeItems != null)
            foreach (item in m_treeItems)
                m_treeWindow.RemoveItem(item);
        m_treeItems = [];
        foreach (object in objects)
        {
            local item = m_treeWindow.AddRootItem(object[0]);
            local p = object[1].GetPosition();
            m_treeWindow.AddSubItem(format("at %.2f %.2f %.2f", p.X, p.Y, p.Z), item);
            m_treeItems.append(item);
        }
    }
    function QuickLook() { QuickLookShow("all", QuickLookObjects()); }
    function QuickLookNone() { QuickLookShow("none", []); }
    function QuickLookById(id)
    {
        local found = [];
        foreach (object in QuickLookObjects())
            if (object[1].GetId() == id)
                found.append(object);
        QuickLookShow("id " + id, found);
    }
    // The objects whose names hold the text.
    function QuickLookNamed(text)
    {
        local found = [];
        foreach (object in QuickLookObjects())
            if (object[0].find(text) != null)
                found.append(object);
        return found;
    }
    function QuickLookByName(text) { QuickLookShow("name '" + text + "'", QuickLookNamed(text)); }
    // The objects keep no tags: a tag finds what a name would.
    function QuickLookByTag(text) { QuickLookShow("tag '" + text + "'", QuickLookNamed(text)); }
    function QuickLookNear(x, y, z, range)
    {
        local found = [];
        foreach (object in QuickLookObjects())
        {
            local p = object[1].GetPosition();
            local dx = p.X - x, dy = p.Y - y, dz = p.Z - z;
            if (dx * dx + dy * dy + dz * dz <= range * range)
                found.append(object);
        }
        QuickLookShow(format("near %.2f %.2f %.2f", x, y, z), found);
    }
    function QuickLookUpdate()
    {
        local open = 0;
        if (m_treeWindow != null && m_treeItems != null)
            foreach (item in m_treeItems)
                if (m_treeWindow.IsItemOpen(item))
                    open++;
        print("QuickLookUpdate: " + open + " open\n");
    }
}

// Trigger zones tell their events here; a level hands each of its zones a
// handler by the zone's id.
::q_TriggerEvents <- {
    m_zones = {}
    function Event(zone, event, agent)
    {
        if (zone in m_zones)
            m_zones[zone](event, agent);
    }
};

// The difficulty as the engine asks for it.
function GetDifficulty() { return ::q_World.GetDifficulty(); }
