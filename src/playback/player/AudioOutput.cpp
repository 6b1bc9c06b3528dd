// Sound output of a session, run in SDL's audio callback.
#include "AudioOutput.h"

#include "FFPlayer.h"
#include "PlaybackSession.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vistrak::player {

namespace {
// Supplies sound on demand: SDL calls Callback, Fill copies from the current chunk, and NextChunk
// gets another when that is used up. NextChunk looks first at the filter chain, then at the
// decoder, then at the packet queue, so data moves forward one stage at a time. A change of the
// session's serial empties all stages through Restart. The callback uses this state without a
// lock, so Close must stop the device before freeing it. Positions are µs of media time, worked
// out from output samples and the chain's speed.
constexpr AVRational kMicro{1, 1000000};
constexpr int64_t kSyncThreshold = 80000;  // µs of drift before the sound is moved
}  // namespace

TAudioOutput::TAudioOutput(TPlaybackSession& session)
    : m_s(session), m_decoded(av::MakeFrame()), m_chunk(av::MakeFrame())
{
}

TAudioOutput::~TAudioOutput() { Close(); }

bool TAudioOutput::Open(const std::string& device, const TStreamInfo& stream, std::string* error)
{
    const int rate = stream.par->sample_rate > 0 ? stream.par->sample_rate : 48000;
    const int channels = std::clamp(stream.par->ch_layout.nb_channels, 1, 2);
    if (!m_device.Open(device, rate, channels, &Callback, this, error)) return false;
    // The chain and all time sums use the format the device reports, which need not be the one
    // asked for.
    m_rate = m_device.Format().iFreq;
    m_channels = m_device.Format().iChannels;
    return true;
}

void TAudioOutput::Start() { m_device.Start(); }

void TAudioOutput::Close()
{
    // First, as the callback uses the chain and the decoder released below.
    m_device.Close();
    m_chain.Reset();
    m_dec.reset();
}

void TAudioOutput::Callback(void* opaque, uint8_t* stream, int len)
{
    static_cast<TAudioOutput*>(opaque)->Fill(stream, len);
}

// 128 is full volume: at 64 a sample of 10000 becomes 5000. The product is computed as int, so it
// cannot overflow before the division.
void TAudioOutput::CopyWithVolume(int16_t* dst, const int16_t* src, int count, int volume)
{
    if (volume >= 128) {
        std::memcpy(dst, src, static_cast<size_t>(count) * sizeof(int16_t));
    } else if (volume <= 0) {
        std::memset(dst, 0, static_cast<size_t>(count) * sizeof(int16_t));
    } else {
        for (int i = 0; i < count; ++i) dst[i] = static_cast<int16_t>((src[i] * volume) / 128);
    }
}

// Media time at the read position. With 48000 Hz stereo, byte 19200 is sample 4800, or 100000 µs
// of output; at speed 2.0 that covers 200000 µs of media.
int64_t TAudioOutput::ChunkPosPts() const
{
    const int frameBytes = m_channels * 2;
    const int64_t samples = frameBytes > 0 ? m_chunkPos / frameBytes : 0;
    return m_chunkPts + static_cast<int64_t>(static_cast<double>(samples) * 1e6 / m_rate * m_chunkSpeed);
}

void TAudioOutput::Fill(uint8_t* stream, int len)
{
    const int64_t now = NowUs();
    TPlayerShared& shared = m_s.Shared();
    // Leaves before touching the chunk or the audio clock, so the unplayed rest of the chunk is
    // kept.
    if (m_s.Paused() || m_s.Aborted() || shared.bDisableAudio.load() || m_s.ClockHeld(now)) {
        std::memset(stream, 0, static_cast<size_t>(len));
        return;
    }
    const int volume = shared.bMute.load() ? 0 : std::clamp(shared.iVolume.load(), 0, 128);
    const bool master = m_s.AudioIsMaster();
    const int frameBytes = m_channels * 2;
    if (m_s.Serial() != m_serial) m_chunkPos = m_chunkBytes = 0;  // sound from before a seek
    int filled = 0;
    int64_t blockPts = AV_NOPTS_VALUE;
    while (filled < len) {
        if (m_chunkPos >= m_chunkBytes) {
            if (!NextChunk()) break;
            if (!master) {
                // Follow the master clock: drop sound that is late, wait while it is early.
                const double speed = m_chunkSpeed;
                // The media time the master will have reached when the sample at this place in the
                // buffer is played, counted from the start of the block.
                const int64_t due = m_s.MasterClock(now) +
                                    static_cast<int64_t>(static_cast<double>(filled / frameBytes) * 1e6 / m_rate *
                                                         speed);  // NOLINT(bugprone-integer-division): whole frames
                const int64_t diff = ChunkPosPts() - due;
                if (diff < -kSyncThreshold) {
                    // Drift is media time, so it is divided by the speed to get output samples:
                    // 100000 µs late at 48000 Hz and speed 1.0 skips 4800. The skip ends at the
                    // chunk's end at the latest; the next chunk is then measured afresh.
                    const int64_t skip = static_cast<int64_t>(static_cast<double>(-diff) / 1e6 * m_rate / speed);
                    m_chunkPos = static_cast<int>(std::min<int64_t>(m_chunkBytes, m_chunkPos + skip * frameBytes));
                    continue;
                }
                if (diff > kSyncThreshold) break;
            }
        }
        // Taken before the first copy, so it is the time of the buffer's first sample. It stays
        // unset when nothing was copied, and the clock is then left alone.
        if (blockPts == AV_NOPTS_VALUE) blockPts = ChunkPosPts();
        const int n = std::min(len - filled, m_chunkBytes - m_chunkPos);
        CopyWithVolume(reinterpret_cast<int16_t*>(stream + filled),
                       reinterpret_cast<const int16_t*>(m_chunk->data[0] + m_chunkPos), n / 2, volume);
        filled += n;
        m_chunkPos += n;
    }
    if (filled < len) std::memset(stream + filled, 0, static_cast<size_t>(len - filled));
    if (blockPts == AV_NOPTS_VALUE) return;
    m_s.AudioClock().Set(blockPts, now, m_serial);
    // Runs on the audio thread, after volume and padding. The pointer is into SDL's buffer, so a
    // handler that needs the samples later must copy them.
    if (shared.bAudioHook.load())
        emit m_s.Owner()->OnAudioHook(blockPts, reinterpret_cast<const int16_t*>(stream), len, m_rate, m_channels);
}

bool TAudioOutput::OpenDecoder(int stream)
{
    m_dec.reset();
    m_chain.Reset();
    // Set before anything can fail, so a stream that cannot be opened is not tried again for every
    // packet; NextChunk drops its packets instead.
    m_stream = stream;
    const TStreamInfo* info = m_s.Stream(stream);
    if (!info) return false;
    std::string error;
    m_dec = av::OpenDecoder(info->par.get(), info->timeBase, 1, &error);
    m_timeBase = info->timeBase;
    m_chainStart = AV_NOPTS_VALUE;
    return m_dec != nullptr;
}

void TAudioOutput::Restart(int serial)
{
    // Besides dropping old data, this lets a decoder that was drained to its end take packets
    // again.
    if (m_dec) avcodec_flush_buffers(m_dec.get());
    m_chain.Reset();
    m_chainStart = AV_NOPTS_VALUE;
    m_chainSamples = 0;
    m_chunkPos = m_chunkBytes = 0;
    m_inputEnded = false;
    m_serial = serial;
    const TSeekTarget seek = m_s.SeekInfo();
    // The target counts only if the seek caused this very serial; otherwise no sound is trimmed.
    m_accurate = seek.iSerial == serial && seek.bAccurate;
    m_seekTarget = seek.iTarget;
}

// Each pass does one step and starts over. True means the chunk has unplayed bytes; false means
// nothing can be had now, and Fill pads with silence.
bool TAudioOutput::NextChunk()
{
    const double speed = std::clamp(m_s.Shared().dSpeed.load(), 0.1, 2.0);
    // The limit bounds the work done in one call, for example while many stale packets are
    // dropped.
    for (int guard = 0; guard < 256; ++guard) {
        const int serial = m_s.Serial();
        if (serial != m_serial) Restart(serial);

        // 1. Sound ready at the end of the chain.
        if (m_chain.IsBuilt()) {
            av_frame_unref(m_chunk.get());
            // The old samples are gone with the unref, so a return without a new chunk must not
            // leave a range to copy.
            m_chunkPos = m_chunkBytes = 0;
            const int r = m_chain.Pull(m_chunk.get());
            if (r >= 0) {
                const double chainSpeed = m_chain.Speed();
                // Time is counted from the samples put out, not from frame timestamps: at speed
                // 1.5, one second of output advances it by 1.5 s.
                m_chunkPts = m_chainStart +
                             static_cast<int64_t>(static_cast<double>(m_chainSamples) * 1e6 / m_rate * chainSpeed);
                m_chunkSpeed = chainSpeed;
                m_chainSamples += m_chunk->nb_samples;
                m_chunkPos = 0;
                m_chunkBytes = m_chunk->nb_samples * m_channels * 2;
                if (m_accurate && m_chunkPts < m_seekTarget) {
                    // Before the target of an accurate seek.
                    const int64_t skip = static_cast<int64_t>(static_cast<double>(m_seekTarget - m_chunkPts) / 1e6 *
                                                              m_rate / chainSpeed);
                    if (skip >= m_chunk->nb_samples) continue;
                    m_chunkPos = static_cast<int>(skip) * m_channels * 2;
                }
                if (m_chunkPos < m_chunkBytes) return true;
                continue;
            }
            if (r == AVERROR_EOF) return false;
        }
        // 2. A decoded frame to put into the chain.
        if (m_dec) {
            const int r = avcodec_receive_frame(m_dec.get(), m_decoded.get());
            if (r >= 0) {
                int64_t ts = m_decoded->best_effort_timestamp;
                // Made relative to the session's start. A frame without a timestamp takes the
                // chain's start, or 0 if there is none.
                const int64_t pts = ts == AV_NOPTS_VALUE ? (m_chainStart == AV_NOPTS_VALUE ? 0 : m_chainStart)
                                                         : av_rescale_q(ts, m_timeBase, kMicro) - m_s.StartUs();
                const bool speedChanged = m_chain.IsBuilt() && std::abs(m_chain.Speed() - speed) > 1e-6;
                if (!m_chain.Accepts(m_decoded.get()) || speedChanged) {
                    if (!m_chain.Build(m_decoded.get(), m_timeBase, speed, m_rate, m_channels)) {
                        av_frame_unref(m_decoded.get());
                        continue;
                    }
                    // Start and sample count belong together: a rebuilt chain counts from zero,
                    // beginning at this frame.
                    m_chainStart = pts;
                    m_chainSamples = 0;
                }
                if (m_chainStart == AV_NOPTS_VALUE) m_chainStart = pts;
                m_chain.Push(m_decoded.get());
                av_frame_unref(m_decoded.get());
                continue;
            }
            if (r == AVERROR_EOF) {
                // The end is pushed once; later passes collect what the filters still hold until
                // the chain reports its end.
                if (!m_inputEnded && m_chain.IsBuilt()) {
                    m_chain.Push(nullptr);
                    m_inputEnded = true;
                    continue;
                }
                return false;
            }
        }
        // 3. A packet for the decoder.
        TPacketItem item;
        if (!m_s.AudioPackets().Get(item, false)) return false;
        // Queued before the latest change of serial.
        if (item.serial != m_serial) continue;
        if (item.stream != m_stream && !OpenDecoder(item.stream)) continue;
        if (!m_dec) continue;
        avcodec_send_packet(m_dec.get(), item.pkt.get());  // null packet: drain
    }
    return false;
}

}  // namespace vistrak::player
