#pragma once
// What an export really wrote: the time its pictures cover, read from the
// packets of the written file (the container's own duration may claim more, for
// example when a text track runs to the end of the range while the pictures
// stopped where the source could no longer be read).
#include <QString>

namespace vistrak {

struct TWrittenVideo {
    double seconds = 0;       // from the first picture's start to the last one's end
    double frameSeconds = 0;  // one picture's time (0 when the file does not say)
};

// False with a reason when the file cannot be read or holds no pictures.
bool ReadWrittenVideo(const QString& path, TWrittenVideo* out, QString* error);

// The length the file's header gives stream `stream` (its index among all the
// file's streams), in seconds, without reading its packets; 0 when the file
// cannot be opened or does not say.
double HeaderStreamSeconds(const QString& path, int stream);

}  // namespace vistrak
