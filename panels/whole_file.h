#pragma once

// Files written whole or not at all, and the file a path ends up naming.
#include <string>
#include <string_view>

namespace panels {

// Writes `bytes` to `path` whole or not at all: they go to a temporary file
// beside the target, every write checked, synced to the disk, and the
// temporary file then replaces the target in one step, so a failed write
// leaves the old file as it was. A symbolic link stays a link, also one whose
// target does not exist yet: the file it points to is written. A replaced
// file keeps its permission bits; a new one gets 0666 less the umask. Refuses
// a target that is a folder or anything but a regular file. Returns an empty
// string on success, else the reason ("No space left on device").
std::string WriteWhole(const std::string& path, std::string_view bytes);

// The path of the file `path` names once every symbolic link on its way is
// followed, also when the last one points to nothing yet; `path` itself where
// nothing is a link.
std::string FollowLinks(const std::string& path);

// Whether two paths name the same file: the same device and inode where both
// exist, else the same path once links are followed and "." and ".." are
// resolved.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace panels
