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
#include "platform/http_client.h"
#include "support/fake_quote_server.h"

namespace twticker {
namespace {

using test::Answer;
using test::FakeQuoteServer;
using test::FullBacklogListener;
using test::RefusingPort;

// Limit of every failing phase; the conditions below never end by themselves.
constexpr int kLimitMs = 400;

struct Target {
  std::string host;
  std::uint16_t port = 0;
  std::string path;
};

// What a failure case may set up beside the server and the client.
struct Scene {
  FakeQuoteServer server;
  HttpClient client;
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
       s.server.route("/", Answer().send(head200() + "<html><bo").pause(50).reset());
       return Target{"127.0.0.1", s.server.port(), "/"};
     },
     "10054:Connection reset by peer"},
    {"ResetBeforeAnyHeader",
     [](Scene& s) {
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
  server.route("/too-slow", headerInLines(100, 6));
  HttpClient client;
  client.setTimeOut(kLimitMs);
  EXPECT_EQ(fetchOutcome(client, server.port(), "/in-time"), "");
  EXPECT_EQ(client.body(), QByteArray("page"));
  EXPECT_EQ(fetchOutcome(client, server.port(), "/too-slow"), "Response header timed out");
}

TEST(FetchFailureTest, FailureInTheBodyKeepsWhatArrived) {
  FakeQuoteServer server;
  server.route("/", Answer().send(head200() + "<html>").stall());
  HttpClient client;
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
  auto client = std::make_unique<HttpClient>();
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
  int posixErrno;
  std::string text;
  friend void PrintTo(const ErrorTextCase& c, std::ostream* os) { *os << c.text; }
};

class SocketErrorMessageTest : public ::testing::TestWithParam<ErrorTextCase> {};

TEST_P(SocketErrorMessageTest, WindowsSocketsNumberAndText) {
  EXPECT_EQ(socketErrorMessage(GetParam().posixErrno), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, SocketErrorMessageTest,
    ::testing::Values(ErrorTextCase{ECONNRESET, "10054:Connection reset by peer"},
                      ErrorTextCase{ECONNABORTED, "10053:Software caused connection abort"},
                      ErrorTextCase{ETIMEDOUT, "10060:Connection timed out"},
                      ErrorTextCase{ECONNREFUSED, "10061:Connection refused"},
                      ErrorTextCase{ENETUNREACH, "10051:Network is unreachable"},
                      ErrorTextCase{EHOSTUNREACH, "10065:No route to host"},
                      ErrorTextCase{EPIPE, "10058:Can't send after socket shutdown"},
                      ErrorTextCase{EAGAIN, "10035:Operation would block"},
                      ErrorTextCase{EMFILE, "10024:Too many open files"},
                      ErrorTextCase{ENOMEM, "Unknown Error No. " + std::to_string(ENOMEM)},
                      ErrorTextCase{0, "Unknown Error No. 0"}));

}  // namespace
}  // namespace twticker
