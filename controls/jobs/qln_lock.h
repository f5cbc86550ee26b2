// TMutexLock: the lock of the threaded scenes and of every other object that threads share.
// It is re-entrant: the thread that holds it may take it again, and must release it as
// often as it took it. It also meets the standard lockable requirements, so scope objects
// hold it where code must not forget to release:
//
//   std::lock_guard<TMutexLock> hold(lock);
#pragma once

#include <mutex>

class TMutexLock {
public:
  TMutexLock() = default;
  TMutexLock(const TMutexLock&) = delete;
  TMutexLock& operator=(const TMutexLock&) = delete;

  // Blocks until this thread holds the lock.
  void Lock() { mMutex.lock(); }
  void Unlock() { mMutex.unlock(); }

  void lock() { mMutex.lock(); }
  void unlock() { mMutex.unlock(); }
  bool try_lock() { return mMutex.try_lock(); }

private:
  std::recursive_mutex mMutex;
};
