#pragma once
// Large buffers. A buffer of tens of megabytes (the text of a huge label
// file, the bytes of its save) is written once, fresh; in pages of 4 kB that
// is thousands of page faults, which cost more than the writing on virtual
// machines. The kernel's huge pages, where it offers them on request, take
// one fault per 2 MB.

#include <QImage>
#include <cstddef>

namespace plat {

// Asks the kernel for huge pages over the whole 2 MB blocks of a buffer of
// at least a few megabytes not written yet; does nothing where it cannot.
void AdviseLargeBuffer(void *data, std::size_t size);

// A new picture of the size and format, its dots not written yet and, for a
// picture of megabytes, in huge pages where the kernel offers them; a null
// picture where the memory cannot be had.
QImage LargeImage(int width, int height, QImage::Format format);

} // namespace plat
