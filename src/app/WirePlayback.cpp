// Wiring of the playback controllers (play run, timeline, picture, sound) into
// the main window.
#include "uMain.h"

namespace vistrak {

struct TPlaybackParts {
};

void TPlaybackPartsDeleter::operator()(TPlaybackParts* parts) const { delete parts; }

void TfrmMain::WirePlayback()
{
}

} // namespace vistrak
