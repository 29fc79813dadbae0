#pragma once
// Atomic operations of the system layer. Every read-modify-write is one
// sequentially consistent locked operation and returns the value the target
// held before it, never the result.
//
// Shared flags and counters written with these are read with the atomic loads
// at the end: acquire where the reader then touches data the writer published,
// relaxed where nothing depends on the order.

#include <cstdint>
#include <type_traits>

namespace QZSys
{
inline int32_t AtomicExchange32(int32_t* target, int32_t value)
{
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline int32_t AtomicIncrement32(int32_t* target) { return __atomic_fetch_add(target, 1, __ATOMIC_SEQ_CST); }
inline int32_t AtomicDecrement32(int32_t* target) { return __atomic_fetch_sub(target, 1, __ATOMIC_SEQ_CST); }
inline int32_t AtomicAdd32(int32_t* target, int32_t addend)
{
    return __atomic_fetch_add(target, addend, __ATOMIC_SEQ_CST);
}
inline int32_t AtomicOr32(int32_t* target, int32_t mask) { return __atomic_fetch_or(target, mask, __ATOMIC_SEQ_CST); }
inline int32_t AtomicAnd32(int32_t* target, int32_t mask) { return __atomic_fetch_and(target, mask, __ATOMIC_SEQ_CST); }

// Stores exchange only when the target holds comparand (note the order);
// the result equals comparand exactly when the store happened.
inline int32_t AtomicCompareExchange32(int32_t* target, int32_t comparand, int32_t exchange)
{
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}

inline int64_t AtomicExchange64(int64_t* target, int64_t value)
{
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline int64_t AtomicIncrement64(int64_t* target) { return __atomic_fetch_add(target, 1, __ATOMIC_SEQ_CST); }
inline int64_t AtomicDecrement64(int64_t* target) { return __atomic_fetch_sub(target, 1, __ATOMIC_SEQ_CST); }
inline int64_t AtomicAdd64(int64_t* target, int64_t addend)
{
    return __atomic_fetch_add(target, addend, __ATOMIC_SEQ_CST);
}
inline int64_t AtomicOr64(int64_t* target, int64_t mask) { return __atomic_fetch_or(target, mask, __ATOMIC_SEQ_CST); }
inline int64_t AtomicAnd64(int64_t* target, int64_t mask) { return __atomic_fetch_and(target, mask, __ATOMIC_SEQ_CST); }

inline int64_t AtomicCompareExchange64(int64_t* target, int64_t comparand, int64_t exchange)
{
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}

// The same for a pointer: publishes exchange only where the target is still
// comparand; the result equals comparand exactly when the store happened.
template <class T>
inline T* AtomicCompareExchangePointer(T** target, T* comparand, T* exchange)
{
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}

// --- Reading shared values and publishing positions ---
template <class T>
inline T AtomicLoadAcquire(const T* target)
{
    static_assert(std::is_integral_v<T> || std::is_pointer_v<T>);
    return __atomic_load_n(target, __ATOMIC_ACQUIRE);
}

template <class T>
inline T AtomicLoadRelaxed(const T* target)
{
    static_assert(std::is_integral_v<T> || std::is_pointer_v<T>);
    return __atomic_load_n(target, __ATOMIC_RELAXED);
}

// A store that makes every earlier write visible to a thread that reads the
// stored value with AtomicLoadAcquire.
template <class T>
inline void AtomicStoreRelease(T* target, T value)
{
    static_assert(std::is_integral_v<T> || std::is_pointer_v<T>);
    __atomic_store_n(target, value, __ATOMIC_RELEASE);
}

template <class T>
inline void AtomicStoreRelaxed(T* target, T value)
{
    static_assert(std::is_integral_v<T> || std::is_pointer_v<T>);
    __atomic_store_n(target, value, __ATOMIC_RELAXED);
}

// The processor's spin-wait hint.
inline void SpinPause() { __builtin_ia32_pause(); }
} // namespace QZSys
