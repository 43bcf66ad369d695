// Small text formats: the application title, the transfer status and the error box text; the
// fetch's message for a connection that could not be made.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace twticker {

// File name without directory, cut before its first ".", every character after the first in
// lower case (ASCII).
std::string applicationTitle(std::string_view executablePath);

// "N bytes of M received".
std::string transferStatusText(std::uint64_t received, std::uint64_t total);

// The message with a full stop added unless it is empty or its last byte sorts at or below ".".
std::string errorBoxText(std::string_view message);

// The fetch's message when no connection could be made (on this machine: nobody listens there).
inline constexpr std::string_view kConnectionFailedMessage = "Connection Failed";

}  // namespace twticker
