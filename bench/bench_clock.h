// CPU clocks of the benchmarks: single-threaded work is timed by the CPU
// time of its own thread, whatever else the machine is busy with, and
// outside tools by the CPU time of the finished child processes.
#pragma once

#include <sys/resource.h>
#include <time.h>

namespace bench {

// CPU time of this thread.
inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU time of the finished child processes so far.
inline double ChildSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

}  // namespace bench
