#include "pictures/subject_finder.h"

#include <algorithm>
#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <utility>
#include <vector>

#include "pictures/reduced_picture.h"
#include "pictures/whole_picture.h"

namespace dovavev::pictures {

namespace {

constexpr int kAcross = 1000;  // pixels of the copy looked at, along its long side
constexpr const char* kCascades = "/usr/share/opencv4/";

// How much of the smaller of two boxes the other covers.
double Overlap(const cv::Rect& a, const cv::Rect& b) {
    // Dividing by the smaller area makes a box nested in a larger one count as 1, however much
    // their sizes differ. The floor of 1 avoids dividing by zero for empty boxes.
    const double shared = (a & b).area();
    return shared / std::max(1, std::min(a.area(), b.area()));
}

// Whether a face found in `box` is one by its colour: most of its middle skin-toned (the
// usual range of skin in YCbCr), or a picture with no colour there, where the colour cannot
// say and `neighbours`, the detections merged into the box, must be many.
bool SkinToned(const pictures::ReducedPicture& reduced, const cv::Rect& box, int neighbours) {
    constexpr double kSkinShare = 0.4;
    constexpr double kGreyChroma = 8;  // mean |Cb - 128| + |Cr - 128| below which a part has no colour
    constexpr int kGreyNeighbours = 8;
    int skin = 0, pixels = 0;
    double chroma = 0;
    for (int y = box.y + box.height / 5; y < box.y + box.height * 4 / 5; ++y) {
        for (int x = box.x + box.width / 5; x < box.x + box.width * 4 / 5; ++x) {
            const std::uint8_t* rgb = reduced.rgb.data() + (std::size_t(y) * reduced.width + x) * 3;
            const double r = rgb[0], g = rgb[1], b = rgb[2];
            const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
            const double cb = 128 + 0.564 * (b - luma), cr = 128 + 0.713 * (r - luma);
            skin += cr >= 133 && cr <= 173 && cb >= 77 && cb <= 127;
            chroma += std::abs(cb - 128) + std::abs(cr - 128);
            ++pixels;
        }
    }
    if (pixels == 0) return false;
    if (chroma / pixels < kGreyChroma) return neighbours >= kGreyNeighbours;
    return double(skin) / pixels >= kSkinShare;
}

class CascadeFinder final : public SubjectFinder {
  public:
    bool Load(std::string& why) {
        const std::string folder = kCascades;
        if (!frontal_.load(folder + "haarcascades/haarcascade_frontalface_default.xml") ||
            !frontalAgain_.load(folder + "haarcascades/haarcascade_frontalface_alt2.xml") ||
            !frontalLbp_.load(folder + "lbpcascades/lbpcascade_frontalface_improved.xml") ||
            !profile_.load(folder + "haarcascades/haarcascade_profileface.xml") ||
            !profileLbp_.load(folder + "lbpcascades/lbpcascade_profileface.xml")) {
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
    // The boxes `cascade` finds, each with the detections merged into it; mirrored, a profile
    // facing the other way, its box put back.
    static std::vector<std::pair<cv::Rect, int>> Detect(cv::CascadeClassifier& cascade, const cv::Mat& grey,
                                                        cv::Size smallest, int neighbours, bool mirrored) {
        cv::Mat looked = grey;
        if (mirrored) cv::flip(grey, looked, 1);
        std::vector<cv::Rect> boxes;
        std::vector<int> merged;
        cascade.detectMultiScale(looked, boxes, merged, 1.15, neighbours, 0, smallest);
        std::vector<std::pair<cv::Rect, int>> found;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            cv::Rect box = boxes[i];
            if (mirrored) box.x = grey.cols - box.x - box.width;
            found.push_back({box, merged[i]});
        }
        return found;
    }

    static bool FoundAgain(const cv::Rect& box, const std::vector<std::pair<cv::Rect, int>>& others) {
        return std::any_of(others.begin(), others.end(),
                           [&](const auto& other) { return Overlap(other.first, box) > 0.5; });
    }

    // The faces that are plausibly faces: a box is kept where a detector trained otherwise
    // finds it too (the second frontal cascade or the LBP one; for a profile, the LBP profile
    // cascade) and its colour is a face's (SkinToned). Measured with bench/find_subjects on 170
    // pictures (scikit-image's and OpenCV's sample pictures, the GNOME and MATE wallpapers):
    // the frontal and profile cascades alone gave 39 boxes in 25 pictures, 10 of them on one
    // photo of leaves and 5 on faces; this rule keeps 4, each a face, and loses one face in
    // profile in a grey photo. A face found twice is kept once, the larger box.
    std::vector<cv::Rect> Faces(const pictures::ReducedPicture& reduced) {
        cv::Mat grey(reduced.height, reduced.width, CV_8UC1, const_cast<std::uint8_t*>(reduced.grey.data()));
        cv::Mat even;
        cv::equalizeHist(grey, even);
        // A face smaller than a twenty-fifth of the picture's width is no subject of it.
        const int least = std::max(12, std::max(reduced.width, reduced.height) / 25);
        const cv::Size smallest(least, least);
        const auto frontalAgain = Detect(frontalAgain_, even, smallest, 3, false);
        const auto frontalLbp = Detect(frontalLbp_, even, smallest, 3, false);
        std::vector<std::pair<cv::Rect, int>> found;
        for (const auto& face : Detect(frontal_, even, smallest, 5, false))
            if (FoundAgain(face.first, frontalAgain) || FoundAgain(face.first, frontalLbp))
                found.push_back(face);
        for (const bool mirrored : {false, true}) {
            const auto profilesLbp = Detect(profileLbp_, even, smallest, 3, mirrored);
            for (const auto& face : Detect(profile_, even, smallest, 5, mirrored))
                if (FoundAgain(face.first, profilesLbp)) found.push_back(face);
        }
        std::erase_if(found, [&](const auto& face) { return !SkinToned(reduced, face.first, face.second); });
        std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
            const cv::Rect &p = a.first, &q = b.first;
            return p.area() != q.area() ? p.area() > q.area() : (p.y != q.y ? p.y < q.y : p.x < q.x);
        });
        std::vector<cv::Rect> kept;
        for (const auto& face : found) {
            const cv::Rect& box = face.first;
            if (std::none_of(kept.begin(), kept.end(),
                             [&](const cv::Rect& k) { return Overlap(k, box) > 0.5; }))
                kept.push_back(box);
        }
        return kept;
    }

    cv::CascadeClassifier frontal_;
    cv::CascadeClassifier frontalAgain_;
    cv::CascadeClassifier frontalLbp_;
    cv::CascadeClassifier profile_;
    cv::CascadeClassifier profileLbp_;
};

}  // namespace

std::unique_ptr<SubjectFinder> MakeSubjectFinder(std::string& why) {
    auto finder = std::make_unique<CascadeFinder>();
    if (!finder->Load(why)) return nullptr;
    return finder;
}

}  // namespace dovavev::pictures
