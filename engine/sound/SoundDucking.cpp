// Ducking: the ducker's phase machine, an instance's duckers, the audible
// bookkeeping of the tick and the pass that turns the smallest multiplier
// of each category into its event-system volume.

#include "engine/sound/SoundDucking.h"

#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundEngineHost.h"
#include "engine/sound/SoundInstance.h"
#include "engine/sound/SoundVars.h"
#include "platform/soundevent/SoundEvents.h"

namespace
{
// The step that applies a changed depth scale at once.
constexpr float ScaleStep = 0.00001f;
// At this voice-over volume and above the full depth applies.
constexpr float FullDepthScale = 0.71f;
// At or below this audibility an instance does not count as heard.
constexpr float Inaudible = 0.001f;

// The value is kept as a plain int in nState. Idle has to stay 0, because IsFinished compares with
// 0 and a new ducker starts there.
enum EDuckState
{
    Idle = 0,
    FadingIn = 1,
    Ducked = 2,
    FadingOut = 3,
    Holding = 5
};
} // namespace

// Makes at most one phase change per call and does not carry leftover dt into the next phase.
// fTimer counts up in FadingIn but down in FadingOut and Holding, so each change of phase has to
// reload or convert it.
bool CSoundDucking::Update(float dt, bool active)
{
    float target = fVolume;
    if (fScale >= 0.0f)
    {
        const float depth = fScale >= FullDepthScale ? 1.0f : fScale / FullDepthScale;
        // Blends from no ducking at depth 0 to fVolume at depth 1. With fVolume 0.4 and fScale
        // 0.355, depth is 0.5 and the target 0.6 * 0.5 + 0.4 = 0.7.
        target = (1.0f - fVolume) * (1.0f - depth) + fVolume;
        target = target < 0.0f ? 0.0f : (target > 1.0f ? 1.0f : target);
        // The switch leaves the multiplier alone while a ducked trigger stays active, so a changed
        // scale has to reach the output here.
        if (nState == Ducked)
            fMultiplier = target;
    }
    switch (nState)
    {
        case Idle:
            if (active)
            {
                // The starting step only arms the fade: its dt is not counted and the output stays
                // at 1 until the next call.
                nState = FadingIn;
                fTimer = 0.0f;
                fMultiplier = 1.0f;
            }
            break;
        case FadingIn:
            if (active)
            {
                fTimer += dt;
                // With fFadeIn 2 and target 0.4, a timer of 0.5 gives 1 - 0.25 * 0.6 = 0.85.
                if (fTimer > fFadeIn)
                {
                    nState = Ducked;
                    fTimer = fFadeIn;
                    fMultiplier = target;
                }
                else
                    fMultiplier = 1.0f - (fTimer / fFadeIn) * (1.0f - target);
            }
            else
            {
                // Carry the share of the fade already done over to the fade-out.
                if (fFadeIn > 0.0f)
                    fTimer = fTimer * fFadeOut / fFadeIn;
                // The converted timer keeps the level from jumping. With fades of 2 s in and 4 s
                // out, 0.5 s becomes 1 s, and both formulas give 0.85 for a target of 0.4.
                nState = FadingOut;
            }
            break;
        case Ducked:
            if (!active)
            {
                fMultiplier = target;
                if (fHold <= 0.0f)
                {
                    nState = FadingOut;
                    // The fade-out runs its timer down, so a full timer stands for the target
                    // level and 0 for a multiplier of 1.
                    fTimer = fFadeOut;
                }
                else
                {
                    nState = Holding;
                    fTimer = fHold;
                }
            }
            break;
        case FadingOut:
            if (active)
            {
                if (fFadeOut > 0.0f)
                {
                    // The reverse conversion: the fade-in resumes from the level the fade-out had
                    // reached instead of starting again from 1.
                    fTimer = fTimer * fFadeIn / fFadeOut;
                    nState = FadingIn;
                }
                else
                    nState = Ducked;
            }
            else
            {
                fTimer -= dt;
                if (fTimer < 0.0f)
                {
                    fTimer = 0.0f;
                    nState = Idle;
                    fMultiplier = 1.0f;
                }
                else
                    fMultiplier = 1.0f - (1.0f - target) * fTimer / fFadeOut;
            }
            break;
        case Holding:
            if (active)
            {
                // A trigger that returns during the hold goes straight back to Ducked, with no new
                // fade-in.
                fTimer = fHold;
                nState = Ducked;
            }
            else
            {
                fTimer -= dt;
                if (fTimer < 0.0f)
                {
                    nState = FadingOut;
                    fTimer = fFadeOut;
                }
            }
            break;
        default: break;
    }
    return true;
}

void CSoundInstance::UpdateDucking(float dt)
{
    if (m_noDucking || m_duckers.Empty())
        return;
    unsigned state = 0;
    // A pending start already counts as playing. An unreadable state counts as inactive, which
    // lets the duckers fade out.
    const bool active = ReadValidState(state) && (m_startPending || (state & FMOD::EventStatePlaying));
    // Kept so that SetDuckingMultiplier can step the duckers with the same trigger state between
    // ticks.
    m_duckingActive = active;
    const bool paused = GSoundEngine->GetPaused();
    for (CSoundDucking* ducker : m_duckers)
    {
        bool ducking = active;
        if (ducker->fMaxDuckTime > 0.0f)
        {
            // A paused engine stops this countdown only; the phase machine below still receives
            // dt.
            if (ducker->fDuckTimeLeft > 0.0f && !paused)
                ducker->fDuckTimeLeft -= dt;
            // Once the time is used up the ducker sees its trigger as ended, even if the event
            // plays on, and goes through its hold and fade-out.
            if (ducker->fDuckTimeLeft < 0.0f)
                ducking = false;
        }
        ducker->Update(dt, ducking);
        if (ducker->fMultiplier < 1.0f)
            GSoundEngine->CalcCategoryVolume(ducker->sCategory, ducker->fMultiplier);
    }
}

void CSoundInstance::SetDuckingMultiplier(float scale)
{
    // Stepping with a tiny dt recomputes the target while hardly moving the timers. The category
    // volumes pick up the result at the next UpdateDucking.
    for (CSoundDucking* ducker : m_duckers)
    {
        ducker->fScale = scale;
        ducker->Update(ScaleStep, m_duckingActive);
    }
}

bool CSoundInstance::GetAudibility(float& audibility, int* numInstances, int* instancesActive)
{
    unsigned state = 0;
    FMOD::EventInfo info;
    // On failure the outputs are left untouched, so callers must test the result first.
    if (!ReadValidState(state) || m_event->getInfo(nullptr, nullptr, &info) != FMOD::OK)
        return false;
    audibility = info.audibility;
    if (numInstances)
        *numInstances = info.instances;
    if (instancesActive)
        *instancesActive = info.instancesactive;
    return true;
}

// The smallest value wins and reductions do not multiply: 0.5 and 0.7 on one category give 0.5. A
// category without an entry is ignored.
void CSoundEngine::CalcCategoryVolume(const String& category, float value)
{
    if (auto* entry = m_categoryDuckingVolumes.Find(category))
    {
        if (value < entry->second)
            entry->second = value;
    }
}

// Collects what the category rules read in UpdateDucking: which categories are heard and when
// their newest heard sound started.
void CSoundEngine::UpdateDuckingOfSound(CSoundInstance* instance)
{
    float audibility = 0.0f;
    if (!instance->GetAudibility(audibility, nullptr, nullptr) || audibility <= Inaudible)
        return;
    const String& category = instance->GetCategoryName();
    if (auto* count = m_audibleCounts.Find(category))
        ++count->second;
    else
        m_audibleCounts.Insert(category, 1);
    auto* newest = m_newestStarts.Find(category);
    if (!newest)
        m_newestStarts.Insert(category, instance->GetStartTime());
    else if (instance->GetStartTime() > newest->second)
        newest->second = instance->GetStartTime();
}

// The order matters: reset the volumes, let category rules and then instances lower them, and only
// then send the results to the event system.
void CSoundEngine::UpdateDucking(float dt)
{
    const float now = GSoundEngineWorld.Get().GetGameTime();
    // CalcCategoryVolume can only lower an entry, so without this reset a ducked category would
    // never rise again.
    for (auto& entry : m_categoryDuckingVolumes)
        entry.second = 1.0f;
    for (auto& rules : m_categoryRules)
    {
        bool active = m_audibleCounts.Find(rules.first) != nullptr;
        const auto* newest = m_newestStarts.Find(rules.first);
        for (CSoundDucking* ducker : *rules.second)
        {
            // With a limit of 5 and the newest start at 10, the rule ends once now passes 15, even
            // if the category is still heard. A newer start makes it active again.
            const bool tooOld =
                ducker->fMaxCategoryAge > 0.0f && newest && now > newest->second + ducker->fMaxCategoryAge;
            ducker->Update(dt, active && !tooOld);
            if (ducker->fMultiplier < 1.0f)
                CalcCategoryVolume(ducker->sCategory, ducker->fMultiplier);
        }
    }
    for (uint32_t i = 0; i < m_duckingInstances.Count(); ++i)
        m_duckingInstances[i]->UpdateDucking(dt);
    const String combatCategory("musiccombat");
    float combat = 1.0f;
    if (m_combatMusic)
    {
        // While combat music is on, this category's ducking volume becomes a factor on "music". If
        // the entry is missing, the factor for this pass is 0.
        auto* entry = m_categoryDuckingVolumes.Find(combatCategory);
        if (!entry)
            m_categoryDuckingVolumes.Insert(combatCategory, 0.0f);
        combat = entry ? entry->second : 0.0f;
    }
    // Without an event system the phases above have still advanced; only the output is skipped.
    if (!m_eventSystem)
        return;
    const String music("music");
    const String voiceOver("guiVO");
    // "master" carries the global volume of its own (SetGlobalVolume).
    const String master("master");
    for (const auto& entry : m_categoryDuckingVolumes)
    {
        if (entry.first == combatCategory || entry.first == master)
            continue;
        FMOD::EventCategory* category = nullptr;
        float current = 0.0f;
        if (m_eventSystem->getCategory(entry.first.c_str(), &category) != FMOD::OK ||
            category->getVolume(&current) != FMOD::OK)
            continue;
        float volume = entry.second;
        if (entry.first == music)
        {
            // Ducking 0.5, a music setting of 0.8 and a combat factor of 1 give 0.4. The result is
            // stored even when the category already has that volume.
            volume = entry.second * VMusicVolume.GetFloat() * combat;
            m_musicVolume = volume;
        }
        else if (entry.first == voiceOver)
            volume = entry.second * VVOVolume.GetFloat();
        else if (const auto* user = m_categoryUserVolumes.Find(entry.first))
            volume = entry.second * user->second;
        // Also skips the instance loops below, which therefore run only when the category's volume
        // has changed.
        if (volume == current)
            continue;
        category->setVolume(volume);
        if (entry.first == music)
        {
            // Instances of "cutscene" are handed the new music volume too, since setting the
            // "music" category does not go through them.
            for (CSoundInstance* instance : m_instances)
            {
                if (instance->GetCategoryName() == String("cutscene"))
                    instance->SetMultichannelVolume(instance->GetVolume(), volume, 0.0f, 0.0f);
            }
        }
        else if (entry.first == voiceOver)
        {
            for (CSoundInstance* instance : m_instances)
            {
                // The voice-over setting becomes the depth scale of these instances' duckers: from
                // 0.71 up they duck fully, below that less, and at 0 not at all.
                if (instance->GetCategoryName() == voiceOver)
                    instance->SetDuckingMultiplier(VVOVolume.GetFloat());
            }
        }
    }
}
