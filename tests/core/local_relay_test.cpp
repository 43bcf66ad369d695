// The relay beside the ticker: which Host is it, and the start that matches its systemd unit.
#include "core/local_relay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace twticker {
namespace {

TEST(LocalRelay, OnlyTheRelaysPortOnThisMachine) {
  struct Case {
    ServerAddress server;
    bool relay;
  };
  const Case cases[] = {
      {{"127.0.0.1", 8190}, true},  {{"localhost", 8190}, true},  {{"LocalHost", 8190}, true},
      {{"127.0.0.1", 8191}, false}, {{"127.0.0.2", 8190}, false}, {{"quotes.example", 8190}, false},
      {{"127.0.0.1", 80}, false},   {{"", 8190}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isLocalRelay(c.server), c.relay) << c.server.host << ":" << c.server.port;
  }
}

// The ticker starts the relay as the unit does: the options after the program in ExecStart.
TEST(LocalRelay, TheArgumentsAreTheSystemdUnits) {
  std::ifstream unit(TWTICKER_SOURCE_DIR "/src/relay/quote-relay.service.in");
  ASSERT_TRUE(unit) << "the relay's unit is missing";
  std::string line;
  std::vector<std::string> words;
  while (std::getline(unit, line)) {
    if (!line.starts_with("ExecStart=")) continue;
    std::istringstream split(line.substr(line.find('=') + 1));
    for (std::string word; split >> word;) words.push_back(word);
  }
  ASSERT_FALSE(words.empty()) << "no ExecStart in the unit";
  EXPECT_EQ(words.front(), "@relay_bindir@/" + std::string(kRelayProgramName));
  EXPECT_EQ(std::vector<std::string>(words.begin() + 1, words.end()), relayArguments());
}

TEST(LocalRelay, TheProgramBesideTheTicker) {
  EXPECT_EQ(relayProgramBeside("/usr/bin/twticker"), "/usr/bin/quote-relay");
  EXPECT_EQ(relayProgramBeside("/opt/a b/twticker"), "/opt/a b/quote-relay");
  EXPECT_EQ(relayProgramBeside("twticker"), "");
}

}  // namespace
}  // namespace twticker
