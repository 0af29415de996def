#pragma once
// Everything the platform layer offers, for units that use much of it.
#include "platform/PlatformCodePage.h"
#include "platform/PlatformErrors.h"
#include "platform/PlatformFonts.h"
#include "platform/PlatformLocale.h"
#include "platform/PlatformPaths.h"
#include "platform/PlatformUi.h"
#include "platform/PlatformUnits.h"
