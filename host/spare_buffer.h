#pragma once
// One spare request-body buffer, kept between requests. An autosave body of a large
// shop is hundreds of megabytes; fresh memory of that size costs a page fault per
// 4 KiB on every save (most of a save's time), while a buffer kept from the last
// large request is reused without any. Given back to the system when the host is idle.
#include <string>

namespace kramo::spare {

// Bodies smaller than this are not worth keeping.
constexpr size_t kKeepFrom = 1 << 20;

// A buffer of exactly `size` bytes whose content is left unwritten, for a read to
// fill: for a large body the spare one when it has room, else a new one with some
// room to grow, as a shop's next save is often a little larger than its last.
std::string take(size_t size);
// Keeps `buffer` as the spare one when it is the largest offered so far.
void give(std::string&& buffer);
// Drops the spare buffer.
void release();

}  // namespace kramo::spare
