#pragma once
// The sound path's filter graph: the decoded frames -> an atempo chain for the
// playback speed (pitch kept) -> conversion to the output's signed 16-bit
// interleaved format, rate and channel count -> sink.
#include "AvHandles.h"

namespace vistrak::player {

class TAudioFilterChain {
public:
    TAudioFilterChain() = default;
    ~TAudioFilterChain();
    TAudioFilterChain(const TAudioFilterChain&) = delete;
    TAudioFilterChain& operator=(const TAudioFilterChain&) = delete;

    // Builds the chain for frames like `frame`, at `speed`, to the output format.
    bool Build(const AVFrame* frame, AVRational timeBase, double speed, int outRate, int outChannels);
    // True when a frame like this one fits the built chain.
    bool Accepts(const AVFrame* frame) const;
    bool IsBuilt() const { return m_graph != nullptr; }
    double Speed() const { return m_speed; }
    void Reset();

    int Push(AVFrame* frame);  // null frame: end of stream
    int Pull(AVFrame* out);

    // The factors of an atempo chain for a speed (each within 0.5..2.0).
    static int TempoFactors(double speed, double* factors, int max);

private:
    av::GraphPtr m_graph;
    AVFilterContext* m_src = nullptr;
    AVFilterContext* m_sink = nullptr;
    int m_inRate = 0;
    int m_inFormat = -1;
    AVChannelLayout m_inLayout{};
    double m_speed = 1.0;
};

}  // namespace vistrak::player
