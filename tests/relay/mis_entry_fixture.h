// The entries the reader's tests change one thing in: a good stock's entry and its answer.
#pragma once

#include <string>

namespace twticker::relay {

// A good entry of 2330 (limits 950 and 1160 around 1055); each test changes one thing in it.
inline const std::string kStock =
    R"({"c":"2330","ex":"tse","n":"台積電","z":"1065.0000","y":"1055.0000","u":"1160.0000",)"
    R"("w":"950.0000","t":"13:30:00","d":"20260114","b":"1060.0000_1055.0000_","g":"5_7_","a":"-",)"
    R"("o":"1050.0000","h":"1070.0000","l":"1045.0000","v":"19830"})";

inline std::string answerWith(const std::string& entry, const std::string& rtcode = "0000") {
  return R"({"msgArray":[)" + entry + R"(],"rtcode":")" + rtcode + R"(","rtmessage":"OK"})";
}

inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

}  // namespace twticker::relay
