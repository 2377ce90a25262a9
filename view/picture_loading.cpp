#include "view/picture_loading.h"

#include <cmath>
#include <memory>

#include "app/form.h"
#include "app/runtime.h"
#include "path/path_runner.h"
#include "view/viewport.h"

namespace dovavev::view {

namespace {

// Whether the box cuts the picture: a side past its limit.
bool IsCut(const Picture& picture) {
    return !picture.whole && (picture.fullWidth * kTwipsPerPixel > kMaxBoxWidth ||
                              picture.fullHeight * kTwipsPerPixel > kMaxBoxHeight);
}

// The picture chosen, decoded with the box's cut, or whole where "整幅图片" is ticked. A
// picture that cannot be read whole is refused with a message, as the render refuses it.
PicturePtr DecodeChosen(Form1& form, const std::string& path) {
    if (!form.Check1.Value()) {
        std::optional<Picture> picture = form.platform.decoder.Decode(path);
        if (!picture) throw RuntimeError(RuntimeError::Kind::InvalidPicture);
        return std::make_shared<const Picture>(std::move(*picture));
    }
    std::string why;
    std::optional<Picture> whole = form.platform.decoder.DecodeWholePicture(path, why);
    if (!whole) {
        form.platform.messages.Show("无法读取整幅图片 " + path + "：" + why, kWarningIcon, kAppTitle);
        throw RuntimeError(RuntimeError::Kind::InvalidPicture);
    }
    return std::make_shared<const Picture>(std::move(*whole));
}

// Says where the user looks when the box cut the picture, and how to see all of it.
void ShowCutNotice(Form1& form, const Picture& picture) {
    if (!IsCut(picture)) {
        form.Label6.SetCaption("");
        return;
    }
    const BoxSize box = LoadedBoxSize(&picture);
    form.Label6.SetCaption("图片 " + std::to_string(picture.fullWidth) + "×" +
                           std::to_string(picture.fullHeight) + " 像素，只装载了左上 " +
                           std::to_string(int(box.width / kTwipsPerPixel)) + "×" +
                           std::to_string(int(box.height / kTwipsPerPixel)) + "；勾选“整幅图片”可显示全部");
}

void LoadPicture(Form1& form) {
    FormState& s = form.state;
    const std::string& folder = form.Dir1.Path();
    s.LoadedPath = folder + (folder.ends_with('/') ? "" : "/") + form.File1.FileName();
    form.SetCaption(kLoadedCaption + s.LoadedPath);

    PicturePtr picture = DecodeChosen(form, s.LoadedPath);
    ShowCutNotice(form, *picture);
    ShowPicture(form, std::move(picture));
}

}  // namespace

BoxSize LoadedBoxSize(const Picture* picture) {
    if (!picture) return {Form1::kBoxWidth, Form1::kBoxHeight};
    const double width = picture->fullWidth * kTwipsPerPixel;
    const double height = picture->fullHeight * kTwipsPerPixel;
    if (picture->whole) return {width, height};  // a whole picture is never cut
    return {width > kMaxBoxWidth ? kCutBoxWidth : width, height > kMaxBoxHeight ? kCutBoxHeight : height};
}

void ShowPicture(Form1& form, PicturePtr picture) {
    const BoxSize box = LoadedBoxSize(picture.get());
    form.Picture2.SetPicture(std::move(picture));  // the box takes the picture's size
    form.Picture2.SetLeft(0);
    form.Picture2.SetTop(0);
    form.Picture2.SetWidth(box.width);  // and is cut to the limits
    form.Picture2.SetHeight(box.height);
    SetZoom(form, 1);
    form.HScroll1.SetValue(0);
    form.VScroll1.SetValue(0);
    form.Text1.SetText("");
    path::RunOf(form).SetLegSpeed(0);
    StopRun(form);
    form.HScroll2.SetValue(3);
    form.Image1.SetVisible(true);
}

namespace {

// The scroll value that gives back an offset: |Max x offset / size|, rounded half to even.
// A drag that far past the picture holds the value at Max.
int ScrollValueFor(const ScrollBar& bar, double offset, double size) {
    const double value = std::fabs(Divide(bar.Max() * offset, size));
    return value > bar.Max() ? bar.Max() : ToInteger(value);
}

}  // namespace

void Drive1_Change(Form1& form) {
    try {
        form.Dir1.SetPath(form.Drive1.Drive());
    } catch (const RuntimeError&) {
        form.Drive1.Refresh(form.Dir1.Path());
        throw;
    }
}

void Dir1_Change(Form1& form) { form.File1.SetPath(form.Dir1.Path()); }

void Check1_Click(Form1& form) {
    form.File1.SetPattern(form.Check1.Value() ? kWholePicturePattern : kPicturePattern);
    if (form.state.LoadedPath.empty() || form.File1.FileName().empty()) return;
    // The picture shown is read again, whole or cut. Offsets inside the cut mean the same
    // either way, so the list, the offset and the zoom stay.
    const std::string list = form.Text1.Text();
    const double left = form.Picture2.Left(), top = form.Picture2.Top(), zoom = form.Picture2.Zoom();
    try {
        LoadPicture(form);
    } catch (const std::exception&) {
        return;  // covered, as a click on the file list is
    }
    form.Text1.SetText(list);
    ShowAt(form, left, top, zoom);
}

void File1_Click(Form1& form) {
    try {
        LoadPicture(form);
    } catch (const std::exception&) {
        // Covered: a picture that cannot be loaded ends the click where it stands.
    }
}

void Picture2_MouseDown(Form1& form, int, int, float, float) { form.Picture2.Drag(1); }

void Picture2_DragOver(Form1& form, float x, float y) {
    FormState& s = form.state;
    s.TargetX = x;
    s.TargetY = y;
    s.StartX = form.Picture2.Left();
    s.StartY = form.Picture2.Top();
    // The anchor and a leg under way share one record on screen: the press takes the leg over.
    path::RunOf(form).Redirect(s.StartX, s.StartY, s.TargetX, s.TargetY);
    form.Picture2.Drag(2);
}

void AlignPanBars(Form1& form) {
    form.HScroll1.SetValue(ScrollValueFor(form.HScroll1, form.Picture2.Left(), form.Picture2.Width()));
    form.VScroll1.SetValue(ScrollValueFor(form.VScroll1, form.Picture2.Top(), form.Picture2.Height()));
}

void ShowAt(Form1& form, double left, double top, double zoom) {
    form.Picture2.SetLeft(left);
    form.Picture2.SetTop(top);
    AlignPanBars(form);
    PlaceMarker(form);
    SetZoom(form, zoom);
}

void Picture2_MouseUp(Form1& form, int, int, float x, float y) {
    const FormState& s = form.state;
    form.Picture2.SetLeft(s.StartX + x - s.TargetX);
    form.Picture2.SetTop(s.StartY + y - s.TargetY);
    AlignPanBars(form);
    PlaceMarker(form);
}

}  // namespace dovavev::view
