#pragma once
// Image files decoded ahead on a worker thread: a program starts it before it opens its window
// (which mostly waits for the GL driver to load) and its texture loads find the pixels ready.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/real/ImageFile.h"

namespace platform {

class ImagePrefetch {
  public:
    // Starts decoding `paths`, in that order, with no colour key.
    explicit ImagePrefetch(std::vector<std::string> paths);
    ~ImagePrefetch();
    ImagePrefetch(const ImagePrefetch&) = delete;
    ImagePrefetch& operator=(const ImagePrefetch&) = delete;

    // The decoded pixels of `path` (no colour key), waiting while the worker is on it. False for
    // a path not asked for, not reached yet (the worker then skips it), taken before, or that
    // failed: the caller reads the file itself, which also reports any failure.
    bool take(const std::string& path, ImageData& out);

    // Waits until the worker has been through every path.
    void wait();

    // Stops the worker and drops every image not taken.
    void close();

    // Every image file (BMP, TGA) under `folder`, as "folder/sub/name" paths: the folder's own
    // files first, then deeper ones, each level sorted.
    static std::vector<std::string> imageFilesUnder(const std::string& folder);

  private:
    enum class State { Waiting, Working, Done, Failed, Taken };
    struct Entry {
        std::string path;
        State state = State::Waiting;
        ImageData image;
    };

    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> index_;
    bool stopping_ = false;
    bool finished_ = false;
    std::thread worker_;
};

}  // namespace platform
