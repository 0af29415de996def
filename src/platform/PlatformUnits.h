#pragma once
// Lengths, rounding and the conversion of millimetres to device dots.

#include <cmath>
#include <cstdint>

// Millimetres with four decimals: 1 mm = 10000.
using Length = int64_t;
constexpr Length kLengthPerMm = 10000;

constexpr Length MmToLength(int mm) { return Length(mm) * kLengthPerMm; }
constexpr double LengthToMm(Length v) { return double(v) / double(kLengthPerMm); }

// To the nearest integer, halves to the even neighbour. Values beyond the
// 64-bit range saturate; NaN gives 0.
int64_t RoundHalfEven(double v) noexcept;
inline int RoundHalfEvenInt(double v) noexcept
{
    const int64_t r = RoundHalfEven(v);
    return r > INT32_MAX ? INT32_MAX : (r < INT32_MIN ? INT32_MIN : int(r));
}

inline double DotsPerMm(double dpi) { return dpi / 25.4; }
// Device dots of a millimetre value at a resolution, rounded.
inline int64_t MmToDots(double mm, double dpi) { return RoundHalfEven(mm * dpi / 25.4); }
// Device dots of a Length at dots-per-millimetre, rounded.
inline int64_t LengthToDots(Length v, double dotsPerMm) { return RoundHalfEven(LengthToMm(v) * dotsPerMm); }
