#include "platform/real/ImagePrefetch.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Fixtures.h"

using platform::ImageData;
using platform::ImagePrefetch;

namespace {

std::string folderWithImages(const std::string& name, int count) {
    const std::string folder = fixtures::tempPath(name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/sub");
    for (int i = 0; i < count; ++i) {
        std::vector<std::uint32_t> px(16 * 8, 0xFF000000u | static_cast<std::uint32_t>(i * 0x010203));
        px[0] = 0xFFFF00FF;  // a keyed pixel
        fixtures::writeFile(folder + "/sub/img" + std::to_string(i) + ".bmp", fixtures::bmp(16, 8, 24, px));
    }
    fixtures::writeFile(folder + "/top.tga", fixtures::tga(2, 2, 32, {1, 2, 3, 4}, false, true));
    fixtures::writeFile(folder + "/broken.bmp", {'B', 'M', 1, 2});
    fixtures::writeFile(folder + "/notes.txt", {'x'});
    return folder;
}

// What comes out of the prefetch is what reading the file gives, keyed the same way afterwards;
// anything it cannot answer (unknown, broken, taken before) is left to the caller.
TEST(ImagePrefetch, GivesWhatReadingTheFileGives) {
    const std::string folder = folderWithImages("prefetch", 12);
    const auto paths = ImagePrefetch::imageFilesUnder(folder);
    ASSERT_EQ(paths.size(), 14u);
    EXPECT_EQ(paths[0], folder + "/broken.bmp") << "the folder's own files first";
    EXPECT_EQ(paths[1], folder + "/top.tga");
    EXPECT_EQ(paths[2], folder + "/sub/img0.bmp");

    ImagePrefetch prefetch(paths);
    prefetch.wait();
    for (const std::string& path : {paths[13], paths[2], paths[7], paths[1]}) {
        ImageData ahead;
        ASSERT_TRUE(prefetch.take(path, ahead)) << path;
        platform::applyColourKey(ahead, 0xFFFF00FF);
        ImageData read;
        ASSERT_TRUE(platform::readImageFile(path, 0xFFFF00FF, read));
        EXPECT_EQ(ahead.width, read.width);
        EXPECT_EQ(ahead.height, read.height);
        EXPECT_EQ(ahead.argb, read.argb) << path;
        EXPECT_FALSE(prefetch.take(path, ahead)) << "a second take reads the file again";
    }
    ImageData none;
    EXPECT_FALSE(prefetch.take(paths[0], none)) << "a broken file is the reader's to report";
    EXPECT_FALSE(prefetch.take(folder + "/missing.bmp", none));
    EXPECT_FALSE(prefetch.take(folder + "/notes.txt", none));
}

// Closing (or destroying) it while the worker is busy stops it and drops every image.
TEST(ImagePrefetch, ClosingStopsTheWorkerAndAnswersNothingMore) {
    const std::string folder = folderWithImages("prefetch-close", 40);
    const auto paths = ImagePrefetch::imageFilesUnder(folder);
    { ImagePrefetch abandoned(paths); }
    ImagePrefetch prefetch(paths);
    prefetch.close();
    prefetch.wait();  // returns at once: the worker has stopped
    ImageData image;
    for (const std::string& path : paths)
        EXPECT_FALSE(prefetch.take(path, image)) << path;
}

}  // namespace
