// A real PostgreSQL server for a test (see postgres_cluster.h).
#include "postgres_cluster.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

const std::string kBin = "/usr/lib/postgresql/15/bin/";
constexpr int kPort = 5432;  // names the socket file only: no TCP port is opened

}  // namespace

PostgresCluster::PostgresCluster() {
  data_ = (folder_.path() / "data").string();
  // PostgreSQL refuses to run as root: the folder is given to nobody, who runs the cluster.
  if (geteuid() == 0 && std::system(("chown nobody '" + folder_.path().string() + "'").c_str()) != 0) {
    ADD_FAILURE() << "cannot give the cluster's folder to nobody";
    return;
  }
  if (RunAsOwner(kBin + "initdb -D '" + data_ + "' -U pathloom --auth=trust -E UTF8 --no-sync") != 0) {
    ADD_FAILURE() << "initdb failed: " << folder_.path() / "log.txt";
    return;
  }
  Restart();
}

// The server is stopped before folder_ is removed, since members are destroyed after this body; an
// immediate stop skips the shutdown checkpoint, which a cluster about to be deleted does not need.
PostgresCluster::~PostgresCluster() {
  if (started_) RunAsOwner(kBin + "pg_ctl -D '" + data_ + "' -m immediate -w stop");
}

// Appends the output to log.txt, so one file holds initdb and the pg_ctl runs after it. The result
// is the raw status of std::system, which callers only compare with zero.
int PostgresCluster::RunAsOwner(const std::string& commandLine) const {
  const std::string log = (folder_.path() / "log.txt").string();
  const std::string command = (geteuid() == 0 ? "runuser -u nobody -- " : "") + commandLine +
                              " >> '" + log + "' 2>&1";
  return std::system(command.c_str());
}

void PostgresCluster::Stop() {
  if (started_) RunAsOwner(kBin + "pg_ctl -D '" + data_ + "' -m fast -w stop");
  started_ = false;
}

// Also makes the constructor's first start, where Stop does nothing because started_ is still
// false. pg_ctl waits up to 20 seconds for the server to be ready, so Uri can be used as soon as
// this succeeds.
void PostgresCluster::Restart() {
  Stop();
  started_ = RunAsOwner(kBin + "pg_ctl -D '" + data_ + "' -w -t 20 -l '" +
                        (folder_.path() / "server-log.txt").string() + "' -o \"-k '" +
                        folder_.path().string() + "' -c listen_addresses='' -p " +
                        std::to_string(kPort) + "\" start") == 0;
  if (!started_) ADD_FAILURE() << "the PostgreSQL server did not start: " << folder_.path();
}

std::string PostgresCluster::Uri() const {
  // To libpq a host that begins with a slash is a socket directory, and the port picks the socket
  // file in it, .s.PGSQL.5432.
  return "postgresql:///postgres?host=" + folder_.path().string() + "&port=" + std::to_string(kPort) +
         "&user=pathloom";
}

std::string PostgresCluster::Query(const std::string& sql) const {
  const std::string out = (folder_.path() / "query.txt").string();
  // Error output goes to the same file, so a failed query returns its message; each query
  // overwrites the last one's file.
  const std::string command = kBin + "psql -X -A -t -q '" + Uri() + "' -c \"" + sql + "\" > '" + out + "' 2>&1";
  if (std::system(command.c_str()) != 0) ADD_FAILURE() << "psql failed: " << sql;
  return FileBytes(out);
}
