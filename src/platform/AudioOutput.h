#pragma once
// Sound output: positional effects on a pool of voices heard by one listener, and streamed PCM
// buffers for music.
//
// Coordinates are the left-handed 3-D space the game uses (x right, y up, z into the screen).
// Attenuation is inverse distance, clamped below the voice's minimum distance:
//   gain = minDistance / (minDistance + (d - minDistance)) for d > minDistance, else 1.
// Objects made by an output may be destroyed in any order relative to it.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

struct Position3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// A sound loaded from a WAV file (RIFF PCM, 8 or 16 bits, mono or stereo), kept as mono for
// positional playback.
class SoundBuffer {
  public:
    virtual ~SoundBuffer() = default;
};

// One positional source. A voice may sound several buffers at once: playing a buffer does not
// cut what the voice is still playing, and moving the voice moves everything it plays.
class Voice {
  public:
    virtual ~Voice() = default;
    virtual bool setPosition(const Position3& p) = 0;
    virtual Position3 position() const = 0;
    // Distance within which the voice plays at full level; 1 until set.
    virtual void setMinDistance(float d) = 0;
    // Starts the buffer once from its beginning.
    virtual bool play(const SoundBuffer& sound) = 0;
};

// A circular PCM buffer (16-bit signed little-endian samples, interleaved channels) that plays
// on its own once started, like a hardware ring buffer: the play cursor runs round and round
// until stop(). Filling happens through lock / unlock of a byte range.
class StreamBuffer {
  public:
    virtual ~StreamBuffer() = default;
    virtual std::uint32_t size() const = 0;
    // Write access to [offset, offset + bytes). Returns nullptr (and locks nothing) when the range
    // does not lie inside the buffer or another range is locked. The bytes written become audible
    // at unlock().
    virtual std::uint8_t* lock(std::uint32_t offset, std::uint32_t bytes) = 0;
    virtual void unlock() = 0;
    // Starts (or resumes) playing in a circle from the current play cursor.
    virtual void play() = 0;
    // Stops where the cursor stands; play() resumes from there.
    virtual void stop() = 0;
    virtual bool playing() const = 0;
    // Attenuation in hundredths of a decibel: 0 is full level, -10000 (or lower) silence.
    virtual void setVolume(int hundredthsDb) = 0;
    virtual int volume() const = 0;
    // Byte offset of the sample being played, a multiple of the frame size.
    virtual std::uint32_t playCursor() = 0;
};

constexpr int kVolumeSilent = -10000;

class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    // True when sound really reaches a device; false for the silent stand-in.
    virtual bool audible() const = 0;
    // A new voice at the origin, or nullptr when no more voices can be made.
    virtual std::unique_ptr<Voice> createVoice() = 0;
    virtual void setListenerPosition(const Position3& p) = 0;
    virtual Position3 listenerPosition() const = 0;
    // Metres per world unit; affects only the speed of sound, never the attenuation.
    virtual void setDistanceFactor(float metresPerUnit) = 0;
    // nullptr when the file is missing or is not a WAV file this output can play.
    virtual std::unique_ptr<SoundBuffer> loadSound(const std::string& path) = 0;
    // A silent stream buffer of `bytes` bytes (rounded down to whole frames), or nullptr when the
    // format is not supported (1 or 2 channels, 8000..192000 Hz) or bytes is 0.
    virtual std::unique_ptr<StreamBuffer> createStream(int channels, int rate, std::uint32_t bytes) = 0;
};

// Bytes of one frame of a stream: 16-bit samples, one per channel.
inline std::uint32_t streamFrameBytes(int channels) {
    return 2u * static_cast<std::uint32_t>(channels);
}

// What `createStream` makes of its arguments: the size in bytes rounded down to whole frames, or
// 0 for a format outside 1 or 2 channels and 8000..192000 Hz, or when no frame fits.
inline std::uint32_t streamBytes(int channels, int rate, std::uint32_t bytes) {
    if (channels < 1 || channels > 2 || rate < 8000 || rate > 192000)
        return 0;
    return bytes - bytes % streamFrameBytes(channels);
}

}  // namespace platform
