// The system calls that put a replaced file on disk under its name, made
// through one table so that a test can see they come in order: every byte
// synced before the rename makes the file visible. The program never changes
// the table; a test that does restores it before any other write.
#pragma once

namespace korvena::detail {

struct DiskCalls {
  int (*fsync)(int fd);
  int (*rename)(const char* from, const char* to);
};

// The table in use, ::fsync and ::rename unless a test swapped them.
DiskCalls& Disk();

}  // namespace korvena::detail
