#pragma once
// The sample card of the evidence export tests, made once per test program.
#include "CardMaker.h"

#include <QTemporaryDir>

#include <string>
#include <vector>

namespace vistrak::test {

// One card, made once for all tests: a two-channel MOV (front 640x360, rear
// 320x180) and an MP4 pair, ten seconds each, with telemetry.
struct Card {
    static Card& Get()
    {
        static Card card;
        return card;
    }
    QTemporaryDir dir;
    QString mov, mp4Front, mp4Rear, avi;
    std::string error;

private:
    Card()
    {
        cardgen::TCardSpec params;
        params.iSeconds = 10;
        params.iRecordings = 3;
        std::vector<cardgen::TCardRecording> made;
        QString why;
        if (!cardgen::MakeCard(dir.path() + "/card", params, &why, &made)) {
            error = why.toStdString();
            return;
        }
        for (const auto& r : made) {
            if (r.strContainer == "MOV" && r.bTwoChannel && mov.isEmpty()) mov = r.strFront;
            if (r.strContainer == "AVI" && avi.isEmpty()) avi = r.strFront;
            if (r.strContainer == "MP4" && !r.strRear.isEmpty() && mp4Front.isEmpty()) {
                mp4Front = r.strFront;
                mp4Rear = r.strRear;
            }
        }
        if (mov.isEmpty() || mp4Front.isEmpty()) error = "card without MOV or MP4 pair";
    }
};

}  // namespace vistrak::test
