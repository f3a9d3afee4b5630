// One client connection of the HTTP layer (see http_server.h): its requests read with their
// limits, one after the other (pipelined ones too), each dispatched to its route or the web
// folder, answered, and the connection closed cleanly once it is done. The connection's steps
// are in http_connection_steps.h, defined by topic in the http_connection*.cpp files.
#pragma once

#include <boost/asio/ip/tcp.hpp>

#include <memory>
#include <string>

#include "server/http_shared.h"

// Serves an accepted connection, already counted in the shared counts from `peer` (its
// address), until it closes; `trusted` when the peer is a trusted proxy.
void ServeConnection(boost::asio::ip::tcp::socket socket, std::shared_ptr<HttpShared> shared,
                     std::string peer, bool trusted);
