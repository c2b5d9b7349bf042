// A worker thread for pictures made off the loop (covers, skin previews): it runs one job at a
// time, and a job that has not started gives way to a newer one (the track or the skin changed
// again), so only the newest ask is ever waited for. The thread starts with the first job and is
// stopped and joined when the worker goes; a job under way then finishes first.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace fw::gfx {

class NewestJobWorker {
 public:
  using Job = std::function<void()>;

  NewestJobWorker() = default;
  NewestJobWorker(const NewestJobWorker&) = delete;
  NewestJobWorker& operator=(const NewestJobWorker&) = delete;

  ~NewestJobWorker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

  // Replaces the job waiting to start, if any, with this one.
  void Submit(Job job) {
    {
      std::lock_guard lock(mutex_);
      waiting_ = std::move(job);
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || waiting_; });
      if (stop_) return;
      Job job = std::move(waiting_);
      waiting_ = nullptr;
      lock.unlock();
      job();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  Job waiting_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace fw::gfx
