#pragma once
// The peer the recogniser is measured against: the plain OpenCV pipeline a developer would write. ORB
// with 1,000 features on the frame and on each card; one brute-force Hamming matcher holding every
// target's descriptors, asked once per frame for the two nearest (ratio test); the matches counted per
// target, and a RANSAC homography for the few targets with the most matches; the most inliers wins.
#include <algorithm>
#include <map>
#include <memory>
#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <vector>

#include "platform/tracking/vision/CardFeatures.h"
#include "platform/tracking/vision/Detector.h"
#include "platform/tracking/vision/Evaluation.h"

namespace platform::vision {

class OrbBaseline {
  public:
    void SetTargets(const std::vector<cv::Mat>& cards) {
        targets_.clear();
        matcher_.clear();
        std::vector<cv::Mat> pool;
        auto orb = cv::ORB::create(1000);
        for (std::size_t i = 0; i < cards.size(); ++i) {
            Target t;
            cv::Mat work = platform::vision::CardWorkingImage(cards[i]);
            t.size = work.size();
            t.card = int(i);
            orb->detectAndCompute(work, cv::noArray(), t.keypoints, t.descriptors);
            if (t.descriptors.rows < 2) continue;
            pool.push_back(t.descriptors);
            targets_.push_back(std::move(t));
        }
        matcher_.add(pool);
        matcher_.train();
    }

    std::vector<platform::vision::FoundCard> Find(const cv::Mat& frame) {
        std::vector<platform::vision::FoundCard> out;
        if (targets_.empty()) return out;
        cv::Mat grey = platform::vision::ToGrey(frame);
        std::vector<cv::KeyPoint> kps;
        cv::Mat desc;
        orb_->detectAndCompute(grey, cv::noArray(), kps, desc);
        if (desc.rows < 2) return out;
        std::vector<std::vector<cv::DMatch>> knn;
        matcher_.knnMatch(desc, knn, 2);
        std::map<int, std::vector<cv::DMatch>> byTarget;
        for (auto& m : knn)
            if (m.size() == 2 && m[0].distance < 0.8f * m[1].distance) byTarget[m[0].imgIdx].push_back(m[0]);
        std::vector<std::pair<int, int>> ranked;  // (matches, target)
        for (auto& [t, matches] : byTarget) ranked.push_back({int(matches.size()), t});
        std::sort(ranked.rbegin(), ranked.rend());
        int bestInliers = 0, best = -1;
        cv::Mat bestH;
        for (std::size_t r = 0; r < ranked.size() && r < kCandidates; ++r) {
            auto [count, t] = ranked[r];
            if (count < 15) break;
            std::vector<cv::Point2f> src, dst;
            for (auto& m : byTarget[t]) {
                src.push_back(targets_[t].keypoints[m.trainIdx].pt);
                dst.push_back(kps[m.queryIdx].pt);
            }
            cv::Mat mask;
            cv::Mat h = cv::findHomography(src, dst, cv::RANSAC, 5.0, mask);
            if (h.empty()) continue;
            int inliers = cv::countNonZero(mask);
            if (inliers > bestInliers) bestInliers = inliers, bestH = h, best = t;
        }
        if (best >= 0 && bestInliers >= 15)
            out.push_back({targets_[best].card,
                           platform::vision::ProjectCorners(cv::Matx33d(bestH), targets_[best].size)});
        return out;
    }

  private:
    static constexpr std::size_t kCandidates = 3;
    struct Target {
        int card = 0;
        cv::Size size;
        std::vector<cv::KeyPoint> keypoints;
        cv::Mat descriptors;
    };
    std::vector<Target> targets_;
    cv::Ptr<cv::ORB> orb_ = cv::ORB::create(1000);
    cv::BFMatcher matcher_{cv::NORM_HAMMING};
};

}  // namespace platform::vision
