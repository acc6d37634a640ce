/*
 * Connects the battle's parts to the game's images, sounds, keys and screen size, swaps
 * battlefields, starts a battle and draws its layers. equip runs once at start-up and leaves the
 * terrain, overlays, armies and effects pointing at images that `assets` keeps owning. load or
 * loadText then replaces the battlefield, drops the armies' flag pointers first, and points the
 * shared theme at the directory the new settings name. start claims flags for both armies from
 * that battlefield, and draw paints the layers back to front each frame, keeping fileBytes_
 * untouched.
 */
#include "shell/GameBattle.h"

namespace shell {

void GameBattle::equip(GameAssets& assets, audio::SoundEffects* sounds, const app::GameConfig& config) {
    objects.flagImage = &assets.flag;
    // The terrain gets both the theme's textures and its overlays; the two overlay lists get only
    // the overlays.
    terrain.setImages(assets.theme.textures.data(), assets.theme.overlays.data());
    backOverlays.setImages(assets.theme.overlays.data());
    frontOverlays.setImages(assets.theme.overlays.data());

    allied.setSoldierImages(assets.alliedSoldiers);
    axis.setSoldierImages(assets.axisSoldiers);
    allied.setProjectileImages(&assets.bullet, &assets.bomb, &assets.shrapnel);
    axis.setProjectileImages(&assets.bullet, &assets.bomb, &assets.shrapnel);
    allied.setTeamColour(kAlliedTeamColour);
    axis.setTeamColour(kAxisTeamColour);
    battle::faceEachOther(allied, axis);
    allied.setSounds(sounds);
    axis.setSounds(sounds);
    effects.setEffectImages(assets.effects);
    effects.setExplosionImages(assets.explosions);
    effects.textureFilter = config.textureFilter;
    // Both armies get the same filter and keys; crouch is bound to the config's down key and prone
    // to its up key.
    for (battle::Army* army : {&allied, &axis}) {
        army->textureFilter = config.textureFilter;
        army->keyLeft = config.keyLeft;
        army->keyRight = config.keyRight;
        army->keyCrouch = config.keyDown;
        army->keyProne = config.keyUp;
    }

    // Every part gets the same view size, which the game uses to cull what lies off screen.
    for (world::OverlayList* list : {&backOverlays, &frontOverlays}) {
        list->viewWidth = config.width;
        list->viewHeight = config.height;
    }
    terrain.viewWidth = config.width;
    terrain.viewHeight = config.height;
    objects.viewWidth = config.width;
    objects.viewHeight = config.height;
    for (battle::Army* army : {&allied, &axis}) {
        army->viewWidth = config.width;
        army->viewHeight = config.height;
    }
    effects.viewWidth = config.width;
    effects.viewHeight = config.height;
}

// Only moving things go: the terrain, overlays, flags, zones and settings of the loaded
// battlefield stay.
void GameBattle::clear() {
    allied.clearSoldiers();
    axis.clearSoldiers();
    allied.clearBullets();
    axis.clearBullets();
    allied.clearBombs();
    axis.clearBombs();
    allied.clearShrapnel();
    axis.clearShrapnel();
    effects.clearParticles();
    effects.clearExplosions();
    effects.clearSmoke();
}

int GameBattle::load(const std::string& fileName, GameAssets& assets) {
    // The flags are about to be replaced; the armies must not keep pointing at the old ones.
    allied.forgetFlags();
    axis.forgetFlags();
    std::string bytes;
    const int result =
        world::loadBattlefield(fileName, terrain, backOverlays, frontOverlays, objects, settings, &bytes);
    // A file that did not open left the previous battlefield, and its bytes stay with it.
    if (result != world::kLoadCannotOpen)
        fileBytes_ = std::move(bytes);
    // The theme is reloaded on every result, broken ones included, from whatever settings the
    // reader left.
    useTheme(assets);
    return result;
}

int GameBattle::loadText(const std::string& text, GameAssets& assets) {
    allied.forgetFlags();
    axis.forgetFlags();
    const int result =
        world::loadBattlefieldText(text, terrain, backOverlays, frontOverlays, objects, settings);
    // Unlike load, the text is kept even when it reads as broken, since there is no file that
    // could fail to open.
    fileBytes_ = text;
    useTheme(assets);
    return result;
}

void GameBattle::useTheme(GameAssets& assets) {
    // The directory is set first so that the theme load right after it reads this battlefield's
    // theme.
    assets.theme.setDirectory(settings.themeDirectory);
    assets.loadGraphicsTheme();
}

void GameBattle::start(battle::Side playerSide, battle::Difficulty difficulty) {
    // Both armies start from the same flag list, with each side's flags taken from the
    // battlefield's settings.
    battle::startBattle(allied, axis, playerSide, difficulty, objects.firstFlag(), settings.alliedFlags,
                        settings.axisFlags);
    // The rally flags follow from the flags just claimed, so the pause menu and the end test
    // see this battle's flags from its first frame.
    allied.updateRallyAndLead(objects.firstFlag());
    axis.updateRallyAndLead(objects.firstFlag());
}

// Each call paints over the ones before it. Only terrain, particles, explosions and smoke need the
// device; projectiles, soldiers, flags and front overlays draw and remove what was flagged even
// when it is null.
bool GameBattle::draw(platform::DrawDevice* device, int camX, int camY, const battle::Soldier* playerSoldier,
                      render::LayerMarks* marks) {
    if (device) {
        terrain.drawBack(*device, camX, camY);
        render::markLayer(marks, "back terrain");
        effects.drawParticles(*device, camX, camY);
        render::markLayer(marks, "particles");
    }
    allied.drawBullets(camX, camY);
    axis.drawBullets(camX, camY);
    allied.drawBombs(camX, camY);
    axis.drawBombs(camX, camY);
    allied.drawShrapnel(camX, camY);
    axis.drawShrapnel(camX, camY);
    render::markLayer(marks, "projectiles");
    if (device)
        effects.drawExplosions(*device, camX, camY);
    // This mark is placed even without a device, unlike the terrain, particle and smoke marks.
    render::markLayer(marks, "explosions");
    // Both soldier draws are stored before they are combined, so the axis draw still runs and does
    // its removals when the allied one already returned true.
    const bool removedAllied = allied.drawSoldiers(camX, camY, playerSoldier);
    const bool removedAxis = axis.drawSoldiers(camX, camY, playerSoldier);
    render::markLayer(marks, "soldiers");
    // Each flag takes the colour of the army that owns it, as equip set it.
    objects.drawFlags(camX, camY, [](const battle::Army& owner) { return owner.teamColour; });
    render::markLayer(marks, "flags");
    frontOverlays.draw(camX, camY);
    render::markLayer(marks, "front overlays");
    if (device) {
        effects.drawSmoke(*device, camX, camY);
        render::markLayer(marks, "smoke");
        terrain.drawFront(*device, false, camX, camY);
        render::markLayer(marks, "front terrain");
    }
    return removedAllied || removedAxis;
}

}  // namespace shell
