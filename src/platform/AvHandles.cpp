// Helpers around FFmpeg handles.
#include "AvHandles.h"

extern "C" {
#include <libavutil/error.h>
}

namespace vistrak::av {

FramePtr CloneFrame(const AVFrame* frame) { return FramePtr(av_frame_clone(frame)); }

CodecParametersPtr CopyParameters(const AVCodecParameters* par)
{
    CodecParametersPtr copy(avcodec_parameters_alloc());
    // On either failure the handle frees whatever was allocated.
    if (!copy || avcodec_parameters_copy(copy.get(), par) < 0) return nullptr;
    return copy;
}

std::string ErrorText(int err)
{
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, buf, sizeof buf);
    return buf;
}

FormatPtr OpenInput(const std::string& path, int (*interrupt)(void*), void* opaque, std::string* error)
{
    // Allocated by hand because the interrupt callback must be in place before
    // avformat_open_input, which may already block.
    AVFormatContext* ic = avformat_alloc_context();
    if (!ic) {
        if (error) *error = "out of memory";
        return nullptr;
    }
    if (interrupt) {
        ic->interrupt_callback.callback = interrupt;
        ic->interrupt_callback.opaque = opaque;
    }
    const int err = avformat_open_input(&ic, path.c_str(), nullptr, nullptr);  // frees ic on failure
    if (err < 0) {
        if (error) *error = ErrorText(err);
        return nullptr;
    }
    // The handle takes over only after success: a failed open has freed the context already, and
    // an earlier owner would free it twice.
    return FormatPtr(ic);
}

CodecPtr OpenDecoder(const AVCodecParameters* par, AVRational timeBase, int threads, std::string* error)
{
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) {
        if (error) *error = std::string("no decoder for ") + avcodec_get_name(par->codec_id);
        return nullptr;
    }
    CodecPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx) {
        if (error) *error = "out of memory";
        return nullptr;
    }
    // The stream's parameters, such as size and extra data, must be in the context before the
    // decoder is opened.
    int err = avcodec_parameters_to_context(ctx.get(), par);
    if (err >= 0) {
        // Both fields have to be set before avcodec_open2, which starts the threads; a count of 0
        // lets FFmpeg choose.
        ctx->pkt_timebase = timeBase;
        ctx->thread_count = threads;
        err = avcodec_open2(ctx.get(), codec, nullptr);
    }
    // Catches a failure of the copy as well as of the open; ctx frees itself on return.
    if (err < 0) {
        if (error) *error = ErrorText(err);
        return nullptr;
    }
    return ctx;
}

}  // namespace vistrak::av
