// A file made under a new, unique name in the folder of the file it will become, and renamed
// into place only when complete.
//
// The name is ".STEM.XXXXXX.EXT" for STEM.EXT (STEM cut short where the whole would pass the
// 255 bytes a name may have), created with O_CREAT | O_EXCL | O_NOFOLLOW: it is always a new
// regular file of this run, never a file or a link someone left under that name, and two runs never
// share one. It is registered for removal at a signal (signal_cleanup.h) and removed when the
// object goes, unless it was renamed into place.
//
// Where the file system allows it, CreateUnnamed makes the file with no name at all (O_TMPFILE)
// and RenameInto gives it its name with one link: nothing is ever seen in the folder before
// the file is complete, nothing stays when the program is killed, and a file costs one
// directory operation instead of two. A name that exists already is replaced atomically as
// before: the file is linked under a hidden name and renamed over it.
//
// An unnamed file is linked by its descriptor alone (AT_EMPTY_PATH) where the process may do
// so (Linux 6.10 on allows it to the file's opener, older kernels only to a process that may
// search every folder, CAP_DAC_READ_SEARCH), and through its name in /proc/self/fd otherwise,
// a path the kernel walks for each link. Some sandboxes make such a file and /proc/self/fd
// shows it, yet refuse to link it anywhere (EPERM, ENOENT, EXDEV or EINVAL, depending on the
// runtime). HowToLinkUnnamed finds out for a folder beforehand which way works, if any.
#pragma once

#include <string>

namespace tools {

class TemporaryFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile();  // removes the file unless it was renamed into place
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // How an unnamed file is given its name.
  enum class Link { kNone, kByDescriptor, kThroughProc };

  // Creates the file, open for reading and writing, beside `finalPath`. False with the
  // reason in `error` (naming `finalPath`).
  bool Create(const std::string& finalPath, std::string& error);
  // The same, unnamed until RenameInto where the file system allows it, to be linked the way
  // `link` (not kNone) says; otherwise as Create. For a folder where HowToLinkUnnamed gave
  // that way: elsewhere the file may be made and then fail to be named.
  bool CreateUnnamed(const std::string& finalPath, Link link, std::string& error);
  // The first way from `first` on (kByDescriptor, then kThroughProc) by which an unnamed file
  // made in `folder` can be given a name there: one is made, linked under a hidden name and
  // removed again. kNone also where the folder cannot be written at all; named temporaries
  // then say why.
  static Link HowToLinkUnnamed(const std::string& folder, Link first = Link::kByDescriptor);
  // Closes the file, keeping it (for a file another program writes by name; made by Create).
  bool Close(std::string& error);
  // Closes it if open and renames it to `finalPath`; removes it when that fails.
  bool RenameInto(const std::string& finalPath, std::string& error);
  // For an unnamed file: gives it the name `finalPath` if that is free, closing it. False
  // with `taken` when the name exists (nothing is done then), else with the reason in `error`
  // and the file removed.
  bool LinkIfFree(const std::string& finalPath, bool& taken, std::string& error);
  // Closes and removes it now.
  void Remove();

  int fd() const { return fd_; }                     // -1 once closed
  const std::string& path() const { return path_; }  // empty when there is none or unnamed
  bool unnamed() const { return unnamed_; }

 private:
  bool LinkOver(const std::string& finalPath, std::string& error);
  bool CloseNamed(const std::string& finalPath, std::string& error);

  int fd_ = -1;
  bool unnamed_ = false;     // fd_ is an O_TMPFILE, named only by RenameInto or LinkIfFree
  Link link_ = Link::kNone;  // how, when unnamed
  int cleanupHandle_ = -1;
  std::string path_;
};

// "NAME: WHAT: the reason of errno", the form of every file error.
std::string FileError(const std::string& path, const std::string& what);

}  // namespace tools
