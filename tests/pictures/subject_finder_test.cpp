#include "pictures/subject_finder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vips/vips8>

// The real finder: OpenCV's cascades load, and libvips' attention finds what draws the eye.
namespace dovavev::pictures {
namespace {

using vips::VImage;

// libvips is started once, before the first test. The folder name holds the process id, so test
// processes running at the same time do not share it.
class SubjectFinderTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_EQ(VIPS_INIT("subject_finder_test"), 0); }
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("subjects-" + std::to_string(getpid()));
    SubjectFinderTest() { std::filesystem::create_directories(folder); }
    ~SubjectFinderTest() override { std::filesystem::remove_all(folder); }
};

TEST_F(SubjectFinderTest, FindsNoFaceInAPatternAndTheBrightSpotDrawsTheEye) {
    // A dark 4000 x 2400 picture with one bright, saturated disc right of its centre.
    const std::string picture = (folder / "spot.png").string();
    // Black is 0, so linear(1, 30) gives 30 in all three bands.
    VImage image = VImage::black(4000, 2400, VImage::option()->set("bands", 3)).linear(1, 30);
    image.draw_circle({250, 40, 40}, 3000, 800, 150, VImage::option()->set("fill", true));
    // linear produces floating-point pixels, so they are cast back to 8 bits before the PNG is
    // written.
    image.cast(VIPS_FORMAT_UCHAR).write_to_file(picture.c_str());

    std::string why;
    const std::unique_ptr<SubjectFinder> finder = MakeSubjectFinder(why);
    ASSERT_TRUE(finder) << why;
    const std::optional<path::PictureSubjects> subjects = finder->Find(picture, why);
    ASSERT_TRUE(subjects) << why;
    EXPECT_EQ(subjects->width, 4000);
    EXPECT_EQ(subjects->height, 2400);
    EXPECT_TRUE(subjects->faces.empty());
    ASSERT_TRUE(subjects->interest);
    const path::SubjectBox& interest = *subjects->interest;
    // The box only has to contain the disc's centre, (3000, 800); its exact edges are left open.
    EXPECT_LE(interest.left, 3000);
    EXPECT_GE(interest.Right(), 3000);
    EXPECT_LE(interest.top, 800);
    EXPECT_GE(interest.Bottom(), 800);
}

// Real photos: a portrait's face is found where it is; a leaf's veins, which the frontal
// cascade alone reads as a dozen faces, give none.
TEST_F(SubjectFinderTest, FacesAreFoundInPhotosOfPeopleAndNotInLeaves) {
    std::string why;
    const std::unique_ptr<SubjectFinder> finder = MakeSubjectFinder(why);
    ASSERT_TRUE(finder) << why;
    const std::optional<path::PictureSubjects> portrait =
        finder->Find(std::string(DOVAVEV_PHOTOS) + "/astronaut.png", why);
    ASSERT_TRUE(portrait) << why;
    ASSERT_EQ(portrait->faces.size(), 1u);
    const path::SubjectBox& face = portrait->faces.front();
    EXPECT_NEAR(face.CentreX(), 225, 15);  // her face, left of the flag
    EXPECT_NEAR(face.CentreY(), 114, 15);
    EXPECT_NEAR(face.width, 100, 20);
    const std::optional<path::PictureSubjects> leaves = finder->Find(DOVAVEV_LEAVES, why);
    ASSERT_TRUE(leaves) << why;
    EXPECT_EQ(leaves->width, 1920);
    EXPECT_TRUE(leaves->faces.empty()) << leaves->faces.size() << " faces in leaves";
}

TEST_F(SubjectFinderTest, APictureThatCannotBeReadIsSaid) {
    std::string why;
    const std::unique_ptr<SubjectFinder> finder = MakeSubjectFinder(why);
    ASSERT_TRUE(finder) << why;
    EXPECT_FALSE(finder->Find((folder / "none.jpg").string(), why));
    EXPECT_EQ(why, "no such file");
}

}  // namespace
}  // namespace dovavev::pictures
