// Preloaded after libfaketime by scripts/clock_sweep.py: file times in the
// fake clock's world for the calls libfaketime 0.9.10 leaves alone.
//
// libfaketime shifts what stat(), lstat() and fstat() report by its offset
// (and, with FAKE_UTIME, shifts the times a program sets the other way), so a
// file written "now" reads as written at the fake now. fstatat(), statx() and
// the *64 names reach the kernel untouched and report the machine's real
// times, which a program that judges a file's age against the clock then
// takes for minutes or months old. This adds the same offset to them.
// FAKETIME must be a plain offset in seconds ("+86400", "-3600"), as the
// sweep sets it.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

static long long offset_seconds(void) {
  static int known;
  static long long offset;
  if (!known) {
    const char* text = getenv("FAKETIME");
    offset = text ? strtoll(text, NULL, 10) : 0;
    known = 1;
  }
  return offset;
}

static void shift(struct stat* st) {
  const long long by = offset_seconds();
  st->st_atim.tv_sec += by;
  st->st_mtim.tv_sec += by;
  st->st_ctim.tv_sec += by;
}

static void shift_statx(struct statx* st, unsigned int mask) {
  const long long by = offset_seconds();
  if (mask & STATX_ATIME) st->stx_atime.tv_sec += by;
  if (mask & STATX_MTIME) st->stx_mtime.tv_sec += by;
  if (mask & STATX_CTIME) st->stx_ctime.tv_sec += by;
  if (mask & STATX_BTIME) st->stx_btime.tv_sec += by;
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

int fstatat(int dir, const char* path, struct stat* st, int flags) {
  const int rc = NEXT(fstatat)(dir, path, st, flags);
  if (rc == 0) shift(st);
  return rc;
}

int fstatat64(int dir, const char* path, struct stat64* st, int flags) {
  const int rc = NEXT(fstatat64)(dir, path, st, flags);
  if (rc == 0) shift((struct stat*)st);
  return rc;
}

int stat64(const char* path, struct stat64* st) {
  const int rc = NEXT(stat64)(path, st);
  if (rc == 0) shift((struct stat*)st);
  return rc;
}

int lstat64(const char* path, struct stat64* st) {
  const int rc = NEXT(lstat64)(path, st);
  if (rc == 0) shift((struct stat*)st);
  return rc;
}

int fstat64(int fd, struct stat64* st) {
  const int rc = NEXT(fstat64)(fd, st);
  if (rc == 0) shift((struct stat*)st);
  return rc;
}

int statx(int dir, const char* path, int flags, unsigned int mask, struct statx* st) {
  const int rc = NEXT(statx)(dir, path, flags, mask, st);
  if (rc == 0) shift_statx(st, st->stx_mask);
  return rc;
}
