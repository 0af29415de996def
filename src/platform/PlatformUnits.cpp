#include "platform/PlatformUnits.h"

#include <cfenv>

int64_t RoundHalfEven(double v) noexcept
{
    if (std::isnan(v))
        return 0;
    // nearbyint honours the current rounding mode, which is to-nearest-even
    // unless somebody changed it; pin it for the call.
    const int old = std::fegetround();
    if (old != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    if (old != FE_TONEAREST)
        std::fesetround(old);
    if (r >= 9.2233720368547758e18)
        return INT64_MAX;
    if (r <= -9.2233720368547758e18)
        return INT64_MIN;
    return int64_t(r);
}
