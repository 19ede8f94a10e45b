/* A preload library for the tests that run the programs with faults from the
 * operating system. It goes before libfiu's POSIX preload library, notes the
 * file that each call of a kind concerns, and lets libfiu fail the call
 * through fiu_enable_external, so that only calls on the files that matter
 * fail (never the console's), and only the k-th of them or every one from the
 * k-th on. Set by the environment:
 *   QV_FIU_CALL   open, read, write, fsync, close, rename or unlink
 *   QV_FIU_ERRNO  the error number the failed call sets
 *   QV_FIU_NTH    k, the first call to fail (1 is the first; counted only on
 *                 matching files)
 *   QV_FIU_ON     "once" or "on" (from the k-th call on)
 *   QV_FIU_MATCH  an absolute path prefix: only calls on files below it count
 *   QV_FIU_REPORT a file that gets "calls failures" at the end of the run
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <fiu-control.h>
#include <fiu.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

static const char* const kPoints[][2] = {
    {"open", "posix/io/oc/open"},     {"read", "posix/io/rw/read"},
    {"write", "posix/io/rw/write"},   {"fsync", "posix/io/sync/fsync"},
    {"close", "posix/io/oc/close"},   {"rename", "posix/io/dir/rename"},
    {"unlink", "posix/io/dir/unlink"}};

static const char* call_ = NULL; /* the kind that fails */
static int error_ = 0;           /* the error number it fails with */
static char match_[4096];
static long nth_ = 0;
static int fromThenOn_ = 0;
static long calls_ = 0, failures_ = 0;
/* Set when a write took what fitted on a disk that ran out of room: the
 * caller's next write, for the rest, fails. */
static int refuseRest_ = 0;
static const char* report_ = NULL;
/* The file the call being made concerns; empty when it does not count. */
static __thread char current_[4096];

static void Note(const char* kind, const char* path) {
  current_[0] = '\0';
  if (call_ == NULL || strcmp(kind, call_) != 0 || path == NULL) return;
  char absolute[4096];
  if (path[0] != '/') {
    char cwd[2048];
    if (getcwd(cwd, sizeof cwd) == NULL) return;
    snprintf(absolute, sizeof absolute, "%s/%s", cwd, path);
    path = absolute;
  }
  if (strncmp(path, match_, strlen(match_)) == 0) snprintf(current_, sizeof current_, "%s", path);
}

static void NoteHandle(const char* kind, int fd) {
  current_[0] = '\0';
  if (call_ == NULL || strcmp(kind, call_) != 0) return;
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  /* Straight to the kernel: readlink is no call of interest. */
  ssize_t n = syscall(SYS_readlink, link, path, sizeof path - 1);
  /* A pipe or a socket ("pipe:[...]") is no file of the game. */
  if (n <= 0 || path[0] != '/') return;
  path[n] = '\0';
  Note(kind, path);
}

/* Whether the call-th counted call fails. */
static int Chosen(long call) { return call == nth_ || (fromThenOn_ && call > nth_); }

static int Decide(const char* name, int* failnum, void** failinfo, unsigned* flags) {
  (void)name;
  (void)failnum;
  (void)failinfo;
  (void)flags;
  if (current_[0] == '\0') return 0;
  current_[0] = '\0';
  if (refuseRest_) {
    refuseRest_ = 0;
    return 1;
  }
  ++calls_;
  int fail = Chosen(calls_);
  if (fail) ++failures_;
  return fail;
}

static void Report(void) {
  if (report_ == NULL) return;
  char text[64];
  int n = snprintf(text, sizeof text, "%ld %ld\n", calls_, failures_);
  int fd = (int)syscall(SYS_open, report_, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  syscall(SYS_write, fd, text, (size_t)n);
  syscall(SYS_close, fd);
}

__attribute__((constructor)) static void Start(void) {
  const char* call = getenv("QV_FIU_CALL");
  const char* error = getenv("QV_FIU_ERRNO");
  const char* nth = getenv("QV_FIU_NTH");
  const char* match = getenv("QV_FIU_MATCH");
  if (call == NULL || error == NULL || nth == NULL || match == NULL) return;
  const char* on = getenv("QV_FIU_ON");
  fromThenOn_ = on != NULL && strcmp(on, "on") == 0;
  nth_ = atol(nth);
  error_ = atoi(error);
  snprintf(match_, sizeof match_, "%s", match);
  report_ = getenv("QV_FIU_REPORT");
  fiu_init(0);
  for (size_t i = 0; i < sizeof kPoints / sizeof kPoints[0]; ++i) {
    if (strcmp(kPoints[i][0], call) != 0) continue;
    call_ = kPoints[i][0];
    fiu_enable_external(kPoints[i][1], 1, (void*)(long)atoi(error), 0, Decide);
  }
  atexit(Report);
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = (mode_t)va_arg(args, int);
    va_end(args);
  }
  Note("open", path);
  return NEXT(open)(path, flags, mode);
}

ssize_t read(int fd, void* buffer, size_t count) {
  NoteHandle("read", fd);
  return NEXT(read)(fd, buffer, count);
}

/* A disk that runs out of room takes what fits before it refuses: the first
 * write it fails with ENOSPC or EDQUOT writes the first half of its bytes, and
 * the caller's next write, for the rest, fails. Once full, it takes nothing. */
ssize_t write(int fd, const void* buffer, size_t count) {
  NoteHandle("write", fd);
  int outOfRoom = error_ == ENOSPC || error_ == EDQUOT;
  if (current_[0] != '\0' && outOfRoom && failures_ == 0 && count / 2 > 0 && Chosen(calls_ + 1)) {
    current_[0] = '\0';
    ++calls_;
    ++failures_;
    ssize_t n = syscall(SYS_write, fd, buffer, count / 2);
    refuseRest_ = n > 0;
    return n;
  }
  return NEXT(write)(fd, buffer, count);
}

int fsync(int fd) {
  NoteHandle("fsync", fd);
  return NEXT(fsync)(fd);
}

int close(int fd) {
  NoteHandle("close", fd);
  return NEXT(close)(fd);
}

int rename(const char* from, const char* to) {
  Note("rename", from);
  return NEXT(rename)(from, to);
}

int unlink(const char* path) {
  Note("unlink", path);
  return NEXT(unlink)(path);
}
