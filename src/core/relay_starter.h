// Starting the relay beside the ticker, once, when this machine's relay port refuses a fetch: a
// machine without a systemd user manager (or with the relay's socket turned off) then still gets
// live quotes, and otherwise the ticker can say that the relay is not running.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/line_writer.h"
#include "core/profile.h"
#include "core/texts.h"

namespace twticker {

class RelayStarter {
 public:
  // Starts `program` with `arguments`, detached, without a shell; returns the reason it could not,
  // empty when it started.
  using Launcher = std::function<std::string(const std::string& program,
                                             const std::vector<std::string>& arguments)>;
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // How long a relay just started may still refuse before it counts as not running.
  static constexpr std::chrono::milliseconds kStartGrace{1000};

  enum class Outcome {
    NotOurs,     // another host or another failure: nothing to do with the relay
    Started,     // the relay has just been started; ask again in a moment
    Starting,    // started a moment ago and not listening yet
    NotRunning,  // nothing answers and starting it failed (or was used up)
  };

  // `program` is the relay's absolute path, empty when there is none to start, listening on
  // `port` (the relay's own but in tests); `log` gets one line for the start and one for its
  // failure.
  RelayStarter(std::string program, std::uint16_t port, Launcher launcher, LineWriter log,
               Clock clock = &std::chrono::steady_clock::now);

  // A fetch from `server` failed with `message`. The first refusal of the relay's port starts the
  // relay; a refusal once the start had its time, or after it failed, means it is not running.
  Outcome fetchFailed(const ServerAddress& server, std::string_view message);
  // A fetch from `server` had an answer: a relay there is running.
  void answered(const ServerAddress& server);

  bool notRunning() const { return m_state == State::NotRunning; }

 private:
  enum class State { Untried, Started, Running, NotRunning };
  Outcome start();

  std::string m_program;
  std::uint16_t m_port;
  Launcher m_launcher;
  LineWriter m_log;
  Clock m_clock;
  State m_state = State::Untried;
  std::chrono::steady_clock::time_point m_startedAt{};
};

// The relay's command line as a log shows it: the program and its arguments, blank-separated.
std::string commandText(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace twticker
