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
// picture that cannot be read whole is refused with a message, as the render refuses it; one
// whose reading the user gave up is nothing.
PicturePtr DecodeChosen(Form1& form, const std::string& path) {
    if (!form.Check1.Value()) {
        std::optional<Picture> picture = form.platform.decoder.Decode(path);
        if (!picture) throw RuntimeError(RuntimeError::Kind::InvalidPicture);
        return std::make_shared<const Picture>(std::move(*picture));
    }
    std::string why;
    std::optional<Picture> whole = form.platform.decoder.DecodeWholePicture(path, why);
    if (!whole && why.empty()) return nullptr;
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
                           std::to_string(int(box.height / kTwipsPerPixel)) +
                           (form.Check1.Value() ? "" : "；勾选“整幅图片”可显示全部"));
}

// False where the user gave the reading up: the picture shown, its name and the list stay.
bool LoadPicture(Form1& form) {
    FormState& s = form.state;
    const std::string before = s.LoadedPath, caption = form.Caption();
    const std::string& folder = form.Dir1.Path();
    s.LoadedPath = folder + (folder.ends_with('/') ? "" : "/") + form.File1.FileName();
    form.SetCaption(kLoadedCaption + s.LoadedPath);

    PicturePtr picture = DecodeChosen(form, s.LoadedPath);
    if (!picture) {
        s.LoadedPath = before;
        form.SetCaption(caption);
        return false;
    }
    ShowCutNotice(form, *picture);
    ShowPicture(form, std::move(picture));
    return true;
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
    // Where the picture shown stays as it was, its notice still follows the box.
    if (const PicturePtr shown = form.Picture2.Picture()) ShowCutNotice(form, *shown);
    if (form.state.LoadedPath.empty() || form.File1.FileName().empty()) return;
    // The picture shown is read again, whole or cut. Offsets inside the cut mean the same
    // either way, so the list, the offset and the zoom stay.
    const std::string list = form.Text1.Text();
    const double left = form.Picture2.Left(), top = form.Picture2.Top(), zoom = form.Picture2.Zoom();
    try {
        if (!LoadPicture(form)) return;
    } catch (const std::exception&) {
        return;  // covered, as a click on the file list is
    }
    form.Text1.SetText(list);
    ShowAt(form, left, top, zoom);
}

bool OpenPictureAt(Form1& form, const std::string& path, std::string& why) {
    if (!form.platform.files.IsFile(path)) {
        why = "找不到图片文件";
        return false;
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    const PicturePtr before = form.Picture2.Picture();
    try {
        form.Drive1.Refresh(folder);
        form.Dir1.SetPath(folder);
    } catch (const std::exception& error) {
        why = "无法打开图片所在的文件夹：" + folder + "（" + error.what() + "）";
        return false;
    }
    form.File1.Choose(path.substr(slash + 1));
    if (form.Picture2.Picture() != before) return true;
    // A load the user gave up leaves the name shown before: nothing to tell.
    why = form.state.LoadedPath == path ? "无法读取图片" : "";
    return false;
}

void File1_Click(Form1& form) {
    try {
        LoadPicture(form);
    } catch (const std::exception&) {
        // Covered: a picture that cannot be loaded ends the click where it stands.
    }
}

}  // namespace dovavev::view
