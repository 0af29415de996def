#include "platform/PlatformMemory.h"

#include <cstdint>
#include <sys/mman.h>

namespace plat {

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kLargeBuffer = std::size_t(4) << 20;
} // namespace

void AdviseLargeBuffer(void *data, std::size_t size)
{
#ifdef MADV_HUGEPAGE
    if (!data || size < kLargeBuffer)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE); // advice: a refusal changes nothing
#else
    (void)data;
    (void)size;
#endif
}

QImage LargeImage(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    if (!image.isNull())
        AdviseLargeBuffer(image.bits(), size_t(image.sizeInBytes()));
    return image;
}

} // namespace plat
