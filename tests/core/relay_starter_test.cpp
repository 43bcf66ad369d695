// Starting the relay beside the ticker: once, only for this machine's relay port refusing, and
// "not running" once a start failed or had its time.
#include "core/relay_starter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/local_relay.h"

namespace twticker {
namespace {

using Clock = std::chrono::steady_clock;
using Outcome = RelayStarter::Outcome;

const ServerAddress kRelay{"127.0.0.1", kRelayPort};

class RelayStarterTest : public testing::Test {
 protected:
  RelayStarter makeStarter(std::string program = "/usr/bin/quote-relay") {
    return RelayStarter(
        std::move(program), kRelayPort,
        [this](const std::string& program, const std::vector<std::string>& arguments) {
          starts.push_back(commandText(program, arguments));
          return launchProblem;
        },
        [this](const std::string& line) { log.push_back(line); }, [this] { return now; });
  }

  Clock::time_point now{};
  std::string launchProblem;  // what the launcher answers
  std::vector<std::string> starts;
  std::vector<std::string> log;
};

TEST_F(RelayStarterTest, TheFirstRefusalStartsTheRelayOnceAsItsUnitDoes) {
  RelayStarter starter = makeStarter();
  EXPECT_EQ(starter.fetchFailed(kRelay, kConnectionFailedMessage), Outcome::Started);
  EXPECT_EQ(starts, std::vector<std::string>{
                        "/usr/bin/quote-relay --bind 127.0.0.1 --port 8190 --idle-exit 600"});
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0],
            "nothing answers on 127.0.0.1:8190; started /usr/bin/quote-relay --bind 127.0.0.1 "
            "--port 8190 --idle-exit 600");
  // The other pollers' refusals of the same moment wait for it.
  now += std::chrono::milliseconds(999);
  EXPECT_EQ(starter.fetchFailed(kRelay, kConnectionFailedMessage), Outcome::Starting);
  EXPECT_FALSE(starter.notRunning());
  starter.answered(kRelay);
  EXPECT_FALSE(starter.notRunning());
  // Gone again later: not started a second time.
  now += std::chrono::hours(1);
  EXPECT_EQ(starter.fetchFailed(kRelay, kConnectionFailedMessage), Outcome::NotRunning);
  EXPECT_TRUE(starter.notRunning());
  EXPECT_EQ(starts.size(), 1u);
}

TEST_F(RelayStarterTest, AStartThatStillRefusesAfterItsGraceIsNotRunning) {
  RelayStarter starter = makeStarter();
  starter.fetchFailed(kRelay, kConnectionFailedMessage);
  now += RelayStarter::kStartGrace;
  EXPECT_EQ(starter.fetchFailed(kRelay, kConnectionFailedMessage), Outcome::NotRunning);
  EXPECT_TRUE(starter.notRunning());
  EXPECT_EQ(log.back(), "quote-relay was started but does not answer on 127.0.0.1:8190");
  // Started by hand meanwhile: its answer ends the hint.
  starter.answered(kRelay);
  EXPECT_FALSE(starter.notRunning());
  EXPECT_EQ(starts.size(), 1u);
}

TEST_F(RelayStarterTest, AFailedStartOrNoProgramIsNotRunningAtOnce) {
  launchProblem = "No such file or directory";
  RelayStarter failing = makeStarter();
  EXPECT_EQ(failing.fetchFailed(kRelay, kConnectionFailedMessage), Outcome::NotRunning);
  EXPECT_TRUE(failing.notRunning());
  EXPECT_EQ(log.back(),
            "nothing answers on 127.0.0.1:8190, and quote-relay could not be started: No such "
            "file or directory");
  EXPECT_EQ(failing.fetchFailed(kRelay, kConnectionFailedMessage), Outcome::NotRunning);
  EXPECT_EQ(starts.size(), 1u) << "tried once";

  RelayStarter none = makeStarter("");
  EXPECT_EQ(none.fetchFailed(kRelay, kConnectionFailedMessage), Outcome::NotRunning);
  EXPECT_EQ(starts.size(), 1u) << "nothing to start";
}

TEST_F(RelayStarterTest, OtherHostsAndOtherFailuresAreNotTheRelays) {
  RelayStarter starter = makeStarter();
  EXPECT_EQ(starter.fetchFailed({"127.0.0.1", 8191}, kConnectionFailedMessage), Outcome::NotOurs);
  EXPECT_EQ(starter.fetchFailed({"quotes.example", kRelayPort}, kConnectionFailedMessage),
            Outcome::NotOurs);
  EXPECT_EQ(starter.fetchFailed(kRelay, "Socket readln aborted"), Outcome::NotOurs);
  EXPECT_EQ(starter.fetchFailed(kRelay, "Null Remote Address"), Outcome::NotOurs);
  EXPECT_TRUE(starts.empty());
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(starter.notRunning());
  // An answer before any refusal leaves the one start for later.
  starter.answered(kRelay);
  EXPECT_EQ(starter.fetchFailed({"localhost", kRelayPort}, kConnectionFailedMessage),
            Outcome::Started);
}

}  // namespace
}  // namespace twticker
