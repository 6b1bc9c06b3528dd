// The sound path's filter graph.
#include "AudioFilterChain.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vistrak::player {

// Turns decoded sound into 16-bit samples at the output's rate and channel count, with its tempo
// changed, by running it through one libavfilter graph. Build makes that graph for one input
// format and one speed, after which Push feeds frames in and Pull takes finished blocks out.
// Accepts tells whether a frame still fits; a new format or speed needs another Build. The source
// and sink pointers belong to the graph and die with it.
TAudioFilterChain::~TAudioFilterChain() { Reset(); }

// Also the first step of Build, so a build that fails leaves no old graph behind.
void TAudioFilterChain::Reset()
{
    m_graph.reset();
    m_src = nullptr;
    m_sink = nullptr;
    av_channel_layout_uninit(&m_inLayout);
}

int TAudioFilterChain::TempoFactors(double speed, double* factors, int max)
{
    int n = 0;
    double rest = speed;
    while (rest < 0.5 && n < max - 1) {
        factors[n++] = 0.5;
        rest /= 0.5;
    }
    while (rest > 2.0 && n < max - 1) {
        factors[n++] = 2.0;
        rest /= 2.0;
    }
    if (std::fabs(rest - 1.0) > 1e-6 || n > 0) factors[n++] = rest;
    return n;
}

bool TAudioFilterChain::Accepts(const AVFrame* frame) const
{
    if (!m_graph || frame->sample_rate != m_inRate || frame->format != m_inFormat) return false;
    // Build gave such a frame a default layout, so a full comparison would not match; only the
    // channel count is compared.
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        return std::max(1, frame->ch_layout.nb_channels) == m_inLayout.nb_channels;
    return av_channel_layout_compare(&frame->ch_layout, &m_inLayout) == 0;
}

bool TAudioFilterChain::Build(const AVFrame* frame, AVRational timeBase, double speed, int outRate, int outChannels)
{
    Reset();
    av::GraphPtr graph(avfilter_graph_alloc());
    if (!graph) return false;
    // Filtering stays on the calling thread.
    graph->nb_threads = 1;
    AVFilterGraph* g = graph.get();

    AVChannelLayout inLayout{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&inLayout, std::max(1, frame->ch_layout.nb_channels));
    else av_channel_layout_copy(&inLayout, &frame->ch_layout);
    char layoutText[128] = {};
    av_channel_layout_describe(&inLayout, layoutText, sizeof layoutText);

    char args[512];
    std::snprintf(args, sizeof args, "time_base=%d/%d:sample_rate=%d:sample_fmt=%s:channel_layout=%s", timeBase.num,
                  timeBase.den, frame->sample_rate, av_get_sample_fmt_name(static_cast<AVSampleFormat>(frame->format)),
                  layoutText);
    AVFilterContext* src = nullptr;
    AVFilterContext* sink = nullptr;
    // Once a step has failed, err stays negative and the later steps are skipped, down to the
    // single check after the graph is configured.
    int err = avfilter_graph_create_filter(&src, avfilter_get_by_name("abuffer"), "in", args, nullptr, g);
    if (err >= 0)
        err = avfilter_graph_create_filter(&sink, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr, g);
    AVFilterContext* last = src;
    double factors[8];
    const int n = TempoFactors(speed, factors, 8);
    for (int i = 0; i < n && err >= 0; ++i) {
        AVFilterContext* tempo = nullptr;
        char tempoArgs[64];
        std::snprintf(tempoArgs, sizeof tempoArgs, "tempo=%.6f", factors[i]);
        char name[32];
        std::snprintf(name, sizeof name, "tempo%d", i);
        err = avfilter_graph_create_filter(&tempo, avfilter_get_by_name("atempo"), name, tempoArgs, nullptr, g);
        if (err >= 0) err = avfilter_link(last, 0, tempo, 0);
        last = tempo;
    }
    AVChannelLayout outLayout{};
    av_channel_layout_default(&outLayout, outChannels);
    char outLayoutText[128] = {};
    av_channel_layout_describe(&outLayout, outLayoutText, sizeof outLayoutText);
    av_channel_layout_uninit(&outLayout);
    if (err >= 0) {
        AVFilterContext* format = nullptr;
        std::snprintf(args, sizeof args, "sample_fmts=s16:sample_rates=%d:channel_layouts=%s", outRate, outLayoutText);
        err = avfilter_graph_create_filter(&format, avfilter_get_by_name("aformat"), "to_output", args, nullptr, g);
        if (err >= 0) err = avfilter_link(last, 0, format, 0);
        if (err >= 0) err = avfilter_link(format, 0, sink, 0);
    }
    if (err >= 0) err = avfilter_graph_config(g, nullptr);
    if (err < 0) {
        // The graph is freed by its handle, but the layout is a plain struct and must be released
        // by hand.
        av_channel_layout_uninit(&inLayout);
        return false;
    }
    m_graph = std::move(graph);
    m_src = src;
    m_sink = sink;
    m_inRate = frame->sample_rate;
    m_inFormat = frame->format;
    m_inLayout = inLayout;  // takes ownership
    m_speed = speed;
    return true;
}

// A successful call takes over the frame's data and leaves the frame empty.
int TAudioFilterChain::Push(AVFrame* frame)
{
    if (!m_src) return AVERROR(EINVAL);
    return av_buffersrc_add_frame(m_src, frame);
}

int TAudioFilterChain::Pull(AVFrame* out)
{
    // Without a graph the answer is the same as when the sink needs more input.
    if (!m_sink) return AVERROR(EAGAIN);
    return av_buffersink_get_frame(m_sink, out);
}

}  // namespace vistrak::player
