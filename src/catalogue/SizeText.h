#pragma once
// The size column's text: kibibytes, rounded, grouped, followed by " k".
#include <QLocale>
#include <cstdint>
#include <string>

namespace vistrak {

// bytes / 1024 rounded to a whole number (halves up), with the locale's
// thousands separator, then " k": 157286400 bytes give "153,600 k" in an
// English locale.
std::string SizeText(uint64_t bytes, const QLocale& locale = QLocale());
// The same with the separator already taken from the locale (UTF-8).
std::string SizeText(uint64_t bytes, const std::string& groupSeparator);
std::string GroupSeparatorOf(const QLocale& locale);

}  // namespace vistrak
