#include "RecordingLength.h"

#include "AvHandles.h"
#include "PathBytes.h"

#include <QFile>

#include <algorithm>

extern "C" {
#include <libavformat/avformat.h>
}

namespace vistrak {

int64_t ProbeLengthMs(const QString& path)
{
    // Opening reads the header (an MP4's or MOV's movie box, an AVI's main and
    // stream headers), which holds the length; no stream is probed and no packet read.
    std::string error;
    const av::FormatPtr ic = av::OpenInput(PathToBytes(path), nullptr, nullptr, &error);
    if (!ic) return 0;
    if (ic->duration != AV_NOPTS_VALUE && ic->duration > 0) return ic->duration / 1000;
    // The AVI demuxer leaves the file's length to stream probing and gives only each
    // stream's length (its header's frame count in the stream's time base): the
    // longest stream is the recording's length.
    int64_t ms = 0;
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        const AVStream* st = ic->streams[i];
        if (st->duration == AV_NOPTS_VALUE || st->duration <= 0) continue;
        ms = std::max<int64_t>(ms, av_rescale_q(st->duration, st->time_base, AVRational{1, 1000}));
    }
    return ms;
}

}  // namespace vistrak
