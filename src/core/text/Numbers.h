#pragma once
// Number text the way the program shows and reads amounts.
//
// formatMask(value, mask): the value is first taken to 15 significant digits,
// rounding half away from zero on the exact binary value;
// that decimal is then rounded half away from zero to as many decimals as the
// mask has "0" and "#" after the point. "0" digits are always shown, "#"
// decimals only when not trailing zeros, "," in the integer part asks for
// thousands separators. Masks in use: "0.000000000", "#0.000000000",
// "###0.00#######", "###0.00#########", "#,###0.#########", "#,##0.00#######",
// "##0.00#######", "##0.00000000000", "##0.00", "0.00".

#include <QString>
#include <cstdint>
#include <optional>

QString formatMask(double value, const QString& mask);

// Formats a text with a number mask: a text that the locale reading accepts
// is formatted ("1,250.00" -> "1250.00" under "0.00"); any other text comes
// back unchanged; an empty text stays empty.
QString formatTextMask(const QString& text, const QString& mask);

// Plain number text: shortest form with up to 15 significant digits, no
// thousands separators, "." as the decimal point.
QString plainNumber(double value);

// Lenient reading: the number written at the start of the text (leading
// blanks skipped, "." decimal point, stops at the first character that cannot
// continue it); 0 when the text begins with no number. "1,250.00" reads as 1.
double readLeadingNumber(const QString& text);

// Locale reading (en-US, independent of the machine): the whole text, blanks
// around it allowed, "," thousands separators, "." decimal point, optional
// sign and exponent. nullopt when the text is not a number.
std::optional<double> readLocaleNumber(const QString& text);

// A double into a 16-bit integer: nearest whole number, a half to the even
// neighbour. nullopt when out of range (never wrapped) or not finite.
std::optional<int16_t> toInt16(double value);

// Rounding steps used by the computations: render with the mask and read the
// text back.
double roundViaMask(double value, const QString& mask);

// An amount as a money box shows it: thousands separated and at least two
// decimals ("1234.5" -> "1,234.50", "-1234567.891" -> "-1,234,567.891",
// ".5" -> "0.50"). Only the writing changes, never a digit of the value: the
// locale reading of the result is the locale reading of the text. A text that
// is not a plain decimal number (empty, a letter, an exponent, a comma not
// between two digits of the whole part) comes back as it is.
QString moneyBoxText(const QString& text);
