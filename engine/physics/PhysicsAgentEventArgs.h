#pragma once
// CAgentEventArgs: the arguments a physics event carries to the script after
// the agent id and the event number, in order. The physics layer cannot make
// script calls itself; its host turns these into the arguments of the
// prepared AgentEvent call (AppendTo).
//
// Failure: arguments past the capacity are dropped (no event needs more).
// Threads: a plain value; no lock.

#include <cstdint>

class CAgentEventArgs
{
public:
    static constexpr uint32_t MAX_ARGS = 12;

    enum EType : uint8_t
    {
        ARG_FLOAT,
        ARG_INT,
        ARG_UNSIGNED,
        ARG_BOOL,
        ARG_STRING, // a text that outlives the event (a literal)
    };

    struct SArg
    {
        EType m_type;
        union
        {
            float m_float;
            int m_int;
            unsigned m_unsigned;
            bool m_bool;
            const char* m_string;
        };
    };

    CAgentEventArgs& Add(float value) { return Push(SArg{ARG_FLOAT, {.m_float = value}}); }
    CAgentEventArgs& Add(int value) { return Push(SArg{ARG_INT, {.m_int = value}}); }
    CAgentEventArgs& Add(unsigned value) { return Push(SArg{ARG_UNSIGNED, {.m_unsigned = value}}); }
    CAgentEventArgs& Add(bool value) { return Push(SArg{ARG_BOOL, {.m_bool = value}}); }
    CAgentEventArgs& Add(const char* value) { return Push(SArg{ARG_STRING, {.m_string = value}}); }

    uint32_t Count() const { return m_count; }
    const SArg& operator[](uint32_t index) const { return m_args[index]; }

    // Appends every argument, in order, to a call that takes Argument(value)
    // for the five types (the host's prepared script call).
    template <class TCall>
    void AppendTo(TCall& call) const
    {
        for (uint32_t i = 0; i < m_count; ++i)
        {
            const SArg& arg = m_args[i];
            switch (arg.m_type)
            {
                case ARG_FLOAT: call.Argument(arg.m_float); break;
                case ARG_INT: call.Argument(arg.m_int); break;
                case ARG_UNSIGNED: call.Argument(arg.m_unsigned); break;
                case ARG_BOOL: call.Argument(arg.m_bool); break;
                case ARG_STRING: call.Argument(arg.m_string); break;
            }
        }
    }

private:
    CAgentEventArgs& Push(const SArg& arg)
    {
        if (m_count < MAX_ARGS)
            m_args[m_count++] = arg;
        return *this;
    }

    SArg m_args[MAX_ARGS];
    uint32_t m_count = 0;
};
