// pathloom-server: the hall of fame, verifying every session by replaying it headless.
#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/digits.h"
#include "platform/files/terminal_text.h"
#include "platform/machine/fatal_error.h"
#include "platform/session/headless_script.h"
#include "platform/shell/command_line.h"
#include "platform/shell/data_folder.h"
#include "platform/shell/exit_status.h"
#include "server/deal.h"
#include "server/hall_service.h"
#include "server/postgres_hall_of_fame.h"
#include "server/sqlite_backup.h"
#include "server/sqlite_hall_of_fame.h"
#include "server/web_folder.h"

namespace {

namespace fs = std::filesystem;

const ProgramUsage kUsage = {
    "pathloom-server",
    std::string(
        "usage: pathloom-server [--listen HOST:PORT] [--database FILE|URI] [--web DIR] [--deal-clock S] "
        "[--data DIR] [--rate-limit N] [--replay-seconds S] [--request-timeout S] "
        "[--trusted-proxy ADDR[/BITS]]... [--max-connections N] [--connections-per-address N] "
        "[--log-addresses] [--metrics-from ADDR[/BITS]]... [--drain-seconds S] "
        "[--list DEAL|all | --remove-entry ID | --backup FILE]\n"
        "  --listen HOST:PORT  where to serve (default 127.0.0.1:8080; port 0 takes a free one)\n"
        "  --database DB       an SQLite file (default hall-of-fame.sqlite) or a PostgreSQL URI\n"
        "  --web DIR           serve the browser version's files from DIR at /\n"
        "  --deal-clock S      every day's deal starts at clock S, 0 to 86399.999999\n"
        "  --rate-limit N      sessions one address may send a minute, 0 for no limit\n"
        "                      (default 20)\n"
        "  --replay-seconds S  replay CPU seconds one address's sessions may use a minute,\n"
        "                      0 for no limit (default 10; none with --rate-limit 0)\n"
        "  --request-timeout S the most seconds a request may take to arrive (default 10)\n"
        "  --trusted-proxy A   believe X-Forwarded-For from this address or network (CIDR),\n"
        "                      or comma list of them; repeatable\n"
        "  --max-connections N connections open at once (default 16384)\n"
        "  --connections-per-address N\n"
        "                      connections one address may hold open (default 32)\n"
        "  --log-addresses     end each request's log line with the client's address\n"
        "  --metrics-from A    who may read /metrics, an address or network (CIDR) or comma\n"
        "                      list of them; repeatable (default loopback only)\n"
        "  --drain-seconds S   at SIGTERM or Ctrl+C, the most seconds to finish the requests\n"
        "                      in hand (default 30); a second signal stops at once\n"
        "  --list DEAL|all     print the entries of a deal's table, or of all time, and stop\n"
        "  --remove-entry ID   remove an entry from the database and stop\n"
        "  --backup FILE       copy the SQLite database into the new FILE while servers use it,\n"
        "                      and stop\n") +
        kDataOptionUsage};

constexpr char kDefaultDatabase[] = "hall-of-fame.sqlite";
constexpr int kMostListed = 1000000;
constexpr int kSpareDescriptors = 256;  // kept for the database, the replays and the files served

// What the command line asks of the server.
struct Options {
  std::string Host = "127.0.0.1";
  int Port = 8080;
  std::string Database = kDefaultDatabase;
  HallSettings Settings;
  std::optional<std::string> Data;
  std::optional<std::string> List;
  std::optional<std::int64_t> Remove;
  std::optional<std::string> Backup;
  int DrainSeconds = 30;
};

// A whole number from `least` to `most`, digits only.
std::optional<std::int64_t> WholeNumber(const std::string& text, std::int64_t least, std::int64_t most) {
  const auto value = ReadDigits(text);
  if (!value || *value < least || *value > most) return std::nullopt;
  return value;
}

// Refuses the command line for one option's value.
[[noreturn]] void Wrong(const std::string& option, const std::string& value, const std::string& needs) {
  throw UsageError(option + " needs " + needs + ", got '" + value + "'");
}

// The value of the option as a whole number from least to most; nothing when it is not given;
// a UsageError saying that it needs `needs` when its value is no such number.
std::optional<std::int64_t> WholeOption(const CommandLine& line, const std::string& option, std::int64_t least,
                                        std::int64_t most, const std::string& needs) {
  const auto text = OptionValue(line, option);
  if (!text) return std::nullopt;
  const auto value = WholeNumber(*text, least, most);
  if (!value) Wrong(option, *text, needs);
  return value;
}

// Reads --listen HOST:PORT (an IPv6 host in brackets or not) into the options.
void ReadListen(const std::string& listen, Options& options) {
  const std::size_t colon = listen.rfind(':');
  const auto port = colon == std::string::npos ? std::nullopt : WholeNumber(listen.substr(colon + 1), 0, 65535);
  if (!port || colon == 0) Wrong("--listen", listen, "HOST:PORT");
  options.Host = listen.substr(0, colon);
  if (options.Host.size() > 2 && options.Host.front() == '[' && options.Host.back() == ']') {
    options.Host = options.Host.substr(1, options.Host.size() - 2);
  }
  options.Port = static_cast<int>(*port);
}

// Reads the limits the server keeps to (sessions, replay time, request time, connections).
void ReadLimits(const CommandLine& line, HallSettings& settings) {
  if (const auto rate = WholeOption(line, "--rate-limit", 0, 1000000, "a whole number of sessions a minute")) {
    settings.RateLimitPerMinute = static_cast<int>(*rate);
  }
  // Without a session limit (a balancer in front limits the players) there is no replay-time
  // limit either, unless one is given.
  if (settings.RateLimitPerMinute == 0) settings.ReplaySecondsPerMinute = 0;
  if (const auto seconds = WholeOption(line, "--replay-seconds", 0, 100000, "whole CPU seconds a minute")) {
    settings.ReplaySecondsPerMinute = static_cast<double>(*seconds);
  }
  if (const auto timeout = WholeOption(line, "--request-timeout", 1, 3600, "whole seconds from 1 to 3600")) {
    settings.RequestSeconds = static_cast<double>(*timeout);
  }
  if (const auto most = WholeOption(line, "--max-connections", 1, 1000000, "a whole number from 1 to 1000000")) {
    settings.MaxConnections = static_cast<int>(*most);
  }
  if (const auto each =
          WholeOption(line, "--connections-per-address", 1, 1000000, "a whole number from 1 to 1000000")) {
    settings.ConnectionsPerAddress = static_cast<int>(*each);
  }
}

// Reads the actions run instead of serving (--list, --remove-entry, --backup), at most one.
void ReadActions(const CommandLine& line, Options& options) {
  options.List = OptionValue(line, "--list");
  if (options.List && *options.List != "all" && !IsDealDate(*options.List)) {
    Wrong("--list", *options.List, "a date YYYY-MM-DD or all");
  }
  options.Remove = WholeOption(line, "--remove-entry", 1, INT64_MAX / 10, "an entry's id");
  options.Backup = OptionValue(line, "--backup");
  if (options.Backup && options.Backup->empty()) Wrong("--backup", *options.Backup, "a file name");
  std::vector<std::string> actions;
  if (options.List) actions.push_back("--list");
  if (options.Remove) actions.push_back("--remove-entry");
  if (options.Backup) actions.push_back("--backup");
  if (actions.size() > 1) throw UsageError(actions[0] + " and " + actions[1] + " cannot be combined");
}

// The server's options, or a UsageError saying what is wrong with them.
Options ParseArguments(const std::vector<std::string>& arguments) {
  const CommandLine line = ParseCommandLine(
      arguments, {{"--listen", true}, {"--database", true}, {"--web", true}, {"--deal-clock", true},
                  {"--data", true}, {"--rate-limit", true}, {"--request-timeout", true},
                  {"--list", true}, {"--remove-entry", true}, {"--replay-seconds", true},
                  {"--backup", true}, {"--trusted-proxy", true}, {"--max-connections", true},
                  {"--connections-per-address", true}, {"--log-addresses", false},
                  {"--metrics-from", true}, {"--drain-seconds", true}});
  RequireOperands(line, {});
  Options options;
  options.Settings.Version = PATHLOOM_VERSION;
  if (const auto listen = OptionValue(line, "--listen")) ReadListen(*listen, options);
  if (const auto database = OptionValue(line, "--database")) {
    if (database->empty()) Wrong("--database", *database, "a file or a postgresql:// URI");
    options.Database = *database;
  }
  options.Settings.Web = OptionValue(line, "--web");
  if (const auto clock = OptionValue(line, "--deal-clock")) {
    TimeOfDayOption("--deal-clock", *clock);
    options.Settings.Calendar.FixedClockMicros = static_cast<std::int64_t>(*ParseMicroseconds(*clock));
  }
  options.Data = OptionValue(line, "--data");
  ReadLimits(line, options.Settings);
  // --trusted-proxy and --metrics-from may be given several times, each counting.
  for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
    if (arguments[i] == "--trusted-proxy" && !options.Settings.Proxies.Add(arguments[i + 1])) {
      Wrong("--trusted-proxy", arguments[i + 1], "an address or ADDRESS/BITS, or a comma list of them");
    }
    if (arguments[i] == "--metrics-from" && !options.Settings.MetricsFrom.Add(arguments[i + 1])) {
      Wrong("--metrics-from", arguments[i + 1], "an address or ADDRESS/BITS, or a comma list of them");
    }
  }
  options.Settings.LogAddresses = line.Options.contains("--log-addresses");
  if (const auto drain = WholeOption(line, "--drain-seconds", 0, 3600, "whole seconds from 0 to 3600")) {
    options.DrainSeconds = static_cast<int>(*drain);
  }
  ReadActions(line, options);
  return options;
}

// Whether the database is named by a PostgreSQL URI rather than an SQLite file.
bool IsPostgresUri(const std::string& database) {
  // The match is case-sensitive and on the prefix alone; anything else is taken as an SQLite file
  // name. OpenStore and DatabaseName both ask here, so the kind opened and the kind printed agree.
  return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

// The store of the database: PostgreSQL for a URI, else an SQLite file.
std::unique_ptr<HallOfFame> OpenStore(const std::string& database) {
  if (IsPostgresUri(database)) return std::make_unique<PostgresHallOfFame>(database);
  return std::make_unique<SqliteHallOfFame>(database);
}

// The database as the server names it in its output: a PostgreSQL URI may hold a password, so
// it is named by its kind alone.
std::string DatabaseName(const std::string& database) {
  return IsPostgresUri(database) ? "a PostgreSQL database" : PrintableText(database);
}

// The asset folder the replays play in, found as the games find theirs, without staying there.
std::string ReplayDataFolder(const std::optional<std::string>& given) {
  const fs::path start = fs::current_path();
  EnterDataFolder(given, KnownDataFolders());
  const std::string folder = fs::current_path().string();
  fs::current_path(start);
  return folder;
}

// The cores this process may run on (its affinity, as taskset sets it), at least one.
int UsableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  // The call can fail where the kernel's processor mask is larger than cpu_set_t; the count then
  // comes from hardware_concurrency, which may answer 0, hence the floor of one.
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) {
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  }
  return std::max(1, CPU_COUNT(&cores));
}

// Raises the descriptor limit to its hard limit, and returns how many connections it leaves
// room for besides the descriptors the server needs for the rest, at most `wanted`.
int ConnectionsWithin(int wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return wanted;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
  getrlimit(RLIMIT_NOFILE, &limit);
  const auto room = static_cast<long long>(limit.rlim_cur) - kSpareDescriptors;
  return static_cast<int>(std::max(1LL, std::min<long long>(wanted, room)));
}

// pathloom-headless beside this program.
std::string HeadlessBeside() {
  // The link leads to the running executable itself, so the neighbour is found whatever the
  // working directory or the way the program was called.
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const fs::path headless = self.parent_path() / "pathloom-headless";
  if (!fs::exists(headless)) throw FatalError(headless.string() + ": not found; the replays need it");
  return headless.string();
}

// The signals that stop the server: Ctrl+C and a polite kill.
sigset_t StopSignals() {
  // main blocks this set and the stopper thread waits on it. Both take it from here because
  // sigwait needs the signals it waits for to be blocked.
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGINT);
  sigaddset(&stopping, SIGTERM);
  return stopping;
}

// Prints the entries of one deal (or all, "all") as "ID DEAL PLACE SCORE NAME" lines.
void List(HallOfFame& store, const std::string& deal) {
  const auto entries = store.Top(deal == "all" ? std::nullopt : std::optional<std::string>(deal), kMostListed);
  for (const PlacedEntry& entry : entries) {
    std::cout << entry.Id << ' ' << PrintableText(entry.Deal) << ' ' << entry.Place << ' '
              << entry.Score << ' ' << PrintableText(entry.Name) << '\n';
  }
}

// Serves until a stop signal; `serving` turns true once the port is bound and the server
// answers.
void Serve(HallOfFame& store, const Options& options, bool& serving) {
  // The C library gives each thread that allocates a memory arena of its own, up to eight a
  // core of the machine, and each arena keeps what its thread freed: with the session workers
  // (64) that grew the server by some 5 MB a second under load on SQLite. No more threads than
  // the usable cores run at once, so more arenas than that save no waiting.
  mallopt(M_ARENA_MAX, UsableCores());
  Replayer replayer(HeadlessBeside(), ReplayDataFolder(options.Data), ReplayLimits{});
  if (!replayer.StartWorker()) {
    std::cerr << "the replay worker did not start; each replay starts "
                 "pathloom-headless\n";
  }
  HallSettings settings = options.Settings;
  settings.ReplaysAtOnce = UsableCores();
  settings.MaxConnections = ConnectionsWithin(settings.MaxConnections);
  settings.Calendar.Secret = store.Deals();
  HallService service(store, replayer, settings);
  errno = 0;
  const auto port = service.Bind(options.Host, options.Port);
  if (!port) {
    // The socket calls that failed leave their reason in errno.
    const int reason = errno;
    throw FatalError(options.Host + ":" + std::to_string(options.Port) + ": cannot listen there" +
                     (reason != 0 ? std::string(" (") + std::strerror(reason) + ")" : ""));
  }
  // Ctrl+C and a polite kill drain the service: no new connection, the requests in hand
  // answered; a second signal or the drain's deadline stops it at once.
  std::thread stopper([&service, seconds = options.DrainSeconds] {
    const sigset_t stopping = StopSignals();
    int signal = 0;
    sigwait(&stopping, &signal);
    std::cerr << kUsage.Name << ": stopping; answering the requests in hand for at most " << seconds << " s\n";
    service.Drain();
    const timespec deadline{seconds, 0};
    sigtimedwait(&stopping, nullptr, &deadline);
    service.Stop();
  });
  serving = true;
  const bool v6 = options.Host.find(':') != std::string::npos;
  std::cout << kUsage.Name << ": serving http://" << (v6 ? "[" : "") << options.Host
            << (v6 ? "]" : "") << ':' << *port << "/ with " << DatabaseName(options.Database)
            << std::endl;
  const int unanswered = service.Serve();
  // A drain that ended by itself leaves the stopper waiting: a signal of its own wakes it.
  pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  if (unanswered > 0) {
    // Cut short: the replays still running are not waited for (nothing of theirs was
    // acknowledged, and the database keeps only what was committed).
    std::cerr << kUsage.Name << ": stopped with " << unanswered << " requests unanswered" << std::endl;
    std::_Exit(1);
  }
  std::cerr << kUsage.Name << ": stopped\n";
}

// Removes the SQLite file a start that failed made, with its log: nothing is left of it.
void RemoveMadeDatabase(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::error_code ignored;
    fs::remove(path + suffix, ignored);
  }
}

// Serves, or does the one action the options ask for. Only a server makes a database that does
// not exist, and a server that fails to start leaves none behind.
void Run(const Options& options) {
  const bool sqlite = !IsPostgresUri(options.Database);
  const bool action = options.List || options.Remove || options.Backup;
  if (sqlite && action && !fs::exists(options.Database)) {
    throw FatalError(PrintableText(options.Database) + ": no such database");
  }
  if (options.Backup) {
    if (!sqlite) throw FatalError("--backup copies an SQLite database; use pg_dump for PostgreSQL");
    BackUpSqlite(options.Database, *options.Backup);
    std::cout << kUsage.Name << ": " << PrintableText(options.Database) << " copied into "
              << PrintableText(*options.Backup) << '\n';
    return;
  }
  if (options.Settings.Web) {
    RequireFolder("--web", *options.Settings.Web);
    if (const auto problem = WebListProblem(*options.Settings.Web)) throw FatalError("--web " + PrintableText(*problem));
  }
  // The stop signals are waited for by one thread, so every thread started later leaves them
  // to it. (The replay's pipes cannot end the server: closed pipes are ignored from the start.)
  const sigset_t stopping = StopSignals();
  pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
  const bool made = sqlite && !fs::exists(options.Database);
  bool serving = false;
  try {
    const std::unique_ptr<HallOfFame> store = OpenStore(options.Database);
    if (options.List) {
      List(*store, *options.List);
    } else if (options.Remove) {
      if (!store->Remove(*options.Remove)) throw FatalError("no entry " + std::to_string(*options.Remove));
      std::cout << kUsage.Name << ": entry " << *options.Remove << " removed\n";
    } else {
      Serve(*store, options, serving);
    }
  } catch (...) {
    if (made && !serving) RemoveMadeDatabase(options.Database);
    throw;
  }
}

}  // namespace

int main(int argc, char** argv) { return RunProgram(kUsage, ArgumentsOf(argc, argv), ParseArguments, Run); }
