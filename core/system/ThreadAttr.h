#pragma once
// Thread attributes handed along when a thread starts. On this platform they
// are carried and not applied.

#include <cstdint>

struct SThreadAttr
{
    int32_t m_first;
    int32_t m_second;
};

namespace EngineThreadAttr
{
inline constexpr SThreadAttr Main{-1, 2};
inline constexpr SThreadAttr Job{-1, 2};
inline constexpr SThreadAttr AsyncIO{-1, 2};
inline constexpr SThreadAttr AsyncPackages{-1, 2};
inline constexpr SThreadAttr Loading{-1, 2};
inline constexpr SThreadAttr Init{-1, 2};
inline constexpr SThreadAttr Save{-1, 2};
} // namespace EngineThreadAttr
