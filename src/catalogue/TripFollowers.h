#pragma once
// The recordings that follow a recording in its trip, found without a window:
// the folder that holds it is scanned as a folder source is, and the trip is
// grouped by the list's rule (TripGrouping.h). For the console, where a range
// asked for may run on past a recording's end.
#include <QString>

#include <vector>

namespace vistrak {

class TTextTables;

struct TTripFollower {
    QString front;  // the front file, as the list's front column holds it
    QString rear;   // its separate rear file, or empty
};

// The recordings after `front` in its trip, in order; empty when it is the
// last of its trip, has none, or its folder cannot be read.
std::vector<TTripFollower> TripRecordingsAfter(const QString& front, const TTextTables& texts);

}  // namespace vistrak
