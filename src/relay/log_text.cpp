// Text from the service made fit for the relay's log.
#include "relay/log_text.h"

#include "site/http.h"

namespace twticker::relay {

std::string printable(std::string_view text) {
  return site::printableBytes(text, site::HexCase::Upper);
}

}  // namespace twticker::relay
