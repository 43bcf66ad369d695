// UTF-8 to Big5 conversion through iconv(3), one conversion descriptor per call.
#include "site/big5.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace twticker::site {

std::string toBig5(std::string_view utf8) {
  iconv_t cd = iconv_open("BIG5", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv: no UTF-8 to BIG5");
  // Big5 never takes more bytes than UTF-8 for the same text.
  std::vector<char> out(utf8.size() + 1);
  std::vector<char> in(utf8.begin(), utf8.end());
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  const std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  const int error = errno;
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1)) {
    const auto at = std::to_string(in.size() - inLeft);
    throw std::runtime_error(error == EILSEQ ? "no Big5 form for the text at byte " + at
                                             : "bad UTF-8 at byte " + at);
  }
  return std::string(out.data(), out.size() - outLeft);
}

}  // namespace twticker::site
