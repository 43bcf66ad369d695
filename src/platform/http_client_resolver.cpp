// The default host lookup of the fetch: numeric addresses at once, names on a worker thread.
#include <netdb.h>
#include <sys/socket.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <cstring>
#include <utility>

#include "platform/http_client.h"

namespace twticker {

namespace {

using Done = std::function<void(std::vector<ResolvedAddress>)>;

std::vector<ResolvedAddress> lookUp(const std::string& host, int flags) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = flags;
  addrinfo* list = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) return {};
  std::vector<ResolvedAddress> found;
  for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
    if (a->ai_family != AF_INET && a->ai_family != AF_INET6) continue;
    ResolvedAddress address;
    address.family = a->ai_family;
    const auto* bytes = reinterpret_cast<const unsigned char*>(a->ai_addr);
    address.sockaddrBytes.assign(bytes, bytes + a->ai_addrlen);
    found.push_back(std::move(address));
  }
  ::freeaddrinfo(list);
  return found;
}

// Hands the answer to the application's thread; `done` runs there, from its event loop.
void deliver(Done done, std::vector<ResolvedAddress> found) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  QMetaObject::invokeMethod(
      app, [done = std::move(done), found = std::move(found)]() mutable { done(std::move(found)); },
      Qt::QueuedConnection);
}

}  // namespace

Resolver systemResolver() {
  return [](const std::string& host, Done done) {
    std::vector<ResolvedAddress> numeric = lookUp(host, AI_NUMERICHOST);
    if (!numeric.empty()) {
      deliver(std::move(done), std::move(numeric));
      return;
    }
    // The application waits for the global pool before it goes away, so the answer always
    // finds the application object; a fetch that gave up meanwhile drops it.
    QThreadPool::globalInstance()->start(
        [host, done = std::move(done)]() mutable { deliver(std::move(done), lookUp(host, 0)); });
  };
}

}  // namespace twticker
