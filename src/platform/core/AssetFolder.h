#pragma once
// Where the game's read-only data is when nobody says: an "assets" folder beside the running program (a build
// tree, an unpacked archive), else the installed data folder <prefix>/share/lipstick/assets next to <prefix>/bin.
// Nothing is compiled in, so a built game can be moved or installed anywhere.
#include <filesystem>
#include <vector>

namespace lip {

// The places looked at for a program in `programDir`, in order.
std::vector<std::filesystem::path> AssetFolderCandidates(const std::filesystem::path& programDir);
// The first candidate that holds a scene list, for the running program; computed once. When none does it logs
// the places it tried and answers the first, so the errors that follow name a real path.
const std::filesystem::path& DefaultAssetFolder();

}  // namespace lip
