// While a TNoNewThreads exists, no new thread of the process can start, as
// when the process is at its limit of threads: the default stack of a new
// thread is more than the address space holds, so pthread_create fails
// with EAGAIN and std::thread throws std::system_error. Threads given a
// stack size of their own are not stopped; std::thread gives none.
#pragma once

#include <pthread.h>

#include <cstdint>

namespace KelvoxTest {

class TNoNewThreads {
 public:
  TNoNewThreads() {
    pthread_getattr_default_np(&kept_);
    pthread_attr_t huge;
    pthread_attr_init(&huge);
    pthread_attr_setstacksize(&huge, SIZE_MAX / 2);
    pthread_setattr_default_np(&huge);
    pthread_attr_destroy(&huge);
  }
  ~TNoNewThreads() {
    pthread_setattr_default_np(&kept_);
    pthread_attr_destroy(&kept_);
  }
  TNoNewThreads(const TNoNewThreads&) = delete;
  TNoNewThreads& operator=(const TNoNewThreads&) = delete;

 private:
  pthread_attr_t kept_;
};

}  // namespace KelvoxTest
