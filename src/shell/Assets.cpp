/*
 * Fills the GameAssets slots from the game's image and font files and empties them again.
 * loadAllAssets creates the graphics device, ties each sprite, the theme and the fonts to it,
 * loads them, and only then starts the mouse. If the device cannot be created, it releases
 * everything and unties every slot, so nothing keeps a pointer to the freed device. The soldier
 * table gives each of the 36 soldier images an Allied and an Axis file, and soldierImageFile reads
 * that table with a range check. releaseAllAssets frees textures and fonts, and a later
 * loadAllAssets fills them again.
 */
#include "shell/Assets.h"

#include <cstdio>

namespace shell {

using app::kKeyBlack;
using app::kKeyNone;
using app::kKeyWhite;

namespace {

// One row per soldier image, with the file for each side; both may name the same file when the
// image has no Axis version.
struct SoldierImage {
    const char* allied;
    const char* axis;
};

// Some images have no Axis variant; those come from the Allied directory for both sides.
constexpr SoldierImage kSoldierImageFiles[kSoldierImages] = {
    {"Graphics/soldier/walk0.bmp", "Graphics/soldier2/walk0.bmp"},
    {"Graphics/soldier/walk1.bmp", "Graphics/soldier2/walk1.bmp"},
    {"Graphics/soldier/walk2.bmp", "Graphics/soldier2/walk2.bmp"},
    {"Graphics/soldier/walk3.bmp", "Graphics/soldier2/walk3.bmp"},
    {"Graphics/soldier/walk4.bmp", "Graphics/soldier2/walk4.bmp"},
    {"Graphics/soldier/walk5.bmp", "Graphics/soldier2/walk5.bmp"},
    {"Graphics/soldier/walk6.bmp", "Graphics/soldier2/walk6.bmp"},
    {"Graphics/soldier/1I2crouch3.bmp", "Graphics/soldier/1I2crouch3.bmp"},
    {"Graphics/soldier/crouch3.bmp", "Graphics/soldier2/crouch3.bmp"},
    {"Graphics/soldier/rifle.bmp", "Graphics/soldier2/rifle.bmp"},
    {"Graphics/soldier/head.bmp", "Graphics/soldier/head.bmp"},
    {"Graphics/soldier/gunflare.bmp", "Graphics/soldier/gunflare.bmp"},
    {"Graphics/soldier/health1.bmp", "Graphics/soldier/health1.bmp"},
    {"Graphics/soldier/health2.bmp", "Graphics/soldier/health2.bmp"},
    {"Graphics/soldier/health3.bmp", "Graphics/soldier/health3.bmp"},
    {"Graphics/soldier/drop3.bmp", "Graphics/soldier2/drop3.bmp"},
    {"Graphics/soldier/parachute3.bmp", "Graphics/soldier/parachute3.bmp"},
    {"Graphics/soldier/player.bmp", "Graphics/soldier/player.bmp"},
    {"Graphics/soldier/fall0.bmp", "Graphics/soldier2/fall0.bmp"},
    {"Graphics/soldier/fall1.bmp", "Graphics/soldier2/fall1.bmp"},
    {"Graphics/soldier/fall2.bmp", "Graphics/soldier2/fall2.bmp"},
    {"Graphics/soldier/fall3.bmp", "Graphics/soldier2/fall3.bmp"},
    {"Graphics/soldier/fall4.bmp", "Graphics/soldier2/fall4.bmp"},
    {"Graphics/soldier/fall5.bmp", "Graphics/soldier2/fall5.bmp"},
    {"Graphics/soldier/fall6.bmp", "Graphics/soldier2/fall6.bmp"},
    {"Graphics/soldier/fall7.bmp", "Graphics/soldier2/fall7.bmp"},
    {"Graphics/soldier/fall8.bmp", "Graphics/soldier2/fall8.bmp"},
    {"Graphics/soldier/mortar.bmp", "Graphics/soldier2/mortar.bmp"},
    {"Graphics/soldier/mortardeployed.bmp", "Graphics/soldier2/mortardeployed.bmp"},
    {"Graphics/soldier/mortar2.bmp", "Graphics/soldier2/mortar2.bmp"},
    {"Graphics/powerindicator.bmp", "Graphics/powerindicator.bmp"},
    {"Graphics/soldier/ducklegs.bmp", "Graphics/soldier2/ducklegs.bmp"},
    {"Graphics/soldier/duckbody.bmp", "Graphics/soldier2/duckbody.bmp"},
    {"Graphics/soldier/prone.bmp", "Graphics/soldier2/prone.bmp"},
    {"Graphics/soldier/pronehead.bmp", "Graphics/soldier2/pronehead.bmp"},
    {"Graphics/soldier/halfprone.bmp", "Graphics/soldier2/halfprone.bmp"},
};

// Paired by index with kEffectKeys: kEffectFiles[i] is loaded with colour key kEffectKeys[i]. Both
// follow the effects slot order: dirt, blood, parachute, smoke.
constexpr const char* kEffectFiles[4] = {
    "Graphics/dirt.bmp",
    "Graphics/blood.bmp",
    "Graphics/soldier/parachute3.bmp",
    "Graphics/smokebig.tga",
};
constexpr std::uint32_t kEffectKeys[4] = {kKeyWhite, kKeyWhite, kKeyBlack, kKeyBlack};

// Sets the device first, then loads the image with its colour key; each single sprite slot below
// is filled this way.
void loadInto(render::Sprite& sprite, platform::DrawDevice* device, const char* path, std::uint32_t key) {
    sprite.setDevice(device);
    sprite.load(path, key);
}

}  // namespace

// Indices outside 0..35, e.g. -1 or 36, give nullptr instead of reading past the table.
const char* soldierImageFile(int index, bool axis) {
    if (index < 0 || index >= kSoldierImages)
        return nullptr;
    return axis ? kSoldierImageFiles[index].axis : kSoldierImageFiles[index].allied;
}

bool GameAssets::loadAllAssets(render::GraphicsDevice& graphics, input::InputDevices& input,
                               platform::Window& window) {
    if (!graphics.create()) {
        // A failed reload after a reset frees the device while the frame still runs to its end:
        // nothing may still live on it, and no slot may keep pointing at it.
        releaseAllAssets();
        untieAll();
        // The device goes last, once no slot refers to it any more.
        graphics.release();
        return false;
    }
    platform::DrawDevice* device = graphics.device();

    loadInto(cursor, device, "Graphics/cursor.bmp", kKeyWhite);
    loadInto(crosshair, device, "Graphics/crosshair.bmp", kKeyWhite);
    loadInto(stone, device, "Graphics/stone.bmp", kKeyNone);
    loadInto(stone2, device, "Graphics/stone2.bmp", kKeyNone);
    loadInto(flag, device, "Graphics/flag.bmp", kKeyWhite);
    loadInto(bullet, device, "Graphics/bullet.bmp", kKeyBlack);
    loadInto(bomb, device, "Graphics/bomb.bmp", kKeyBlack);
    loadInto(shrapnel, device, "Graphics/shrapnel.bmp", kKeyBlack);

    for (int i = 0; i < kSoldierImages; ++i) {
        alliedSoldiers[i].setDevice(device);
        axisSoldiers[i].setDevice(device);
    }
    for (int i = 0; i < kSoldierImages; ++i) {
        // Both sides load with black as the colour key; an image with no Axis version loads the
        // Allied file into both sets.
        alliedSoldiers[i].load(kSoldierImageFiles[i].allied, kKeyBlack);
        axisSoldiers[i].load(kSoldierImageFiles[i].axis, kKeyBlack);
    }

    theme.setDevice(device);
    theme.loadGraphicsTheme();

    for (render::Sprite& s : effects)
        s.setDevice(device);
    for (int i = 0; i < 4; ++i)
        effects[i].load(kEffectFiles[i], kEffectKeys[i]);

    for (render::Sprite& s : explosions)
        s.setDevice(device);
    // 40 bytes hold the longest name, "Graphics/explosions/exp12.bmp", which is 29 characters plus
    // the terminator.
    char path[40];
    for (int i = 0; i < 12; ++i) {
        // i + 1 numbers the files exp1..exp12 for slots 0..11.
        std::snprintf(path, sizeof path, "Graphics/explosions/exp%d.bmp", i + 1);
        explosions[i].load(path, kKeyBlack);
    }

    loadInto(background, device, "Graphics/BACKGROUND1.bmp", kKeyNone);

    smallFont.create("Arial", 8, device);
    bigFont.create("Astonished", 60, device);
    mediumFont.create("Apple Butter", 16, device);

    // The mouse is started only after every asset is loaded, and never when device creation
    // failed.
    input.init(window);
    return true;
}

// Lists every sprite, theme and font slot of GameAssets. A slot added to the struct must be added
// here too, or it keeps pointing at a freed device after a failed load.
void GameAssets::untieAll() {
    for (render::Sprite* s :
         {&cursor, &crosshair, &stone, &stone2, &flag, &bullet, &bomb, &shrapnel, &background})
        s->setDevice(nullptr);
    for (render::Sprite& s : effects)
        s.setDevice(nullptr);
    for (render::Sprite& s : explosions)
        s.setDevice(nullptr);
    for (render::Sprite& s : alliedSoldiers)
        s.setDevice(nullptr);
    for (render::Sprite& s : axisSoldiers)
        s.setDevice(nullptr);
    theme.setDevice(nullptr);
    // Creating on no device drops the font and the writer's device reference.
    smallFont.create("", 0, nullptr);
    bigFont.create("", 0, nullptr);
    mediumFont.create("", 0, nullptr);
}

// Covers the same slots that untieAll unties; a slot added to GameAssets belongs in both lists.
// The device itself is not released here.
void GameAssets::releaseAllAssets() {
    smallFont.release();
    bigFont.release();
    mediumFont.release();
    background.release();
    theme.release();
    for (render::Sprite& s : effects)
        s.release();
    stone.release();
    stone2.release();
    for (int i = 0; i < kSoldierImages; ++i) {
        alliedSoldiers[i].release();
        axisSoldiers[i].release();
    }
    for (render::Sprite& s : explosions)
        s.release();
    cursor.release();
    crosshair.release();
    flag.release();
    bullet.release();
    bomb.release();
    shrapnel.release();
}

}  // namespace shell
