/* The floor of a benchmark run: replays the plan that bench/run derived from
 * one real run of a program, doing only the work no program can avoid, and
 * nothing else: no C library, only the system calls. It maps each input once
 * (its pages made present, never copied), writes each output's final bytes
 * with writev straight from the mappings (the stretches that an input holds
 * from the input, the rest from the mapped plan), deletes what the run deleted
 * (names that were missing included) and writes the console output with one
 * writev. Durable (third parameter "durable"): write-back of each output
 * starts as it is written, and at each "S" of the plan every output written
 * since the last one is synced and closed and the directory synced, as it is
 * at the last "S" after a deletion, so that the last erasure is durable too.
 *
 *     replay PLAN SIZE [durable]
 *
 * The plan is a header of lines, then the bytes of the outputs in the order of
 * their lines:
 *     QVPLAN <header bytes>    (the header ends in a line end)
 *     R <size> <name>     read an input
 *     W <size> <name>     write an output, of the pieces on the lines after it:
 *       I <input> <offset> <size>   bytes of the input of that number (from 0)
 *       P <size>                    the next bytes of the plan
 *     D <name>            delete
 *     S                   make every output written so far durable
 *     O <size>            the console output
 *
 * Built with -nostdlib: the constants come from the system's headers, the
 * calls go straight to the kernel (x86-64 and ARM64).
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stddef.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>

#define MAX_PENDING 256
#define MAX_NAME 4096
#define MAX_INPUTS 256
#define MAX_PIECES 1024 /* IOV_MAX: the most pieces of one writev */

static long Call(long number, long a, long b, long c, long d, long e, long f) {
#if defined(__x86_64__)
  register long r10 __asm__("r10") = d;
  register long r8 __asm__("r8") = e;
  register long r9 __asm__("r9") = f;
  long result;
  __asm__ volatile("syscall"
                   : "=a"(result)
                   : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10), "r"(r8), "r"(r9)
                   : "rcx", "r11", "memory");
  return result;
#elif defined(__aarch64__)
  register long x8 __asm__("x8") = number;
  register long x0 __asm__("x0") = a;
  register long x1 __asm__("x1") = b;
  register long x2 __asm__("x2") = c;
  register long x3 __asm__("x3") = d;
  register long x4 __asm__("x4") = e;
  register long x5 __asm__("x5") = f;
  __asm__ volatile("svc #0"
                   : "+r"(x0)
                   : "r"(x8), "r"(x1), "r"(x2), "r"(x3), "r"(x4), "r"(x5)
                   : "memory");
  return x0;
#else
#error "replay.c makes its system calls for x86-64 and ARM64 only"
#endif
}

static long Open(const char* name, long flags) {
  return Call(SYS_openat, AT_FDCWD, (long)name, flags, 0644, 0, 0);
}
static void Close(long fd) { Call(SYS_close, fd, 0, 0, 0, 0, 0); }

/* One writev of the pieces, `length` bytes in all; all of them or a failure. */
static int WritePieces(long fd, const struct iovec* pieces, int count, size_t length) {
  return length == 0 || Call(SYS_writev, fd, (long)pieces, count, 0, 0, 0) == (long)length;
}

static int WriteAll(long fd, const char* data, size_t length) {
  struct iovec piece = {(void*)data, length};
  return WritePieces(fd, &piece, 1, length);
}

static size_t Length(const char* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

static __attribute__((noreturn)) void Exit(int code) {
  for (;;) Call(SYS_exit_group, code, 0, 0, 0, 0, 0);
}

static __attribute__((noreturn)) void Fail(const char* what) {
  WriteAll(2, "replay: ", 8);
  WriteAll(2, what, Length(what));
  WriteAll(2, "\n", 1);
  Exit(2);
}

static int Same(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return 0;
  }
  return 1;
}

/* A mapping of the whole file, its pages made present: the bytes are there to
 * be read without a copy and without a page fault of their own. */
static const char* Map(const char* name, size_t size) {
  long fd = Open(name, O_RDONLY);
  if (fd < 0) return NULL;
  long address = Call(SYS_mmap, 0, (long)size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  Close(fd);
  return address < 0 && address > -4096 ? NULL : (const char*)address;
}

/* The plan is mapped read-only: a number ends at a space or a line end, and a
 * name, the rest of its line, is copied out to be given its terminator. */
static size_t Number(const char** cursor) {
  size_t value = 0;
  const char* p = *cursor;
  while (*p >= '0' && *p <= '9') value = value * 10 + (size_t)(*p++ - '0');
  if (*p != ' ' && *p != '\n') Fail("bad plan line");
  *cursor = p + 1;
  return value;
}

static const char* Name(const char** cursor, char* name) {
  const char* p = *cursor;
  size_t length = 0;
  while (*p != '\n') {
    if (length == MAX_NAME) Fail("name too long");
    name[length++] = *p++;
  }
  name[length] = '\0';
  *cursor = p + 1;
  return name;
}

static int Replay(int argc, char** argv) {
  if (argc < 3) Fail("usage: replay PLAN SIZE [durable]");
  int durable = argc > 3 && Same(argv[3], "durable", 8);
  size_t size = 0;
  for (const char* p = argv[2]; *p >= '0' && *p <= '9'; ++p) size = size * 10 + (size_t)(*p - '0');
  /* Mapped, not read: the output bytes stand for what a program computes in
   * its own memory, so they cost no copy and no page fault of their own. */
  const char* plan = size < 8 ? NULL : Map(argv[1], size);
  if (plan == NULL) Fail("cannot map the plan");
  if (!Same(plan, "QVPLAN ", 7)) Fail("not a plan");
  const char* cursor = plan + 7;
  size_t header = Number(&cursor);
  char name[MAX_NAME + 1];
  if (header > size) Fail("bad plan");
  const char* data = plan + header;
  const char* inputs[MAX_INPUTS];
  size_t inputSizes[MAX_INPUTS];
  int inputCount = 0;
  struct iovec pieces[MAX_PIECES];
  long pending[MAX_PENDING];
  int pendingCount = 0;
  int deleted = 0; /* a name deleted since the last sync of the directory */
  long directory = -1;
  if (durable && (directory = Open(".", O_RDONLY | O_DIRECTORY)) < 0) Fail("no directory");
  while (cursor < plan + header) {
    char kind = *cursor;
    cursor += 2;  // the kind and its space, or the line's end after "S"
    if (kind == 'R') {
      size_t length = Number(&cursor);
      if (inputCount == MAX_INPUTS) Fail("too many inputs");
      inputs[inputCount] = Map(Name(&cursor, name), length);
      if (inputs[inputCount] == NULL && length > 0) Fail("cannot map an input");
      inputSizes[inputCount++] = length;
    } else if (kind == 'W') {
      size_t length = Number(&cursor);
      long fd = Open(Name(&cursor, name), O_WRONLY | O_CREAT | O_TRUNC);
      if (fd < 0) Fail("cannot create an output");
      int count = 0;
      size_t batch = 0;
      for (size_t placed = 0; placed < length; count++) {
        if (count == MAX_PIECES) {
          if (!WritePieces(fd, pieces, count, batch)) Fail("cannot write");
          count = 0;
          batch = 0;
        }
        char piece = *cursor;
        cursor += 2;
        if (piece == 'I') {
          size_t input = Number(&cursor), offset = Number(&cursor), bytes = Number(&cursor);
          if (input >= (size_t)inputCount || offset + bytes > inputSizes[input]) Fail("bad piece");
          pieces[count] = (struct iovec){(void*)(inputs[input] + offset), bytes};
        } else if (piece == 'P') {
          size_t bytes = Number(&cursor);
          if (data + bytes > plan + size) Fail("bad plan");
          pieces[count] = (struct iovec){(void*)data, bytes};
          data += bytes;
        } else {
          Fail("bad piece");
        }
        placed += pieces[count].iov_len;
        batch += pieces[count].iov_len;
        if (placed > length) Fail("bad piece");
      }
      if (!WritePieces(fd, pieces, count, batch)) Fail("cannot write");
      if (!durable) {
        Close(fd);
      } else {
        Call(SYS_sync_file_range, fd, 0, 0, SYNC_FILE_RANGE_WRITE, 0, 0);
        if (pendingCount == MAX_PENDING) Fail("too many files between syncs");
        pending[pendingCount++] = fd;
      }
    } else if (kind == 'D') {
      if (Call(SYS_unlinkat, AT_FDCWD, (long)Name(&cursor, name), 0, 0, 0, 0) == 0) deleted = 1;
    } else if (kind == 'S') {
      if (durable && (pendingCount || deleted)) {
        for (int i = 0; i < pendingCount; ++i) {
          if (Call(SYS_fsync, pending[i], 0, 0, 0, 0, 0) != 0) Fail("cannot sync");
          Close(pending[i]);
        }
        pendingCount = 0;
        deleted = 0;
        if (Call(SYS_fsync, directory, 0, 0, 0, 0, 0) != 0) Fail("cannot sync the directory");
      }
    } else if (kind == 'O') {
      size_t length = Number(&cursor);
      if (data + length > plan + size) Fail("bad plan");
      if (!WriteAll(1, data, length)) Fail("cannot write the console");
      data += length;
    } else {
      Fail("bad plan line");
    }
  }
  return 0;
}

/* The process starts here, with the stack holding argc and then argv. */
__attribute__((noreturn, used)) static void Start(long* stack) {
  Exit(Replay((int)stack[0], (char**)(stack + 1)));
}

#if defined(__x86_64__)
__asm__(".globl _start\n_start:\n xor %ebp, %ebp\n mov %rsp, %rdi\n and $-16, %rsp\n call Start\n");
#elif defined(__aarch64__)
__asm__(".globl _start\n_start:\n mov x29, #0\n mov x0, sp\n bl Start\n");
#endif
