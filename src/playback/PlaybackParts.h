#pragma once
// The playback controllers of the main window with what they share, as the window
// owns them. The players are stopped before any controller goes, so no player
// thread calls into a controller that is being destroyed.
#include "DragPreview.h"
#include "KeyHelpOverlay.h"
#include "LoaderReports.h"
#include "Navigation.h"
#include "NowPlaying.h"
#include "Picture.h"
#include "PlayRun.h"
#include "PlaybackState.h"
#include "Sound.h"
#include "Timeline.h"
#include "Transport.h"
#include "TripController.h"
#include "ViewLayout.h"

#include <memory>

namespace vistrak {

struct TPlaybackParts {
    std::unique_ptr<TPlayers> players;
    std::unique_ptr<TNowPlaying> now;  // what plays: the one owner
    std::unique_ptr<TLoaderReports> loaderReports;
    std::unique_ptr<TRecordingList> list;
    std::unique_ptr<TPlayRunController> playRun;
    std::unique_ptr<TTransportController> transport;
    std::unique_ptr<TTimelineController> timeline;
    std::unique_ptr<TDragPreview> dragPreview;  // pictures under the dragged thumb
    std::unique_ptr<TPictureController> picture;
    std::unique_ptr<TViewLayoutController> layout;
    std::unique_ptr<TSoundController> sound;
    std::unique_ptr<TNavigationController> navigation;  // the navigation keys
    TKeyHelpOverlay* keyHelp = nullptr;                 // child of the main window
    std::unique_ptr<TTripController> trip;

    ~TPlaybackParts()
    {
        if (now) now->Stop(true);
    }
};

}  // namespace vistrak
