// Threads that run blocking work (replays, database queries) for the HTTP layer, taking turns
// between the addresses that asked: each address has its own queue, and the threads take one
// task of each waiting address in turn, so one address's many requests never hold back
// another's. The queues are bounded: work beyond them is refused at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Threads that run the addresses' tasks in turn, each address in a queue of its own.
class FairWorkers {
 public:
  // threads: tasks run at once; waiting: tasks that may wait in all; perAddress: of one address.
  FairWorkers(int threads, std::size_t waiting, std::size_t perAddress);
  // Runs the tasks already running to their end; the waiting ones are dropped.
  ~FairWorkers();
  FairWorkers(const FairWorkers&) = delete;
  FairWorkers& operator=(const FairWorkers&) = delete;

  // Queues a task for the address; false (the task dropped) when its queue or all are full.
  bool Submit(const std::string& address, std::function<void()> task);

 private:
  // One thread's loop: the next address's oldest task, until the workers stop.
  void Run();

  std::size_t waitingRoom_;
  std::size_t perAddress_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::map<std::string, std::deque<std::function<void()>>> queues_;
  std::deque<std::string> turns_;  // the addresses with work waiting, in the order they are served
  std::size_t waiting_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};
