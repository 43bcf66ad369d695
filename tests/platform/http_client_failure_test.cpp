// How a fetch fails: each message of the fetch step produced by its real condition, and the
// socket error texts.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "fetch_test_util.h"
#include "platform/handler_guard.h"
#include "platform/http_client.h"
#include "servers/fake_quote_server.h"

namespace twticker {
namespace {

using test::Answer;
using test::FakeQuoteServer;
using test::FullBacklogListener;
using test::RefusingPort;

// Limit of every failing phase; the conditions below never end by themselves.
constexpr int kLimitMs = 400;
// Limit of a fetch that must end otherwise (a reset): far beyond any delay of a loaded machine.
constexpr int kNeverReachedMs = 10000;

struct Target {
  std::string host;
  std::uint16_t port = 0;
  std::string path;
};

// What a failure case may set up beside the server and the client.
struct Scene {
  FakeQuoteServer server;
  HandlerGuard guard;
  HttpClient client{guard};
  std::unique_ptr<RefusingPort> refusing;
  std::unique_ptr<FullBacklogListener> fullBacklog;
};

struct FailureCase {
  const char* name;
  std::function<Target(Scene&)> setUp;
  std::string message;
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

std::string head200() { return Answer::head(200, 100, {"Content-Type: text/html"}); }

const FailureCase kFailureCases[] = {
    {"EmptyHost",
     [](Scene& s) {
       return Target{"", s.server.port(), "/"};
     },
     "Null Remote Address"},
    {"UnknownHost",
     [](Scene& s) {
       s.client.setResolver([](const std::string&, auto done) { done({}); });
       return Target{"quotes.invalid", s.server.port(), "/"};
     },
     "Null Remote Address"},
    {"LookupNeverAnswers",
     [](Scene& s) {
       s.client.setResolver([](const std::string&, auto) {});
       return Target{"quotes.invalid", s.server.port(), "/"};
     },
     "Host Lookup Timed Out"},
    {"BacklogFull",
     [](Scene& s) {
       s.fullBacklog = std::make_unique<FullBacklogListener>();
       return Target{"127.0.0.1", s.fullBacklog->port(), "/"};
     },
     "Connection Timed out"},
    {"Refused",
     [](Scene& s) {
       s.refusing = std::make_unique<RefusingPort>();
       return Target{"127.0.0.1", s.refusing->port(), "/"};
     },
     "Connection Failed"},
    {"NoAnswerAtAll",
     [](Scene& s) {
       s.server.route("/q/q?s=2330", Answer().stall());
       return Target{"127.0.0.1", s.server.port(), "/q/q?s=2330"};
     },
     "Socket readln aborted"},
    {"StallInsideAHeaderLine",
     [](Scene& s) {
       s.server.route("/", Answer().send("HTTP/1.0 200 OK\r\nContent-Ty").stall());
       return Target{"127.0.0.1", s.server.port(), "/"};
     },
     "Socket readln aborted"},
    {"BodyNeverEnds",
     [](Scene& s) {
       s.server.route("/", Answer().send(head200() + "<html><body>").stall());
       return Target{"127.0.0.1", s.server.port(), "/"};
     },
     "Socket capture aborted"},
    {"BodyPiecesTooSlowAltogether",
     [](Scene& s) {
       // Every piece comes well within the limit, the whole body does not.
       s.server.route("/", Answer::inPieces({"a", "b", "c", "d", "e"}, 150));
       return Target{"127.0.0.1", s.server.port(), "/"};
     },
     "Socket capture aborted"},
    {"ResetMidBody",
     [](Scene& s) {
       s.client.setTimeOut(kNeverReachedMs);
       s.server.route("/", Answer().send(head200() + "<html><bo").pause(50).reset());
       return Target{"127.0.0.1", s.server.port(), "/"};
     },
     "10054:Connection reset by peer"},
    {"ResetBeforeAnyHeader",
     [](Scene& s) {
       s.client.setTimeOut(kNeverReachedMs);
       s.server.route("/", Answer().reset());
       return Target{"127.0.0.1", s.server.port(), "/"};
     },
     "10054:Connection reset by peer"},
};

class FetchFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FetchFailureTest, FailsWithItsMessageAndFreesTheClient) {
  Scene scene;
  scene.client.setTimeOut(kLimitMs);
  const Target target = GetParam().setUp(scene);
  EXPECT_EQ(fetchOutcome(scene.client, target.host, target.port, target.path), GetParam().message);
  EXPECT_FALSE(scene.client.busy());

  // The client serves its next fetch as if nothing had happened.
  scene.client.setResolver({});
  scene.server.route("/next", Answer::response(200, "next page"));
  EXPECT_EQ(fetchOutcome(scene.client, scene.server.port(), "/next"), "");
  EXPECT_EQ(scene.client.body(), QByteArray("next page"));
}

INSTANTIATE_TEST_SUITE_P(Conditions, FetchFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The limits of a success that a limit counted from the wrong moment would cut short: each wait
// stays well within the limit, several of them together do not.
constexpr int kRoomyLimitMs = 1000;
constexpr int kWaitMs = 600;

// Each header line comes well within the limit; the header as a whole must come within it too.
TEST(FetchFailureTest, HeaderAsAWholeHasTheLimitToo) {
  FakeQuoteServer server;
  const auto headerInLines = [](int pauseMs, int lines) {
    Answer answer;
    answer.send("HTTP/1.0 200 OK\r\n");
    for (int i = 0; i < lines; ++i)
      answer.pause(pauseMs).send("X-Line: " + std::to_string(i) + "\r\n");
    return answer.send("\r\npage");
  };
  server.route("/in-time", headerInLines(100, 2));
  server.route("/too-slow", headerInLines(100, 15));
  HandlerGuard guard;
  HttpClient client(guard);
  client.setTimeOut(kRoomyLimitMs);
  EXPECT_EQ(fetchOutcome(client, server.port(), "/in-time"), "");
  EXPECT_EQ(client.body(), QByteArray("page"));
  EXPECT_EQ(fetchOutcome(client, server.port(), "/too-slow"), "Response header timed out");
}

// The body's one limit starts at the empty line that ends the header: a wait before that line
// does not shorten it.
TEST(FetchFailureTest, BodyLimitCountsFromTheEmptyLine) {
  FakeQuoteServer server;
  server.route("/", Answer()
                        .send("HTTP/1.0 200 OK\r\nContent-Length: 13\r\n")
                        .pause(kWaitMs)
                        .send("\r\n<html>")
                        .pause(kWaitMs)
                        .send("</html>"));
  HandlerGuard guard;
  HttpClient client(guard);
  client.setTimeOut(kRoomyLimitMs);
  EXPECT_EQ(fetchOutcome(client, server.port(), "/"), "");
  EXPECT_EQ(client.body(), QByteArray("<html></html>"));
}

TEST(FetchFailureTest, FailureInTheBodyKeepsWhatArrived) {
  FakeQuoteServer server;
  server.route("/", Answer().send(head200() + "<html>").stall());
  HandlerGuard guard;
  HttpClient client(guard);
  client.setTimeOut(kLimitMs);
  EXPECT_EQ(fetchOutcome(client, server.port(), "/"), "Socket capture aborted");
  EXPECT_EQ(client.body(), QByteArray("<html>"));
  EXPECT_EQ(client.bytesReceived(), 6u);
  EXPECT_EQ(client.bytesTotal(), 100u);
}

ResolvedAddress loopbackAddress() {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&address);
  return {AF_INET, std::vector<unsigned char>(bytes, bytes + sizeof address)};
}

TEST(FetchFailureTest, LookupAnswerAfterTheTimeOutIsDropped) {
  FakeQuoteServer server;
  server.route("/", Answer::response(200, "page"));
  std::vector<std::function<void(std::vector<ResolvedAddress>)>> pending;
  HandlerGuard guard;
  auto client = std::make_unique<HttpClient>(guard);
  client->setTimeOut(200);
  client->setResolver([&](const std::string&, auto done) { pending.push_back(std::move(done)); });
  EXPECT_EQ(fetchOutcome(*client, "quotes.invalid", server.port(), "/"), "Host Lookup Timed Out");
  ASSERT_EQ(pending.size(), 1u);
  pending[0]({loopbackAddress()});
  EXPECT_FALSE(client->busy());
  EXPECT_EQ(server.connections(), 0);

  // Also once the client itself is gone.
  EXPECT_EQ(fetchOutcome(*client, "quotes.invalid", server.port(), "/"), "Host Lookup Timed Out");
  client.reset();
  ASSERT_EQ(pending.size(), 2u);
  pending[1]({loopbackAddress()});
  EXPECT_EQ(server.connections(), 0);
}

struct ErrorTextCase {
  const char* name;  // the Windows Sockets error
  int posixErrno;
  int number;
  std::string text;
  friend void PrintTo(const ErrorTextCase& c, std::ostream* os) { *os << c.name; }
};

class SocketErrorMessageTest : public ::testing::TestWithParam<ErrorTextCase> {};

TEST_P(SocketErrorMessageTest, WindowsSocketsNumberAndText) {
  const ErrorTextCase& c = GetParam();
  EXPECT_EQ(socketErrorMessage(c.posixErrno), std::to_string(c.number) + ":" + c.text);
}

// The Windows Sockets errors with a POSIX counterpart: their numbers, and their standard texts as
// the Berkeley error list words them.
const ErrorTextCase kWindowsSocketsErrors[] = {
    {"WSAEINTR", EINTR, 10004, "Interrupted system call"},
    {"WSAEBADF", EBADF, 10009, "Bad file number"},
    {"WSAEACCES", EACCES, 10013, "Permission denied"},
    {"WSAEFAULT", EFAULT, 10014, "Bad address"},
    {"WSAEINVAL", EINVAL, 10022, "Invalid argument"},
    {"WSAEMFILE", EMFILE, 10024, "Too many open files"},
    {"WSAEWOULDBLOCK", EWOULDBLOCK, 10035, "Operation would block"},
    {"WSAEWOULDBLOCK_EAGAIN", EAGAIN, 10035, "Operation would block"},
    {"WSAEINPROGRESS", EINPROGRESS, 10036, "Operation now in progress"},
    {"WSAEALREADY", EALREADY, 10037, "Operation already in progress"},
    {"WSAENOTSOCK", ENOTSOCK, 10038, "Socket operation on non-socket"},
    {"WSAEDESTADDRREQ", EDESTADDRREQ, 10039, "Destination address required"},
    {"WSAEMSGSIZE", EMSGSIZE, 10040, "Message too long"},
    {"WSAEPROTOTYPE", EPROTOTYPE, 10041, "Protocol wrong type for socket"},
    {"WSAENOPROTOOPT", ENOPROTOOPT, 10042, "Protocol not available"},
    {"WSAEPROTONOSUPPORT", EPROTONOSUPPORT, 10043, "Protocol not supported"},
    {"WSAESOCKTNOSUPPORT", ESOCKTNOSUPPORT, 10044, "Socket type not supported"},
    {"WSAEOPNOTSUPP", EOPNOTSUPP, 10045, "Operation not supported on socket"},
    {"WSAEPFNOSUPPORT", EPFNOSUPPORT, 10046, "Protocol family not supported"},
    {"WSAEAFNOSUPPORT", EAFNOSUPPORT, 10047, "Address family not supported by protocol family"},
    {"WSAEADDRINUSE", EADDRINUSE, 10048, "Address already in use"},
    {"WSAEADDRNOTAVAIL", EADDRNOTAVAIL, 10049, "Can't assign requested address"},
    {"WSAENETDOWN", ENETDOWN, 10050, "Network is down"},
    {"WSAENETUNREACH", ENETUNREACH, 10051, "Network is unreachable"},
    {"WSAENETRESET", ENETRESET, 10052, "Network dropped connection on reset"},
    {"WSAECONNABORTED", ECONNABORTED, 10053, "Software caused connection abort"},
    {"WSAECONNRESET", ECONNRESET, 10054, "Connection reset by peer"},
    {"WSAENOBUFS", ENOBUFS, 10055, "No buffer space available"},
    {"WSAEISCONN", EISCONN, 10056, "Socket is already connected"},
    {"WSAENOTCONN", ENOTCONN, 10057, "Socket is not connected"},
    {"WSAESHUTDOWN", ESHUTDOWN, 10058, "Can't send after socket shutdown"},
    // Sending on a connection the peer has shut: the same error in Windows Sockets' eyes.
    {"WSAESHUTDOWN_EPIPE", EPIPE, 10058, "Can't send after socket shutdown"},
    {"WSAETOOMANYREFS", ETOOMANYREFS, 10059, "Too many references: can't splice"},
    {"WSAETIMEDOUT", ETIMEDOUT, 10060, "Connection timed out"},
    {"WSAECONNREFUSED", ECONNREFUSED, 10061, "Connection refused"},
    {"WSAELOOP", ELOOP, 10062, "Too many levels of symbolic links"},
    {"WSAENAMETOOLONG", ENAMETOOLONG, 10063, "File name too long"},
    {"WSAEHOSTDOWN", EHOSTDOWN, 10064, "Host is down"},
    {"WSAEHOSTUNREACH", EHOSTUNREACH, 10065, "No route to host"},
    {"WSAENOTEMPTY", ENOTEMPTY, 10066, "Directory not empty"},
    // 10067, WSAEPROCLIM "Too many processes", has no POSIX counterpart.
    {"WSAEUSERS", EUSERS, 10068, "Too many users"},
    {"WSAEDQUOT", EDQUOT, 10069, "Disc quota exceeded"},
    {"WSAESTALE", ESTALE, 10070, "Stale NFS file handle"},
    {"WSAEREMOTE", EREMOTE, 10071, "Too many levels of remote in path"},
};

INSTANTIATE_TEST_SUITE_P(Errors, SocketErrorMessageTest, ::testing::ValuesIn(kWindowsSocketsErrors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SocketErrorMessage, AnErrorWithoutAWindowsSocketsNumberIsUnknown) {
  for (const int posixErrno : {0, ENOMEM, ENOENT, EPERM, EPROTO, -1}) {
    EXPECT_EQ(socketErrorMessage(posixErrno), "Unknown Error No. " + std::to_string(posixErrno));
  }
}

}  // namespace
}  // namespace twticker
