#pragma once
// The video filter graph of a player:
//   buffer -> user text (may be empty) -> vflip (when on) -> scale to the view and
//   convert to 32-bit RGB for drawing (see ViewScaleFlags, ScaledWidth) -> buffersink
// A user text that cannot be parsed or configured is left out (the picture stays
// unfiltered) and the reason is kept.
#include "AvHandles.h"

#include <string>
#include <utility>

namespace vistrak::player {

inline bool operator==(const AVRational& a, const AVRational& b) { return a.num == b.num && a.den == b.den; }

struct TVideoGraphInput {
    int iWidth = 0;
    int iHeight = 0;
    int iFormat = -1;
    AVRational sar{0, 1};
    AVRational timeBase{1, 1};
    AVRational frameRate{0, 1};
    bool operator==(const TVideoGraphInput&) const = default;
};

struct TVideoGraphSettings {
    std::string strFilters;  // user text
    bool bVerticalFlip = false;
    int iOutWidth = 0;  // 0: the size the graph puts out before scaling
    int iOutHeight = 0;
    bool operator==(const TVideoGraphSettings&) const = default;
};

// The swscale flags of the scale to the view: "bilinear", or the cheaper
// "fast_bilinear" when the picture shrinks to less than half its size both ways.
const char* ViewScaleFlags(int inWidth, int inHeight, int outWidth, int outHeight);

// The width a picture is scaled to for a view `viewWidth` pixels wide: the next even
// one. swscale's vector code writes RGB only in pairs of pixels; to an odd width it
// falls back to code that costs two to three and a half times as much (1920x1080 to
// 487x273 two taps: 2x; to 1001x600 bilinear: 3.5x). The view leaves the extra
// column out.
int ScaledWidth(int viewWidth);

class TVideoFilterGraph {
public:
    // Builds the graph unless it is already built for the same input and settings.
    // Returns false when not even the graph without user text could be built.
    bool Configure(const TVideoGraphInput& in, const TVideoGraphSettings& settings);
    bool IsBuilt() const { return m_graph != nullptr; }
    // Why the user text was left out in the last build; empty when it was used.
    const std::string& UserTextError() const { return m_userError; }
    const TVideoGraphSettings& Settings() const { return m_settings; }
    void Reset();
    int Builds() const { return m_builds; }  // counts successful builds

    int Push(AVFrame* frame);  // adds a reference; the caller keeps its frame
    int Pull(AVFrame* out);    // 0, AVERROR(EAGAIN) or AVERROR_EOF
    AVRational OutputTimeBase() const;
    // The size of the picture the scale to the view receives: the decoded picture
    // after the user text (a zoom's crop makes it smaller): width and height, 0x0
    // before a build.
    std::pair<int, int> ScaleInputSize() const;
    // Sends a command to the filters named `target` (or "all"); an error code when no
    // filter takes it.
    int SendCommand(const std::string& target, const std::string& cmd, const std::string& arg, int flags);

private:
    bool Build(const std::string& userText, std::string* error);

    av::GraphPtr m_graph;
    AVFilterContext* m_src = nullptr;
    AVFilterContext* m_sink = nullptr;
    AVFilterContext* m_scale = nullptr;
    TVideoGraphInput m_in;
    TVideoGraphSettings m_settings;
    std::string m_userError;
    int m_builds = 0;
};

}  // namespace vistrak::player
