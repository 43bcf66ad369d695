// Small helpers of the fetch tests: run a fetch and tell how it ended, as text.
#pragma once

#include <cstdint>
#include <string>

#include "platform/http_client.h"

namespace twticker {

// "" when the fetch returned, otherwise the message of its FetchError (or of another error,
// prefixed with "other: "). Never lets an exception out, so it can run inside Qt's slots.
inline std::string fetchOutcome(HttpClient& client, const std::string& host, std::uint16_t port,
                                const std::string& path) {
  try {
    client.get(host, port, path);
    return "";
  } catch (const FetchError& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("other: ") + e.what();
  }
}

inline std::string fetchOutcome(HttpClient& client, std::uint16_t port, const std::string& path) {
  return fetchOutcome(client, "127.0.0.1", port, path);
}

}  // namespace twticker
