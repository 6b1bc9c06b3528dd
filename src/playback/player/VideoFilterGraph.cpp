// Building and running the video filter graph.
#include "VideoFilterGraph.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <cstdio>
#include <cstring>

namespace vistrak::player {

namespace {

// Links the output of `from` to a new filter of the given kind; returns it.
AVFilterContext* Append(AVFilterGraph* g, AVFilterContext* from, const char* filter, const char* name, const char* args,
                        int* err)
{
    // The graph owns the new filter, so the error paths free nothing here. With no `from` the
    // filter's input stays open for the caller to link; otherwise pad 0 is joined to pad 0.
    AVFilterContext* ctx = nullptr;
    *err = avfilter_graph_create_filter(&ctx, avfilter_get_by_name(filter), name, args, nullptr, g);
    if (*err < 0) return nullptr;
    if (from) {
        *err = avfilter_link(from, 0, ctx, 0);
        if (*err < 0) return nullptr;
    }
    return ctx;
}

}  // namespace

// Both directions must shrink to less than half: 3840x2160 to 700x393 gives 1400 < 3840 and 786 <
// 2160, so fast_bilinear, while exactly half (1920x1080) stays bilinear.
const char* ViewScaleFlags(int inWidth, int inHeight, int outWidth, int outHeight)
{
    // Bilinear scaling spreads its taps over the whole step when it shrinks a picture:
    // from 3840x2160 to a 700x393 view that is about eleven taps a direction and a
    // quarter of the CPU of playing the file. Past a halving, two taps do: the
    // picture is small, its aliasing hard to see, and the cost that of a scale at
    // the view's size.
    const bool shrunkMoreThanHalf = outWidth > 0 && outHeight > 0 && outWidth * 2 < inWidth && outHeight * 2 < inHeight;
    return shrunkMoreThanHalf ? "fast_bilinear" : "bilinear";
}

// Rounds an odd width up to even, 701 to 702, so the picture can be one column wider than the
// view. Zero and negative widths pass unchanged.
int ScaledWidth(int viewWidth) { return viewWidth > 0 ? viewWidth + (viewWidth & 1) : viewWidth; }

// The three pointers refer to filters that the graph owns, so they are cleared along with it;
// Push, Pull and the queries test them for null.
void TVideoFilterGraph::Reset()
{
    m_graph.reset();
    m_src = nullptr;
    m_sink = nullptr;
    m_scale = nullptr;
}

bool TVideoFilterGraph::Configure(const TVideoGraphInput& in, const TVideoGraphSettings& settings)
{
    // After a failed build m_graph is null, so the same settings are tried again. If only the
    // user's text failed, the plain graph stands and is kept, along with m_userError.
    if (m_graph && in == m_in && settings == m_settings) return true;
    m_in = in;
    m_settings = settings;
    m_userError.clear();
    if (!settings.strFilters.empty()) {
        std::string error;
        if (Build(settings.strFilters, &error)) return true;
        // Build can fail without a text when an allocation fails, yet m_userError must still show
        // that the user's filters are not in use. The plain graph below then takes over, and
        // Configure may still return true.
        m_userError = error.empty() ? std::string("unusable filter text") : error;
    }
    std::string error;
    return Build(std::string(), &error);
}

bool TVideoFilterGraph::Build(const std::string& userText, std::string* error)
{
    // The old graph goes first, so after a failure there is none. The new one stays in a local
    // until it is complete, and each early return frees it.
    Reset();
    av::GraphPtr graph(avfilter_graph_alloc());
    if (!graph) return false;
    graph->nb_threads = 1;
    AVFilterGraph* g = graph.get();
    int err = 0;

    char args[512];
    // An unknown aspect ratio has a numerator of 0 and is taken as square pixels.
    const AVRational sar = m_in.sar.num > 0 ? m_in.sar : AVRational{1, 1};
    std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", m_in.iWidth,
                  m_in.iHeight, m_in.iFormat, m_in.timeBase.num, m_in.timeBase.den, sar.num, sar.den);
    if (m_in.frameRate.num > 0 && m_in.frameRate.den > 0) {
        const size_t used = std::strlen(args);
        std::snprintf(args + used, sizeof args - used, ":frame_rate=%d/%d", m_in.frameRate.num, m_in.frameRate.den);
    }
    AVFilterContext* src = Append(g, nullptr, "buffer", "in", args, &err);
    if (!src) {
        *error = av::ErrorText(err);
        return false;
    }
    AVFilterContext* sink = Append(g, nullptr, "buffersink", "out", nullptr, &err);
    if (!sink) {
        *error = av::ErrorText(err);
        return false;
    }
    const enum AVPixelFormat outFormats[] = {AV_PIX_FMT_RGB32, AV_PIX_FMT_NONE};
    // The sink takes RGB32 alone, so the scale filter before it also converts the pixel format.
    // This has to be set before avfilter_graph_config, which settles the formats.
    av_opt_set_int_list(sink, "pix_fmts", outFormats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN);

    // The fixed tail: [vflip ->] scale -> sink.
    AVFilterContext* head = nullptr;
    AVFilterContext* last = nullptr;
    // The flip comes after the user's filters, so they work on the picture the right way up as
    // decoded.
    if (m_settings.bVerticalFlip) {
        head = last = Append(g, nullptr, "vflip", "view_vflip", nullptr, &err);
        if (!last) {
            *error = av::ErrorText(err);
            return false;
        }
    }
    char scaleArgs[128];
    // Without a full view size the picture keeps the size it has after the user's filters.
    if (m_settings.iOutWidth > 0 && m_settings.iOutHeight > 0)
        std::snprintf(scaleArgs, sizeof scaleArgs, "w=%d:h=%d:flags=%s", ScaledWidth(m_settings.iOutWidth),
                      m_settings.iOutHeight,
                      ViewScaleFlags(m_in.iWidth, m_in.iHeight, m_settings.iOutWidth, m_settings.iOutHeight));
    else std::snprintf(scaleArgs, sizeof scaleArgs, "w=iw:h=ih:flags=bilinear");
    last = Append(g, last, "scale", "view_scale", scaleArgs, &err);
    if (!last) {
        *error = av::ErrorText(err);
        return false;
    }
    AVFilterContext* scale = last;
    // `head` is where the source or the user's chain joins the tail: vflip if there is one,
    // otherwise scale.
    if (!head) head = last;
    if ((err = avfilter_link(last, 0, sink, 0)) < 0) {
        *error = av::ErrorText(err);
        return false;
    }

    if (userText.empty()) {
        err = avfilter_link(src, 0, head, 0);
    } else {
        AVFilterInOut* outputs = avfilter_inout_alloc();
        AVFilterInOut* inputs = avfilter_inout_alloc();
        if (!outputs || !inputs) {
            avfilter_inout_free(&outputs);
            avfilter_inout_free(&inputs);
            return false;
        }
        // The names are seen from the user's text: its open input "in" is fed by the source's
        // output, and its "out" leads into the tail. They are copied because avfilter_inout_free
        // frees them.
        outputs->name = av_strdup("in");
        outputs->filter_ctx = src;
        outputs->pad_idx = 0;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = head;
        inputs->pad_idx = 0;
        err = avfilter_graph_parse_ptr(g, userText.c_str(), &inputs, &outputs, nullptr);
        // Parsing may leave unlinked ends in either list; they are freed on success and failure
        // alike.
        avfilter_inout_free(&outputs);
        avfilter_inout_free(&inputs);
    }
    // Checks the links and settles sizes and formats across the whole graph; no frame may be
    // pushed before it succeeds.
    if (err >= 0) err = avfilter_graph_config(g, nullptr);
    if (err < 0) {
        *error = av::ErrorText(err);
        return false;
    }
    // The filters do not move when ownership passes to m_graph, so the raw pointers stay good.
    m_graph = std::move(graph);
    m_src = src;
    m_sink = sink;
    m_scale = scale;
    ++m_builds;
    return true;
}

int TVideoFilterGraph::Push(AVFrame* frame)
{
    if (!m_src) return AVERROR(EINVAL);
    // KEEP_REF leaves the caller's frame intact; without it the source would take over the
    // reference and empty the frame.
    return av_buffersrc_add_frame_flags(m_src, frame, AV_BUFFERSRC_FLAG_KEEP_REF);
}

int TVideoFilterGraph::Pull(AVFrame* out)
{
    // With no graph the answer is the same as when the graph needs more input.
    if (!m_sink) return AVERROR(EAGAIN);
    return av_buffersink_get_frame(m_sink, out);
}

AVRational TVideoFilterGraph::OutputTimeBase() const
{
    return m_sink ? av_buffersink_get_time_base(m_sink) : AVRational{1, 1000000};
}

// The size after the user's filters and before scaling, so a crop in the text shows here; 0x0
// without a graph.
std::pair<int, int> TVideoFilterGraph::ScaleInputSize() const
{
    if (!m_scale || m_scale->nb_inputs == 0 || !m_scale->inputs[0]) return {0, 0};
    return {m_scale->inputs[0]->w, m_scale->inputs[0]->h};
}

int TVideoFilterGraph::SendCommand(const std::string& target, const std::string& cmd, const std::string& arg, int flags)
{
    if (!m_graph) return AVERROR(ENOSYS);
    // The filter's reply is dropped; the caller gets just the error code.
    char result[256] = {};
    return avfilter_graph_send_command(m_graph.get(), target.c_str(), cmd.c_str(), arg.c_str(), result, sizeof result,
                                       flags);
}

}  // namespace vistrak::player
