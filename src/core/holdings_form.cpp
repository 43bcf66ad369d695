// The holdings table of the settings form: rows from [Holdings], their checks, and the write.
#include "core/holdings_form.h"

#include <algorithm>

#include "core/alert_settings.h"

namespace twticker {
namespace {

struct CodeLots {
  std::string code;  // as the first row of the code writes it
  std::vector<Lot> lots;
};

std::optional<Lot> lotOf(const FormHolding& row) {
  const FieldRead<std::int64_t> shares =
      readShares(row.boardLots ? row.shares + "\xE5\xBC\xB5" : row.shares);
  const FieldRead<Decimal> cost = readCost(row.cost);
  if (!shares.value || !cost.value) return std::nullopt;
  return Lot{*shares.value, *cost.value};
}

// The rows grouped by code (without regard to ASCII case), in the order codes first appear.
std::vector<CodeLots> byCode(const std::vector<FormHolding>& rows) {
  std::vector<CodeLots> codes;
  for (const FormHolding& row : rows) {
    const std::optional<Lot> lot = lotOf(row);
    if (!lot) continue;
    auto held = std::find_if(codes.begin(), codes.end(), [&](const CodeLots& each) {
      return alertCodeKey(each.code) == alertCodeKey(row.code);
    });
    if (held == codes.end()) held = codes.insert(codes.end(), CodeLots{row.code, {}});
    held->lots.push_back(*lot);
  }
  return codes;
}

const CodeLots* find(const std::vector<CodeLots>& codes, const std::string& code) {
  const auto held = std::find_if(codes.begin(), codes.end(), [&](const CodeLots& each) {
    return alertCodeKey(each.code) == alertCodeKey(code);
  });
  return held == codes.end() ? nullptr : &*held;
}

}  // namespace

std::vector<FormHolding> formHoldings(const HoldingsSettings& settings) {
  std::vector<FormHolding> rows;
  for (const Holding& holding : settings.holdings) {
    for (const Lot& lot : holding.lots) {
      if (rows.size() == kMaxFormHoldingRows) return rows;
      const bool boardLots = lot.shares % kSharesPerBoardLot == 0;
      rows.push_back({holding.code,
                      std::to_string(boardLots ? lot.shares / kSharesPerBoardLot : lot.shares),
                      boardLots, decimalText(lot.cost)});
    }
  }
  return rows;
}

std::optional<std::string> holdingProblem(const FormHolding& row) {
  if (row.code.empty()) return "the holding needs a code";
  if (!isAlertCode(row.code) || row.code.size() > kMaxFormCodeBytes) {
    return "a code is 1 to 6 letters or digits";
  }
  const FieldRead<std::int64_t> shares =
      readShares(row.boardLots ? row.shares + "\xE5\xBC\xB5" : row.shares);
  if (!shares.value) return "the shares: " + shares.refusal;
  const FieldRead<Decimal> cost = readCost(row.cost);
  if (!cost.value) return "the cost: " + cost.refusal;
  return std::nullopt;
}

std::optional<std::string> holdingsProblem(const std::vector<FormHolding>& rows) {
  if (rows.size() > kMaxFormHoldingRows) return "Holdings: at most 50 rows";
  for (const FormHolding& row : rows) {
    if (auto problem = holdingProblem(row)) {
      return "Holding " + (row.code.empty() ? std::string("row") : row.code) + ": " + *problem;
    }
  }
  for (const CodeLots& held : byCode(rows)) {
    if (held.lots.size() > kMaxLotsPerHolding) {
      return "Holding " + held.code + ": at most 20 lots";
    }
  }
  return std::nullopt;
}

void applyHoldings(ProfileText& text, const std::vector<FormHolding>& before,
                   const std::vector<FormHolding>& after) {
  const std::vector<CodeLots> was = byCode(before);
  const std::vector<CodeLots> now = byCode(after);
  for (const CodeLots& old : was) {
    if (find(now, old.code) == nullptr) text.remove(kHoldingsSection, old.code);
  }
  for (const CodeLots& held : now) {
    const CodeLots* old = find(was, held.code);
    if (old == nullptr || old->lots != held.lots) {
      text.set(kHoldingsSection, held.code, lotsText(held.lots));
    }
  }
}

}  // namespace twticker
