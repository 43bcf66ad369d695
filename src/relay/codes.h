// Stock codes as clients send them and as the service's query carries them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace twticker::relay {

// Listed codes are four to six letters and digits ("2330", "00878", "00632R"); nothing longer
// or with other bytes ever reaches the upstream URL.
inline constexpr std::size_t kMaxCodeBytes = 6;

bool isClientCode(std::string_view code);

// The code with its ASCII letters upper-cased, as the service lists codes ("00632r": "00632R"),
// so that one code never takes two places or goes upstream twice.
std::string upperCode(std::string_view code);

// "2330,2317" as its codes; empty when any of them is no client code.
std::vector<std::string> parseCodeList(std::string_view list);

}  // namespace twticker::relay
