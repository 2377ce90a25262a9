#include "pictures/subject_finder.h"

#include <algorithm>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <vector>

#include "pictures/reduced_picture.h"
#include "pictures/whole_picture.h"

namespace dovavev::pictures {

namespace {

constexpr int kAcross = 1000;  // pixels of the copy looked at, along its long side
constexpr const char* kCascades = "/usr/share/opencv4/haarcascades/";

// How much of the smaller of two boxes the other covers.
double Overlap(const cv::Rect& a, const cv::Rect& b) {
    const double shared = (a & b).area();
    return shared / std::max(1, std::min(a.area(), b.area()));
}

class CascadeFinder final : public SubjectFinder {
  public:
    bool Load(std::string& why) {
        const std::string folder = kCascades;
        if (!frontal_.load(folder + "haarcascade_frontalface_default.xml") ||
            !profile_.load(folder + "haarcascade_profileface.xml")) {
            why = "the face detector's cascades cannot be read from " + folder + " (opencv-data)";
            return false;
        }
        return true;
    }

    std::optional<path::PictureSubjects> Find(const std::string& path, std::string& why) override {
        const std::optional<pictures::ReducedPicture> reduced = pictures::ReadReduced(path, kAcross, why);
        if (!reduced) return std::nullopt;
        path::PictureSubjects subjects;
        subjects.width = reduced->fullWidth;
        subjects.height = reduced->fullHeight;
        const double scale = double(reduced->fullWidth) / reduced->width;
        for (const cv::Rect& face : Faces(*reduced)) {
            subjects.faces.push_back(
                {face.x * scale, face.y * scale, face.width * scale, face.height * scale});
        }
        // A third of the picture around the point that draws the eye.
        const double width = subjects.width / 3.0, height = subjects.height / 3.0;
        const double x = std::clamp(reduced->attentionX * scale - width / 2, 0.0, subjects.width - width);
        const double y = std::clamp(reduced->attentionY * scale - height / 2, 0.0, subjects.height - height);
        subjects.interest = path::SubjectBox{x, y, width, height};
        return subjects;
    }

  private:
    // Frontal faces, and profiles facing either way; a face found twice is kept once, the
    // larger box.
    std::vector<cv::Rect> Faces(const pictures::ReducedPicture& reduced) {
        cv::Mat grey(reduced.height, reduced.width, CV_8UC1, const_cast<std::uint8_t*>(reduced.grey.data()));
        cv::Mat even;
        cv::equalizeHist(grey, even);
        // A face smaller than a twenty-fifth of the picture's width is no subject of it.
        const int least = std::max(12, std::max(reduced.width, reduced.height) / 25);
        const cv::Size smallest(least, least);
        std::vector<cv::Rect> found, profiles, mirrored;
        frontal_.detectMultiScale(even, found, 1.15, 5, 0, smallest);
        profile_.detectMultiScale(even, profiles, 1.15, 5, 0, smallest);
        cv::Mat flipped;
        cv::flip(even, flipped, 1);
        profile_.detectMultiScale(flipped, mirrored, 1.15, 5, 0, smallest);
        for (cv::Rect& box : mirrored) box.x = reduced.width - box.x - box.width;
        found.insert(found.end(), profiles.begin(), profiles.end());
        found.insert(found.end(), mirrored.begin(), mirrored.end());
        std::stable_sort(found.begin(), found.end(), [](const cv::Rect& a, const cv::Rect& b) {
            return a.area() != b.area() ? a.area() > b.area() : (a.y != b.y ? a.y < b.y : a.x < b.x);
        });
        std::vector<cv::Rect> kept;
        for (const cv::Rect& box : found) {
            if (std::none_of(kept.begin(), kept.end(),
                             [&](const cv::Rect& k) { return Overlap(k, box) > 0.5; }))
                kept.push_back(box);
        }
        return kept;
    }

    cv::CascadeClassifier frontal_;
    cv::CascadeClassifier profile_;
};

}  // namespace

std::unique_ptr<SubjectFinder> MakeSubjectFinder(std::string& why) {
    auto finder = std::make_unique<CascadeFinder>();
    if (!finder->Load(why)) return nullptr;
    return finder;
}

}  // namespace dovavev::pictures
