/*
 * Keeps a stream's bytes in one malloc'd block with a size, a capacity and a position. Write and
 * SetSize go through Grow, which raises the capacity by at least half each time and calls
 * SetCapacity, where the block is reallocated. Clear, the destructor and the move operations free
 * the block or hand it over. Bytes between the old size and a new end are zero-filled.
 */
#include "base/Streams.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "base/FileAccess.h"

TMemoryStream::~TMemoryStream() { std::free(data_); }

// The moved-from stream is left empty and can be used again.
TMemoryStream::TMemoryStream(TMemoryStream&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      pos_(std::exchange(other.pos_, 0)) {}

TMemoryStream& TMemoryStream::operator=(TMemoryStream&& other) noexcept {
  if (this != &other) {
    std::free(data_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    pos_ = std::exchange(other.pos_, 0);
  }
  return *this;
}

void TMemoryStream::SetCapacity(int64_t capacity) {
  // Capacity is not cut below size_, so asking for less only releases spare room.
  capacity = std::max(capacity, size_);
  if (capacity == capacity_) return;
  if (capacity == 0) {
    std::free(data_);
    data_ = nullptr;
    capacity_ = 0;
    return;
  }
  // realloc moves a large block by remapping its pages, without a copy.
  auto* grown = static_cast<uint8_t*>(std::realloc(data_, static_cast<size_t>(capacity)));
  if (!grown) throw std::bad_alloc();
  data_ = grown;
  capacity_ = capacity;
}

void TMemoryStream::Grow(int64_t needed) {
  if (needed <= capacity_) return;
  // Half again each time keeps the number of steps logarithmic.
  SetCapacity(std::max(needed, capacity_ + capacity_ / 2 + 4096));
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  // Reading at or past the end returns 0 and leaves the position where it is.
  if (count <= 0 || pos_ >= size_) return 0;
  int64_t n = std::min(count, size_ - pos_);
  std::memcpy(buffer, data_ + pos_, static_cast<size_t>(n));
  pos_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  // Example: at position 10 in a 4-byte stream, writing 2 bytes zero-fills bytes 4 to 9 and leaves
  // the size at 12.
  const int64_t end = pos_ + count;
  if (end > size_) {
    Grow(end);
    // A write past the end fills the gap with zeros.
    if (pos_ > size_) std::memset(data_ + size_, 0, static_cast<size_t>(pos_ - size_));
    size_ = end;
  }
  std::memcpy(data_ + pos_, buffer, static_cast<size_t>(count));
  pos_ = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? pos_ : size_;
  // Past the end is allowed (a later write fills the gap with zeros);
  // before the start is not.
  pos_ = std::max<int64_t>(0, base + offset);
  return pos_;
}

void TMemoryStream::SetSize(int64_t size) {
  size = std::max<int64_t>(0, size);
  if (size > size_) {
    Grow(size);
    // The new bytes read as zero.
    std::memset(data_ + size_, 0, static_cast<size_t>(size - size_));
  }
  size_ = size;
  // Shrinking keeps the block's capacity, and the position is pulled back to the new end.
  pos_ = std::min(pos_, size_);
}

void TMemoryStream::Clear() {
  std::free(data_);
  data_ = nullptr;
  size_ = capacity_ = pos_ = 0;
}

void TMemoryStream::SaveToFile(const String& fileName) const {
  // An empty stream passes a null block with size 0.
  WriteWholeFile(fileName, data_, static_cast<size_t>(size_));
}

void TMemoryStream::LoadFromFile(const String& fileName) {
  // The file is read before Clear, so the old content is dropped only once the new bytes are in
  // hand.
  const std::vector<uint8_t> bytes = ReadWholeFile(fileName);
  Clear();
  SetCapacity(static_cast<int64_t>(bytes.size()));
  if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
  // Clear left the position at 0, so reading starts at the file's first byte.
  size_ = static_cast<int64_t>(bytes.size());
}
