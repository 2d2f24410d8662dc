#pragma once

#include <string>
#include <string_view>

// The name a downloaded file is saved under in the user's download folder:
// never a path, never hidden, never empty, never one that is taken.
namespace DownloadRules {

// The last part of the suggested name, without control characters and
// without leading dots or blanks; "download" when nothing is left. At most
// 200 bytes, cut between UTF-8 characters.
std::string safeFileName(std::string_view suggested);

// The n-th other name for a taken one: "game.zip" gives "game (2).zip" for 2.
std::string numberedFileName(std::string_view fileName, int n);

}
