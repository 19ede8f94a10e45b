/* The floor of a benchmark run: replays the plan that bench/run derived from
 * one real run of a program, doing only the work no program can avoid. It
 * reads each input once, writes each output's final bytes once, deletes what
 * the run deleted (names that were missing included) and writes the console
 * output at once. Durable (third parameter "durable"): write-back of each
 * output starts as it is written, and at each "S" of the plan every output
 * written since the last one is synced and closed and the directory synced.
 *
 *     replay PLAN SIZE [durable]
 *
 * The plan is a header of lines, then the bytes of the outputs in the order of
 * their lines:
 *     QVPLAN <header bytes> <largest input>    (the header ends in a line end)
 *     R <size> <name>     read an input
 *     W <size> <name>     write an output
 *     D <name>            delete
 *     S                   make every output written so far durable
 *     O <size>            the console output
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#define MAX_PENDING 256
#define MAX_NAME 4096

static void Fail(const char* what) {
  write(2, "replay: ", 8);
  write(2, what, strlen(what));
  write(2, "\n", 1);
  _exit(2);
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

int main(int argc, char** argv) {
  if (argc < 3) Fail("usage: replay PLAN SIZE [durable]");
  int durable = argc > 3 && strcmp(argv[3], "durable") == 0;
  size_t size = strtoul(argv[2], NULL, 10);
  /* Mapped, not read: the output bytes stand for what a program computes in
   * its own memory, so they cost no copy and no page fault of their own. */
  int fd = open(argv[1], O_RDONLY);
  const char* plan =
      fd < 0 ? MAP_FAILED : mmap(NULL, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (plan == MAP_FAILED) Fail("cannot map the plan");
  close(fd);
  if (size < 7 || memcmp(plan, "QVPLAN ", 7) != 0) Fail("not a plan");
  const char* cursor = plan + 7;
  size_t header = Number(&cursor);
  char* input = malloc(Number(&cursor) + 1);
  char name[MAX_NAME + 1];
  if (!input || header > size) Fail("bad plan");
  const char* data = plan + header;
  int pending[MAX_PENDING];
  int pendingCount = 0;
  int directory = -1;
  if (durable && (directory = open(".", O_RDONLY | O_DIRECTORY)) < 0) Fail("no directory");
  while (cursor < plan + header) {
    char kind = *cursor;
    cursor += 2;  // the kind and its space, or the line's end after "S"
    if (kind == 'R') {
      size_t length = Number(&cursor);
      fd = open(Name(&cursor, name), O_RDONLY);
      if (fd < 0 || read(fd, input, length) != (ssize_t)length) Fail("cannot read an input");
      close(fd);
    } else if (kind == 'W') {
      size_t length = Number(&cursor);
      if (data + length > plan + size) Fail("bad plan");
      fd = open(Name(&cursor, name), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || (length && write(fd, data, length) != (ssize_t)length)) Fail("cannot write");
      data += length;
      if (!durable) {
        close(fd);
      } else {
        sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        if (pendingCount == MAX_PENDING) Fail("too many files between syncs");
        pending[pendingCount++] = fd;
      }
    } else if (kind == 'D') {
      unlink(Name(&cursor, name));
    } else if (kind == 'S') {
      if (durable && pendingCount) {
        for (int i = 0; i < pendingCount; ++i) {
          if (fsync(pending[i]) != 0) Fail("cannot sync");
          close(pending[i]);
        }
        pendingCount = 0;
        if (fsync(directory) != 0) Fail("cannot sync the directory");
      }
    } else if (kind == 'O') {
      size_t length = Number(&cursor);
      if (data + length > plan + size) Fail("bad plan");
      if (length && write(1, data, length) != (ssize_t)length) Fail("cannot write the console");
      data += length;
    } else {
      Fail("bad plan line");
    }
  }
  return 0;
}
