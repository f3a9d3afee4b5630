// File permissions as an ordinary user meets them, for tests that also run as root: in this
// thread, or in a program the test starts.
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

// In a child forked to run a program: takes the capabilities that pass the permission bits out
// of its bounding set, so that the program it then runs is refused what they refuse, also as
// root. For a user that is not root there is nothing to take. False when the system refuses.
bool DropPermissionOverridesForPrograms();
