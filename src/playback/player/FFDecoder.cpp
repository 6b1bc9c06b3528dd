// TFFDecoder: stream counts of a file, from its header.
#include "FFDecoder.h"

#include "AvHandles.h"
#include "PathBytes.h"

#include <QFile>

namespace vistrak {

// Counts a media file's streams by opening its container, without decoding. LoadFile first clears
// everything through CloseFile, then fills in the results; after a failure the counts stay 0 and
// only the error text is set. The opened container is held until CloseFile, which the destructor
// also calls.
struct TFFDecoder::Impl {
    av::FormatPtr ic;
};

TFFDecoder::TFFDecoder() = default;

TFFDecoder::~TFFDecoder() { CloseFile(); }

bool TFFDecoder::LoadFile(const QString& fileName)
{
    CloseFile();
    std::string error;
    av::FormatPtr ic = av::OpenInput(PathToBytes(fileName), nullptr, nullptr, &error);
    if (!ic) {
        m_error = QString::fromStdString(error);
        return false;
    }
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        const AVStream* st = ic->streams[i];
        // Cover art appears as a video stream, so it is counted only in the total.
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            ++m_video;
            m_videoIndices.push_back(static_cast<int>(i));
        }
        if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) ++m_audio;
    }
    m_streams = static_cast<int>(ic->nb_streams);
    // An unknown or negative duration becomes 0.
    m_duration = ic->duration != AV_NOPTS_VALUE && ic->duration > 0 ? ic->duration : 0;
    m_impl = new Impl{std::move(ic)};
    return true;
}

void TFFDecoder::CloseFile()
{
    delete m_impl;
    m_impl = nullptr;
    m_video = m_audio = m_streams = 0;
    m_videoIndices.clear();
    m_duration = 0;
    m_error.clear();
}

}  // namespace vistrak
