// Threads that run blocking work, taking turns between addresses (see fair_workers.h).
#include "server/fair_workers.h"

FairWorkers::FairWorkers(int threads, std::size_t waiting, std::size_t perAddress)
    : waitingRoom_(waiting), perAddress_(perAddress) {
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
}

FairWorkers::~FairWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

bool FairWorkers::Submit(const std::string& address, std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ || waiting_ >= waitingRoom_) return false;
    auto& queue = queues_[address];
    if (queue.size() >= perAddress_) return false;
    if (queue.empty()) turns_.push_back(address);
    queue.push_back(std::move(task));
    ++waiting_;
  }
  ready_.notify_one();
  return true;
}

void FairWorkers::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    ready_.wait(lock, [this] { return stopping_ || !turns_.empty(); });
    if (stopping_) return;
    const std::string address = std::move(turns_.front());
    turns_.pop_front();
    auto found = queues_.find(address);
    std::function<void()> task = std::move(found->second.front());
    found->second.pop_front();
    --waiting_;
    if (found->second.empty()) {
      queues_.erase(found);
    } else {
      turns_.push_back(address);  // its next task waits for the other addresses' turns
    }
    lock.unlock();
    task();
    task = nullptr;  // what the task holds goes before the lock is taken again
    lock.lock();
  }
}
