// Blocks of one size in slabs of their own (see slab_pool.h).
#include "server/slab_pool.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr std::size_t kSlabBytes = 64 * 1024;  // a slab, aligned to its size

// The slab a block lies in, found from its address.
template <typename Slab>
Slab* SlabOf(void* block) {
  return reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(block) & ~(kSlabBytes - 1));
}

}  // namespace

// A slab's header, at its start; its blocks follow.
struct SlabPool::Slab {
  Slab* Next = nullptr;  // among the open slabs
  Slab* Previous = nullptr;
  void* Free = nullptr;  // the first free block, each holding the next
  std::size_t Used = 0;
  bool Open = false;
};

SlabPool::SlabPool(std::size_t bytes)
    : block_(bytes < sizeof(void*) ? sizeof(void*) : bytes),
      perSlab_((kSlabBytes - (sizeof(Slab) + alignof(std::max_align_t))) / block_) {}

SlabPool::Slab* SlabPool::NewSlab() {
  // Twice the size mapped, then all but an aligned slab given back.
  void* mapped = mmap(nullptr, 2 * kSlabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kSlabBytes - 1) & ~(kSlabBytes - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  if (aligned + kSlabBytes < start + 2 * kSlabBytes) {
    munmap(reinterpret_cast<void*>(aligned + kSlabBytes), start + 2 * kSlabBytes - aligned - kSlabBytes);
  }
  Slab* slab = new (reinterpret_cast<void*>(aligned)) Slab;
  const std::size_t header = (sizeof(Slab) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                             alignof(std::max_align_t);
  char* first = reinterpret_cast<char*>(aligned) + header;
  for (std::size_t i = perSlab_; i-- > 0;) {
    void* block = first + i * block_;
    *static_cast<void**>(block) = slab->Free;
    slab->Free = block;
  }
  return slab;
}

void* SlabPool::Allocate() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (open_ == nullptr) {
    open_ = NewSlab();
    open_->Open = true;
  }
  Slab* slab = open_;
  void* block = slab->Free;
  slab->Free = *static_cast<void**>(block);
  ++slab->Used;
  if (slab->Free == nullptr) {
    // Full: off the open list.
    open_ = slab->Next;
    if (open_ != nullptr) open_->Previous = nullptr;
    slab->Next = slab->Previous = nullptr;
    slab->Open = false;
  }
  return block;
}

void SlabPool::Free(void* block) {
  std::lock_guard<std::mutex> lock(mutex_);
  Slab* slab = SlabOf<Slab>(block);
  *static_cast<void**>(block) = slab->Free;
  slab->Free = block;
  --slab->Used;
  if (!slab->Open) {
    slab->Open = true;
    slab->Next = open_;
    if (open_ != nullptr) open_->Previous = slab;
    open_ = slab;
  }
  if (slab->Used > 0 || (slab == open_ && slab->Next == nullptr)) return;  // the last slab is kept
  if (slab->Previous != nullptr) slab->Previous->Next = slab->Next;
  if (slab->Next != nullptr) slab->Next->Previous = slab->Previous;
  if (open_ == slab) open_ = slab->Next;
  munmap(slab, kSlabBytes);
}
