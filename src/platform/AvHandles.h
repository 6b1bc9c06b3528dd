#pragma once
// Owning handles for FFmpeg objects: each frees its object with the matching
// FFmpeg call when it goes out of scope.
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

namespace vistrak::av {

struct FormatCloser {
    void operator()(AVFormatContext* p) const { avformat_close_input(&p); }
};
struct CodecFreer {
    void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};
struct FrameFreer {
    void operator()(AVFrame* p) const { av_frame_free(&p); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct GraphFreer {
    void operator()(AVFilterGraph* p) const { avfilter_graph_free(&p); }
};
struct CodecParametersFreer {
    void operator()(AVCodecParameters* p) const { avcodec_parameters_free(&p); }
};

using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using GraphPtr = std::unique_ptr<AVFilterGraph, GraphFreer>;
using CodecParametersPtr = std::unique_ptr<AVCodecParameters, CodecParametersFreer>;

inline FramePtr MakeFrame() { return FramePtr(av_frame_alloc()); }
inline PacketPtr MakePacket() { return PacketPtr(av_packet_alloc()); }

// A new reference to the frame's data (null on failure).
FramePtr CloneFrame(const AVFrame* frame);
// A copy of the codec parameters (null on failure).
CodecParametersPtr CopyParameters(const AVCodecParameters* par);

// The text of an FFmpeg error code.
std::string ErrorText(int err);

// Opens a file for reading. `interrupt` (may be null) is polled during blocking
// reads; returning non-zero aborts them. Returns null and sets *error on failure.
FormatPtr OpenInput(const std::string& path, int (*interrupt)(void*), void* opaque, std::string* error);

// Opens a decoder for a stream's parameters, with automatic thread count.
CodecPtr OpenDecoder(const AVCodecParameters* par, AVRational timeBase, int threads, std::string* error);

}  // namespace vistrak::av
