#pragma once
// Positions of the images in a side's soldier image set.

namespace battle::soldier_image {

inline constexpr int kWalk0 = 0;  // 0..6 walk cycle
inline constexpr int kStopping = 7;
inline constexpr int kStanding = 8;
inline constexpr int kRifle = 9;
inline constexpr int kHead = 10;
inline constexpr int kMuzzleFlash = 11;
inline constexpr int kHealth1 = 12;  // 12, 13, 14 for 1, 2, 3 hits left
inline constexpr int kHanging = 15;
inline constexpr int kCanopy = 16;
inline constexpr int kPlayerMarker = 17;
inline constexpr int kFall0 = 18;  // 18..26
inline constexpr int kMortarCarried = 27;
inline constexpr int kMortarDeployed = 28;
inline constexpr int kMortarTube = 29;
inline constexpr int kPowerIndicator = 30;
inline constexpr int kCrouchLegs = 31;
inline constexpr int kCrouchBody = 32;
inline constexpr int kProneBody = 33;
inline constexpr int kProneHead = 34;
inline constexpr int kHalfProne = 35;

}  // namespace battle::soldier_image
