// Starting the relay beside the ticker, once.
#include "core/relay_starter.h"

#include <utility>

#include "core/local_relay.h"

namespace twticker {

RelayStarter::RelayStarter(std::string program, std::uint16_t port, Launcher launcher,
                           LineWriter log, Clock clock)
    : m_program(std::move(program)),
      m_port(port),
      m_launcher(std::move(launcher)),
      m_log(std::move(log)),
      m_clock(std::move(clock)) {}

RelayStarter::Outcome RelayStarter::fetchFailed(const ServerAddress& server,
                                                std::string_view message) {
  if (!isLocalRelay(server, m_port) || message != kConnectionFailedMessage) return Outcome::NotOurs;
  switch (m_state) {
    case State::Untried:
      return start();
    case State::Started:
      if (m_clock() - m_startedAt < kStartGrace) return Outcome::Starting;
      m_log(std::string(kRelayProgramName) + " was started but does not answer on " +
            std::string(kRelayBindAddress) + ":" + std::to_string(m_port));
      break;
    case State::Running:
    case State::NotRunning:
      break;
  }
  // Started once per run at most: a relay that went away is the user's to turn on again.
  m_state = State::NotRunning;
  return Outcome::NotRunning;
}

RelayStarter::Outcome RelayStarter::start() {
  const std::vector<std::string> arguments = relayArguments(m_port);
  const std::string command = commandText(m_program, arguments);
  const std::string problem =
      m_program.empty() ? std::string("no ") + std::string(kRelayProgramName) + " beside twticker"
                        : m_launcher(m_program, arguments);
  if (!problem.empty()) {
    m_log("nothing answers on " + std::string(kRelayBindAddress) + ":" + std::to_string(m_port) +
          ", and " + std::string(kRelayProgramName) + " could not be started: " + problem);
    m_state = State::NotRunning;
    return Outcome::NotRunning;
  }
  m_log("nothing answers on " + std::string(kRelayBindAddress) + ":" + std::to_string(m_port) +
        "; started " + command);
  m_state = State::Started;
  m_startedAt = m_clock();
  return Outcome::Started;
}

void RelayStarter::answered(const ServerAddress& server) {
  if (!isLocalRelay(server, m_port)) return;
  // Untried stays untried: a relay that answers now may still go away, and then is started once.
  if (m_state == State::Started || m_state == State::NotRunning) m_state = State::Running;
}

std::string commandText(const std::string& program, const std::vector<std::string>& arguments) {
  std::string text = program;
  for (const std::string& argument : arguments) text += " " + argument;
  return text;
}

}  // namespace twticker
