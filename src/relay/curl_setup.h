// The one set-up of every libcurl handle of the relay: what it may speak, how far it may go and
// how long and how much it may take.
#pragma once

#include <curl/curl.h>

#include <string>

namespace twticker::relay {

// HTTP or HTTPS only, no redirect followed, the peer's certificate and name checked (with
// `caFile` beside the system's CAs when given), no signals, the whole transfer within
// `timeoutMs` and the body within `maxBytes`, and the relay's user agent.
void setUpCurl(CURL* curl, const std::string& caFile, long timeoutMs, curl_off_t maxBytes);

}  // namespace twticker::relay
