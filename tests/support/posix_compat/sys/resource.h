// Resource limits for tests written for POSIX hosts, when they are built for
// Windows. Windows has no per-process limit on open files to lower, so
// getrlimit reports no limit and setrlimit fails with ENOSYS; the cases that
// need a lowered limit run on POSIX only.
#pragma once

#include <cerrno>

using rlim_t = unsigned long long;

struct rlimit {
  rlim_t rlim_cur;
  rlim_t rlim_max;
};

inline constexpr int RLIMIT_NOFILE = 7;
inline constexpr rlim_t RLIM_INFINITY = ~rlim_t{0};

inline int getrlimit(int, rlimit* limit) {
  limit->rlim_cur = RLIM_INFINITY;
  limit->rlim_max = RLIM_INFINITY;
  return 0;
}

inline int setrlimit(int, const rlimit*) {
  errno = ENOSYS;
  return -1;
}
