/*
 * Maps element names to item factories through one fixed table searched in order by exact strcmp.
 * CreateLabelItem builds the item with the matching row's factory; SetLabelItemFactory swaps a
 * row's factory and returns the previous one, so the caller can set it back later. A row whose
 * factory is nullptr behaves like an unknown name: CreateLabelItem returns nullptr for it.
 */
#include "label/items/ULabelItemFactory.h"

#include "label/items/ULabelBar1D.h"
#include "label/items/ULabelBar2D.h"
#include "label/items/ULabelConvert.h"
#include "label/items/ULabelGrid.h"
#include "label/items/ULabelItem.h"
#include "label/items/ULabelLine.h"
#include "label/items/ULabelPdf.h"
#include "label/items/ULabelPic.h"
#include "label/items/ULabelRect.h"
#include "label/items/ULabelText.h"

#include <cstring>
#include <utility>

namespace {
using TFactory = std::unique_ptr<TLabelItem> (*)(TLabelPrint *);

template <class T> std::unique_ptr<TLabelItem> Make(TLabelPrint *owner) { return std::make_unique<T>(owner); }

// Element name -> item class. A class whose unit is not part of the program
// yet has no factory, and its elements are passed over like unknown ones.
struct TItemClass {
    const char *name;
    TFactory make;
};
TItemClass kItemClasses[] = {
    {"TLabelLine", Make<TLabelLine>},
    {"TLabelRect", Make<TLabelRect>},
    {"TLabelText", Make<TLabelText>},
    {"TLabelBar1D", Make<TLabelBar1D>},
    {"TLabelBar2D", Make<TLabelBar2D>},
    {"TLabelPic", Make<TLabelPic>},
    {"TLabelConvert", Make<TLabelConvert>},
    {"TLabelGrid", Make<TLabelGrid>},
    {"TLabelPdf", Make<TLabelPdf>},
};
} // namespace

// An unknown name changes nothing and returns nullptr; passing nullptr makes that class
// uncreatable until the returned factory is set again.
TFactory SetLabelItemFactory(const char *className, TFactory factory)
{
    for (auto &row : kItemClasses)
        if (std::strcmp(row.name, className) == 0)
            return std::exchange(row.make, factory);
    return nullptr;
}

std::unique_ptr<TLabelItem> CreateLabelItem(const char *className, TLabelPrint *owner)
{
    for (const auto &row : kItemClasses)
        if (std::strcmp(row.name, className) == 0)
            return row.make ? row.make(owner) : nullptr;
    return nullptr;
}
