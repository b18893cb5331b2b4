#pragma once
// What the recogniser tests share: generated cards as dataset targets, and frames that show them.
#include <cstring>
#include <string>
#include <vector>

#include "platform/tracking/DataSetFile.h"
#include "platform/tracking/vision/ImageCodec.h"
#include "platform/tracking/vision/ViewGenerator.h"

namespace recognizertest {

inline platform::TargetDefinition Target(const std::string& name, const cv::Mat& card, float width = 0.1f) {
    platform::TargetDefinition t;
    t.name = name;
    t.width = width;
    t.height = width * float(card.rows) / float(card.cols);
    t.png = platform::vision::EncodePng(card);
    t.pixelWidth = card.cols;
    t.pixelHeight = card.rows;
    return t;
}

// `card` drawn into a fixed background, facing the camera a little tilted, centred at `centre`.
inline cv::Mat Frame(const cv::Mat& card, cv::Point2f centre, std::array<cv::Point2f, 4>* corners = nullptr,
                     double area = 0.25) {
    cv::RNG rng(99);
    cv::Mat frame = platform::vision::ClutterImage(cv::Size(640, 480), rng);
    if (card.empty()) return frame;
    platform::vision::CardPlacement p;
    p.centre = centre;
    p.area = area;
    p.rotationDegrees = 12;
    p.tiltDegrees = 20;
    auto q = platform::vision::PlaceCard(card.size(), frame.size(), p);
    platform::vision::DrawCard(frame, card, q);
    if (corners) *corners = q;
    return frame;
}

// Mean distance of the four corners, pixels.
inline double CornerError(const std::array<cv::Point2f, 4>& a, const std::array<cv::Point2f, 4>& b) {
    double e = 0;
    for (int i = 0; i < 4; ++i) e += cv::norm(a[i] - b[i]) / 4;
    return e;
}

}  // namespace recognizertest
