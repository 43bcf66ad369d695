// The relay's client for the exchange's quote service: one libcurl easy handle driven by a multi
// handle, so that abort() wakes any wait at once.
#include "relay/upstream.h"

#include <curl/curl.h>

#include <algorithm>
#include <stdexcept>

#include "relay/curl_setup.h"
#include "relay/mis_answer.h"

namespace twticker::relay {
namespace {

// Connecting gets at most this much of the request's time limit.
constexpr long kConnectTimeoutMs = 5000;
// The body as it arrives, read no further than kMaxAnswerBytes.
struct Sink {
  std::string body;
  bool tooLarge = false;
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t bytes = size * count;
  if (sink->body.size() + bytes > kMaxAnswerBytes) {
    sink->tooLarge = true;
    return 0;  // curl ends the transfer with a write error
  }
  sink->body.append(data, bytes);
  return bytes;
}

// "%7C" for "|": the channel separator travels encoded.
std::string encodeChannels(const std::string& channels) {
  std::string out;
  for (const char c : channels) {
    if (c == '|') {
      out += "%7C";
    } else {
      out += c;
    }
  }
  return out;
}

Refusal refusalOf(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return Refusal::TimedOut;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
      return Refusal::Reset;
    default:
      return Refusal::Other;
  }
}

}  // namespace

Upstream::Upstream(UpstreamOptions options) : m_options(std::move(options)) {
  static const CURLcode global = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (global != CURLE_OK) throw std::runtime_error("libcurl did not start");
  m_curl = curl_easy_init();
  if (!m_curl) throw std::runtime_error("libcurl gave no handle");
  curl_easy_setopt(m_curl, CURLOPT_COOKIEFILE, "");  // the cookie engine, in memory only
  const long timeout = static_cast<long>(m_options.timeout.count());
  setUpCurl(m_curl, m_options.caFile, timeout, static_cast<curl_off_t>(kMaxAnswerBytes));
  curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeout, kConnectTimeoutMs));
  curl_easy_setopt(m_curl, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, onBody);
  m_multi = curl_multi_init();
  if (!m_multi) {
    curl_easy_cleanup(m_curl);
    throw std::runtime_error("libcurl gave no multi handle");
  }
}

Upstream::~Upstream() {
  curl_multi_cleanup(m_multi);
  curl_easy_cleanup(m_curl);
}

void Upstream::abort() {
  m_abort = true;
  curl_multi_wakeup(m_multi);
}

int Upstream::perform() {
  if (curl_multi_add_handle(m_multi, m_curl) != CURLM_OK) return CURLE_FAILED_INIT;
  CURLcode result = CURLE_ABORTED_BY_CALLBACK;
  int running = 1;
  while (running > 0 && !m_abort) {
    if (curl_multi_perform(m_multi, &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    // The wait ends on traffic, on curl's own timers or on abort()'s wake-up.
    if (running > 0) curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
  }
  int left = 0;
  while (const CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
    if (message->msg == CURLMSG_DONE && running == 0) result = message->data.result;
  }
  curl_multi_remove_handle(m_multi, m_curl);
  return static_cast<int>(result);
}

std::string Upstream::queryTarget(const std::string& channels, std::int64_t nowMs) {
  if (nowMs % 1000 == 0) ++nowMs;
  return std::string(kQueryPath) + "?ex_ch=" + encodeChannels(channels) +
         "&json=1&delay=0&_=" + std::to_string(nowMs);
}

bool otherHost(std::string_view baseUrl, std::string_view location) {
  // "scheme://host[:port]" of each, compared without regard to case.
  auto origin = [](std::string_view url) {
    const std::size_t start = url.find("://");
    if (start == std::string_view::npos) return std::string();
    const std::size_t end = url.find_first_of("/?#", start + 3);
    std::string text(
        url.substr(start + 3, end == std::string_view::npos ? url.npos : end - start - 3));
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
  };
  const std::string to = origin(location);
  return !to.empty() && to != origin(baseUrl);
}

Fetched Upstream::fetchCookies() { return get(std::string(kCookiePagePath)); }

void Upstream::dropCookies() { curl_easy_setopt(m_curl, CURLOPT_COOKIELIST, "ALL"); }

Fetched Upstream::query(const std::string& channels, std::int64_t nowMs) {
  return get(queryTarget(channels, nowMs));
}

Fetched Upstream::get(const std::string& target) {
  const std::string url = m_options.baseUrl + target;
  Sink sink;
  char errorText[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, errorText);
  const auto code = static_cast<CURLcode>(perform());
  curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, nullptr);
  Fetched result;
  if (sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    result.error = "answer over " + std::to_string(kMaxAnswerBytes) + " bytes";
    result.answered = true;
    return result;
  }
  if (code != CURLE_OK) {
    result.error = std::string(curl_easy_strerror(code));
    if (errorText[0] != '\0') result.error += std::string(": ") + errorText;
    result.refusal = refusalOf(code);
    return result;
  }
  long status = 0;
  curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) {
    result.error = "HTTP status " + std::to_string(status);
    result.refusal = Refusal::Other;
    result.answered = true;
    const char* location = nullptr;
    curl_easy_getinfo(m_curl, CURLINFO_REDIRECT_URL, &location);
    if (status / 100 == 3 && location && otherHost(m_options.baseUrl, location)) {
      result.error += " to another host";
      result.refusal = Refusal::RedirectedAway;
    }
    return result;
  }
  result.ok = true;
  result.body = std::move(sink.body);
  return result;
}

}  // namespace twticker::relay
