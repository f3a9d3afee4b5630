// The pictures the game shows: the names its screens ask for, and the start-up check that every
// one of them can be read.
#pragma once

#include <array>

#include "game/game.h"

// The title over the left of the screen.
inline constexpr const char* kTitlePicture = "pic\\TITLE";
// The banner of the game set-up.
inline constexpr const char* kSetUpBanner = "pic/title2";
// The ready screen's picture at the end of the set-up.
inline constexpr const char* kReadyPicture = "PIC/READY";
// The heading picture over the top-ten panel.
inline constexpr const char* kTopTenPicture = "PIC/TOPTEN";
// The lose screen's picture.
inline constexpr const char* kLosePicture = "pic\\youLOSE";
// The win screen's picture.
inline constexpr const char* kWinPicture = "pic\\youwin";
// Every picture above: the ones each run may show, whatever the tile-set list says.
inline constexpr std::array<const char*, 6> kFixedPictures = {
    kTitlePicture, kSetUpBanner, kReadyPicture, kTopTenPicture, kLosePicture, kWinPicture};

// Opens and reads every fixed picture and the picture of every scenario the list offers
// (entries 1 to 8), so that a missing or unreadable one stops the program at start-up, naming
// the file, and not when it is first shown, perhaps after several games (the win picture only
// after a won play).
void CheckPictures(const Game& game);
