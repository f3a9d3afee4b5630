// The real pathloom-server run for a test: started on a free loopback port in a folder, asked
// over HTTP, stopped (or killed) at the end; and what a test sends it.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

// One pathloom-server process, from its start to its stop.
class ServerProcess {
 public:
  // Starts pathloom-server --listen 127.0.0.1:0 with the arguments in folder, and waits until
  // it serves. Fails the test when it does not within a few seconds.
  ServerProcess(const std::string& folder, const std::vector<std::string>& arguments);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // The port it serves on.
  int Port() const { return port_; }
  // The server's process id (for /proc/PID/...).
  pid_t Pid() const { return pid_; }
  // The line the server started with ("pathloom-server: serving http://...").
  const std::string& Banner() const { return banner_; }
  // The most resident memory the server has held (VmHWM), in kilobytes.
  long PeakKilobytes() const;
  // How many descriptors the server holds open now.
  int Descriptors() const;
  // Kills the server at once (SIGKILL) and waits for it.
  void Kill();
  // Sends the server SIGTERM; it is then waited for with Wait.
  void Terminate() const;
  // Waits at most `seconds` for the server to end: its exit status, or -1 when it did not end
  // (it is then killed) or ended on a signal.
  int Wait(double seconds);
  // What the server wrote on standard error so far.
  std::string Errors() const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string banner_;
  std::string errors_;  // the file standard error goes to
};

// What a run of pathloom-server to its end gave: its status, standard output and error.
struct ServerRun {
  int status = -1;
  std::string out;
  std::string err;
};
// Runs pathloom-server with arguments in folder to its end (--list, --remove-entry, bad
// command lines).
ServerRun RunServerCommand(const std::string& folder, const std::string& arguments);

// Raises this process's descriptor limit to at least `count` (the hard limit too, as root).
void RaiseDescriptorLimit(long count);

// The status of an HTTP answer ("HTTP/1.1 200 ..." gives 200), 0 when there is none.
int StatusOf(const std::string& answer);
// The body of an HTTP answer: what follows its head.
std::string BodyOf(const std::string& answer);

// A TCP connection to the port on 127.0.0.1 made from the local address `from` (any of
// 127.0.0.0/8), or -1 when it cannot be made.
int ConnectFrom(int port, const std::string& from = "127.0.0.1");

// Sends raw bytes to the port and reads the answer until the server closes the connection or
// `seconds` pass; pieces are sent one by one with `pause` seconds between them, from the
// loopback address `from`.
std::string RawExchange(int port, const std::vector<std::string>& pieces, double pause = 0,
                        double seconds = 5, const std::string& from = "127.0.0.1");

// A POST of body to the path from the loopback address `from`, the connection closed after
// it: the status (0 when no answer came within 30 seconds) and the answer's body.
std::pair<int, std::string> PostFrom(const std::string& from, int port, const std::string& path,
                                     const std::string& body);
