// The relay's HTTP(S) client for the exchange's quote service, on libcurl: one handle that keeps
// the service's cookies and the connection, every wait and every answer bounded, any wait cut
// short at once by abort().
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

typedef void CURL;
typedef void CURLM;

namespace twticker::relay {

inline constexpr std::string_view kDefaultUpstream = "https://mis.twse.com.tw";
inline constexpr std::string_view kCookiePagePath = "/stock/index.jsp";
inline constexpr std::string_view kQueryPath = "/stock/api/getStockInfo.jsp";

struct UpstreamOptions {
  std::string baseUrl = std::string(kDefaultUpstream);  // http or https, no path
  std::string caFile;  // a CA to trust besides the system's; certificates are always verified
  std::chrono::milliseconds timeout{10000};  // a whole request, connecting included
};

// How a request failed, as far as it tells whether the service is blocking the relay: a
// blocked client is sent to another host, or has its connections reset or left unanswered.
enum class Refusal { None, Other, Reset, TimedOut, RedirectedAway };

struct Fetched {
  bool ok = false;
  std::string body;   // when ok
  std::string error;  // when not: one line saying why
  Refusal refusal = Refusal::None;
  bool answered = false;  // when not ok: the service did answer (a status, an oversize body)
};

// Whether `location` (a redirect's absolute URL) names a host other than `baseUrl`'s.
bool otherHost(std::string_view baseUrl, std::string_view location);

class Upstream {
 public:
  explicit Upstream(UpstreamOptions options);
  ~Upstream();
  Upstream(const Upstream&) = delete;
  Upstream& operator=(const Upstream&) = delete;

  // Takes the service's cookies as a browser does, from its start page.
  Fetched fetchCookies();
  // Forgets the cookies (after a fault, the next attempt takes new ones).
  void dropCookies();
  // GET getStockInfo.jsp for the channels ("tse_2330.tw|otc_6488.tw"); `nowMs` fills "_".
  Fetched query(const std::string& channels, std::int64_t nowMs);
  // GET another path of the service ("/stock/api/getOhlc.jsp?..."), bounded as a query is.
  Fetched fetch(const std::string& target) { return get(target); }

  // Makes a request on its way end at once with an error, and any later one (from another
  // thread).
  void abort();

  // The query's path and parameters for the channels, as sent; "_" is `nowMs`, moved on by a
  // millisecond when it ends in "000" (a browser's clock seldom does, a script's often).
  static std::string queryTarget(const std::string& channels, std::int64_t nowMs);

 private:
  Fetched get(const std::string& target);
  int perform();  // a CURLcode

  UpstreamOptions m_options;
  CURL* m_curl = nullptr;
  CURLM* m_multi = nullptr;  // drives m_curl, so that abort() can wake a wait at once
  std::atomic<bool> m_abort{false};
};

}  // namespace twticker::relay
