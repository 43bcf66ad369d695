// The tone of a quote line by the marker bytes of its change piece.
#include "core/change_tone.h"

#include <gtest/gtest.h>

#include "test_files.h"

namespace twticker {
namespace {

struct ToneCase {
  const char* label;
  std::string piece;  // two spaces and the seven bytes cut from the change cell
  ChangeTone expected;
  friend void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.label; }
};

class ChangeToneTest : public ::testing::TestWithParam<ToneCase> {};

TEST_P(ChangeToneTest, ByMarker) {
  const ToneCase& c = GetParam();
  EXPECT_EQ(changeTone(c.piece), c.expected) << test::printable(c.piece);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, ChangeToneTest,
    ::testing::Values(ToneCase{"Rise",
                               "  \xA1\xB5"
                               "15.00",
                               ChangeTone::Rise},
                      ToneCase{"Fall",
                               "  \xA1\xBE"
                               "4.50",
                               ChangeTone::Fall},
                      ToneCase{"Unchanged", "  0.00</f", ChangeTone::Plain},
                      ToneCase{"NoPrice", "  \xA1\xD0</fo", ChangeTone::Plain},
                      ToneCase{"Empty", "", ChangeTone::Plain},
                      ToneCase{"MarkerAfterOtherBytes",
                               "  >\xA1\xB5"
                               "1.5",
                               ChangeTone::Rise},
                      // The cut ends inside the marker: its lead byte alone is no marker.
                      ToneCase{"LeadByteCutOffAtTheEnd", "  12345\xA1", ChangeTone::Plain},
                      // The cut starts inside the marker: its trail byte pairs with the next byte.
                      ToneCase{"TrailByteAloneAtTheStart",
                               "  \xB5"
                               "15.00",
                               ChangeTone::Plain},
                      // The marker's bytes straddling two characters are no marker.
                      ToneCase{"BytesAcrossTwoCharacters", "  \xB0\xA1\xB5\x31", ChangeTone::Plain},
                      ToneCase{"FirstMarkerDecides", "  \xA1\xBE\xA1\xB5", ChangeTone::Fall}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace twticker
