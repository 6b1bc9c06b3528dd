#include "SizeText.h"

#include <algorithm>

namespace vistrak {

std::string GroupSeparatorOf(const QLocale& locale) { return locale.groupSeparator().toStdString(); }

std::string SizeText(uint64_t bytes, const std::string& groupSeparator)
{
    // Rounded to whole kibibytes, but a file that holds anything never reads as empty.
    const uint64_t kib = bytes == 0 ? 0 : std::max<uint64_t>(1, (bytes + 512) / 1024);
    const std::string digits = std::to_string(kib);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += groupSeparator;
        out += digits[i];
    }
    return out + " k";
}

std::string SizeText(uint64_t bytes, const QLocale& locale) { return SizeText(bytes, GroupSeparatorOf(locale)); }

}  // namespace vistrak
