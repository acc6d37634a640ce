#pragma once
// The list of music tracks read from the play-list file: a count, then pairs of file name and
// volume in percent.
#include <list>
#include <string>

namespace audio {

struct PlaylistEntry {
    static constexpr std::size_t kMaxName = 127;
    std::string name;  // at most kMaxName characters
    float volume = 1.0f;
};

class Playlist {
  public:
    Playlist() = default;
    Playlist(const Playlist&) = delete;  // current_ points into this list
    Playlist& operator=(const Playlist&) = delete;

    // False when the file cannot be opened (or is not a regular file, or is over 1 MiB) or its
    // count is missing or 0. Reads at most `count` pairs and stops at the first incomplete one;
    // a pair that add() refuses is skipped.
    bool load(const std::string& fileName);
    // Appends an entry and makes the first entry current. The volume is held to 0..1 (silent to
    // full level). A name longer than 127 characters or a volume that is not finite is refused
    // (returns false, nothing added).
    bool add(const std::string& name, float volume);
    // The entry after the current one, wrapping to the first; nullptr only for an empty list.
    const PlaylistEntry* next();
    // Steps next() twice rand() % count times; nullptr for an empty list.
    const PlaylistEntry* randomPick();
    void clear();

    int count() const { return count_; }
    const PlaylistEntry* current() const { return current_ == entries_.end() ? nullptr : &*current_; }

  private:
    std::list<PlaylistEntry> entries_;
    std::list<PlaylistEntry>::iterator current_ = entries_.end();
    int count_ = 0;
};

}  // namespace audio
