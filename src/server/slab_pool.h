// Blocks of one size in slabs of their own, mapped from the system and given back as soon as a
// slab's blocks are all free. The HTTP layer keeps its connections in them: a flood of ten
// thousand connections takes its memory from the system and gives it all back once they close,
// where the general allocator would keep it, held by the small blocks of others in between.
#pragma once

#include <cstddef>
#include <mutex>
#include <new>

// Blocks of one size, taken from slabs mapped for them and unmapped once a slab is all free.
class SlabPool {
 public:
  // A pool of blocks of `bytes` each (at most a quarter of a slab).
  explicit SlabPool(std::size_t bytes);
  SlabPool(const SlabPool&) = delete;
  SlabPool& operator=(const SlabPool&) = delete;

  // A free block; throws std::bad_alloc when the system gives no memory.
  void* Allocate();
  // Frees a block Allocate gave; its slab goes back to the system once all its blocks are free.
  void Free(void* block);

 private:
  struct Slab;
  // Maps a new slab with all its blocks free; throws std::bad_alloc when the system gives none.
  Slab* NewSlab();

  std::size_t block_;
  std::size_t perSlab_;
  std::mutex mutex_;
  Slab* open_ = nullptr;  // the slabs with a free block
};

// An allocator of single objects from a pool of their size, for std::allocate_shared.
template <typename T>
struct SlabAllocator {
  using value_type = T;
  SlabAllocator() = default;
  template <typename U>
  SlabAllocator(const SlabAllocator<U>&) {}  // NOLINT: converting, as allocators are

  // One object from the pool; more than one (which allocate_shared never asks) from the heap.
  T* allocate(std::size_t count) {
    if (count != 1) return static_cast<T*>(::operator new(count * sizeof(T)));
    return static_cast<T*>(Pool().Allocate());
  }
  // Gives back what allocate gave.
  void deallocate(T* object, std::size_t count) {
    if (count != 1) return ::operator delete(object);
    Pool().Free(object);
  }
  // The pool of blocks of T's size, which lasts to the end of the program.
  static SlabPool& Pool() {
    static SlabPool* pool = new SlabPool((sizeof(T) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                                         alignof(std::max_align_t));
    return *pool;
  }
  // Every such allocator frees what another gave: they share the one pool of the size.
  template <typename U>
  bool operator==(const SlabAllocator<U>&) const { return true; }
};
