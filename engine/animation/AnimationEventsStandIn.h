#pragma once
// Stand-in for the animation events until they are built: the events
// handler a leaf feeds with its progress and the events cache, under the
// real names and interfaces. No events are read, scheduled or delivered; a
// handler only keeps whether it is on the time line (a jump or an advance
// puts it there, Deactivate takes it off, as the real one does) and its
// calls are recorded in GStandInCalls under their names.
//
// Threads: main thread only.

#include "core/base/String.h"
#include "core/log/StandInCalls.h"

class CAnimNodeAnimation;
class CScriptObject;

class CAnimationEventsCache
{
public:
    static void Shutdown() {}
};

class CAnimationEventsHandler
{
public:
    CAnimationEventsHandler(int receiverId, unsigned entityId, CAnimNodeAnimation* node, float length)
        : m_receiverId(receiverId)
        , m_entityId(entityId)
        , m_node(node)
        , m_length(length)
    {
    }

    void Initialize() { m_active = false; }
    // The shared container of the animation's events.
    void AssignContainer(const String&, const CScriptObject&)
    {
        GStandInCalls.Record("CAnimationEventsHandler::AssignContainer");
        m_active = false;
    }
    // A jump of the time line to t.
    void OnProgressSet(float t)
    {
        GStandInCalls.Record("CAnimationEventsHandler::OnProgressSet");
        m_lastProgress = t;
        m_active = true;
    }
    // A continuous advance to t.
    void UpdateProgress(float t)
    {
        GStandInCalls.Record("CAnimationEventsHandler::UpdateProgress");
        m_lastProgress = t;
        m_active = true;
    }
    void Deactivate()
    {
        GStandInCalls.Record("CAnimationEventsHandler::Deactivate");
        m_active = false;
    }
    bool IsActive() const { return m_active; }
    float GetLastProgress() const { return m_lastProgress; }
    int GetReceiverId() const { return m_receiverId; }
    unsigned GetEntityId() const { return m_entityId; }
    CAnimNodeAnimation* GetNode() const { return m_node; }
    float GetLength() const { return m_length; }

    // Runs the animation events scheduled for the frame.
    static void ProcessEvents() { GStandInCalls.Record("CAnimationEventsHandler::ProcessEvents"); }

private:
    int m_receiverId;
    unsigned m_entityId;
    CAnimNodeAnimation* m_node;
    float m_length;
    float m_lastProgress = 0.0f;
    bool m_active = false;
};
