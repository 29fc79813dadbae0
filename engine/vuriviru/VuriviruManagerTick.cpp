// One frame of the manager: blend-outs on the game clock, fades on the
// engine clock, every running object on the clock its record chooses; the
// trees' events on their way to the scripts, their sounds, and the drawing
// in z order. Scripts called from here may start, stop or destroy records,
// so the tick and the delivery walk snapshots (of the ids, of the queue) and
// skip what went meanwhile.

#include "engine/vuriviru/VuriviruManager.h"

#include "core/log/Assert.h"
#include "engine/console/CVar.h"
#include "engine/render/Render.h"
#include "engine/render/RenderHost.h"
#include "engine/render/SortGroups.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundInstance.h"
#include "engine/visibility/LineRender.h"
#include "engine/vuriviru/VuriviruVars.h"
#include "engine/vuriviru/VuriviruVideo.h"

namespace
{
constexpr uint32_t HoveredOutline = 0xFFFF0000u;
} // namespace

void CVuriviruManager::Tick() { Tick(RenderHost().GetClocks()); }

void CVuriviruManager::Tick(const SRenderClocks& clocks)
{
    ++m_ticks;
    // Runs before the records, so a blend-out that a script starts during this tick first advances
    // in the next frame.
    TickBlendOuts(clocks);
    // With a width of 0 the last aspect is kept instead of dividing by zero. It is height over
    // width: 1080 by 1920 gives 0.5625.
    if (GRender.m_renderWidth != 0)
        m_aspect = static_cast<float>(GRender.m_renderHeight) / static_cast<float>(GRender.m_renderWidth);
    // An id registered while the loop below runs is not in this list and gets its first tick in
    // the next frame.
    m_tickIds.Clear();
    for (const auto& entry : m_byId)
        m_tickIds.PushBack(entry.first);
    for (const int id : m_tickIds)
        TickId(id, clocks);
    IRONVALE_ASSERT(PlayingSetHolds());
    // Polled every frame, so the release goes out on each frame the button is up, not only on the
    // one where it changes.
    if (!GVuriviruHost.Get().IsKeyDown(KeyMouseLeft))
        KeyEvent(KeyMouseLeft, false);
}

void CVuriviruManager::TickBlendOuts(const SRenderClocks& clocks)
{
    for (auto& entry : m_blendOut)
    {
        CVuriviruToBlendOut& blendOut = entry.second;
        // A blend-out may be set to begin later. Until the game clock reaches its start it shows
        // at full alpha and uses up none of its duration.
        if (blendOut.m_startTime > clocks.m_gameTime)
        {
            blendOut.m_blendAlpha = 1.0f;
            continue;
        }
        blendOut.m_elapsed += clocks.m_gameDelta;
        // At 0.2 s of a 0.5 s blend the alpha is 1 - 0.4 = 0.6. A duration of 0 fails this test at
        // once, so it never reaches the division.
        if (blendOut.m_elapsed < blendOut.m_duration)
        {
            blendOut.m_blendAlpha = 1.0f - blendOut.m_elapsed / blendOut.m_duration;
            continue;
        }
        const int id = entry.first;
        // Parents and children hold each other strongly, so dropping the pointer alone would not
        // free the tree. Destroy cuts those links first.
        if (blendOut.m_object)
            blendOut.m_object->Destroy();
        RemoveFromZList(blendOut.m_zIndex, id);
        m_blendOut.Erase(id);
    }
}

void CVuriviruManager::TickId(int id, const SRenderClocks& clocks)
{
    const auto* found = m_byId.Find(id);
    if (!found)
        return;
    // A reference of our own, because Stop or a script may remove the map entry while the object
    // is still in use below.
    const CVuriviruObjectPtr object = found->second;
    const auto* entry = m_playing.Find(object);
    CPlaying* record = entry ? entry->second : nullptr;
    // An id whose record is gone or no longer running is dropped here rather than where it
    // stopped. A record that still exists also leaves the draw order, but stays in m_playing.
    if (!record || !record->m_isRunning)
    {
        m_byId.Erase(id);
        if (record)
            RemoveFromZList(record->m_zIndex, record->m_playingId);
        return;
    }
    // A duration of 0 means no fade is under way. The fade comes before the pause test, so a
    // paused record still fades. From 1 to 0.2 over 2 s, the value after 0.5 s is 1 - 0.8 * 0.5 /
    // 2 = 0.8.
    if (record->m_fadeDuration > 0.0f)
    {
        record->m_fadeTime += clocks.m_realDelta;
        if (record->m_fadeTime >= record->m_fadeDuration)
        {
            // Clearing the duration ends the fade, and the exact target is stored so that no
            // rounding error remains. A fade that ends at 0 also stops the object.
            record->m_fadeDuration = 0.0f;
            record->m_fade = record->m_fadeTo;
            if (record->m_fadeTo == 0.0f)
            {
                // An entity's object stays registered, so that its entity
                // can start it again.
                if (record->m_entity)
                    StopEntityVuriviru(object, 0.0f);
                else
                    Stop(id, 0.0f);
                return;
            }
        }
        else
            record->m_fade = record->m_fadeFrom +
                             (record->m_fadeTo - record->m_fadeFrom) * record->m_fadeTime / record->m_fadeDuration;
    }
    // The play time does not grow here, so the object later goes on from where it was held.
    if (record->m_isPaused || (record->m_entity && !record->m_entity->AllowTick()))
        return;
    record->m_playDelta += record->m_useEngineTime ? clocks.m_realDelta : clocks.m_gameDelta;
    // False means the root is off, hidden or finished, and the object is then stopped. On success
    // the time the object really holds is read back, so the next frame adds to that.
    if (object->SetDelta(false, record->m_playDelta, record->m_placement, CVuriviruAtlasPtr()))
    {
        // The advance may have run scripts that released the record.
        if (const auto* still = m_playing.Find(object))
            still->second->m_playDelta = object->m_delta;
    }
    else
        Stop(object, 0.0f);
}

void CVuriviruManager::SetDelta(bool keepVideoPaused, const CVuriviruObjectPtr& object, float time)
{
    // Sets an absolute time instead of adding a frame's delta, and does so for a paused record
    // too.
    CPlaying* record = FindPlaying(object.Get());
    if (!record || !record->m_isRunning)
        return;
    if (object->SetDelta(keepVideoPaused, time, record->m_placement, CVuriviruAtlasPtr()))
        record->m_playDelta = time;
    else
        Stop(object, 0.0f);
}

// --- Events ---

void CVuriviruManager::SendEvent(const CVuriviruObjectPtr& root, const CVuriviruObjectPtr& object, const String& name)
{
    // The root finds the record, while the object is the node the event is about. A script id of
    // -1 means that no script listens, and the event is dropped.
    CPlaying* record = FindPlaying(root.Get());
    if (record && record->m_squirrelId != -1)
        SendEvent(*record, object, name, 0);
}

void CVuriviruManager::SendEvent(CPlaying& record, const CVuriviruObjectPtr& object, const String& name, int param)
{
    static const String MouseMoved("mouse_moved");
    // Events of a paused record are discarded, not kept for when it resumes.
    if (record.m_isPaused)
        return;
    // Mouse movement skips the queue, so it can reach the script ahead of events raised earlier,
    // and HasEventFor does not see it.
    if (name == MouseMoved)
        Deliver(CEventToSend(record.m_squirrelId, object, name, param));
    else
        m_events.PushBack(CEventToSend(record.m_squirrelId, object, name, param));
}

void CVuriviruManager::SendEvents()
{
    // The queue taken as it stands; what the scripts raise meanwhile queues
    // anew.
    TEvents delivering(static_cast<TEvents&&>(m_events));
    // Lets HasEventFor see the batch being delivered, which has already left m_events. A script
    // may call SendEvents again from inside, so the outer batch is remembered and put back. This
    // also leaves no pointer to the local queue behind.
    const TEvents* outer = m_delivering;
    m_delivering = &delivering;
    for (const CEventToSend& event : delivering)
        Deliver(event);
    m_delivering = outer;
}

void CVuriviruManager::Deliver(const CEventToSend& event)
{
    GVuriviruHost.Get().SendScriptEvent(event.m_squirrelId, event.m_object.Get(), event.m_event, event.m_param);
}

bool CVuriviruManager::HasEventFor(const CVuriviruObject* object) const
{
    // Looks at the waiting events first, then at the batch in delivery. An event of that batch
    // counts until the whole batch is done, even when it has already been handed over.
    for (const CEventToSend& event : m_events)
        if (event.m_object.Get() == object)
            return true;
    if (m_delivering)
        for (const CEventToSend& event : *m_delivering)
            if (event.m_object.Get() == object)
                return true;
    return false;
}

// --- Sounds ---

bool CVuriviruManager::PlaySound(const CVuriviruObjectPtr& root, const String& sound)
{
    CPlaying* record = FindPlaying(root.Get());
    if (!record || !record->m_soundEnabled)
        return false;
    Vec3 position(0.0f, 0.0f, 0.0f);
    // The sound comes from the middle of the entity's bounding box, or from the camera when the
    // record has no entity.
    if (record->m_entity)
        position = record->m_entity->GetBoundingBoxCentre();
    else
        GVuriviruHost.Get().GetCameraPosition(position);
    // One sound still playing refuses the new one. Once all have ended, their ids are forgotten.
    if (record->m_allowOnlyOneSound)
    {
        for (const unsigned id : record->m_sounds)
            if (GSoundEngine->IsPlayingById(id))
                return false;
        record->m_sounds.Clear();
    }
    // The suffix selects a variant of the event: "click" with the suffix "_far" plays "click_far".
    const String name = sound + record->m_soundSuffix;
    CSoundInstance* instance = GSoundEngine->PlayAndForget(name.c_str(), &position, false, false);
    if (!instance)
        return false;
    // A range of 0 leaves the properties of the instance untouched.
    if (record->m_soundRange > 0.0f)
    {
        CSoundInstanceProperties properties;
        properties.fRolloffRange = record->m_soundRange;
        instance->SetSoundProperties(properties);
    }
    record->m_sounds.PushBack(instance->GetId());
    return true;
}

uint32_t CVuriviruManager::GetPauseWord() const { return GVuriviruHost.Get().GetPauseWord(); }

// --- Drawing ---

bool CVuriviruManager::Drawn(const CPlaying& record) const
{
    const IVuriviruHost& host = GVuriviruHost.Get();
    // Loading hides the same records as a pause does.
    const bool paused = host.GetPauseWord() != 0 || host.GetLoadingState() != 0;
    const bool video = GVuriviruVideo.Get().IsFullscreenVideoPlaying();
    // The two permissions are separate: a record with only m_drawInPause set shows during a pause,
    // but not while a fullscreen video plays.
    return record.m_isRunning && record.m_draw && (record.m_drawInPause || !paused) && (!video || record.m_drawInVideo);
}

bool CVuriviruManager::Render()
{
    if (VDrawVuriviru.GetInt() == 0)
        return true;
    const bool video = GVuriviruVideo.Get().IsFullscreenVideoPlaying();
    for (const auto& depth : m_zOrder)
        for (const int id : depth.second)
        {
            // Negative ids are blend-outs. They share the depth lists with the playing records, so
            // an object on its way out keeps its place. Drawn is not asked for them: a fullscreen
            // video hides them, a pause does not.
            if (id < 0)
            {
                const auto* blendOut = m_blendOut.Find(id);
                if (blendOut && !video && blendOut->second.m_object)
                    Draw(blendOut->second.m_object, blendOut->second.m_blendAlpha);
                continue;
            }
            const CPlaying* record = FindPlaying(id);
            // Records drawn by their owner are passed over here and reach the screen through
            // DrawNow.
            if (!record || record->m_drawnByOwner)
                continue;
            if (Drawn(*record))
                Draw(record->m_object, record->m_alpha * record->m_fade);
            // Outside the test above, so hovered nodes are outlined even when their record is not
            // being drawn.
            if (VDebugVuriviru.GetInt() != 0)
                Outline(*record);
        }
    return true;
}

bool CVuriviruManager::DrawNow(int id)
{
    const CPlaying* record = FindPlaying(id);
    // Unlike Render, this answers false when drawing is switched off, so true means the object was
    // handed to Draw.
    if (VDrawVuriviru.GetInt() == 0 || !record || !Drawn(*record))
        return false;
    Draw(record->m_object, record->m_alpha * record->m_fade);
    if (VDebugVuriviru.GetInt() != 0)
        Outline(*record);
    return true;
}

void CVuriviruManager::Draw(const CVuriviruObjectPtr& object, float alpha)
{
    // While recording, the call is only noted, in drawing order, and nothing is rendered.
    if (m_recording)
    {
        SDrawn drawn;
        drawn.m_object = object.Get();
        drawn.m_alpha = alpha;
        m_drawn.PushBack(drawn);
        return;
    }
    object->Render(alpha);
}

void CVuriviruManager::Outline(const CPlaying& record)
{
    for (const CVuriviruObjectPtr& hovered : record.m_hovered)
    {
        const CVuriviruObject::CAbsoluteInfo& state = hovered->m_absolute;
        // m_position is the centre of the box: a size of 200 by 100 at (400, 300) gives corners
        // (300, 250) and (500, 350). Rotation is ignored, as in the hover test.
        const Vec2 minimum = state.m_position - state.m_size * 0.5f;
        const Vec2 maximum = minimum + state.m_size;
        if (!m_recording)
        {
            GLineRender.DrawRect2D(HoveredOutline, minimum, maximum, SG_HUD3);
            continue;
        }
        SDrawn drawn;
        drawn.m_min = minimum;
        drawn.m_max = maximum;
        drawn.m_color = HoveredOutline;
        drawn.m_group = SG_HUD3;
        m_drawn.PushBack(drawn);
    }
}
