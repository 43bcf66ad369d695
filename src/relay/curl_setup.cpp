// The one set-up of every libcurl handle of the relay.
#include "relay/curl_setup.h"

namespace twticker::relay {

void setUpCurl(CURL* curl, const std::string& caFile, long timeoutMs, curl_off_t maxBytes) {
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caFile.empty()) {
    // With OpenSSL the file adds to the system's folder of CAs rather than replacing it.
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_CAPATH, "/etc/ssl/certs");
  }
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, maxBytes);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "twticker-quote-relay/0.1");
}

}  // namespace twticker::relay
