// File permissions as an ordinary user meets them, for tests that also run as root.
#pragma once

#include <cstdint>

// While it lives, this thread is refused what the permission bits of files and folders refuse
// (reading a file of mode 000, changing a folder without write permission), also as root: the
// capabilities that let root past them are taken out of the thread's effective set, and given
// back at the end. For a user that is not root it changes nothing. A failure to change them
// fails the test.
class OrdinaryUserPermissions {
 public:
  OrdinaryUserPermissions();
  ~OrdinaryUserPermissions();
  OrdinaryUserPermissions(const OrdinaryUserPermissions&) = delete;
  OrdinaryUserPermissions& operator=(const OrdinaryUserPermissions&) = delete;

 private:
  std::uint32_t effective_ = 0;  // the lower word of the effective set before
  bool lowered_ = false;         // whether the set was changed, and is to be given back
};
