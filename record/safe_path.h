#pragma once

#include <optional>
#include <string>

// A file's place found as the kernel would find it, one name at a time, each folder opened
// by its descriptor: a link is followed unless it is one the kernel's rule for shared folders
// would not follow for us (another user's link in a sticky, world-writable folder such as
// /tmp), even where that rule is off. What is then made, linked and renamed there is made
// relative to the folder's descriptor: a folder on the way swapped for a link while a render
// runs changes nothing of anyone's.
namespace dovavev::record {

// The folder a file lies in, held open, and the file's own name in it.
class SafePlace {
  public:
    SafePlace() = default;
    SafePlace(SafePlace&& other) noexcept;
    SafePlace& operator=(SafePlace&& other) noexcept;
    SafePlace(const SafePlace&) = delete;
    SafePlace& operator=(const SafePlace&) = delete;
    ~SafePlace();

    // The place of `path`: its folders walked, and its own name followed where it is a link
    // (to a file that need not be there yet). Nothing, with why, where a link is another
    // user's in a shared folder (naming it), links go round in a loop, or a folder on the way
    // is not there (naming it, and the link that leads there where one does).
    static std::optional<SafePlace> Find(const std::string& path, std::string& why, bool* planted = nullptr);

    int Folder() const { return folder_; }               // a descriptor (O_PATH) of the folder
    const std::string& Name() const { return name_; }    // the file's name in it, no '/' in it
    const std::string& Shown() const { return shown_; }  // the folder, for what is said of it

  private:
    int folder_ = -1;
    std::string name_;
    std::string shown_;
};

}  // namespace dovavev::record
