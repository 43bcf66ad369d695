// Test helpers: the fake of the exchange's service and quote-relay as child processes.
#include "relay_fixture.h"

#include <cctype>

#include <poll.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "support/loopback.h"

namespace twticker::relay::testing_support {

using namespace std::chrono_literals;
namespace sim_support = sim::testing_support;

namespace {

// The number after `word` in the first line, "port N" or "port N control M".
std::uint16_t numberAfter(const std::string& line, const std::string& word,
                          const std::string& who) {
  const std::size_t at = line.find(word + " ");
  if (at == std::string::npos) throw std::runtime_error(who + " did not start: " + line);
  return static_cast<std::uint16_t>(std::stoi(line.substr(at + word.size() + 1)));
}

void run(const std::vector<std::string>& command) {
  sim_support::Child child(command[0],
                           std::vector<std::string>(command.begin() + 1, command.end()));
  const int status = child.waitForExit(60s);
  if (status != 0) throw std::runtime_error(command[0] + " failed: " + child.errors());
}

}  // namespace

FakeUpstream::FakeUpstream(const TempFolder& folder, bool https) : m_https(https) {
  std::vector<std::string> args = {FAKE_MIS_PATH, "--table",
                                   std::string(TWTICKER_TEST_DATA_DIR) + "/mis_table.json"};
  if (https) {
    m_certificate = folder.file("cert.pem");
    const std::string key = folder.file("key.pem");
    run({OPENSSL_PATH, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
         "-keyout", key, "-out", m_certificate});
    args.insert(args.end(), {"--cert", m_certificate, "--key", key});
  }
  m_process =
      std::make_unique<sim_support::Child>(PYTHON3_PATH, args, folder.file("fake-upstream.log"));
  const std::string line = m_process->firstLine(20s);
  m_port = numberAfter(line, "port", "the fake upstream");
  m_controlPort = numberAfter(line, "control", "the fake upstream");
}

std::string FakeUpstream::baseUrl() const {
  return std::string(m_https ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port);
}

std::string FakeUpstream::get(const std::string& target) {
  return sim_support::splitAnswer(
             sim_support::exchange(m_controlPort, "GET " + target + " HTTP/1.0\r\n\r\n", 10s))
      .body;
}

std::string FakeUpstream::calendarUrl() const {
  return "http://127.0.0.1:" + std::to_string(m_controlPort) + "/calendar";
}

void FakeUpstream::control(const std::string& query) { get("/control?" + query); }

std::vector<UpstreamRequest> FakeUpstream::requests() {
  std::vector<UpstreamRequest> out;
  std::string lines = get("/log");
  std::size_t at = 0;
  while (at < lines.size()) {
    const std::size_t end = lines.find('\n', at);
    const auto entry = nlohmann::json::parse(lines.substr(at, end - at));
    UpstreamRequest r;
    r.at = entry.at("at").get<double>();
    r.path = entry.at("path").get<std::string>();
    r.cookie = entry.at("cookie").get<std::string>();
    std::string channels = entry.at("ex_ch").get<std::string>();
    for (std::size_t from = 0; !channels.empty() && from <= channels.size();) {
      const std::size_t bar = std::min(channels.find('|', from), channels.size());
      r.channels.push_back(channels.substr(from, bar - from));
      from = bar + 1;
    }
    out.push_back(std::move(r));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

std::vector<UpstreamRequest> FakeUpstream::queries() {
  std::vector<UpstreamRequest> out;
  for (UpstreamRequest& r : requests()) {
    if (r.path == "/stock/api/getStockInfo.jsp") out.push_back(std::move(r));
  }
  return out;
}

RelayProcess::RelayProcess(const TempFolder& folder, std::vector<std::string> args) {
  const auto given = [&](const std::string& name) {
    return std::find(args.begin(), args.end(), name) != args.end();
  };
  const auto offHours = std::find(args.begin(), args.end(), "--off-hours-refresh-ms");
  if (offHours != args.end() && offHours + 1 != args.end() && !given("--closed-day-refresh-ms")) {
    args.insert(args.end(), {"--closed-day-refresh-ms", *(offHours + 1)});
  }
  if (!given("--calendar-url")) args.insert(args.end(), {"--calendar-url", ""});
  if (!given("--cache-dir")) args.insert(args.end(), {"--cache-dir", folder.file("cache")});
  args.insert(args.begin(), {"--port", "0"});
  m_process =
      std::make_unique<sim_support::Child>(QUOTE_RELAY_PATH, args, folder.file("relay.log"));
  m_port = numberAfter(m_process->firstLine(20s), "port", "quote-relay");
}

std::string RelayProcess::page(const std::string& target, std::chrono::milliseconds limit) {
  return sim_support::splitAnswer(
             sim_support::exchange(m_port, "GET " + target + " HTTP/1.0\r\n\r\n", limit))
      .body;
}

std::string percentEncoded(const std::string& text) {
  static const char* const hex = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : text) {
    if (std::isalnum(c)) {
      out += static_cast<char>(c);
    } else {
      out += {'%', hex[c >> 4], hex[c & 15]};
    }
  }
  return out;
}

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

}  // namespace twticker::relay::testing_support
