#include "SizeText.h"

namespace vistrak {

std::string SizeText(uint64_t bytes, const QLocale& locale)
{
    const qulonglong kib = (bytes + 512) / 1024;
    QLocale grouped = locale;
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return (grouped.toString(kib) + " k").toStdString();
}

} // namespace vistrak
