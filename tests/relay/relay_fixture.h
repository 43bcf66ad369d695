// Test helpers: the fake of the exchange's service and quote-relay as child processes.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_folder.h"

namespace twticker::relay::testing_support {

using test::TempFolder;

// One request the fake service received.
struct UpstreamRequest {
  double at = 0;  // seconds on the fake's monotonic clock
  std::string path;
  std::string cookie;
  std::vector<std::string> channels;  // ex_ch split at "|"
};

class FakeUpstream {
 public:
  // Plain HTTP, or HTTPS with a certificate for 127.0.0.1 made now in `folder` (cert.pem).
  FakeUpstream(const TempFolder& folder, bool https);

  std::string baseUrl() const;
  std::string certificate() const { return m_certificate; }
  // The fake's holiday schedule (plain HTTP), for --calendar-url.
  std::string calendarUrl() const;
  // GET /control?<query>.
  void control(const std::string& query);
  std::vector<UpstreamRequest> requests();
  std::vector<UpstreamRequest> queries();  // getStockInfo.jsp only

 private:
  std::string get(const std::string& target);

  bool m_https;
  std::string m_certificate;
  std::unique_ptr<sim::testing_support::Child> m_process;
  std::uint16_t m_port = 0;
  std::uint16_t m_controlPort = 0;  // plain HTTP for /control and /log
};

class RelayProcess {
 public:
  // Unless `args` say otherwise: no holiday schedule (nothing leaves the loopback), a cache folder
  // in `folder`, and closed days (weekends) refreshed as the test asks outside trading hours.
  RelayProcess(const TempFolder& folder, std::vector<std::string> args);

  // The whole answer body of a GET on the relay.
  std::string page(const std::string& target,
                   std::chrono::milliseconds limit = std::chrono::seconds(20));
  std::string log() { return m_process->errors(); }
  std::uint16_t port() const { return m_port; }
  sim::testing_support::Child& process() { return *m_process; }

 private:
  std::unique_ptr<sim::testing_support::Child> m_process;
  std::uint16_t m_port = 0;
};

// A value for the fake's /control query: every byte but letters and digits percent-encoded.
std::string percentEncoded(const std::string& text);

// Waits (checking every 50 ms) until `done` holds or `limit` has passed; returns whether it holds.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit);

}  // namespace twticker::relay::testing_support
