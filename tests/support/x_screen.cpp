// A real X display for window tests: Xvfb on a display of its own, with or without a window
// manager (openbox), and what its screen shows.
#include "x_screen.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/machine/fatal_error.h"
#include "temp_folder.h"

namespace {

// The displays tried (taken ones skipped), and how long Xvfb or openbox may take to start on a
// loaded machine.
constexpr int kFirstDisplay = 20;
constexpr int kLastDisplay = 119;  // room for several test runs at once
constexpr std::chrono::seconds kStartLimit{20};

// Starts a program with its output thrown away; its process id.
pid_t Spawn(const std::vector<std::string>& words) {
  const pid_t child = fork();
  if (child == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return child;
}

// Ends a child started here and reaps it.
void Stop(pid_t& child) {
  if (child <= 0) return;
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  child = -1;
}

// Whether the child still runs; one that ended is reaped and forgotten.
bool Running(pid_t& child) {
  if (child <= 0) return false;
  if (waitpid(child, nullptr, WNOHANG) == 0) return true;
  child = -1;
  return false;
}

// Whether display number n is the server's: its lock file names it (another server may have
// been quicker to the number) and it takes connections.
bool Serves(pid_t server, int n) {
  std::ifstream lock("/tmp/.X" + std::to_string(n) + "-lock");
  long owner = 0;
  if (!(lock >> owner) || owner != server) return false;
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%d", n);
  const bool connected =
      connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(socket);
  return connected;
}

// Whether display number n is taken: its lock file names a server that still runs. A lock
// left by a server that was killed is no one's, and Xvfb takes the number over.
bool Taken(int n) {
  std::ifstream lock("/tmp/.X" + std::to_string(n) + "-lock");
  long owner = 0;
  if (!(lock >> owner)) return std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock");
  return kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH;
}

}  // namespace

XScreen::XScreen(const std::string& screen, bool windowManager) {
  char folder[] = "/tmp/pathloom-xscreen-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    ADD_FAILURE() << "cannot make a folder for Xvfb";
    return;
  }
  folder_ = folder;
  for (int n = kFirstDisplay; n <= kLastDisplay && name_.empty(); ++n) {
    if (Taken(n)) continue;
    // Without a pointer drawn over the windows, the screen holds only what they show.
    server_ = Spawn({"Xvfb", ":" + std::to_string(n), "-screen", "0", screen, "-fbdir", folder_,
                     "-nocursor", "-nolisten", "tcp"});
    const auto limit = std::chrono::steady_clock::now() + kStartLimit;
    while (Running(server_) && !Serves(server_, n) && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (Running(server_) && Serves(server_, n)) {
      name_ = ":" + std::to_string(n);
    } else {
      Stop(server_);
    }
  }
  if (name_.empty()) {
    ADD_FAILURE() << "no Xvfb display could be started on :" << kFirstDisplay << " to :"
                  << kLastDisplay;
    return;
  }
  if (!windowManager) return;
  // openbox runs its start-up command once it manages the screen.
  const std::string mark = folder_ + "/openbox-ready";
  windowManager_ = Spawn({"sh", "-c", "DISPLAY=" + name_ + " exec openbox --startup 'touch " +
                                          mark + "'"});
  const auto limit = std::chrono::steady_clock::now() + kStartLimit;
  while (!std::filesystem::exists(mark) && Running(windowManager_) &&
         std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!std::filesystem::exists(mark)) ADD_FAILURE() << "openbox did not start on " << name_;
}

XScreen::~XScreen() {
  Stop(windowManager_);
  Stop(server_);
  if (!folder_.empty()) std::filesystem::remove_all(folder_);
}

void XScreen::Lose() {
  if (server_ > 0) kill(server_, SIGKILL);
  Stop(server_);
  Stop(windowManager_);
  // A killed server leaves its lock and socket behind.
  const std::string n = name_.substr(1);
  std::filesystem::remove("/tmp/.X" + n + "-lock");
  std::filesystem::remove("/tmp/.X11-unix/X" + n);
}

XwdImage XScreen::Read() const {
  std::ifstream file(folder_ + "/Xvfb_screen0", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  try {
    return ParseXwd(bytes);
  } catch (const FatalError& error) {
    ADD_FAILURE() << "the screen file of Xvfb: " << error.what();
    return XwdImage{};
  }
}

std::vector<HeadlessRun> ShortReplaysOnX(const std::string& game, const std::string& environment) {
  TempFolder folder;
  folder.Write("short.script", "wait 0.3\n");
  std::vector<HeadlessRun> runs;
  for (const bool windowManager : {false, true}) {
    const XScreen x("960x600x24", windowManager);
    if (x.Name().empty()) return runs;
    runs.push_back(RunInFolder(kAssetFolder, "env SDL_VIDEODRIVER=x11 DISPLAY=" + x.Name() + " " +
                                                 environment + " timeout 20 '" + game + "' --replay '" +
                                                 (folder.path() / "short.script").string() + "'"));
  }
  return runs;
}
