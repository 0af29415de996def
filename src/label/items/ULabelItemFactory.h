#pragma once
// Items are created from their element names in label files and on the
// clipboard through one table of the item classes.

#include <memory>

class TLabelItem;
class TLabelPrint;

// The item of that class (exact, case-sensitive element name) with the
// document as owner; nullptr for a name that is no item class.
std::unique_ptr<TLabelItem> CreateLabelItem(const char *className, TLabelPrint *owner);

using TLabelItemFactory = std::unique_ptr<TLabelItem> (*)(TLabelPrint *);
// Sets the factory of one of the item classes and returns the one it had
// (tests stand in a class of their own for a while).
TLabelItemFactory SetLabelItemFactory(const char *className, TLabelItemFactory factory);
