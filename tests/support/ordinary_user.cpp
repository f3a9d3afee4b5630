// File permissions as an ordinary user meets them (see ordinary_user.h).
#include "ordinary_user.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The capabilities that pass the permission bits: reading and searching anything, writing
// anything, and acting as the owner of any file.
constexpr std::uint32_t kPermissionOverrides =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

// This thread's capability sets, lower and upper words.
struct Capabilities {
  __user_cap_header_struct Header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct Data[_LINUX_CAPABILITY_U32S_3]{};
};

// Reads this thread's sets; false when the system refuses.
bool Get(Capabilities& caps) { return syscall(SYS_capget, &caps.Header, caps.Data) == 0; }
// Gives this thread the sets in caps; false when the system refuses.
bool Set(Capabilities& caps) { return syscall(SYS_capset, &caps.Header, caps.Data) == 0; }

}  // namespace

OrdinaryUserPermissions::OrdinaryUserPermissions() {
  Capabilities caps;
  if (!Get(caps)) {
    ADD_FAILURE() << "cannot read this thread's capabilities: " << std::strerror(errno);
    return;
  }
  effective_ = caps.Data[0].effective;
  caps.Data[0].effective &= ~kPermissionOverrides;
  lowered_ = Set(caps);
  if (!lowered_) {
    ADD_FAILURE() << "cannot lower this thread's capabilities: " << std::strerror(errno);
  }
}

OrdinaryUserPermissions::~OrdinaryUserPermissions() {
  Capabilities caps;
  if (!lowered_ || !Get(caps)) return;
  caps.Data[0].effective = effective_;
  if (!Set(caps)) {
    ADD_FAILURE() << "cannot restore this thread's capabilities: " << std::strerror(errno);
  }
}

bool DropPermissionOverridesForPrograms() {
  for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
    // Not in the bounding set (a user that is not root, mostly) is as good as taken out.
    if (prctl(PR_CAPBSET_READ, capability) == 0) continue;
    if (prctl(PR_CAPBSET_DROP, capability) != 0) return false;
  }
  return true;
}
