/*
 * Decodes a list of image files in order on one worker thread, so that later texture loads can
 * pick up pixels that are already decoded. The constructor records each distinct path as a Waiting
 * entry and then starts the worker. run() marks one entry Working, reads its file outside the
 * lock, and then marks it Done or Failed. take() hands a Done image over once and marks it Taken.
 * Entry states and the finished flag are shared under one mutex, and every change wakes the one
 * condition variable.
 */
#include "platform/real/ImagePrefetch.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace platform {

ImagePrefetch::ImagePrefetch(std::vector<std::string> paths) {
    entries_.reserve(paths.size());
    for (std::string& path : paths) {
        // emplace fails for a repeated path, so each path keeps only its first position and is
        // never decoded twice.
        if (index_.emplace(path, entries_.size()).second)
            entries_.push_back(Entry{std::move(path), State::Waiting, {}});
    }
    // The worker is started last, once entries_ and index_ are complete, because run() reads them.
    // entries_ is never resized after this point.
    worker_ = std::thread([this] { run(); });
}

ImagePrefetch::~ImagePrefetch() {
    close();
}

void ImagePrefetch::close() {
    {
        std::lock_guard lock(mutex_);
        // stopping_ is checked only between files, so the join below waits for the file being
        // decoded to finish.
        stopping_ = true;
    }
    if (worker_.joinable())
        worker_.join();
    std::lock_guard lock(mutex_);
    for (Entry& e : entries_) {
        e.image = ImageData{};
        // Every entry becomes Taken, so any later take() returns false and the caller reads the
        // file itself.
        e.state = State::Taken;
    }
    changed_.notify_all();
}

void ImagePrefetch::wait() {
    std::unique_lock lock(mutex_);
    // run() sets finished_ on its way out, whether it reached the end of the list or was stopped.
    changed_.wait(lock, [this] { return finished_; });
}

void ImagePrefetch::run() {
    for (std::size_t i = 0;; ++i) {
        std::string path;
        {
            std::lock_guard lock(mutex_);
            if (stopping_ || i >= entries_.size()) {
                finished_ = true;
                changed_.notify_all();
                return;
            }
            // An entry that a caller already took while it was Waiting is skipped here.
            if (entries_[i].state != State::Waiting)
                continue;
            entries_[i].state = State::Working;
            path = entries_[i].path;
        }
        ImageData image;
        // The decode runs outside the lock so that take() on other paths is not held up by file
        // reading.
        const bool ok = readImageFile(path, 0, image);
        {
            std::lock_guard lock(mutex_);
            entries_[i].state = ok ? State::Done : State::Failed;
            entries_[i].image = std::move(image);
        }
        changed_.notify_all();
    }
}

bool ImagePrefetch::take(const std::string& path, ImageData& out) {
    std::unique_lock lock(mutex_);
    const auto found = index_.find(path);
    if (found == index_.end())
        return false;
    Entry& e = entries_[found->second];
    // Only an entry that is being decoded is waited for. Waiting and Taken entries return at once.
    changed_.wait(lock, [&e] { return e.state != State::Working; });
    const bool ready = e.state == State::Done;
    if (ready)
        out = std::move(e.image);
    // The entry is cleared and marked Taken even after a failure, so a second take of the same
    // path returns false.
    e.image = ImageData{};
    e.state = State::Taken;
    return ready;
}

std::vector<std::string> ImagePrefetch::imageFilesUnder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> paths;
    std::error_code ec;
    // If the folder cannot be opened or a step fails, ec ends the walk and the paths found so far
    // are kept.
    fs::recursive_directory_iterator it(folder, fs::directory_options::follow_directory_symlink, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // depth() is 0 for the folder's direct children, so files down to depth 4 are kept and no
        // directory below that is entered.
        if (it.depth() > 4) {
            it.disable_recursion_pending();
            continue;
        }
        std::string ext = it->path().extension().string();
        // The extension is lowered first, so ".BMP" and ".Tga" match too.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if ((ext == ".bmp" || ext == ".tga") && it->is_regular_file(ec))
            paths.push_back(folder + "/" + it->path().lexically_relative(folder).generic_string());
    }
    // The folder's own files first, as programs load those first.
    std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        // Depth is the count of '/' in the whole path. For example, "f/a.bmp" (1) sorts before
        // "f/sub/b.tga" (2), and equal depths fall back to string order.
        const auto depthA = std::count(a.begin(), a.end(), '/');
        const auto depthB = std::count(b.begin(), b.end(), '/');
        return depthA != depthB ? depthA < depthB : a < b;
    });
    return paths;
}

}  // namespace platform
