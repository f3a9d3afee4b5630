// A real PostgreSQL server for a test: Debian's PostgreSQL 15, a cluster made in a temporary
// folder and run by an unprivileged user (nobody, when the test runs as root), reached over a
// Unix socket in that folder, and stopped and removed at the end.
#pragma once

#include <string>

#include "temp_folder.h"

class PostgresCluster {
 public:
  // Makes and starts the cluster; fails the test when it cannot.
  PostgresCluster();
  ~PostgresCluster();
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  // The libpq URI of its database.
  std::string Uri() const;
  // Stops the server (fast: connections are cut) and starts it again.
  void Restart();
  // Stops the server (fast); Restart starts it again.
  void Stop();
  // Runs a query with psql and gives what it printed, unaligned and without headings.
  std::string Query(const std::string& sql) const;

 private:
  // Runs a PostgreSQL program as the cluster's user; its status.
  int RunAsOwner(const std::string& commandLine) const;

  TempFolder folder_;
  std::string data_;
  bool started_ = false;
};
