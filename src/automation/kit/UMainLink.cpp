/*
 * Keeps one process-wide TMainLink pointer, null until SetMainLink stores one; the pointer is only
 * stored, never deleted.
 */
#include "automation/kit/UMainLink.h"

namespace {
TMainLink *gMainLink = nullptr;
}

TMainLink *MainLink() { return gMainLink; }
void SetMainLink(TMainLink *link) { gMainLink = link; }
