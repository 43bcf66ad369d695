#!/usr/bin/python3
"""Checks the holdings' numbers the ticker shows against a broker's arithmetic, done anew here.

Usage: holdings_check.py DESCRIPTIONS TRAY_TIP PAGE_PRICE PAGE_CHANGE
  DESCRIPTIONS  the lines' accessible descriptions, one a line (atspi_tool.py descriptions)
  TRAY_TIP      the tray icon's tooltip (fake_tray_host.py tooltip)
  PAGE_PRICE, PAGE_CHANGE  the price and signed change of 0050 as its line would show them

The set.ini of the check holds 2330=2張@980 (on line 1) and 0050=150@145.2 (on no line), with
FeeDiscount=0.6 and the other rates at their defaults. Exit code 1 with the difference.
"""
import re
import sys
from decimal import ROUND_DOWN, ROUND_HALF_UP, Decimal

FEE, DISCOUNT, MIN_FEE, TAX, ETF_TAX = (Decimal("0.001425"), Decimal("0.6"), 20,
                                        Decimal("0.003"), Decimal("0.001"))
LOTS = {"2330": [(2000, Decimal("980"))], "0050": [(150, Decimal("145.2"))]}


def whole(amount):
    return int(amount.to_integral_value(rounding=ROUND_DOWN))


def fee(shares, price):
    """Round lots as one trade, odd shares as another; odd ones need only 1 NT$."""
    total = 0
    board, odd = shares // 1000 * 1000, shares % 1000
    if board:
        total += max(whole(board * price * FEE * DISCOUNT), MIN_FEE)
    if odd:
        total += max(whole(odd * price * FEE * DISCOUNT), min(MIN_FEE, 1))
    return total


def tax(code, shares, price):
    rate = ETF_TAX if code.startswith("00") else TAX
    board, odd = shares // 1000 * 1000, shares % 1000
    return whole(board * price * rate) + whole(odd * price * rate)


def value(code, price, change):
    shares = sum(s for s, _ in LOTS[code])
    cost = sum(s * c + fee(s, c) for s, c in LOTS[code])
    market = shares * price
    net = market - fee(shares, price) - tax(code, shares, price)
    return {"shares": shares, "cost": cost, "market": market, "unrealised": net - cost,
            "today": shares * change, "yesterday": shares * (price - change)}


def dollars(amount, signed):
    text = f"{whole(abs(amount)) * (1 if amount >= 0 else -1):,}"
    if signed and whole(abs(amount)) != 0 and amount > 0:
        text = "+" + text
    return "0" if signed and whole(abs(amount)) == 0 else text


def percent(part, of):
    hundredths = (Decimal(part) / Decimal(of) * 100).quantize(Decimal("0.01"), ROUND_HALF_UP)
    return ("+" if hundredths > 0 else "") + f"{hundredths:.2f}"


def line_words(v):
    return (f"held {v['shares'] // 1000} lots, cost {dollars(v['cost'], False)}, "
            f"value {dollars(v['market'], False)}, today {dollars(v['today'], True)}, "
            f"unrealised {dollars(v['unrealised'], True)} "
            f"({percent(v['unrealised'], v['cost'])} %)")


def signed(marker, amount):
    return -Decimal(amount) if marker == "▽" else Decimal(amount)


def main(descriptions, tray_tip, page_price, page_change):
    line = next((d for d in descriptions.splitlines() if d.startswith("2330 ")), None)
    if line is None:
        return fail("no line of 2330 among the descriptions:\n" + descriptions)
    shown = re.match(r"2330 \S+ ([\d.]+) ([△▽]?)([\d.]+)", line)
    if shown is None:
        return fail("no price and change in: " + line)
    tsmc = value("2330", Decimal(shown.group(1)), signed(shown.group(2), shown.group(3)))
    expected = line_words(tsmc)
    if expected not in line:
        return fail(f"line 1 says\n  {line}\nwhere the arithmetic gives\n  {expected}")
    etf = value("0050", Decimal(page_price), Decimal(page_change))
    today = tsmc["today"] + etf["today"]
    unrealised = tsmc["unrealised"] + etf["unrealised"]
    totals = (f"holdings: today {dollars(today, True)} "
              f"({percent(today, tsmc['yesterday'] + etf['yesterday'])} %), "
              f"unrealised {dollars(unrealised, True)} "
              f"({percent(unrealised, tsmc['cost'] + etf['cost'])} %)")
    if totals not in tray_tip:
        return fail(f"the tray says\n  {tray_tip}\nwhere the arithmetic gives\n  {totals}")
    print(f"line 1: {expected}\ntray:   {totals}")
    return 0


def fail(message):
    print(message, file=sys.stderr)
    return 1


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
