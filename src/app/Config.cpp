#include "app/Config.h"

#include <locale>
#include <sstream>

#include "platform/Keyboard.h"
#include "platform/SafeFile.h"

namespace app {

namespace {

// Six numbers take a few dozen bytes; a larger file is not a settings file and reads as defaults.
constexpr std::uint64_t kMaxConfigBytes = 64 * 1024;

// Formatted extraction that gives up for good at the first value it cannot read. A failed
// extraction stores 0 (or a clamped value) into its target, so each value goes through a
// temporary and the field keeps its default.
class ValueReader {
  public:
    // Only a regular file is read, so a pipe or a device in the file's place cannot block a start.
    explicit ValueReader(const std::string& path) {
        std::string text;
        ok_ = platform::readRegularFile(path, kMaxConfigBytes, text) == platform::ReadResult::Ok;
        in_.imbue(std::locale::classic());
        in_.str(std::move(text));
    }

    template <typename T>
    void next(T& field) {
        if (!ok_) {
            return;
        }
        T value{};
        if (in_ >> value) {
            field = value;
        } else {
            ok_ = false;
        }
    }

  private:
    std::istringstream in_;
    bool ok_ = false;
};

GameConfig readGameFields(const std::string& path, bool withMusic) {
    GameConfig config;
    int bilinear = 1;
    int wsad = 1;
    {
        ValueReader reader(path);
        reader.next(config.width);
        reader.next(config.height);
        reader.next(config.fullscreen);
        reader.next(bilinear);
        reader.next(wsad);
        if (withMusic) {
            reader.next(config.music);
        }
    }
    config.textureFilter = bilinear == 0 ? 1 : 2;
    if (wsad == 0) {
        config.keyLeft = platform::vk::Left;
        config.keyRight = platform::vk::Right;
        config.keyDown = platform::vk::Down;
        config.keyUp = platform::vk::Up;
    } else {
        config.keyLeft = 'A';
        config.keyRight = 'D';
        config.keyDown = 'S';
        config.keyUp = 'W';
    }
    return config;
}

}  // namespace

GameConfig readConfig(const std::string& path) {
    return readGameFields(path, true);
}

GameConfig readEditorConfig(const std::string& path) {
    return readGameFields(path, false);
}

ConfigValues readConfigValues(const std::string& path) {
    ConfigValues values;
    ValueReader reader(path);
    reader.next(values.width);
    reader.next(values.height);
    reader.next(values.fullscreen);
    reader.next(values.bilinear);
    reader.next(values.wsad);
    reader.next(values.music);
    return values;
}

bool writeConfigValues(const ConfigValues& values, const std::string& path) {
    std::ostringstream out;
    // A locale with digit grouping would turn 1280 into "1,280", which no reader accepts.
    out.imbue(std::locale::classic());
    out << values.width << ' ' << values.height << ' ' << (values.fullscreen ? 1 : 0) << ' '
        << (values.bilinear ? 1 : 0) << ' ' << (values.wsad ? 1 : 0) << ' ' << (values.music ? 1 : 0) << ' ';
    // Written whole or not at all: a full disk or a crash leaves the previous settings in place.
    return platform::replaceFile(path, out.str());
}

}  // namespace app
