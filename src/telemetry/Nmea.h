#pragma once
// NMEA 0183 text as cameras store it beside their video: RMC and GGA sentences,
// each optionally prefixed by a bracketed millisecond time ("[1234]$GPRMC,..."),
// which is passed over: the fixes carry their own date and time.
#include "LayoutSupport.h"

#include <string_view>
#include <vector>

namespace vistrak::nmea {

struct TNmeaFix {
    layout::TFix fix;
    bool valid = false;  // an RMC sentence with status A and a whole position
};

// The fixes of the text in order, one per RMC sentence (valid or not, so that a
// damaged or void sentence keeps its place); a GGA sentence of the same time of
// day adds the altitude. A sentence whose checksum does not match, or whose
// fields do not parse, counts as a fix that is not valid. Sentences of other
// types are skipped.
std::vector<TNmeaFix> ParseFixes(std::string_view text);

// Decodes "ddmm.mmmm" (or "dddmm.mmmm") with its hemisphere letter to signed
// degrees. False when the field is not of that form.
bool ParseCoordinate(std::string_view value, std::string_view hemisphere, double& degrees);

}  // namespace vistrak::nmea
