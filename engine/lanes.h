// Four values side by side, one per sound, so that the four voices are rendered together: each
// operation on lanes is one vector instruction. Comparisons give masks, -1 in a lane where true.
// Real-time safe; header only so that everything inlines into the voice renderer.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__) || defined(__SSE__)
#include <xmmintrin.h>
#endif

using Lanes = float __attribute__((vector_size(16)));
using IntLanes = int32_t __attribute__((vector_size(16)));
using UintLanes = uint32_t __attribute__((vector_size(16)));
using LaneMask = IntLanes;

// Both channels' four lanes side by side, channel 0 first: one instruction on processors with
// 256-bit vectors, two elsewhere.
using LanePairs = float __attribute__((vector_size(32)));
using IntLanePairs = int32_t __attribute__((vector_size(32)));

constexpr int kNumLanes = 4;

inline Lanes Splat(float x)
{
    return Lanes{x, x, x, x};
}

inline IntLanes SplatInt(int32_t x)
{
    return IntLanes{x, x, x, x};
}

// The lanes of a where the mask is set, of b elsewhere. A mask's lanes are -1 or 0, so its sign
// bits alone decide, as the processor's blend reads them: no comparison to make a mask of it.
inline Lanes Select(LaneMask mask, Lanes a, Lanes b)
{
    return mask < 0 ? a : b;
}

inline IntLanes Select(LaneMask mask, IntLanes a, IntLanes b)
{
    return mask < 0 ? a : b;
}

inline UintLanes Select(LaneMask mask, UintLanes a, UintLanes b)
{
    return mask < 0 ? a : b;
}

// The same comparisons as MYMIN and MYMAX, lane by lane.
inline Lanes Min(Lanes a, Lanes b)
{
    return a < b ? a : b;
}

inline Lanes Max(Lanes a, Lanes b)
{
    return a > b ? a : b;
}

inline IntLanes Min(IntLanes a, IntLanes b)
{
    return a < b ? a : b;
}

inline bool Any(LaneMask mask)
{
#if defined(__x86_64__) || defined(__SSE__)
    return _mm_movemask_ps(reinterpret_cast<__m128>(mask)) != 0;  // one instruction: the sign bits
#else
    return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
#endif
}

// Lane k of the result is the sum of v[k]'s lanes, taken in lane order: ((v0 + v1) + v2) + v3.
inline Lanes SumsInLaneOrder(const Lanes (&v)[4])
{
    const Lanes low01 = __builtin_shufflevector(v[0], v[1], 0, 4, 1, 5);
    const Lanes low23 = __builtin_shufflevector(v[2], v[3], 0, 4, 1, 5);
    const Lanes high01 = __builtin_shufflevector(v[0], v[1], 2, 6, 3, 7);
    const Lanes high23 = __builtin_shufflevector(v[2], v[3], 2, 6, 3, 7);
    const Lanes lane0 = __builtin_shufflevector(low01, low23, 0, 1, 4, 5);
    const Lanes lane1 = __builtin_shufflevector(low01, low23, 2, 3, 6, 7);
    const Lanes lane2 = __builtin_shufflevector(high01, high23, 0, 1, 4, 5);
    const Lanes lane3 = __builtin_shufflevector(high01, high23, 2, 3, 6, 7);
    return ((lane0 + lane1) + lane2) + lane3;
}

// Truncation toward zero and conversion, lane by lane.
inline IntLanes Truncate(Lanes x)
{
    return __builtin_convertvector(x, IntLanes);
}

inline Lanes ToFloat(IntLanes x)
{
    return __builtin_convertvector(x, Lanes);
}

// The bits of each float lane, and back.
inline IntLanes Bits(Lanes x)
{
    return reinterpret_cast<IntLanes>(x);
}

inline Lanes FromBits(IntLanes x)
{
    return reinterpret_cast<Lanes>(x);
}

// What takes or gives LanePairs is always inlined, also in builds without optimisation: their
// calling convention differs between the voice renderer's copies with and without AVX.
#define PAIR_INLINE [[gnu::always_inline]] inline

PAIR_INLINE LanePairs Join(Lanes low, Lanes high)
{
    return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}

// The first sample's lanes and the second's, of floats or of integers.
template <typename Pair>
using HalfOf = std::conditional_t<std::is_same_v<Pair, LanePairs>, Lanes, IntLanes>;

template <typename Pair>
PAIR_INLINE HalfOf<Pair> Low(Pair x)
{
    return __builtin_shufflevector(x, x, 0, 1, 2, 3);
}

// Copied out rather than shuffled: a high half given straight to memory is then one store of it,
// where the shuffle takes a whole-vector permute before the store.
template <typename Pair>
PAIR_INLINE HalfOf<Pair> High(Pair x)
{
    HalfOf<Pair> high;
    std::memcpy(&high, reinterpret_cast<const char*>(&x) + sizeof high, sizeof high);
    return high;
}

// Select for two samples' lanes.
PAIR_INLINE LanePairs Select(IntLanePairs mask, LanePairs a, LanePairs b)
{
    return mask < 0 ? a : b;
}

// Any lane of two samples' masks set.
PAIR_INLINE bool Any(IntLanePairs mask)
{
    return Any(__builtin_shufflevector(mask, mask, 0, 1, 2, 3) | __builtin_shufflevector(mask, mask, 4, 5, 6, 7));
}

// The same lanes for one sample (Lanes) or for two samples side by side (LanePairs).
template <typename V>
PAIR_INLINE V Repeat(Lanes x)
{
    if constexpr (sizeof(V) == sizeof(Lanes)) {
        return x;
    } else {
        return Join(x, x);
    }
}

// The integers, and the masks, of the same shape as V.
template <typename V>
using IntLanesOf = std::conditional_t<sizeof(V) == sizeof(Lanes), IntLanes, IntLanePairs>;
template <typename V>
using MaskOf = IntLanesOf<V>;

template <typename V>
PAIR_INLINE MaskOf<V> RepeatMask(LaneMask mask)
{
    if constexpr (sizeof(V) == sizeof(Lanes)) {
        return mask;
    } else {
        return __builtin_shufflevector(mask, mask, 0, 1, 2, 3, 0, 1, 2, 3);
    }
}
