#include "FilterTexts.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace vistrak {

namespace {

// Adds one to a string of decimal digits; returns true when it grew a digit.
bool IncrementDigits(std::string& digits)
{
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

}  // namespace

QString FloatText(float value)
{
    const double v = value;  // exact
    if (v == 0 || !std::isfinite(v)) return v == 0 ? QStringLiteral("0") : QString::number(v);
    // The exact decimal expansion of the double (glibc prints it exactly).
    char buf[256];
    std::snprintf(buf, sizeof buf, "%.150e", std::fabs(v));
    const std::string text(buf);
    const size_t e = text.find('e');
    std::string all = text.substr(0, 1) + text.substr(2, e - 2);  // significant digits
    int exponent = std::stoi(text.substr(e + 1));                 // of the first digit
    std::string digits = all.substr(0, 15);
    if (all[15] >= '5' && IncrementDigits(digits)) {  // half or more: away from zero
        digits.pop_back();
        ++exponent;
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out;
    const int count = static_cast<int>(digits.size());
    if (exponent < 0) {
        out = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else if (exponent + 1 >= count) {
        out = digits + std::string(static_cast<size_t>(exponent + 1 - count), '0');
    } else {
        out = digits.substr(0, static_cast<size_t>(exponent) + 1) + "." +
              digits.substr(static_cast<size_t>(exponent) + 1);
    }
    if (v < 0) out.insert(out.begin(), '-');
    return QString::fromStdString(out);
}

float BrightnessOf(int trkBrightPosition) { return static_cast<float>(trkBrightPosition / 10.0); }
float SaturationOf(int trkSatPosition) { return static_cast<float>(trkSatPosition / 10.0); }
float HueOf(int trkHuePosition) { return static_cast<float>(trkHuePosition / 100.0L * 3.14159265358979323846L); }

QString BrightnessFilterText(float brightness) { return "hue=b=" + FloatText(brightness); }

QPoint ZoomCropOrigin(int channel, int x, int y)
{
    // The factors are applied in extended floating point, then cut toward zero.
    if (channel == 1)
        return {static_cast<int>(std::trunc((x - 91) * 2.34L)), static_cast<int>(std::trunc((y - 51) * 2.34L))};
    return {static_cast<int>(std::trunc((x - 131) * 2.44L)), static_cast<int>(std::trunc((y - 73) * 2.44L))};
}

QString ZoomCropText(QPoint origin)
{
    return QStringLiteral("crop=1/3*in_w:1/3*in_h:%1:%2").arg(origin.x()).arg(origin.y());
}

QPoint ZoomPointerJump(int channel) { return channel == 1 ? QPoint(-125, 160) : QPoint(-250, 230); }

}  // namespace vistrak
