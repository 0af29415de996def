#pragma once
// Lengths, rounding and the conversion of millimetres to device dots.

#include <cmath>
#include <cstdint>

// Millimetres with four decimals: 1 mm = 10000.
using Length = int64_t;
constexpr Length kLengthPerMm = 10000;

constexpr Length MmToLength(int mm) { return Length(mm) * kLengthPerMm; }
// Lengths read from text are held within a kilometre either way: nothing on a
// label is larger, and sums and differences of a few such lengths stay far
// from the ends of the 64-bit range.
constexpr Length kMaxLength = 1000000 * kLengthPerMm;

// A product or sum of lengths computed in 128 bits, held at the ends of the
// 64-bit range (counts of rows and columns times a length may pass them).
constexpr Length SaturateLength(__int128 v)
{
    return v > INT64_MAX ? INT64_MAX : (v < INT64_MIN ? INT64_MIN : Length(v));
}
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
